/*
 * Prepares and sends one message through myKVAMailMessage, which carries the state from one call
 * to the next. The order is load for the mail host, then one of the initMessageFrom overloads,
 * then send once that has answered true. The overload taking a person looks up the address and
 * hands over to the one taking text, so both go through the same checks of the parts.
 */
#include "UtilMail.h"

#include "ContexteApplication.h"
#include "KVADataBusOC.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

namespace {

// The text of a value, empty for every form of the empty value.
QString recupererChaine(const QVariant& v)
{
    if (foundation::isEmptyValue(v))
        return {};
    const QString t = foundation::displayText(v);
    // These are texts an empty value can be displayed as; let through, they would pass for a real
    // person key or become part of an address.
    if (t == QLatin1String("<null>") || t == QLatin1String("NaN") || t == QLatin1String("*nil*"))
        return {};
    return t;
}

QString hoteDesParametres()
{
    ContexteApplication* app = ContexteApplication::courant();
    // Without an application object there are no parameters to read, so the host is empty.
    return app ? app->getStringValue(QStringLiteral("PALST_HOST_MAIL"), QStringLiteral("PALST.PALST_PARAMETRES")) : QString();
}

// Returns false so that a caller can show the alert and refuse in one statement.
bool erreur(const QString& message)
{
    ui::Alert::run(QStringLiteral("ERREUR..."), message, QStringLiteral("OK"));
    return false;
}

} // namespace

UtilMail::UtilMail(KVADataBusOC* dataBus, std::function<QString()> lireHoteMail)
    : dataBus_(dataBus), lireHoteMail_(std::move(lireHoteMail))
{
}

void UtilMail::load()
{
    try {
        myKVAMailMessage.initHostName(lireHoteMail_ ? lireHoteMail_() : hoteDesParametres());
    } catch (const services::ComponentException& e) {
        erreur(e.description());
    }
}

bool UtilMail::initMessageFrom(const QString& from, const QVariant& toPersID, const QString& subject,
                               const QString& body, const QString& file)
{
    const QString persId = recupererChaine(toPersID);
    if (persId.isEmpty())
        return erreur(QStringLiteral("La partie <TO> du MAIL est INCONNUE !"));
    // The original value goes into the query; its text served just to detect an empty key.
    const auto comptes = dataBus_ ? dataBus_->fetchArray(QStringLiteral("PalstRepartCompte"),
                                                         QStringLiteral("persId = %@ and (toPalstCompte.cptVlan = 'P' or toPalstCompte.cptVlan = 'R')"),
                                                         {toPersID}, {})
                                  : KVADataBusOC::Records{};
    if (comptes.isEmpty())
        return erreur(QStringLiteral("La partie <ADRESSE> du MAIL est INCONNUE !"));
    // Several accounts are refused rather than one being picked, since nothing here tells which
    // address is right.
    if (comptes.size() > 1)
        return erreur(QStringLiteral("La partie <ADRESSE> du MAIL est COMPLEXE !"));
    const QString adresse = QStringLiteral("%1@%2").arg(recupererChaine(comptes.first()->valueForKeyPath(QStringLiteral("toPalstCompte.cptLogin"))),
                                                       recupererChaine(comptes.first()->valueForKeyPath(QStringLiteral("toPalstCompte.cptDomaine"))));
    return initMessageFrom(from, adresse, subject, body, file);
}

bool UtilMail::initMessageFrom(const QString& from, const QString& to, const QString& subject, const QString& body,
                               const QString& file)
{
    const struct { const QString& valeur; const char* partie; } parties[] = {
        {from, "FROM"}, {to, "TO"}, {subject, "SUBJECT"}, {body, "BODY"}};
    // Stops at the first empty part, in the order of the table: with both sender and body empty,
    // the alert names FROM alone. The file is not in the table, so an empty one is not refused
    // here.
    for (const auto& p : parties)
        if (p.valeur.isEmpty())
            return erreur(QStringLiteral("La partie <%1> du MAIL est INCONNUE !").arg(QLatin1String(p.partie)));
    try {
        myKVAMailMessage.initMessageSimple(from, to, subject, body, file);
        return true;
    } catch (const services::ComponentException& e) {
        return erreur(e.description());
    }
}

bool UtilMail::send()
{
    try {
        myKVAMailMessage.send();
        return true;
    } catch (const services::ComponentException& e) {
        return erreur(e.description());
    }
}
