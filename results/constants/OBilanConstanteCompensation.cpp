/*
 * Shows and edits three linked sets of constants: mention floors, the units of the semester, and
 * the compensation rules built from those units. A selection from the window is stored and loads
 * the three tables; picking a row fills the entry fields, and the buttons write from those fields
 * through stored procedures. Each write checks the right first, then asks for confirmation.
 * Mention changes, rule changes and deletions also send the version that was loaded, and a refusal
 * over that version reloads the table concerned.
 */
#include "OBilanConstanteCompensation.h"

#include "CalculsJury.h"
#include "ControlHelpers.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "foundation/Decimal.h"
#include "ui_OBilanConstanteCompensation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using foundation::Decimal;
using orm::SortOrdering;

namespace {
const QString kMention = QStringLiteral("VREL_MAQUETTE_MENTION");
const QString kUe = QStringLiteral("VREL_MAQUETTE_REPARTITION_UE");
const QString kCompensation = QStringLiteral("VREL_MAQUETTE_COMPENSATION");
const QString kRienDansFormule = QStringLiteral("Il n'y a rien dans la formule !");

// A null or unreadable value becomes a default Decimal, so sums and comparisons can go on without
// testing each operand.
Decimal decimalDe(const QVariant& v) { return Decimal::fromVariant(v).value_or(Decimal()); }
} // namespace

OBilanConstanteCompensation::OBilanConstanteCompensation(QObject* parent)
    : OBilanPanneau(parent), mentionEOD_(new orm::DisplayGroup(this)), ueEOD_(new orm::DisplayGroup(this)),
      compensationEOD_(new orm::DisplayGroup(this))
{
    // The form object is only needed while the widgets are built: they belong to view_ and are
    // found again by object name through outlet(). Renaming a widget in the form therefore breaks
    // the lookups by string below, without a compile error.
    Ui::OBilanConstanteCompensation form;
    view_ = new QWidget;
    form.setupUi(view_);
    const auto droite = Qt::AlignRight | Qt::AlignVCenter;
    lier(form.omenTBV, mentionEOD_,
         {{QStringLiteral("toVrelConstanteMention.cmenCode"), QStringLiteral("Mention"), {}, Qt::AlignLeft | Qt::AlignVCenter, 70},
          {QStringLiteral("mmenPlancher"), QStringLiteral("Plancher"), {}, droite, 50}});
    lier(form.oueTBV, ueEOD_,
         {{QStringLiteral("mueCode"), QStringLiteral("U.E."), {}, Qt::AlignLeft | Qt::AlignVCenter, 70},
          {QStringLiteral("toVrelMaquetteRepartitionUe.mrueComptabilisable"), QStringLiteral("Compt."), {}, droite, 50},
          {QStringLiteral("toVrelMaquetteRepartitionUe.mrueCoefficient"), QStringLiteral("Coef."), {}, droite, 50},
          {QStringLiteral("toVrelMaquetteRepartitionUe.mrueNoteObtention"), QStringLiteral("Obt."), {}, droite, 50},
          {QStringLiteral("toVrelMaquetteRepartitionUe.mrueNoteBase"), QStringLiteral("Base"), {}, droite, 50}});
    lier(form.ocomTBV, compensationEOD_,
         {{QStringLiteral("mcomNiveau"), QStringLiteral("Niveau"), {}, Qt::AlignLeft | Qt::AlignVCenter, 70},
          {QStringLiteral("mcomCode"), QStringLiteral("Code"), {}, Qt::AlignLeft | Qt::AlignVCenter, 70},
          {QStringLiteral("mcomFormule"), QStringLiteral("Formule")}});
    connect(form.omenBModifier, &QPushButton::clicked, this, [this] { modifierMention(); });
    connect(form.oueBPanier, &QPushButton::clicked, this, [this] { mettreCompensationDansPanier(); });
    connect(form.ocomBVider, &QPushButton::clicked, this, [this] { viderPanier(); });
    connect(form.ocomBAjouter, &QPushButton::clicked, this, [this] { ajouterCompensation(); });
    connect(form.ocomBModifier, &QPushButton::clicked, this, [this] { modifierCompensation(); });
    connect(form.ocomBSupprimer, &QPushButton::clicked, this, [this] { supprimerCompensation(); });
    awakeFromNib();
}

ui::TableView* OBilanConstanteCompensation::mentionTBV() const { return outlet<ui::TableView>(QStringLiteral("omenTBV")); }
ui::TableView* OBilanConstanteCompensation::ueTBV() const { return outlet<ui::TableView>(QStringLiteral("oueTBV")); }
ui::TableView* OBilanConstanteCompensation::compensationTBV() const { return outlet<ui::TableView>(QStringLiteral("ocomTBV")); }

void OBilanConstanteCompensation::awakeFromNib()
{
    // The order by floor is more than display: verifierOrdreDesPlanchers() takes the rows before
    // and after the edited one as its lower and upper neighbours.
    mentionEOD_->setSortOrderings({SortOrdering::ascending(QStringLiteral("mmenPlancher"))});
    ueEOD_->setSortOrderings({SortOrdering::ascending(QStringLiteral("mueCode"))});
    compensationEOD_->setSortOrderings({SortOrdering::ascending(QStringLiteral("mcomNiveau")), SortOrdering::ascending(QStringLiteral("mcomCode"))});
}

void OBilanConstanteCompensation::load()
{
    TVSetEnabled = true;
    // Each entry opens with the 0 or 1 held by the record, followed by its wording. That leading
    // value is what ties an entry to the record when a rule is shown and when it is written back.
    remplirCombo(outlet<QComboBox>(QStringLiteral("ocomTComptabilisable")),
                 {QStringLiteral("0 ---> Non Comptabilisable"), QStringLiteral("1 ---> Comptabilisable")});
    remplirCombo(outlet<QComboBox>(QStringLiteral("ocomTImprimable")), {QStringLiteral("0 ---> Non Imprimable"), QStringLiteral("1 ---> Imprimable")});
    remplirCombo(outlet<QComboBox>(QStringLiteral("ocomTFinal")), {QStringLiteral("0 ---> Calcul Non Final"), QStringLiteral("1 ---> Calcul Final")});
}

// The year sent with every write comes from the application, whereas the tables are loaded with
// the year received in the selection. Without a supervisor it is an invalid variant.
QVariant OBilanConstanteCompensation::annee() const { return app() ? app()->anneeReference() : QVariant(); }

// ---------------------------------------------------------------------------------------------
// Showing

void OBilanConstanteCompensation::selectionnerEOD(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun,
                                                  bool deliberationSemestrielle, bool monoSemestre)
{
    // The whole selection is kept, not just passed on, because rafraichirElements() later repeats
    // any of the three queries with the same arguments.
    myKey = fspnKey;
    myYear = fannKey;
    myLevel = niveau;
    myMrsemkey = mrsemKey;
    myMsemkey = msemKey;
    myMparkey = mparKey;
    myCommun = commun;
    myDelibBool = deliberationSemestrielle;
    myPositionBool = monoSemestre;
    selectionnerMentions(fspnKey, fannKey);
    selectionnerUe(fspnKey, fannKey, niveau, mrsemKey, commun, deliberationSemestrielle, monoSemestre);
    selectionnerCompensations(msemKey, fannKey);
}

void OBilanConstanteCompensation::selectionnerMentions(int fspnKey, int fannKey)
{
    charger(mentionEOD_, QStringLiteral("VrelMaquetteMention"), QStringLiteral("fspnKey = %d and fannKey = %d"), {fspnKey, fannKey});
    // Called by hand after loading so that the entry field follows the new content; with no row
    // selected it is emptied.
    tableViewSelectionDidChange(mentionTBV());
}

void OBilanConstanteCompensation::selectionnerUe(int fspnKey, int fannKey, int niveau, int mrsemKey, int commun,
                                                 bool deliberationSemestrielle, bool monoSemestre)
{
    // An annual jury over both semesters needs the units of the whole level: level 2 asks for
    // semesters 3 and 4. In the other cases the units are those of the chosen track plus the
    // common trunk, whose key is 0 when there is none.
    if (!deliberationSemestrielle && !monoSemestre)
        charger(ueEOD_, QStringLiteral("VVrelMaquetteUe"), QStringLiteral("fspnKey = %d and (msemOrdre = %d or msemOrdre = %d) and fannKey = %d"),
                {fspnKey, 2 * niveau - 1, 2 * niveau, fannKey});
    else
        charger(ueEOD_, QStringLiteral("VVrelMaquetteUe"), QStringLiteral("fspnKey = %d and (mrsemKey = %d or mrsemKey = %d) and fannKey = %d"),
                {fspnKey, mrsemKey, commun, fannKey});
}

void OBilanConstanteCompensation::selectionnerCompensations(int msemKey, int fannKey)
{
    // Rules hang on the semester block and not on the track, so two tracks of the same block show
    // the same rules.
    charger(compensationEOD_, QStringLiteral("VrelMaquetteCompensation"), QStringLiteral("msemKey = %d and fannKey = %d"), {msemKey, fannKey});
    tableViewSelectionDidChange(compensationTBV());
}

void OBilanConstanteCompensation::tableViewSelectionDidChange(ui::TableView* table)
{
    if (!table)
        return;
    // One handler serves the tables and tells them apart by pointer. The units have no branch here
    // because no entry field mirrors them: a unit is only read when it is put in the basket.
    const orm::RecordPtr r = prendreSelection(table);
    if (table == mentionTBV()) {
        montrer(QStringLiteral("omenTPlancher"), r ? r->valueForKey(QStringLiteral("mmenPlancher")) : QVariant());
    } else if (table == compensationTBV()) {
        auto valeur = [&r](const char* cle) { return r ? r->valueForKey(QLatin1String(cle)) : QVariant(); };
        montrer(QStringLiteral("ocomTNiveau"), valeur("mcomNiveau"));
        montrer(QStringLiteral("ocomTCode"), valeur("mcomCode"));
        montrer(QStringLiteral("ocomTObtention"), valeur("mcomNoteObtention"));
        montrer(QStringLiteral("ocomTBase"), valeur("mcomNoteBase"));
        montrer(QStringLiteral("ocomTFormule"), valeur("mcomFormule"));
        // Without a row the text fields are emptied but the three lists keep their last choice, as
        // there is no value to look up in them.
        if (r) {
            ControlHelpers::selectionnerValeur(chaine(valeur("mcomComptabilisable")), outlet<QComboBox>(QStringLiteral("ocomTComptabilisable")));
            ControlHelpers::selectionnerValeur(chaine(valeur("mcomImprimable")), outlet<QComboBox>(QStringLiteral("ocomTImprimable")));
            ControlHelpers::selectionnerValeur(chaine(valeur("mcomFinal")), outlet<QComboBox>(QStringLiteral("ocomTFinal")));
        }
    }
}

void OBilanConstanteCompensation::rafraichirElements(const QString& table)
{
    // Reloads only the table named, and keeps the user's row through rechargerEnGardantLaLigne().
    // A table name that is none of the three is ignored.
    if (table == kMention)
        rechargerEnGardantLaLigne(mentionEOD_, [this] { selectionnerMentions(myKey, myYear); });
    else if (table == kUe)
        rechargerEnGardantLaLigne(ueEOD_, [this] {
            selectionnerUe(myKey, myYear, myLevel, myMrsemkey, myCommun, myDelibBool, myPositionBool);
        });
    else if (table == kCompensation)
        rechargerEnGardantLaLigne(compensationEOD_, [this] { selectionnerCompensations(myMsemkey, myYear); });
}

// ---------------------------------------------------------------------------------------------
// Checks

bool OBilanConstanteCompensation::verifierConstantes(bool pourUneRegle)
{
    const QString c = QStringLiteral("VrelMaquetteCompensation.");
    // Pairs each entry field with the model attribute that sets its limits. The loop stops at the
    // first invalid field, so the user sees one message at a time, in this order.
    const QList<QPair<const char*, QString>> champs = {
        {"omenTPlancher", QStringLiteral("VrelMaquetteMention.mmenPlancher")}, {"ocomTNiveau", c + QStringLiteral("mcomNiveau")},
        {"ocomTCode", c + QStringLiteral("mcomCode")},                         {"ocomTObtention", c + QStringLiteral("mcomNoteObtention")},
        {"ocomTBase", c + QStringLiteral("mcomNoteBase")},                     {"ocomTFormule", c + QStringLiteral("mcomFormule")}};
    for (const auto& [outletNom, attribut] : champs) {
        const QString nom = QLatin1String(outletNom);
        // When a mention is being changed, the rule fields may be blank, since they play no part
        // in that write; the floor still follows the model. For a rule, every field follows the
        // model. A field that is filled in is checked in both cases.
        const auto vide = pourUneRegle || nom == QLatin1String("omenTPlancher") ? KVAConversions::Vide::SelonModele : KVAConversions::Vide::Permis;
        // The supervisor is used here without a null test: the writing methods call peutEcrire()
        // first, and it fails when there is none.
        if (!app()->valeurValide(texte(nom), attribut, ControlHelpers::libelleDuChamp(outlet<QLineEdit>(nom)), vide))
            return false;
    }
    return true;
}

bool OBilanConstanteCompensation::verifierOrdreDesPlanchers(const orm::RecordPtr& ligne)
{
    const QList<orm::RecordPtr>& lignes = mentionEOD_->displayedObjects();
    const int i = int(lignes.indexOf(ligne));
    const Decimal plancher = decimalDe(decimal(QStringLiteral("omenTPlancher")));
    // The comparisons are strict. With floors 10, 12 and 14, changing 12 to 13 passes, but 10 or
    // 14 is refused because two mentions would start at the same mark. The first and last rows
    // have one neighbour and are only bounded on that side.
    const bool apresLePrecedent = i <= 0 || decimalDe(lignes[i - 1]->valueForKey(QStringLiteral("mmenPlancher"))) < plancher;
    const bool avantLeSuivant = i < 0 || i + 1 >= lignes.size() || plancher < decimalDe(lignes[i + 1]->valueForKey(QStringLiteral("mmenPlancher")));
    if (apresLePrecedent && avantLeSuivant)
        return true;
    refuser(QStringLiteral("Attention..."),
            QStringLiteral("Les planchers des mentions doivent etre CROISSANTS : celui-ci doit rester entre le precedent et le suivant"));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writes

bool OBilanConstanteCompensation::peutEcrire()
{
    // One right covers this whole panel: mention floors are written under the right on the
    // compensation entity too.
    if (app() && app()->aDroitPourEcrire(QStringLiteral("VrelMaquetteCompensation")))
        return true;
    refuserLecture();
    return false;
}

void OBilanConstanteCompensation::modifierMention()
{
    if (!peutEcrire())
        return;
    // The count is tested first, so an empty table gives the same message as a table without a
    // selected row.
    const orm::RecordPtr r = mentionEOD_->count() > 0 ? mentionEOD_->selectedObject() : nullptr;
    if (!r) {
        refuserSelection();
        return;
    }
    // The key identifies the floor by speciality, mention and year joined with dashes; it goes
    // with the table name to ecrireFait() once the write has succeeded.
    myPrimaryKey = QStringLiteral("%1-%2-%3").arg(chaine(r->valueForKey(QStringLiteral("fspnKey"))),
                                                  chaine(r->valueForKey(QStringLiteral("cmenKey"))), chaine(annee()));
    myCode = chaine(r->valueForKeyPath(QStringLiteral("toVrelConstanteMention.cmenCode")));
    // The tests run from left to right and stop at the first failure: a user who declines sees no
    // validation message, and the neighbours are only compared once the floor is known to be a
    // valid value.
    if (!confirmer(QStringLiteral("Confirmez-vous la Modification de la Mention  : %1 ?").arg(myCode)) || !verifierConstantes(false)
        || !verifierOrdreDesPlanchers(r))
        return;
    if (!bus()->executerProcedure(QStringLiteral("pLmdUpdMmention"), {{QStringLiteral("fspnkey"), r->valueForKey(QStringLiteral("fspnKey"))},
                                                                     {QStringLiteral("cmenkey"), r->valueForKey(QStringLiteral("cmenKey"))},
                                                                     {QStringLiteral("mmenplancher"), decimal(QStringLiteral("omenTPlancher"))},
                                                                     {QStringLiteral("fannkey"), annee()},
                                                                     // The floor as loaded: a save made since by another user is not written over.
                                                                     {QStringLiteral("mmenversion"), r->valueForKey(QStringLiteral("mmenVersion")).toLongLong()}})) {
        // What another user stored since, in place of what was loaded.
        if (refusPourVersion(bus()->myExecutedProcResult()))
            rafraichirElements(kMention);
        return;
    }
    // Saved: the floor is one version further on.
    r->takeValueForKey(r->valueForKey(QStringLiteral("mmenVersion")).toLongLong() + 1, QStringLiteral("mmenVersion"));
    // Reached only after the procedure succeeded, so a refused change is not announced as done.
    ecrireFait(myPrimaryKey.toString(), kMention, QStringLiteral("MODIFIER"));
}

void OBilanConstanteCompensation::mettreCompensationDansPanier()
{
    if (!peutEcrire())
        return;
    const orm::RecordPtr r = ueEOD_->count() > 0 ? ueEOD_->selectedObject() : nullptr;
    if (!r) {
        refuserSelection();
        return;
    }
    QString panier = texte(QStringLiteral("ocomTFormule"));
    const QString ue = chaine(r->valueForKey(QStringLiteral("mueCode")));
    // A unit not placed in the semester may have no such record. It is then treated as not
    // counting, and the formula is shown again unchanged.
    const orm::RecordPtr placement = r->valueForKey(QStringLiteral("toVrelMaquetteRepartitionUe")).value<orm::RecordPtr>();
    const bool compte = placement && placement->valueForKey(QStringLiteral("mrueComptabilisable")).toInt() == 1;
    // The formula is cut at the semicolons and compared code by code, so UEA is not taken for
    // present because UEA1 is. A unit already there is skipped, which also keeps its marks from
    // being added twice.
    if (compte && !panier.split(QLatin1Char(';')).contains(ue)) {
        // The separator is only written between two codes: an empty formula becomes "UEA", and
        // then "UEA;UEB".
        if (!panier.isEmpty())
            panier += QLatin1Char(';');
        panier += ue;
        // A unit placed without its constants weighs as the grid computes it.
        const auto constante = [&placement](const char* cle, double parDefaut) {
            return Decimal::fromVariant(placement->valueForKey(QLatin1String(cle))).value_or(Decimal::fromVariant(QVariant(parDefaut)).value_or(Decimal()));
        };
        const Decimal coefficient = constante("mrueCoefficient", jury::kCoefficientParDefaut);
        // Adds to whatever the field holds, a blank field counting as the default Decimal. The
        // totals therefore follow the formula only while units are added through this basket; a
        // formula typed by hand does not change them.
        auto ajouter = [this](const char* champ, const Decimal& valeur) {
            const Decimal avant = decimalDe(decimal(QLatin1String(champ)));
            montrer(QLatin1String(champ), (avant + valeur).toString(QLatin1Char('.')));
        };
        // Both marks are weighted by the coefficient. A unit with pass mark 10, base 20 and
        // coefficient 2 adds 20 to the pass mark and 40 to the base, so the rule is judged on the
        // weighted sum of its units.
        ajouter("ocomTObtention", constante("mrueNoteObtention", jury::kObtentionParDefaut) * coefficient);
        ajouter("ocomTBase", constante("mrueNoteBase", jury::kBaseParDefaut) * coefficient);
    }
    montrer(QStringLiteral("ocomTFormule"), panier);
}

void OBilanConstanteCompensation::viderPanier()
{
    if (!peutEcrire())
        return;
    // The formula and its two totals are emptied together, because the basket adds to what the
    // totals already hold: an old total left behind would be counted into the next rule. Level,
    // code and the three lists are kept.
    for (const char* c : {"ocomTFormule", "ocomTObtention", "ocomTBase"})
        montrer(QLatin1String(c), QVariant());
}

QVariantMap OBilanConstanteCompensation::valeursCompensation() const
{
    // Gathers what an addition and a change have in common, straight from the entry fields. The
    // semester block is left out because its source differs: the selection for an addition, the
    // stored record for a change.
    QVariantMap v{{QStringLiteral("mcomniveau"), texte(QStringLiteral("ocomTNiveau"))},
                  {QStringLiteral("mcomcode"), texte(QStringLiteral("ocomTCode"))},
                  {QStringLiteral("mcomobtention"), decimal(QStringLiteral("ocomTObtention"))},
                  {QStringLiteral("mcombase"), decimal(QStringLiteral("ocomTBase"))},
                  {QStringLiteral("mcomformule"), texte(QStringLiteral("ocomTFormule"))},
                  {QStringLiteral("mcomcomptabilisable"), codeEntier(outlet<QComboBox>(QStringLiteral("ocomTComptabilisable")))},
                  {QStringLiteral("mcomimprimable"), codeEntier(outlet<QComboBox>(QStringLiteral("ocomTImprimable")))},
                  {QStringLiteral("mcomfinal"), codeEntier(outlet<QComboBox>(QStringLiteral("ocomTFinal")))},
                  {QStringLiteral("fannkey"), annee()}};
    return v;
}

// The TC form names the track and the level in place of the semester block.
bool OBilanConstanteCompensation::executerCompensation(const QString& procedure, QVariantMap arguments)
{
    // The map is received by value, so removing or adding entries here does not alter the
    // caller's.
    if (tc()) {
        // A change or deletion keeps the block shown: its rule's version there is checked.
        if (procedure == QLatin1String("pLmdInsMcompensation"))
            arguments.remove(QStringLiteral("msemkey"));
        arguments.insert(QStringLiteral("mparkey"), myMparkey);
        // The argument is named after a semester order but receives the level in this form of the
        // call.
        arguments.insert(QStringLiteral("msemordre"), myLevel);
        // The suffix is appended to the name given, so pLmdInsMcompensation becomes
        // pLmdInsMcompensationTC. A new write procedure sent through here needs its TC counterpart
        // as well.
        return bus()->executerProcedure(procedure + QStringLiteral("TC"), arguments);
    }
    return bus()->executerProcedure(procedure, arguments);
}

void OBilanConstanteCompensation::ajouterCompensation()
{
    if (!peutEcrire())
        return;
    // An empty formula is refused before the confirmation, so the user is not asked to approve
    // something that cannot be saved.
    if (texte(QStringLiteral("ocomTFormule")).isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), kRienDansFormule);
        return;
    }
    const QString niveau = texte(QStringLiteral("ocomTNiveau"));
    // The key is built from the block shown and the typed level: block 12 and level 1 give "12-1".
    myPrimaryKey = QStringLiteral("%1-%2").arg(myMsemkey).arg(niveau);
    myCode = QStringLiteral("%1-%2").arg(niveau, texte(QStringLiteral("ocomTCode")));
    if (!confirmer(QStringLiteral("Confirmez-vous l'Ajout de : %1 ?").arg(myCode)) || !verifierConstantes())
        return;
    QVariantMap arguments = valeursCompensation();
    // A new rule has no record yet, so its block comes from the current selection. No version is
    // sent either, as there is nothing loaded to compare with.
    arguments.insert(QStringLiteral("msemkey"), myMsemkey);
    if (!executerCompensation(QStringLiteral("pLmdInsMcompensation"), arguments))
        return;
    ecrireFait(myPrimaryKey.toString(), kCompensation, QStringLiteral("AJOUTER"));
}

// Refused because another user saved the rule since it was loaded: what is stored is shown.
void OBilanConstanteCompensation::reprendreApresRefus()
{
    // Other failures leave the table and the entries as they are, so the user can correct them and
    // try again.
    if (refusPourVersion(bus()->myExecutedProcResult()))
        rafraichirElements(kCompensation);
}

// The common start of changing and deleting a rule: it checks the right and the selection, then
// sets myPrimaryKey and myCode for the messages and the notice that follow. A null answer means
// the user has already been told why, so callers simply return.
orm::RecordPtr OBilanConstanteCompensation::regleChoisie()
{
    if (!peutEcrire())
        return nullptr;
    const orm::RecordPtr r = compensationEOD_->count() > 0 ? compensationEOD_->selectedObject() : nullptr;
    if (!r) {
        refuserSelection();
        return nullptr;
    }
    const QString niveau = texte(QStringLiteral("ocomTNiveau"));
    myPrimaryKey = QStringLiteral("%1-%2").arg(chaine(r->valueForKey(QStringLiteral("msemKey"))), niveau);
    myCode = QStringLiteral("%1-%2").arg(niveau, texte(QStringLiteral("ocomTCode")));
    return r;
}

void OBilanConstanteCompensation::modifierCompensation()
{
    const orm::RecordPtr r = regleChoisie();
    if (!r)
        return;
    if (texte(QStringLiteral("ocomTFormule")).isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), kRienDansFormule);
        return;
    }
    if (!confirmer(QStringLiteral("Confirmez-vous la Modification de : %1 ?").arg(myCode)) || !verifierConstantes())
        return;
    QVariantMap arguments = valeursCompensation();
    // The block comes from the record and not from the current selection, so the change reaches
    // the rule that was loaded.
    arguments.insert(QStringLiteral("msemkey"), r->valueForKey(QStringLiteral("msemKey")));
    // The level is editable and also identifies the rule, so the stored one travels separately:
    // turning level 1 into 2 sends mcomniveau 2 with oldniveau 1. Without it the procedure could
    // not find the row to change.
    arguments.insert(QStringLiteral("oldniveau"), r->valueForKey(QStringLiteral("mcomNiveau")));
    // The rule as loaded: a save made since by another user is not written over.
    arguments.insert(QStringLiteral("mcomversion"), r->valueForKey(QStringLiteral("mcomVersion")).toLongLong());
    if (!executerCompensation(QStringLiteral("pLmdUpdMcompensation"), arguments)) {
        // Must come before any other procedure call, since it reads the result of the last one
        // executed.
        reprendreApresRefus();
        return;
    }
    ecrireFait(myPrimaryKey.toString(), kCompensation, QStringLiteral("MODIFIER"));
}

void OBilanConstanteCompensation::supprimerCompensation()
{
    const orm::RecordPtr r = regleChoisie();
    if (!r)
        return;
    // The entry fields are not validated here, because the arguments of the deletion are taken
    // from the selected record and the reference year; a half-typed mark does not prevent removing
    // a rule.
    if (!confirmer(QStringLiteral("Confirmez-vous la Suppression de : %1 ?").arg(myCode)))
        return;
    // The loaded version goes with the deletion as well, so a rule that another user has changed
    // in the meantime is not removed unseen; the refusal shows its new content instead.
    if (!executerCompensation(QStringLiteral("pLmdDelMcompensation"),
                              {{QStringLiteral("msemkey"), r->valueForKey(QStringLiteral("msemKey"))},
                               {QStringLiteral("mcomniveau"), r->valueForKey(QStringLiteral("mcomNiveau"))},
                               {QStringLiteral("fannkey"), annee()},
                               {QStringLiteral("mcomversion"), r->valueForKey(QStringLiteral("mcomVersion")).toLongLong()}})) {
        reprendreApresRefus();
        return;
    }
    ecrireFait(myPrimaryKey.toString(), kCompensation, QStringLiteral("SUPPRIMER"));
}
