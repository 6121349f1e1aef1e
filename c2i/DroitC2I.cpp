/*
 * Decides whether the current user may write C2I data and prepares the audit call that goes with
 * such a write. The right is fetched from the parameter rows at each call and nothing is kept
 * between calls. The audit function runs nothing itself: the caller executes the procedure it
 * returns.
 */
#include "DroitC2I.h"

#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "ui/Alert.h"

#include <QDateTime>

namespace c2i {

bool aDroitC2I()
{
    Superviseur* s = Superviseur::superviseur();
    bool droit = false;
    if (s && s->superDataBus()) {
        const auto lignes = s->superDataBus()->fetchArrayWithEOCSimple(s->superEditingContext(), QStringLiteral("Parametres"),
                                                                       orm::Qualifier::parse(QStringLiteral("paramKey = %@"), {QStringLiteral("VREL_C2I")}));
        // One matching row among several is enough. An empty user name is refused outright, since
        // it would equal an empty parameter value.
        for (const auto& r : lignes)
            if (!s->userName().isEmpty() && s->recupererChaine(r->valueForKey(QStringLiteral("paramValue"))) == s->userName())
                droit = true;
    }
    return droit;
}

bool verifierDroitC2I()
{
    const bool droit = aDroitC2I();
    if (!droit)
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits pour le C2I !"), QStringLiteral("OK"));
    return droit;
}

// Without a Superviseur the agent and the application are left as null variants.
QPair<QString, QVariantMap> appelMouchard(const QString& enregistrement, const QString& table, const QString& action)
{
    Superviseur* s = Superviseur::superviseur();
    return {QStringLiteral("pLmdInsDmouchard"),
            {{QStringLiteral("dmoukey"), 0},
             {QStringLiteral("dlogkey"), s ? QVariant(s->agent()) : QVariant()},
             {QStringLiteral("dmouapplication"), s ? s->parameters().value(QStringLiteral("APP_ALIAS")) : QVariant()},
             {QStringLiteral("dmouoperation"), action},
             {QStringLiteral("dmoutable"), table},
             {QStringLiteral("dmouenregistrement"), enregistrement},
             {QStringLiteral("dmouquand"), QDateTime::currentDateTime()}}};
}

} // namespace c2i
