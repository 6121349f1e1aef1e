#pragma once
#include <QString>

#include <functional>

class KVADataBusOC;

// The session of the running program in the database.
class UtilClient {
public:
    // login: the user's login, written in the session row.
    UtilClient(KVADataBusOC* bus, std::function<QString()> login) : bus_(bus), login_(std::move(login)) {}
    bool connectionAuServeur(qlonglong agent, const QString& depuis, const QString& pour);
    bool deconnectionDuServeur(qlonglong agent, const QString& depuis, const QString& pour);

private:
    KVADataBusOC* bus_;
    std::function<QString()> login_;
};
