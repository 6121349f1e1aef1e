// The sheets panel: the students offered by the choice, the sheets printed for chosen students
// and anonymous ones with their bar codes read back from the page (an eight-digit student's
// loaded back as a wish), the anonymous numbers and their limit, the print as one action with
// its right, and the help grid.
#include "CodeBarreControleur.h"
#include "FeuillesFixture.h"
#include "OIPLecteurEdition.h"
#include "OIPLecteurImport.h"
#include "ReglesFeuilles.h"
#include "documents/Code128.h"
#include "ui/Matrix.h"

#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>

using ui::AlertAnswer;

namespace {

class OIPLecteurEditionTest : public FeuillesFixture {
public:
    std::unique_ptr<OIPLecteurEdition> panneau;

    void ouvrir(qlonglong cle = 0)
    {
        choisir(cle ? cle : masque);
        panneau = std::make_unique<OIPLecteurEdition>(&masques);
        panneau->load();
        panneau->afficher();
        ASSERT_TRUE(panneau->oconstPanel()->isVisible());
    }
    void choix(int tag)
    {
        for (int c = 0; c < panneau->choixMatrix()->numberOfColumns(); ++c)
            if (ui::Matrix::tag(panneau->choixMatrix()->cellAtRow(0, c)) == tag)
                panneau->choixMatrix()->selectCellAtRow(0, c);
        panneau->changerSelection();
    }
    QStringList noms()
    {
        QStringList out;
        for (const auto& r : panneau->etudiantEOD().displayedObjects())
            out << r->valueForKey("adrNom").toString();
        return out;
    }
    // The rows of the table, as the user clicks them.
    void selectionner(const QList<int>& lignes) { panneau->etudiantTBV()->selectRowIndexes(lignes, false); }
    void imprimer(const QString& anonymes, int selectionnes)
    {
        panneau->nbAnonymes()->setText(anonymes);
        alerts.expect("ATTENTION", QString("Est-ce bien %1 Selectionne(s) et %2 Anonyme(s) ?").arg(selectionnes).arg(anonymes));
        panneau->imprimerListe();
    }
    QStringList numeros()
    {
        QStringList out;
        for (const auto& l : panneau->lignesImprimees())
            out << l.value("etudNumero").toString();
        return out;
    }
    int edites() { return compter("SELECT COUNT(*) FROM VREL_MASQUE_EDITION"); }
};

TEST_F(OIPLecteurEditionTest, TheChoiceOffersTheStudentsNotYetPrintedThosePrintedOrAllOfTheLevel)
{
    ouvrir();
    EXPECT_FALSE(app->isTVEnabled()) << "the panel holds the application";
    EXPECT_EQ(noms(), (QStringList{"ARNAUD", "BERNARD", "CARON"})) << "by name; not the other level nor the other speciality";
    choix(2);
    EXPECT_TRUE(noms().isEmpty());
    selectionner({});
    choix(0);
    EXPECT_EQ(noms().size(), 3);
    panneau->selectionnerTous();
    EXPECT_EQ(panneau->nbSelectionnes()->text(), "3");
    selectionner({0, 2});
    EXPECT_EQ(panneau->nbSelectionnes()->text(), "2");
    // The close box gives the application back.
    panneau->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OIPLecteurEditionTest, TwoChosenStudentsAndTwoAnonymousSheetsReadBackFromThePageAsTheirBarCodes)
{
    ouvrir();
    selectionner({0, 2}); // ARNAUD and CARON
    imprimer("2", 2);
    ASSERT_EQ(workspace.opened().size(), 1);
    const QString eps = workspace.opened().first();
    EXPECT_TRUE(QFileInfo(eps).fileName().startsWith("OIPLecteurEditionListe_"));
    // Students first by name, then the anonymous sheets counting down from the year's first number.
    EXPECT_EQ(numeros(), (QStringList{"1234", "10077", "999999", "999998"}));
    QStringList textes;
    for (const auto& l : panneau->lignesImprimees()) {
        const QString attendu = feuilles::texteCodeBarre(l.value("etudNumero").toLongLong(), faculty.speLicenceInfo, "1");
        EXPECT_EQ(l.value("etudCode").toString(), attendu);
        documents::code128::Drawing d;
        ASSERT_TRUE(documents::code128::drawingFromEps(l.value("etudCB").toByteArray(), &d));
        EXPECT_EQ(d.text, attendu);
        EXPECT_EQ(d.caption, QString());
        EXPECT_EQ(d.position, 3);
        EXPECT_NEAR(d.pitch, 0.02, 1e-6);
        textes << attendu;
    }
    EXPECT_EQ(textes.first(), QString("001234-%1-1").arg(faculty.speLicenceInfo, 3, 10, QChar('0')));
    EXPECT_EQ(panneau->lignesImprimees()[2].value("adrNom"), "...");
    EXPECT_EQ(panneau->valeurs().value("leLibelle0"), "Voeux du semestre 1");
    EXPECT_EQ(panneau->valeurs().value("lAnnee"), "2025 / 2026");

    // The recorded print: the two students are printed, the numbers reserved, the action audited.
    EXPECT_EQ(edites(), 2);
    EXPECT_EQ(compter("SELECT MANO_DERNIER FROM VREL_MASQUE_ANONYME WHERE FANN_KEY = 2025"), 999998);
    EXPECT_EQ(audits(), QStringList{"IMPRIMER VREL_MASQUE_EDITION"});
    EXPECT_EQ(noms(), QStringList{"BERNARD"}) << "those printed leave the list of those not yet printed";
    choix(2);
    EXPECT_EQ(noms(), (QStringList{"ARNAUD", "CARON"}));

    // Each sheet is a page; a bar-code reader gives back the texts.
    if (!outils({"gs", "zbarimg"}))
        GTEST_SKIP() << "needs Ghostscript (gs) and zbarimg (zbar-tools)";
    QTemporaryDir pages;
    QProcess gs;
    gs.start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray", "-r200", "-sOutputFile=" + pages.filePath("p%d.png"), eps});
    ASSERT_TRUE(gs.waitForFinished(120000) && gs.exitCode() == 0) << gs.readAllStandardError().toStdString();
    const QStringList images = QDir(pages.path()).entryList({"p*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(images.size(), 4);
    QStringList lus;
    for (const QString& image : images) {
        QProcess zbar;
        zbar.start("zbarimg", {"-q", "--raw", "-Sdisable", "-Scode128.enable", pages.filePath(image)});
        ASSERT_TRUE(zbar.waitForFinished(60000));
        const QStringList l = QString::fromLatin1(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(l.size(), 1) << image.toStdString();
        lus << l;
    }
    lus.sort();
    textes.sort();
    EXPECT_EQ(lus, textes);
}

TEST_F(OIPLecteurEditionTest, AnEmptyCountDoesNothingAndACountThatIsNoWholeNumberIsRefused)
{
    ouvrir();
    selectionner({0});
    panneau->nbAnonymes()->setText("  ");
    panneau->imprimerListe();
    for (const char* faux : {"abc", "-1", "2,5", "99999999999"}) {
        panneau->nbAnonymes()->setText(faux);
        alerts.expect("ERREUR", "Le nombre de feuilles anonymes doit etre un entier positif ou nul !");
        panneau->imprimerListe();
    }
    // "NON" to the question prints nothing either.
    panneau->nbAnonymes()->setText("1");
    alerts.expect("ATTENTION", "Est-ce bien 1 Selectionne(s) et 1 Anonyme(s) ?", AlertAnswer::Alternate);
    panneau->imprimerListe();
    EXPECT_TRUE(workspace.opened().isEmpty());
    EXPECT_EQ(edites(), 0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MASQUE_ANONYME"), 0);

    // No student and no anonymous sheet: the chain "$" and an empty document.
    selectionner({});
    imprimer("0", 0);
    EXPECT_EQ(workspace.opened().size(), 1);
    EXPECT_TRUE(panneau->lignesImprimees().isEmpty());
    EXPECT_EQ(edites(), 0);
}

// A student of eight digits, as the numbers this program imports are: his sheet is printed with
// his number whole, and the code its bar code carries, read back by the reader, loads his wish.
TEST_F(OIPLecteurEditionTest, AnEightDigitStudentsSheetIsReadBackAndItsWishLoaded)
{
    const qlonglong huit = inscrit(21000001, "HUIT", "Hugo");
    ouvrir();
    ASSERT_EQ(noms(), (QStringList{"ARNAUD", "BERNARD", "CARON", "HUIT"}));
    selectionner({3});
    imprimer("0", 1);
    ASSERT_EQ(panneau->lignesImprimees().size(), 1);
    documents::code128::Drawing d;
    ASSERT_TRUE(documents::code128::drawingFromEps(panneau->lignesImprimees().first().value("etudCB").toByteArray(), &d));
    EXPECT_EQ(d.text, QString("21000001-%1-1").arg(faculty.speLicenceInfo, 3, 10, QChar('0')));

    // The reader's line: the code read, then zone 1 marked "1".
    OIPLecteurImport import(&masques);
    import.load();
    import.myPrimaryKey = masque;
    const QString choix = QString(4, '1') + QString(236, '0');
    import.traiterContenu(d.text.toLatin1() + '\t' + "1___" + QByteArray(236, '_') + "\n", choix, 1);
    EXPECT_EQ(db->rows("SELECT IDIPL_NUMERO, ETUD_NUMERO, MVOE_ZONE, MVOE_MARQUE FROM VREL_MASQUE_VOEUX WHERE MENT_KEY = ?", {masque}),
              (QList<QVariantList>{{huit, 21000001, 1, "1"}}));
    EXPECT_EQ(audits().last(), "INTEGRER VREL_MASQUE_VOEUX");
}

// The numbers never reach 0: a run that would go below 1 is refused and nothing of the print
// stays, neither the students recorded as printed nor the numbers.
TEST_F(OIPLecteurEditionTest, AnonymousNumbersCountDownAndARunBelowOneStopsThePrint)
{
    db->insertRow("VrelMasqueAnonyme", {{"fannKey", 2025}, {"manoDernier", 4}});
    ouvrir();
    selectionner({1});
    panneau->nbAnonymes()->setText("4");
    alerts.expect("ATTENTION", "Est-ce bien 1 Selectionne(s) et 4 Anonyme(s) ?");
    alerts.expect("ERREUR...");
    panneau->imprimerListe();
    EXPECT_TRUE(alerts.seen().last().message.contains("numeros anonymes")) << alerts.seen().last().message.toStdString();
    EXPECT_TRUE(workspace.opened().isEmpty());
    EXPECT_EQ(edites(), 0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MASQUE_FEUILLE_OPTIQUE"), 0);
    EXPECT_EQ(compter("SELECT MANO_DERNIER FROM VREL_MASQUE_ANONYME"), 4);
    EXPECT_TRUE(audits().isEmpty());

    // Three are left: 3, 2, 1.
    imprimer("3", 1);
    EXPECT_EQ(numeros(), (QStringList{"20055", "3", "2", "1"}));
    EXPECT_EQ(compter("SELECT MANO_DERNIER FROM VREL_MASQUE_ANONYME"), 1);
    EXPECT_EQ(edites(), 1);
}

// A failed function stops the print after the data bus's alert: no sheet numbered 0, and the
// procedure's work is undone with it.
TEST_F(OIPLecteurEditionTest, AFailedFirstNumberStopsThePrintAndUndoesTheProcedure)
{
    ouvrir();
    db->exec("DROP TABLE VREL_MASQUE_ANONYME");
    selectionner({0, 1});
    panneau->nbAnonymes()->setText("2");
    alerts.expect("ATTENTION", "Est-ce bien 2 Selectionne(s) et 2 Anonyme(s) ?");
    alerts.expect("ERREUR...");
    panneau->imprimerListe();
    EXPECT_TRUE(workspace.opened().isEmpty());
    EXPECT_EQ(edites(), 0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MASQUE_FEUILLE_OPTIQUE"), 0);
    EXPECT_TRUE(audits().isEmpty());
}

// The right is read when the print runs, after the question: withdrawn meanwhile, nothing is written.
TEST_F(OIPLecteurEditionTest, ThePrintChecksItsRightWhenItRuns)
{
    ouvrir();
    selectionner({0});
    panneau->nbAnonymes()->setText("1");
    alerts.expect("ATTENTION", "Est-ce bien 1 Selectionne(s) et 1 Anonyme(s) ?").whileShown([&] {
        app->diplomeReference()->valueForKeyPath("toVrelDroitDiplome").value<orm::RecordPtr>()->takeValueForKey("N", "ddipIpedagogiques");
    });
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    panneau->imprimerListe();
    EXPECT_TRUE(workspace.opened().isEmpty());
    EXPECT_EQ(edites(), 0);
    // Without the right the question is not even asked.
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    panneau->imprimerListe();
}

// Another user's work rows stay his: the sheets are the user's own rows only.
TEST_F(OIPLecteurEditionTest, TheSheetsAreReadByTheUsersKeyOnly)
{
    db->insertRow("VrelMasqueFeuilleOptique", {{"dlogKey", faculty.autreAgent}, {"mentKey", masque}, {"idiplNumero", caron}, {"etudNumero", 10077},
                                               {"adrNom", "CARON"}, {"adrPrenom", "Chloe"}, {"fspnKey", faculty.speLicenceInfo},
                                               {"idiplAnneeSuivie", 1}, {"msemOrdre", 1}});
    ouvrir();
    selectionner({0});
    imprimer("0", 1);
    EXPECT_EQ(numeros(), QStringList{"1234"});
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MASQUE_FEUILLE_OPTIQUE WHERE DLOG_KEY = ?", {faculty.autreAgent}), 1);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MASQUE_FEUILLE_OPTIQUE WHERE DLOG_KEY = ?", {faculty.agent}), 1);
}

TEST_F(OIPLecteurEditionTest, TheHelpGridPrintsTheMasksZonesWithTheirTracksAndElements)
{
    const QVariant parcours = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "P-INFO"}, {"mparLibelle", "Informatique"}});
    const QVariant bloc = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 1}});
    const QVariant mrsem = db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", parcours}, {"msemKey", bloc}, {"fannKey", 2025}});
    const QVariant ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "OPT1"}, {"mecLibelle", "Option robotique"}});
    const QVariant ue = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "UE1"}});
    const QVariant mrec = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", 2025}});
    db->insertRow("VrelMasqueMatrice", {{"mentKey", masque}, {"mmatLigne", 2}, {"mmatColonne", 1}, {"mmatValeur", mrec}, {"mmatType", "EC"}});
    db->insertRow("VrelMasqueMatrice", {{"mentKey", masque}, {"mmatLigne", 1}, {"mmatColonne", 3}, {"mmatValeur", mrsem}, {"mmatType", "PA"}});
    db->insertRow("VrelMasqueMatrice", {{"mentKey", autreMasque}, {"mmatLigne", 1}, {"mmatColonne", 1}, {"mmatValeur", mrsem}, {"mmatType", "PA"}});
    ouvrir();
    const auto lignes = panneau->construireGrille();
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0]->valueForKey("aideCode"), "P-INFO");
    EXPECT_EQ(lignes[1]->valueForKey("aideLibelle"), "Option robotique");
    panneau->imprimerGrille();
    ASSERT_EQ(workspace.opened().size(), 1);
    EXPECT_TRUE(QFileInfo(workspace.opened().first()).fileName().startsWith("OIPLecteurEditionGrille_"));
    if (outils({"gs"})) {
        const QString texte = texteDe(workspace.opened().first());
        for (const char* attendu : {"Voeux du semestre 1", "01/09/2025", "P-INFO", "Option robotique", "2025 / 2026"})
            EXPECT_TRUE(texte.contains(attendu)) << attendu << "\n" << texte.toStdString();
    }
    // No mask selected in the window's list.
    masques.clearSelection();
    alerts.expect("PROBLEME ...", "Vous devez selectionner un MASQUE !");
    panneau->imprimerGrille();
    alerts.expect("IMPOSSIBLE...", "Pas de Masque de selectionne !");
    panneau->afficher();
}

// The panel's own guard under the database's: a run is refused before it would number a sheet 0.
TEST(NumerosAnonymes, CountDownFromTheFirstNumberAndNeverBelowOne)
{
    const struct {
        int premier, nombre;
        std::optional<QList<int>> attendu;
    } cas[] = {
        {5000, 3, QList<int>{5000, 4999, 4998}}, {3, 3, QList<int>{3, 2, 1}}, {2, 3, std::nullopt},
        {0, 1, std::nullopt},                     {0, 0, QList<int>{}},        {7, -1, std::nullopt},
    };
    for (const auto& c : cas)
        EXPECT_EQ(feuilles::numerosAnonymes(c.premier, c.nombre), c.attendu) << c.premier << " " << c.nombre;
    EXPECT_EQ(feuilles::texteCodeBarre(4998, 56, "3"), "004998-056-3");
    EXPECT_EQ(feuilles::texteCodeBarre(1234567, 1056, "3"), "1234567-1056-3") << "wider numbers are written whole";
}

} // namespace
