#pragma once
// Mail of one document: finds a person's address in the shared account tables, checks that every
// part of the message is there and sends it through the mail host of the shared parameters.
// Every failure of the sender becomes an "ERREUR..." alert and a NO; nothing reaches the caller.
#include "services/KVAMailMessage.h"

#include <QString>
#include <QVariant>

#include <functional>

class KVADataBusOC;

class UtilMail {
public:
    // load reads the mail host from the shared parameter PALST_HOST_MAIL, unless lireHoteMail
    // is given to answer it.
    explicit UtilMail(KVADataBusOC* dataBus, std::function<QString()> lireHoteMail = {});

    void load();
    // The recipient is the person's one mail account ("P" or "R") of PalstRepartCompte.
    bool initMessageFrom(const QString& from, const QVariant& toPersID, const QString& subject, const QString& body,
                         const QString& file);
    bool initMessageFrom(const QString& from, const QString& to, const QString& subject, const QString& body,
                         const QString& file);
    bool send();

    services::KVAMailMessage& composant() { return myKVAMailMessage; }

private:
    KVADataBusOC* dataBus_;
    std::function<QString()> lireHoteMail_;
    services::KVAMailMessage myKVAMailMessage;
};
