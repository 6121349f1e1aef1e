#pragma once
// A window's close button that asks its controller first: a close that the controller refuses is
// ignored.
#include <QEvent>
#include <QObject>

#include <functional>

class FermetureDemandee : public QObject {
public:
    FermetureDemandee(QObject* parent, std::function<bool()> fermer) : QObject(parent), fermer_(std::move(fermer)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close && !fermer_()) {
            e->ignore();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<bool()> fermer_;
};
