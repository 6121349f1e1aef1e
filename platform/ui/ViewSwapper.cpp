/*
 * Keeps a list of items in step with a stacked layout that also holds a blank page for when no
 * item is shown. Selecting by index, by identifier or by view ends in selectItemAtIndex, which
 * alone moves current_, raises the page and emits currentChanged. An item whose view has been
 * destroyed stays in the list with a null view, so the other indexes do not shift.
 */
#include "ui/ViewSwapper.h"

#include <QStackedLayout>

namespace ui {

ViewSwapper::ViewSwapper(QWidget* parent) : QWidget(parent), stack_(new QStackedLayout(this)), empty_(new QWidget(this))
{
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(empty_);
    stack_->setCurrentWidget(empty_);
}

int ViewSwapper::addItem(const QString& identifier, QWidget* view)
{
    items_.append({identifier, view});
    if (view)
        stack_->addWidget(view);
    return int(items_.size()) - 1;
}

// Identifiers may repeat, since addItem does not check them: the first match wins.
int ViewSwapper::indexOfItemWithIdentifier(const QString& identifier) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].identifier == identifier)
            return i;
    return -1;
}

int ViewSwapper::indexOfView(const QWidget* view) const
{
    if (!view)
        return -1;
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].view == view)
            return i;
    return -1;
}

QWidget* ViewSwapper::viewAtIndex(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index].view.data() : nullptr;
}

QString ViewSwapper::currentIdentifier() const
{
    return current_ >= 0 && current_ < items_.size() ? items_[current_].identifier : QString();
}

bool ViewSwapper::selectItemAtIndex(int index)
{
    // An item without a living view counts as nothing shown. If the current view was destroyed,
    // selecting its index again gives -1, which differs from current_, so the blank page comes up
    // and the change is announced.
    if (!viewAtIndex(index))
        index = -1;
    if (index == current_)
        return false;
    current_ = index;
    stack_->setCurrentWidget(index < 0 ? empty_ : items_[index].view.data());
    // The size hints follow the view shown, so the parent layout has to ask for them again.
    updateGeometry();
    emit currentChanged(index);
    return true;
}

QSize ViewSwapper::sizeHint() const
{
    const QWidget* v = contentView();
    return v ? v->sizeHint().expandedTo(v->minimumSize()) : QSize(0, 0);
}

QSize ViewSwapper::minimumSizeHint() const
{
    const QWidget* v = contentView();
    return v ? v->minimumSizeHint().expandedTo(v->minimumSize()) : QSize(0, 0);
}

bool ViewSwapper::selectItemWithIdentifier(const QString& identifier)
{
    return selectItemAtIndex(indexOfItemWithIdentifier(identifier));
}

bool ViewSwapper::setContentView(QWidget* view)
{
    if (!view)
        return clearContentView();
    int index = indexOfView(view);
    if (index < 0)
        index = addItem(view->objectName(), view);
    return selectItemAtIndex(index);
}

} // namespace ui
