/*
 * Marks the start and the end of a program session by running one stored procedure for each. No
 * row key is kept between the two calls: the closing one passes just the user key, application and
 * host, so give it the same values as the opening one.
 */
#include "UtilClient.h"

#include "KVADataBusOC.h"

bool UtilClient::connectionAuServeur(qlonglong agent, const QString& depuis, const QString& pour)
{
    // Calling an empty std::function would throw, hence the empty login when none was supplied.
    return bus_->executerProcedure(QStringLiteral("pLmdInsDlock"), {{QStringLiteral("dlokkey"), 0},
                                                                   {QStringLiteral("dlogkey"), agent},
                                                                   {QStringLiteral("dlokapplication"), pour},
                                                                   {QStringLiteral("dlokhostname"), depuis},
                                                                   {QStringLiteral("dlokclient"), login_ ? login_() : QString()}});
}

bool UtilClient::deconnectionDuServeur(qlonglong agent, const QString& depuis, const QString& pour)
{
    return bus_->executerProcedure(QStringLiteral("pLmdUpdDlock"), {{QStringLiteral("dlogkey"), agent},
                                                                   {QStringLiteral("dlokapplication"), pour},
                                                                   {QStringLiteral("dlokhostname"), depuis}});
}
