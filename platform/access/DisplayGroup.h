#pragma once
// A display group: the records a list shows, filtered in memory by a qualifier and sorted,
// with the selection. Table views bind to it; controllers are its delegates.
#include "access/Qualifier.h"
#include "access/Record.h"
#include "access/SortOrdering.h"

#include <QList>
#include <QObject>

namespace orm {

class DisplayGroup;

class DisplayGroupDelegate {
public:
    virtual ~DisplayGroupDelegate() = default;
    virtual void displayGroupDidChangeSelectedObjects(DisplayGroup*) {}
    // Answers whether the delegate wants displayGroupDidFetchObjects.
    virtual bool respondsToDidFetchObjects() const { return false; }
    virtual void displayGroupDidFetchObjects(DisplayGroup*, const QList<RecordPtr>&) {}
};

class DisplayGroup : public QObject {
    Q_OBJECT
public:
    explicit DisplayGroup(QObject* parent = nullptr);

    void setDelegate(DisplayGroupDelegate* d) { delegate_ = d; }
    DisplayGroupDelegate* delegate() const { return delegate_; }

    // The records as fetched; displayedObjects are those that pass the qualifier, in sort order.
    void setObjectArray(const QList<RecordPtr>& records);
    const QList<RecordPtr>& allObjects() const { return all_; }
    const QList<RecordPtr>& displayedObjects() const { return displayed_; }
    int count() const { return int(displayed_.size()); }

    void setQualifier(QualifierPtr q) { qualifier_ = std::move(q); }
    QualifierPtr qualifier() const { return qualifier_; }
    void setSortOrderings(const SortOrderings& s) { sortOrderings_ = s; }
    const SortOrderings& sortOrderings() const { return sortOrderings_; }
    // Re-applies the qualifier and the sort; keeps the selected records that remain.
    void updateDisplayedObjects();

    void setSelectsFirstObjectAfterFetch(bool v) { selectsFirst_ = v; }
    bool selectsFirstObjectAfterFetch() const { return selectsFirst_; }

    // The fetch behind the group, for refetching with its own qualifier and sort.
    void setFetchQualifier(QualifierPtr q) { fetchQualifier_ = std::move(q); }
    QualifierPtr fetchQualifier() const { return fetchQualifier_; }

    const QList<int>& selectionIndexes() const { return selection_; }
    bool setSelectionIndexes(const QList<int>& indexes);
    QList<RecordPtr> selectedObjects() const;
    RecordPtr selectedObject() const;
    bool selectObject(const RecordPtr& r);
    bool selectObjectsIdenticalTo(const QList<RecordPtr>& records);
    void clearSelection() { setSelectionIndexes({}); }
    void selectNext();
    void selectPrevious();

    // Redraws the views bound to the group.
    void redisplay() { emit contentsChanged(); }

signals:
    void contentsChanged();
    void selectionChanged();

private:
    QList<RecordPtr> all_;
    QList<RecordPtr> displayed_;
    QualifierPtr qualifier_;
    QualifierPtr fetchQualifier_;
    SortOrderings sortOrderings_;
    QList<int> selection_;
    bool selectsFirst_ = false;
    DisplayGroupDelegate* delegate_ = nullptr;

    void applySelection(QList<int> indexes, bool notify);
};

} // namespace orm
