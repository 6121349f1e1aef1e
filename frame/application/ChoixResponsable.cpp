/*
 * Links a form to a person picker: loading builds the picker with its context, after which a
 * person can be shown, read back or required. Before loading, showing does nothing and reading
 * gives null.
 */
#include "ChoixResponsable.h"

#include "Superviseur.h"
#include "UtilResponsables.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

ChoixResponsable::ChoixResponsable() = default;

ChoixResponsable::~ChoixResponsable() = default;

void ChoixResponsable::load(QWidget* formulaire)
{
    Superviseur* app = Superviseur::superviseur();
    ContexteSaisie contexte;
    // Unlike the callbacks below, the data bus is read once, here; a bus replaced later would not
    // reach this picker.
    contexte.dataBus = app ? app->superDataBus() : nullptr;
    // Asked when the picker needs them: the year and the parameters may change after the load.
    contexte.anneeReference = [] { Superviseur* a = Superviseur::superviseur(); return a ? a->anneeReference() : QVariant(); };
    contexte.localSemestre = [] { Superviseur* a = Superviseur::superviseur(); return a ? a->localSemestre() : 0; };
    contexte.useTirelo = [] { Superviseur* a = Superviseur::superviseur(); return a ? a->useTirelo() : QString(); };
    // Each callback looks the application up again and captures nothing, so none can keep a stale
    // pointer to it.
    contexte.selectionnerPhoto = [](qlonglong noIndividu, QLabel* cadre) {
        Superviseur* a = Superviseur::superviseur();
        if (a && a->toUtilAbsences())
            a->toUtilAbsences()->selectionnerPhoto(noIndividu, cadre);
    };
    picker_ = std::make_unique<UtilResponsables>(std::move(contexte));
    // The form is attached before loading and notifications begin.
    picker_->attacherFormulaire(formulaire);
    picker_->load();
    picker_->loadNotifications();
}

void ChoixResponsable::montrer(const QVariant& persId)
{
    // An invalid id is selected as 0; any valid variant passes unchanged.
    if (picker_)
        picker_->setSelection(QVariantList{persId.isValid() ? persId : QVariant(0)});
}

QVariant ChoixResponsable::persId() const
{
    const orm::RecordPtr p = picker_ ? picker_->selection() : nullptr;
    if (!p)
        return foundation::null();
    Superviseur* app = Superviseur::superviseur();
    const QString texte = foundation::displayText(p->valueForKey(QStringLiteral("persId")));
    // Without an application the text is converted directly, and text that is not a whole number
    // gives 0.
    return app ? app->conversions().recupererEntier(texte) : QVariant(texte.toLongLong());
}

bool ChoixResponsable::verifier() const
{
    // A picker not yet loaded counts as no selection, so the alert appears then too.
    if (picker_ && picker_->selection())
        return true;
    ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'ENSEIGNANT saisi !"), QStringLiteral("OK"));
    return false;
}
