/*
 * Shows and saves the constants used to compute a semester, its examination elements, its U.E. and
 * its E.C. load() prepares the formula parser and the combo boxes, then selectionnerEOD() stores
 * the context and fills one display group per kind of constant. A change of row in a table copies
 * that row into the fields below it. A save goes the other way: right, selection, confirmation,
 * then a stored procedure fed from the fields, with the version read at loading. The U.E., E.C.
 * and semester saves also check the fields first. The stored context lets rafraichirElements()
 * reload one kind alone.
 */
#include "OBilanConstanteDescriptif.h"

#include "CalculsJury.h"
#include "ControlHelpers.h"
#include "Superviseur.h"
#include "UtilFormules.h"
#include "VersionsChargees.h"
#include "ui_OBilanConstanteDescriptif.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using orm::SortOrdering;

namespace {
// These four names are passed to ecrireFait() after a save and are the ones rafraichirElements()
// compares with, so both uses must keep the same spelling.
const QString kSemestre = QStringLiteral("VREL_MAQUETTE_SEMESTRE");
const QString kElt = QStringLiteral("VREL_EXAMEN_REPARTITION_ELT");
const QString kUe = QStringLiteral("VREL_MAQUETTE_REPARTITION_UE");
const QString kEc = QStringLiteral("VREL_MAQUETTE_REPARTITION_EC");
const QString kAttention = QStringLiteral("Attention...");
// The values are bound by position: speciality, semester, common semester, year. The two semester
// keys are alternatives, so a list holds the rows of the semester itself and those placed under
// the common key.
const QString kCommeUnite = QStringLiteral("fspnKey = %d and (mrsemKey = %d or mrsemKey = %d) and fannKey = %d");
const QStringList kComptage = {QStringLiteral("0 ---> Non Comptabilisable"), QStringLiteral("1 ---> Comptabilisable")};
const QStringList kBonus = {QStringLiteral("0 ---> Non Bonifiable"), QStringLiteral("1 ---> Bonifiable")};
} // namespace

// The display groups take this object as parent, so Qt deletes them with it. The semester has a
// group but no table: its single record is shown directly in fields.
OBilanConstanteDescriptif::OBilanConstanteDescriptif(QObject* parent)
    : OBilanPanneau(parent), semestreEOD_(new orm::DisplayGroup(this)), eltEOD_(new orm::DisplayGroup(this)),
      ueEOD_(new orm::DisplayGroup(this)), ecEOD_(new orm::DisplayGroup(this))
{
    // The form object is a local that dies with the constructor. The widgets live on under view_,
    // which is why the other methods find them again by name through outlet().
    Ui::OBilanConstanteDescriptif form;
    view_ = new QWidget;
    form.setupUi(view_);
    const auto droite = Qt::AlignRight | Qt::AlignVCenter;
    lier(form.oeltTBV, eltEOD_,
         {{QStringLiteral("eeltCode"), QStringLiteral("Elément"), {}, Qt::AlignLeft | Qt::AlignVCenter, 70},
          {QStringLiteral("erelAbsent"), QStringLiteral("Absence"), {}, Qt::AlignLeft | Qt::AlignVCenter, 60},
          {QStringLiteral("erelJustifie"), QStringLiteral("Justifiée")}});
    // Only the code is read on the row itself. The coefficient and marks are reached through the
    // relation to the placement record, so the columns depend on that related record being up to
    // date; see oublier().
    lier(form.oueTBV, ueEOD_,
         {{QStringLiteral("mueCode"), QStringLiteral("U.E."), {}, Qt::AlignLeft | Qt::AlignVCenter, 70},
          {QStringLiteral("toVrelMaquetteRepartitionUe.mrueCoefficient"), QStringLiteral("Coef."), {}, droite, 50},
          {QStringLiteral("toVrelMaquetteRepartitionUe.mrueNoteObtention"), QStringLiteral("Obt."), {}, droite, 50},
          {QStringLiteral("toVrelMaquetteRepartitionUe.mrueNoteBase"), QStringLiteral("Base"), {}, droite, 50}});
    lier(form.oecTBV, ecEOD_,
         {{QStringLiteral("mecCode"), QStringLiteral("E.C."), {}, Qt::AlignLeft | Qt::AlignVCenter, 70},
          {QStringLiteral("toVrelMaquetteRepartitionEc.mrecCoefficient"), QStringLiteral("Coef."), {}, droite, 50},
          {QStringLiteral("toVrelMaquetteRepartitionEc.mrecNoteObtention"), QStringLiteral("Obt."), {}, droite, 50},
          {QStringLiteral("toVrelMaquetteRepartitionEc.mrecNoteBase"), QStringLiteral("Base"), {}, droite, 50}});
    // Empty constants are computed as these: shown, not stored.
    for (QLineEdit* base : {form.oconstTSemBase, form.oueTBase, form.oecTBase})
        base->setPlaceholderText(QString::number(jury::kBaseParDefaut));
    // A placeholder is not part of QLineEdit::text(), so a field left alone still reads as empty
    // and verifierOrdre() applies the same default. The elimination marks get no placeholder
    // because an empty one means that no such limit is checked.
    for (QLineEdit* obtention : {form.oconstTSemObtention, form.oueTObtention, form.oecTObtention})
        obtention->setPlaceholderText(QString::number(jury::kObtentionParDefaut));
    for (QLineEdit* coefficient : {form.oueTCoefficient, form.oecTCoefficient})
        coefficient->setPlaceholderText(QString::number(jury::kCoefficientParDefaut));
    connect(form.oconstBModifier, &QPushButton::clicked, this, [this] { modifierConstanteSemestre(); });
    connect(form.oeltBModifier, &QPushButton::clicked, this, [this] { modifierConstanteElt(); });
    connect(form.oueBModifier, &QPushButton::clicked, this, [this] { modifierConstanteUe(); });
    connect(form.oecBModifier, &QPushButton::clicked, this, [this] { modifierConstanteEc(); });
    awakeFromNib();
}

// Defined here, where UtilFormules.h is included, because destroying an object held by a
// std::unique_ptr needs its complete type.
OBilanConstanteDescriptif::~OBilanConstanteDescriptif() = default;

// Each accessor looks the widget up by name at every call. The comparisons in
// tableViewSelectionDidChange() rely on getting the same widget back each time.
ui::TableView* OBilanConstanteDescriptif::eltTBV() const { return outlet<ui::TableView>(QStringLiteral("oeltTBV")); }
ui::TableView* OBilanConstanteDescriptif::ueTBV() const { return outlet<ui::TableView>(QStringLiteral("oueTBV")); }
ui::TableView* OBilanConstanteDescriptif::ecTBV() const { return outlet<ui::TableView>(QStringLiteral("oecTBV")); }
QAbstractButton* OBilanConstanteDescriptif::calcul() const { return outlet<QAbstractButton>(QStringLiteral("oconstTCalcul")); }

// Sets the order of the three lists by code. The constructor calls it last, before any record has
// been fetched.
void OBilanConstanteDescriptif::awakeFromNib()
{
    eltEOD_->setSortOrderings({SortOrdering::ascending(QStringLiteral("eeltCode"))});
    ueEOD_->setSortOrderings({SortOrdering::ascending(QStringLiteral("mueCode"))});
    ecEOD_->setSortOrderings({SortOrdering::ascending(QStringLiteral("mecCode"))});
}

void OBilanConstanteDescriptif::load()
{
    // Must run before a save of the semester, a U.E. or an E.C.: verifierConstantes() and
    // modifierConstanteEc() use myFormules without testing it.
    myFormules = std::make_unique<UtilFormules>(bus());
    TVSetEnabled = true;
    // The combo boxes are emptied before they are filled, so a second load() does not start from
    // the entries of the first.
    initialiserConstantes();
    configurerConstantes();
}

void OBilanConstanteDescriptif::initialiserConstantes()
{
    for (const char* c : {"oconstTSemContrainte", "oconstTSemBonifiable", "oeltTAbsent", "oeltTJustifie", "oueTComptabilisable",
                          "oueTBonifiable", "oecTComptabilisable", "oecTBonifiable"})
        if (auto* combo = outlet<QComboBox>(QLatin1String(c)))
            combo->clear();
}

void OBilanConstanteDescriptif::configurerConstantes()
{
    auto combo = [this](const char* nom) { return outlet<QComboBox>(QLatin1String(nom)); };
    remplirCombo(combo("oconstTSemContrainte"), {QStringLiteral("0 ---> Pas contraignant pour PERIODE"),
                                                 QStringLiteral("1 ---> Contraignant pour PERIODE"),
                                                 QStringLiteral("2 ---> Seulement ECTS de la PERIODE")});
    remplirCombo(combo("oconstTSemBonifiable"), {QStringLiteral("0 ---> Non Bonifiable"), QStringLiteral("1 ---> Bonifiable - sur Moyenne"),
                                                 QStringLiteral("2 ---> Bonifiable - sur Total")});
    const QString absence = app() ? app()->abreviationAbsence() : QString();
    const QString justifiee = app() ? app()->abreviationAbsenceJustifiee() : QString();
    // The choice is between the absence abbreviation set in the application and a mark of 0.00.
    // These entries carry no leading number, unlike the other combo boxes, and
    // modifierConstanteElt() therefore sends them with code() and not codeEntier(). Without an
    // application the first entry is empty.
    remplirCombo(combo("oeltTAbsent"), {absence, QStringLiteral("0.00")});
    remplirCombo(combo("oeltTJustifie"), {justifiee, QStringLiteral("0.00")});
    remplirCombo(combo("oueTComptabilisable"), kComptage);
    remplirCombo(combo("oueTBonifiable"), kBonus);
    remplirCombo(combo("oecTComptabilisable"), kComptage);
    remplirCombo(combo("oecTBonifiable"), kBonus);
}

// The year sent with the saves is the application's reference year, whereas the lists are read for
// the year given to selectionnerEOD(). Without an application the result is an invalid QVariant,
// which toInt() turns into 0.
QVariant OBilanConstanteDescriptif::annee() const { return app() ? app()->anneeReference() : QVariant(); }

// ---------------------------------------------------------------------------------------------
// Showing

void OBilanConstanteDescriptif::selectionnerEOD(int fspnKey, int fannKey, int mrsemKey, int commun, int semestre,
                                                bool deliberationSemestrielle, bool monoSemestre)
{
    // The keys are kept before the lists are read so that rafraichirElements() can repeat the same
    // queries later. The two booleans are not used for reading: they decide in
    // modifierConstanteSemestre() whether both semesters of the level are written.
    myKey = fspnKey;
    myYear = fannKey;
    myMrsemkey = mrsemKey;
    myCommun = commun;
    mySemestre = semestre;
    myDelibBool = deliberationSemestrielle;
    myPositionBool = monoSemestre;
    selectionnerSemestre(fannKey, mrsemKey);
    selectionnerElt(fspnKey, fannKey, semestre);
    selectionnerUe(fspnKey, fannKey, mrsemKey, commun);
    selectionnerEc(fspnKey, fannKey, mrsemKey, commun);
}

void OBilanConstanteDescriptif::selectionnerSemestre(int fannKey, int mrsemKey)
{
    // The fields are emptied before anything can return, so the marks of the semester shown before
    // do not stay when there is no bus or no matching record.
    for (const char* c : {"oconstTSemPoints", "oconstTSemObtention", "oconstTSemBase", "oconstTSemElimination"})
        montrer(QLatin1String(c), QVariant());
    if (!bus())
        return;
    // The same condition serves twice: for the constants of the semester and, below, for the table
    // of semesters left out of the computation.
    const QString qualifier = QStringLiteral("mrsemKey = %d and fannKey = %d");
    bus()->fetchTable(semestreEOD_, QStringLiteral("VrelMaquetteRepartitionSemBis"), qualifier, {mrsemKey, fannKey}, {}, true);
    if (semestreEOD_->count() > 0) {
        // Only the first record is shown, and modifierConstanteSemestre() takes the same first
        // record, so what is saved is what was displayed.
        const orm::RecordPtr r = semestreEOD_->displayedObjects().first();
        montrer(QStringLiteral("oconstTSemPoints"), r->valueForKey(QStringLiteral("msemPoints")));
        montrer(QStringLiteral("oconstTSemObtention"), r->valueForKey(QStringLiteral("msemNoteObtention")));
        montrer(QStringLiteral("oconstTSemBase"), r->valueForKey(QStringLiteral("msemNoteBase")));
        montrer(QStringLiteral("oconstTSemElimination"), r->valueForKey(QStringLiteral("msemNoteElimination")));
        ControlHelpers::selectionnerValeur(chaine(r->valueForKey(QStringLiteral("msemPointsContrainte"))),
                                           outlet<QComboBox>(QStringLiteral("oconstTSemContrainte")));
        ControlHelpers::selectionnerValeur(chaine(r->valueForKey(QStringLiteral("msemBonifiable"))),
                                           outlet<QComboBox>(QStringLiteral("oconstTSemBonifiable")));
    }
    // Shown only: whether the jury grid computes this track-semester is not set here.
    const bool sansCalcul = !bus()->fetchArray(QStringLiteral("VrelBilanSansCalcul"), qualifier, {mrsemKey, fannKey}, {}).isEmpty();
    // The table lists the exceptions: one matching row unchecks the box, and no row at all leaves
    // the semester computed and the box checked.
    if (QAbstractButton* c = calcul())
        c->setChecked(!sansCalcul);
}

void OBilanConstanteDescriptif::selectionnerElt(int fspnKey, int fannKey, int semestre)
{
    // Elements are found by the order number of the semester, not by mrsemKey as for the U.E. and
    // the E.C.; this is why selectionnerEOD() receives both.
    charger(eltEOD_, QStringLiteral("VVrelMaquetteElt"), QStringLiteral("fspnKey = %d and msemOrdre = %d and fannKey = %d"),
            {fspnKey, semestre, fannKey});
}

void OBilanConstanteDescriptif::selectionnerUe(int fspnKey, int fannKey, int mrsemKey, int commun)
{
    charger(ueEOD_, QStringLiteral("VVrelMaquetteUe"), kCommeUnite, {fspnKey, mrsemKey, commun, fannKey});
    // Called by hand so that the fields follow the new list at once; when no row is selected this
    // empties the text fields of the previous U.E.
    tableViewSelectionDidChange(ueTBV());
}

void OBilanConstanteDescriptif::selectionnerEc(int fspnKey, int fannKey, int mrsemKey, int commun)
{
    charger(ecEOD_, QStringLiteral("VVrelMaquetteEc"), kCommeUnite, {fspnKey, mrsemKey, commun, fannKey});
    // Same need as for the U.E.: the text fields, session formulas included, must not keep the
    // values of an E.C. from the former list.
    tableViewSelectionDidChange(ecTBV());
}

void OBilanConstanteDescriptif::tableViewSelectionDidChange(ui::TableView* table)
{
    if (!table)
        return;
    // The record is null when nothing is selected. For the U.E. and the E.C. the text fields are
    // then emptied while the combo boxes stay as they are; for an element nothing changes.
    const orm::RecordPtr r = prendreSelection(table);
    auto selectionner = [this](const QVariant& v, const char* combo) {
        ControlHelpers::selectionnerValeur(chaine(v), outlet<QComboBox>(QLatin1String(combo)));
    };
    if (table == eltTBV()) {
        if (r) {
            selectionner(r->valueForKey(QStringLiteral("erelAbsent")), "oeltTAbsent");
            selectionner(r->valueForKey(QStringLiteral("erelJustifie")), "oeltTJustifie");
        }
    } else if (table == ueTBV()) {
        // Without a row this gives an invalid QVariant, which lets the same montrer() lines both
        // fill and empty the fields. The credits come from the unit itself, the other values from
        // its placement.
        auto valeur = [&r](const char* cle) { return r ? r->valueForKeyPath(QLatin1String(cle)) : QVariant(); };
        montrer(QStringLiteral("oueTPoints"), valeur("toVrelMaquetteUe.muePoints"));
        montrer(QStringLiteral("oueTCoefficient"), valeur("toVrelMaquetteRepartitionUe.mrueCoefficient"));
        montrer(QStringLiteral("oueTObtention"), valeur("toVrelMaquetteRepartitionUe.mrueNoteObtention"));
        montrer(QStringLiteral("oueTBase"), valeur("toVrelMaquetteRepartitionUe.mrueNoteBase"));
        montrer(QStringLiteral("oueTElimination"), valeur("toVrelMaquetteRepartitionUe.mrueNoteElimination"));
        if (r) {
            selectionner(valeur("toVrelMaquetteRepartitionUe.mrueComptabilisable"), "oueTComptabilisable");
            selectionner(valeur("toVrelMaquetteRepartitionUe.mrueBonifiable"), "oueTBonifiable");
        }
    } else if (table == ecTBV()) {
        auto valeur = [&r](const char* cle) { return r ? r->valueForKeyPath(QLatin1String(cle)) : QVariant(); };
        montrer(QStringLiteral("oecTPoints"), valeur("toVrelMaquetteEc.mecPoints"));
        montrer(QStringLiteral("oecTCoefficient"), valeur("toVrelMaquetteRepartitionEc.mrecCoefficient"));
        montrer(QStringLiteral("oecTObtention"), valeur("toVrelMaquetteRepartitionEc.mrecNoteObtention"));
        montrer(QStringLiteral("oecTBase"), valeur("toVrelMaquetteRepartitionEc.mrecNoteBase"));
        montrer(QStringLiteral("oecTElimination"), valeur("toVrelMaquetteRepartitionEc.mrecNoteElimination"));
        // The session formulas belong to the E.C. record, like the credits, and not to its
        // placement.
        montrer(QStringLiteral("oecTSession1"), valeur("toVrelMaquetteEc.mecSession1"));
        montrer(QStringLiteral("oecTSession2"), valeur("toVrelMaquetteEc.mecSession2"));
        if (r) {
            selectionner(valeur("toVrelMaquetteRepartitionEc.mrecComptabilisable"), "oecTComptabilisable");
            selectionner(valeur("toVrelMaquetteRepartitionEc.mrecBonifiable"), "oecTBonifiable");
        }
    }
}

void OBilanConstanteDescriptif::rafraichirElements(const QString& table)
{
    // The semester has no list and so no selected row to keep: its fields are simply read again.
    // The three lists reload through rechargerEnGardantLaLigne(). A name other than the four
    // constants has no effect.
    if (table == kSemestre) {
        selectionnerSemestre(myYear, myMrsemkey);
        return;
    }
    if (table == kElt)
        rechargerEnGardantLaLigne(eltEOD_, [this] { selectionnerElt(myKey, myYear, mySemestre); });
    else if (table == kUe)
        rechargerEnGardantLaLigne(ueEOD_, [this] { selectionnerUe(myKey, myYear, myMrsemkey, myCommun); });
    else if (table == kEc)
        rechargerEnGardantLaLigne(ecEOD_, [this] { selectionnerEc(myKey, myYear, myMrsemkey, myCommun); });
}

// ---------------------------------------------------------------------------------------------
// Checks

bool OBilanConstanteDescriptif::verifierOrdre(const QString& obtention, const QString& base, const QString& elimination)
{
    // The application is used without a test here. The save methods reach this point only after
    // peutEcrire(), which refuses when there is no application.
    KVAConversions& conv = app()->conversions();
    // An empty base or pass mark is computed as its default: the order is checked against that.
    auto valeur = [&](const QString& t, double parDefaut) { return t.isEmpty() ? float(parDefaut) : float(conv.recupererDecimal(t).toDouble()); };
    const float laBase = valeur(base, jury::kBaseParDefaut), lObtention = valeur(obtention, jury::kObtentionParDefaut);
    // Equality is refused too. With a base of 20, a pass mark of 10 and an elimination mark of 5,
    // both tests pass since 20 > 10 and 10 > 5; a base of 10 with a pass mark of 10 is refused.
    if (laBase <= lObtention) {
        refuser(kAttention, QStringLiteral("La note de base doit etre SUPERIEURE a la limite d'obtention"));
        return false;
    }
    // An empty elimination mark skips this test, so the 0 given as default is never used. A typed
    // 0 is a real limit: it needs a pass mark above 0.
    if (!elimination.isEmpty() && lObtention <= valeur(elimination, 0)) {
        refuser(kAttention, QStringLiteral("La limite d'obtention doit etre SUPERIEURE a la note eliminatoire"));
        return false;
    }
    return true;
}

// Credits, coefficient (when the section has one), pass mark, base and elimination mark.
bool OBilanConstanteDescriptif::verifierSection(const QStringList& champs, const QStringList& attributs, const QString& prefixe)
{
    // The two lists go in step: attributs[i] is the model attribute that champs[i] is checked
    // against, so they must have the same order and length. The first refused field ends the
    // check.
    for (int i = 0; i < champs.size(); ++i) {
        auto* champ = outlet<QLineEdit>(champs[i]);
        if (!app()->valeurValide(texte(champs[i]), attributs[i], ControlHelpers::libelleDuChamp(champ)))
            return false;
    }
    // The three names are built from the prefix: "oueT" gives oueTObtention, oueTBase and
    // oueTElimination. The fields of a section must keep these endings. The marks are compared
    // only after each value has passed on its own.
    return verifierOrdre(texte(prefixe + QStringLiteral("Obtention")), texte(prefixe + QStringLiteral("Base")),
                         texte(prefixe + QStringLiteral("Elimination")));
}

// Checks the three sections whichever of them is being saved, so a wrong value in the E.C. fields
// also stops the change of a U.E. or of the semester.
bool OBilanConstanteDescriptif::verifierConstantes()
{
    const QString s = QStringLiteral("VrelMaquetteSemestre."), ru = QStringLiteral("VrelMaquetteRepartitionUe."),
                  re = QStringLiteral("VrelMaquetteRepartitionEc.");
    if (!verifierSection({QStringLiteral("oconstTSemPoints"), QStringLiteral("oconstTSemObtention"), QStringLiteral("oconstTSemBase"),
                          QStringLiteral("oconstTSemElimination")},
                         {s + QStringLiteral("msemPoints"), s + QStringLiteral("msemNoteObtention"), s + QStringLiteral("msemNoteBase"),
                          s + QStringLiteral("msemNoteElimination")},
                         QStringLiteral("oconstTSem")))
        return false;
    if (!verifierSection({QStringLiteral("oueTPoints"), QStringLiteral("oueTCoefficient"), QStringLiteral("oueTObtention"),
                          QStringLiteral("oueTBase"), QStringLiteral("oueTElimination")},
                         {QStringLiteral("VrelMaquetteUe.muePoints"), ru + QStringLiteral("mrueCoefficient"),
                          ru + QStringLiteral("mrueNoteObtention"), ru + QStringLiteral("mrueNoteBase"), ru + QStringLiteral("mrueNoteElimination")},
                         QStringLiteral("oueT")))
        return false;
    if (!verifierSection({QStringLiteral("oecTPoints"), QStringLiteral("oecTCoefficient"), QStringLiteral("oecTObtention"),
                          QStringLiteral("oecTBase"), QStringLiteral("oecTElimination")},
                         {QStringLiteral("VrelMaquetteEc.mecPoints"), re + QStringLiteral("mrecCoefficient"),
                          re + QStringLiteral("mrecNoteObtention"), re + QStringLiteral("mrecNoteBase"), re + QStringLiteral("mrecNoteElimination")},
                         QStringLiteral("oecT")))
        return false;
    // Both formulas are put in upper case in the fields themselves, before either is checked.
    // modifierConstanteEc() reads the fields again afterwards and so saves the very text that was
    // analysed.
    for (const char* nom : {"oecTSession1", "oecTSession2"}) {
        auto* f = outlet<QLineEdit>(QLatin1String(nom));
        f->setText(f->text().toUpper());
    }
    // The width of a formula is the model's; the codes it names are the engine's.
    for (const char* nom : {"oecTSession1", "oecTSession2"}) {
        auto* f = outlet<QLineEdit>(QLatin1String(nom));
        // Character 11 of the field name is its final digit: "oecTSession1" gives '1', hence the
        // attribute VrelMaquetteEc.mecSession1. Renaming the fields would shift this index.
        const QString attribut = QStringLiteral("VrelMaquetteEc.mecSession") + QLatin1Char(nom[11]);
        // The formula is analysed only if its text has first been accepted against the model.
        if (!app()->valeurValide(f->text(), attribut, ControlHelpers::libelleDuChamp(f)) || !myFormules->analyserFormule(f->text()))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Saves

bool OBilanConstanteDescriptif::peutEcrire()
{
    // One right, asked on the U.E. placements, governs the four saves, those of the semester, the
    // elements and the E.C. included.
    if (app() && app()->aDroitPourEcrire(QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("constantes")))
        return true;
    refuserLecture();
    return false;
}

void OBilanConstanteDescriptif::modifierConstanteSemestre()
{
    if (!peutEcrire())
        return;
    // The group is empty when no semester has been read or when the query found none; there is
    // then no key or version to send.
    if (semestreEOD_->count() == 0) {
        refuserSelection();
        return;
    }
    const orm::RecordPtr r = semestreEOD_->displayedObjects().first();
    // The key written is that of the semester, msemKey, while the record was found by mrsemKey;
    // the latter is used again only to reload after a refusal.
    myPrimaryKey = r->valueForKey(QStringLiteral("msemKey"));
    if (!confirmer(QStringLiteral("Confirmez-vous la Modification ?")) || !verifierConstantes())
        return;
    // These arguments are common to both procedures. The keys and the version are added later
    // because they differ from one call to the other.
    QVariantMap valeurs{{QStringLiteral("msemcontrainte"), codeEntier(outlet<QComboBox>(QStringLiteral("oconstTSemContrainte")))},
                        {QStringLiteral("msempoints"), decimal(QStringLiteral("oconstTSemPoints"))},
                        {QStringLiteral("msembase"), decimal(QStringLiteral("oconstTSemBase"))},
                        {QStringLiteral("msemobtention"), decimal(QStringLiteral("oconstTSemObtention"))},
                        {QStringLiteral("msemelimination"), decimal(QStringLiteral("oconstTSemElimination"))},
                        {QStringLiteral("msembonifiable"), codeEntier(outlet<QComboBox>(QStringLiteral("oconstTSemBonifiable")))},
                        {QStringLiteral("fannkey"), annee()}};
    QList<QPair<QString, QVariantMap>> appels;
    qlonglong version = r->valueForKey(QStringLiteral("msemVersion")).toLongLong();
    // Deliberated once a year over both semesters: the constants go to both semesters of the
    // level, with this one, in one transaction; the first call moves the block on.
    if (!myDelibBool && !myPositionBool) {
        // Works on a copy, so the level key and the semester order go to the first procedure only.
        QVariantMap tc = valeurs;
        tc.insert(QStringLiteral("mparkey"), r->valueForKey(QStringLiteral("mparKey")));
        tc.insert(QStringLiteral("msemordre"), r->valueForKey(QStringLiteral("msemOrdre")));
        tc.insert(QStringLiteral("msemkey"), myPrimaryKey);
        // The increment comes after the value is taken. With a version 4 loaded, this call sends 4
        // and the next one sends 5, the number the block has reached after the first call.
        tc.insert(QStringLiteral("msemversion"), version++);
        appels << qMakePair(QStringLiteral("pLmdUpdMsemestreTC"), tc);
    }
    valeurs.insert(QStringLiteral("msemkey"), myPrimaryKey);
    // The block as loaded: a save made since by another user is not written over.
    valeurs.insert(QStringLiteral("msemversion"), version);
    appels << qMakePair(QStringLiteral("pLmdUpdMsemestre"), valeurs);
    // Only a refusal over the version reloads the semester and replaces what was typed. After
    // another failure the fields keep the user's input.
    if (!bus()->executerProcedures(appels)) {
        if (refusPourVersion(bus()->myExecutedProcResult()))
            selectionnerSemestre(annee().toInt(), r->valueForKey(QStringLiteral("mrsemKey")).toInt());
        return;
    }
    // Saved: the block is one version further on.
    r->takeValueForKey(version + 1, QStringLiteral("msemVersion"));
    ecrireFait(chaine(myPrimaryKey), kSemestre, QStringLiteral("MODIFIER"));
}

void OBilanConstanteDescriptif::modifierConstanteElt()
{
    if (!peutEcrire())
        return;
    // There is no call to verifierConstantes() in this save: the two values come from combo boxes
    // and not from typed text.
    const orm::RecordPtr r = eltEOD_->count() > 0 ? eltEOD_->selectedObject() : nullptr;
    if (!r) {
        refuserSelection();
        return;
    }
    myCode = chaine(r->valueForKey(QStringLiteral("eeltCode")));
    if (!confirmer(QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    // The row is identified by element code, speciality, semester order and year, not by a primary
    // key as for the U.E. and the E.C. A row without a version sends 0.
    if (!bus()->executerProcedure(QStringLiteral("pLmdUpdErepartitionElt"),
                                  {{QStringLiteral("eeltcode"), myCode},
                                   // As loaded: what another user saved since is not written over.
                                   {QStringLiteral("erelversion"), r->valueForKey(QStringLiteral("erelVersion")).toLongLong()},
                                   {QStringLiteral("fspnkey"), myKey},
                                   {QStringLiteral("msemordre"), mySemestre},
                                   {QStringLiteral("erelabsent"), code(outlet<QComboBox>(QStringLiteral("oeltTAbsent")))},
                                   {QStringLiteral("ereljustifie"), code(outlet<QComboBox>(QStringLiteral("oeltTJustifie")))},
                                   {QStringLiteral("fannkey"), annee()}}))
        return;
    ecrireFait(myCode, kElt, QStringLiteral("MODIFIER"));
}

void OBilanConstanteDescriptif::oublier(orm::DisplayGroup* group, const QStringList& relations)
{
    orm::EditingContext* ec = app()->superEditingContext();
    if (!ec)
        return;
    // Goes through all the displayed rows, not just the saved one, and invalidates the records
    // they point to, not the rows themselves. A row whose relation is empty is skipped.
    for (const orm::RecordPtr& r : group->displayedObjects())
        for (const QString& relation : relations)
            if (const auto lie = r->valueForKey(relation).value<orm::RecordPtr>())
                ec->invalidate(lie);
}

// Refused because another user saved the constants since they were loaded: what is stored is
// shown in their place.
void OBilanConstanteDescriptif::reprendreApresRefus(orm::DisplayGroup* group, const QStringList& relations, const QString& table)
{
    // After a failure of another kind nothing is reloaded, so the user can correct the typed
    // values and try again.
    if (!refusPourVersion(bus()->myExecutedProcResult()))
        return;
    // The related records are invalidated before the list is read again; in the other order the
    // reloaded rows could still show the values held from before the refusal.
    oublier(group, relations);
    rafraichirElements(table);
    // Fills the fields once more when the reload is over, from the row selected by then.
    tableViewSelectionDidChange(tableDe(group));
}

// Common start of the U.E. and E.C. saves. A null result means the save must stop, whether the
// right or the selection is missing, the user declined, or a value was refused.
orm::RecordPtr OBilanConstanteDescriptif::preparerModification(orm::DisplayGroup* group, const QString& cle, const QString& code)
{
    if (!peutEcrire())
        return nullptr;
    const orm::RecordPtr r = group->count() > 0 ? group->selectedObject() : nullptr;
    if (!r) {
        refuserSelection();
        return nullptr;
    }
    // Kept as members because the caller needs the key for the procedure and for ecrireFait().
    // They are replaced even if the user then declines.
    myPrimaryKey = r->valueForKey(cle);
    myCode = chaine(r->valueForKey(code));
    if (!confirmer(QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)) || !verifierConstantes())
        return nullptr;
    return r;
}

void OBilanConstanteDescriptif::modifierConstanteUe()
{
    const orm::RecordPtr r = preparerModification(ueEOD_, QStringLiteral("mrueKey"), QStringLiteral("mueCode"));
    if (!r)
        return;
    // One call writes to two records: the credits go with the key of the unit, the other constants
    // with the key of its placement. The version sent is that of the placement.
    if (!bus()->executerProcedure(
            QStringLiteral("pLmdUpdMrepartitionUebilan"),
            {{QStringLiteral("mruekey"), myPrimaryKey},
             {QStringLiteral("muekey"), r->valueForKey(QStringLiteral("mueKey"))},
             {QStringLiteral("mruecoefficient"), decimal(QStringLiteral("oueTCoefficient"))},
             {QStringLiteral("mruebase"), decimal(QStringLiteral("oueTBase"))},
             {QStringLiteral("mrueobtention"), decimal(QStringLiteral("oueTObtention"))},
             {QStringLiteral("mrueelimination"), decimal(QStringLiteral("oueTElimination"))},
             {QStringLiteral("mruecomptabilisable"), codeEntier(outlet<QComboBox>(QStringLiteral("oueTComptabilisable")))},
             {QStringLiteral("mruebonifiable"), codeEntier(outlet<QComboBox>(QStringLiteral("oueTBonifiable")))},
             {QStringLiteral("muepoints"), decimal(QStringLiteral("oueTPoints"))},
             {QStringLiteral("fannkey"), annee()},
             // The placement as loaded: a save made since by another user is not written over.
             {QStringLiteral("mrueversion"), r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionUe.mrueVersion")).toLongLong()}})) {
        // Both relations are named because the fields mix values of the unit and of its placement.
        reprendreApresRefus(ueEOD_, {QStringLiteral("toVrelMaquetteUe"), QStringLiteral("toVrelMaquetteRepartitionUe")}, kUe);
        return;
    }
    // Done before ecrireFait(), so that a refresh of the list after the save does not show the
    // related records as they were loaded.
    oublier(ueEOD_, {QStringLiteral("toVrelMaquetteUe"), QStringLiteral("toVrelMaquetteRepartitionUe")});
    ecrireFait(chaine(myPrimaryKey), kUe, QStringLiteral("MODIFIER"));
}

void OBilanConstanteDescriptif::modifierConstanteEc()
{
    const orm::RecordPtr r = preparerModification(ecEOD_, QStringLiteral("mrecKey"), QStringLiteral("mecCode"));
    if (!r)
        return;
    // Read only after preparerModification(), whose checks have put the fields in upper case.
    const QString session1 = texte(QStringLiteral("oecTSession1")), session2 = texte(QStringLiteral("oecTSession2"));
    // The elements named by both formulas are joined, session 1 first, and closed by one "$". If
    // neither formula yields an element, "$" alone is sent.
    const QString elements = QStringLiteral("%1%2$").arg(myFormules->recupererElements(session1), myFormules->recupererElements(session2));
    // The formulas are sent along with the element list drawn from them, so the two are stored by
    // the same call. As for a U.E., credits and formulas concern the E.C. itself and the marks its
    // placement, whose version is sent.
    if (!bus()->executerProcedure(
            QStringLiteral("pLmdUpdMrepartitionEcbilan"),
            {{QStringLiteral("mreckey"), myPrimaryKey},
             {QStringLiteral("meckey"), r->valueForKey(QStringLiteral("mecKey"))},
             {QStringLiteral("mreccoefficient"), decimal(QStringLiteral("oecTCoefficient"))},
             {QStringLiteral("mrecbase"), decimal(QStringLiteral("oecTBase"))},
             {QStringLiteral("mrecobtention"), decimal(QStringLiteral("oecTObtention"))},
             {QStringLiteral("mrecelimination"), decimal(QStringLiteral("oecTElimination"))},
             {QStringLiteral("mreccomptabilisable"), codeEntier(outlet<QComboBox>(QStringLiteral("oecTComptabilisable")))},
             {QStringLiteral("mrecbonifiable"), codeEntier(outlet<QComboBox>(QStringLiteral("oecTBonifiable")))},
             {QStringLiteral("mecpoints"), decimal(QStringLiteral("oecTPoints"))},
             {QStringLiteral("mecsession1"), session1},
             {QStringLiteral("mecsession2"), session2},
             {QStringLiteral("mecelements"), elements},
             {QStringLiteral("fannkey"), annee()},
             {QStringLiteral("mrecversion"), r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionEc.mrecVersion")).toLongLong()}})) {
        reprendreApresRefus(ecEOD_, {QStringLiteral("toVrelMaquetteEc"), QStringLiteral("toVrelMaquetteRepartitionEc")}, kEc);
        return;
    }
    // The table and fields read the E.C. and its placement through these relations, so both are
    // invalidated before the save is announced.
    oublier(ecEOD_, {QStringLiteral("toVrelMaquetteEc"), QStringLiteral("toVrelMaquetteRepartitionEc")});
    ecrireFait(chaine(myPrimaryKey), kEc, QStringLiteral("MODIFIER"));
}
