/*
 * Shows and writes one speciality together with its diploma, the habilitations by year and level,
 * and the intermediate title. The constructor describes three lists, with their fields, queries
 * and procedures, and the base class does the common loading and writing from them. The overrides
 * here add what depends on the form: combo contents by diploma type, the semester boxes, the
 * component field and the checks before a write. The title has no row to select, so its key and
 * version are kept in two members, set when a speciality is shown and again after each successful
 * write. The view must exist before methods that use ui_ are called.
 */
#include "OMaquetteDiplomeDescriptif.h"

#include "ControlHelpers.h"
#include "ControleurSaisie.h"
#include "KVAConversions.h"
#include "Superviseur.h"
#include "ui_OMaquetteDiplomeDescriptif.h"
#include "database/curriculum/MaquetteCalculs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace {
const QString kSelection = QStringLiteral("Il n'y a rien dans la SELECTION !");
// The part before the arrow is the code, which the form reads back with recupererValeur(0, ...);
// comboBoxSelectionDidChange() compares it with "O".
const QStringList kOuiNon = {QStringLiteral("O ---> OUI"), QStringLiteral("N ---> NON")};
} // namespace

OMaquetteDiplomeDescriptif::OMaquetteDiplomeDescriptif(QObject* parent) : OMaquetteOnglet(parent)
{
    // Creating a diploma needs no speciality chosen.
    ajoutSansPortee = true;
    // Asked again at each call and shared by the three lists; without an application object the
    // answer is no.
    const auto droit = [this] { return app() && app()->aDroitPourHabilitation(); };
    // Key path from a speciality to an attribute of its diploma: diplome("fdipCode") gives
    // toVrelFormationDiplome.fdipCode. Thus one speciality record fills the fields of both.
    const auto diplome = [](const char* attribut) { return QStringLiteral("toVrelFormationDiplome.") + QLatin1String(attribut); };

    // The speciality and its diploma form one entry: a single record is fetched by fspnKey, and
    // one procedure call writes both.
    Liste spe;
    spe.prefixe = QStringLiteral("oconst");
    spe.entite = QStringLiteral("VrelFormationSpecialisation");
    spe.format = QStringLiteral("fspnKey = %d");
    spe.cle = QStringLiteral("fspnKey");
    spe.cleRetour = QStringLiteral("fspnkey");
    spe.code = diplome("fdipCode");
    spe.table = QStringLiteral("VREL_FORMATION_SPECIALISATION");
    // The fields checked, in the order of the checks; then those only shown.
    spe.champs = {
        // An empty code is made by the procedure.
        {QStringLiteral("oconstTCode"), diplome("fdipCode"), QStringLiteral("VrelFormationDiplome.fdipCode"), {}, KVAConversions::Vide::Permis},
        {QStringLiteral("oconstTSise"), diplome("fdipCodeSise"), QStringLiteral("VrelFormationDiplome.fdipCodeSise")},
        {QStringLiteral("oconstTLibelle"), diplome("fdipLibelle"), QStringLiteral("VrelFormationDiplome.fdipLibelle")},
        {QStringLiteral("oconstTMention"), diplome("fdipMention"), QStringLiteral("VrelFormationDiplome.fdipMention")},
        {QStringLiteral("oconstTSpecialite"), diplome("fdipSpecialite"), QStringLiteral("VrelFormationDiplome.fdipSpecialite")},
        {QStringLiteral("oconstTAbrev"), diplome("fdipAbreviation"), QStringLiteral("VrelFormationDiplome.fdipAbreviation")},
        {QStringLiteral("oconstTSpecialisation"), QStringLiteral("fspnLibelle"), QStringLiteral("VrelFormationSpecialisation.fspnLibelle")},
        {QStringLiteral("oconstTDepart"), diplome("fdipDepart"), QStringLiteral("VrelFormationDiplome.fdipDepart")},
        {QStringLiteral("oconstTArrivee"), diplome("fdipArrivee"), QStringLiteral("VrelFormationDiplome.fdipArrivee")},
        {QStringLiteral("oconstTModele"), diplome("fdipModele"), QStringLiteral("VrelFormationDiplome.fdipModele")},
        {QStringLiteral("oconstTDroits"), diplome("fdipTypeDroit"), QStringLiteral("VrelFormationDiplome.fdipTypeDroit")},
        {QStringLiteral("oconstTSanRemo"), diplome("sremoCode"), QStringLiteral("VrelFormationDiplome.sremoCode")},
        // The years typed stay across specialities. Only a creation needs them (confirmerAjout).
        {QStringLiteral("orepartTDebut"), QString(), QStringLiteral("VrelFormationAnnee.fannDebut"), {}, KVAConversions::Vide::Permis},
        {QStringLiteral("orepartTFin"), QString(), QStringLiteral("VrelFormationAnnee.fannFin"), {}, KVAConversions::Vide::Permis},
        {QStringLiteral("oconstTKey"), QStringLiteral("fspnKey"), QString()},
        {QStringLiteral("oconstTSemestre"), diplome("fdipSemestrialisation"), QString()},
        {QStringLiteral("oconstTDeliberation"), diplome("fdipDeliberation"), QString()},
        {QStringLiteral("oconstTMono"), diplome("fdipMonoSemestre"), QString()},
        {QStringLiteral("oconstTType"), diplome("fdipType"), QString()},
        {QStringLiteral("oconstTDomaine"), diplome("fdomCode"), QString()},
        {QStringLiteral("oconstTGrade"), diplome("fgraCode"), QString()},
        {QStringLiteral("oconstTVocation"), diplome("fvocCode"), QString()},
        {QStringLiteral("oconstTEtablissement"), diplome("etabCode"), QString()},
    };
    // Builds the arguments of both procedures so that they stay in step. Creation adds edoccode
    // and sends 0 as fspnkey; modification sends the record's key and adds fspnversion. The
    // calculated arguments must stay lambdas: this runs in the constructor, when ui_ is still
    // null, and they need the form.
    const auto arguments = [this](bool creation) {
        QList<Argument> a = {
            Argument::texte(QStringLiteral("fdipcode"), QStringLiteral("oconstTCode")),
            Argument::texte(QStringLiteral("fdipcodesise"), QStringLiteral("oconstTSise")),
            Argument::combo(QStringLiteral("fgracode"), QStringLiteral("oconstTGrade")),
            Argument::combo(QStringLiteral("fdomcode"), QStringLiteral("oconstTDomaine")),
            Argument::combo(QStringLiteral("fvoccode"), QStringLiteral("oconstTVocation")),
            Argument::texte(QStringLiteral("fdipmention"), QStringLiteral("oconstTMention")),
            Argument::texte(QStringLiteral("fdipspecialite"), QStringLiteral("oconstTSpecialite")),
            // The label typed is checked, so it is written at creation as well.
            Argument::texte(QStringLiteral("fdiplibelle"), QStringLiteral("oconstTLibelle")),
            Argument::texte(QStringLiteral("fdipabreviation"), QStringLiteral("oconstTAbrev")),
            Argument::entier(QStringLiteral("fdipdepart"), QStringLiteral("oconstTDepart")),
            Argument::entier(QStringLiteral("fdiparrivee"), QStringLiteral("oconstTArrivee")),
            Argument::combo(QStringLiteral("etabcode"), QStringLiteral("oconstTEtablissement")),
            Argument::calcule(QStringLiteral("compcode"), [this] { return QVariant(codeComposante()); }),
        };
        // The doctoral school is given at creation only; later it is set per year.
        if (creation)
            a << Argument::combo(QStringLiteral("edoccode"), QStringLiteral("oconstTEcole"));
        // The semester position is calculated from two check boxes, since no single field holds
        // it.
        a << Argument::texte(QStringLiteral("fdipmodele"), QStringLiteral("oconstTModele"))
          << Argument::texte(QStringLiteral("fdiptypedroit"), QStringLiteral("oconstTDroits"))
          << Argument::texte(QStringLiteral("sremocode"), QStringLiteral("oconstTSanRemo"))
          << Argument::combo(QStringLiteral("fdiptype"), QStringLiteral("oconstTType"))
          << Argument::combo(QStringLiteral("fdipsemestrialisation"), QStringLiteral("oconstTSemestre"))
          << Argument::combo(QStringLiteral("fdipdeliberation"), QStringLiteral("oconstTDeliberation"))
          << Argument::combo(QStringLiteral("fdipmonosemestre"), QStringLiteral("oconstTMono"))
          << Argument::calcule(QStringLiteral("fdipmonoposition"), [this] { return QVariant(fdipMonoPosition()); })
          << (creation ? Argument::valeur(QStringLiteral("fspnkey"), 0) : Argument::cle(QStringLiteral("fspnkey")));
        // The diploma and its speciality as loaded, by the speciality's version.
        if (!creation)
            a << Argument::version(QStringLiteral("fspnversion"), QStringLiteral("fspnVersion"));
        a << Argument::texte(QStringLiteral("fspnlibelle"), QStringLiteral("oconstTSpecialisation"))
          << Argument::valeur(QStringLiteral("fspnabreviation"), QString())
          << Argument::entier(QStringLiteral("fanndebut"), QStringLiteral("orepartTDebut"))
          << Argument::entier(QStringLiteral("fannfin"), QStringLiteral("orepartTFin"));
        return a;
    };
    spe.ajouter = Procedure{QStringLiteral("pLmdInsFdiplomeHabilite"), arguments(true)};
    spe.modifier = Procedure{QStringLiteral("pLmdUpdFdiplomeHabilite"), arguments(false)};
    spe.droit = droit;
    ajouterListe(spe);

    // One row per year and level of the speciality. Rows cannot be added by hand here: only a
    // change and a deletion are described.
    Liste hab;
    hab.prefixe = QStringLiteral("orepart");
    hab.entite = QStringLiteral("VrelFormationHabilitation");
    hab.format = QStringLiteral("fspnKey = %d");
    hab.cle = QStringLiteral("fhabKey");
    // Names a row in messages by its year and level, as its key means nothing to the user: year
    // 2024 and level 2 give "2024 - 2".
    hab.nommer = [this](const orm::RecordPtr& r) {
        return QStringLiteral("%1 - %2").arg(chaine(r->valueForKeyPath(QStringLiteral("toVrelFormationAnnee.fannDebut"))),
                                             chaine(r->valueForKey(QStringLiteral("fhabNiveau"))));
    };
    hab.table = QStringLiteral("VREL_FORMATION_HABILITATION");
    // Latest year first, and inside a year the levels from the lowest up.
    hab.tri = {orm::SortOrdering::descending(QStringLiteral("toVrelFormationAnnee.fannDebut")),
               orm::SortOrdering::ascending(QStringLiteral("fhabNiveau"))};
    hab.colonnes = {{QStringLiteral("toVrelFormationAnnee.fannDebut"), QStringLiteral("Année")},
                    {QStringLiteral("fhabNiveau"), QStringLiteral("Niveau")},
                    {QStringLiteral("fhabOuvert"), QStringLiteral("Ouvert")}};
    // Only the open state is written. The key and version come from the selected row, the new
    // state from the combo box.
    hab.modifier = Procedure{QStringLiteral("pLmdUpdFhabilitation"),
                             {Argument::ligne(QStringLiteral("fhabkey"), QStringLiteral("fhabKey")),
                              Argument::combo(QStringLiteral("fhabouvert"), QStringLiteral("orepartTOuverture")),
                              Argument::version(QStringLiteral("fhabversion"), QStringLiteral("fhabVersion"))}};
    hab.supprimer = Procedure{QStringLiteral("pLmdDelFhabilitation"), {Argument::ligne(QStringLiteral("fhabkey"), QStringLiteral("fhabKey"))}};
    // Rows of the reference year stand out in bold. The year is read at each call, so a change of
    // reference year shows once the rows are drawn again.
    hab.enGras = [this](const orm::RecordPtr& r) {
        return app() && r->valueForKey(QStringLiteral("fannKey")).toInt() == app()->anneeReference().toInt();
    };
    hab.droit = droit;
    ajouterListe(hab);

    // The intermediate title of the speciality's diploma: at most one is shown.
    Liste titre;
    titre.prefixe = QStringLiteral("ointerm");
    titre.entite = QStringLiteral("VrelFormationTitre");
    titre.format = QStringLiteral("toVrelFormationSpecialisations.fspnKey = %@ and ftitType = 'I'");
    // The title hangs on the speciality list: its query takes the key from there, and the type 'I'
    // keeps other titles out.
    titre.parent = Specialite;
    titre.cle = QStringLiteral("ftitKey");
    titre.cleRetour = QStringLiteral("ftitkey");
    titre.code = QStringLiteral("ftitCode");
    titre.table = QStringLiteral("VREL_FORMATION_INTERMEDIAIRE");
    titre.champs = {
        {QStringLiteral("ointermTCode"), QStringLiteral("ftitCode"), QStringLiteral("VrelFormationTitre.ftitCode")},
        {QStringLiteral("ointermTNiveau"), QStringLiteral("fhabNiveau"), QStringLiteral("VrelFormationTitre.fhabNiveau")},
        {QStringLiteral("ointermTGrade"), QStringLiteral("fgraCode"), QStringLiteral("VrelFormationTitre.fgraCode")},
        {QStringLiteral("ointermTLibelle"), QStringLiteral("ftitLibelle"), QStringLiteral("VrelFormationTitre.ftitLibelle")},
        {QStringLiteral("ointermTTerme"), QStringLiteral("ftitTerme"), QStringLiteral("VrelFormationTitre.ftitTerme")},
    };
    // Read when a procedure is called, not now. The same argument therefore serves saving and
    // deleting, and after a save it already carries the key the database returned.
    const Argument cleTitre = Argument::calcule(QStringLiteral("ftitkey"), [this] { return myFtitKey_; });
    // The diploma code comes from the speciality's own field, which ties the title to the diploma
    // shown. Key and version are 0 when no title is shown.
    titre.modifier = Procedure{QStringLiteral("pLmdUpdFtitre"),
                               {cleTitre, Argument::calcule(QStringLiteral("ftitversion"), [this] { return myFtitVersion_; }), Argument::texte(QStringLiteral("ftitcode"), QStringLiteral("ointermTCode")),
                                Argument::texte(QStringLiteral("fdipcode"), QStringLiteral("oconstTCode")),
                                Argument::entier(QStringLiteral("fhabniveau"), QStringLiteral("ointermTNiveau")),
                                Argument::combo(QStringLiteral("fgracode"), QStringLiteral("ointermTGrade")),
                                Argument::texte(QStringLiteral("ftitlibelle"), QStringLiteral("ointermTLibelle")),
                                Argument::texte(QStringLiteral("ftitterme"), QStringLiteral("ointermTTerme")),
                                Argument::valeur(QStringLiteral("ftittype"), QStringLiteral("I"))}};
    titre.supprimer = Procedure{QStringLiteral("pLmdDelFtitre"), {cleTitre}};
    titre.droit = droit;
    ajouterListe(titre);

    // Grade, domain, type, doctoral school and the title's grade are filled by configurerConstantes.
    Combo semestre{QStringLiteral("oconstTSemestre"), kOuiNon};
    Combo deliberation{QStringLiteral("oconstTDeliberation"), kOuiNon};
    Combo mono{QStringLiteral("oconstTMono"), kOuiNon};
    // The one combo box followed for changes: its value opens or closes the two semester boxes in
    // comboBoxSelectionDidChange().
    mono.suivi = true;
    Combo vocation{QStringLiteral("oconstTVocation")};
    vocation.entite = QStringLiteral("VrelFormationVocation");
    // Only vocations still valid are offered, whereas the establishments below have no such
    // filter.
    vocation.format = QStringLiteral("fvocValidite = 'O'");
    vocation.tri = QStringLiteral("fvocCodage");
    vocation.cleCode = QStringLiteral("fvocCode");
    vocation.cleLibelle = QStringLiteral("fvocLibelle");
    Combo etablissement{QStringLiteral("oconstTEtablissement")};
    etablissement.entite = QStringLiteral("PalstEtablissementVrelarite");
    etablissement.tri = QStringLiteral("lcStructure");
    etablissement.cleCode = QStringLiteral("cRne");
    etablissement.cleLibelle = QStringLiteral("lcStructure");
    // Taken by value because the elements of an initializer list are const; the move then takes
    // from the loop's own copy. Entries without an entity or fixed values get their contents in
    // configurerConstantes().
    for (Combo c : {semestre, deliberation, mono, Combo{QStringLiteral("oconstTType")}, Combo{QStringLiteral("oconstTDomaine")},
                    Combo{QStringLiteral("oconstTGrade")}, vocation, etablissement, Combo{QStringLiteral("oconstTEcole")},
                    Combo{QStringLiteral("orepartTOuverture"), {QStringLiteral("O ---> Oui"), QStringLiteral("N ---> Non")}},
                    Combo{QStringLiteral("ointermTGrade")}})
        ajouterCombo(std::move(c));
}

OMaquetteDiplomeDescriptif::~OMaquetteDiplomeDescriptif()
{
    // The observer registered in loadNotifications() captures this, so it must be gone before the
    // object is.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

QWidget* OMaquetteDiplomeDescriptif::creerVue()
{
    auto* vue = new QWidget;
    ui_ = std::make_unique<Ui::OMaquetteDiplomeDescriptif>();
    ui_->setupUi(vue);
    // Set in code, for rows tighter than the default of the table.
    ui_->orepartTBV->verticalHeader()->setDefaultSectionSize(15);
    connect(ui_->ointermBRecuperer, &QAbstractButton::clicked, this, [this] { recupererLibelle(); });
    // textChanged also fires when the code sets the text, so the announcement follows a newly
    // shown speciality as well as typing.
    for (QLineEdit* champ : {ui_->oconstTDepart, ui_->oconstTArrivee, ui_->orepartTDebut, ui_->orepartTFin})
        connect(champ, &QLineEdit::textChanged, this, [this] { annoncerHabilitations(); });
    // Gives the label its first text, before any of the four fields has changed.
    annoncerHabilitations();
    return vue;
}

void OMaquetteDiplomeDescriptif::load()
{
    // Forces the view to be created: the component picker attaches to it below, and ui_ is null
    // before.
    view();
    fdipType_ = 0;
    // The picker is made once and kept across later loads, so its form and notifications are not
    // set up twice.
    if (!toUtilComposantes_) {
        ContexteSaisie contexte;
        contexte.dataBus = bus();
        // Given as a function so that the picker reads the current reference year each time, not
        // the year of this load.
        contexte.anneeReference = [this] { return app() ? app()->anneeReference() : QVariant(); };
        toUtilComposantes_ = std::make_unique<UtilComposantes>(std::move(contexte));
        toUtilComposantes_->attacherFormulaire(view());
        toUtilComposantes_->load();
        toUtilComposantes_->loadNotifications();
    }
    OMaquetteOnglet::load();
    // The right is read once here for the state of the buttons; the lists keep their own lambda,
    // asked again at each call.
    const bool droit = app() && app()->aDroitPourHabilitation();
    for (int liste : {Specialite, Habilitations, Intermediaire})
        initialiserBoutons(liste, droit);
}

void OMaquetteDiplomeDescriptif::loadNotifications()
{
    // Passes the picker created in load(), so load() must have run first. The notification leads
    // to executerNotification(), which copies the picker's choice into the form.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ChampSuivant"), toUtilComposantes_.get(),
                                                                [this](const auto& n) { executerNotification(n); });
}

// ---------------------------------------------------------------------------------------------
// Combo boxes

void OMaquetteDiplomeDescriptif::initialiserConstantes(int type)
{
    // Stored before the base class runs, because configurerConstantes() chooses the contents of
    // the combo boxes from it.
    fdipType_ = type;
    OMaquetteOnglet::initialiserConstantes();
}

void OMaquetteDiplomeDescriptif::configurerConstantes()
{
    OMaquetteOnglet::configurerConstantes();
    // Type 0 offers H and F as types, with domains and grades. Any other type offers C alone, with
    // departments in place of domains and filières in place of grades; the same widgets and
    // procedure arguments serve both cases.
    const bool lmd = fdipType_ == 0;
    ui_->oconstTType->addItems(lmd ? QStringList{QStringLiteral("H ---> Habilite"), QStringLiteral("F ---> Fictif")}
                                   : QStringList{QStringLiteral("C ---> Classique")});
    // Adding items to an empty combo box makes Qt select the first one. Index -1 undoes this, so
    // that no value looks chosen by the user.
    ui_->oconstTType->setCurrentIndex(-1);
    const auto grades = [this](QComboBox* combo) {
        remplirCombo(combo, QStringLiteral("VrelFormationGrade"), QStringLiteral("fgraValidite = 'O'"), QStringLiteral("fgraCodage"),
                     QStringLiteral("fgraCode"), QStringLiteral("fgraLibelle"));
    };
    const auto filieres = [this](QComboBox* combo) {
        remplirCombo(combo, QStringLiteral("VrelFormationFiliere"), QStringLiteral("ffilValidite = 'O'"), QStringLiteral("ffilCode"),
                     QStringLiteral("ffilCode"), QStringLiteral("ffilLibelle"));
    };
    if (lmd) {
        remplirCombo(ui_->oconstTDomaine, QStringLiteral("VrelFormationDomaine"), QStringLiteral("fdomType = 'D' and fdomValidite = 'O'"),
                     QStringLiteral("fdomCode"), QStringLiteral("fdomCode"), QStringLiteral("fdomLibelle"));
        grades(ui_->oconstTGrade);
    } else {
        remplirCombo(ui_->oconstTDomaine, QStringLiteral("VrelFormationDepartement"), QStringLiteral("fdepValidite = 'O'"),
                     QStringLiteral("fdepCode"), QStringLiteral("fdepCode"), QStringLiteral("fdepLibelle"));
        filieres(ui_->oconstTGrade);
    }
    // The doctoral schools are the installation's parameter rows, as they are stored.
    if (app())
        for (const auto& row : app()->getValues(QStringLiteral("VREL_CONSTANTE_ECOLE_DOCTORALE"), QStringLiteral("STRING"))) {
            // Parameter rows without a value are skipped, so the list gets no blank entry.
            const QString valeur = chaine(row->valueForKey(QStringLiteral("paramValue")));
            if (!valeur.isEmpty())
                ui_->oconstTEcole->addItem(valeur);
        }
    ui_->oconstTEcole->setCurrentIndex(-1);
    // The title's grade is filled from both sources whatever the diploma type, unlike the
    // diploma's own grade above.
    grades(ui_->ointermTGrade);
    filieres(ui_->ointermTGrade);
    ui_->ointermTGrade->setCurrentIndex(-1);
}

void OMaquetteDiplomeDescriptif::comboBoxSelectionDidChange(QComboBox* combo)
{
    // Other combo boxes have no effect on the rest of the form.
    if (combo != ui_->oconstTMono)
        return;
    // Only the code "O" opens the semester boxes; "N" and an empty choice close them.
    activerSemestres(ControlHelpers::recupererValeur(0, combo) == QLatin1String("O"));
}

void OMaquetteDiplomeDescriptif::activerSemestres(bool on)
{
    for (QCheckBox* box : {ui_->oconstTSemImpair, ui_->oconstTSemPair}) {
        // Closing also unchecks, so that fdipMonoPosition() gives 0 for a diploma that is not
        // limited to one semester. Opening leaves the checks as they are.
        if (!on)
            box->setChecked(false);
        box->setEnabled(on);
    }
}

int OMaquetteDiplomeDescriptif::fdipMonoPosition() const
{
    // Adds the tags of the checked boxes. The tags have to be 1 for oconstTSemImpair and 2 for
    // oconstTSemPair, because selectionAffichee() reads the stored value that way: both checked
    // give 3, none gives 0.
    int position = 0;
    for (const QCheckBox* box : {ui_->oconstTSemImpair, ui_->oconstTSemPair})
        if (box->isChecked())
            position += box->property("tag").toInt();
    return position;
}

// ---------------------------------------------------------------------------------------------
// Showing a speciality

void OMaquetteDiplomeDescriptif::selectionnerEOD(const QString& key)
{
    // The line below uses ui_, so the view must exist even if the tab was never shown.
    view();
    // Never read from a record: chosen by the user for a creation.
    ControlHelpers::selectionnerValeur(QString(), ui_->oconstTEcole);
    OMaquetteOnglet::selectionnerEOD(key);
}

void OMaquetteDiplomeDescriptif::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    switch (liste) {
    case Specialite: {
        // Reset before looking at the record: with no record, or a diploma without the single
        // semester, the boxes and the component of the previous speciality must not remain.
        activerSemestres(false);
        ui_->oconstTComposante->clear();
        if (!record)
            return;
        if (chaine(record->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipMonoSemestre"))) == QLatin1String("O")) {
            activerSemestres(true);
            const int position = record->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipMonoPosition")).toInt();
            // Reverse of fdipMonoPosition(): 1 checks the first box, 2 the second, 3 both, and any
            // other value none.
            ui_->oconstTSemImpair->setChecked(position == 1 || position == 3);
            ui_->oconstTSemPair->setChecked(position == 2 || position == 3);
        }
        // The code goes first, then the separator and the label, since codeComposante() takes the
        // code back from this text when writing. Without a component the field stays empty.
        const QString rne = chaine(record->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.toPalstComposanteVrelarite.cRne")));
        if (!rne.isEmpty())
            ui_->oconstTComposante->setText(
                rne + ControlHelpers::itemSeparator()
                + chaine(record->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.toPalstComposanteVrelarite.lcRne"))));
        return;
    }
    case Habilitations:
        // Only the open state follows the row.
        if (record)
            ControlHelpers::selectionnerValeur(chaine(record->valueForKey(QStringLiteral("fhabOuvert"))), ui_->orepartTOuverture);
        return;
    case Intermediaire:
        // Without a title, key and version become 0, so a later save does not touch the title of
        // the speciality shown before.
        myFtitKey_ = record ? record->valueForKey(QStringLiteral("ftitKey")) : QVariant(0);
        myFtitVersion_ = record ? record->valueForKey(QStringLiteral("ftitVersion")).toLongLong() : 0;
        return;
    }
}

void OMaquetteDiplomeDescriptif::executerNotification(const foundation::Notification&)
{
    // Cleared first, so a picker without a selection empties the field. The text has the same form
    // as in selectionAffichee(), which codeComposante() depends on.
    ui_->oconstTComposante->clear();
    if (const orm::RecordPtr r = toUtilComposantes_->selection())
        ui_->oconstTComposante->setText(chaine(r->valueForKey(QStringLiteral("cRne"))) + ControlHelpers::itemSeparator()
                                        + chaine(r->valueForKey(QStringLiteral("lcStructure"))));
}

void OMaquetteDiplomeDescriptif::recupererLibelle()
{
    // Proposes a label from the domain's label and the mention: domain "Sciences" and mention
    // "Physique" give "Sciences, Mention Physique". The result is only put in the field and is
    // saved with the title.
    ui_->ointermTLibelle->setText(QStringLiteral("%1, Mention %2")
                                      .arg(ControlHelpers::recupererValeur(1, ui_->oconstTDomaine), ui_->oconstTMention->text()));
}

namespace {
// A level typed as a whole number; nothing when the field holds none.
std::optional<int> niveauTape(const QLineEdit* champ)
{
    // Keeps "no number" apart from a real 0: " 3 " gives 3 and "0" gives 0, while an empty field
    // or "abc" gives nothing.
    bool ok = false;
    const int n = champ->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}
} // namespace

// The levels are counted as the database counts them when it opens the habilitations.
void OMaquetteDiplomeDescriptif::annoncerHabilitations()
{
    const std::optional<int> depart = niveauTape(ui_->oconstTDepart), arrivee = niveauTape(ui_->oconstTArrivee);
    QLabel* annonce = ui_->niveauxHabilites;
    // Both levels must be numbers before they can be called out of order. The red text replaces
    // the whole announcement, and this same case makes niveauxDansLOrdre() refuse a write.
    if (depart && arrivee && *arrivee < *depart) {
        annonce->setStyleSheet(QStringLiteral("color: red"));
        annonce->setText(QStringLiteral("Le niveau d'arrivée (%1) précède le niveau de départ (%2) !").arg(*arrivee).arg(*depart));
        return;
    }
    // Removes the red left by an earlier wrong order.
    annonce->setStyleSheet(QString());
    // One level is announced while either field holds no number.
    const int niveaux = depart && arrivee ? orvanel::nombreDeNiveaux(*depart, *arrivee) : 1;
    QString texte = niveaux == 1 ? QStringLiteral("Niveau habilité : 1") : QStringLiteral("Niveaux habilités : 1 à %1").arg(niveaux);
    // The range counts back from the arrival: with arrival 5 and two levels, the lowest is 5 - 2 +
    // 1 = 4, shown as "bac + 4 à bac + 5". When both levels are equal nothing is added.
    if (depart && arrivee && *arrivee > *depart)
        texte += niveaux == 1 ? QStringLiteral(" (bac + %1)").arg(*arrivee)
                              : QStringLiteral(" (bac + %1 à bac + %2)").arg(*arrivee - niveaux + 1).arg(*arrivee);
    const QString debut = ui_->orepartTDebut->text().trimmed(), fin = ui_->orepartTFin->text().trimmed();
    // An empty last year, or one equal to the first, means a single year: 2024 alone gives "pour
    // l'année 2024". Without a first year no year is announced, even if the last one is filled.
    if (!debut.isEmpty())
        texte += fin.isEmpty() || fin == debut ? QStringLiteral(", pour l'année %1").arg(debut)
                                               : QStringLiteral(", pour chaque année de %1 à %2").arg(debut, fin);
    annonce->setText(texte + QLatin1Char('.'));
}

bool OMaquetteDiplomeDescriptif::niveauxDansLOrdre()
{
    const std::optional<int> depart = niveauTape(ui_->oconstTDepart), arrivee = niveauTape(ui_->oconstTArrivee);
    // Passes when either field holds no number: only the order is judged here, and the values
    // themselves are left to the field checks.
    if (!depart || !arrivee || *arrivee >= *depart)
        return true;
    refuser(QStringLiteral("IMPOSSIBLE..."),
            QStringLiteral("Le niveau d'arrivée (%1) précède le niveau de départ (%2) !").arg(*arrivee).arg(*depart));
    return false;
}

QString OMaquetteDiplomeDescriptif::codeComposante() const
{
    // Takes what precedes the first separator, as written by selectionAffichee() or
    // executerNotification(); an empty field gives an empty code.
    return ui_->oconstTComposante->text().section(ControlHelpers::itemSeparator(), 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Writes

bool OMaquetteDiplomeDescriptif::confirmerAjout(int liste)
{
    // The extra conditions concern a new diploma only; the other lists go through.
    if (liste != Specialite)
        return true;
    // Without a year the diploma would be shown nowhere and could not be deleted.
    if (KVAConversions::estVide(ui_->orepartTDebut->text().trimmed())) {
        refuser(QStringLiteral("IMPOSSIBLE..."),
                QStringLiteral("Un diplôme se crée avec ses années d'habilitation : remplissez « %1 » (et « %2 » s'il est habilité "
                               "plusieurs années) !")
                    .arg(ui_->debutLabel->text(), ui_->finLabel->text()));
        return false;
    }
    if (!niveauxDansLOrdre())
        return false;
    myCode = ui_->oconstTCode->text();
    // An empty code is allowed and changes the question: the user is told that the code will be
    // made.
    return confirmer(QStringLiteral("AJOUT"), myCode.isEmpty()
                                                  ? QStringLiteral("Confirmez-vous l'ajout (le code sera cree par l'application) ?")
                                                  : QStringLiteral("Confirmez-vous l'ajout avec le code  : %1 ?").arg(myCode));
}

bool OMaquetteDiplomeDescriptif::avantModification(int liste)
{
    // myCode holds the code of the speciality in hand, so a difference means the user typed over
    // it. The code identifies the diploma, and a modification must not rename it.
    if (liste == Specialite && ui_->oconstTCode->text() != myCode) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("On ne peut pas changer le CODE !"));
        return false;
    }
    // Levels are compared for the speciality alone; the other lists do not write them.
    return liste != Specialite || niveauxDansLOrdre();
}

void OMaquetteDiplomeDescriptif::apresEcriture(int liste, Operation op)
{
    if (liste != Specialite || op != Operation::Modifier)
        return;
    // The diploma was read through its speciality: its next reading must come from the database.
    if (const orm::RecordPtr r = eod(Specialite)->selectedObject())
        if (const orm::RecordPtr d = orm::recordFromVariant(r->valueForKey(QStringLiteral("toVrelFormationDiplome"))))
            app()->superEditingContext()->invalidate(d);
}

void OMaquetteDiplomeDescriptif::apresRefusPourVersion(int liste)
{
    // The diploma is read through its speciality: shown again as now stored.
    apresEcriture(liste, Operation::Modifier);
}

void OMaquetteDiplomeDescriptif::modifier(int liste)
{
    // The title is handled apart since it has no row to select: the typed code says whether there
    // is one, and one procedure both adds and changes it.
    if (liste != Intermediaire) {
        OMaquetteOnglet::modifier(liste);
        return;
    }
    myCode = ui_->ointermTCode->text();
    if (myCode.isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), kSelection);
        return;
    }
    if (!peutEcrire(liste))
        return;
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous l' Ajout / Modification de  : %1 ?").arg(myCode)))
        return;
    // Checks come after the confirmation, and the procedure runs only if they pass; on a failure
    // key and version keep their former values.
    if (!verifierConstantes(Intermediaire) || !executerProcedure(Intermediaire, *OMaquetteOnglet::liste(Intermediaire).modifier))
        return;
    // The procedure returns the key, which for an added title did not exist before the call. It is
    // read before anything else uses the bus.
    myPrimaryKey = bus()->myExecutedProcResult().value(QStringLiteral("ftitkey"));
    // Saving again changes this title, even before the tab is reloaded.
    myFtitKey_ = myPrimaryKey;
    // Without the new version, a second save would send the one already replaced by this write.
    myFtitVersion_ = bus()->myExecutedProcResult().value(QStringLiteral("ftitversion"));
    auditer(Intermediaire, Operation::Modifier);
}

void OMaquetteDiplomeDescriptif::supprimer(int liste)
{
    // Refused before any other test, since no deletion procedure is described for a speciality.
    if (liste == Specialite) {
        refuser(QStringLiteral("SUPPRESSION"), QStringLiteral("ACTION non disponible !"));
        return;
    }
    if (liste != Intermediaire) {
        OMaquetteOnglet::supprimer(liste);
        return;
    }
    // As in modifier(), an empty code field means that there is no title to act on.
    myCode = ui_->ointermTCode->text();
    if (myCode.isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), kSelection);
        return;
    }
    if (!peutEcrire(liste))
        return;
    if (!confirmer(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(myCode)))
        return;
    // Copied now because myFtitKey_ is reset after the deletion, while the audit comes last and
    // still needs the key of the deleted title.
    myPrimaryKey = myFtitKey_;
    if (!executerProcedure(Intermediaire, *OMaquetteOnglet::liste(Intermediaire).supprimer))
        return;
    // Back to the state of a speciality without title: the fields are not emptied here, so saving
    // them again sends key 0 and not the deleted one.
    myFtitKey_ = 0;
    myFtitVersion_ = 0;
    auditer(Intermediaire, Operation::Supprimer);
}
