// A C2I candidate's detail on the small faculty: the candidate's records of every year, sorted by
// part, type, code and latest year first; a record of an earlier year changed and deleted where it
// stands; the final result's question only when no other record of the competence is "O"; the
// candidate told to the grid on closing as the panel was opened, whatever the fields show; the
// C2I right read again at each write.
#include "FacultyApp.h"
#include "OC2IICDetail.h"
#include "foundation/Value.h"
#include "ui_OC2IICDetail.h"

#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QStackedWidget>

namespace {

using ui::AlertAnswer;

// Tests script the alerts first with alerts.expect(), act through the panel's own widgets by way
// of f(), then compare what the panel lists (affiche()) with what the tables hold (enBase(),
// audits()). The two lists sort years in opposite directions, so their expected values differ in
// order even when the rows agree.
class OC2IICDetailTest : public FacultyApp {
public:
    // The order matters: competence() writes its rows with cle, so the certificate has to be
    // inserted first, and the panel is built and loaded after start(), once the rows are in place.
    void SetUp() override
    {
        FacultyApp::SetUp();
        cle = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}, {"c2ieLibelle", "Certificat informatique"}, {"c2ieAbreviation", "C2i"}}).toLongLong();
        db->insertRow("VrelC2IConstantes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2icType", 1}, {"c2icNbNiveau", 2}});
        // D1 exists twice, as two competences with keys of their own, d1Avant for 2024 and d1 for
        // 2025. The code alone therefore does not identify a row, and the helpers match or print
        // the year too.
        d1Avant = competence(2024, "D1", "P", 1);
        d1 = competence(2025, "D1", "P", 1);
        d2 = competence(2025, "D2", "T", 2);
        // The jury of parity 0 is inserted first and is also the earlier date, so the list the
        // first test expects, 20/01/2026 on top, can come neither from insertion order nor from
        // ascending dates.
        for (const auto& [date, parite] : QList<QPair<QDate, int>>{{QDate(2025, 6, 15), 0}, {QDate(2026, 1, 20), 1}})
            db->insertRow("VrelC2IJury", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ijDateJury", date}, {"c2ijPariteJury", parite}});

        const qlonglong pers = db->insertRow("PalstPersonne", {{"persLibelle", "MARTIN"}, {"persLc", "Paul"}, {"persType", "M"}}).toLongLong();
        const qlonglong idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 851}, {"fannKey", 2025}, {"adrNom", "MARTIN"}, {"adrPrenom", "Paul"},
                                                                          {"persId", pers}, {"etudNomMarital", ""}})
                                    .toLongLong();
        db->insertRow("BelvouxEtudiant", {{"etudNumero", 851}, {"adrCivilite", "M."}});
        // The certificate starts obtained, with the jury of 15/06/2025. The tests on losing a
        // competence depend on it: a change to "N" matters because there is a certificate to lose.
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", cle}, {"fannKey", 2025}, {"etudNumero", 851}, {"idiplNumero", idipl}, {"persId", pers},
                                             {"ic2iEtat", 1}, {"ic2iResultat", "OBTIENT"}, {"ic2iDateJury", QDate(2025, 6, 15)}});
        for (qlonglong c : {d1Avant, d1, d2})
            db->insertRow("VrelInscriptionCcompetence",
                          {{"etudNumero", 851}, {"c2ioKey", c}, {"c2ieKey", cle}, {"fannKey", c == d1Avant ? 2024 : 2025}, {"ic2icResultat", "O"}});

        dupont = db->insertRow("PalstPersonne", {{"persLibelle", "DUPONT"}, {"persLc", "Anne"}, {"persType", "MME"}}).toLongLong();
        durand = db->insertRow("PalstPersonne", {{"persLibelle", "DURAND"}, {"persLc", "Luc"}, {"persType", "M"}}).toLongLong();
        // The two persons from outside get identical records and differ in name and persType, MME
        // against M. The notification test uses the pair to check the field c2iMariee, filled for
        // one and empty for the other.
        for (qlonglong p : {dupont, durand}) {
            db->insertRow("VrelInscriptionC2IExternes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"persId", p}, {"ic2ixEtat", 0}, {"ic2ixResultat", "NON OBTENU"}});
            db->insertRow("VrelInscriptionCcompetenceX", {{"persId", p}, {"c2ioKey", d1}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
        }
        start();
        detail = std::make_unique<OC2IICDetail>();
        detail->load();
    }
    // The panel goes before the application fixture it was built on, the reverse of SetUp().
    void TearDown() override
    {
        detail.reset();
        FacultyApp::TearDown();
    }
    // Inserts the competence and its placement in one part (c2ircNiveau), both for year an, and
    // returns the new key. The part matters to the display, which sorts on it before the code.
    qlonglong competence(int an, const char* code, const char* type, int partie)
    {
        const qlonglong c = db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", an}, {"c2ioCode", code}, {"c2ioType", type},
                                                                {"c2ioLibelle", QString("Libelle ") + code}})
                                .toLongLong();
        db->insertRow("VrelC2IRepartCompetence", {{"c2ioKey", c}, {"fannKey", an}, {"c2ircNiveau", partie}, {"c2ieKey", cle}});
        return c;
    }
    Ui::OC2IICDetail& f() { return *detail->ui(); }
    // Rows as "code year result", in display order.
    QStringList affiche()
    {
        QStringList l;
        // The year shown is the competence's, reached through the relationship, not a column of
        // the record itself.
        for (const auto& r : detail->groupe().displayedObjects())
            l << r->valueForKeyPath("toVrelC2ICompetence.c2ioCode").toString() + " " + r->valueForKeyPath("toVrelC2ICompetence.fannKey").toString() + " "
                     + r->valueForKey("ic2icResultat").toString();
        return l;
    }
    // Selects the first displayed row with that code and year, taking its index in
    // displayedObjects() as its row in the table. When nothing matches, the failure is recorded
    // but the test goes on with the former selection, so later messages may only be consequences.
    void choisir(const QString& code, int an)
    {
        const auto& lignes = detail->groupe().displayedObjects();
        for (int i = 0; i < lignes.size(); ++i)
            if (lignes[i]->valueForKeyPath("toVrelC2ICompetence.c2ioCode").toString() == code
                && lignes[i]->valueForKeyPath("toVrelC2ICompetence.fannKey").toInt() == an) {
                detail->table()->selectRow(i, false);
                return;
            }
        ADD_FAILURE() << "no row " << code.toStdString() << " " << an;
    }
    // Reads the tables directly, past the panel's objects. The jury date is added only when there
    // is one: "D1 2025 O" is a record without a date, "D1 2024 N 20/01/2026" one that a write has
    // stamped.
    QStringList enBase()
    {
        QStringList l;
        for (const auto& r : db->rows("SELECT o.C2IO_CODE, x.FANN_KEY, x.IC2IC_RESULTAT, x.IC2IC_DATE_JURY FROM VREL_INSCRIPTION_CCOMPETENCE x "
                                      "JOIN VREL_C2I_COMPETENCE o ON o.C2IO_KEY = x.C2IO_KEY ORDER BY o.C2IO_CODE, x.FANN_KEY"))
            l << r[0].toString() + " " + r[1].toString() + " " + r[2].toString() + (!r[3].toDate().isValid() ? QString() : " " + r[3].toDate().toString("dd/MM/yyyy"));
        return l;
    }
    QStringList audits()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
            out << r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
        return out;
    }
    // The text is fixed on D1-P, which serves D1 of either year; a test that changes D2 spells its
    // question out.
    QString question(const char* action) { return QStringLiteral("Confirmez-vous la %1 de  : D1-P ?").arg(action); }

    std::unique_ptr<OC2IICDetail> detail;
    qlonglong cle = 0, d1Avant = 0, d1 = 0, d2 = 0, dupont = 0, durand = 0;
};

TEST_F(OC2IICDetailTest, AStudentShowsEveryYearsRecordsAndTheJuriesOfTheYear)
{
    detail->afficherDetailDuCertificat(cle, 851, 0);
    ASSERT_TRUE(detail->oconstPanel()->isVisible());
    EXPECT_EQ(f().swapView->currentWidget(), f().interneView);
    EXPECT_EQ(f().c2iType->text(), "INTERNE");
    EXPECT_EQ(f().c2iNumero->text(), "851");
    EXPECT_EQ(f().c2iNom->text(), "MARTIN");
    EXPECT_EQ(f().c2iPrenom->text(), "Paul");
    EXPECT_EQ(f().c2iCivilite->text(), "M.");
    EXPECT_EQ(f().c2iResultat->text(), "OBTIENT");
    EXPECT_EQ(f().c2iJury->text(), "15/06/2025");
    // D1 is in part 1 and D2 in part 2, so both D1 rows come first, and within D1 the year 2025
    // precedes 2024.
    EXPECT_EQ(affiche(), (QStringList{"D1 2025 O", "D1 2024 O", "D2 2025 O"}));
    // Odd semesters' jury first.
    ASSERT_EQ(f().c2iJuryPUB->count(), 2);
    EXPECT_EQ(f().c2iJuryPUB->itemText(0), "20/01/2026");

    choisir("D1", 2024);
    EXPECT_EQ(f().c2ioCode->text(), "D1");
    EXPECT_EQ(f().c2ioType->text(), "P");
    EXPECT_EQ(f().c2ioAnnee->text(), "2024");
    EXPECT_EQ(f().c2ioResultat->text(), "O");
}

TEST_F(OC2IICDetailTest, ARecordOfAnEarlierYearIsChangedAndDeletedInThatYear)
{
    detail->afficherDetailDuCertificat(cle, 851, 0);
    // Entry 0 is 20/01/2026, deliberately not the certificate's own 15/06/2025: the date later
    // found on the changed record can then only be the one chosen here.
    f().c2iJuryPUB->setCurrentIndex(0);
    detail->selectionnerDateJury();
    EXPECT_EQ(f().c2iJury->text(), "20/01/2026");
    // A jury without its date: the field keeps the chosen one.
    db->insertRow("VrelC2IJury", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ijPariteJury", 0}});
    detail->afficherDatesJuryDuCertificat(int(cle));
    ASSERT_EQ(f().c2iJuryPUB->count(), 3);
    f().c2iJuryPUB->setCurrentIndex(f().c2iJuryPUB->findText(QString()));
    alerts.expect("IMPOSSIBLE...", "Date jury INCONNUE !");
    detail->selectionnerDateJury();
    EXPECT_EQ(f().c2iJury->text(), "20/01/2026");

    // D1 stays held in 2025: no question on the final result. "n" is taken as "N".
    choisir("D1", 2024);
    f().c2ioResultat->setText("n");
    // Alternate is the answer that lets the write go ahead; the stored row changes after it.
    alerts.expect("MODIFICATION", question("Modification"), AlertAnswer::Alternate);
    f().modifierButton->click();
    // Only the 2024 record has moved, and it carries the chosen jury date. The 2025 record of the
    // same code is untouched, without a date.
    EXPECT_EQ(enBase(), (QStringList{"D1 2024 N 20/01/2026", "D1 2025 O", "D2 2025 O"}));
    // The audit entry names the student, the competence key and the new result. The key d1Avant
    // shows that the write went to the 2024 competence, and "N" that the lower-case entry was
    // normalised before it was recorded.
    EXPECT_EQ(audits(), QStringList{QStringLiteral("MODIFIER VREL_INSCRIPTION_CCOMPETENCE 851-%1-N").arg(d1Avant)});
    EXPECT_EQ(affiche(), (QStringList{"D1 2025 O", "D1 2024 N", "D2 2025 O"}));

    choisir("D1", 2024);
    alerts.expect("SUPPRESSION", question("Suppression"), AlertAnswer::Alternate);
    f().supprimerButton->click();
    EXPECT_EQ(enBase(), (QStringList{"D1 2025 O", "D2 2025 O"}));
    EXPECT_EQ(affiche(), (QStringList{"D1 2025 O", "D2 2025 O"}));
    EXPECT_EQ(f().c2iResultat->text(), "OBTIENT");
}

TEST_F(OC2IICDetailTest, LosingTheLastObtainedRecordOfACompetenceAsksFirst)
{
    detail->afficherDetailDuCertificat(cle, 851, 0);
    // This goes past the panel, which is then made to read the candidate again. From here the 2025
    // record is the only "O" left for D1.
    db->exec("UPDATE VREL_INSCRIPTION_CCOMPETENCE SET IC2IC_RESULTAT = 'N' WHERE C2IO_KEY = ?", {d1Avant});
    detail->afficherDetailDuCertificatInterne(cle, 851);

    // "O" never asks.
    choisir("D2", 2025);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : D2-T ?", AlertAnswer::Alternate);
    f().modifierButton->click();

    // The last acquired record of D1: the obtained certificate is taken back by no road, the
    // detail's neither.
    choisir("D1", 2025);
    f().c2ioResultat->setText("N");
    alerts.expect("MODIFICATION", question("Modification"), AlertAnswer::Alternate);
    alerts.expect("IMPOSSIBLE...", "Impossible de modifier la valeur en D1 (P) pour 851");
    f().modifierButton->click();
    // D1 of 2025 is still "O" and undated, so the refused change left no trace. D2 has gained
    // 15/06/2025 from the accepted write above, which kept its result but stamped the date shown
    // by the panel.
    EXPECT_EQ(enBase(), (QStringList{"D1 2024 N", "D1 2025 O", "D2 2025 O 15/06/2025"}));

    f().c2ioResultat->setText("X");
    // The value is checked after the confirmation, so both alerts are expected, in this order.
    alerts.expect("MODIFICATION", question("Modification"), AlertAnswer::Alternate);
    alerts.expect("Attention...", "Les valeurs possibles sont 'O' ou 'N'");
    f().modifierButton->click();
    EXPECT_EQ(f().c2iResultat->text(), "OBTIENT");

    // No selection is refused.
    detail->groupe().clearSelection();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    f().supprimerButton->click();
}

TEST_F(OC2IICDetailTest, TheGridIsToldTheCandidateItOpenedWhateverTheFieldsShow)
{
    // The observer has to be in place before the panel closes, as vus is filled by the
    // notification itself.
    auto& vus = observe("byOC2IICDetailToOC2IIMatrice");
    // With 1 as last argument the number is a person's key and the external view is shown; with 0
    // it is a student number and the internal view.
    detail->afficherDetailDuCertificat(cle, int(durand), 1);
    EXPECT_EQ(f().swapView->currentWidget(), f().externeView);
    EXPECT_EQ(f().c2iType->text(), "EXTERNE");
    EXPECT_EQ(f().c2iNom->text(), "DURAND");
    EXPECT_EQ(f().c2iCivilite->text(), "M");
    EXPECT_TRUE(f().c2iMariee->text().isEmpty());
    EXPECT_EQ(f().c2iResultat->text(), "NON OBTENU");
    EXPECT_EQ(affiche(), QStringList{"D1 2025 N"});

    // The number is the panel's own: a field edited or emptied changes neither the write nor the
    // notification.
    f().c2iNumero->setText("999");
    choisir("D1", 2025);
    f().c2ioResultat->setText("O");
    alerts.expect("MODIFICATION", question("Modification"), AlertAnswer::Alternate);
    f().modifierButton->click();
    EXPECT_EQ(db->rows("SELECT IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE_X WHERE PERS_ID = ?", {durand}).first()[0].toString(), "O");
    f().c2iNumero->clear();
    detail->oconstPanel()->close();
    EXPECT_FALSE(detail->oconstPanel()->isVisible());
    ASSERT_EQ(vus.size(), 1);
    // The number field was emptied just before closing and held 999 before that, yet the key
    // received is the one given on opening.
    EXPECT_EQ(vus[0].value("c2ieCandidat").toLongLong(), durand);
    EXPECT_EQ(vus[0].value("c2ieType").toInt(), 1);

    detail->afficherDetailDuCertificat(cle, int(dupont), 1);
    EXPECT_EQ(f().c2iMariee->text(), "DUPONT");
    EXPECT_EQ(f().c2iCivilite->text(), "MME");
}

TEST_F(OC2IICDetailTest, EveryWriteReadsTheC2IRightAgain)
{
    detail->afficherDetailDuCertificat(cle, 851, 0);
    // The row is removed with the panel already open, so a right remembered from the opening would
    // let the deletion through. The question still comes first and the refusal follows the answer.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_C2I'");
    // A record whose removal leaves the certificate obtained (D1 is held in 2025 too).
    choisir("D1", 2024);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : D1-P ?", AlertAnswer::Alternate);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour le C2I !");
    f().supprimerButton->click();
    EXPECT_EQ(enBase().size(), 3);
    EXPECT_TRUE(audits().isEmpty());
}

} // namespace
