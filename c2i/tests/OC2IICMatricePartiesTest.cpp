// The C2I competence grids of the parts (levels 1 to 3) on a small certificate of three parts:
// which candidates (the part's semester parity) and which competences (the part's own, no result
// column) they show, their cells and colours, what a save and a validation store, and the tab
// switching parts and parities.
#include "CandidatsC2I.h"
#include "FacultyApp.h"
#include "GrilleCompetencesC2I.h"
#include "HackedMatrix.h"
#include "OC2ICInscCompetences.h"
#include "OC2IICMatrice.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace c2i_tests;

// Each test starts from an in-memory picture of one certificate with three parts, built row by row
// in SetUp, and a grid already loaded on part 1, parity 1. The tests drive that one grid through
// loading, opening, typing, saving, validating and importing, then compare the cells on screen
// with the rows and audit entries in the database. Keys returned by the inserts are kept in the
// fixture because the expected cell tags and stored rows are written in terms of them. Alerts have
// to be announced before the call that raises them. The last test works through the tab instead of
// the fixture's grid.
class OC2IICMatricePartiesTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        cle = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-P"}, {"c2ieLibelle", "Certificat par parties"}}).toLongLong();
        db->insertRow("VrelC2IConstantes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2icType", 1}, {"c2icNbNiveau", 3}});
        // The last argument lists the parts a competence belongs to. F is in parts 1 and 2, so the
        // same key must show up in both grids, while A2'q carries an apostrophe and the other
        // type, T.
        a1 = competence(*db, cle, "A1", "P", {1});
        a2 = competence(*db, cle, "A2'q", "T", {1});
        b1 = competence(*db, cle, "B1", "P", {2});
        f = competence(*db, cle, "F", "P", {1, 2});
        db->insertRow("VrelC2IJury", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ijDateJury", QDate(2025, 1, 20)}, {"c2ijPariteJury", 1}});

        // One EC for part 1, one for part 2; part 3 has none.
        CertificatNotes c;
        c.c2ieKey = cle;
        const qlonglong ue = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "P-UE"}, {"mueLibelle", "Unite C2I"}}).toLongLong();
        // The repartition keys are appended in part order, so entry 0 of mrecs is part 1 and entry
        // 1 is part 2.
        for (int p = 1; p <= 2; ++p) {
            const qlonglong ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", QString("P-EC%1").arg(p)}, {"mecLibelle", "EC"}}).toLongLong();
            c.mrecs << db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", 2025}}).toLongLong();
            // This row is what ties the EC to a level of the certificate for the year. Part 3 gets
            // none, and no competence either, so its grid has neither rows nor headings.
            db->insertRow("VrelC2IRepartEc", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ireNiveau", p}, {"mecKey", ec}});
        }
        const Etudiant martin = etudiant(*db, 851, "MARTIN", "Paul");
        const Etudiant bernard = etudiant(*db, 852, "BERNARD", "Lea");
        const Etudiant durand = etudiant(*db, 853, "DURAND", "Zoe");
        const Etudiant arnaud = etudiant(*db, 854, "ARNAUD", "Luc");
        // The two numbers are the part and the semester parity. Part 1 thus has MARTIN and ARNAUD
        // at parity 1 and BERNARD at parity 0, and part 2 has only DURAND, at parity 1.
        inscrireEc(*db, c, martin, 1, 1, {});
        inscrireEc(*db, c, bernard, 1, 0, {});
        inscrireEc(*db, c, durand, 2, 1, {});
        inscrireEc(*db, c, arnaud, 1, 1, {});
        // ARNAUD: certificate obtained, with his jury date; an outside candidate is the final level's only.
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", cle}, {"fannKey", 2025}, {"etudNumero", 854}, {"idiplNumero", arnaud.idiplNumero},
                                             {"ic2iEtat", 1}, {"ic2iDateJury", QDate(2025, 6, 15)}});
        // The year before: a candidate of part 1 and a competence of part 1, neither shown in 2025.
        CertificatNotes avant;
        avant.annee = 2024;
        // Same EC code and same certificate as part 1 of 2025, so only the year keeps VIDAL and Z9
        // out of the expected grids.
        const qlonglong ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2024}, {"mecCode", "P-EC1"}, {"mecLibelle", "EC"}}).toLongLong();
        avant.mrecs << db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", 2024}}).toLongLong();
        db->insertRow("VrelC2IRepartEc", {{"c2ieKey", cle}, {"fannKey", 2024}, {"c2ireNiveau", 1}, {"mecKey", ec}});
        inscrireEc(*db, avant, etudiant(*db, 860, "VIDAL", "Max", {}, 2024), 1, 1, {});
        const qlonglong z9 = db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", 2024}, {"c2ioCode", "Z9"}, {"c2ioType", "P"}}).toLongLong();
        db->insertRow("VrelC2IRepartCompetence", {{"c2ioKey", z9}, {"fannKey", 2024}, {"c2ircNiveau", 1}, {"c2ieKey", cle}});
        const qlonglong dupont = personne(*db, "DUPONT", "Anne");
        db->insertRow("VrelInscriptionC2IExternes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"persId", dupont}, {"ic2ixEtat", 0}});
        // The two stored results of the starting state: MARTIN has "O" on A1 and ARNAUD has "O" on
        // F. With rows sorted by name and columns A1, F, A2'q, they sit at cells (1, 0) and (0, 1)
        // of the part 1 grid.
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", a1}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 854}, {"c2ioKey", f}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
        start();
        // Loaded at level 1, parity 1, which is why some tests type straight away without calling
        // charger.
        grille = c2i_tests::grilleChargee("C2I-P", cle, 1, 1);
    }
    void TearDown() override
    {
        // The grid goes before the base fixture is torn down, so that it is destroyed while the
        // application and database it was built on still exist.
        grille.reset();
        FacultyApp::TearDown();
    }
    // Points the same grid object at another part and parity. The constants have to be set first,
    // since chargerMatrices takes no argument and loads for whatever they say.
    void charger(int niveau, int parite)
    {
        grille->initialiserConstantes("C2I-P", int(cle), 2025, niveau, parite);
        grille->chargerMatrices();
    }
    // Puts a key into an expected string. QString::arg fills the lowest numbered marker, so a text
    // with %1 and %2 comes back with %2 still open for a further arg. The parameter f hides the
    // fixture's key of the same name here.
    QString k(const char* f, qlonglong a) { return QString::fromUtf8(f).arg(a); }
    // Reads the row labels from the grid's model, not from the displayed matrices.
    QStringList lignes()
    {
        QStringList out;
        for (const auto& l : grille->grilleCourante().lignes)
            out << l.libelle;
        return out;
    }

    std::unique_ptr<OC2IICMatrice> grille;
    qlonglong cle = 0, a1 = 0, a2 = 0, b1 = 0, f = 0;
};

// Runs through part and parity pairs on one grid, so each load must also clear what the previous
// one showed. Headings come out by type, P before T, then by code: A1, F, A2'q. Labels carry a
// running number, the student number and the name, in name order.
TEST_F(OC2IICMatricePartiesTest, APartShowsTheCandidatesOfItsParityAndItsOwnCompetences)
{
    struct Cas {
        int niveau, parite;
        QStringList entetes, lignes;
    };
    // Part 2 at parity 0 keeps its headings although nobody is enrolled, whereas part 3 has no
    // competence and shows a single empty heading.
    const QList<Cas> cas{
        {1, 1, {"A1 P", "F P", "A2'q T"}, {"1 - 854 - ARNAUD Luc", "2 - 851 - MARTIN Paul"}},
        {1, 0, {"A1 P", "F P", "A2'q T"}, {"1 - 852 - BERNARD Lea"}},
        {2, 1, {"B1 P", "F P"}, {"1 - 853 - DURAND Zoe"}},
        {2, 0, {"B1 P", "F P"}, {}},
        {3, 1, {""}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QString("part %1, parity %2").arg(c.niveau).arg(c.parite).toStdString());
        charger(c.niveau, c.parite);
        EXPECT_EQ(grille->myStarter, 0) << "no result column at a part";
        EXPECT_EQ(entetes(*grille), c.entetes);
        EXPECT_EQ(lignes(), c.lignes);
        // Opening needs both a candidate and a competence. Part 2 at parity 0 fails on the first,
        // part 3 on both.
        EXPECT_EQ(grille->ouvrirButton->isEnabled(), !c.lignes.isEmpty() && c.entetes.first() != "");
        // The final level's filters are not a part's.
        for (QWidget* w : {static_cast<QWidget*>(grille->choixResultatPUB), static_cast<QWidget*>(grille->choixJuryButton)}) {
            EXPECT_FALSE(w->isEnabled());
            EXPECT_TRUE(w->isHidden());
        }
    }
}

TEST_F(OC2IICMatricePartiesTest, APartsCellsAndColours)
{
    // Each row reads as label, jury date, then text:tag for every cell. The tag is the competence
    // key when a result is stored and 0 when none is, so ARNAUD's "O" on F carries F's key and his
    // two blanks carry 0.
    EXPECT_EQ(rangs(*grille), (QStringList{k("1 - 854 - ARNAUD Luc | 15/06/2025 | :0 O:%1 :0", f), k("2 - 851 - MARTIN Paul |  | O:%1 :0 :0", a1)}));
    // Headings in the part's colours, by type; stored cells in their heading's colour, others brown.
    EXPECT_EQ(grille->colonneMatrix->cellAt(0, 0).background(), QColor(240, 255, 95));
    // Column 2 is A2'q, of type T, hence a different shade from the P columns of the same part.
    EXPECT_EQ(grille->colonneMatrix->cellAt(0, 2).background(), QColor(240, 205, 95));
    EXPECT_EQ(grille->choixMatrix->cellAt(0, 1).background(), QColor(240, 255, 95));
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 0).background(), QColor(240, 255, 95));
    for (const auto& [r, c] : {std::pair{0, 0}, std::pair{0, 2}, std::pair{1, 1}, std::pair{1, 2}})
        EXPECT_EQ(grille->choixMatrix->cellAt(r, c).background(), GrilleJuryBase::fondMarron()) << r << "," << c;
    EXPECT_FALSE(grille->choixMatrix->cellAt(0, 0).isEditable()) << "closed";

    // Part 2: the same competence F under part 2's colour; a ticked row takes it too.
    db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 853}, {"c2ioKey", b1}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
    charger(2, 1);
    EXPECT_EQ(rangs(*grille), QStringList{k("1 - 853 - DURAND Zoe |  | N:%1 :0", b1)});
    EXPECT_EQ(grille->colonneMatrix->cellAt(0, 1).background(), QColor(255, 155, 90));
    EXPECT_EQ(grille->choixMatrix->cellAt(0, 0).background(), QColor(255, 155, 90));
    grille->cocheMatrix->cellAt(0, 0).setState(1);
    // Ticking the box by code does not recolour the row by itself in this test; profilerSelection
    // is called for row 0 to apply the state.
    grille->profilerSelection(0);
    EXPECT_EQ(grille->ligneMatrix->cellAt(0, 0).background(), QColor(255, 155, 90));

    // Opened: the cells editable, but no jury to assign and no detail at a part.
    auto& positions = observe("byMatriceToConstantes");
    charger(1, 1);
    grille->ouvrirMatrice();
    EXPECT_TRUE(grille->choixMatrix->cellAt(0, 0).isEditable());
    for (QWidget* w : {static_cast<QWidget*>(grille->modifierJuryPUB), static_cast<QWidget*>(grille->modifierDatePUB),
                       static_cast<QWidget*>(grille->modifierJuryButton)})
        EXPECT_FALSE(w->isEnabled());
    // Nothing was typed since opening, so closing asks this one question and not the second one
    // about saving changes.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Fermer ?");
    grille->fermerMatrice();
    grille->afficherDetail(0);
    EXPECT_EQ(positions.size(), 2) << "open and close only";
    EXPECT_TRUE(grille->ouvrirButton->isEnabled());
}

// Follows one grid through a refused cell, a refused save and a successful one. Rows are 0 for
// ARNAUD and 1 for MARTIN; columns are 0 for A1, 1 for F and 2 for A2'q. Errors seen while typing
// block the save before any confirmation, while the rule on obtained certificates is only met in
// the database, after the user has confirmed.
TEST_F(OC2IICMatricePartiesTest, TypingAndSavingAPartGrid)
{
    grille->ouvrirMatrice();
    // Emptying a stored result is refused, and the save stops on the red cell.
    taper(*grille, 1, 0, "");
    EXPECT_EQ(grille->erreurMessage->text(), "Impossible de vider la valeur en A1 (P) pour 2 - 851 - MARTIN Paul");
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 0).background(), QColor(Qt::red));
    // Called without an argument and with no alert announced: the red cell makes it return false
    // before anything is asked.
    EXPECT_FALSE(grille->sauverMatrice());
    EXPECT_EQ(grille->erreurMessage->text(), "Il reste une erreur de valeur en A1 (P) pour 2 - 851 - MARTIN Paul");

    // Without a result column a stored "O" may turn "N", but not one of an obtained certificate:
    // the database refuses the row, and nothing of the grid is stored.
    taper(*grille, 1, 0, "n");
    // Accepted on screen, with the normal colour, because the grid does not check the
    // certificate's state while typing. The refusal comes at the save.
    taper(*grille, 0, 1, "N");
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 0).background(), QColor(240, 255, 95));
    EXPECT_EQ(grille->choixMatrix->cellAt(0, 1).background(), QColor(240, 255, 95));
    taper(*grille, 0, 2, "o");
    EXPECT_EQ(grille->choixMatrix->cellAt(0, 2).background(), QColor(240, 205, 95));
    EXPECT_TRUE(grille->sauverButton->isEnabled());
    // Snapshot taken before the save. Three cells have changed by now, two of them valid, and the
    // comparison after the refusal proves that the valid ones were not stored either.
    const QStringList avant = enBase(*db, true);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    alerts.expect("ERREUR...", "1 - 854 - ARNAUD Luc\nImpossible de modifier la valeur en F (P) pour 854");
    grille->sauverMatrice(true);
    EXPECT_EQ(enBase(*db, true), avant);
    EXPECT_TRUE(audits(*db).isEmpty());
    // The typing stays pending after a refusal, so the user can correct the one bad cell and save
    // again, as the next step does.
    EXPECT_TRUE(grille->yaDuChangement);

    // Putting F back to its stored value removes the only refused change; MARTIN's "n" and
    // ARNAUD's "o" are still waiting in the grid and go through with this save.
    taper(*grille, 0, 1, "O");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    grille->sauverMatrice(true);
    EXPECT_EQ(grille->erreurMessage->text(), "");
    // Lower case typing is stored in upper case: "n" became N and "o" became O.
    EXPECT_EQ(enBase(*db, true), (QStringList{k("I 851 %1 N 2025", a1), k("I 854 %1 O 2025", a2), k("I 854 %1 O 2025", f)}));
    // One audit entry covers the whole save, whatever the number of cells. Its key is built from
    // year, certificate, level and parity, here 2025, the certificate's key, 1 and 1.
    EXPECT_EQ(audits(*db), QStringList{k("ENREGISTRER VREL_INSCRIPTION_CCOMPETENCE 2025-%1-1-1", cle)});
    // The part's row carried the jury date: it is kept.
    EXPECT_EQ(db->rows("SELECT IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 854").first()[0].toDate(), QDate(2025, 6, 15));
    // Rebuilt from the database, still open for typing.
    EXPECT_EQ(rangs(*grille), (QStringList{k("1 - 854 - ARNAUD Luc | 15/06/2025 | :0 O:%1 O:%2", f).arg(a2),
                                           k("2 - 851 - MARTIN Paul |  | N:%1 :0 :0", a1)}));
    EXPECT_FALSE(grille->yaDuChangement);
    EXPECT_FALSE(grille->sauverButton->isEnabled());
    EXPECT_TRUE(grille->choixMatrix->cellAt(1, 2).isEditable());
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 2).background(), GrilleJuryBase::fondMarron());
}

// Covers the three ways out of typing at a part: validating with no row ticked, closing without
// saving, and validating ticked rows. Validation differs from a save in that it handles only the
// ticked rows and leaves the grid as typed.
TEST_F(OC2IICMatricePartiesTest, ValidatingTheTickedRowsOfAPart)
{
    charger(1, 0);
    alerts.expect("IMPOSSIBLE...", "Pas d'Etudiant de selectionne !");
    grille->valider();

    grille->ouvrirMatrice();
    taper(*grille, 0, 0, "O");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Fermer ?");
    // The second question appears because a cell was typed. The Alternate answer is "NON", so the
    // grid closes and BERNARD's row returns to three blanks.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Fermer ?", ui::AlertAnswer::Alternate);
    grille->fermerMatrice();
    EXPECT_EQ(rangs(*grille), QStringList{"1 - 852 - BERNARD Lea |  | :0 :0 :0"}) << "\"NON\" drops the typing";

    // Validation sends the cells as shown, for the ticked rows, with the part's level and parity.
    charger(1, 1);
    grille->ouvrirMatrice();
    taper(*grille, 0, 0, "o");
    taper(*grille, 1, 2, "N");
    // Only MARTIN is ticked, hence the count of 1 in the question. ARNAUD's "o" on A1 is valid but
    // must not reach the database.
    grille->cocheMatrix->cellAt(1, 0).setState(1);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir VALIDER les LIGNES SELECTIONNEES : 1 ?");
    grille->valider();
    EXPECT_EQ(grille->erreurMessage->text(), "");
    // MARTIN's unchanged "O" on A1 remains beside the new "N" on A2'q, and ARNAUD still has F
    // alone.
    EXPECT_EQ(enBase(*db, true), (QStringList{k("I 851 %1 O 2025", a1), k("I 851 %1 N 2025", a2), k("I 854 %1 O 2025", f)}));
    EXPECT_EQ(audits(*db), QStringList{k("VALIDER VREL_INSCRIPTION_CCOMPETENCE 2025-%1-1-1", cle)});
    // Not rebuilt: the typing of the unticked row and the tags stay as they were.
    EXPECT_EQ(rangs(*grille), (QStringList{k("1 - 854 - ARNAUD Luc | 15/06/2025 | o:0 O:%1 :0", f), k("2 - 851 - MARTIN Paul |  | O:%1 :0 N:0", a1)}));
}

// ARNAUD holds an obtained certificate, dated 15/06/2025. The two result files, a part-1 grid
// file and a final grid file are read over it: what they add is stored, what would take the
// certificate back is refused with its line, and the certificate and its date stay as they were.
TEST_F(OC2IICMatricePartiesTest, FilesReadOverAnObtainedCertificateLeaveItAndItsDate)
{
    // The result files below give ETU as the candidate's type and the grid files give I; this row
    // links the two.
    db->insertRow("VrelC2IPopulation", {{"c2ipCode", "ETU"}, {"c2ipType", "I"}});
    // State and jury date joined in one string, so a single comparison checks both. If the row
    // were gone, value(0) would give empty values and the comparison would fail instead of reading
    // out of range.
    const auto certificat = [&] {
        const auto r = db->rows("SELECT IC2I_ETAT, IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 854").value(0);
        return r.value(0).toString() + " " + r.value(1).toDate().toString("dd/MM/yyyy");
    };
    const QString obtenu = "1 15/06/2025";
    // Plays one import from end to end: writes the file, loads the grid at the wanted level, makes
    // the file panel answer with that path, announces the alerts and runs the import. Returns what
    // the import method returned, true when the file was stored.
    const auto lire = [&](int niveau, int parite, const QString& question, const QByteArray& texte, const QString& refus) {
        const QString chemin = dir.path() + "/import.csv";
        // Inside this lambda f is the file, not the key of competence F.
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texte);
        // Closed before the import so that the whole text is on disk when the importer opens the
        // same path.
        f.close();
        charger(niveau, parite);
        grille->toOC2IICImportation.panneauOuverture = [chemin](const QString&) { return chemin; };
        alerts.expect("Confirmation", question);
        if (!refus.isEmpty())
            alerts.expect("ERREUR...", refus);
        // The import method is chosen from the words of the confirmation question, so those texts
        // must keep "QCM" and "INTERMEDIAIRE". A question with neither goes to the plain grid
        // import.
        if (question.contains("QCM"))
            return grille->importerFichierQcm();
        if (question.contains("INTERMEDIAIRE"))
            return grille->importerFichierIntermediaire();
        return grille->importer();
    };
    const QString qcm = "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?", intermediaire = "Etes-vous sur de vouloir IMPORTER un fichier INTERMEDIAIRE <csv> ?",
                  grilleCsv = "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?";
    const QByteArray partie = "C2I-P;2025;Partie 1;Semestre impair\n;\n\nNo INE;No Externe;No Etudiant;Identite;Type;Composante;;A1-P;F-P\n";
    // The first line is left out because it carries the jury date, which changes from one step to
    // the other. This layout has a Resultat column before the competences.
    const QByteArray finale = ";\n\nNo INE;No Externe;No Etudiant;Identite;Type;Composante;;Resultat;A1-P;F-P\n";
    struct Pas {
        const char* quoi;
        int niveau;
        QString question;
        QByteArray texte;
        QString refus; // the database's refusal, with the line; empty when stored
    };
    // The steps run in order on the same database and build on each other. A refused file comes
    // before its accepted variant, which differs in one value: F as N then O, or the jury date in
    // the first line.
    const QList<Pas> pas{
        {"QCM file, F not acquired", 4, qcm, "C2I-P;2025;P\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;F;A1\n;;854;ARNAUD;Luc;ETU;;N;O\n",
         "Ligne 3\nImpossible de modifier la valeur en F (P) pour 854"},
        {"QCM file", 4, qcm, "C2I-P;2025;P\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;F;A1\n;;854;ARNAUD;Luc;ETU;;O;O\n", {}},
        {"intermediate file", 4, intermediaire, "C2I-P;2025;T\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;A2'q\n;;854;ARNAUD;Luc;ETU;;O\n", {}},
        {"part-1 grid file, F not acquired", 1, grilleCsv, partie + ";;854;ARNAUD Luc;I;;;O;N\n", "Ligne 5\nImpossible de modifier la valeur en F (P) pour 854"},
        {"part-1 grid file", 1, grilleCsv, partie + ";;854;ARNAUD Luc;I;;;O;O\n", {}},
        {"final grid file of another jury", 4, grilleCsv, "C2I-P;2025;Bilan Final;20/01/2025\n" + finale + ";;854;ARNAUD Luc;I;;;O;O;O\n",
         "Ligne 5\nImpossible de modifier la date pour 854"},
        {"final grid file of his jury", 4, grilleCsv, "C2I-P;2025;Bilan Final;15/06/2025\n" + finale + ";;854;ARNAUD Luc;I;;;O;O;O\n", {}},
    };
    // SetUp only has the January jury. This one has the date of ARNAUD's certificate, which the
    // last file names.
    db->insertRow("VrelC2IJury", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ijDateJury", QDate(2025, 6, 15)}, {"c2ijPariteJury", 0}});
    int stockes = 0;
    for (const Pas& p : pas) {
        SCOPED_TRACE(p.quoi);
        // An import must succeed exactly when no refusal is expected.
        EXPECT_EQ(lire(p.niveau, 1, p.question, p.texte, p.refus), p.refus.isEmpty());
        stockes += p.refus.isEmpty() ? 1 : 0;
        EXPECT_EQ(certificat(), obtenu);
        // Each stored file adds one audit entry and a refused one adds none, so the count over the
        // seven steps goes 0, 1, 2, 2, 3, 3, 4.
        EXPECT_EQ(audits(*db).size(), stockes);
    }
    // A1 came with the QCM file and A2'q with the intermediate one. MARTIN's result is untouched,
    // as no file names him.
    EXPECT_EQ(enBase(*db, true), (QStringList{k("I 851 %1 O 2025", a1), k("I 854 %1 O 2025", a1), k("I 854 %1 O 2025", a2), k("I 854 %1 O 2025", f)}));
}

// Checks which buttons the chosen certificate enables, then how the semester choice reaches a
// grid: at once when a part is on display, otherwise at the next click on that part's button. Tags
// 1 to 3 are the parts and 4 is the final level.
TEST_F(OC2IICMatricePartiesTest, TheTabLoadsAPartForTheChosenParity)
{
    OC2ICInscCompetences onglet;
    onglet.load();
    onglet.setTVEnabled(true);
    // No certificate, then one by marks: no level and no semester to choose.
    const qlonglong parNotes = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-N"}}).toLongLong();
    db->insertRow("VrelC2IConstantes", {{"c2ieKey", parNotes}, {"fannKey", 2025}, {"c2icType", 0}, {"c2icNbNiveau", 1}});
    // Zero stands for no certificate selected.
    for (const int certificat : {0, int(parNotes)}) {
        onglet.selectionnerEOD(certificat);
        for (int tag = 1; tag <= 4; ++tag)
            EXPECT_FALSE(onglet.goButton(tag)->isEnabled()) << certificat << " " << tag;
        EXPECT_FALSE(onglet.semestreButton(1)->isEnabled()) << certificat;
        EXPECT_FALSE(onglet.semestreButton(0)->isEnabled()) << certificat;
    }
    onglet.selectionnerEOD(int(cle));
    for (int tag = 1; tag <= 4; ++tag)
        EXPECT_TRUE(onglet.goButton(tag)->isEnabled()) << tag;
    EXPECT_TRUE(onglet.semestreButton(1)->isEnabled());
    EXPECT_TRUE(onglet.semestreButton(0)->isEnabled());
    OC2IICMatrice* partie1 = onglet.partie(1)->toOC2IICMatrice();
    onglet.goButton(1)->click();
    EXPECT_EQ(partie1->myYear, 2025);
    EXPECT_EQ(c2i_tests::rangs(*partie1).size(), 2);
    // Part 1 is on display, so it reloads by itself and shows BERNARD, the one candidate of parity
    // 0.
    onglet.semestreWillChange(0);
    EXPECT_EQ(partie1->myParite, 0);
    EXPECT_EQ(partie1->grilleCourante().lignes.size(), 1);
    EXPECT_EQ(partie1->grilleCourante().lignes[0].numero, 852);

    // Shown again at the final level, a change of semester reloads nothing.
    onglet.goButton(4)->click();
    OC2IICMatrice* finale = onglet.partie(4)->toOC2IICMatrice();
    // The final level gets parity 1 even though semester 0 was the last one chosen.
    EXPECT_EQ(finale->myParite, 1);
    // A marker typed directly into the cell: a reload would rebuild the cell and wipe it, so
    // finding it again after the semester change proves that nothing was loaded.
    finale->choixMatrix->cellAt(0, 1).setText("?");
    onglet.semestreWillChange(1);
    EXPECT_EQ(finale->choixMatrix->cellAt(0, 1).text(), "?");
    EXPECT_EQ(partie1->myParite, 0) << "the part waits for its button";
    // The semester chosen while the final level was on display is applied now, and both candidates
    // of parity 1 are back.
    onglet.goButton(1)->click();
    EXPECT_EQ(partie1->myParite, 1);
    EXPECT_EQ(partie1->grilleCourante().lignes.size(), 2);
}

} // namespace
