#pragma once
// A view-swapping container: items (an identifier and a view) of which one is shown at a time,
// or none. Showing the view already shown does nothing, so that it is not reloaded.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QStackedLayout;

namespace ui {

class ViewSwapper : public QWidget {
    Q_OBJECT
public:
    explicit ViewSwapper(QWidget* parent = nullptr);

    // Adds an item; the container takes the view as a child. Answers its index.
    int addItem(const QString& identifier, QWidget* view);
    int numberOfItems() const { return int(items_.size()); }
    int indexOfItemWithIdentifier(const QString& identifier) const;
    int indexOfView(const QWidget* view) const;
    QWidget* viewAtIndex(int index) const;

    // Each answers whether the shown view changed; an index or identifier not there shows nothing.
    bool selectItemAtIndex(int index);
    bool selectItemWithIdentifier(const QString& identifier);
    // Shows the view, adding it as an item (identifier its object name) when it is not one yet.
    bool setContentView(QWidget* view);
    // Shows nothing.
    bool clearContentView() { return selectItemAtIndex(-1); }

    // The view shown decides the size, not the largest of all: a short view in a scroll area
    // does not scroll for the sake of a taller one hidden.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int currentIndex() const { return current_; }
    QWidget* contentView() const { return viewAtIndex(current_); }
    QString currentIdentifier() const;

signals:
    void currentChanged(int index);

private:
    struct Item {
        QString identifier;
        QPointer<QWidget> view;
    };
    QList<Item> items_;
    QStackedLayout* stack_;
    QWidget* empty_;
    int current_ = -1;
};

} // namespace ui
