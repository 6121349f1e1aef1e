// Identification of an unidentified registration of the computing licence's second level: the
// known student is the small faculty's MARTIN Alice.
#include "ui_F1_Identifier.h"
#include "ui_Fiche1.h"
#include "EtudiantsFixture.h"

#include "F1_Identifier.h"

#include <QDialog>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

// Prepares the two registrations to merge, the unidentified one and MARTIN's, with items they
// share and items only the first holds. The helpers open the panel, search, choose a row and
// describe the tables in a form that does not depend on generated keys.
class F1_IdentifierTest : public EtudiantsFixture {
public:
    testing_support::DossierEtudiant dossier;
    // inconnu is the key of the registration, used in the inscription tables; inconnuNumero is the
    // student's number, used by the search and the audit. The two are not interchangeable.
    qlonglong inconnu = 0, inconnuNumero = 0, bloc1 = 0, bloc2 = 0;

    void SetUp() override
    {
        EtudiantsFixture::SetUp();
        dossier = testing_support::loadStudentFile(*db, faculty);
        inconnu = inscrire("INCONNU", "X", faculty.speLicenceInfo, 2, {}, 2025, "9");
        // etudiant holds the number of the last student registered, so it has to be read before
        // the next call to inscrire().
        inconnuNumero = etudiant;
        // The unidentified student was registered to two semesters and two elements, exempted
        // from both; MARTIN holds the first semester, with her credits, and the first element
        // already.
        const auto bloc = [&](int ordre) {
            // Creates a semester and its place in the path for 2025, and returns the key of that
            // place: it is this key, not the semester's, that the registrations refer to.
            const QVariant s = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", ordre}});
            return db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", dossier.parcoursInfo}, {"msemKey", s}, {"fannKey", 2025}}).toLongLong();
        };
        bloc1 = bloc(3);
        bloc2 = bloc(4);
        // In bloc1 the unidentified registration has no credits while MARTIN has 12, so the two do
        // not conflict. bloc2, with its 30 credits, belongs to the unidentified registration
        // alone.
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", inconnu}, {"mrsemKey", bloc1}, {"fannKey", 2025}});
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", inconnu}, {"mrsemKey", bloc2}, {"fannKey", 2025}, {"imrsemPoints", 30}});
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", dossier.idiplCourant}, {"mrsemKey", bloc1}, {"fannKey", 2025}, {"imrsemPoints", 12}});
        for (int ec : {501, 502})
            db->insertRow("VrelInscriptionEc", {{"idiplNumero", inconnu}, {"mrecKey", ec}, {"fannKey", 2025}, {"imrecDispense", 9}});
        // Element 501 is held on both sides with different exemptions, 0 here and 9 on the
        // unidentified registration; 502 is the one MARTIN lacks.
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", dossier.idiplCourant}, {"mrecKey", 501}, {"fannKey", 2025}, {"imrecDispense", 0}});
    }

    F1_Identifier& panneau() { return *fiche().toIdentifier(); }
    Ui::F1_Identifier& u() { return *panneau().ui(); }

    // Starts the application and fills the tab, so rows that a test wants listed must be inserted
    // before this call.
    void ouvrir()
    {
        start();
        choisirLicenceInfo(2);
        selectionner("INCONNU");
        fiche().ui()->f1Identifier->click();
        ASSERT_TRUE(panneau().recPanel()->isVisible());
    }
    // Both fields are written each time, so an empty argument wipes the criterion of the previous
    // search. A number left behind would win over the name.
    void chercher(const QString& numero, const QString& nom)
    {
        u().recNumero->setText(numero);
        u().recNom->setText(nom);
        u().recRechercher->click();
    }
    QStringList trouves()
    {
        QStringList out;
        for (const auto& r : panneau().rechercheEOD().displayedObjects())
            out << r->valueForKey("adrNom").toString();
        return out;
    }
    // Searches by number and chooses the first row found.
    void choisir(qlonglong numero)
    {
        // Takes a student's number, not the key of a registration. The name is left empty and the
        // search has to find something before row 0 can be selected.
        chercher(QString::number(numero), {});
        ASSERT_FALSE(trouves().isEmpty());
        u().rechercheTBV->selectRow(0, false);
    }
    // Describes a table as "owner:key" lines sorted by registration, then key, so two snapshots
    // can be compared and expected values written by hand. The table and column names are put into
    // the text because SQL cannot bind them as parameters.
    QStringList lignes(const char* table, const char* cle)
    {
        QStringList out;
        for (const auto& r : db->rows(QStringLiteral("SELECT IDIPL_NUMERO, %1 FROM %2 ORDER BY IDIPL_NUMERO, %1").arg(QLatin1String(cle), QLatin1String(table))))
            out << QStringLiteral("%1:%2").arg(r[0].toLongLong() == inconnu ? "inconnu" : r[0].toLongLong() == dossier.idiplCourant ? "martin" : "autre",
                                               r[1].toString());
        return out;
    }
};

TEST_F(F1_IdentifierTest, OnlyAnUnidentifiedRegistrationWithTheRightOpensThePanel)
{
    start();
    choisirLicenceInfo(2);
    selectionner("MARTIN");
    alerts.expect("PROBLEME...", "Il faut selectionner un Etudiant Inconnu !");
    // afficher() is called directly, so the refusals are checked in the panel itself and not
    // through the state of the button.
    panneau().afficher();
    EXPECT_FALSE(panneau().recPanel()->isVisible());

    db->exec("update VREL_DROIT_DIPLOME set DDIP_IPEDAGOGIQUES = 'N'");
    app.reset();
    start();
    choisirLicenceInfo(2);
    // INCONNU is a row the panel accepts when the right is there, so the alert that follows can
    // only come from the missing right.
    selectionner("INCONNU");
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    panneau().afficher();
    EXPECT_FALSE(panneau().recPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(alerts.pending(), 0);
}

TEST_F(F1_IdentifierTest, TheSearchTakesTheNumberFirstAndTheTypedNameAsItStands)
{
    inscrire("MARTINEZ", "Luc", faculty.speLicenceInfo, 1, "D");   // resigned
    inscrire("MARTINEZ", "Eva", faculty.speMasterInfo, 1, "W");    // an incident stays
    inscrire("MARTIN", "Ancien", faculty.speLicenceInfo, 1, {}, 2024); // another year
    inscrire("O'NEIL", "Sean", faculty.speLicenceInfo, 2);
    inscrire("M%RTIN", "Joker", faculty.speLicenceInfo, 2);
    ouvrir();
    EXPECT_EQ(u().deNom->text(), "INCONNU");
    EXPECT_EQ(u().deNumero->text(), QString::number(inconnuNumero));
    EXPECT_EQ(u().deNiveau->text(), "2");

    alerts.expect("PROBLEME...", "Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Identité) !");
    chercher({}, {});

    // Four students begin with MART. Luc has resigned and Ancien belongs to 2024, which leaves
    // Alice MARTIN and Eva MARTINEZ. Eva is in the master, so the search is not limited to the
    // diploma of the tab, and lower case finds upper case.
    chercher({}, "mart");
    EXPECT_EQ(trouves(), (QStringList{"MARTIN", "MARTINEZ"})) << "this year, resigned students left out";
    // A number and a name: the number alone.
    chercher(QString::number(dossier.etudNumero), "o'neil");
    EXPECT_EQ(trouves(), (QStringList{"MARTIN"}));
    // A quote, a "%" or a "*" typed stands for itself.
    chercher({}, "o'n");
    EXPECT_EQ(trouves(), (QStringList{"O'NEIL"}));
    // As a wildcard, "m%r" would also have matched MARTIN and MARTINEZ.
    chercher({}, "m%r");
    EXPECT_EQ(trouves(), (QStringList{"M%RTIN"}));
    // M%RTIN contains the character but does not begin with it: names are matched from their
    // start, so nothing is found.
    chercher({}, "%");
    EXPECT_TRUE(trouves().isEmpty());
    chercher({}, "*");
    EXPECT_TRUE(trouves().isEmpty());

    // Choosing a row shows it; a new search empties the choice.
    chercher({}, "martin");
    // "martin" also matches MARTINEZ; row 0 is MARTIN because the names are shown in order.
    u().rechercheTBV->selectRow(0, false);
    EXPECT_EQ(u().versNom->text(), "MARTIN");
    EXPECT_EQ(u().versLibelle->text(), "LINF");
    chercher({}, "o'n");
    EXPECT_TRUE(u().versNom->text().isEmpty());
    EXPECT_EQ(alerts.pending(), 0);
}

TEST_F(F1_IdentifierTest, RefusedChoicesThenNoThenYesMergesTheRegistrations)
{
    // Each of these two students fails a single check: AUTRE has the right level but is
    // unidentified, NIVEAU is known but in level 1. Their numbers are kept at once, before
    // etudiant changes.
    inscrire("AUTRE", "Inconnu", faculty.speLicenceInfo, 2, {}, 2025, "9");
    const qlonglong autreNumero = etudiant;
    inscrire("NIVEAU", "Un", faculty.speLicenceInfo, 1);
    const qlonglong niveau1Numero = etudiant;
    ouvrir();
    // Observation starts before any confirmation, and the reference stays live: the same list must
    // be empty after "NON" and filled after "OUI".
    auto& avant = observe("bySuperviseurToFiche1");
    const QStringList semestresAvant = lignes("VREL_INSCRIPTION_SEMESTRE", "MRSEM_KEY");

    // Each missing choice is named.
    alerts.expect("PROBLEME...", "Il faut sélectionner un Etudiant Valide !");
    u().recValider->click();
    // The unidentified registration itself, another unidentified one, another level.
    choisir(inconnuNumero);
    alerts.expect("PROBLEME...", "L'Etudiant choisi est l'Etudiant Inconnu lui-meme !");
    u().recValider->click();
    choisir(autreNumero);
    alerts.expect("PROBLEME...", "L'Etudiant choisi n'est pas identifie : il faut choisir un Etudiant connu !");
    u().recValider->click();
    choisir(niveau1Numero);
    alerts.expect("PROBLEME...", "Les Entites ne sont pas du meme GRADE !");
    u().recValider->click();

    // "NON" changes nothing and keeps the panel.
    choisir(dossier.etudNumero);
    // The Default answer stands for "NON" and Alternate for "OUI". The full text is checked this
    // once; the later confirmations give only the title.
    alerts.expect("CONFIRMATION",
                  QStringLiteral("Voulez-vous VRAIMENT identifier INCONNU X (%1) comme MARTIN Alice (21001234) ?\n"
                                 "Les deux inscriptions seront fusionnees definitivement.")
                      .arg(inconnuNumero),
                  AlertAnswer::Default);
    u().recValider->click();
    EXPECT_EQ(lignes("VREL_INSCRIPTION_SEMESTRE", "MRSEM_KEY"), semestresAvant);
    EXPECT_TRUE(panneau().recPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_TRUE(avant.isEmpty());

    // "OUI": MARTIN takes the items she lacked, keeps her own with the exemption the unidentified
    // registration held there, and the unidentified registration goes.
    alerts.expect("CONFIRMATION", {}, AlertAnswer::Alternate);
    u().recValider->click();
    // The shared semester keeps MARTIN's 12 credits: the empty value of the other registration
    // must not replace them.
    EXPECT_EQ(db->rows("SELECT IMRSEM_POINTS FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {dossier.idiplCourant, bloc1})
                  .first()
                  .first()
                  .toDouble(),
              12.0);
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {dossier.idiplCourant, bloc2}).first().first().toInt(), 1);
    // Three rows become two: 502 changes owner, while 501, held by both, must not appear twice.
    EXPECT_EQ(lignes("VREL_INSCRIPTION_EC", "MREC_KEY"), (QStringList{"martin:501", "martin:502"}));
    // The key alone is enough in the condition, since the check above left a single row for 501.
    // Its exemption went from 0 to 9.
    EXPECT_EQ(db->rows("SELECT IMREC_DISPENSE FROM VREL_INSCRIPTION_EC WHERE MREC_KEY = 501").first().first().toInt(), 9);
    EXPECT_TRUE(db->rows("SELECT 1 FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {inconnu}).isEmpty());
    EXPECT_TRUE(db->rows("SELECT 1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {inconnu}).isEmpty());

    // The whole merge leaves one audit entry, under the student's number and not the
    // registration's key.
    EXPECT_EQ(audits(), (QList<QStringList>{{"MODIFIER", "VREL_INSCRIPTION_ETUDIANT", QString::number(inconnuNumero)}}));
    EXPECT_FALSE(avant.isEmpty()) << "the change is announced and the tab reloads";
    // INCONNU has gone from the reloaded tab, and NIVEAU is absent because it belongs to level 1.
    EXPECT_EQ(noms(fiche().etudiantsReference()), (QStringList{"AUTRE", "MARTIN"}));
    EXPECT_FALSE(panneau().recPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(alerts.pending(), 0);
}

TEST_F(F1_IdentifierTest, ARefusalOfTheDatabaseKeepsThePanelOpenWithoutAudit)
{
    ouvrir();
    choisir(dossier.etudNumero);
    // Meanwhile the unidentified registration was identified elsewhere.
    db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET IDIPL_TYPE_INSCRIPTION = '1' WHERE IDIPL_NUMERO = ?", {inconnu});
    alerts.expect("CONFIRMATION", {}, AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    u().recValider->click();
    EXPECT_TRUE(panneau().recPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_TRUE(audits().isEmpty());
    // These are the three rows inserted by SetUp: the refused merge has moved none of them.
    EXPECT_EQ(lignes("VREL_INSCRIPTION_EC", "MREC_KEY"), (QStringList{"martin:501", "inconnu:501", "inconnu:502"}));
    EXPECT_EQ(alerts.pending(), 0);
}

// Two different results of one item are not chosen between: the database names them, and the
// panel stays open with nothing moved.
TEST_F(F1_IdentifierTest, TwoDifferentResultsOfOneItemAreNamedAndNothingMoves)
{
    // SetUp left these credits empty; 30 against MARTIN's 12 turns the shared semester into a
    // conflict.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_POINTS = 30 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {inconnu, bloc1});
    ouvrir();
    choisir(dossier.etudNumero);
    // One list covers both tables, so a merge that moved the elements before failing on the
    // semesters would show as well.
    const QStringList avant = lignes("VREL_INSCRIPTION_SEMESTRE", "MRSEM_KEY") + lignes("VREL_INSCRIPTION_EC", "MREC_KEY");
    alerts.expect("CONFIRMATION", {}, AlertAnswer::Alternate);
    // The text must put each figure on the right side, 12 for MARTIN and 30 for the unidentified
    // registration. The "3" is the order given to the semester of bloc1.
    alerts.expect("ERREUR...", "Identification impossible : MARTIN Alice (21001234) a deux resultats differents pour le semestre 3 (credits : 12 sur son "
                               "inscription, 30 sur l'inscription inconnue). Corrigez l'un des deux avant d'identifier.");
    u().recValider->click();
    EXPECT_EQ(lignes("VREL_INSCRIPTION_SEMESTRE", "MRSEM_KEY") + lignes("VREL_INSCRIPTION_EC", "MREC_KEY"), avant);
    // The unidentified registration must survive the refusal, so the merge can be tried again once
    // the results agree.
    EXPECT_FALSE(db->rows("SELECT 1 FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {inconnu}).isEmpty());
    EXPECT_TRUE(panneau().recPanel()->isVisible());
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_EQ(alerts.pending(), 0);
}

} // namespace
