/*
 * Runs the dialog that adds or modifies one row of a table, and the confirmation that removes one.
 * installer wires the dialog's widgets and load creates the person chooser; both must come before
 * montrerAjout or montrerModification. The tag on the confirm button holds the mode, which
 * validerMasque reads to choose the write. The window's controls are off while the dialog or the
 * question is up, and each way out turns them on again. A successful write is logged under
 * myPrimaryKey and announced to the other modules.
 */
#include "PanneauEntete.h"

#include "ChoixResponsable.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

PanneauEntete::PanneauEntete(QWidget* fenetre, const QString& table, const QString& cleSortie, QObject* parent)
    : QObject(parent), table_(table), cleSortie_(cleSortie)
{
    oconstPanel_ = new QDialog(fenetre);
}

PanneauEntete::~PanneauEntete() = default;

// Must run before mode or either montrer method, which use the pointers kept here. The cancel
// button is only connected, not kept.
void PanneauEntete::installer(QLineEdit* libelle, QLineEdit* date, QPushButton* valider, QPushButton* quitter)
{
    libelle_ = libelle;
    date_ = date;
    valider_ = valider;
    valider_->setProperty("tag", 0);
    connect(valider_, &QPushButton::clicked, this, &PanneauEntete::validerMasque);
    connect(quitter, &QPushButton::clicked, this, &PanneauEntete::quitterMasque);
    // Escape or the close box: as the cancel button, the window's controls come back.
    connect(oconstPanel_, &QDialog::rejected, this, [this] { activerFenetre(true); });
}

Superviseur* PanneauEntete::app() const { return Superviseur::superviseur(); }

// 0 stands for adding and 1 for modifying, as set by montrerAjout and montrerModification.
int PanneauEntete::mode() const { return valider_->property("tag").toInt(); }

void PanneauEntete::load()
{
    TVSetEnabled = true;
    // The chooser is created once; a later load keeps it.
    if (!responsable_) {
        responsable_ = std::make_unique<ChoixResponsable>();
        responsable_->load(oconstPanel_);
    }
}

void PanneauEntete::montrerAjout()
{
    activerFenetre(false);
    valider_->setProperty("tag", 0);
    date_->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    responsable_->montrer(0);
    oconstPanel_->show();
    oconstPanel_->raise();
}

void PanneauEntete::montrerModification(const orm::RecordPtr& masque, const QString& cle, const QString& libelle, const QString& date)
{
    // Kept from the record because validerModifierMasque logs the change under this key once the
    // write is done.
    myPrimaryKey = foundation::displayText(masque->valueForKey(cle));
    activerFenetre(false);
    valider_->setProperty("tag", 1);
    if (const QVariant v = masque->valueForKey(libelle); !foundation::isEmptyValue(v))
        libelle_->setText(foundation::displayText(v));
    if (const QVariant v = masque->valueForKey(date); !foundation::isEmptyValue(v))
        date_->setText(v.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    responsable_->montrer(masque->valueForKey(QStringLiteral("persId")));
    oconstPanel_->show();
    oconstPanel_->raise();
}

// Checks, writes, closes, then announces. Past the checks, the panel closes whether or not the
// write succeeded.
void PanneauEntete::validerMasque()
{
    // A value typed wrong is said before anything is written; the panel stays for the correction.
    if (!verifierConstantes())
        return;
    const bool fait = mode() == 0 ? validerAjouterMasque() : validerModifierMasque();
    fermerPanneau();
    // A refused write changed nothing: nobody is told of a change.
    if (fait)
        app()->mettreAJourLesAutresModules(table_);
}

// With requise false a blank field is accepted without being converted; in every other case the
// text must convert to a valid date, or the user is told and false is returned.
bool PanneauEntete::verifierDate(bool requise) const
{
    const QString date = date_->text();
    if ((requise || !date.trimmed().isEmpty()) && !app()->conversions().recupererDate(date).isValid()) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Date incorrecte : %1 (jj/mm/aaaa)").arg(date.trimmed()), QStringLiteral("OK"));
        return false;
    }
    return true;
}

void PanneauEntete::quitterMasque() { fermerPanneau(); }

void PanneauEntete::fermerPanneau()
{
    activerFenetre(true);
    oconstPanel_->hide();
}

bool PanneauEntete::validerAjouterMasque()
{
    if (!executerProcedureAjouter())
        return false;
    // The new row's key is known only from the procedure's result, under the name given to the
    // constructor, so it is taken right after the write and before the log entry that needs it.
    myPrimaryKey = foundation::displayText(app()->superDataBus()->myExecutedProcResult().value(cleSortie_));
    app()->repercuterMouchard(myPrimaryKey, table_, QStringLiteral("AJOUTER"));
    return true;
}

// Returning false keeps validerMasque from announcing a change, so the version refusal makes its
// own announcement here; either way the modules are told at most once.
bool PanneauEntete::validerModifierMasque()
{
    if (!executerProcedureModifier()) {
        // Another user saved the row since: the list shows it as stored, to be changed again.
        if (refusPourVersion(app()->superDataBus()->myExecutedProcResult()))
            app()->mettreAJourLesAutresModules(table_);
        return false;
    }
    app()->repercuterMouchard(myPrimaryKey, table_, QStringLiteral("MODIFIER"));
    return true;
}

// Pairs names and values by position, so valeurs needs at least as many items as cles: the second
// name takes the second value. If a name comes twice, the later value wins.
bool PanneauEntete::executer(const QString& procedure, const QStringList& cles, const QVariantList& valeurs)
{
    // Without the write right nothing is run, and the arrays of the last call stay as they were.
    if (!droitEcriture())
        return false;
    myKeysArray = cles;
    myObjectsArray = valeurs;
    QVariantMap arguments;
    for (int i = 0; i < cles.size(); ++i)
        arguments.insert(cles[i], valeurs[i]);
    return app()->superDataBus()->executerProcedure(procedure, arguments);
}

// The controls are off during the question and the write, and come back on whatever the answer;
// the log entry and the announcement follow only a removal that was done.
void PanneauEntete::retirer(const orm::RecordPtr& masque, const QString& cle, const QString& libelle)
{
    myPrimaryKey = foundation::displayText(masque->valueForKey(cle));
    activerFenetre(false);
    const QString texte = foundation::displayText(masque->valueForKey(libelle));
    // OUI is the alternate answer, and the && runs the removal only after it; NON leaves the row
    // alone.
    const bool fait = ui::Alert::run(QStringLiteral("ANNULATION"), QStringLiteral("Est-ce bien le Masque : %1 ?").arg(texte), QStringLiteral("NON"),
                                     QStringLiteral("OUI"))
                          == ui::AlertAnswer::Alternate
                      && executerProcedureRetirer();
    activerFenetre(true);
    if (fait) {
        app()->repercuterMouchard(myPrimaryKey, table_, QStringLiteral("SUPPRIMER"));
        app()->mettreAJourLesAutresModules(table_);
    }
}
