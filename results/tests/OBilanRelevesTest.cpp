// The transcripts window: opened on the chosen diploma year with the application off, its
// semester cells, and the application given back only when it closes; the print tab's checks,
// the rows it reads back (the user's own only), the rows of a print that did not come out, and
// each layout rendered to PDF and read back; the extra-lines tab on the window's choice, and the
// extra lines, compensation and rank on the transcripts; each student on pages of his own.
#include "ConstantesFixture.h"
#include "TextePdf.h"

#include "ControlHelpers.h"
#include "OBRAutreDivers.h"
#include "OBRAutreMatrice.h"
#include "OBReleveAutre.h"
#include "OBReleveEdition.h"
#include "OBilanReleves.h"
#include "OGestionBilans.h"
#include "SaisieCellule.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"
#include "ui/ViewSwapper.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

namespace {

// Drives the real transcripts window through its own buttons and fields, and checks what comes out
// at three places: the state of the controls, the rows left in VREL_EXPORTATION_RELEVES_SEM and
// the text of the PDF opened. SetUp enters two students and copies the print templates into the
// test's folder. A test then adds its own data, calls ouvrirReleves, sets the options with cocher
// and prints with imprimer. An expected alert has to be announced before the click that raises it.
// A print is refused without both signature fields, hence the call to signer ahead of the prints
// that should succeed.
class OBilanRelevesTest : public ConstantesFixture {
public:
    void SetUp() override
    {
        // The base goes first: the rest of this method and inscrire rely on the inherited
        // database, faculty data, folder and curriculum keys.
        ConstantesFixture::SetUp();
        const int an = faculty.anneeCourante;
        // Student rows point to the place of an element in the curriculum, not to the element
        // itself, so the key of ec1 is translated once here. The row must exist, since first() on
        // an empty list is invalid.
        mrecEc1 = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).first().value(0).toLongLong();
        // ARNAUD settled in session 1, BERNARD failed the element in session 1 and passed in session 2.
        inscrire(33001, "ARNAUD", 1, 12.5, QVariant(), "AB", 3, 1, 12.5, QVariant());
        // BERNARD has state 2 on the semester and the teaching unit but 0 on the element, with 8
        // then 11. This makes him the one student found by a session 2 selection, and the one
        // whose credits change between sessions.
        inscrire(33002, "BERNARD", 2, 8.0, 11.0, "P", 3, 0, 8.0, 11.0);
        Q_UNUSED(an);
        // The templates where the application looks for them; documents in a folder of ours.
        ASSERT_TRUE(QDir(dir.path()).mkpath("templates"));
        // The path starts from this source file, so the tests need the source tree at the place
        // where it was compiled. Working on copies lets a test delete a template without touching
        // the resources.
        const QDir source(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources/templates"));
        for (const QString& f : source.entryList({"OBReleveEdition_*.rpt"}))
            ASSERT_TRUE(QFile::copy(source.filePath(f), dir.filePath("templates/" + f)));
    }

    // Enters a student from the top down: registration, semester, teaching unit, element. The key
    // returned by the first insert ties the other three rows to it. The marks s1 and s2 serve both
    // the semester and the unit, while the element has its own pair; a null QVariant means no mark
    // for that session. The student lands on semester mrs1 and unit mrueUe1 whatever the
    // arguments.
    void inscrire(int numero, const char* nom, int etat, const QVariant& s1, const QVariant& s2, const char* mention, int points,
                  int etatEc, const QVariant& ec1Note, const QVariant& ec2Note)
    {
        const int an = faculty.anneeCourante;
        const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", an}, {"adrNom", nom}, {"adrPrenom", "Jean"},
                                                                      {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}})
                                  .toLongLong();
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs1}, {"fannKey", an}, {"imrsemSession1", s1}, {"imrsemSession2", s2},
                                                  {"imrsemNoteBase", 20}, {"imrsemObtention", mention}, {"imrsemPoints", 30}, {"imrsemEtat", etat}});
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}, {"imrueSession1", s1},
                                            {"imrueSession2", s2}, {"imrueObtention", mention}, {"imruePoints", 6}, {"imrueEtat", etat}});
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", i}, {"mrecKey", mrecEc1}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1},
                                            {"imrecSession1", ec1Note}, {"imrecSession2", ec2Note}, {"imrecPoints", points}, {"imrecEtat", etatEc},
                                            {"imrecAbsence1", 0}, {"imrecAbsence2", 0}});
    }

    // Looks the window up again at each call through the application's manager. The application
    // must already be started, and the cast result is dereferenced unchecked, so call
    // ouvrirReleves before this or the accessors built on it.
    OBilanReleves& releves() { return *qobject_cast<OBilanReleves*>(app->toOutils()->manager("OGestionBilans")->fenetre("OBilanReleves")); }
    OBReleveEdition& edition() { return *releves().toOBReleveEdition(); }
    // Starts the application on the first call and reuses it afterwards, so a test can call this
    // again to reopen a window it has closed. Data the window should find on opening must be
    // inserted before the first call.
    OBilanReleves& ouvrirReleves(int niveau = 1)
    {
        if (!app)
            demarrer();
        choisir(niveau).loadOutils(603);
        return releves();
    }
    // Finds the cell by its tag rather than its position and clicks it, so the window reacts as it
    // does to a user. A missing tag records a failure but does not stop the test, and the
    // following lines run with the former option.
    void cocher(const char* matrice, int tag)
    {
        ui::Matrix* m = edition().matrice(QLatin1String(matrice));
        for (QAbstractButton* c : m->cells())
            if (ui::Matrix::tag(c) == tag)
                return c->click();
        ADD_FAILURE() << "no cell " << tag << " in " << matrice;
    }
    // Reads the work table for all users, with no filter on DLOG_KEY, so a test sees both its own
    // rows and those it must not have disturbed. The fixed order allows a comparison with a
    // literal list.
    QList<QVariantList> travail(const char* colonnes = "DLOG_KEY, ETUD_NUMERO")
    {
        return db->rows(QStringLiteral("SELECT %1 FROM VREL_EXPORTATION_RELEVES_SEM ORDER BY DLOG_KEY, ETUD_NUMERO").arg(QLatin1String(colonnes)));
    }
    // Fills the two fields without which a print is refused, as RefusalsComeBeforeAnyProcedure
    // shows.
    void signer()
    {
        edition().responsabiliteField()->setText("Le Président de l'Université");
        edition().responsableField()->setText("Jean Durand");
    }
    // Prints and answers the text of the document opened (empty when none).
    QString imprimer()
    {
        // Local to this call, so the list of opened documents holds those of this print alone.
        ui::RecordingWorkspace workspace;
        edition().imprimer()->click();
        // A refused print leaves pdf as it was: after a success followed by a refusal, it still
        // names the earlier document.
        if (workspace.opened().isEmpty())
            return {};
        pdf = workspace.opened().first();
        return textePdf(pdf);
    }
    OBReleveAutre& autre() { return *releves().toOBReleveAutre(); }
    OBRAutreMatrice& grille() { return *autre().toOReleveAutreMatrice(); }
    // Adds an extra line to a semester and returns its key. The label is built from the code, so
    // STG becomes "Ligne STG", the text later searched for in the PDF.
    qlonglong ligneDivers(qlonglong semestre, int niveau, const char* code)
    {
        return db->insertRow("VrelMaquetteDivers", {{"fannKey", faculty.anneeCourante}, {"msemKey", semestre}, {"mdivNiveau", niveau},
                                                    {"mdivCode", code}, {"mdivLibelle", QStringLiteral("Ligne %1").arg(code)}, {"mdivType", "1"}})
            .toLongLong();
    }
    // Gives the lines in the order the list displays them, as level and code, such as "1-STG".
    // Nothing is sorted here, so comparing the result also checks the order of the list.
    QStringList codesDivers()
    {
        QStringList l;
        for (const auto& r : autre().toOReleveAutreDivers()->oconstEOD()->displayedObjects())
            l << QStringLiteral("%1-%2").arg(r->valueForKey("mdivNiveau").toString(), r->valueForKey("mdivCode").toString());
        return l;
    }
    // Reads the assignments from the database rather than the grid, so it shows what was really
    // saved. Unsaved typing does not appear.
    QList<QVariantList> affectations()
    {
        return db->rows("SELECT e.ETUD_NUMERO, d.MDIV_CODE FROM VREL_INSCRIPTION_DIVERS i JOIN VREL_MAQUETTE_DIVERS d ON d.MDIV_KEY = i.MDIV_KEY "
                        "JOIN VREL_INSCRIPTION_ETUDIANT e ON e.IDIPL_NUMERO = i.IDIPL_NUMERO ORDER BY e.ETUD_NUMERO, d.MDIV_NIVEAU");
    }

    // Place of element ec1 in the curriculum, set by SetUp before the first call to inscrire,
    // which needs it.
    qlonglong mrecEc1 = 0;
    // Path of the last document opened, kept from one print to the next within a test.
    QString pdf;
};

// Joins the text and tag of each cell, as in "Semestre 3/3", so that a cell showing one semester
// while carrying the tag of another would be caught.
QStringList cellules(OBilanReleves& f)
{
    QStringList out;
    for (QAbstractButton* c : f.semestres()->cells())
        out << QStringLiteral("%1/%2").arg(c->text()).arg(ui::Matrix::tag(c));
    return out;
}

TEST_F(OBilanRelevesTest, OpensWithTheApplicationOffAndGivesItBackOnlyWhenItCloses)
{
    droits("A", "N"); // the transcripts need no jury right
    OBilanReleves& f = ouvrirReleves();
    ASSERT_TRUE(f.panel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(f.deliberation()->text(), "DELIBERATION SEMESTRIELLE");
    EXPECT_EQ(cellules(f), (QStringList{"Semestre 1/1", "Semestre 2/2"}));
    EXPECT_EQ(f.parcours()->count(), 1) << "the general track; the common trunk is left out";
    EXPECT_EQ(edition().myMrsemkey, mrs1);
    EXPECT_EQ(edition().mySemestre, 1);
    EXPECT_EQ(f.swapView()->contentView(), edition().view());
    // The tabs lie side by side on one row and the semesters one under the other, hence (0, 1) for
    // the second tab and (1, 0) for the second semester.
    f.onglet()->cellAtRow(0, 1)->click();
    EXPECT_EQ(f.swapView()->contentView(), autre().view());
    f.onglet()->cellAtRow(0, 0)->click();
    EXPECT_EQ(f.swapView()->contentView(), edition().view());
    EXPECT_EQ(edition().responsabiliteField()->isEnabled(), true);
    // The student number field opens when the choice 1 of quiMatrix is made, which no click has
    // done yet.
    EXPECT_FALSE(edition().quiField()->isEnabled());

    // The other semester propagates its track.
    f.semestres()->cellAtRow(1, 0)->click();
    EXPECT_EQ(edition().myMrsemkey, mrs2);
    EXPECT_EQ(edition().mySemestre, 2);

    // A close refused leaves the application off.
    f.setTVEnabled(false);
    f.panel()->close();
    EXPECT_TRUE(f.panel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    // Enabling the window again lifts the refusal, so the next close succeeds and hands the
    // application back.
    f.setTVEnabled(true);
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OBilanRelevesTest, SemesterCellsFollowTheDiplomaFlags)
{
    // Level n covers semesters 2n-1 and 2n, so level 2 gives 3 and 4. An annual deliberation puts
    // the first of them in both cells. With the one-semester flag, position 1 or 2 repeats that
    // semester in both cells, and position 3 shows the two.
    const struct {
        const char *deliberation, *mono;
        int position, niveau;
        QStringList cellules;
        bool semestrielle;
    } cas[] = {
        {"N", "N", 0, 1, {"Semestre 1/1", "Semestre 1/1"}, false},
        {"O", "N", 0, 2, {"Semestre 3/3", "Semestre 4/4"}, true},
        {"O", "O", 2, 2, {"Semestre 4/4", "Semestre 4/4"}, true},
        {"N", "O", 1, 1, {"Semestre 1/1", "Semestre 1/1"}, false},
        {"O", "O", 3, 1, {"Semestre 1/1", "Semestre 2/2"}, true},
        // No one-semester flag: both semesters, as the other results windows read it.
        {nullptr, nullptr, 0, 1, {"Semestre 1/1", "Semestre 2/2"}, true},
        // A position that means nothing leaves the cells as they were.
        {"O", "O", 7, 3, {"Semestre 1/1", "Semestre 2/2"}, true},
    };
    // One window serves all the cases, so their order counts: the last one, at level 3, would give
    // semesters 5 and 6, but expects the cells left by the case before it.
    OBilanReleves& f = ouvrirReleves();
    // This is the record the window itself reads. The flags are changed in memory and take effect
    // when selectionnerSemestres is called, with no save.
    const orm::RecordPtr diplome = app->diplomeReference()->valueForKeyPath("toVrelFormationDiplome").value<orm::RecordPtr>();
    for (const auto& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.deliberation, c.mono).arg(c.position).toStdString());
        // A null pointer in the table becomes a null value in the record, which is how the case of
        // missing flags is built.
        diplome->takeValueForKey(c.deliberation ? QVariant(QString::fromLatin1(c.deliberation)) : QVariant(), "fdipDeliberation");
        diplome->takeValueForKey(c.mono ? QVariant(QString::fromLatin1(c.mono)) : QVariant(), "fdipMonoSemestre");
        diplome->takeValueForKey(c.position, "fdipMonoPosition");
        f.myLevel = c.niveau;
        f.selectionnerSemestres();
        EXPECT_EQ(cellules(f), c.cellules);
        EXPECT_EQ(f.deliberation()->text(), c.semestrielle ? "DELIBERATION SEMESTRIELLE" : "DELIBERATION ANNUELLE");
        // The title repeats the first cell without its tag: from "Semestre 4/4", the part before
        // the slash is "Semestre 4".
        EXPECT_EQ(f.titre()->text(), c.cellules.first().section('/', 0, 0));
    }
}

TEST_F(OBilanRelevesTest, RefusalsComeBeforeAnyProcedure)
{
    ouvrirReleves();
    edition().responsabiliteField()->clear();
    alerts.expect("ERREUR", "Pas de Responsabilite a mettre sur le Releve de Notes...");
    EXPECT_TRUE(imprimer().isEmpty());
    edition().responsabiliteField()->setText("Le Président");
    // Blanks alone count as an empty field.
    edition().responsableField()->setText("  ");
    alerts.expect("ERREUR", "Pas de Responsable a mettre sur le Releve de Notes...");
    EXPECT_TRUE(imprimer().isEmpty());
    edition().responsableField()->setText("Jean Durand");
    // The session is still on its default, 1, which the two-column layout cannot take.
    cocher("modMatrix", 2);
    alerts.expect("ERREUR", "On ne peut pas afficher la Session 1 sur 2 colonnes...");
    EXPECT_TRUE(imprimer().isEmpty());
    alerts.verify();
    // A print fills this table through its procedures, so an empty table shows that the three
    // refusals came before them.
    EXPECT_TRUE(travail().isEmpty());
}

TEST_F(OBilanRelevesTest, EachLayoutPrintsTheRewrittenRows)
{
    ouvrirReleves();
    signer();
    // The start of the file name tells which template was used: the layout gives the letter, and
    // paper 1 adds "Entete". Marks are expected in French form, 12.5 printed as "12,50".
    const struct {
        int modele, session, papier;
        const char* fichier;
        QStringList attendus;
    } cas[] = {
        {0, 1, 0, "OBReleveEdition_A_", {"Année universitaire", "2025 / 2026", "ARNAUD", "BERNARD", "UE1 EC1", "RELEVE DE NOTES ET RESULTATS", "Session 1", "12,50"}},
        {1, 2, 0, "OBReleveEdition_B_", {"ARNAUD", "BERNARD", "11,00", "Session 2"}},
        {2, 2, 1, "OBReleveEdition_C_Entete_", {"ARNAUD", "BERNARD", "Session 1", "Session 2", "8,00", "11,00"}},
    };
    for (const auto& c : cas) {
        cocher("modMatrix", c.modele);
        cocher("perMatrix", c.session);
        cocher("papMatrix", c.papier);
        const QString texte = imprimer();
        ASSERT_FALSE(pdf.isEmpty()) << c.fichier;
        EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(QLatin1String(c.fichier))) << pdf.toStdString();
        // Without pdftotext the text cannot be read back. The file name has been checked by then,
        // so the test still covers the choice of template.
        if (sansPdftotext())
            continue;
        for (const QString& a : c.attendus)
            EXPECT_TRUE(contientLesMots(texte, a)) << c.fichier << ": " << a.toStdString() << "\n" << texte.toStdString();
        EXPECT_TRUE(texte.contains("Licence Informatique")) << "the diploma title";
        EXPECT_TRUE(texte.contains("Informatique generale"));
        EXPECT_TRUE(texte.contains("Jean Durand"));
        EXPECT_TRUE(texte.contains("du Semestre 1"));
    }
    // Session 2 shows BERNARD's session-2 element credits; layout A of session 1 loses them.
    cocher("modMatrix", 0);
    cocher("perMatrix", 1);
    imprimer();
    // Keyed by student number, with a later row replacing an earlier one. Each student has one
    // element here, so nothing is lost.
    QMap<int, QString> credits;
    for (const auto& l : edition().lignes())
        credits[l.value("etudNumero").toInt()] = releves::chaine(l.value("imrecPoints1"));
    // Both students were entered with 3 points on the element. ARNAUD keeps them with 12.5, while
    // BERNARD's 8 blanks them in session 1.
    EXPECT_EQ(credits.value(33001), "3");
    EXPECT_EQ(credits.value(33002), "") << "8 on 20 in session 1";
    EXPECT_EQ(edition().lignes().first().value("imrsemMention1").toInt(), 2) << "the code of the mention AB";
}

TEST_F(OBilanRelevesTest, CountryAndLanguageChooseTheTemplateVariant)
{
    // Each reference row is added only if absent, so the test works whether or not the base
    // already holds it, and no duplicate is inserted.
    for (const char* p : {"FR", "GB"})
        if (db->rows(QStringLiteral("SELECT 1 FROM %1 WHERE C_PAYS = ?").arg(db->tableFor("PalstPays")), {p}).isEmpty())
            db->insertRow("PalstPays", {{"cPays", p}, {"llPays", p}});
    for (const auto& [p, l] : {std::pair{"FR", "FR"}, std::pair{"GB", "EN"}})
        if (db->rows(QStringLiteral("SELECT 1 FROM %1 WHERE C_PAYS = ? AND C_LANGUE = ?").arg(db->tableFor("PalstRepartPaysLangue")), {p, l}).isEmpty())
            db->insertRow("PalstRepartPaysLangue", {{"cPays", p}, {"cLangue", l}, {"llLangue", l}});
    db->exec(QStringLiteral("UPDATE %1 SET D_FIN_VAL = NULL WHERE C_PAYS IN ('FR', 'GB')").arg(db->tableFor("PalstPays")));
    ouvrirReleves();
    signer();
    QComboBox* pays = edition().paysCombo();
    EXPECT_EQ(ControlHelpers::recupererValeur(0, pays), "FR");
    EXPECT_EQ(ControlHelpers::recupererValeur(0, edition().langueCombo()), "FR");
    // Changing a QComboBox from code does not emit activated, which Qt keeps for the user's own
    // choice. It is emitted by hand on the next line so that the window reloads the languages of
    // the new country.
    ControlHelpers::selectionnerValeur("GB", pays);
    emit pays->activated(pays->currentIndex());
    ASSERT_GT(edition().langueCombo()->count(), 0);
    EXPECT_EQ(edition().langueCombo()->currentIndex(), 0) << "another country: its first language";
    ControlHelpers::selectionnerValeur("EN", edition().langueCombo());
    const QString texte = imprimer();
    // Country and language are joined in the template name, GB and EN giving "GBEN", whereas the
    // French prints of the other tests carry no such part.
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith("OBReleveEdition_A_GBEN_")) << pdf.toStdString();
    if (!sansPdftotext())
        EXPECT_TRUE(texte.contains("Academic year:"));
}

TEST_F(OBilanRelevesTest, RowsAreTheUsersOwnAndThoseOfAPrintThatFailedGo)
{
    ouvrirReleves();
    signer();
    // Another user prints the same track first, for one student only.
    ASSERT_TRUE(app->superDataBus()->executerProcedure("pLmdInsXreleve0", {{"dlogkey", faculty.autreAgent}, {"fannkey", faculty.anneeCourante},
                                                                          {"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1},
                                                                          {"mrsemkey", mrs1}, {"msemkey", s1}, {"msemordre", 1}, {"bcaletat", 1},
                                                                          {"etudnumero", 33002}, {"cpays", "FR"}, {"clangue", "FR"}, {"mectype", 0}}));
    // Who = 1 sends the typed number: only that student is read back, not the other user's rows.
    cocher("quiMatrix", 1);
    // Typing makes sense for this choice alone, so the field follows the matrix: enabled here,
    // disabled again for the choice 2 further down.
    EXPECT_TRUE(edition().quiField()->isEnabled());
    edition().quiField()->setText("33001");
    imprimer();
    // Numbers are collected without removing repeats, so comparing with a single value also shows
    // that the student has one row.
    QList<int> numeros;
    for (const auto& l : edition().lignes())
        numeros << l.value("etudNumero").toInt();
    EXPECT_EQ(numeros, QList<int>{33001});
    // The two users' rows stand side by side after the print, each under its own key.
    EXPECT_EQ(travail(), (QList<QVariantList>{{faculty.agent, 33001}, {faculty.autreAgent, 33002}}));

    // Who = 2 with session 2: only BERNARD was settled in session 2.
    cocher("quiMatrix", 2);
    EXPECT_FALSE(edition().quiField()->isEnabled());
    cocher("perMatrix", 2);
    imprimer();
    numeros.clear();
    for (const auto& l : edition().lignes())
        numeros << l.value("etudNumero").toInt();
    EXPECT_EQ(numeros, QList<int>{33002});

    // Nothing to print: the alert, and the user's rows go; the other user's stay.
    cocher("quiMatrix", 1);
    edition().quiField()->setText("99999");
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    EXPECT_TRUE(imprimer().isEmpty());
    alerts.verify();
    // The rows of the user's previous print, for 33002, are gone as well. The remaining line
    // belongs to the other user, although it bears the same student number.
    EXPECT_EQ(travail(), (QList<QVariantList>{{faculty.autreAgent, 33002}}));
}

TEST_F(OBilanRelevesTest, OneStudentIsOneNumber)
{
    ouvrirReleves();
    signer();
    // The typed number is used with this choice, so it has to be set before the refusals can be
    // provoked.
    cocher("quiMatrix", 1);
    // Several numbers, or anything that is not a number, are refused before any procedure: none
    // of them is printed in the place of the others.
    for (const char* saisie : {"33001 33002 33003", "33001,33002", "33001;", "DUBOIS", "-33001"}) {
        SCOPED_TRACE(saisie);
        // The cases cover each common separator, a trailing one, a name and a sign. "-33001" is
        // the subtle one: it would convert to an integer, yet it is refused because digits alone
        // are accepted.
        edition().quiField()->setText(QString::fromUtf8(saisie));
        alerts.expect("ERREUR", QString::fromUtf8("Un seul numéro d'étudiant, en chiffres : « %1 » n'en est pas un.").arg(QString::fromUtf8(saisie)));
        EXPECT_TRUE(imprimer().isEmpty());
        alerts.verify();
        EXPECT_TRUE(travail().isEmpty());
    }
    // One number, blanks around it, prints that student.
    edition().quiField()->setText(" 33002 ");
    EXPECT_FALSE(imprimer().isEmpty());
    QList<int> numeros;
    for (const auto& l : edition().lignes())
        numeros << l.value("etudNumero").toInt();
    EXPECT_EQ(numeros, QList<int>{33002});
}

TEST_F(OBilanRelevesTest, APrintThatDoesNotComeOutLeavesNoRows)
{
    // Removes the plain layout B from the test's copies before the window opens. Layout A stays,
    // for the print that must succeed afterwards.
    ASSERT_TRUE(QFile::remove(dir.filePath("templates/OBReleveEdition_B.rpt")));
    ouvrirReleves();
    signer();
    cocher("modMatrix", 1);
    alerts.expect("ERREUR", "Le modèle d'impression OBReleveEdition_B est introuvable.");
    EXPECT_TRUE(imprimer().isEmpty());
    alerts.verify();
    EXPECT_TRUE(travail().isEmpty());
    // The same print on a template that is there keeps its rows for the user.
    cocher("modMatrix", 0);
    imprimer();
    // The refused print left pdf empty, so a path here can come only from the second print.
    EXPECT_FALSE(pdf.isEmpty());
    // One row for each of the two students, who have one element apiece.
    EXPECT_EQ(travail().size(), 2);
}

TEST_F(OBilanRelevesTest, TheDiplomaTitleAndTheNamedValues)
{
    // Update, then insert if the grade is missing: either way grade L ends up with the
    // abbreviation L that the titles below start with.
    db->exec(QStringLiteral("UPDATE %1 SET FGRA_ABREVIATION = 'L' WHERE FGRA_CODE = 'L'").arg(db->tableFor("VrelFormationGrade")));
    if (db->rows(QStringLiteral("SELECT 1 FROM %1 WHERE FGRA_CODE = 'L'").arg(db->tableFor("VrelFormationGrade"))).isEmpty())
        db->insertRow("VrelFormationGrade", {{"fgraCode", "L"}, {"fgraAbreviation", "L"}});
    db->insertRow("VrelFormationGrade", {{"fgraCode", "LICP"}, {"fgraAbreviation", "LP"}});
    // A semester that leads to a diploma year on which the user holds no right keeps its own title.
    db->insertRow("VrelMaquetteSubstitution", {{"fannKey", faculty.anneeCourante}, {"fspnKeyFrom", faculty.speLicenceInfo}, {"fhabNiveauFrom", 1},
                                               {"mrsemKeyFrom", mrs1}, {"fspnKeyTo", faculty.speMasterInfo}, {"fhabNiveauTo", 9}, {"mrsemKeyTo", 0}});
    ouvrirReleves();
    const orm::RecordPtr diplome = app->diplomeReference()->valueForKeyPath("toVrelFormationDiplome").value<orm::RecordPtr>();
    // A title is split before the word "mention", found in any case and written back in small
    // letters, so "Licence MENTION Droit" gives two lines. The level follows the abbreviation, as
    // in "L 1". Grade LICP takes another form: a single line, with a dash after LP and no level.
    const struct {
        const char *libelle, *grade, *titre;
    } cas[] = {
        {"Licence mention Droit", "L", "L 1\nLicence\nmention Droit\nInformatique generale"},
        {"Licence MENTION Droit", "L", "L 1\nLicence\nmention Droit\nInformatique generale"},
        {"Licence Informatique", "L", "L 1\nLicence Informatique\nInformatique generale"},
        {"Licence professionnelle Reseaux", "LICP", "LP - Licence professionnelle Reseaux Informatique generale"},
    };
    for (const auto& c : cas) {
        diplome->takeValueForKey(QString::fromUtf8(c.libelle), "fdipLibelle");
        diplome->takeValueForKey(QString::fromUtf8(c.grade), "fgraCode");
        EXPECT_EQ(edition().construireDiplome(), QString::fromUtf8(c.titre)) << c.libelle;
    }
    // A title of its own for the speciality is printed as it stands.
    db->insertRow("Parametres", {{"paramKey", QStringLiteral("VREL_RELEVE_DIPLOME_%1").arg(faculty.speLicenceInfo)}, {"paramValue", "Licence de test"}});
    // The parameter is inserted after titles have already been built, and is found all the same:
    // it is looked up at each call.
    EXPECT_EQ(edition().construireDiplome(), "Licence de test");

    // Taken with the options as the window opens them, to compare with the values after the clicks
    // below. The map is a copy, so it must be asked for again after each change.
    QVariantMap v = edition().valeursNommees();
    EXPECT_EQ(v.value("lAnnee"), "2025 / 2026");
    EXPECT_EQ(v.value("laPeriode"), "du Semestre 1 ");
    EXPECT_EQ(v.value("laSession"), "1");
    EXPECT_EQ(v.value("lAnnexe"), QString());
    EXPECT_EQ(v.value("leLibelle"), "Moyenne");
    EXPECT_EQ(v.value("laFin"), "e");
    EXPECT_EQ(v.value("leReleve2"), QString());
    EXPECT_FALSE(v.contains("leLogo")) << "no logo anywhere";
    cocher("eleMatrix", 1);
    cocher("relMatrix", 1);
    // The logo is put in place after the first reading, which checked that the value is absent
    // without a file.
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources/Logo.tiff"), dir.filePath("Logo.tiff")));
    v = edition().valeursNommees();
    EXPECT_EQ(v.value("lAnnexe"), "Pour les calculs : (a) Non comptabilisable ; (b) Comptabilisable");
    EXPECT_EQ(v.value("leReleve1"), QString());
    EXPECT_EQ(v.value("leReleve2"), "ATTESTATION DE NOTES");
    EXPECT_TRUE(v.contains("leLogo")) << "plain paper with a logo";
    // The logo file is still there, so it is the paper alone that removes the value.
    cocher("papMatrix", 1);
    EXPECT_FALSE(edition().valeursNommees().contains("leLogo")) << "paper with a printed heading";
}

TEST_F(OBilanRelevesTest, StudentsOfAnEquivalentSemesterPrintWithTheTranscript)
{
    const int an = faculty.anneeCourante;
    // ZOLA is registered without a speciality or a level, and his semester is the common trunk's,
    // so nothing in his own rows leads to the transcript of mrs1.
    const QVariant i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 33009}, {"fannKey", an}, {"adrNom", "ZOLA"}, {"adrPrenom", "Emile"}});
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrsTronc}, {"fannKey", an}, {"imrsemSession1", 14}, {"imrsemEtat", 1}});
    const QVariant mrueTronc = db->rows("SELECT MRUE_KEY FROM VREL_MAQUETTE_REPARTITION_UE WHERE MUE_KEY = ?", {ueTronc}).first().value(0);
    db->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueTronc}, {"fannKey", an}, {"imrueSemestre", 1}, {"imrueEtat", 1}});
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", i}, {"mrecKey", mrecEc1}, {"fannKey", an}, {"mrueKey", mrueTronc}, {"imrecEtat", 1}});
    // This row is the link: it declares the trunk's semester equivalent to mrs1 for the same
    // speciality and level. The print on mrs1 picks ZOLA up through it.
    db->insertRow("VrelMaquetteSubstitution", {{"fannKey", an}, {"fspnKeyFrom", faculty.speLicenceInfo}, {"fhabNiveauFrom", 1}, {"mrsemKeyFrom", mrsTronc},
                                               {"fspnKeyTo", faculty.speLicenceInfo}, {"fhabNiveauTo", 1}, {"mrsemKeyTo", mrs1}});
    ouvrirReleves();
    signer();
    const QString texte = imprimer();
    // Keeps each name once, in order of first appearance, so the comparison checks the order of
    // the students too.
    QStringList noms;
    for (const auto& l : edition().lignes())
        if (!noms.contains(l.value("adrNom").toString()))
            noms << l.value("adrNom").toString();
    EXPECT_EQ(noms, (QStringList{"ARNAUD", "BERNARD", "ZOLA"}));
    if (!sansPdftotext())
        EXPECT_TRUE(texte.contains("ZOLA"));
}

} // namespace


// From here the tests stand outside the unnamed namespace, but the fixture remains visible to them
// within the same source file. This one follows a grid through its whole life: choice of semester,
// opening, saving, a line added from outside, a close refused then accepted, and reopening.
TEST_F(OBilanRelevesTest, TheExtraLinesTabTakesTheWindowsChoiceAndItsOpenGridHoldsIt)
{
    ligneDivers(s1, 1, "STG");
    ligneDivers(s1, 3, "ENG");
    ligneDivers(s2, 1, "AUTRE");
    OBilanReleves& f = ouvrirReleves();
    // The semester chosen in the window reaches the tab: its lines and its students.
    f.semestres()->cellAtRow(1, 0)->click();
    EXPECT_EQ(codesDivers(), QStringList{"1-AUTRE"});
    EXPECT_EQ(grille().myMrsemkey, mrs2);
    f.semestres()->cellAtRow(0, 0)->click();
    EXPECT_EQ(codesDivers(), (QStringList{"1-STG", "3-ENG"}));
    f.onglet()->cellAtRow(0, 1)->click();
    ASSERT_EQ(f.swapView()->contentView(), autre().view());
    ASSERT_EQ(grille().ligneMatrix()->numberOfRows(), 2);
    // A row label is made of the row number counted from 1, the student number and the name, so
    // row index 1 starts with 2.
    EXPECT_EQ(grille().ligneMatrix()->cellAt(1, 0).text(), "2 - 33002 - BERNARD Jean");

    grille().ouvrirButton()->click();
    EXPECT_FALSE(f.semestres()->isEnabled() || f.parcours()->isEnabled() || f.onglet()->isEnabled()) << "the choice cannot change under the grid";
    // Rows are students and columns are levels counted from 0: STG, of level 1, goes in column 0
    // for ARNAUD, and ENG, of level 3, in column 2 for BERNARD.
    taperDansCellule(grille().choixMatrix(), 0, 0, "STG");
    taperDansCellule(grille().choixMatrix(), 1, 2, "ENG");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?", ui::AlertAnswer::Default);
    grille().sauverButton()->click();
    EXPECT_EQ(affectations(), (QList<QVariantList>{{33001, "STG"}, {33002, "ENG"}}));

    // A line added elsewhere reaches the list and the grid through the window.
    ligneDivers(s1, 2, "MEN");
    // The line was written straight to the database, so the window has to be told that the table
    // changed. MEN then takes its place between the others by its level, though added last.
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_DIVERS");
    EXPECT_EQ(codesDivers(), (QStringList{"1-STG", "2-MEN", "3-ENG"}));
    // The open grid accepts the new code without a message, which shows it was refreshed too. The
    // code is left unsaved on purpose for the close that follows.
    taperDansCellule(grille().choixMatrix(), 0, 1, "MEN");
    EXPECT_TRUE(grille().message2TF()->text().isEmpty()) << grille().message2TF()->text().toStdString();

    // Closing the window quits the open grid first, asking about the unsaved code.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", ui::AlertAnswer::Other);
    f.panel()->close();
    EXPECT_TRUE(f.panel()->isVisible()) << "Ne Plus Quitter keeps the grid and the window";
    EXPECT_FALSE(app->isTVEnabled());
    // The other answer leaves without saving: the window closes, and the assignments read below do
    // not include MEN.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", ui::AlertAnswer::Alternate);
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(affectations(), (QList<QVariantList>{{33001, "STG"}, {33002, "ENG"}}));
    alerts.verify();

    // Opened again, the window's choice is free and the grid closed.
    ouvrirReleves();
    // f was taken before the close and is used again here, so the window object must outlive its
    // closing. The lock set by the open grid must not survive it.
    EXPECT_TRUE(f.semestres()->isEnabled() && f.parcours()->isEnabled() && f.onglet()->isEnabled());
    EXPECT_TRUE(grille().ouvrirButton()->isEnabled());
    EXPECT_FALSE(grille().choixMatrix()->isEnabled());
}

TEST_F(OBilanRelevesTest, TranscriptsCarryTheExtraLinesTheCompensationAndTheRank)
{
    const int an = faculty.anneeCourante;
    const QVariant arnaud = valeur("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 33001");
    // The extra lines, like the compensation below, are given to ARNAUD alone and entered before
    // the window opens.
    db->insertRow("VrelInscriptionDivers", {{"idiplNumero", arnaud}, {"mdivKey", ligneDivers(s1, 1, "STG")}});
    db->insertRow("VrelInscriptionDivers", {{"idiplNumero", arnaud}, {"mdivKey", ligneDivers(s1, 3, "ENG")}});
    // The compensation and ARNAUD's result share the level C1. The transcript prints the code of
    // the first with the result of the second, "COMP : Admis".
    db->insertRow("VrelMaquetteCompensation", {{"msemKey", s1}, {"mcomNiveau", "C1"}, {"fannKey", an}, {"mcomCode", "COMP"}, {"mcomFormule", "UE1"},
                                               {"mcomImprimable", 1}});
    db->insertRow("VrelInscriptionCompensation", {{"idiplNumero", arnaud}, {"mrsemKey", mrs1}, {"mcomNiveau", "C1"}, {"fannKey", an},
                                                  {"icomResultat1", "Admis"}, {"icomEtat", 1}});
    ouvrirReleves();
    signer();
    // The rank has to be asked for. The extra lines and the compensation are expected below
    // without any click, being on by default.
    cocher("claMatrix", 1);
    // ARNAUD, 12.5 in session 1, is ahead of BERNARD's 8; BERNARD's 11 of session 2 is not enough.
    const struct {
        int modele, session;
        const char* fichier;
    } cas[] = {{0, 1, "OBReleveEdition_A_"}, {1, 2, "OBReleveEdition_B_"}, {2, 2, "OBReleveEdition_C_"}};
    for (const auto& c : cas) {
        cocher("modMatrix", c.modele);
        cocher("perMatrix", c.session);
        const QString texte = imprimer();
        ASSERT_TRUE(QFileInfo(pdf).fileName().startsWith(QLatin1String(c.fichier))) << pdf.toStdString();
        if (sansPdftotext())
            continue;
        for (const char* a : {"Ligne STG", "Ligne ENG", "COMP : Admis", "Rang : 1 / 2", "Rang : 2 / 2"})
            EXPECT_TRUE(contientLesMots(texte, QString::fromUtf8(a))) << c.fichier << ": " << a << "\n" << texte.toStdString();
    }
    // The options left off print none of them.
    cocher("divMatrix", 0);
    cocher("claMatrix", 0);
    cocher("resMatrix", 0);
    // Layout C and session 2 remain from the last case, so this print differs from the previous
    // one by the three options alone.
    const QString texte = imprimer();
    for (const char* a : {"Ligne STG", "COMP", "Rang"})
        if (!sansPdftotext())
            EXPECT_FALSE(texte.contains(QString::fromUtf8(a))) << a;
}

TEST_F(OBilanRelevesTest, EachStudentHasHisOwnPagesSignatureAndPageNumbers)
{
    // A third student makes a middle page, where text from the one before or the one after would
    // show.
    inscrire(33003, "CHARLES", 1, 14.0, QVariant(), "B", 3, 1, 14.0, QVariant());
    // The town reaches the page in the line "Fait à Norde", checked on each page below.
    parametre("VREL_UNIVERSITE_VILLE", "Norde");
    ouvrirReleves();
    signer();
    const struct {
        int modele, session, papier;
        const char* fichier;
    } cas[] = {{0, 1, 0, "OBReleveEdition_A_"}, {1, 2, 0, "OBReleveEdition_B_"}, {2, 2, 1, "OBReleveEdition_C_Entete_"}};
    const QStringList noms{"ARNAUD", "BERNARD", "CHARLES"};
    for (const auto& c : cas) {
        cocher("modMatrix", c.modele);
        cocher("perMatrix", c.session);
        cocher("papMatrix", c.papier);
        imprimer();
        ASSERT_TRUE(QFileInfo(pdf).fileName().startsWith(QLatin1String(c.fichier))) << pdf.toStdString();
        if (sansPdftotext())
            continue;
        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        // The line end after the 3 matters: without it, 30 pages would match as well.
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\n"))) << c.fichier;
        for (int page = 1; page <= 3; ++page) {
            const QString texte = textePdf(pdf, page);
            // Pages count from 1 and names from 0, so page 2 must contain BERNARD, at index 1, and
            // neither of the others.
            for (int n = 0; n < noms.size(); ++n)
                EXPECT_EQ(texte.contains(noms[n]), n == page - 1) << c.fichier << " page " << page << ": one student\n" << texte.toStdString();
            // "Page 1 / 1" is expected on all three pages: both the number and the total start
            // again with each student.
            for (const char* a : {"Année universitaire", "du Semestre 1", "Fait à Norde", "Le Président de l'Université", "Page 1 / 1"})
                EXPECT_TRUE(contientLesMots(texte, QString::fromUtf8(a))) << c.fichier << " page " << page << ": " << a << "\n" << texte.toStdString();
            EXPECT_EQ(texte.count("Jean Durand"), 1) << "his own signature block";
            EXPECT_LT(texte.indexOf("UE1"), texte.indexOf("Jean Durand")) << "the signature after his rows";
        }
    }
}
