/*
 * Lists the VrelMaquetteDivers rows of one year and semester block and writes to them through
 * stored procedures. selectionnerEOD keeps the two keys that chercherDivers fetches with;
 * selecting a row copies it into the fields, and valeurs later sends the fields, not the row. A
 * write passes its checks and a question before the procedure runs, and ends in ecrireFait. Those
 * checks also set myCode for the question and myPrimaryKey for the audit, so their order counts.
 */
#include "OBRAutreDivers.h"

#include "ControlHelpers.h"
#include "KVADataBusOC.h"
#include "OBRAutreMatrice.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "ui/Alert.h"
#include "ui_OBRAutreDivers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using orm::SortOrdering;

namespace {
const QString kDivers = QStringLiteral("VREL_MAQUETTE_DIVERS");

// NON is the default button and OUI the third one, so Other is the only answer that lets a write
// go on.
bool demander(const QString& titre, const QString& message)
{
    return ui::Alert::run(titre, message, QStringLiteral("NON"), QString(), QStringLiteral("OUI")) == ui::AlertAnswer::Other;
}
} // namespace

OBRAutreDivers::OBRAutreDivers(QObject* parent) : OBilanPanneau(parent), oconstEOD_(new orm::DisplayGroup(this))
{
    Ui::OBRAutreDivers form;
    view_ = new QWidget;
    form.setupUi(view_);
    lier(form.oconstTBV, oconstEOD_,
         {{QStringLiteral("mdivNiveau"), QStringLiteral("Niveau"), {}, Qt::AlignLeft | Qt::AlignVCenter, 50},
          {QStringLiteral("mdivCode"), QStringLiteral("Code"), {}, Qt::AlignLeft | Qt::AlignVCenter, 80},
          {QStringLiteral("mdivType"), QStringLiteral("Type"), {}, Qt::AlignLeft | Qt::AlignVCenter, 50},
          {QStringLiteral("mdivLibelle"), QStringLiteral("Libelle")}});
    connect(form.oconstBAjouter, &QPushButton::clicked, this, [this] { ajouterDivers(); });
    connect(form.oconstBModifier, &QPushButton::clicked, this, [this] { modifierDivers(); });
    connect(form.oconstBSupprimer, &QPushButton::clicked, this, [this] { supprimerDivers(); });
    awakeFromNib();
}

ui::TableView* OBRAutreDivers::oconstTBV() const { return outlet<ui::TableView>(QStringLiteral("oconstTBV")); }

void OBRAutreDivers::awakeFromNib()
{
    // Sorting by level first keeps the rows of one grey together; the code orders them within the
    // level.
    oconstEOD_->setSortOrderings({SortOrdering::ascending(QStringLiteral("mdivNiveau")), SortOrdering::ascending(QStringLiteral("mdivCode"))});
}

void OBRAutreDivers::load()
{
    TVSetEnabled = true;
    remplirCombo(outlet<QComboBox>(QStringLiteral("oconstTypeCB")),
                 {QStringLiteral("1 ---> Information"), QStringLiteral("2 ---> Stage"), QStringLiteral("3 ---> Engagement"),
                  QStringLiteral("4 ---> Distinction")});
}

void OBRAutreDivers::initialiserOConstBoutons(bool actif)
{
    TVSetEnabled = actif;
    // A button that the form lacks is skipped, as outlet then gives null.
    for (const char* b : {"oconstBAjouter", "oconstBModifier", "oconstBSupprimer"})
        if (auto* bouton = outlet<QPushButton>(QLatin1String(b)))
            bouton->setEnabled(actif);
}

void OBRAutreDivers::selectionnerEOD(int fannKey, int msemKey)
{
    // Both keys must be stored before the fetch, which reads them from the members.
    myYear = fannKey;
    myMsemkey = msemKey;
    chercherDivers();
}

void OBRAutreDivers::chercherDivers()
{
    // Without a bus the group keeps the rows it had, and the table is still redrawn from them.
    if (KVADataBusOC* b = bus())
        oconstEOD_->setObjectArray(b->fetchEntityName(QStringLiteral("VrelMaquetteDivers"),
                                                      orm::Qualifier::parse(QStringLiteral("fannKey = %d and msemKey = %d"), {myYear, myMsemkey}), {}));
    oconstEOD_->updateDisplayedObjects();
    oconstTBV()->reloadData();
    // Called directly, so that the fields follow the new rows whether or not the reload reports a
    // change of selection.
    tableViewSelectionDidChange(oconstTBV());
}

void OBRAutreDivers::rafraichirElements(const QString& table)
{
    // A broadcast about another table is ignored and costs no fetch.
    if (table == kDivers)
        rechargerEnGardantLaLigne(oconstEOD_, [this] { chercherDivers(); });
}

void OBRAutreDivers::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table != oconstTBV())
        return;
    // With no row selected, the three texts receive an invalid variant, while the type combo keeps
    // its last choice.
    const orm::RecordPtr r = prendreSelection(table);
    const auto valeur = [&r](const char* cle) { return r ? r->valueForKey(QLatin1String(cle)) : QVariant(); };
    montrer(QStringLiteral("oconstTNiveau"), valeur("mdivNiveau"));
    montrer(QStringLiteral("oconstTCode"), valeur("mdivCode"));
    montrer(QStringLiteral("oconstTLibelle"), valeur("mdivLibelle"));
    if (r)
        ControlHelpers::selectionnerValeur(chaine(valeur("mdivType")), outlet<QComboBox>(QStringLiteral("oconstTypeCB")));
}

void OBRAutreDivers::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    // The selected row gets no background of its own, so that its level's grey does not cover the
    // selection.
    if (row == table->selectedRow()) {
        cell.drawsBackground = false;
        return;
    }
    const auto& lignes = oconstEOD_->displayedObjects();
    // A row beyond the displayed objects takes the table's own colour, which avoids reading past
    // the end of the list; a row of level 2, for example, gets grey 170.
    cell.backgroundColor = row < lignes.size() ? OBRAutreMatrice::couleurDeNiveau(lignes[row]->valueForKey(QStringLiteral("mdivNiveau")).toInt())
                                               : table->palette().color(table->backgroundRole());
    cell.drawsBackground = true;
}

// Checks each field against the attribute it will be stored in and stops at the first one refused.
// It uses app() without a test: the add and change paths have gone through peutEcrire by then,
// which fails when there is no application.
bool OBRAutreDivers::verifierConstantes()
{
    const QString e = QStringLiteral("VrelMaquetteDivers.");
    const QList<QPair<QString, QString>> champs = {{texte(QStringLiteral("oconstTNiveau")), e + QStringLiteral("mdivNiveau")},
                                                   {texte(QStringLiteral("oconstTCode")), e + QStringLiteral("mdivCode")},
                                                   {texte(QStringLiteral("oconstTLibelle")), e + QStringLiteral("mdivLibelle")},
                                                   {code(outlet<QComboBox>(QStringLiteral("oconstTypeCB"))), e + QStringLiteral("mdivType")}};
    for (const auto& [valeur, attribut] : champs)
        if (!app()->valeurValide(valeur, attribut))
            return false;
    return true;
}

bool OBRAutreDivers::peutEcrire()
{
    // A missing application counts as a missing right.
    if (app() && app()->aDroitPourAction(QStringLiteral("ddipBilan")))
        return true;
    refuserLecture();
    return false;
}

// Stops at the first blank field with that field's message. Spaces alone count as blank, but
// myCode takes the texts untrimmed: level 2 and code ST give "2-ST". After a refusal myCode keeps
// its former value, so the callers must not go on.
bool OBRAutreDivers::champsRemplis()
{
    const QList<QPair<const char*, const char*>> champs = {{"oconstTNiveau", "Il n'y a rien dans le Niveau !"},
                                                           {"oconstTCode", "Il n'y a rien dans le Code !"},
                                                           {"oconstTLibelle", "Il n'y a rien dans le Libelle !"}};
    for (const auto& [champ, message] : champs)
        if (texte(QLatin1String(champ)).trimmed().isEmpty()) {
            refuser(QStringLiteral("IMPOSSIBLE..."), QLatin1String(message));
            return false;
        }
    myCode = QStringLiteral("%1-%2").arg(texte(QStringLiteral("oconstTNiveau")), texte(QStringLiteral("oconstTCode")));
    return true;
}

orm::RecordPtr OBRAutreDivers::ligneChoisie()
{
    // The count is tested first, so an empty group is never asked for its selection.
    const orm::RecordPtr r = oconstEOD_->count() > 0 ? oconstEOD_->selectedObject() : nullptr;
    if (!r) {
        refuserSelection();
        return nullptr;
    }
    myPrimaryKey = QStringLiteral("%1-%2").arg(chaine(r->valueForKey(QStringLiteral("mdivKey")))).arg(myMsemkey);
    return r;
}

// Reads the fields as they stand when called. The year sent is the application's reference year;
// myYear, which the rows were fetched with, serves only when there is no application. The line's
// own key is left for the callers to add.
QVariantMap OBRAutreDivers::valeurs() const
{
    return {{QStringLiteral("msemkey"), myMsemkey},
            {QStringLiteral("mdivniveau"), texte(QStringLiteral("oconstTNiveau"))},
            {QStringLiteral("mdivcode"), texte(QStringLiteral("oconstTCode"))},
            {QStringLiteral("mdivlibelle"), texte(QStringLiteral("oconstTLibelle"))},
            {QStringLiteral("mdivtype"), code(outlet<QComboBox>(QStringLiteral("oconstTypeCB")))},
            {QStringLiteral("fannkey"), app() ? app()->anneeReference() : QVariant(myYear)}};
}

void OBRAutreDivers::ajouterDivers()
{
    if (!peutEcrire() || !champsRemplis())
        return;
    // The format check comes after the question, and its refusal still stops the write.
    if (!demander(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'Ajout de : %1 ?").arg(myCode)) || !verifierConstantes())
        return;
    if (!executerProcedureAjouterDivers())
        return;
    // The audit key can only be built now, because the new line's key comes back in the
    // procedure's result.
    const QVariant cle = bus()->myExecutedProcResult().value(QStringLiteral("mdivkey"));
    myPrimaryKey = QStringLiteral("%1-%2").arg(chaine(cle)).arg(myMsemkey);
    ecrireFait(myPrimaryKey.toString(), kDivers, QStringLiteral("AJOUTER"));
}

void OBRAutreDivers::modifierDivers()
{
    // The order matters: ligneChoisie sets myPrimaryKey and champsRemplis sets myCode, and the
    // first check to fail ends the chain, so the user sees one message at a time.
    if (!peutEcrire() || !ligneChoisie() || !champsRemplis())
        return;
    if (!demander(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de : %1 ?").arg(myCode)) || !verifierConstantes())
        return;
    if (!executerProcedureModifierDivers()) {
        // Another user saved the line since it was loaded: shown as now stored, here and in the
        // windows the broadcast reaches.
        if (refusPourVersion(bus()->myExecutedProcResult())) {
            rafraichirElements(kDivers);
            app()->mettreAJourLesAutresModules(kDivers);
        }
        // Whatever the reason for the failure, nothing is audited for a change that was not
        // stored.
        return;
    }
    ecrireFait(myPrimaryKey.toString(), kDivers, QStringLiteral("MODIFIER"));
}

void OBRAutreDivers::supprimerDivers()
{
    if (!peutEcrire() || !ligneChoisie())
        return;
    // A deletion does not require filled fields, so champsRemplis is not called and the code shown
    // in the question is built here.
    myCode = QStringLiteral("%1-%2").arg(texte(QStringLiteral("oconstTNiveau")), texte(QStringLiteral("oconstTCode")));
    if (!demander(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de : %1 ?").arg(myCode)))
        return;
    if (!executerProcedureSupprimerDivers())
        return;
    ecrireFait(myPrimaryKey.toString(), kDivers, QStringLiteral("SUPPRIMER"));
}

bool OBRAutreDivers::executerProcedureAjouterDivers()
{
    QVariantMap v = valeurs();
    // A new line has no key yet, so 0 is sent in its place; ajouterDivers reads the real one from
    // the result.
    v.insert(QStringLiteral("mdivkey"), 0);
    return bus()->executerProcedure(QStringLiteral("pLmdInsMdivers"), v);
}

// Joins the typed values with the key and version of the selected row. The row is used without a
// test, so ligneChoisie must have succeeded first, as it has in modifierDivers.
bool OBRAutreDivers::executerProcedureModifierDivers()
{
    QVariantMap v = valeurs();
    const orm::RecordPtr ligne = oconstEOD_->selectedObject();
    v.insert(QStringLiteral("mdivkey"), ligne->valueForKey(QStringLiteral("mdivKey")));
    // The line as loaded: refused once another user has saved it since.
    v.insert(QStringLiteral("mdivversion"), ligne->valueForKey(QStringLiteral("mdivVersion")).toLongLong());
    return bus()->executerProcedure(QStringLiteral("pLmdUpdMdivers"), v);
}

// The key alone identifies the line to delete. As for a change, a row must be selected before the
// call.
bool OBRAutreDivers::executerProcedureSupprimerDivers()
{
    return bus()->executerProcedure(QStringLiteral("pLmdDelMdivers"),
                                    {{QStringLiteral("mdivkey"), oconstEOD_->selectedObject()->valueForKey(QStringLiteral("mdivKey"))}});
}
