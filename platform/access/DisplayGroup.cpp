/*
 * Filters and sorts the full list into the displayed one, and keeps the selection as ascending row
 * indexes into the latter. Selection changes go through applySelection, which stores the indexes,
 * then tells the signal's listeners and after them the delegate. When the records are replaced,
 * contentsChanged goes out before both.
 */
#include "access/DisplayGroup.h"

#include "foundation/PlatformLog.h"

#include <algorithm>

namespace orm {

DisplayGroup::DisplayGroup(QObject* parent) : QObject(parent) {}

void DisplayGroup::setObjectArray(const QList<RecordPtr>& records)
{
    // Taken as records, because the indexes lose their meaning once displayed_ is rebuilt.
    const QList<RecordPtr> before = selectedObjects();
    all_ = records;
    displayed_.clear();
    try {
        for (const auto& r : all_)
            if (!qualifier_ || qualifier_->evaluate(*r))
                displayed_ << r;
    } catch (const QualifierError& e) {
        // The database refuses such a qualifier: the group shows nothing, as a fetch would.
        foundation::platformLog(QString::fromUtf8(e.what()));
        // Also drops the records that passed before the error.
        displayed_.clear();
    }
    sortRecords(displayed_, sortOrderings_);
    QList<int> keep;
    for (const auto& r : before) {
        const int i = int(displayed_.indexOf(r));
        if (i >= 0)
            keep << i;
    }
    // When none of the records selected before is among the new ones, the first is selected.
    if (keep.isEmpty() && selectsFirst_ && !displayed_.isEmpty())
        keep << 0;
    std::sort(keep.begin(), keep.end());
    QList<RecordPtr> after;
    for (int i : keep)
        after << displayed_[i];
    // Views redrawn on contentsChanged read the selection that goes with the new records.
    selection_ = keep;
    emit contentsChanged();
    // Compares records, not rows: a selected record that the sort moves from row 2 to row 0 raises
    // no selectionChanged.
    applySelection(keep, after != before);
}

void DisplayGroup::updateDisplayedObjects() { setObjectArray(all_); }

bool DisplayGroup::setSelectionIndexes(const QList<int>& indexes)
{
    QList<int> valid;
    for (int i : indexes)
        if (i >= 0 && i < displayed_.size() && !valid.contains(i))
            valid << i;
    std::sort(valid.begin(), valid.end());
    // With 5 rows, {3, 1, 1, 9} becomes {1, 3}; listeners hear of it only if that differs from the
    // current rows.
    applySelection(valid, valid != selection_);
    return true;
}

void DisplayGroup::applySelection(QList<int> indexes, bool notify)
{
    selection_ = std::move(indexes);
    if (!notify)
        return;
    emit selectionChanged();
    if (delegate_)
        delegate_->displayGroupDidChangeSelectedObjects(this);
}

QList<RecordPtr> DisplayGroup::selectedObjects() const
{
    QList<RecordPtr> out;
    for (int i : selection_)
        if (i < displayed_.size())
            out << displayed_[i];
    return out;
}

RecordPtr DisplayGroup::selectedObject() const
{
    return selection_.isEmpty() || selection_.first() >= displayed_.size() ? RecordPtr() : displayed_[selection_.first()];
}

bool DisplayGroup::selectObject(const RecordPtr& r)
{
    const int i = int(displayed_.indexOf(r));
    if (i < 0)
        return false;
    return setSelectionIndexes({i});
}

bool DisplayGroup::selectObjectsIdenticalTo(const QList<RecordPtr>& records)
{
    QList<int> idx;
    for (const auto& r : records) {
        const int i = int(displayed_.indexOf(r));
        if (i >= 0)
            idx << i;
    }
    setSelectionIndexes(idx);
    // False means that no record was found, and the selection has then been emptied.
    return !idx.isEmpty();
}

void DisplayGroup::selectNext()
{
    if (displayed_.isEmpty())
        return;
    // Starts from the last selected row and stops at the end: with 5 rows, {1, 3} gives 4, and 4
    // stays 4.
    const int i = selection_.isEmpty() ? 0 : qMin(selection_.last() + 1, int(displayed_.size()) - 1);
    setSelectionIndexes({i});
}

void DisplayGroup::selectPrevious()
{
    if (displayed_.isEmpty())
        return;
    // Starts from the first selected row instead: {1, 3} gives 0.
    const int i = selection_.isEmpty() ? 0 : qMax(selection_.first() - 1, 0);
    setSelectionIndexes({i});
}

} // namespace orm
