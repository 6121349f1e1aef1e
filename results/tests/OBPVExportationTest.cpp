// The deliberation export: the four layouts of a loaded grid written to the temporary folder in
// Latin-1 and read back, the template opened before the file, the right, the name made safe from
// the diploma's texts, and a file that cannot be written.
#include "ConstantesFixture.h"
#include "HackedMatrix.h"
#include "OBPVExportation.h"
#include "OBPVMatrice.h"

#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace {

// SetUp prepares only the database and the template files. The application and the grid are built
// by charger(), because the spreadsheet preference must be stored before the application starts; a
// test therefore calls charger() before touching the grid.
class OBPVExportationTest : public ConstantesFixture {
public:
    // Receives the exports. It is distinct from the fixture's own folder, where the templates lie,
    // so the tests can tell which folder a file came from.
    QTemporaryDir temp;
    // Records the paths the export asks to open, in order, so the tests can check both the
    // template and the written file.
    ui::RecordingWorkspace workspace;
    std::unique_ptr<OBPVMatrice> grille;
    // Enrolment number of each student by name, filled by SetUp as the students are enrolled.
    QMap<QString, qlonglong> idipl;
    qlonglong ec6 = 0, mrecEc1 = 0, mrecEc6 = 0;
    int an = 0;

    void SetUp() override
    {
        ConstantesFixture::SetUp();
        an = faculty.anneeCourante;
        db->exec(QStringLiteral("UPDATE %1 SET MUE_LIBELLE = 'Programmation' WHERE MUE_KEY = ?").arg(db->tableFor("VrelMaquetteUe")), {ue1});
        // The accented letters of this label are what lets the tests tell Latin-1 from another
        // encoding in the written bytes.
        db->exec(QStringLiteral("UPDATE %1 SET MEC_LIBELLE = 'Algorithmique élémentaire' WHERE MEC_KEY = ?").arg(db->tableFor("VrelMaquetteEc")), {ec1});
        mrecEc1 = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).first().value(0).toLongLong();
        ec6 = db->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC6"}, {"mecLibelle", "Bases"}, {"mecPoints", 3}}).toLongLong();
        // Puts EC6 in the same unit as EC1, with coefficient 2, printed as "2,00" on the
        // coefficients line, and a pass mark of 10 that the retake layout relies on.
        mrecEc6 = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue1}, {"mecKey", ec6}, {"fannKey", an}, {"mrecCoefficient", 2},
                                                              {"mrecNoteObtention", 10}, {"mrecNoteBase", 20}, {"mrecComptabilisable", 1}})
                      .toLongLong();
        // EC1 is examined by two kinds of examination elements in session 1.
        for (const char* type : {"EX1", "EX2"})
            db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", an}, {"eeltCode", type}, {"eentSemestre", 1}, {"eentSession", 1}});
        // Adds the compensation behind the COMP and Points columns at the right of the grid.
        db->insertRow("VrelMaquetteCompensation", {{"msemKey", s1}, {"mcomNiveau", "1"}, {"fannKey", an}, {"mcomCode", "COMP"},
                                                   {"mcomNoteObtention", 10}, {"mcomNoteBase", 20}, {"mcomFormule", "UE1"},
                                                   {"mcomComptabilisable", 1}, {"mcomFinal", 1}});
        // name: semester exemption, follows UE1
        const struct {
            // CARON's exemption code 20 hides him from some layouts, and DUMAS, who does not
            // follow UE1, gives a line whose unit has no results.
            const char* nom;
            int dispense;
            bool ue1;
        } etudiants[] = {{"ARNAUD", 0, true}, {"BERNARD", 0, true}, {"CARON", 20, true}, {"DUMAS", 0, false}};
        int numero = 31000;
        for (const auto& e : etudiants) {
            // The number is incremented before use, so the students get 31001 to 31004, as the
            // expected labels show.
            const qlonglong i = idipl[e.nom] = inscrireAuSemestre1(*db, faculty, ++numero, e.nom, e.dispense);
            if (!e.ue1)
                continue;
            // The first three letters of the name, "ARN" or "BER", serve as the unit's text that
            // layouts 1 and 11 append to its mark after "<###>".
            db->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1},
                                                {"imrueDispense", 0}, {"imrueObtention", QString::fromLatin1(e.nom).left(3)}});
            // Only EC1 receives the text "compl."; EC6 has none, which checks that no "<###>" is
            // appended to a mark without a text.
            for (qlonglong mrec : {mrecEc1, mrecEc6})
                db->insertRow("VrelInscriptionEc", {{"idiplNumero", i}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1},
                                                    {"imrecSemestre", 1}, {"imrecDispense", 0},
                                                    {"imrecObtention", mrec == mrecEc1 ? QStringLiteral("compl.") : QString()}});
        }
        // ARNAUD's examination element marks: a mark, and an absence.
        db->insertRow("VrelInscriptionElt", {{"idiplNumero", idipl["ARNAUD"]}, {"mecKey", ec1}, {"eeltCode", "EX1"}, {"fannKey", an},
                                             {"ierelSemestre", 1}, {"ierelMoyenne", 12.5}, {"ierelAbsence", 0}});
        // An absence without any average: the layout with examination elements must print ABS in
        // the EX2 column.
        db->insertRow("VrelInscriptionElt", {{"idiplNumero", idipl["ARNAUD"]}, {"mecKey", ec1}, {"eeltCode", "EX2"}, {"fannKey", an},
                                             {"ierelSemestre", 1}, {"ierelAbsence", 1}});
        // The templates can stay empty since their opening is merely recorded. Both types exist
        // for each of the four, so the preference alone decides which one is chosen.
        for (int n = 1; n <= 4; ++n)
            for (const char* type : {"txt", "ods"})
                touch(QStringLiteral("%1/Feuille_Bilan_%2.%3").arg(dir.path()).arg(n).arg(QLatin1String(type)));
    }
    void TearDown() override
    {
        grille.reset();
        FacultyApp::TearDown();
    }

    // Creates an empty file, or empties an existing one. A failed assertion leaves this function
    // but not its caller.
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // The application with that spreadsheet preference, the computing licence chosen, the grid of
    // its semester 1 loaded.
    void charger(int tableur = 2)
    {
        // Written before the application is created below, so that the new one starts with this
        // preference: 2 leads to txt files, 1 to ods files.
        db->exec(QStringLiteral("UPDATE %1 SET DPRF_TABLEUR = ?").arg(db->tableFor("VrelDroitPreference")), {tableur});
        auto env = testing_support::testEnvironment(dir.path(), db.get());
        env.temporaryFolder = temp.path();
        // Replaces the application made by the base fixture, so its database connection has to be
        // opened again and the diploma chosen again before the grid is built.
        app = std::make_unique<Superviseur>(env);
        ASSERT_TRUE(app->openAdaptor());
        choisir(1);
        grille = std::make_unique<OBPVMatrice>();
        grille->load();
        grille->loadNotifications();
        ConstantesJury c;
        c.semestre = 1;
        c.msemKey = int(s1);
        c.mrsemKey = int(mrs1);
        c.mparKey = int(general);
        grille->initialiserContexte(faculty.speLicenceInfo, an, 1, c);
        grille->mySemestre = grille->mySemestre2 = 1;
        // The steps run in the order of their numbers and fill the grid; resultats() can find a
        // student's line only once they are done.
        ASSERT_TRUE(grille->validerEtape0());
        grille->validerEtape1();
        grille->validerEtape2();
        grille->validerEtape3();
        grille->validerEtape4();
        grille->validerEtape5();
        grille->validerEtape6();
        grille->validerEtape7();
        // The results as the jury's computations leave them.
        const QString abi = app->abreviationAbsence();
        // Semester cells are given as credits, mention, mark, jury points. Those of the centre are
        // the unit's four cells in the same order, then EC1, EC6, COMP and Points. The export puts
        // the mention first: "30", "AB" comes out as AB then 30. DUMAS is left without results.
        resultats("ARNAUD", {"30", "AB", "12.5", "1"}, {"0.5", "0.25"}, {"6", "P", "12.5", "1", "12.5", "12.5", "Admis", "12.5"});
        resultats("BERNARD", {"0", "Aj", "8", ""}, {"", ""}, {"0", "Aj", "7", "", abi, "14", "", "7"});
        resultats("CARON", {"30", "P", "10", ""}, {"", ""}, {"6", "P", "10", "", "10", "10", "Admis", "10"});
    }
    // Finds a line by a part of its label and returns -1 when no label contains the name.
    int ligne(const char* nom) const
    {
        for (int r = 0; r < grille->ligneMatrix()->numberOfRows(); ++r)
            if (grille->ligneMatrix()->cellAt(r, 0).text().contains(QLatin1String(nom)))
                return r;
        return -1;
    }
    // The semester cells, the bonuses, then the centre's cells other than separators, in order.
    void resultats(const char* nom, const QStringList& semestre, const QStringList& bonus, const QStringList& centre)
    {
        const int r = ligne(nom);
        for (int c = 0; c < 4; ++c)
            grille->diplomeMatrix()->cellAt(r, c).setText(semestre[c]);
        for (int c = 0; c < 2; ++c)
            grille->bonificationMatrix()->cellAt(r, c).setText(bonus[c]);
        // Counts the values used, not the columns, as separators take none. Past the end of the
        // list, value() yields an empty text.
        int k = 0;
        for (int c = 0; c < grille->choixMatrix()->numberOfColumns(); ++c)
            if (grille->colonneMatrix()->cellAt(0, c).tag() != OBPVMatrice::Separateur)
                grille->choixMatrix()->cellAt(r, c).setText(centre.value(k++));
    }
    void choisirFormat(int format)
    {
        // The format is looked up by the data attached to the entry, not by its position in the
        // list, since the formats are numbered 0, 1, 10, 11, 20 and 30.
        QComboBox* p = grille->oconstPanel()->findChild<QComboBox*>("exportPopUp");
        ASSERT_NE(p->findData(format), -1);
        p->setCurrentIndex(p->findData(format));
    }
    // The grid's export button on that format; the bytes of the file it opened last.
    QByteArray exporter(int format)
    {
        choisirFormat(format);
        grille->bouton("exportButton")->click();
        // An export that opened nothing returns no bytes. This tells a refusal only while nothing
        // was opened earlier in the test; after a successful export the previous file would be
        // read again.
        if (workspace.opened().isEmpty())
            return {};
        QFile f(workspace.opened().last());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    static QStringList lignes(const QByteArray& octets) { return QString::fromLatin1(octets).split(QLatin1Char('\n')); }
    // Fields written "a|b|c" for the tabs.
    static QString champs(const char* texte) { return QString::fromUtf8(texte).replace(QLatin1Char('|'), QLatin1Char('\t')); }
};

} // namespace


TEST_F(OBPVExportationTest, EachLayoutIsWrittenInLatin1WithTabsAfterItsTemplateOpens)
{
    // The nine tabs here are the width of the semester part; the coefficients line and the start
    // of each student's line have the same nine, which keeps the columns aligned.
    const char* entete = "2025_L1_LINF_Informatique_generale_Semestre1||Pond.Dip.|Pond.UE||Resultat|Credits|Moyenne|Jury|";
    const struct {
        // The template number follows from the tens of the format: 0 and 1 use template 1, 10 and
        // 11 template 2, 20 template 3 and 30 template 4.
        int format, modele;
        // Null for formats 1 and 11, whose two heading lines are then not compared.
        const char* titres; // line 1 after the semester columns
        const char* coefficients;
        // An empty text means the line is not checked. In format 20 "#" fills the cells of a unit
        // the student follows and X those of one he does not. In format 30 "#" marks what is to
        // retake and X what is not: BERNARD's absence in EC1 gives "#", his 14 in EC6 gives X.
        QStringList lignes; // ARNAUD, BERNARD, CARON, DUMAS; "-" left out
    } cas[] = {
        {0, 1, "|UE1 - Programmation|Credits - (6.00 credits)|Moyenne|Jury|EC1 - (3.00 credits) - Algorithmique élémentaire|EC6 - (3.00 credits) - Bases||COMP|Points",
         "|||2,00||1,00|2,00|||",
         {"|P|6|12,5|1|12,5|12,5||Admis|12,5", "||0|7||ABS|14|||7", "-", "|X|X|X|X|X|X|||"}},
        {1, 1, nullptr, nullptr,
         {"|P|6|12,5<###>ARN|1|12,5<###>compl.|12,5||Admis|12,5", "||0|7<###>BER||ABS<###>compl.|14|||7", "-", "|X|X|X|X|X|X|||"}},
        {10, 2, "|UE1 - Programmation|Credits - (6.00 credits)|Moyenne|Jury|EC1 - (3.00 credits) - Algorithmique élémentaire|EX1|EX2|EC6 - (3.00 credits) - Bases||COMP|Points",
         "|||2,00||1,00|||2,00|||",
         {"|P|6|12,5|1|12,5|12,5|ABS|12,5||Admis|12,5", "||0|7||ABS|X|X|14|||7", "|P|6|10||10|X|X|10||Admis|10", "|X|X|X|X|X|X|X|X|||"}},
        {11, 2, nullptr, nullptr, {"|P|6|12,5<###>ARN|1|12,5<###>compl.|12,5|ABS|12,5||Admis|12,5", "", "", ""}},
        {20, 3, "|UE1 - Programmation|Credits - (6.00 credits)|Moyenne|Jury|EC1 - (3.00 credits) - Algorithmique élémentaire|EC6 - (3.00 credits) - Bases||COMP|Points",
         "|||2,00||1,00|2,00|||",
         {"|P|#|#|#|#|#||Admis|12,5", "||#|#|#|#|#|||7", "|P|#|#|#|#|#||Admis|10", "||X|X|X|X|X|||"}},
        {30, 4, "|Credits - (6.00 credits)|Moyenne|Jury|EC1 - (3.00 credits) - Algorithmique élémentaire|EC6 - (3.00 credits) - Bases||COMP|Points",
         "||2,00||1,00|2,00|||",
         {"|X|X|X|X|X||Admis|12,5", "|#|7||#|X|||7", "|X|X|X|X|X||Admis|10", "|X|X|X|X|X|||"}},
    };
    charger();
    // Semester cells: mention (empty for "Aj"), credits, mark, jury points.
    const QStringList debuts{"1 - 31001 - ARNAUD Jean||0,5|0,25||AB|30|12,5|1|", "2 - 31002 - BERNARD Jean||||||0|8||",
                             "3 - 31003 - CARON Jean|||||P|30|10||", "4 - 31004 - DUMAS Jean|||||||||"};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.format);
        // The recorder keeps the paths of all formats, so each turn measures from the count it
        // found.
        const int avant = int(workspace.opened().size());
        const QByteArray octets = exporter(c.format);
        // Two openings per export, the template at index avant and the written file after it.
        ASSERT_EQ(workspace.opened().size(), avant + 2);
        EXPECT_EQ(workspace.opened()[avant], QStringLiteral("%1/Feuille_Bilan_%2.txt").arg(dir.path()).arg(c.modele));
        const QFileInfo fichier(workspace.opened().last());
        EXPECT_EQ(fichier.absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
        // Only the beginning of the name is compared; what follows "S1_" is left open.
        EXPECT_TRUE(fichier.fileName().startsWith("Bilan_2025_L1_LINF_Informatique_generale_Semestre1_S1_")) << fichier.fileName().toStdString();
        EXPECT_EQ(fichier.suffix(), "txt");
        // In Latin-1 the letter is the single byte E9, whereas UTF-8 would write two bytes and the
        // search would fail.
        EXPECT_TRUE(octets.contains("Algorithmique \xE9l\xE9mentaire")) << "Latin-1, one byte per accented letter";
        EXPECT_TRUE(octets.endsWith("\n\n\n"));
        const QStringList l = lignes(octets);
        if (c.titres) {
            EXPECT_EQ(l.value(0), champs(entete) + champs(c.titres));
            // Each coefficient sits under the mark it weighs: in format 0 the unit's 2,00 is under
            // Moyenne, then 1,00 under EC1 and 2,00 under EC6.
            EXPECT_EQ(l.value(1), QStringLiteral("Coeff.") + QString(9, QLatin1Char('\t')) + champs(c.coefficients));
        }
        for (int i = 0; i < 4; ++i) {
            const QString attendu = c.lignes[i];
            const QString debut = champs(debuts[i].toUtf8().constData());
            // The search uses the label followed by a tab and nothing more, so a line with a wrong
            // cell is still found and the comparison shows the difference.
            const auto trouvee = std::find_if(l.begin(), l.end(), [&](const QString& x) { return x.startsWith(debut.section('\t', 0, 0) + '\t'); });
            if (attendu == "-")
                EXPECT_EQ(trouvee, l.end()) << "a semester exempted with code 20 is not shown";
            else if (!attendu.isEmpty())
                EXPECT_EQ(trouvee == l.end() ? QString() : *trouvee, debut + champs(attendu.toUtf8().constData()));
        }
    }
}

TEST_F(OBPVExportationTest, TheSpreadsheetPreferenceGivesTheTypeAndABaseAbove20TitlesTotal)
{
    charger(1);
    // Set after charger(), which creates the grid. With a base of 30 the titles read Total where
    // the other test has Moyenne, for the semester and for the unit.
    grille->leMaximum = 30.0;
    const QStringList l = lignes(exporter(0));
    ASSERT_EQ(workspace.opened().size(), 2);
    EXPECT_EQ(workspace.opened().first(), dir.path() + "/Feuille_Bilan_1.ods");
    EXPECT_EQ(QFileInfo(workspace.opened().last()).suffix(), "ods");
    EXPECT_TRUE(l.value(0).contains("Resultat\tCredits\tTotal\tJury\t\tUE1 - Programmation\tCredits - (6.00 credits)\tTotal\tJury"));
}

TEST_F(OBPVExportationTest, TheDiplomaTextsCannotLeadTheFileOutOfTheTemporaryFolder)
{
    charger();
    const orm::RecordPtr diplome = app->diplomeReference()->valueForKeyPath("toVrelFormationDiplome").value<orm::RecordPtr>();
    // Changes the record in memory, not the database. The text contains both separators and parent
    // folders, so used as it is in a path it would leave the temporary folder.
    diplome->takeValueForKey(QStringLiteral("LIC/../../SCI"), "fdipAbreviation");
    OBPVExportation& e = *grille->toOBPVExportation();
    // An annual jury over semesters 1 and 2 names no semester.
    const QString chemin = e.exporterMatricesAvecFormat(0, 1, 2, 1, 20);
    ASSERT_FALSE(chemin.isEmpty());
    EXPECT_EQ(QFileInfo(chemin).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    // Each "/" has become "_" while the dots stay: without separators they are ordinary characters
    // of the name. No "Semestre" part appears, the two semesters being different.
    EXPECT_TRUE(QFileInfo(chemin).fileName().startsWith("Bilan_2025_L1_LIC_.._.._SCI_Informatique_generale_S1_")) << chemin.toStdString();
    EXPECT_TRUE(QFileInfo::exists(chemin));
    EXPECT_EQ(e.construireDiplome(), "2025_L1_LIC/../../SCI_Informatique_generale") << "the header keeps the text as it is";
    // When both semesters are equal the diploma text ends with that number, here "_Semestre2".
    e.mySemestre = e.mySemestre2 = 2;
    EXPECT_EQ(e.construireDiplome(), "2025_L1_LIC/../../SCI_Informatique_generale_Semestre2");
}

TEST_F(OBPVExportationTest, WithoutTheRightOrAPlaceToWriteNothingOpens)
{
    charger();
    // Withdrawn after the grid is loaded, so the refusal comes from the export itself.
    retirerDroit("ddipBilan");
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    EXPECT_TRUE(exporter(0).isEmpty());
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());

    // Restores the right, so that the second half can fail only on writing the file.
    app->diplomeReference()->valueForKey("toVrelDroitDiplome").value<orm::RecordPtr>()->takeValueForKey("A", QLatin1String("ddipBilan"));
    // With its folder gone, the export file cannot be created.
    ASSERT_TRUE(QDir(temp.path()).removeRecursively());
    alerts.expect("ERREUR", QString::fromUtf8("Problème lors de l'écriture du fichier."));
    EXPECT_TRUE(exporter(30).isEmpty());
    // The template opens before the export but only after the file has been written, so a failed
    // write leaves both closed.
    EXPECT_TRUE(workspace.opened().isEmpty()) << "neither the template nor a file that is not there";
}

TEST_F(OBPVExportationTest, AnExemptedUnitHasNothingToRetakeAndAFailedElementIsJudgedOnItsPassMark)
{
    charger();
    // The student's first cell in the centre. The assertion that follows makes sure this column
    // belongs to the unit before its colour is changed.
    ui::MatrixCell a = grille->choixMatrix()->cellAt(ligne("BERNARD"), 0);
    ASSERT_EQ(grille->colonneMatrix()->cellAt(0, 0).tag(), OBPVMatrice::ColonneUe);
    // The grid carries the exemption in the background of the unit's cell, so painting it orange
    // is enough for the export to treat the unit as exempted.
    a.setAppearance(a.font(), OBPVMatrice::orange(), a.textColor(), false, false);
    // Returns what follows the ninth tab, that is the line without its semester part, or an empty
    // text when the student has no line.
    const auto bernard = [this](const QByteArray& octets) {
        for (const QString& l : lignes(octets))
            if (l.startsWith(QLatin1String("2 - 31002 - BERNARD Jean\t")))
                return l.section(QLatin1Char('\t'), 9);
        return QString();
    };
    // The exempted unit keeps its "Aj" in the plain layout, whereas the same mention was left out
    // for the unit that was not exempted.
    EXPECT_EQ(bernard(exporter(0)), champs("|Aj|0|7||ABS|14|||7"));
    // All the unit's cells are X, even EC1 where he is absent; the points outside the unit are
    // still printed.
    EXPECT_EQ(bernard(exporter(30)), champs("|X|X|X|X|X|||7"));

    // Not exempted, a failed element is to retake: judged on the element's own pass mark, the
    // student having none of his own.
    a.setAppearance(a.font(), grille->choixMatrix()->cellAt(ligne("ARNAUD"), 0).background(), a.textColor(), false, false);
    // Column 5 is EC6, after the unit's four cells and EC1. Its mark falls from 14 to 7, under the
    // pass mark of 10 given in SetUp, so its X becomes "#".
    grille->choixMatrix()->cellAt(ligne("BERNARD"), 5).setText("7");
    EXPECT_EQ(bernard(exporter(30)), champs("|#|7||#|#|||7"));
}
