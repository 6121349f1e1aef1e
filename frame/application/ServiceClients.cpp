/*
 * Answers the application's requests for user and connection data, and for a net identifier, by
 * forwarding them to the service clients. The PLIV replies are turned into a QVariantMap on the
 * way.
 */
#include "ServiceClients.h"

#include "database/core/PLIVClient.h"
#include "services/ZWAppDockClient.h"

ServicePLIVClient::ServicePLIVClient(QString address) : address_(std::move(address)) {}
ServicePLIVClient::~ServicePLIVClient() = default;

// The client is built and given its address on the first request, then kept for the next ones.
// client_ owns it, so callers must not delete the pointer.
services::PLIVClient* ServicePLIVClient::client()
{
    if (!client_) {
        client_ = std::make_unique<services::PLIVClient>();
        client_->initClient(address_);
    }
    return client_.get();
}

QVariantMap ServicePLIVClient::requestDecryptedUserInfo(const QString& login, const QString& password, const QString& alias)
{
    return services::PLIVClient::toDictionary(client()->requestDecryptedUserInfo(login, password, alias)).toMap();
}

QVariantMap ServicePLIVClient::requestDecryptedConnectionInfo(const QString& identifier, const QString& alias)
{
    return services::PLIVClient::toDictionary(client()->requestDecryptedConnectionInfo(identifier, alias)).toMap();
}

QString ServiceDockClient::getNetID(const QString& text, const QString& port, const QString& ticket)
{
    return services::ZWAppDockClient::getNetID(text, port, ticket);
}
