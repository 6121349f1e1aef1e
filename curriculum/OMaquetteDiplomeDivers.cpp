/*
 * Three lists hang on the chosen speciality: its yearly admissions, its progressions from other
 * diplomas and its doctoral schools. The constructor describes them and the base class displays
 * and writes them, with two exceptions handled here. A progression starts from a typed year and
 * level, passes through the diploma chooser and is inserted when the chooser's notification
 * returns a row. A doctoral school is written from the typed year and the combo, whatever row is
 * selected. load creates the chooser that loadNotifications observes, so it must run first.
 */
#include "OMaquetteDiplomeDivers.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "UtilDiplomes.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"
#include "ui_OMaquetteDiplomeDivers.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

namespace {

// Shared by the table columns and the entry fields, so a date reads the same in both. MM is the
// month and mm the minutes.
const QString kFormatDate = QStringLiteral("dd/MM/yyyy HH:mm");
// Parallel to kAttributsDates: index 0 pairs oadmTDebut with fadmDateDebut, and so on. The
// argument list, the check and the display all rely on it, so a date must be added to both lists
// at the same position.
const QStringList kDates = {QStringLiteral("oadmTDebut"), QStringLiteral("oadmTFin"), QStringLiteral("oadmTAnnulation")};
const QStringList kAttributsDates = {QStringLiteral("fadmDateDebut"), QStringLiteral("fadmDateFin"), QStringLiteral("fadmDateAnnulation")};

// An empty value and one that does not convert to a date both give an empty text.
QString texteDate(const QVariant& v)
{
    if (foundation::isEmptyValue(v))
        return {};
    const QDateTime d = v.toDateTime();
    return d.isValid() ? d.toString(kFormatDate) : QString();
}

} // namespace

OMaquetteDiplomeDivers::OMaquetteDiplomeDivers(QObject* parent) : OMaquetteOnglet(parent)
{
    // A progression is added while no speciality is chosen too: the database judges the key 0.
    ajoutSansPortee = true;
    using orm::SortOrdering;
    const auto gauche = Qt::AlignLeft | Qt::AlignVCenter;
    const QString annee = QStringLiteral("toVrelFormationAnnee.fannDebut");
    // Evaluated on demand, and refused while there is no application. The three lists share this
    // right.
    auto droit = [this] { return app() && app()->aDroitPourHabilitation(); };
    // Rows of the reference year are shown in bold, in the admissions and in the progressions.
    auto anneeCourante = [this](const orm::RecordPtr& r) {
        return r->valueForKey(QStringLiteral("fannKey")).toInt() == app()->anneeReference().toInt();
    };

    Liste adm;
    adm.prefixe = QStringLiteral("oadm");
    adm.entite = QStringLiteral("VrelFormationAdmission");
    adm.format = QStringLiteral("fspnKey = %d");
    adm.cle = QStringLiteral("fadmKey");
    adm.nommer = [this, annee](const orm::RecordPtr& r) {
        return QStringLiteral("%1 - %2").arg(chaine(r->valueForKeyPath(annee)), chaine(r->valueForKey(QStringLiteral("fadmNiveau"))));
    };
    adm.table = QStringLiteral("VREL_FORMATION_ADMISSION");
    adm.rechargementSeul = true;
    adm.tri = {SortOrdering::descending(annee), SortOrdering::ascending(QStringLiteral("fadmNiveau"))};
    adm.colonnes = {{annee, QStringLiteral("Année"), {}, gauche, 60},
                    {QStringLiteral("fadmNiveau"), QStringLiteral("Niveau"), {}, gauche, 50},
                    {QStringLiteral("fadmAdmission"), QStringLiteral("Admission"), {}, gauche, 70},
                    {QStringLiteral("fadmCapacite"), QStringLiteral("Capacité"), {}, gauche, 70},
                    {QStringLiteral("fadmDateDebut"), QStringLiteral("Début"), ui::formats::date(kFormatDate), gauche, 120},
                    {QStringLiteral("fadmDateFin"), QStringLiteral("Fin"), ui::formats::date(kFormatDate), gauche, 120},
                    {QStringLiteral("fadmDateAnnulation"), QStringLiteral("Annulation"), ui::formats::date(kFormatDate), gauche, 0}};
    adm.champs = {{QStringLiteral("oadmTAdmission"), QStringLiteral("fadmAdmission"), QString()},
                  {QStringLiteral("oadmTCapacite"), QStringLiteral("fadmCapacite"), QString()}};
    QList<Argument> admission = {Argument::ligne(QStringLiteral("fadmkey"), QStringLiteral("fadmKey")),
                                 Argument::combo(QStringLiteral("fadmadmission"), QStringLiteral("oadmTAdmission")),
                                 Argument::entier(QStringLiteral("fadmcapacite"), QStringLiteral("oadmTCapacite"))};
    // The argument name is the attribute in lower case: fadmDateDebut becomes fadmdatedebut. The
    // index is captured by value, so each lambda keeps reading its own field after the loop has
    // ended.
    for (int i = 0; i < kDates.size(); ++i)
        admission << Argument::calcule(kAttributsDates[i].toLower(), [this, i] { return lireDate(kDates[i]); });
    admission << Argument::version(QStringLiteral("fadmversion"), QStringLiteral("fadmVersion"));
    // Admissions get a modify procedure and nothing else: this tab neither adds nor deletes them.
    adm.modifier = Procedure{QStringLiteral("pLmdUpdFadmission"), admission};
    adm.enGras = anneeCourante;
    adm.droit = droit;
    ajouterListe(adm);

    Liste prg;
    prg.prefixe = QStringLiteral("oprg");
    prg.entite = QStringLiteral("VrelFormationProgression");
    prg.format = QStringLiteral("fspnKey = %d");
    prg.cle = QStringLiteral("fproKey");
    prg.cleRetour = QStringLiteral("fprokey");
    // Target first, then source: a level 2 of diploma "A" reached from level 1 of diploma "B" is
    // named "A-2 et B-1".
    prg.nommer = [this](const orm::RecordPtr& r) {
        return QStringLiteral("%1-%2 et %3-%4")
            .arg(chaine(r->valueForKeyPath(QStringLiteral("toVrelFormationSpecialisationCible.fdipCode"))),
                 chaine(r->valueForKey(QStringLiteral("fhabNiveau"))),
                 chaine(r->valueForKeyPath(QStringLiteral("toVrelFormationSpecialisationSource.fdipCode"))),
                 chaine(r->valueForKey(QStringLiteral("fproFhabNiveau"))));
    };
    prg.table = QStringLiteral("VREL_FORMATION_PROGRESSION");
    prg.rechargementSeul = true;
    prg.messageSelection = QStringLiteral("Il n'y a rien dans la sélection !");
    prg.tri = {SortOrdering::descending(annee), SortOrdering::ascending(QStringLiteral("fhabNiveau")),
               SortOrdering::descending(QStringLiteral("fproType"))};
    prg.colonnes = {{annee, QStringLiteral("Année"), {}, gauche, 60},
                    {QStringLiteral("fhabNiveau"), QStringLiteral("Niveau"), {}, gauche, 50},
                    {QStringLiteral("fproType"), QStringLiteral("Type"), {}, gauche, 50},
                    {QStringLiteral("toVrelFormationSpecialisationSource.fdipCode"), QStringLiteral("Diplôme"), {}, gauche, 100},
                    {QStringLiteral("toVrelFormationSpecialisationSource.fspnLibelle"), QStringLiteral("Spécialité"), {}, gauche, 200},
                    {QStringLiteral("fproFhabNiveau"), QStringLiteral("Niveau"), {}, gauche, 0}};
    // The other end: the habilitation row chosen in the diploma chooser.
    auto choisi = [this](const QString& nom, const QString& cle) {
        // ligneChoisie_ is set only while ajouterProgression runs, so the value is looked up at
        // evaluation time; outside that time it is a null value.
        return Argument::calcule(nom, [this, cle] { return ligneChoisie_ ? ligneChoisie_->valueForKeyPath(cle) : foundation::null(); });
    };
    const Argument fprofspnkey = choisi(QStringLiteral("fprofspnkey"), QStringLiteral("fspnKey"));
    const Argument fprofhabniveau = choisi(QStringLiteral("fprofhabniveau"), QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    // Two levels go in. fhabniveau is the typed one and belongs to the speciality of the scope;
    // fprofhabniveau comes from the chosen row and belongs to the other end.
    prg.ajouter = Procedure{QStringLiteral("pLmdInsFprogression"),
                            {Argument::cle(QStringLiteral("fprokey")), Argument::portee(QStringLiteral("fspnkey")),
                             Argument::entier(QStringLiteral("fhabniveau"), QStringLiteral("oprgTNiveau")),
                             Argument::calcule(QStringLiteral("fprotype"),
                                               [this] {
                                                   // The code sent is the key equivalent of the checked
                                                   // radio button, "R" or "P". Without a view or a
                                                   // checked button it is an empty text.
                                                   const QAbstractButton* cell = oprgTType_ ? oprgTType_->selectedCell() : nullptr;
                                                   return QVariant(cell ? ui::Matrix::keyEquivalent(cell) : QString());
                                               }),
                             fprofspnkey, fprofhabniveau, Argument::entier(QStringLiteral("fannkey"), QStringLiteral("oprgTAnnee"))}};
    prg.supprimer = Procedure{QStringLiteral("pLmdDelFprogression"), {Argument::ligne(QStringLiteral("fprokey"), QStringLiteral("fproKey"))}};
    // An add records more than the key: progression 812 added to speciality 45 at level 2 gives
    // "812-45-2". A delete records "812" alone.
    prg.cleMouchard = [this](Operation op) {
        if (op != Operation::Ajouter)
            return chaine(myPrimaryKey);
        return QStringLiteral("%1-%2-%3").arg(chaine(myPrimaryKey)).arg(myFspnKey()).arg(niveauSaisi());
    };
    // Only opens the chooser, after checking the year and the level. The insert waits for the row
    // chosen there.
    prg.boutonAjouter = [this] { selectionnerDiplome(); };
    prg.enGras = anneeCourante;
    prg.droit = droit;
    ajouterListe(prg);

    Liste edo;
    edo.prefixe = QStringLiteral("oedo");
    edo.entite = QStringLiteral("VrelFormationDoctorat");
    edo.format = QStringLiteral("fspnKey = %d");
    edo.cle = QStringLiteral("edocCode");
    edo.table = QStringLiteral("VREL_FORMATION_DOCTORAT");
    edo.rechargementSeul = true;
    edo.tri = {SortOrdering::descending(annee), SortOrdering::ascending(QStringLiteral("edocCode"))};
    edo.colonnes = {{annee, QStringLiteral("Année"), {}, gauche, 60}, {QStringLiteral("edocCode"), QStringLiteral("Ecole doctorale"), {}, gauche, 0}};
    edo.champs = {{QStringLiteral("oedoTEcole"), QStringLiteral("edocCode"), QString()},
                  {QStringLiteral("oedoTAnnee"), QStringLiteral("fannKey"), QString()}};
    // There is no insert procedure for this list: setting a school goes through this one, with the
    // speciality key sent as text and no version argument.
    edo.modifier = Procedure{QStringLiteral("pLmdUpdFdoctorat"),
                             {Argument::calcule(QStringLiteral("fspnkey"), [this] { return QVariant(QString::number(myFspnKey())); }),
                              Argument::combo(QStringLiteral("edoccode"), QStringLiteral("oedoTEcole")),
                              Argument::entier(QStringLiteral("fannkey"), QStringLiteral("oedoTAnnee"))}};
    // The audit identifies the speciality, not the school or the year.
    edo.cleMouchard = [this](Operation) { return QString::number(myFspnKey()); };
    edo.droit = droit;
    ajouterListe(edo);

    // The text before the arrow is the code, "O" or "N"; the rest is for the reader.
    ajouterCombo({QStringLiteral("oadmTAdmission"), {QStringLiteral("O ---> OUI"), QStringLiteral("N ---> NON")}});
    // Filled from the parameters by configurerConstantes.
    ajouterCombo({QStringLiteral("oedoTEcole"), {}});
}

// The chooser's observer holds this in its lambda and must not outlive the tab.
OMaquetteDiplomeDivers::~OMaquetteDiplomeDivers() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

QWidget* OMaquetteDiplomeDivers::creerVue()
{
    auto* vue = new QWidget;
    // A local is enough, since the widgets belong to vue. Only the matrix, which is built by hand,
    // needs its own member.
    Ui::OMaquetteDiplomeDivers form;
    form.setupUi(vue);
    for (ui::TableView* t : {form.oadmTBV, form.oprgTBV, form.oedoTBV})
        t->verticalHeader()->setDefaultSectionSize(15);
    // The type of a new progression; the carry-over of registrations follows type "R".
    oprgTType_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, form.oprgTTypeBox);
    oprgTType_->setObjectName(QStringLiteral("oprgTType"));
    oprgTType_->addCell(0, 0, QStringLiteral("Report"), 0, QStringLiteral("R"));
    oprgTType_->addCell(0, 1, QStringLiteral("Poursuite"), 1, QStringLiteral("P"));
    // A type is checked from the start, so a progression added without touching the buttons goes
    // in as "R".
    oprgTType_->selectCellAtRow(0, 0);
    form.oprgTTypeLayout->addWidget(oprgTType_);
    return vue;
}

void OMaquetteDiplomeDivers::load()
{
    // Created once and kept across loads, which also keeps the year that selectionnerDiplome
    // compares with the typed one.
    if (!toUtilDiplomes_) {
        toUtilDiplomes_ = new UtilDiplomes(this);
        toUtilDiplomes_->load();
        toUtilDiplomes_->loadNotifications();
    }
    OMaquetteOnglet::load();
    // Asked again at each load, then applied alike to the buttons of the three lists.
    const bool droit = app()->aDroitPourHabilitation();
    for (int liste : {Admissions, Progressions, Ecoles})
        initialiserBoutons(liste, droit);
}

void OMaquetteDiplomeDivers::loadNotifications()
{
    // Limited to this tab's own chooser, whose pointer is read now, so load must already have
    // created it.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("utilDiplomesIsSelected"), toUtilDiplomes_,
                                                                [this](const foundation::Notification& n) { executerNotification(n); });
}

void OMaquetteDiplomeDivers::configurerConstantes()
{
    OMaquetteOnglet::configurerConstantes();
    QComboBox* ecoles = outlet<QComboBox>(QStringLiteral("oedoTEcole"));
    if (!ecoles || !app())
        return;
    // One row per school, "code ---> label"; absent, the rows of absent parameters stand in.
    for (const auto& r : app()->getValues(QStringLiteral("VREL_CONSTANTE_ECOLE_DOCTORALE"), QStringLiteral("STRING"))) {
        // A parameter row without text would add a blank choice, so it is skipped.
        const QString valeur = chaine(r->valueForKey(QStringLiteral("paramValue")));
        if (!valeur.isEmpty())
            ecoles->addItem(valeur);
    }
    // A combo box selects its first item when it is filled from empty. Clearing that makes the
    // user choose a school instead of writing the first one by accident.
    ecoles->setCurrentIndex(-1);
}

void OMaquetteDiplomeDivers::executerNotification(const foundation::Notification& n)
{
    // A notification without a usable row gives a null record, which ajouterProgression refuses
    // with a message.
    ajouterProgression(orm::recordFromVariant(n.userInfo.value(QStringLiteral("Diplome"))));
}

QString OMaquetteDiplomeDivers::niveauSaisi() const
{
    // The typed text goes through the same integer conversion as the year, so the audit key shows
    // the converted level rather than the raw input.
    return chaine(app()->conversions().recupererEntier(texteDuChamp(QStringLiteral("oprgTNiveau"))));
}

void OMaquetteDiplomeDivers::selectionnerDiplome()
{
    // The year and the level are required before the chooser opens because a choice there inserts
    // at once, with no further question.
    const QString annee = chaine(texteDuChamp(QStringLiteral("oprgTAnnee")));
    if (annee.isEmpty()) {
        refuser(QStringLiteral("ERREUR"), QStringLiteral("Il faut renseigner l'ANNEE."));
        return;
    }
    if (chaine(texteDuChamp(QStringLiteral("oprgTNiveau"))).isEmpty()) {
        refuser(QStringLiteral("ERREUR"), QStringLiteral("Il faut renseigner le NIVEAU."));
        return;
    }
    // The chooser keeps the tree of the year it last built.
    const int an = app()->conversions().recupererEntier(annee).toInt();
    // For the year already built, the chooser is simply shown again. Another year must be set
    // before afficher, or the tree would still belong to the old one.
    if (an == toUtilDiplomes_->annee()) {
        toUtilDiplomes_->afficherSimplement();
    } else {
        toUtilDiplomes_->initialiserAnnee(an);
        toUtilDiplomes_->afficher();
    }
}

void OMaquetteDiplomeDivers::ajouterProgression(const orm::RecordPtr& row)
{
    if (!row) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la sélection DIPLOME !"));
        return;
    }
    // No question; the year and level are those typed now.
    ligneChoisie_ = row;
    ajouter(Progressions);
    ligneChoisie_.reset();
}

void OMaquetteDiplomeDivers::modifier(int liste)
{
    // Schools take their own path because what is written comes from the entry fields, not from a
    // selected row.
    if (liste == Ecoles)
        modifierEcole();
    else
        OMaquetteOnglet::modifier(liste);
}

void OMaquetteDiplomeDivers::modifierEcole()
{
    // The order matters: the right, then the entries, then the question, and the audit only once
    // the procedure has succeeded.
    if (!peutEcrire(Ecoles))
        return;
    const QString annee = chaine(texteDuChamp(QStringLiteral("oedoTAnnee")));
    if (annee.isEmpty() || ControlHelpers::recupererValeur(0, outlet<QComboBox>(QStringLiteral("oedoTEcole"))).isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la SELECTION !"));
        return;
    }
    // The speciality key stands as the primary key, and the year becomes the code that the
    // question shows: a typed year 2020 asks to confirm the change of "2020".
    myPrimaryKey = QString::number(myFspnKey());
    myCode = annee;
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    // The constructor gives this list its modify procedure, so the dereference always finds one.
    if (!executerProcedure(Ecoles, *liste(Ecoles).modifier))
        return;
    auditer(Ecoles, Operation::Modifier);
}

// Tries date with time first, then date alone. A text ending in 14:30 keeps that time, while a
// bare date becomes midnight of that day. An invalid QVariant means that neither reading
// succeeded, and verifierAutres relies on this.
QVariant OMaquetteDiplomeDivers::lireDate(const QString& name) const
{
    const QString texte = texteDuChamp(name);
    const KVAConversions& conv = app()->conversions();
    const QVariant avecHeure = conv.recupererDateHeure(texte);
    if (avecHeure.isValid())
        return avecHeure;
    const QVariant date = conv.recupererDate(texte);
    return date.isValid() ? QVariant(date.toDate().startOfDay()) : QVariant();
}

bool OMaquetteDiplomeDivers::verifierAutres(int liste)
{
    // The other lists have no date fields to check.
    if (liste != Admissions)
        return true;
    // A text that is not a date would erase the date kept.
    for (const QString& champ : kDates)
        if (!lireDate(champ).isValid()) {
            // Stops at the first wrong field and quotes its text, so several wrong dates are
            // reported one at a time.
            refuser(QStringLiteral("Attention..."), QStringLiteral("Date incorrecte : %1 (jj/mm/aaaa hh:mm)").arg(texteDuChamp(champ)));
            return false;
        }
    return true;
}

void OMaquetteDiplomeDivers::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    // The dates are missing from the field list of the admissions because they need formatting, so
    // they are filled here.
    if (liste != Admissions)
        return;
    // Without a record the fields are emptied, so that dates of the previous row do not stay on
    // screen. A field that the view lacks is skipped.
    for (int i = 0; i < kDates.size(); ++i)
        if (auto* champ = outlet<QLineEdit>(kDates[i]))
            champ->setText(record ? texteDate(record->valueForKey(kAttributsDates[i])) : QString());
}
