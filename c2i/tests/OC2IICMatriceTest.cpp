// The C2I competence grid of the final level on a small certificate: its rows, columns (a
// competence of two parts shown once) and cells of each kind; typing, the checks and a save of the
// whole grid in one transaction (a failing row leaves nothing and is named; a save with nothing to
// store says so); the jury filter of a parity without juries; the detail's closing refreshing its
// row only; validation refusing an obtained certificate without jury date.
#include "FacultyApp.h"
#include "GrilleCompetencesC2I.h"
#include "HackedMatrix.h"
#include "OC2ICInscCompetences.h"
#include "OC2IICDetail.h"
#include "OC2IICMatrice.h"
#include "VersionsEnregistrees.h"
#include "database/core/Schema.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

class OC2IICMatriceTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        cle = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}, {"c2ieLibelle", "Certificat informatique"}}).toLongLong();
        autre = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-2"}}).toLongLong();
        db->insertRow("VrelC2IConstantes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2icType", 1}, {"c2icNbNiveau", 2}});
        d1 = competence(cle, "D1", "P", {1, 2});
        d3 = competence(cle, "D3", "P", {1});
        d2 = competence(cle, "D2'q", "T", {2});
        ailleurs = competence(autre, "D9", "P", {1});
        db->insertRow("VrelC2IJury", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ijDateJury", QDate(2025, 6, 15)}, {"c2ijPariteJury", 0}});

        const qlonglong idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 851}, {"fannKey", 2025}, {"adrNom", "MARTIN"}, {"adrPrenom", "Paul"},
                                                                          {"etudNomMarital", ""}})
                                    .toLongLong();
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", cle}, {"fannKey", 2025}, {"etudNumero", 851}, {"idiplNumero", idipl}, {"ic2iEtat", 0}});
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", d1}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
        dupont = db->insertRow("PalstPersonne", {{"persLibelle", "DUPONT"}, {"persLc", "Anne"}, {"persType", "MME"}}).toLongLong();
        db->insertRow("VrelInscriptionC2IExternes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"persId", dupont}, {"ic2ixEtat", 0}});
        db->insertRow("VrelInscriptionCcompetenceX", {{"persId", dupont}, {"c2ioKey", d3}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
        start();
        grille = c2i_tests::grilleChargee("C2I-1", cle, 4);
    }
    void TearDown() override
    {
        grille.reset();
        FacultyApp::TearDown();
    }
    qlonglong competence(qlonglong certificat, const char* code, const char* type, const QList<int>& parties)
    {
        return c2i_tests::competence(*db, certificat, code, type, parties);
    }
    QStringList rangs() { return c2i_tests::rangs(*grille); }
    QStringList entetes() { return c2i_tests::entetes(*grille); }
    void taper(int r, int c, const QString& texte) { c2i_tests::taper(*grille, r, c, texte); }
    QStringList enBase() { return c2i_tests::enBase(*db); }
    QStringList audits() { return c2i_tests::audits(*db); }
    QString e(const char* f, qlonglong a) { return QString::fromUtf8(f).arg(a); }

    std::unique_ptr<OC2IICMatrice> grille;
    qlonglong cle = 0, autre = 0, d1 = 0, d2 = 0, d3 = 0, ailleurs = 0, dupont = 0;
};

TEST_F(OC2IICMatriceTest, TheFinalGridShowsEachCompetenceOnceAndEachKindOfCell)
{
    EXPECT_EQ(entetes(), (QStringList{"Resultat", "D1 P", "D3 P", "D2'q T"})) << "D1 of parts 1 and 2 is one column";
    EXPECT_EQ(rangs(), (QStringList{e("1 - %1 - DUPONT Anne |  | N:0 :0 N:%2 :0", dupont).arg(d3), e("2 - 851 - MARTIN Paul |  | N:0 O:%1 :0 :0", d1)}));
    // External: red with white text; internal: white with black text; stored cells in their heading's colour, others brown.
    EXPECT_EQ(grille->ligneMatrix->cellAt(0, 0).background(), QColor(Qt::red));
    EXPECT_EQ(grille->ligneMatrix->cellAt(0, 0).textColor(), QColor(Qt::white));
    EXPECT_EQ(grille->ligneMatrix->cellAt(1, 0).background(), QColor(Qt::white));
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 1).background(), QColor(240, 255, 95));
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 3).background(), GrilleJuryBase::fondMarron());
    EXPECT_FALSE(grille->choixMatrix->cellAt(1, 1).isEditable()) << "closed";
    EXPECT_TRUE(grille->ouvrirButton->isEnabled());
}

TEST_F(OC2IICMatriceTest, AtTheFinalLevelAResultUnderAnotherYearsKeyFillsItsCompetencesColumnAndAnAcquiredOneIsKept)
{
    // D3 of the year before, stored acquired for MARTIN; then this year's D3 stored not acquired.
    const qlonglong avant =
        db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", 2024}, {"c2ioCode", "D3"}, {"c2ioType", "P"}}).toLongLong();
    const qlonglong autreType =
        db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", 2024}, {"c2ioCode", "D2'q"}, {"c2ioType", "P"}}).toLongLong();
    db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", avant}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
    db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", d3}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
    // Same code, another type: not the D2'q T column.
    db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", autreType}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
    grille->chargerMatrices();
    EXPECT_EQ(rangs().value(1), e("2 - 851 - MARTIN Paul |  | N:0 O:%1 O:%2 :0", d1).arg(avant));
}

TEST_F(OC2IICMatriceTest, TypingChecksAndASaveOfTheWholeGrid)
{
    auto& positions = observe("byMatriceToConstantes");
    grille->ouvrirMatrice();
    EXPECT_TRUE(grille->choixMatrix->cellAt(1, 2).isEditable());
    taper(1, 2, "X");
    EXPECT_EQ(grille->erreurMessage->text(), "Erreur de valeur en D3 (P) pour 2 - 851 - MARTIN Paul");
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 2).background(), QColor(Qt::red));
    EXPECT_FALSE(grille->sauverMatrice());
    EXPECT_EQ(grille->erreurMessage->text(), "Il reste une erreur de valeur en D3 (P) pour 2 - 851 - MARTIN Paul");

    taper(1, 2, "o");
    taper(1, 3, "O");
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 0).text(), "O") << "every competence acquired";
    EXPECT_FALSE(grille->sauverMatrice());
    EXPECT_EQ(grille->erreurMessage->text(), "Il faut une date de jury pour 2 - 851 - MARTIN Paul");

    // The date of an even jury to the ticked row.
    grille->cocheMatrix->cellAt(1, 0).setState(1);
    grille->modifierJuryPUB->setCurrentIndex(2);
    grille->initialiserDatesJury();
    ASSERT_EQ(grille->modifierDatePUB->currentText(), "15/06/2025");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir MODIFIER la date de jury des LIGNES SELECTIONNEES : 1 ?");
    grille->modifierJury();
    EXPECT_EQ(grille->dateMatrix->cellAt(1, 0).text(), "15/06/2025");
    taper(0, 1, "n");
    EXPECT_EQ(grille->choixMatrix->cellAt(0, 0).text(), "N");

    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    grille->sauverMatrice(true);
    EXPECT_EQ(grille->erreurMessage->text(), "");
    EXPECT_EQ(enBase(), (QStringList{e("E %1 ", dupont) + QString::number(d1) + " N", e("E %1 ", dupont) + QString::number(d3) + " N",
                                     e("I 851 %1 O", d1), e("I 851 %1 O", d3), e("I 851 %1 O", d2)}));
    EXPECT_EQ(db->rows("SELECT IC2I_ETAT FROM VREL_INSCRIPTION_C2I").first()[0].toInt(), 1);
    EXPECT_EQ(audits(), QStringList{e("ENREGISTRER VREL_INSCRIPTION_CCOMPETENCE 2025-%1-4-1", cle)});
    // Rebuilt from the database: the certificate stored, its marker set.
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 0).tag(), 1);
    EXPECT_FALSE(grille->yaDuChangement);

    // A stored "N" may not turn the obtained certificate back.
    taper(1, 3, "N");
    EXPECT_EQ(grille->erreurMessage->text(), "Impossible de modifier la valeur en D2'q (T) pour 2 - 851 - MARTIN Paul");
    taper(1, 3, "O");

    // Closing with changes: "NON" puts the stored values back.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Fermer ?");
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Fermer ?", AlertAnswer::Alternate);
    EXPECT_TRUE(grille->fermerMatrice());
    EXPECT_EQ(positions, (QList<QVariantMap>{{{"Position", 0}}, {{"Position", 1}}}));
    EXPECT_FALSE(grille->choixMatrix->cellAt(1, 3).isEditable());
}

TEST_F(OC2IICMatriceTest, AFailingRowLeavesNothingAndIsNamed)
{
    grille->ouvrirMatrice();
    taper(1, 2, "N");
    taper(0, 1, "N");
    // A cell that names another certificate's competence: its row is refused by the database.
    grille->choixMatrix->cellAt(1, 2).setTag(int(ailleurs));
    const QStringList avant = enBase();
    alerts.expect("ERREUR...", "2 - 851 - MARTIN Paul\nCette competence n'est pas du certificat demande");
    EXPECT_FALSE(grille->sauverMatrice());
    EXPECT_EQ(enBase(), avant) << "the first row is not stored either";
    EXPECT_TRUE(audits().isEmpty());
}

// Another user stores a competence of a candidate the grid loaded before (D3 obtained): the grid's
// save of the same candidate (D2 typed) is refused naming him instead of putting D3 back as it
// loaded it; nothing of the save is written and the grid shows what is stored now.
TEST_F(OC2IICMatriceTest, ASaveOfACandidateAnotherUserSavedSinceTheGridLoadedHimIsRefused)
{
    grille->ouvrirMatrice();
    database::ProcedureRunner autre(*db, orvanel::standardProcedures());
    const auto stocke = autre.call("pLmdUpdIc2ICompetence", testing_support::avecVersions(*db, "pLmdUpdIc2ICompetence",
                                                                                         {{"c2iekey", cle},
                                                                                          {"ic2iccchaine", QStringLiteral("I$851$$%1$1$$").arg(d3)},
                                                                                          {"fannkey", 2025}}));
    ASSERT_TRUE(stocke.ok) << stocke.error.toStdString();
    const QStringList avant = enBase();
    taper(1, 3, "N");
    alerts.expect("ERREUR...", "2 - 851 - MARTIN Paul\nLes résultats C2I de MARTIN Paul (851) ont été modifiés par un autre utilisateur depuis leur "
                               "chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau.");
    EXPECT_FALSE(grille->sauverMatrice());
    alerts.verify();
    EXPECT_EQ(enBase(), avant) << "D3 stays obtained";
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_EQ(grille->choixMatrix->cellAt(1, 2).text(), "O") << "the grid shows what the other stored";

    // From what it shows now, the grid saves.
    taper(1, 3, "N");
    EXPECT_TRUE(grille->sauverMatrice());
    EXPECT_TRUE(enBase().contains(e("I 851 %1 O", d3)));
    EXPECT_TRUE(enBase().contains(e("I 851 %1 N", d2)));
    // And on from the version its own save left.
    taper(1, 3, "N");
    EXPECT_TRUE(grille->sauverMatrice());
}

TEST_F(OC2IICMatriceTest, ASaveWithNothingToStoreSaysSo)
{
    db->exec("DELETE FROM VREL_INSCRIPTION_CCOMPETENCE");
    db->exec("DELETE FROM VREL_INSCRIPTION_CCOMPETENCE_X");
    grille->chargerMatrices();
    grille->ouvrirMatrice();
    EXPECT_FALSE(grille->sauverMatrice());
    EXPECT_EQ(grille->erreurMessage->text(), "Aucun resultat a enregistrer");
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(OC2IICMatriceTest, ValidationRefusesAnObtainedCertificateWithoutJuryDate)
{
    grille->ouvrirMatrice();
    taper(1, 2, "O");
    taper(1, 3, "O");
    grille->cocheMatrix->cellAt(1, 0).setState(1);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir VALIDER les LIGNES SELECTIONNEES : 1 ?");
    grille->valider();
    EXPECT_EQ(grille->erreurMessage->text(), "Il faut une date de jury pour 2 - 851 - MARTIN Paul");
    EXPECT_EQ(enBase().size(), 2);

    // Without the ticked row obtained, it goes through: only the ticked row is sent.
    taper(1, 3, "N");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir VALIDER les LIGNES SELECTIONNEES : 1 ?");
    grille->valider();
    EXPECT_EQ(grille->erreurMessage->text(), "");
    EXPECT_EQ(enBase(), (QStringList{e("E %1 ", dupont) + QString::number(d3) + " N", e("I 851 %1 O", d1), e("I 851 %1 O", d3), e("I 851 %1 N", d2)}));
    EXPECT_EQ(audits(), QStringList{e("VALIDER VREL_INSCRIPTION_CCOMPETENCE 2025-%1-4-1", cle)});
}

// A jury date dropped with the other changes at the closing is dropped from its cell too, and a
// validation checks the dates as a save does: a certificate not obtained gets no jury date.
TEST_F(OC2IICMatriceTest, ADroppedJuryDateIsNotValidatedLater)
{
    grille->ouvrirMatrice();
    grille->cocheMatrix->cellAt(1, 0).setState(1);
    grille->modifierJuryPUB->setCurrentIndex(2);
    grille->initialiserDatesJury();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir MODIFIER la date de jury des LIGNES SELECTIONNEES : 1 ?");
    grille->modifierJury();
    EXPECT_EQ(grille->dateMatrix->cellAt(1, 0).text(), "15/06/2025");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Fermer ?");
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Fermer ?", AlertAnswer::Alternate);
    EXPECT_TRUE(grille->fermerMatrice());
    EXPECT_EQ(grille->dateMatrix->cellAt(1, 0).text(), "") << "the stored date, none";

    alerts.expect("Confirmation", "Etes-vous sur de vouloir VALIDER les LIGNES SELECTIONNEES : 1 ?");
    grille->valider();
    EXPECT_EQ(grille->erreurMessage->text(), "");
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_C2I WHERE IC2I_DATE_JURY IS NULL").first()[0].toInt(), 1);

    // A date shown on a row not obtained is refused at validation as at a save.
    grille->dateMatrix->cellAt(1, 0).setText("15/06/2025");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir VALIDER les LIGNES SELECTIONNEES : 1 ?");
    grille->valider();
    EXPECT_EQ(grille->erreurMessage->text(), "Il ne faut pas de date de jury pour 2 - 851 - MARTIN Paul");
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_C2I WHERE IC2I_DATE_JURY IS NULL").first()[0].toInt(), 1);
}

// The audit entry of a save is written in the save's transaction: refused, it leaves nothing.
TEST_F(OC2IICMatriceTest, TheAuditEntryIsPartOfTheSave)
{
    db->exec("CREATE TEMP TRIGGER sans_mouchard BEFORE INSERT ON VREL_DROIT_MOUCHARD BEGIN SELECT RAISE(ABORT, 'audit impossible'); END");
    grille->ouvrirMatrice();
    taper(1, 2, "N");
    const QStringList avant = enBase();
    alerts.expect("ERREUR...");
    EXPECT_FALSE(grille->sauverMatrice());
    EXPECT_EQ(enBase(), avant);
}

TEST_F(OC2IICMatriceTest, JuryFilters)
{
    // No odd-semester jury: nobody.
    grille->choixJuryPUB->setCurrentIndex(1);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir MODIFER les CRITERES d'affichage ?");
    grille->limiterMatrices();
    EXPECT_FALSE(grille->ouvrirButton->isEnabled());
    EXPECT_EQ(grille->grilleCourante().lignes.size(), 0);

    db->exec(QStringLiteral("UPDATE VREL_INSCRIPTION_C2I SET IC2I_DATE_JURY = '2025-06-15'"));
    grille->choixJuryPUB->setCurrentIndex(2);
    grille->chargerMatrices();
    ASSERT_EQ(grille->grilleCourante().lignes.size(), 1);
    EXPECT_EQ(grille->grilleCourante().lignes[0].numero, 851);

    grille->choixJuryPUB->setCurrentIndex(3);
    grille->chargerMatrices();
    ASSERT_EQ(grille->grilleCourante().lignes.size(), 1);
    EXPECT_EQ(grille->grilleCourante().lignes[0].numero, int(dupont));
}

TEST_F(OC2IICMatriceTest, TheDetailsClosingRefreshesItsRowOnly)
{
    auto& positions = observe("byMatriceToConstantes");
    grille->afficherDetail(1);
    EXPECT_EQ(positions.size(), 1);
    // Meanwhile the candidate's D3 is stored, and another candidate's cell changed on screen.
    db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", d3}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
    grille->choixMatrix->cellAt(0, 3).setText("O");
    grille->toOC2IICDetail->windowShouldClose();
    EXPECT_EQ(positions.size(), 2);
    EXPECT_EQ(positions.last().value("Position").toInt(), 1);
    EXPECT_EQ(rangs(), (QStringList{e("1 - %1 - DUPONT Anne |  | N:0 :0 N:%2 O:0", dupont).arg(d3), e("2 - 851 - MARTIN Paul |  | N:0 O:%1 O:%2 :0", d1).arg(d3)}));
    EXPECT_EQ(grille->grilleCourante().lignes.size(), 2) << "the list keeps every candidate";
    EXPECT_TRUE(grille->ouvrirButton->isEnabled());
}

TEST_F(OC2IICMatriceTest, EverySaveReadsTheC2IRightAgain)
{
    grille->ouvrirMatrice();
    taper(1, 2, "N");
    const QStringList avant = enBase();
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_C2I'");
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour le C2I !");
    EXPECT_FALSE(grille->sauverMatrice());
    EXPECT_EQ(enBase(), avant);
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(OC2IICMatriceTest, TheTabEnablesTheLevelsOfTheCertificate)
{
    OC2ICInscCompetences onglet;
    onglet.load();
    onglet.selectionnerEOD(int(cle));
    EXPECT_TRUE(onglet.goButton(1)->isEnabled());
    EXPECT_TRUE(onglet.goButton(2)->isEnabled());
    EXPECT_FALSE(onglet.goButton(3)->isEnabled()) << "two parts";
    EXPECT_TRUE(onglet.goButton(4)->isEnabled());
    EXPECT_TRUE(onglet.exporterButton->isEnabled());
    EXPECT_TRUE(onglet.importerButton->isEnabled());
    EXPECT_FALSE(onglet.imprimerButton->isEnabled()) << "a competence grid prints nothing";
    EXPECT_FALSE(onglet.impQcmButton->isEnabled()) << "result files are the final level's";
    onglet.goButton(4)->click();
    EXPECT_TRUE(onglet.impQcmButton->isEnabled());
    EXPECT_TRUE(onglet.impDataButton->isEnabled());
    // While a grid is open the certificate window disables the tab: the result files wait too.
    onglet.setTVEnabled(false);
    for (QPushButton* b : {onglet.exporterButton, onglet.importerButton, onglet.impQcmButton, onglet.impDataButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    onglet.setTVEnabled(true);
    EXPECT_TRUE(onglet.impQcmButton->isEnabled());
    const auto g = onglet.partie(4)->toOC2IICMatrice()->grilleCourante();
    EXPECT_EQ(g.lignes.size(), 2);
    EXPECT_EQ(g.colonnes.size(), 3);
    EXPECT_TRUE(g.avecResultat);

    // A certificate by marks: no level.
    onglet.selectionnerEOD(int(autre));
    for (int tag = 1; tag <= 4; ++tag)
        EXPECT_FALSE(onglet.goButton(tag)->isEnabled());
    alerts.expect("IMPOSSIBLE...", "Pas de Certificat de selectionne !");
    onglet.selectionnerEOD(0);
    onglet.valider();
}

} // namespace
