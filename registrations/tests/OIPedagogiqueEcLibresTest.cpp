// The free elements on the registration fixture: the elements of each parity, semesters 7 and up
// included, the counters of the registered students, a student registered through his own
// curriculum or à la carte, the status and right checks, and taking a registration à la carte off.
#include "ControleurSaisie.h"
#include "OIPedagogiqueEcLibres.h"
#include "PaniersApp.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueEcLibres.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

class EcLibresTest : public PaniersApp {
public:
    void SetUp() override
    {
        PaniersApp::SetUp();
        // EC-A1 and the master's EC-M1 are free in semester 1, EC-C1 in semester 2, EC-S7 in semester 7 only.
        const qlonglong s7 = db->insertRow("VrelMaquetteEc", {{"fannKey", ins.annee}, {"mecCode", "EC-S7"}, {"mecLibelle", "Element EC-S7"}}).toLongLong();
        for (const auto& [mec, semestre] : {std::pair{ins.ecA1, 1}, std::pair{ins.ecM1, 1}, std::pair{ins.ecC1, 2}, std::pair{s7, 7}}) {
            db->exec("UPDATE VREL_MAQUETTE_EC SET MEC_LIBRE = 'O' WHERE MEC_KEY = ?", {mec});
            db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", mec}, {"moecSemestre", semestre}});
        }
        db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", ins.ecB1}, {"moecSemestre", 1}}); // not free
        // Nina follows the licence's track in semester 1.
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", nina}, {"mrsemKey", ins.mrsem1}, {"fannKey", ins.annee}, {"imrsemDispense", 0}});
        w = ouvrir<OIPedagogiqueEcLibres>(204, "OIPedagogiqueEcLibres");
        ASSERT_TRUE(w && w->oconstPanel()->isVisible());
    }

    Ui::OIPedagogiqueEcLibres& f() { return *w->ui(); }
    void choisir(ui::TableView* table, const char* cle, const QString& texte) { choisirLigne(table, cle, texte); }
    void element(const QString& code) { choisir(f().oconstTBV, "mecCode", code); }
    void offre(const QString& ue) { choisir(f().presenceTBV, "mueCode", ue); }
    void choisirEtudiant(const QString& nom)
    {
        f().adrNom->setText(nom);
        w->toUtilEtudiants()->chercher(f().adrNom);
        ASSERT_TRUE(w->toUtilEtudiants()->selection());
    }
    QStringList compteurs() { return {f().nbDispense->text(), f().nbDemission->text(), f().nbRestant->text()}; }
    QString n(qlonglong v) { return QString::number(v); }
    QStringList audits()
    {
        return lignes("SELECT DMOU_OPERATION, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = 'VREL_INSCRIPTION_EC_LIBRE' ORDER BY DMOU_KEY");
    }

    OIPedagogiqueEcLibres* w = nullptr;
};

TEST_F(EcLibresTest, FreeElementsOfEachParityAreListedUpToTheLastSemesters)
{
    EXPECT_EQ(f().oconstTTitre->text(), "Semestre Impair");
    EXPECT_EQ(colonne(w->oconstEOD, "mecCode"), (QStringList{"EC-A1", "EC-M1", "EC-S7"}));
    EXPECT_EQ(compteurs(), (QStringList{"0", "0", "0"})) << "no element chosen";
    w->oconstTSemestre()->cellAtRow(0, 1)->click();
    EXPECT_EQ(w->mySemestre, 0);
    EXPECT_EQ(colonne(w->oconstEOD, "mecCode"), QStringList{"EC-C1"});
    element("EC-C1");
    EXPECT_EQ(colonne(w->presenceEOD, "mueCode"), QStringList{"UEC"});
    EXPECT_EQ(colonne(w->inscritEOD, "etudLibelle"), QStringList{"MARTIN Alice"});
}

TEST_F(EcLibresTest, CountersTellExemptedResignedAndRemainingStudents)
{
    // Besides Alice (0) and Bruno (1) on EC-A1: 4, 4, 5, 99, 2, 10, 11 and 20.
    for (int code : {4, 4, 5, 99, 2, 10, 11, 20}) {
        const qlonglong e = etudiant("AUTRE", "Etudiant", faculty.speLicenceInfo, "LINF", QVariant());
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", e}, {"mrecKey", ins.mrecA1}, {"mrueKey", ins.mrueA}, {"fannKey", ins.annee},
                                            {"imrecSemestre", 1}, {"imrecDispense", code}});
    }
    element("EC-A1");
    EXPECT_EQ(w->inscritEOD.count(), 10);
    EXPECT_EQ(compteurs(), (QStringList{"3", "2", "5"}));
    EXPECT_FALSE(w->inscritEOD.qualifier()) << "the list shows every registered student again";
}

TEST_F(EcLibresTest, OnlyAStudentWhoLeftIsRefused)
{
    // A registration code such as 3 or 9 is no status: the check goes on (and stops silently, no
    // element being chosen).
    const std::pair<const char*, bool> cas[] = {{"D", true}, {"Z", true}, {"H", true}, {"1", true}, {"3", false}, {"9", false}, {"", false}};
    for (const auto& [code, refuse] : cas) {
        SCOPED_TRACE(code);
        db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET RES_CODE = ? WHERE IDIPL_NUMERO = ?", {QString::fromLatin1(code), nina});
        choisirEtudiant("NOUVEAU");
        if (refuse)
            alerts.expect("IMPOSSIBLE...", "ETUDIANT plus inscrit !");
        f().oconstBAjouter->click();
        alerts.verify();
    }
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {nina}), QStringList{"0"});
}

TEST_F(EcLibresTest, AStudentIsRegisteredThroughHisCurriculumOrALaCarte)
{
    // EC-A1 is in Nina's track: no question, her own unit and element placements.
    element("EC-A1");
    choisirEtudiant("NOUVEAU");
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT inscrire NOUVEAU Nina en EC-A1 ?", AlertAnswer::Alternate);
    f().oconstBAjouter->click();
    EXPECT_EQ(lignes("SELECT MRUE_KEY, MREC_KEY, IMREC_SEMESTRE FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {nina}),
              QStringList{QStringLiteral("%1|%2|1").arg(n(ins.mrueA), n(ins.mrecA1))});
    EXPECT_TRUE(colonne(w->inscritEOD, "etudLibelle").contains("NOUVEAU Nina")) << "the list is fetched again";

    // EC-M1 is not: without an offer chosen nothing happens; with one, the question.
    element("EC-M1");
    f().oconstBAjouter->click();
    offre("UEM");
    alerts.expect("IMPOSSIBLE...", "On ne retrouve pas l'EC dans la maquette de l'ETUDIANT !\nQue faire ?\nOn l'inscrit dans l'UE : UEM\nM 1 MINF\nGenie logiciel",
                  AlertAnswer::Default);
    f().oconstBAjouter->click();
    alerts.expect("IMPOSSIBLE...", {}, AlertAnswer::Alternate);
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT inscrire NOUVEAU Nina en EC-M1 ?", AlertAnswer::Alternate);
    f().oconstBAjouter->click();
    EXPECT_EQ(lignes("SELECT MRUE_KEY, MREC_KEY, IMREC_SEMESTRE FROM VREL_INSCRIPTION_EC_CARTE WHERE IDIPL_NUMERO = ?", {nina}),
              QStringList{QStringLiteral("%1|%2|1").arg(n(ins.mrueM), n(ins.mrecM1))});
    EXPECT_EQ(audits(), (QStringList{QStringLiteral("AJOUTER|%1-%2").arg(n(nina), n(ins.mrecA1)), QStringLiteral("AJOUTER|%1-%2").arg(n(nina), n(ins.mrecM1))}));

    // Marc's diploma is not the user's to register.
    choisirEtudiant("MATHIEU");
    alerts.expect("IMPOSSIBLE...", "Vous n'avez pas le droit d'inscrire :\nMATHIEU Marc (L LMAT 1)");
    f().oconstBAjouter->click();
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC_CARTE WHERE IDIPL_NUMERO = ?", {marc}), QStringList{"0"});
}

TEST_F(EcLibresTest, OnlyARegistrationALaCarteIsTakenOff)
{
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la selection !");
    f().oconstBSupprimer->click();

    // Alice takes EC-A1 through her curriculum: nothing to take off, whatever the answer.
    element("EC-A1");
    choisir(f().inscritTBV, "etudLibelle", "MARTIN Alice");
    f().oconstBSupprimer->click(); // no offer chosen: silently nothing
    offre("UEA");
    alerts.expect("IMPOSSIBLE...", {}, AlertAnswer::Alternate);
    alerts.expect("IMPOSSIBLE...", "Aucune inscription a la carte a supprimer pour cet ETUDIANT !");
    f().oconstBSupprimer->click();
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {ins.alice, ins.mrecA1}), QStringList{"1"});

    // Her EC-M1 à la carte goes; the row at the same place is selected again.
    db->insertRow("VrelInscriptionEcCarte", {{"idiplNumero", nina}, {"mrecKey", ins.mrecM1}, {"mrueKey", ins.mrueM}, {"fannKey", ins.annee},
                                             {"imrecSemestre", 1}, {"imrecDispense", 0}});
    element("EC-M1");
    EXPECT_EQ(colonne(w->inscritEOD, "etudLibelle"), (QStringList{"MARTIN Alice", "NOUVEAU Nina"}));
    choisir(f().inscritTBV, "etudLibelle", "MARTIN Alice");
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT supprimer MARTIN Alice en EC-M1 ?", AlertAnswer::Alternate);
    f().oconstBSupprimer->click();
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC_CARTE WHERE IDIPL_NUMERO = ?", {ins.alice}), QStringList{"0"});
    EXPECT_EQ(audits(), QStringList{QStringLiteral("SUPPRIMER|%1-%2").arg(n(ins.alice), n(ins.mrecM1))});
    EXPECT_EQ(colonne(w->inscritEOD, "etudLibelle"), QStringList{"NOUVEAU Nina"});
    EXPECT_EQ(w->inscritEOD.selectedObjects().size(), 1) << "the student that followed is selected";
}

TEST_F(EcLibresTest, ClosingGivesTheApplicationBack)
{
    EXPECT_FALSE(app->isTVEnabled());
    w->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

} // namespace
