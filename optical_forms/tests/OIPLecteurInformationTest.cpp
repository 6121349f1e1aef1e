// The import messages of a mask: listed by name, printed, nothing printed without a message.
#include "FeuillesFixture.h"
#include "OIPLecteurInformation.h"

#include <QDialog>

namespace {

class OIPLecteurInformationTest : public FeuillesFixture {
public:
    // Stays null until ouvrir() has run, so a test inserts its messages first and then opens the
    // panel on them.
    std::unique_ptr<OIPLecteurInformation> panneau;

    // Rows differ only by mask, number, surname, line and text. The first name and the date are
    // shared, so the tests recognise a row by its surname or its text.
    void message(qlonglong ment, int numero, const char* nom, int ligne, const char* texte)
    {
        db->insertRow("VrelMasqueInformation", {{"mentKey", ment}, {"etudNumero", numero}, {"adrNom", nom}, {"adrPrenom", "Jean"},
                                                {"merrLigne", ligne}, {"merrMessage", texte}, {"merrDate", QDateTime::currentDateTime()}});
    }
    // The mask is chosen before the panel is built on the shared group. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    void ouvrir(qlonglong cle)
    {
        choisir(cle);
        panneau = std::make_unique<OIPLecteurInformation>(&masques);
        panneau->load();
        panneau->afficher();
        ASSERT_TRUE(panneau->oconstPanel()->isVisible());
    }
};

TEST_F(OIPLecteurInformationTest, TheMasksMessagesAreListedByNameAndPrinted)
{
    // MARTIN goes in before BLANC, so finding BLANC in row 0 shows that the list is sorted by name
    // and not by insertion.
    message(masque, 1234, "MARTIN", 3, "Parcours inconnu en zone 02");
    message(masque, 1200, "BLANC", 7, "Deux cases cochees en zone 05");
    message(autreMasque, 1300, "AUTRE", 1, "Message d'un autre masque");
    ouvrir(masque);
    EXPECT_FALSE(app->isTVEnabled());
    const auto& lignes = panneau->oconstEOD().displayedObjects();
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0]->valueForKey("adrNom"), "BLANC");
    // Row 1 of the sorted list is MARTIN. Selecting it in the table must move the selection of the
    // display group.
    panneau->oconstTBV()->selectRow(1, false);
    EXPECT_EQ(panneau->oconstEOD().selectedObject()->valueForKey("adrNom"), "MARTIN");

    panneau->imprimerListe();
    ASSERT_EQ(workspace.opened().size(), 1);
    EXPECT_TRUE(QFileInfo(workspace.opened().first()).fileName().startsWith("OIPLecteurInformation_"));
    EXPECT_EQ(panneau->valeurs().value("lAnnee"), "2025 / 2026");
    EXPECT_TRUE(panneau->valeurs().value("laDate").toString().contains(" - "));
    // Reading the PDF's text needs gs. Without that tool the wording goes unchecked, while the
    // file name and the report values above are still tested.
    if (outils({"gs"})) {
        const QString texte = texteDe(workspace.opened().first());
        EXPECT_TRUE(texte.contains("Deux cases cochees en zone 05")) << texte.toStdString();
        EXPECT_TRUE(texte.contains("Parcours inconnu en zone 02"));
        EXPECT_FALSE(texte.contains("autre masque"));
    }
    panneau->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OIPLecteurInformationTest, AMaskWithoutMessagePrintsNothingAndNoMaskOpensNothing)
{
    ouvrir(autreMasque);
    EXPECT_EQ(panneau->oconstEOD().count(), 0);
    panneau->imprimerListe();
    EXPECT_TRUE(workspace.opened().isEmpty());
    panneau->oconstPanel()->close();

    masques.setObjectArray({});
    alerts.expect("IMPOSSIBLE...", "Pas de Masque de selectionne !");
    panneau->afficher();
    EXPECT_FALSE(panneau->oconstPanel()->isVisible());
}

} // namespace
