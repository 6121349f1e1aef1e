/*
 * Prints transcripts from criteria chosen on screen. A table of definitions builds one radio
 * matrix per criterion, and later code reads a criterion back by name as the tag of its selected
 * cell. A print checks the fields, has a procedure write the agent's rows for the year, fetches
 * them, rewrites and filters them in memory, and hands them with a map of named texts to the PDF
 * printer. A print that fails after the procedure was called deletes those rows again. load() must
 * have set the initial choices and selectionnerEOD() the keys before that.
 */
#include "OBReleveEdition.h"

#include "UnSeulNumero.h"
#include "ControlHelpers.h"
#include "DiplomeDuReleve.h"
#include "Superviseur.h"
#include "documents/RowSource.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OBReleveEdition.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return releves::chaine(v); }

// One choice of a criterion. The touche is set as the button's key equivalent but also serves as a
// store of text: valeursNommees() reads it back for relMatrix and libMatrix, so changing it there
// changes the document.
struct Cellule {
    const char* titre;
    int tag;
    const char* touche;
};
struct Critere {
    const char* nom;
    const char* libelle;
    QList<Cellule> cellules;
    int initial; // tag selected at load
};

// The criteria: a matrix's value is the tag of its selected cell.
const QList<Critere>& definitions()
{
    // The place in this list gives the row on screen, and the place of a cell gives its column.
    // Tags need not equal columns: perMatrix has tags 1 and 2 in columns 0 and 1, so its tag is
    // the session number itself. The names and tags are repeated as literals in the methods below
    // and must change together with them.
    static const QList<Critere> d = {
        {"quiMatrix", "Etudiants", {{"Tous", 0, ""}, {"Un étudiant", 1, ""}, {"Résultat de la session", 2, ""}}, 0},
        {"perMatrix", "Session", {{"Session 1", 1, ""}, {"Session 2", 2, ""}}, 1},
        {"modMatrix", "Modèle", {{"A", 0, ""}, {"B", 1, ""}, {"C (2 sessions)", 2, ""}}, 0},
        {"papMatrix", "Papier", {{"Blanc avec logo", 0, ""}, {"A en-tête", 1, ""}}, 0},
        {"typMatrix", "Type", {{"Semestre", 0, ""}, {"Année", 1, ""}}, 0},
        {"relMatrix", "Document", {{"Relevé de notes", 0, "RELEVE DE NOTES ET RESULTATS"}, {"Attestation", 1, "ATTESTATION DE NOTES"}}, 0},
        {"libMatrix", "Libellé", {{"Moyenne", 0, "e"}, {"Note", 1, "e"}}, 0},
        {"menMatrix", "Mentions", {{"Courtes", 0, ""}, {"Courtes et U.E.", 1, ""}, {"Longues", 2, ""}}, 0},
        {"claMatrix", "Rang", {{"Non", 0, ""}, {"Oui", 1, ""}}, 0},
        {"parMatrix", "Parcours", {{"Non", 0, ""}, {"Oui", 1, ""}}, 0},
        {"eleMatrix", "E.C. à la carte", {{"Non", 0, ""}, {"Oui, avec l'annexe", 1, ""}}, 0},
        {"divMatrix", "Lignes complémentaires", {{"Non", 0, ""}, {"Oui", 1, ""}}, 1},
        {"valMatrix", "Mention du semestre", {{"Non", 0, ""}, {"Oui", 1, ""}}, 1},
        {"resMatrix", "Résultats du semestre", {{"Non", 0, ""}, {"Oui", 1, ""}}, 1},
        {"creMatrix", "Crédits", {{"Non", 0, ""}, {"Oui", 1, ""}}, 1},
    };
    return d;
}

} // namespace

OBReleveEdition::OBReleveEdition(QObject* parent) : OBilanRelevesOnglet(parent), view_(new QWidget)
{
    Ui::OBReleveEdition form;
    form.setupUi(view_);
    quiField_ = form.quiField;
    bonField_ = form.bonField;
    responsabiliteField_ = form.responsabiliteField;
    responsableField_ = form.responsableField;
    pays_ = form.paysCombo;
    langue_ = form.langueCombo;
    imprimer_ = form.oeditBImprimer;
    int ligne = 0;
    for (const Critere& c : definitions()) {
        auto* m = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, form.oeditCriteresBox);
        m->setObjectName(QLatin1String(c.nom));
        for (int i = 0; i < c.cellules.size(); ++i)
            m->addCell(0, i, QString::fromUtf8(c.cellules[i].titre), c.cellules[i].tag, QString::fromUtf8(c.cellules[i].touche));
        m->selectCellAtRow(0, 0);
        form.criteresLayout->addWidget(new QLabel(QString::fromUtf8(c.libelle), form.oeditCriteresBox), ligne, 0);
        form.criteresLayout->addWidget(m, ligne, 1);
        matrices_.insert(QLatin1String(c.nom), m);
        ++ligne;
    }
    connect(matrices_.value(QStringLiteral("quiMatrix")), &ui::Matrix::action, this, [this] { choisirQui(); });
    connect(pays_, &QComboBox::activated, this, [this] { comboBoxSelectionDidChange(pays_); });
    connect(imprimer_, &QPushButton::clicked, this, [this] { validerCriteres(); });
}

OBReleveEdition::~OBReleveEdition() { delete view_; }

ui::Matrix* OBReleveEdition::matrice(const QString& nom) const { return matrices_.value(nom); }

// Gives 0 for an unknown name or a matrix with no selection, which cannot be told from a real tag
// 0, so the name must match definitions() exactly.
int OBReleveEdition::tag(const QString& nom) const
{
    const ui::Matrix* m = matrices_.value(nom);
    const QAbstractButton* cell = m ? m->selectedCell() : nullptr;
    return cell ? ui::Matrix::tag(cell) : 0;
}

void OBReleveEdition::load()
{
    // The initial value is a tag, so its column is searched for: the initial 1 of perMatrix is
    // found in column 0, that of divMatrix in column 1.
    for (const Critere& c : definitions()) {
        ui::Matrix* m = matrices_.value(QLatin1String(c.nom));
        for (int i = 0; i < m->numberOfColumns(); ++i)
            if (ui::Matrix::tag(m->cellAtRow(0, i)) == c.initial)
                m->selectCellAtRow(0, i);
    }
    if (app()) {
        responsabiliteField_->setText(app()->getStringValue(QStringLiteral("VREL_BILAN_RELEVES_TITRE")));
        responsableField_->setText(app()->getStringValue(QStringLiteral("VREL_BILAN_RELEVES_IDENTITE")));
    }
    quiField_->clear();
    quiField_->setEnabled(false);
    bonField_->setEnabled(true);
    responsabiliteField_->setEnabled(true);
    responsableField_->setEnabled(true);
    initialiserConstantes();
    configurerConstantes();
}

void OBReleveEdition::selectionnerEOD(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun, int semestre,
                                      bool semestriel, bool monoSemestre)
{
    myKey = fspnKey;
    myYear = fannKey;
    myLevel = niveau;
    myMrsemkey = mrsemKey;
    myMsemkey = msemKey;
    myMparkey = mparKey;
    myCommun = commun;
    mySemestre = semestre;
    estSemestriel = semestriel;
    estMonoSemestre = monoSemestre;
}

void OBReleveEdition::choisirQui()
{
    // The field is emptied at each choice because executerProcedureRelevesSem() reads it whatever
    // the choice is: a number left over from one student would otherwise go into a print for all.
    quiField_->clear();
    quiField_->setEnabled(false);
    if (tag(QStringLiteral("quiMatrix")) == 1) {
        quiField_->setEnabled(true);
        quiField_->setFocus();
        quiField_->selectAll();
    }
}

void OBReleveEdition::initialiserConstantes()
{
    initialiserPays();
}

void OBReleveEdition::configurerConstantes()
{
    configurerPays();
}

void OBReleveEdition::initialiserPays() { pays_->clear(); }
void OBReleveEdition::initialiserLangues() { langue_->clear(); }

void OBReleveEdition::configurerPays()
{
    if (!app())
        return;
    const QString sep = ControlHelpers::itemSeparator();
    for (const auto& r : app()->superDataBus()->fetchArray(QStringLiteral("PalstPays"), QStringLiteral("dFinVal = nil"), {},
                                                           {orm::SortOrdering::ascending(QStringLiteral("llPays"))}))
        pays_->addItem(chaine(r->valueForKey(QStringLiteral("cPays"))) + sep + chaine(r->valueForKey(QStringLiteral("llPays"))));
    // Selecting from code does not emit activated(), which Qt sends for user choices alone, so the
    // languages are filled by a direct call.
    ControlHelpers::selectionnerValeur(app()->univPays(), pays_);
    configurerLangues(app()->univPays());
}

void OBReleveEdition::configurerLangues(const QString& pays)
{
    initialiserLangues();
    if (!app())
        return;
    const QString sep = ControlHelpers::itemSeparator();
    for (const auto& r : app()->superDataBus()->fetchArray(QStringLiteral("PalstRepartPaysLangue"), QStringLiteral("cPays = %@"), {pays},
                                                           {orm::SortOrdering::ascending(QStringLiteral("llLangue"))}))
        langue_->addItem(chaine(r->valueForKey(QStringLiteral("cLangue"))) + sep + chaine(r->valueForKey(QStringLiteral("llLangue"))));
    // The university's own country takes the university's language; another country takes the
    // first of its languages by llLangue, if it has one.
    if (pays == app()->univPays()) {
        ControlHelpers::selectionnerValeur(app()->univLangue(), langue_);
    } else {
        ControlHelpers::selectionnerValeur(QString(), langue_);
        if (langue_->count() > 0)
            langue_->setCurrentIndex(0);
    }
}

void OBReleveEdition::comboBoxSelectionDidChange(QComboBox* combo)
{
    if (combo == pays_)
        configurerLangues(ControlHelpers::recupererValeur(0, pays_));
}

releves::Criteres OBReleveEdition::criteres() const
{
    releves::Criteres c;
    c.session = tag(QStringLiteral("perMatrix"));
    const int modele = tag(QStringLiteral("modMatrix"));
    c.disposition = modele == 2 ? releves::Disposition::C : modele == 1 ? releves::Disposition::B : releves::Disposition::A;
    c.mentions = tag(QStringLiteral("menMatrix"));
    c.parcours = tag(QStringLiteral("parMatrix")) != 0;
    c.rang = tag(QStringLiteral("claMatrix")) != 0;
    c.divers = tag(QStringLiteral("divMatrix")) != 0;
    c.mentionSemestre = tag(QStringLiteral("valMatrix")) != 0;
    c.resultatsSemestre = tag(QStringLiteral("resMatrix")) != 0;
    c.credits = tag(QStringLiteral("creMatrix")) != 0;
    // The member is empty until a print has passed its checks, so the same default word stands
    // here for an earlier call.
    c.motBonification = motBonification_.isEmpty() ? QStringLiteral("Bonification") : motBonification_;
    return c;
}

void OBReleveEdition::erreur(const QString& message) { ui::Alert::run(QStringLiteral("ERREUR"), message, QStringLiteral("OK")); }

// Clears both copies of a print: the rows in memory and, through the procedure, those in the
// database for this agent and year. It uses app() untested, so the caller must have checked it.
void OBReleveEdition::retirerLignes()
{
    // The rows of a print that did not come out are the user's only: they go.
    lignes_.clear();
    app()->superDataBus()->executerProcedure(QStringLiteral("pLmdDelXreleve0"), {{QStringLiteral("dlogkey"), app()->agent()},
                                                                                 {QStringLiteral("fannkey"), myYear}});
}

// The checks come first and return before anything is written, so a refusal has nothing to remove;
// from the first procedure call on, each failure goes through retirerLignes().
void OBReleveEdition::validerCriteres()
{
    if (!app())
        return;
    if (chaine(responsabiliteField_->text()).trimmed().isEmpty())
        return erreur(QStringLiteral("Pas de Responsabilite a mettre sur le Releve de Notes..."));
    if (chaine(responsableField_->text()).trimmed().isEmpty())
        return erreur(QStringLiteral("Pas de Responsable a mettre sur le Releve de Notes..."));
    // Model C shows two sessions, so session 2 must be the chosen one: tags 2 and 1 together are
    // refused, 2 and 2 pass.
    if (tag(QStringLiteral("modMatrix")) == 2 && tag(QStringLiteral("perMatrix")) == 1)
        return erreur(QStringLiteral("On ne peut pas afficher la Session 1 sur 2 colonnes..."));
    // The procedure takes one student: a list typed would print its first number only.
    if (tag(QStringLiteral("quiMatrix")) == 1)
        if (const QString refus = refusUnSeulNumero(quiField_->text()); !refus.isEmpty())
            return erreur(refus);
    // Blanks alone count as no word, but a real word is kept as typed, outer blanks included. This
    // must be set before criteres() is called below.
    motBonification_ = bonField_->text().trimmed().isEmpty() ? QStringLiteral("Bonification") : bonField_->text();

    if (!executerProcedureRelevesSem(QStringLiteral("pLmdInsXreleve0"), myKey, myLevel, myMrsemkey, myMsemkey))
        return retirerLignes();
    KVADataBusOC* bus = app()->superDataBus();
    // placements and valeurs grow in step: the values are year, agent, then one mrsemKey per
    // placeholder. With own key 40 and one equivalent 52, the condition reads fannKey = %d and
    // dlogKey = %d and ((mrsemKey = %d) or (mrsemKey = %d)), with the values year, agent, 40, 52.
    // A value added out of order would go to the wrong placeholder.
    QStringList placements{QStringLiteral("(mrsemKey = %d)")};
    QVariantList valeurs{myYear, app()->agent(), myMrsemkey};
    // Students of a semester declared equivalent in another diploma print with this transcript.
    for (const auto& s : app()->substitutionsReferenceAvecSens(QStringLiteral("TO"), myKey, myLevel, myMrsemkey)) {
        const QVariant mrsemFrom = s->valueForKey(QStringLiteral("mrsemKeyFrom"));
        const auto from = bus->fetchArray(QStringLiteral("VrelMaquetteRepartitionSem"), QStringLiteral("mrsemKey = %@"), {mrsemFrom}, {});
        const int msemFrom = from.isEmpty() ? 0 : from.first()->valueForKey(QStringLiteral("msemKey")).toInt();
        // These rows join those of the first call under the same agent and year, so one failure
        // drops the whole print and not just this semester.
        if (!executerProcedureRelevesSem(QStringLiteral("pLmdInsXreleve0"), s->valueForKey(QStringLiteral("fspnKeyFrom")).toInt(),
                                         s->valueForKey(QStringLiteral("fhabNiveauFrom")).toInt(), mrsemFrom.toInt(), msemFrom))
            return retirerLignes();
        placements << QStringLiteral("(mrsemKey = %d)");
        valeurs << mrsemFrom.toInt();
    }
    // The outer brackets keep the "or" terms together; without them "and" would bind first, and an
    // equivalent key would match rows of other agents and years.
    QString format = QStringLiteral("fannKey = %d and dlogKey = %d and (") + placements.join(QStringLiteral(" or ")) + QStringLiteral(")");
    // Both tests must hold, so a row is left out when either field is 10. Such rows are fetched
    // just when the annex is asked for.
    if (tag(QStringLiteral("eleMatrix")) == 0)
        format += QStringLiteral(" and imrueDispense != 10 and imrecDispense != 10");
    // After the names, etudNumero keeps the rows of two students of the same name apart; within a
    // student the rows follow mrsemKey, mrueOrdre and mrecOrdre, with the codes settling ties.
    const orm::SortOrderings ordre{orm::SortOrdering::ascending(QStringLiteral("adrNom")), orm::SortOrdering::ascending(QStringLiteral("adrPrenom")),
                                   orm::SortOrdering::ascending(QStringLiteral("etudNumero")), orm::SortOrdering::ascending(QStringLiteral("mrsemKey")),
                                   orm::SortOrdering::ascending(QStringLiteral("mrueOrdre")), orm::SortOrdering::ascending(QStringLiteral("mueCode")),
                                   orm::SortOrdering::ascending(QStringLiteral("mrecOrdre")), orm::SortOrdering::ascending(QStringLiteral("mecCode"))};
    const auto records = bus->fetchArray(QStringLiteral("VrelExportationRelevesSem"), format, valeurs, ordre);

    // The placements and units the rows lead to, read once for the whole print.
    bus->fetchArray(QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("fannKey = %d"), {myYear}, {});
    bus->fetchArray(QStringLiteral("VrelMaquetteUe"), QStringLiteral("fannKey = %d"), {myYear}, {});
    bus->fetchArray(QStringLiteral("VrelInscriptionUeX"), QStringLiteral("fannKey = %d"), {myYear}, {});
    bus->fetchArray(QStringLiteral("VrelMaquetteUeX"), QStringLiteral("fannKey = %d"), {myYear}, {});
    QList<releves::Ligne> lignes;
    for (const auto& r : records) {
        // The record becomes a plain map, and the three relations are added under their own names
        // so that they travel with the row into the rewriting.
        releves::Ligne l = r->snapshot();
        for (const char* relation : {"toVrelMaquetteRepartitionSem", "toVrelMaquetteRepartitionUe", "toVrelMaquetteRepartitionUeX"})
            l.insert(QLatin1String(relation), r->valueForKey(QLatin1String(relation)));
        lignes << l;
    }
    // The filter works on the result of the rewriting, so it can leave nothing even when the fetch
    // found rows. The result is kept in the member because constructReportPDF() prints from there.
    lignes_ = releves::filtrerReleve(releves::reecrireReleve(lignes, criteres()), tag(QStringLiteral("quiMatrix")), tag(QStringLiteral("perMatrix")));
    if (lignes_.isEmpty()) {
        erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
        return retirerLignes();
    }
    static const char* modeles[] = {"OBReleveEdition_A", "OBReleveEdition_B", "OBReleveEdition_C"};
    // The tag of modMatrix is the index, held within 0 to 2. Model B (tag 1) on headed paper gives
    // OBReleveEdition_B_Entete.
    QString modele = QLatin1String(modeles[qBound(0, tag(QStringLiteral("modMatrix")), 2)]);
    if (tag(QStringLiteral("papMatrix")) == 1)
        modele += QStringLiteral("_Entete");
    if (constructReportPDF(modele).isEmpty())
        retirerLignes();
}

// Sends the four keys given and takes the rest from the screen and the current choice. Calls for
// equivalent semesters thus differ in those keys alone, while year, mySemestre, session and
// student stay the same.
bool OBReleveEdition::executerProcedureRelevesSem(const QString& procedure, int fspnKey, int niveau, int mrsemKey, int msemKey)
{
    const QVariant etudiant = app()->conversions().recupererEntier(quiField_->text());
    const QVariantMap avec{{QStringLiteral("dlogkey"), app()->agent()},
                           {QStringLiteral("fannkey"), myYear},
                           {QStringLiteral("fspnkey"), fspnKey},
                           {QStringLiteral("idiplanneesuivie"), niveau},
                           {QStringLiteral("mrsemkey"), mrsemKey},
                           {QStringLiteral("msemkey"), msemKey},
                           {QStringLiteral("msemordre"), mySemestre},
                           {QStringLiteral("bcaletat"), tag(QStringLiteral("perMatrix"))},
                           {QStringLiteral("etudnumero"), etudiant},
                           {QStringLiteral("cpays"), ControlHelpers::recupererValeur(0, pays_)},
                           {QStringLiteral("clangue"), ControlHelpers::recupererValeur(0, langue_)},
                           {QStringLiteral("mectype"), tag(QStringLiteral("typMatrix"))}};
    return app()->superDataBus()->executerProcedure(procedure, avec);
}

QVariantMap OBReleveEdition::valeursNommees()
{
    QVariantMap v;
    const QVariant annee = app()->anneeReference();
    // When anneeCivile() is NON the year spans two: 2023 prints as 2023 / 2024. Otherwise the year
    // stands alone.
    v.insert(QStringLiteral("lAnnee"), app()->anneeCivile() == QLatin1String("NON")
                                           ? QVariant(QStringLiteral("%1 / %2").arg(chaine(annee)).arg(annee.toInt() + 1))
                                           : annee);
    v.insert(QStringLiteral("leDiplome"), construireDiplome());
    v.insert(QStringLiteral("laVille"), chaine(app()->univVille()));
    v.insert(QStringLiteral("laSession"), QString::number(tag(QStringLiteral("perMatrix"))));
    v.insert(QStringLiteral("leTitre"), chaine(responsabiliteField_->text()));
    v.insert(QStringLiteral("lIdentite"), chaine(responsableField_->text()));
    const QAbstractButton* libelle = matrices_.value(QStringLiteral("libMatrix"))->selectedCell();
    v.insert(QStringLiteral("leLibelle"), libelle ? chaine(libelle->text()) : QString());
    v.insert(QStringLiteral("laFin"), libelle ? chaine(ui::Matrix::keyEquivalent(libelle)) : QString());
    const ui::Matrix* rel = matrices_.value(QStringLiteral("relMatrix"));
    const int releve = rel->selectedColumn();
    // The title not chosen is sent as an empty text: Attestation, in column 1, leaves leReleve1
    // empty and puts ATTESTATION DE NOTES in leReleve2.
    v.insert(QStringLiteral("leReleve1"), releve == 0 ? ui::Matrix::keyEquivalent(rel->cellAtRow(0, 0)) : QString());
    v.insert(QStringLiteral("leReleve2"), releve == 1 ? ui::Matrix::keyEquivalent(rel->cellAtRow(0, 1)) : QString());
    // The trailing blank is part of the text: semester 3 gives "du Semestre 3 ". In the other case
    // the name is present but empty.
    v.insert(QStringLiteral("laPeriode"), estSemestriel || estMonoSemestre ? QStringLiteral("du Semestre %1 ").arg(mySemestre) : QString());
    v.insert(QStringLiteral("lAnnexe"), tag(QStringLiteral("eleMatrix")) != 0
                                            ? QStringLiteral("Pour les calculs : (a) Non comptabilisable ; (b) Comptabilisable")
                                            : QString());
    // The logo goes on blank paper. leLogo is absent from the map, not empty, when the paper is
    // headed or no image is found.
    if (tag(QStringLiteral("papMatrix")) == 0) {
        const orm::RecordPtr diplome = app()->diplomeReference();
        const QByteArray logo = app()->selectionnerLogoPourEtablissement(
            diplome ? chaine(diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.etabCode"))) : QString());
        if (!logo.isEmpty())
            v.insert(QStringLiteral("leLogo"), logo);
    }
    return v;
}

// lignes_ must be filled before this is called, as the rows are taken from there and not passed.
// The printer's answer is returned as it is, and validerCriteres() reads an empty one as failure.
QString OBReleveEdition::constructReportPDF(const QString& modele)
{
    const QVariantMap info = valeursNommees();
    return app()->printPDF(modele, documents::MapRows(lignes_), info, ControlHelpers::recupererValeur(0, pays_),
                           ControlHelpers::recupererValeur(0, langue_));
}

// A parameter named after the key, VREL_RELEVE_DIPLOME_12 for key 12, replaces the title whole;
// NON asks for the built one.
QString OBReleveEdition::construireDiplome()
{
    const QString parametre = chaine(app()->getStringValue(QStringLiteral("VREL_RELEVE_DIPLOME_%1").arg(myKey))).trimmed();
    // An empty parameter names no title either: the title is built.
    if (!parametre.isEmpty() && parametre != QLatin1String("NON"))
        return parametre;
    const orm::RecordPtr diplome = diplomeDuReleve(*app(), myKey, myLevel, myYear, myMrsemkey);
    if (!diplome)
        return {};
    auto texte = [&diplome](const char* chemin) { return chaine(diplome->valueForKeyPath(QLatin1String(chemin))); };
    const QString libelle = texte("toVrelFormationDiplome.fdipLibelle"), specialite = texte("toVrelFormationSpecialisation.fspnLibelle");
    const QString code = texte("toVrelFormationDiplome.fgraCode");
    const auto grades = app()->superDataBus()->fetchArray(QStringLiteral("VrelFormationGrade"), QStringLiteral("fgraCode = %@"), {code}, {});
    const QString grade = grades.isEmpty() ? QString() : chaine(grades.first()->valueForKey(QStringLiteral("fgraAbreviation")));
    if (code == QLatin1String("LICP") || code == QLatin1String("MAIP"))
        return QStringLiteral("%1 - %2 %3").arg(grade, libelle, specialite);
    QStringList parts;
    // The three spellings are tried in turn and the first that splits the label wins. The blanks
    // keep the word from matching inside a longer one. "Sciences mention Physique" gives
    // "Sciences" and "Physique"; a label without the word stays whole.
    for (const char* sep : {" mention ", " Mention ", " MENTION "}) {
        parts = libelle.split(QLatin1String(sep));
        if (parts.size() > 1)
            break;
    }
    QString nom = libelle;
    if (parts.size() > 1) {
        nom = chaine(parts.at(0));
        const QString mention = chaine(parts.at(1));
        if (!mention.isEmpty())
            nom = QStringLiteral("%1\nmention %2").arg(nom, mention);
    }
    // The level comes from the diploma's record, not from myLevel. With grade L, level 3 and the
    // label "Sciences mention Physique", the lines are "L 3", "Sciences", "mention Physique", then
    // the specialisation.
    const int niveau = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt();
    return QStringLiteral("%1 %2\n%3\n%4").arg(grade).arg(niveau).arg(nom, specialite);
}
