#include "access/SortOrdering.h"

#include "access/Qualifier.h"
#include "foundation/Value.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace orm {

namespace {

// A sort key read once per record, so that comparisons do no key-path walking or case folding.
struct Key {
    enum Kind : unsigned char { Null, Number, Integer, Text, Other } kind = Null;
    qlonglong i = 0;
    double d = 0;
    QString s;
    QVariant v;
};

Key makeKey(const QVariant& value, bool caseInsensitive)
{
    Key k;
    if (foundation::isEmptyValue(value) || value.typeId() == QMetaType::QVariantList)
        return k;
    switch (foundation::kindOf(value)) {
    case foundation::ValueKind::Integer:
        k.kind = Key::Integer;
        k.i = value.toLongLong();
        k.d = double(k.i);
        break;
    case foundation::ValueKind::Decimal:
        k.kind = Key::Number;
        k.d = value.toDouble();
        break;
    case foundation::ValueKind::Text:
        k.kind = Key::Text;
        k.s = caseInsensitive ? value.toString().toUpper() : value.toString();
        break;
    default:
        k.kind = Key::Other;
        k.v = value;
        break;
    }
    return k;
}

int compareKeys(const Key& a, const Key& b)
{
    if (a.kind == Key::Null || b.kind == Key::Null)
        return a.kind == b.kind ? 0 : (a.kind == Key::Null ? 1 : -1); // empty values after the others
    if (a.kind == Key::Integer && b.kind == Key::Integer)
        return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    if ((a.kind == Key::Integer || a.kind == Key::Number) && (b.kind == Key::Integer || b.kind == Key::Number))
        return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
    if (a.kind == Key::Text && b.kind == Key::Text) {
        const int c = a.s.compare(b.s);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const QVariant va = a.kind == Key::Text ? QVariant(a.s) : (a.kind == Key::Other ? a.v : QVariant(a.d));
    const QVariant vb = b.kind == Key::Text ? QVariant(b.s) : (b.kind == Key::Other ? b.v : QVariant(b.d));
    return compareValues(va, vb).value_or(0);
}

} // namespace

void sortRecords(QList<RecordPtr>& records, const SortOrderings& orderings)
{
    if (orderings.isEmpty() || records.size() < 2)
        return;
    const int n = int(records.size());
    const int m = int(orderings.size());
    std::vector<Key> keys(size_t(n) * size_t(m));
    // The attribute of each ordering, looked up again only when the entity changes.
    const Entity* entity = nullptr;
    std::vector<int> attrs(size_t(m), -1);
    for (int r = 0; r < n; ++r) {
        const Record& rec = *records[r];
        if (&rec.entity() != entity) {
            entity = &rec.entity();
            for (int o = 0; o < m; ++o)
                attrs[size_t(o)] = orderings[o].keyPath.contains(QLatin1Char('.')) ? -1 : entity->attributeIndex(orderings[o].keyPath);
        }
        for (int o = 0; o < m; ++o) {
            const int attr = attrs[size_t(o)];
            keys[size_t(r) * m + o] = makeKey(attr >= 0 ? rec.attributeValue(attr) : rec.valueForKeyPath(orderings[o].keyPath),
                                              orderings[o].caseInsensitive);
        }
    }
    auto less = [&](int x, int y) {
        for (int o = 0; o < m; ++o) {
            int c = compareKeys(keys[size_t(x) * m + o], keys[size_t(y) * m + o]);
            if (orderings[o].direction == SortOrdering::Direction::Descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    };
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    bool sorted = true;
    for (int i = 1; i < n && sorted; ++i)
        sorted = !less(i, i - 1);
    if (sorted)
        return;
    std::stable_sort(order.begin(), order.end(), less);
    QList<RecordPtr> out;
    out.reserve(n);
    for (int i : order)
        out << records[i];
    records = std::move(out);
}

} // namespace orm
