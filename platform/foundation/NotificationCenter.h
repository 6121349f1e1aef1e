#pragma once
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace foundation {

struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

// Synchronous: observers are called in the order they registered, before post() returns.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // object == nullptr observes the name whoever posts it.
    void addObserver(const void* observer, const QString& name, const void* object, Handler handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const QString& name);
    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void clear();

private:
    struct Entry {
        const void* observer;
        QString name;
        const void* object;
        Handler handler;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    int posting_ = 0;
    void compact();
};

} // namespace foundation
