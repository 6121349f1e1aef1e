#pragma once
#include "foundation/NotificationCenter.h"

class KVADataBusOC;

// The audit trail: turns each "avertirMouchard" into an audit row.
class UtilMouchard {
public:
    explicit UtilMouchard(KVADataBusOC* bus) : bus_(bus) {}
    ~UtilMouchard();
    void loadNotifications();
    void executerNotification(const foundation::Notification& n);

private:
    KVADataBusOC* bus_;
};
