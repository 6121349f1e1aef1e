#include "foundation/NotificationCenter.h"

#include <algorithm>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const QString& name, const void* object, Handler handler)
{
    entries_.push_back({observer, name, object, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer)
{
    for (auto& e : entries_)
        if (e.observer == observer)
            e.removed = true;
    compact();
}

void NotificationCenter::removeObserver(const void* observer, const QString& name)
{
    for (auto& e : entries_)
        if (e.observer == observer && e.name == name)
            e.removed = true;
    compact();
}

void NotificationCenter::clear()
{
    for (auto& e : entries_)
        e.removed = true;
    compact();
}

void NotificationCenter::compact()
{
    // An observer may unregister while a notification is being delivered: entries are only
    // marked then, and swept once no delivery is running.
    if (posting_ == 0)
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                       entries_.end());
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    const Notification n{name, object, userInfo};
    ++posting_;
    // Observers added during delivery are not called for this notification.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].name != name)
            continue;
        if (entries_[i].object && entries_[i].object != object)
            continue;
        Handler h = entries_[i].handler; // the vector may grow while h runs
        h(n);
    }
    --posting_;
    compact();
}

} // namespace foundation
