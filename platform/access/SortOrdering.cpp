#include "access/SortOrdering.h"

#include "access/Qualifier.h"
#include "foundation/Value.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace orm {

namespace {

// A sort key read once per record, so that comparisons do no key-path walking, case folding or
// conversion. A text is kept in one buffer for all keys, each UTF-16 unit as one byte below 0x80
// and as three bytes from 0x80 up: comparing those bytes orders texts as QString::compare does
// (by UTF-16 units). Its first eight bytes, read as a number, settle most comparisons.
struct Key {
    enum Kind : unsigned char { Null, Number, Integer, Text, Other } kind = Null;
    quint32 size = 0; // bytes of a text
    union {
        qlonglong i;
        double d;
        size_t at; // offset of a text in the buffer, index of another value
    };
    quint64 prefix = 0;
    Key() : i(0) {}
};

struct Keys {
    std::vector<Key> keys;
    std::vector<unsigned char> texts;
    std::vector<QVariant> others;

    void appendUnits(const QChar* p, qsizetype n, bool upperAscii)
    {
        for (qsizetype j = 0; j < n; ++j) {
            char16_t c = p[j].unicode();
            if (c < 0x80) {
                if (upperAscii && c >= 'a' && c <= 'z')
                    c = char16_t(c - 'a' + 'A');
                texts.push_back(static_cast<unsigned char>(c));
            } else {
                texts.push_back(static_cast<unsigned char>(0x80 | (c >> 12)));
                texts.push_back(static_cast<unsigned char>((c >> 6) & 0x3f));
                texts.push_back(static_cast<unsigned char>(c & 0x3f));
            }
        }
    }

    void appendText(const QString& s, bool caseInsensitive, Key& k)
    {
        const qsizetype n = s.size();
        const QChar* p = s.constData();
        bool ascii = true;
        for (qsizetype j = 0; j < n && ascii; ++j)
            ascii = p[j].unicode() < 0x80;
        k.kind = Key::Text;
        k.at = texts.size();
        if (ascii || !caseInsensitive) {
            appendUnits(p, n, caseInsensitive);
        } else {
            const QString upper = s.toUpper(); // may change the length (ß)
            appendUnits(upper.constData(), upper.size(), false);
        }
        k.size = quint32(texts.size() - k.at);
        for (size_t j = 0; j < 8; ++j)
            k.prefix = k.prefix << 8 | (j < k.size ? texts[k.at + j] : 0);
    }

    Key make(const QVariant& value, bool caseInsensitive)
    {
        Key k;
        switch (value.typeId()) {
        case QMetaType::LongLong:
            k.kind = Key::Integer;
            k.i = value.toLongLong();
            return k;
        case QMetaType::Double:
            k.kind = Key::Number;
            k.d = value.toDouble();
            return k;
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(value.constData());
            if (!s.isEmpty())
                appendText(s, caseInsensitive, k);
            return k;
        }
        default:
            break;
        }
        if (foundation::isEmptyValue(value) || value.typeId() == QMetaType::QVariantList)
            return k;
        switch (foundation::kindOf(value)) {
        case foundation::ValueKind::Integer:
            k.kind = Key::Integer;
            k.i = value.toLongLong();
            break;
        case foundation::ValueKind::Decimal:
            k.kind = Key::Number;
            k.d = value.toDouble();
            break;
        case foundation::ValueKind::Text:
            appendText(value.toString(), caseInsensitive, k);
            break;
        default:
            k.kind = Key::Other;
            k.at = others.size();
            others.push_back(value);
            break;
        }
        return k;
    }

    QVariant variant(const Key& k) const
    {
        switch (k.kind) {
        case Key::Integer: return QVariant(double(k.i));
        case Key::Number: return QVariant(k.d);
        case Key::Other: return others[k.at];
        case Key::Text: {
            QString s;
            for (size_t j = k.at; j < k.at + k.size;) {
                const unsigned char b = texts[j];
                if (b < 0x80) {
                    s += QChar(char16_t(b));
                    ++j;
                } else {
                    s += QChar(char16_t((b & 0x0f) << 12 | texts[j + 1] << 6 | texts[j + 2]));
                    j += 3;
                }
            }
            return s;
        }
        default: return {};
        }
    }

    int compare(const Key& a, const Key& b) const
    {
        if (a.kind == Key::Text && b.kind == Key::Text) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix ? -1 : 1;
            const int c = std::memcmp(texts.data() + a.at, texts.data() + b.at, std::min(a.size, b.size));
            if (c != 0)
                return c < 0 ? -1 : 1;
            return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
        }
        if (a.kind == Key::Null || b.kind == Key::Null)
            return a.kind == b.kind ? 0 : (a.kind == Key::Null ? 1 : -1); // empty values after the others
        if (a.kind == Key::Integer && b.kind == Key::Integer)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        if ((a.kind == Key::Integer || a.kind == Key::Number) && (b.kind == Key::Integer || b.kind == Key::Number)) {
            const double x = a.kind == Key::Integer ? double(a.i) : a.d;
            const double y = b.kind == Key::Integer ? double(b.i) : b.d;
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return compareValues(variant(a), variant(b)).value_or(0);
    }
};

} // namespace

void sortRecords(QList<RecordPtr>& records, const SortOrderings& orderings)
{
    if (orderings.isEmpty() || records.size() < 2)
        return;
    const size_t n = size_t(records.size());
    const size_t m = size_t(orderings.size());
    Keys keys;
    keys.keys.resize(n * m);
    std::vector<bool> descending(m);
    for (size_t o = 0; o < m; ++o)
        descending[o] = orderings[qsizetype(o)].direction == SortOrdering::Direction::Descending;
    // The attribute of each ordering, looked up again only when the entity changes.
    const Entity* entity = nullptr;
    std::vector<int> attrs(m, -1);
    // Key paths split once: orderings through the same relationship (a name, then a first name)
    // follow it once per record.
    std::vector<QString> heads(m), rests(m);
    for (size_t o = 0; o < m; ++o) {
        const QString& path = orderings[qsizetype(o)].keyPath;
        if (const int dot = path.indexOf(QLatin1Char('.')); dot >= 0) {
            heads[o] = path.left(dot);
            rests[o] = path.mid(dot + 1);
        }
    }
    // Through a to-one relationship to a plain attribute, the record and the attribute are read by
    // key readers, which look them up again only when an entity changes.
    std::vector<bool> versUn(m, false);
    std::vector<KeyReader> tetes, restes;
    for (size_t o = 0; o < m; ++o) {
        tetes.emplace_back(heads[o]);
        restes.emplace_back(rests[o]);
    }
    for (size_t r = 0; r < n; ++r) {
        const Record& rec = *records[qsizetype(r)];
        if (&rec.entity() != entity) {
            entity = &rec.entity();
            for (size_t o = 0; o < m; ++o) {
                const QString& path = orderings[qsizetype(o)].keyPath;
                attrs[o] = path.contains(QLatin1Char('.')) ? -1 : entity->attributeIndex(path);
                const Relationship* rel = heads[o].isEmpty() || entity->attributeIndex(heads[o]) >= 0 ? nullptr : entity->relationship(heads[o]);
                versUn[o] = rel && !rel->toMany && !rests[o].contains(QLatin1Char('.'));
            }
        }
        size_t suivi = m, suiviUn = m; // the orderings whose relationship was followed last for this record
        QVariant cible;
        RecordPtr arrivee;
        for (size_t o = 0; o < m; ++o) {
            const SortOrdering& ordering = orderings[qsizetype(o)];
            // Read in place: no copy of the record's value.
            if (attrs[o] >= 0) {
                keys.keys[r * m + o] = keys.make(rec.attributeValue(attrs[o]), ordering.caseInsensitive);
            } else if (heads[o].isEmpty()) {
                keys.keys[r * m + o] = keys.make(rec.valueForKeyPath(ordering.keyPath), ordering.caseInsensitive);
            } else if (versUn[o]) {
                if (suiviUn == m || heads[suiviUn] != heads[o])
                    arrivee = tetes[o].record(rec);
                suiviUn = o;
                keys.keys[r * m + o] = keys.make(arrivee ? restes[o].value(*arrivee) : foundation::null(), ordering.caseInsensitive);
            } else {
                if (suivi == m || heads[suivi] != heads[o])
                    cible = rec.valueForKey(heads[o]);
                suivi = o;
                keys.keys[r * m + o] = keys.make(valueForKeyPathFrom(cible, rests[o]), ordering.caseInsensitive);
            }
        }
    }
    auto less = [&](size_t x, size_t y) {
        const Key* a = &keys.keys[x * m];
        const Key* b = &keys.keys[y * m];
        for (size_t o = 0; o < m; ++o) {
            int c = keys.compare(a[o], b[o]);
            if (c != 0)
                return descending[o] ? c > 0 : c < 0;
        }
        return false;
    };
    bool sorted = true;
    for (size_t i = 1; i < n && sorted; ++i)
        sorted = !less(i, i - 1);
    if (sorted)
        return;
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](quint32 x, quint32 y) { return less(x, y); });
    QList<RecordPtr> out;
    out.reserve(qsizetype(n));
    for (quint32 i : order)
        out.push_back(std::move(records[qsizetype(i)]));
    records = std::move(out);
}

} // namespace orm
