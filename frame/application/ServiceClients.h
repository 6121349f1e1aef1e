#pragma once
// The outside components as the application asks them, answered by our own services.
#include "KVAApplicationOC.h"

#include <memory>

namespace services {
class PLIVClient;
}

class ServicePLIVClient : public PLIVClientOC {
public:
    // address: PLIV_URL of the configuration.
    explicit ServicePLIVClient(QString address);
    ~ServicePLIVClient() override;
    QVariantMap requestDecryptedUserInfo(const QString& login, const QString& password, const QString& alias) override;
    QVariantMap requestDecryptedConnectionInfo(const QString& identifier, const QString& alias) override;

private:
    QString address_;
    std::unique_ptr<services::PLIVClient> client_;
    services::PLIVClient* client();
};

class ServiceDockClient : public KORClientOC {
public:
    QString getNetID(const QString& text, const QString& port, const QString& ticket) override;
};
