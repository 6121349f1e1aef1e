// The student file of the students tab, on the small faculty's student with a full file.
#include "ui_F1_Historiser.h"
#include "ui_F1_Identifier.h"
#include "ui_F1_Recuperer.h"
#include "ui_Fiche1.h"
#include "EtudiantsFixture.h"

#include "F1_Historiser.h"
#include "F1_Identifier.h"
#include "F1_Recuperer.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Opens the file panel on a student whose complete file is loaded beforehand. The panel is looked
// up through fiche() at each call, and a year is chosen by finding its place in the displayed
// list, not by a fixed row number.
class F1_HistoriserTest : public EtudiantsFixture {
public:
    testing_support::DossierEtudiant dossier;

    void SetUp() override
    {
        EtudiantsFixture::SetUp();
        // Needs the db and the faculty that the base SetUp prepares. The numbers it returns are
        // the ones to use for linking further rows, such as the photo, to this student.
        dossier = testing_support::loadStudentFile(*db, faculty);
    }

    F1_Historiser& panneau() { return *fiche().toHistoriser(); }
    Ui::F1_Historiser& u() { return *panneau().ui(); }

    // Reads the displayed objects in their displayed order, so that a position in the result is
    // also a row number of the table.
    QStringList annees()
    {
        QStringList out;
        for (const auto& r : panneau().rechercheEOD().displayedObjects())
            out << r->valueForKey("histAnneeScol").toString();
        return out;
    }
    void choisirAnnee(int annee)
    {
        // indexOf gives -1 for a year that is not shown; the assertion then stops before that
        // value reaches selectRow. It only leaves this helper: the calling test goes on, already
        // marked as failed.
        const int row = int(annees().indexOf(QString::number(annee)));
        ASSERT_GE(row, 0) << annee;
        u().rechercheTBV->selectRow(row, false);
    }
};

// Builds a small but decodable picture in memory, so the test depends on no image file. The format
// has to be named, since a buffer has no file extension from which Qt could deduce it.
QByteArray photoPng()
{
    QImage image(8, 10, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

TEST_F(F1_HistoriserTest, TheFileShowsTheStudentHerHistoryAndTheCreditsOfTheChosenYear)
{
    // Both the photo option and the photo itself are in the database before start(), so the
    // application finds them when the file is opened.
    db->exec(QStringLiteral("UPDATE %1 SET PARAM_VALUE = 'OUI' WHERE PARAM_KEY = 'VREL_CONSTANTE_PHOTO'").arg(db->tableFor("Parametres")));
    db->insertRow("PalstPhotosEtudiants", {{"noIndividu", dossier.noIndividu}, {"datasPhoto", photoPng()}});
    // The label is read from the table instead of being written here, so the test holds whatever
    // spelling the reference data uses for the country.
    const QString france = db->rows(QStringLiteral("SELECT LL_PAYS FROM %1 WHERE C_PAYS = 'FR'").arg(db->tableFor("PalstPays"))).first().first().toString();
    start();
    choisirLicenceInfo(2);
    selectionner("MARTIN");
    fiche().ui()->f1Historiser->click();

    ASSERT_TRUE(panneau().recPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled()) << "the main window is frozen while the file is open";
    EXPECT_FALSE(fiche().ui()->f1Historiser->isEnabled());

    const std::pair<QLineEdit*, QString> attendus[] = {
        {u().etudNumero, "21001234"},       {u().etudNom, "MARTIN"},           {u().etudPrenom, "Alice"},
        {u().etudCivilite, "MME"},          {u().etudMariee, "DURAND"},        {u().etudNaisDate, "15/04/2003"},
        {u().etudNaisVille, "Rennes"},      {u().etudNaisCDpt, "035"},         {u().etudNaisLDpt, "Ille-et-Vilaine"},
        {u().etudNaisPays, france},         {u().etudAdrpLigne1, "12 rue des Lilas"}, {u().etudAdrpLigne2, "Bat. B"},
        {u().etudAdrpCp, "35000"},          {u().etudAdrpVille, "RENNES"},     {u().etudAdrpPays, france},
        {u().etudAdrsLigne1, "3 place du Marche"}, {u().etudAdrsLigne2, ""},   {u().etudAdrsCp, "29200"},
        {u().etudAdrsVille, "BREST"},       {u().etudAdrsTel, "06 11 22 33 44"}};
    // The widget's object name goes into the message because all the fields share this one
    // assertion.
    for (const auto& [champ, valeur] : attendus)
        EXPECT_EQ(champ->text(), valeur) << champ->objectName().toStdString();
    // Two numbers for the parents: the first the fetch gives.
    EXPECT_TRUE(u().etudAdrpTel->text() == "02 99 00 00 01" || u().etudAdrpTel->text() == "02 99 00 00 02") << u().etudAdrpTel->text().toStdString();
    EXPECT_FALSE(u().photoView->pixmap().isNull()) << "the photo of her person number";

    // Up to the current year, the most recent first; no credit before a row is chosen.
    EXPECT_EQ(annees(), (QStringList{"2025", "2024", "2023", "2022"}));
    EXPECT_EQ(u().etudCredits->text(), "0");
    // The years are chosen in turn without reopening the panel: 60, then 45, then 0. A total that
    // added up across choices, or was not reset, would fail at the second or third step.
    choisirAnnee(2024);
    EXPECT_EQ(u().etudCredits->text(), "60");
    EXPECT_EQ(panneau().semestreEOD().count(), 2);
    choisirAnnee(2023);
    EXPECT_EQ(u().etudCredits->text(), "45");
    // A year with no semester here and a year of another establishment: 0.
    choisirAnnee(2025);
    EXPECT_EQ(u().etudCredits->text(), "0");
    choisirAnnee(2022);
    EXPECT_EQ(u().etudCredits->text(), "0");
    EXPECT_EQ(panneau().semestreEOD().count(), 0);

    // A status is coloured as in the tab: the 2023 registration ended in a departure ("1").
    const int depart = int(annees().indexOf("2023"));
    // Row 0 is 2025, so the 2023 row, at index 2, is read while it is not the selected one.
    u().rechercheTBV->selectRow(0, false);
    EXPECT_EQ(u().rechercheTBV->appearanceForCell(depart, 0).backgroundColor, QColor(Qt::cyan));

    // Closes the dialog itself rather than through a button of the panel; the frozen window and
    // the disabled button checked above must both be restored.
    panneau().recPanel()->close();
    EXPECT_FALSE(panneau().recPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_TRUE(fiche().ui()->f1Historiser->isEnabled());
}

TEST_F(F1_HistoriserTest, AnUnidentifiedOrMissingStudentNeverOpensTheFile)
{
    inscrire("INCONNU", "X", faculty.speLicenceInfo, 2, {}, 2025, "9");
    start();
    choisirLicenceInfo(2);
    // Two ways to have no known student get the same alert: nothing selected at first, then a
    // registration of type "9".
    alerts.expect("PROBLEME...", "Il faut selectionner un Etudiant connu !");
    fiche().ui()->f1Historiser->click();
    selectionner("INCONNU");
    alerts.expect("PROBLEME...", "Il faut selectionner un Etudiant connu !");
    fiche().ui()->f1Historiser->click();
    EXPECT_FALSE(panneau().recPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(alerts.pending(), 0);
}

// Each panel of the tab gives the main window back whichever way it is closed.
TEST_F(F1_HistoriserTest, EveryPanelGivesTheMainWindowBackHoweverItCloses)
{
    inscrire("INCONNU", "X", faculty.speLicenceInfo, 1, {}, 2025, "9");
    inscrire("BERNARD", "Paul", faculty.speLicenceMath, 1);
    inscrire("DUPONT", "Jean", faculty.speLicenceInfo, 1);
    start();
    choisirLicenceInfo(1);
    // Ties each panel to the button that opens it and to a row it accepts: identification needs an
    // unidentified student, the file a known one.
    struct Panneau {
        const char* nom;
        QPushButton* bouton;
        QDialog* panel;
        const char* ligne;
    };
    auto* t = fiche().ui();
    // These pointers belong to the running application and stay valid only because this test never
    // resets it.
    const Panneau panneaux[] = {{"file", t->f1Historiser, fiche().toHistoriser()->recPanel(), "DUPONT"},
                                {"identification", t->f1Identifier, fiche().toIdentifier()->recPanel(), "INCONNU"},
                                {"take-over", t->f1Recuperer, fiche().toRecuperer()->recPanel(), "DUPONT"}};
    // In Qt, Escape and reject() hide a dialog without sending it a close event, so a restoration
    // done only in closeEvent would pass the first way and fail the other two.
    const std::function<void(QDialog*)> fermetures[] = {[](QDialog* d) { d->close(); },
                                                        [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
                                                        [](QDialog* d) { d->reject(); }};
    for (const Panneau& p : panneaux)
        for (const auto& fermer : fermetures) {
            SCOPED_TRACE(p.nom);
            // The row has to be selected before the click, as the table refuses a change of
            // selection while a panel is open. Each of the nine rounds therefore also depends on
            // the previous panel having released the tab.
            selectionner(p.ligne);
            p.bouton->click();
            ASSERT_TRUE(p.panel->isVisible());
            EXPECT_FALSE(app->isTVEnabled());
            EXPECT_FALSE(fiche().selectionShouldChangeInTableView(table()));
            fermer(p.panel);
            EXPECT_FALSE(p.panel->isVisible());
            EXPECT_TRUE(app->isTVEnabled());
            EXPECT_TRUE(p.bouton->isEnabled());
            EXPECT_TRUE(fiche().selectionShouldChangeInTableView(table()));
        }
}

} // namespace
