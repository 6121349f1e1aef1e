#pragma once
// What the examinations tab and its seats panel share: their alerts and questions, and the two
// tests that every write on the chosen examination begins with.
#include "Superviseur.h"
#include "access/DisplayGroup.h"
#include "ui/Alert.h"

#include <QDateTime>
#include <QEvent>

#include <functional>

namespace examens {

inline Superviseur* app() { return Superviseur::superviseur(); }
inline QString texteDe(const QVariant& v) { return app()->recupererChaine(v); }

inline bool alerter(const QString& titre, const QString& message)
{
    ui::Alert::run(titre, message, QStringLiteral("OK"));
    return false;
}

// The cautious answer first: "OUI" is asked for.
inline bool confirmer(const QString& titre, const QString& message)
{
    return ui::Alert::run(titre, message, QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Alternate;
}

inline QString dateHeure(const QVariant& d)
{
    return d.toDateTime().isValid() ? d.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

// The examination shown, when the user may change it: the right, then a chosen examination.
inline orm::RecordPtr examenPourEcriture(const orm::DisplayGroup& examens)
{
    if (!app()->aDroitPourAction(QStringLiteral("ddipExamens"))) {
        alerter(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"));
        return nullptr;
    }
    const orm::RecordPtr r = examens.displayedObjects().isEmpty() ? nullptr : examens.selectedObject();
    if (!r)
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'Examen de selectionne !"));
    return r;
}

// After a write: its audit entry and the broadcast of its table.
inline void publier(const QVariant& cle, const QString& table, const QString& action)
{
    app()->repercuterMouchard(texteDe(cle), table, action);
    app()->mettreAJourLesAutresModules(table);
}

// The close box of a panel asks its controller first: a refusal keeps the panel open.
inline bool fermetureRefusee(QObject* watched, QEvent* event, QObject* panneau, const std::function<bool()>& windowShouldClose)
{
    if (watched != panneau || event->type() != QEvent::Close || windowShouldClose())
        return false;
    event->ignore();
    return true;
}

} // namespace examens
