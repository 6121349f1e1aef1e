/*
 * Records user operations in the database: each "avertirMouchard" notification becomes one call of
 * pLmdInsDmouchard. Nothing is recorded until loadNotifications has registered the observer. The
 * sender supplies the details in userInfo, under the keys Qui, Application, Operation, Table and
 * Enregistrement.
 */
#include "UtilMouchard.h"

#include "KVADataBusOC.h"

#include <QDateTime>

// The registered lambda holds this, so it must be removed before the object goes, or a later
// notification would call into a destroyed object.
UtilMouchard::~UtilMouchard() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void UtilMouchard::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("avertirMouchard"), nullptr,
                                                                [this](const auto& n) { executerNotification(n); });
}

void UtilMouchard::executerNotification(const foundation::Notification& n)
{
    const QVariantMap& info = n.userInfo;
    // The answer is not looked at: a refused row shows the data bus's alert and the change stays.
    bus_->executerProcedure(QStringLiteral("pLmdInsDmouchard"), {{QStringLiteral("dmoukey"), 0},
                                                                {QStringLiteral("dlogkey"), info.value(QStringLiteral("Qui"))},
                                                                {QStringLiteral("dmouapplication"), info.value(QStringLiteral("Application"))},
                                                                {QStringLiteral("dmouoperation"), info.value(QStringLiteral("Operation"))},
                                                                {QStringLiteral("dmoutable"), info.value(QStringLiteral("Table"))},
                                                                {QStringLiteral("dmouenregistrement"), info.value(QStringLiteral("Enregistrement"))},
                                                                {QStringLiteral("dmouquand"), QDateTime::currentDateTime()}});
}
