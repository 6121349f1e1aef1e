// The deliberation grid loaded through its steps on a small semester: every kind of column, the
// locks by session and state, the question on departures for reorientation, a second loading
// equal to the first, the sort by mention and the paging of the unit tabs.
#include "CalculsJury.h"
#include "ConstantesFixture.h"
#include "HackedMatrix.h"
#include "OBPVDetailEc.h"
#include "OBPVMatrice.h"
#include "OBilanPV.h"

#include "foundation/Value.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using ui::AlertAnswer;

namespace {

class OBPVMatriceTest : public ConstantesFixture {
public:
    int an = 0;
    qlonglong ue4 = 0, ue5 = 0, mrueUe2 = 0, mrueUe4 = 0, mrueTronc = 0, mrueUe5 = 0, ec2 = 0, ect = 0, mrecEc1 = 0, mrecEct = 0;
    QMap<QString, qlonglong> idipl;
    std::unique_ptr<OBPVMatrice> grille;
    QVariantMap verrou; // the lock the minutes would hand the grid

    void SetUp() override
    {
        ConstantesFixture::SetUp();
        an = faculty.anneeCourante;
        mrecEc1 = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC").first().value(0).toLongLong();
        mrueUe2 = placement(s1, ue2);
        ec2 = element("EC2", ue2);
        // A unit nobody follows, and the common trunk's unit with an element.
        ue4 = db->insertRow("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UE4"}, {"muePoints", 3}}).toLongLong();
        mrueUe4 = placer(s1, ue4);
        element("EC4", ue4);
        mrueTronc = placement(s1Tronc, ueTronc);
        ect = element("ECT", ueTronc);
        mrecEct = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ect}).first().value(0).toLongLong();
        ue5 = db->insertRow("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UE5"}, {"muePoints", 2}}).toLongLong();
        mrueUe5 = placer(s1Tronc, ue5);
        element("EC5", ue5);

        // name: exemption, state, individual base
        const struct {
            const char* nom;
            int dispense, etat;
            QVariant base;
        } etudiants[] = {{"ARNAUD", 0, 0, {}}, {"BERNARD", 1, 0, {}}, {"CARON", 3, 0, {}}, {"DUMAS", 0, 1, {}}, {"EVRARD", 2, 0, 30}};
        int numero = 31000;
        for (const auto& e : etudiants) {
            const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", ++numero}, {"fannKey", an}, {"adrNom", e.nom},
                                                                          {"adrPrenom", "Jean"}, {"fspnKey", faculty.speLicenceInfo},
                                                                          {"idiplAnneeSuivie", 1}})
                                    .toLongLong();
            idipl[e.nom] = i;
            db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs1}, {"fannKey", an}, {"imrsemDispense", e.dispense},
                                                      {"imrsemEtat", e.etat}, {"imrsemNoteBase", e.base}, {"imrsemSession1", 11.5},
                                                      {"imrsemPoints", 30}, {"imrsemObtention", "P"}});
        }
        // Units: ARNAUD follows UE1 and UE2 (exempted with the green modality), BERNARD and DUMAS
        // UE1 (DUMAS validated), EVRARD UE1 with his own coefficient.
        ue("ARNAUD", mrueUe1, 0, 0, 12);
        ue("ARNAUD", mrueUe2, 10, 0, {});
        ue("BERNARD", mrueUe1, 0, 0, 9);
        ue("DUMAS", mrueUe1, 0, 1, 14);
        ue("EVRARD", mrueUe1, 0, 0, 8, 3);
        ec("ARNAUD", mrecEc1, 12.5);
        ec("BERNARD", mrecEc1, 9);
        ec("DUMAS", mrecEc1, 14, 1);
        // Outside the curriculum: a unit a la carte, an element a la carte, a unit taken elsewhere
        // and a kept unit.
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl["ARNAUD"]}, {"mrueKey", mrueTronc}, {"fannKey", an}, {"imrueSemestre", 1},
                                            {"imrueDispense", 11}, {"imrueSession1", 13}});
        db->insertRow("VrelInscriptionEcCarte", {{"idiplNumero", idipl["BERNARD"]}, {"mrecKey", mrecEct}, {"mrueKey", mrueTronc}, {"fannKey", an},
                                                 {"imrecSemestre", 1}, {"imrecDispense", 10}, {"imrecSession1", 15}});
        const qlonglong mux = db->insertRow("VrelMaquetteUeX", {{"fannKey", an}, {"mueCode", "ERASMUS"}, {"muePoints", 6}}).toLongLong();
        db->insertRow("VrelInscriptionUeX", {{"idiplNumero", idipl["EVRARD"]}, {"muxKey", mux}, {"fannKey", an}, {"imrueSemestre", 1},
                                             {"imrueSession1", 16}});
        db->insertRow("VrelInscriptionUeConserve", {{"idiplNumero", idipl["BERNARD"]}, {"mrueKey", mrueUe5}, {"fannKey", an},
                                                    {"imrueSemestre", 1}, {"imrueSession1", 10}});
        // A rule over UE1 and UE2 whose base is not the sum of theirs, and one unit it cannot find.
        db->insertRow("VrelMaquetteCompensation", {{"msemKey", s1}, {"mcomNiveau", "1"}, {"fannKey", an}, {"mcomCode", "COMP"},
                                                   {"mcomNoteObtention", 10}, {"mcomNoteBase", 20}, {"mcomFormule", "UE1;UE2;UE9"},
                                                   {"mcomComptabilisable", 1}, {"mcomFinal", 1}});
        etat(0);
        start();
        grille = std::make_unique<OBPVMatrice>();
        grille->load();
        grille->loadNotifications();
    }
    void TearDown() override
    {
        grille.reset();
        FacultyApp::TearDown();
    }

    qlonglong placement(qlonglong s, qlonglong u)
    {
        return db->rows("SELECT MRUE_KEY FROM VREL_MAQUETTE_REPARTITION_UE WHERE MSEM_KEY = ? AND MUE_KEY = ?", {s, u}).first().value(0).toLongLong();
    }
    qlonglong placer(qlonglong s, qlonglong u)
    {
        return db->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", s}, {"mueKey", u}, {"fannKey", an}, {"mrueCoefficient", 1},
                                                           {"mrueNoteObtention", 10}, {"mrueNoteBase", 20}, {"mrueComptabilisable", 1}})
            .toLongLong();
    }
    qlonglong element(const char* code, qlonglong u)
    {
        const qlonglong e = db->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", code}, {"mecPoints", 2}}).toLongLong();
        db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", u}, {"mecKey", e}, {"fannKey", an}, {"mrecCoefficient", 1},
                                                    {"mrecNoteObtention", 10}, {"mrecNoteBase", 20}, {"mrecComptabilisable", 1}});
        return e;
    }
    void ue(const char* nom, qlonglong mrue, int dispense, int etatUe, const QVariant& note, const QVariant& coefficient = {})
    {
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl[nom]}, {"mrueKey", mrue}, {"fannKey", an}, {"imrueSemestre", 1},
                                            {"imrueDispense", dispense}, {"imrueEtat", etatUe}, {"imrueSession1", note},
                                            {"imrueCoefficient", coefficient}, {"imruePoints", 6}, {"imrueObtention", "P"}});
    }
    void ec(const char* nom, qlonglong mrec, const QVariant& note, int etatEc = 0)
    {
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl[nom]}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1},
                                            {"imrecSemestre", 1}, {"imrecDispense", 0}, {"imrecEtat", etatEc}, {"imrecSession1", note}});
    }
    // The stored deliberation's state; -1: none stored.
    void etat(int e)
    {
        db->exec("DELETE FROM VREL_BILAN_CALCUL");
        if (e >= 0)
            db->insertRow("VrelBilanCalcul", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", an}, {"bcalEtat", e},
                                              {"bcalMoyenne1", 11.25}});
    }

    ConstantesJury constantes() const
    {
        ConstantesJury c;
        c.semestre = 1;
        c.msemKey = int(s1);
        c.mrsemKey = int(mrs1);
        c.mparKey = int(general);
        c.libelle = "Parcours general";
        c.verrou = verrou;
        return c;
    }
    bool etape0()
    {
        grille->initialiserContexte(faculty.speLicenceInfo, an, 1, constantes());
        return grille->validerEtape0();
    }
    void charger(int session = 1)
    {
        ASSERT_TRUE(etape0());
        if (session == 2)
            grille->sessionPopUp()->setCurrentIndex(1);
        grille->validerEtape1();
        grille->validerEtape2();
        grille->validerEtape3();
        grille->validerEtape4();
        grille->validerEtape5();
        grille->validerEtape6();
        alerts.expect("ATTENTION", "ATTENTION !!!\nL'ELEMENT <UE9> de la formule de compensation <COMP> n'est pas dans la liste des U.E. TRAITEES...\nATTENTION !!!");
        grille->validerEtape7();
    }

    HackedMatrix* entete() const { return grille->colonneMatrix(); }
    QStringList genres() const
    {
        QStringList g;
        for (int c = 0; c < entete()->numberOfColumns(); ++c) {
            const int t = entete()->cellAt(0, c).tag();
            g << (t == OBPVMatrice::Separateur ? QStringLiteral("|") : QStringLiteral("%1:%2").arg(t).arg(entete()->cellAt(0, c).text().section('\n', 0, 0)));
        }
        return g;
    }
    QStringList lignes() const
    {
        QStringList l;
        for (int r = 0; r < grille->ligneMatrix()->numberOfRows(); ++r)
            l << grille->ligneMatrix()->cellAt(r, 0).text();
        return l;
    }
    int ligne(const char* nom) const
    {
        for (int r = 0; r < grille->ligneMatrix()->numberOfRows(); ++r)
            if (grille->ligneMatrix()->cellAt(r, 0).text().contains(QLatin1String(nom)))
                return r;
        return -1;
    }
    int colonne(const QString& texte, int depuis = 0) const
    {
        for (int c = depuis; c < entete()->numberOfColumns(); ++c)
            if (entete()->cellAt(0, c).text().section('\n', 0, 0) == texte)
                return c;
        return -1;
    }
    ui::MatrixCell centre(const char* nom, int c) const { return grille->choixMatrix()->cellAt(ligne(nom), c); }
};

TEST_F(OBPVMatriceTest, MissingMentionFloorsStopStepZero)
{
    db->exec("DELETE FROM VREL_MAQUETTE_MENTION");
    alerts.expect("IMPOSSIBLE", "Il manque les mentions propres a cette formation - voir les constantes du BILAN...");
    EXPECT_FALSE(etape0());
    EXPECT_EQ(grille->etudiantEOD().count(), 0);
}

TEST_F(OBPVMatriceTest, EveryKindOfColumnInItsPlace)
{
    charger();
    const QString ue1 = QString::number(mrueUe1), ec1 = QString::number(mrecEc1);
    // The curriculum (UE1 with EC1, UE2 without followed element; UE4 and EC2 gone), then from
    // laCarte the unit a la carte, the element a la carte, the unit elsewhere, the kept unit,
    // and the rule's two columns.
    const QString ux = db->rows("SELECT MRUX_KEY FROM VREL_INSCRIPTION_UE_X").first().value(0).toString();
    // The element column of a block a la carte goes, since its registration is read as a unit.
    EXPECT_EQ(genres(), (QStringList{"1:UE1", "1:C0", "1:" + ue1, "1:Points Jury", "2:EC1", "|", "1:UE2", "1:C1",
                                     "1:" + QString::number(mrueUe2), "1:Points Jury", "|", "1:UTC", "1:C0",
                                     "1:" + QString::number(mrueTronc), "1:Points Jury", "|", "1:UTC", "1:C0",
                                     "1:-" + QString::number(mrecEct), "1:Points Jury", "|", "1:ERASMUS", "1:C0", "1:" + ux,
                                     "1:Points Jury", "|", "1:UE5", "1:C0", "1:" + QString::number(mrueUe5), "1:Points Jury", "|",
                                     "-11:COMP", "-12:"}))
        << genres().join(' ').toStdString();
    EXPECT_EQ(grille->laCarte, 10);
    // Header texts, read back by position.
    EXPECT_EQ(entete()->cellAt(1, 0).text(), "Compt.\n1");
    EXPECT_EQ(entete()->cellAt(2, 0).text(), "Credits\n6.00");
    EXPECT_EQ(entete()->cellAt(2, 1).text(), "Parite\n1");
    EXPECT_EQ(entete()->cellAt(1, 2).text(), "2.00\n10.00\n20.00\n-1.00");
    EXPECT_EQ(entete()->cellAt(0, 4).text(), "EC1\n" + ec1);
    EXPECT_EQ(entete()->cellAt(1, 4).text(), "1 * 10.00\n1.00\n20.00\n-1.00");
    EXPECT_EQ(entete()->cellAt(2, 4).text(), "Credits\n3.00");
    EXPECT_EQ(entete()->cellAt(1, 17).text(), "Bonif.\n0");
    EXPECT_EQ(entete()->cellAt(1, 19).text(), "10");
    // The unit elsewhere shares its key with UE1 but is its own block, with EVRARD's mark.
    EXPECT_EQ(ux, ue1);
    EXPECT_EQ(centre("EVRARD", colonne("ERASMUS") + 2).text(), "16.00");
    // The rule: its base (20) is not UE1 and UE2's (2 x 20 + 1 x 20), so the mark column shows the sums.
    const int regle = colonne("COMP");
    EXPECT_EQ(entete()->cellAt(1, regle).text(), "10.00\n20.00");
    EXPECT_EQ(entete()->cellAt(1, regle + 1).text(), "30.00\n60.00");
    EXPECT_EQ(entete()->cellAt(1, regle).tag(), 1);
    ASSERT_EQ(grille->myCompensationArray().size(), 1);
    EXPECT_EQ(grille->myCompensationArray()[0].size(), 2);

    // Rows: CARON (code 3) is left out of session 1; the reorientation row is cyan, code 2 yellow.
    EXPECT_EQ(lignes(), (QStringList{"1 - 31001 - ARNAUD Jean", "2 - 31002 - BERNARD Jean", "3 - 31004 - DUMAS Jean", "4 - 31005 - EVRARD Jean"}));
    // Cells: marks and keys, the green exemption, brown where nobody is registered. Stored unit
    // and semester marks read as the computation writes them; a typed element mark as typed.
    EXPECT_EQ(centre("ARNAUD", 2).text(), "12.00");
    EXPECT_EQ(centre("ARNAUD", 4).text(), "12.5");
    EXPECT_EQ(centre("ARNAUD", 6).background(), OBPVMatrice::vert());
    EXPECT_EQ(centre("EVRARD", 4).background(), OBPVMatrice::marron());
    EXPECT_EQ(centre("BERNARD", colonne("-" + QString::number(mrecEct))).text(), "15.00");
    EXPECT_EQ(centre("BERNARD", colonne("UE5") + 2).text(), "10.00");
    EXPECT_EQ(centre("ARNAUD", colonne("UTC") + 2).text(), "13.00");
    // A student with a unit outside the curriculum has a red row header; EVRARD's individual
    // coefficient and semester base turn his counting tag black.
    EXPECT_EQ(grille->ligneMatrix()->cellAt(ligne("EVRARD"), 0).background(), QColor(Qt::red));
    EXPECT_EQ(grille->comptageTagMatrix()->cellAt(ligne("EVRARD"), 0).background(), QColor(Qt::black));
    EXPECT_EQ(grille->comptageTagMatrix()->cellAt(ligne("ARNAUD"), 0).background(), QColor(Qt::white));
    EXPECT_EQ(grille->myComptageUeArray().size(), 1);
    // Stored semester results.
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(ligne("ARNAUD"), 2).text(), "11.50");
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(ligne("ARNAUD"), 1).text(), "P");
    EXPECT_EQ(grille->outil("promoTMoyenne")->text(), "11.25");
}

TEST_F(OBPVMatriceTest, RowHeadersFollowTheSemesterRegistration)
{
    ASSERT_TRUE(etape0());
    grille->validerEtape1();
    grille->validerEtape2();
    EXPECT_EQ(grille->ligneMatrix()->cellAt(ligne("BERNARD"), 0).background(), QColor::fromRgbF(0, 1, 1));
    EXPECT_EQ(grille->ligneMatrix()->cellAt(ligne("EVRARD"), 0).background(), QColor::fromRgbF(1, 1, 0));
    EXPECT_EQ(grille->ligneMatrix()->cellAt(ligne("DUMAS"), 0).background(), QColor(Qt::white));
    EXPECT_EQ(grille->ligneMatrix()->cellAt(ligne("DUMAS"), 0).tag(), 31004);
    EXPECT_EQ(grille->comptageTagMatrix()->cellAt(ligne("EVRARD"), 0).tag(), idipl["EVRARD"]);
    EXPECT_EQ(grille->myComptageSemArray(), (QList<QVariantList>{{idipl["EVRARD"], "30"}}));
}

TEST_F(OBPVMatriceTest, ElementAbsencesAndJuryPoints)
{
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_ABSENCE1 = 1 WHERE IDIPL_NUMERO = ?", {idipl["BERNARD"]});
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_ABSENCE1 = 2 WHERE IDIPL_NUMERO = ?", {idipl["DUMAS"]});
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_POINT_JURY = 0.5 WHERE IDIPL_NUMERO = ?", {idipl["ARNAUD"]});
    charger();
    EXPECT_EQ(centre("BERNARD", 4).text(), app->abreviationAbsence());
    EXPECT_EQ(centre("DUMAS", 4).text(), app->abreviationAbsenceJustifiee());
    EXPECT_FALSE(app->abreviationAbsence().isEmpty());
    EXPECT_EQ(centre("ARNAUD", 4).background(), OBPVMatrice::jaune());
    EXPECT_EQ(centre("BERNARD", 4).background(), QColor(Qt::white));
}

// Registrations under a dispensation the grid leaves out (3, 8, 9, 99) take no cell, whatever their
// kind; the others of the same students keep theirs.
TEST_F(OBPVMatriceTest, LeftOutDispensationsTakeNoCell)
{
    const int c = 2, ec1 = 4;
    charger();
    ASSERT_NE(centre("BERNARD", c).tag(), 0);
    ASSERT_NE(centre("DUMAS", ec1).tag(), 0);
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_DISPENSE = 8 WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {idipl["BERNARD"], mrueUe1});
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_DISPENSE = 99 WHERE IDIPL_NUMERO = ?", {idipl["BERNARD"]});
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_DISPENSE = 3 WHERE IDIPL_NUMERO = ?", {idipl["DUMAS"]});
    charger();
    EXPECT_EQ(centre("BERNARD", c).tag(), 0);
    EXPECT_EQ(centre("BERNARD", c).text(), "");
    EXPECT_EQ(centre("BERNARD", ec1).tag(), 0);
    EXPECT_EQ(centre("BERNARD", ec1).text(), "");
    EXPECT_EQ(centre("DUMAS", ec1).tag(), 0);
    EXPECT_NE(centre("DUMAS", c).tag(), 0);
    EXPECT_NE(centre("ARNAUD", c).tag(), 0);
    EXPECT_NE(centre("ARNAUD", ec1).tag(), 0);
}

TEST_F(OBPVMatriceTest, LocksFollowTheSessionAndTheStates)
{
    const int d = 3, ec1 = 4;
    const QString question = "Voulez-vous inclure les DEPARTS POUR REORIENTATION ?";
    // Session 1 open: the jury points of a followed unit and its marks can be typed, not DUMAS's
    // (validated), nor the cells of the unit whose exemption keeps its result.
    charger();
    EXPECT_TRUE(centre("ARNAUD", d).isEditable());
    EXPECT_TRUE(centre("ARNAUD", ec1).isEditable());
    EXPECT_FALSE(centre("ARNAUD", d - 1).isEditable()); // no typing of unit marks without the right
    EXPECT_FALSE(centre("DUMAS", d).isEditable());
    EXPECT_FALSE(centre("DUMAS", ec1).isEditable());
    EXPECT_TRUE(grille->etatControle("session1Button"));
    EXPECT_TRUE(grille->etatControle("calculerButton"));
    EXPECT_TRUE(grille->bouton("session1Button")->isEnabled());
    EXPECT_TRUE(grille->bouton("calculerButton")->isEnabled());
    EXPECT_FALSE(grille->etatControle("devaliderButton"));

    // Session 2 validated: nothing can be typed and only unvalidation is offered.
    etat(2);
    alerts.expect("Renseignement", question);
    charger();
    EXPECT_EQ(grille->laSession, 2);
    EXPECT_FALSE(centre("ARNAUD", d).isEditable());
    EXPECT_FALSE(centre("ARNAUD", ec1).isEditable());
    EXPECT_FALSE(grille->etatControle("session2Button"));
    EXPECT_FALSE(grille->etatControle("calculerButton"));
    EXPECT_TRUE(grille->etatControle("devaliderButton"));

    // Nothing stored yet for the semester: the grid shows and locks.
    etat(-1);
    charger();
    EXPECT_EQ(grille->lEtat, 10);
    EXPECT_FALSE(centre("ARNAUD", d).isEditable());
    EXPECT_FALSE(centre("ARNAUD", ec1).isEditable());
}

TEST_F(OBPVMatriceTest, SessionTwoAsksAboutDeparturesForReorientation)
{
    // Session 2 is refused while session 1 is open.
    charger();
    grille->sessionPopUp()->setCurrentIndex(1);
    grille->changerSession();
    EXPECT_EQ(grille->laSession, 1);
    EXPECT_EQ(grille->sessionPopUp()->currentIndex(), 0);

    etat(1);
    const QString question = "Voulez-vous inclure les DEPARTS POUR REORIENTATION ?";
    alerts.expect("Renseignement", question, AlertAnswer::Default);
    charger(2);
    // Validated in session 1 (DUMAS) and departures (BERNARD) are not in session 2.
    EXPECT_EQ(lignes(), (QStringList{"1 - 31001 - ARNAUD Jean", "2 - 31005 - EVRARD Jean"}));
    alerts.expect("Renseignement", question, AlertAnswer::Alternate);
    charger(2);
    EXPECT_EQ(lignes(), (QStringList{"1 - 31001 - ARNAUD Jean", "2 - 31002 - BERNARD Jean", "3 - 31005 - EVRARD Jean"}));
    // Session 2 is open (state 1): the jury may type again.
    EXPECT_TRUE(centre("ARNAUD", 3).isEditable());
    EXPECT_TRUE(grille->etatControle("session2Button"));
}

struct Cliche {
    QList<QStringList> matrices;
    QList<int> tailles;
    bool operator==(const Cliche&) const = default;
};

TEST_F(OBPVMatriceTest, ASecondLoadingEqualsTheFirst)
{
    const auto cliche = [this] {
        Cliche c;
        for (HackedMatrix* m : {grille->ligneMatrix(), grille->comptageTagMatrix(), grille->diplomeMatrix(), grille->bonificationMatrix(),
                                grille->colonneMatrix(), grille->choixMatrix()}) {
            QStringList cellules;
            for (int r = 0; r < m->numberOfRows(); ++r)
                for (int k = 0; k < m->numberOfColumns(); ++k)
                    cellules << QStringLiteral("%1|%2|%3|%4").arg(m->cellAt(r, k).text()).arg(m->cellAt(r, k).tag())
                                    .arg(m->cellAt(r, k).background().name()).arg(m->cellAt(r, k).isEditable());
            c.matrices << cellules;
        }
        c.tailles = {int(grille->myComptageSemArray().size()), int(grille->myComptageUeArray().size()), int(grille->myComptageEcArray().size()),
                     int(grille->myCompensationArray().size()), int(grille->myAilleursArray().size()),
                     int(grille->myConservationArray().size()), int(grille->ongletsUe().size()), grille->laCarte};
        return c;
    };
    charger();
    const Cliche premier = cliche();
    charger();
    EXPECT_TRUE(cliche() == premier);
    EXPECT_EQ(premier.tailles[0], 1);
    EXPECT_EQ(premier.tailles[1], 1);

    // A change of session reloads without step 0 and keeps nothing of the run before either.
    etat(1);
    alerts.expect("Renseignement", "Voulez-vous inclure les DEPARTS POUR REORIENTATION ?", AlertAnswer::Alternate);
    charger();
    ASSERT_EQ(grille->laSession, 2);
    grille->sessionPopUp()->setCurrentIndex(0);
    alerts.expect("ATTENTION", "ATTENTION !!!\nL'ELEMENT <UE9> de la formule de compensation <COMP> n'est pas dans la liste des U.E. TRAITEES...\nATTENTION !!!");
    grille->changerSession();
    EXPECT_EQ(grille->laSession, 1);
    EXPECT_EQ(cliche().tailles, premier.tailles);
}

TEST_F(OBPVMatriceTest, ARuleTakesTheUnitOfTheStudentsOwnTrack)
{
    // UE1 is also placed in the common trunk, whose block comes after the track's.
    const qlonglong mrueTroncUe1 = placer(s1Tronc, ue1);
    db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl["BERNARD"]}, {"mrueKey", mrueTroncUe1}, {"fannKey", an}, {"imrueSemestre", 1},
                                        {"imrueSession1", 7}});
    ConstantesJury c = constantes();
    c.mparCom = int(tronc);
    c.mrsemCom = int(mrsTronc);
    grille->initialiserContexte(faculty.speLicenceInfo, an, 1, c);
    ASSERT_TRUE(grille->validerEtape0());
    for (auto etape : {&OBPVMatrice::validerEtape1, &OBPVMatrice::validerEtape2, &OBPVMatrice::validerEtape3, &OBPVMatrice::validerEtape4,
                       &OBPVMatrice::validerEtape5, &OBPVMatrice::validerEtape6})
        (grille.get()->*etape)();
    QList<int> blocs;
    for (const auto& o : grille->ongletsUe())
        if (o.code == "UE1")
            blocs << o.colonne;
    ASSERT_EQ(blocs.size(), 2);
    alerts.expect("ATTENTION", "ATTENTION !!!\nL'ELEMENT <UE9> de la formule de compensation <COMP> n'est pas dans la liste des U.E. TRAITEES...\nATTENTION !!!");
    grille->validerEtape7();
    ASSERT_EQ(grille->myCompensationArray().size(), 1);
    EXPECT_EQ(grille->myCompensationArray()[0].toList().value(0).toList().value(1).toInt(), blocs[0] + 2);
    EXPECT_EQ(grille->myCompensationArray()[0].toList().value(0).toList().value(0).toString(), "UE1");
}

TEST_F(OBPVMatriceTest, SortByMentionRanksFloorsByTheirMark)
{
    charger();
    // The floor "P" has the key 1 and "AB" the key 2: they still rank above "Aj" and "RC".
    EXPECT_LT(grille->classerMention(""), grille->classerMention("Aj"));
    EXPECT_LT(grille->classerMention("Aj"), grille->classerMention("RC"));
    EXPECT_LT(grille->classerMention("RC"), grille->classerMention("P"));
    EXPECT_LT(grille->classerMention("P"), grille->classerMention("AB"));
    const struct {
        const char* nom;
        const char* credits;
        const char* mention;
        const char* note;
    } resultats[] = {{"ARNAUD", "30", "Aj", "8"}, {"BERNARD", "30", "P", "11"}, {"DUMAS", "30.9", "RC", "9"}, {"EVRARD", "30", "P", "11"}};
    for (const auto& r : resultats) {
        grille->diplomeMatrix()->cellAt(ligne(r.nom), 0).setText(r.credits);
        grille->diplomeMatrix()->cellAt(ligne(r.nom), 1).setText(r.mention);
        grille->diplomeMatrix()->cellAt(ligne(r.nom), 2).setText(r.note);
    }
    const int evrard = grille->comptageTagMatrix()->cellAt(ligne("EVRARD"), 0).tag();
    grille->triPopUp()->setCurrentIndex(4);
    grille->changerTri();
    // Mentions descending; the two equal rows keep the alphabetical order; every matrix follows.
    EXPECT_EQ(lignes(), (QStringList{"2 - 31002 - BERNARD Jean", "4 - 31005 - EVRARD Jean", "3 - 31004 - DUMAS Jean", "1 - 31001 - ARNAUD Jean"}));
    EXPECT_EQ(grille->comptageTagMatrix()->cellAt(1, 0).tag(), evrard);
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(3, 1).text(), "Aj");
    EXPECT_EQ(grille->choixMatrix()->cellAt(3, 4).text(), "12.5");
    grille->triPopUp()->setCurrentIndex(0);
    grille->changerTri();
    EXPECT_EQ(lignes().first(), "1 - 31001 - ARNAUD Jean");
}

TEST_F(OBPVMatriceTest, TabsShowOneUnitAndTheSections)
{
    charger();
    ui::Matrix* onglets = grille->ongletMatrix();
    EXPECT_EQ(onglets->cellAtRow(0, 0)->text(), "UE1");
    EXPECT_EQ(onglets->cellAtRow(0, 1)->text(), "UE2");
    EXPECT_EQ(onglets->cellAtRow(3, 4)->text(), "A la Carte");
    EXPECT_EQ(onglets->cellAtRow(3, 5)->text(), "Regles...");
    // The first unit is shown: its block and its element, up to the separator.
    EXPECT_EQ(grille->colonneDebut(), 0);
    EXPECT_EQ(grille->colonneFin(), 5);
    grille->cliquerOnglet(3, 4);
    EXPECT_EQ(grille->colonneDebut(), 11);
    EXPECT_EQ(grille->colonneFin(), colonne("COMP") - 1);
    grille->cliquerOnglet(3, 5);
    EXPECT_EQ(grille->colonneFin(), entete()->numberOfColumns());
    // The list presentation pages the same way.
    EXPECT_EQ(grille->scrollCB()->itemText(1), QStringLiteral("6 ---> UE2 ---> "));
}

TEST_F(OBPVMatriceTest, MoreUnitsThanTabsArePaged)
{
    // 30 more units in the semester, each followed by ARNAUD through its element.
    for (int k = 0; k < 30; ++k) {
        const QString code = QStringLiteral("U%1").arg(k, 2, 10, QLatin1Char('0'));
        const qlonglong u = db->insertRow("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", code}, {"muePoints", 1}}).toLongLong();
        const qlonglong mrue = placer(s1, u);
        db->exec("UPDATE VREL_MAQUETTE_REPARTITION_UE SET MRUE_ORDRE = ? WHERE MRUE_KEY = ?", {k + 10, mrue});
        const qlonglong e = element(qPrintable(QStringLiteral("E") + code), u);
        const qlonglong mrec = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {e}).first().value(0).toLongLong();
        ec("ARNAUD", mrec, 10);
        ue("ARNAUD", mrue, 0, 0, 10);
    }
    charger();
    ASSERT_EQ(grille->ongletsUe().size(), 32);
    ui::Matrix* onglets = grille->ongletMatrix();
    EXPECT_EQ(onglets->cellAtRow(3, 3)->text(), "Suite...");
    EXPECT_EQ(onglets->cellAtRow(3, 2)->text(), grille->ongletsUe()[20].code);
    EXPECT_EQ(onglets->cellAtRow(3, 4)->text(), "A la Carte");
    // Turning the page shows the next units and the first of them.
    grille->cliquerOnglet(3, 3);
    EXPECT_EQ(grille->pageOnglets(), 1);
    EXPECT_EQ(onglets->cellAtRow(0, 0)->text(), grille->ongletsUe()[21].code);
    EXPECT_EQ(onglets->cellAtRow(1, 4)->text(), grille->ongletsUe()[31].code);
    EXPECT_EQ(onglets->cellAtRow(1, 5)->text(), QString());
    EXPECT_FALSE(onglets->cellAtRow(1, 5)->isEnabled());
    EXPECT_EQ(grille->colonneDebut(), grille->ongletsUe()[21].colonne);
    // and back to the first page after the last.
    grille->cliquerOnglet(3, 3);
    EXPECT_EQ(onglets->cellAtRow(0, 0)->text(), grille->ongletsUe()[0].code);
    EXPECT_EQ(grille->pageOnglets(), 0);
}

TEST_F(OBPVMatriceTest, DetailWindowsAndJuryPoints)
{
    charger();
    auto& ec = observe("byOBPVMatriceToOBPVDetailEc");
    auto& etudiant = observe("byOBPVMatriceToOBPVDetailEtudiant");
    grille->afficherDetailEc(0, 2); // a unit column: nothing
    grille->afficherDetailEc(0, 4);
    ASSERT_EQ(ec.size(), 1);
    EXPECT_EQ(ec[0]["MrecKey"].toString(), QString::number(mrecEc1));
    EXPECT_EQ(ec[0]["celluleTag"].toInt(), -1);

    grille->choixMatrix()->selectCell(ligne("EVRARD"), 4); // brown: no detail
    grille->afficherDetailEtudiant();
    EXPECT_TRUE(etudiant.isEmpty());
    grille->choixMatrix()->selectCell(ligne("ARNAUD"), 4);
    grille->afficherDetailEtudiant();
    ASSERT_EQ(etudiant.size(), 1);
    EXPECT_EQ(etudiant[0]["Parite"].toString(), "1");
    EXPECT_EQ(etudiant[0]["Note"].toString(), "12.5");
    EXPECT_EQ(etudiant[0]["EtudIdipl"].toLongLong(), idipl["ARNAUD"]);

    // The "Detail" button opens the same detail on the selected cell.
    grille->choixMatrix()->selectCell(ligne("BERNARD"), 4);
    ASSERT_TRUE(grille->bouton("detaillerButton")->isEnabled());
    grille->bouton("detaillerButton")->click();
    ASSERT_EQ(etudiant.size(), 2);
    EXPECT_EQ(etudiant[1]["EtudIdipl"].toLongLong(), idipl["BERNARD"]);
    EXPECT_EQ(etudiant[1]["MrecKey"].toString(), QString::number(mrecEc1));
    EXPECT_EQ(etudiant[1]["Note"].toString(), "9");
    grille->choixMatrix()->selectCell(ligne("ARNAUD"), 2); // a unit column: nothing
    grille->bouton("detaillerButton")->click();
    EXPECT_EQ(etudiant.size(), 2);
    // A double click does the same on a central cell, and opens the element detail on the title
    // row of an element's header.
    const auto doubleClic = [](HackedMatrix* m, int r, int c) {
        const QPoint p = m->cellFrame(r, c).center();
        QTest::mousePress(m->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(m->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(m->viewport(), Qt::LeftButton, {}, p);
    };
    doubleClic(grille->choixMatrix(), ligne("BERNARD"), 4);
    ASSERT_EQ(etudiant.size(), 3);
    EXPECT_EQ(etudiant[2]["EtudIdipl"].toLongLong(), idipl["BERNARD"]);
    doubleClic(grille->colonneMatrix(), 1, 4);
    doubleClic(grille->colonneMatrix(), 0, 2);
    EXPECT_EQ(ec.size(), 1);
    doubleClic(grille->colonneMatrix(), 0, 4);
    ASSERT_EQ(ec.size(), 2);
    EXPECT_EQ(ec[1]["MrecKey"].toString(), QString::number(mrecEc1));
    EXPECT_EQ(grille->colonneMatrix()->selectedColumn(), 4);
    grille->choixMatrix()->selectCell(ligne("ARNAUD"), 4);

    grille->afficherInformationsPointsJury();
    EXPECT_EQ(grille->outil("otoolTEc")->text(), "EC1");
    EXPECT_EQ(grille->outil("otoolTX")->text(), QString::number(ligne("ARNAUD")));
    EXPECT_FALSE(grille->outil("otoolTKey")->text().isEmpty());
    // The row, the column and the key are the grid's own state, not shown to the user.
    for (const char* nom : {"otoolTX", "otoolTY", "otoolTKey", "toolXLabel", "toolYLabel", "toolKeyLabel"}) {
        auto* champ = grille->oconstPanel()->findChild<QWidget*>(nom);
        ASSERT_TRUE(champ) << nom;
        EXPECT_FALSE(champ->isVisibleTo(champ->parentWidget())) << nom;
    }
    EXPECT_TRUE(grille->outil("otoolTEc")->isVisibleTo(grille->outil("otoolTEc")->parentWidget()));

    // The detail returns with a jury mark: the cell turns yellow.
    grille->ligneMatrix()->selectCell(ligne("ARNAUD"), 0);
    grille->colonneMatrix()->selectCell(0, 4);
    int calculs = 0;
    grille->executerCalculPourColonne = [&](const foundation::Notification&) { ++calculs; };
    foundation::NotificationCenter::defaultCenter().post("byOBPVDetailEtudiantToOBPVMatrice", nullptr,
                                                         {{"Final", 1}, {"Jury", "1"}, {"Array", QVariantList{}}});
    EXPECT_EQ(centre("ARNAUD", 4).background(), OBPVMatrice::jaune());
    EXPECT_EQ(calculs, 1);

    // The element detail hid the grid; its return brings it back. The title bar asks the grid's
    // own quit; closing the minutes closes it.
    EXPECT_FALSE(grille->estAffichee());
    foundation::NotificationCenter::defaultCenter().post("byOBPVDetailEcToOBPVMatrice", nullptr, {{"Array", QVariantList{}}});
    EXPECT_TRUE(grille->estAffichee());
    EXPECT_EQ(calculs, 2);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", AlertAnswer::Alternate);
    grille->oconstPanel()->close();
    alerts.verify();
    EXPECT_TRUE(grille->estAffichee());
    grille->nettoyerConstantes();
    EXPECT_FALSE(grille->estAffichee());
    EXPECT_EQ(grille->myMrsemKey, 0);
    EXPECT_TRUE(grille->myComptageUeArray().isEmpty());
}

// The individual weights panel lists a student's units by the registrations of his row, whose
// keys are not his registration number, also once the grid is rebuilt without its first step.
TEST_F(OBPVMatriceTest, TheIndividualWeightsPanelListsTheStudentsOwnUnits)
{
    // Keys far from any registration number, so that no number matches one by chance.
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_KEY = 900 WHERE IDIPL_NUMERO = ?", {idipl["EVRARD"]});
    db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl["EVRARD"]}, {"mrueKey", mrueUe2}, {"fannKey", an}, {"imrueSemestre", 1},
                                        {"imrueDispense", 0}, {"imrueEtat", 0}, {"imrueSession1", 11}, {"imrueNoteBase", 30},
                                        {"imrueCoefficient", 2}, {"imruePoints", 6}, {"imrueObtention", "P"}});
    charger();
    const auto panneau = [&](int r) {
        QStringList l;
        for (ui::Matrix* m : {grille->comptageUeCodeMatrix(), grille->comptageUeNoteMatrix(), grille->comptageUeCoeffMatrix()})
            l << m->cellAtRow(r, 0)->text();
        return l.join('/');
    };
    const int evrard = ligne("EVRARD");
    ASSERT_NE(grille->comptageTagMatrix()->cellAt(evrard, 0).tag(), 900);
    grille->afficherComptage(evrard);
    EXPECT_TRUE(grille->ocomptagePanel()->isVisible());
    EXPECT_EQ(panneau(0), "UE1/0/3");
    EXPECT_EQ(panneau(1), "UE2/30/2");
    EXPECT_EQ(panneau(2), "//");

    // Step 0 not run again, as after a validation.
    grille->validerEtape1();
    grille->validerEtape2();
    grille->validerEtape3();
    grille->validerEtape4();
    grille->validerEtape5();
    grille->validerEtape6();
    alerts.expect("ATTENTION");
    grille->validerEtape7();
    grille->afficherComptage(ligne("EVRARD"));
    EXPECT_EQ(panneau(0), "UE1/0/3");
    EXPECT_EQ(panneau(1), "UE2/30/2");
    EXPECT_EQ(panneau(2), "//");

    // A student without his own weights: only his name, no panel.
    grille->ocomptagePanel()->hide();
    grille->afficherComptage(ligne("ARNAUD"));
    EXPECT_FALSE(grille->ocomptagePanel()->isVisible());
    EXPECT_EQ(panneau(0), "//");
}

// Other modules (the export among them) reach the counting values of an element cell of the open
// grid through the application object: the student's own base where he has one, else the column's.
TEST_F(OBPVMatriceTest, TheCountingValuesOfAnElementCellReachTheApplication)
{
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl["EVRARD"]}, {"mrecKey", mrecEc1}, {"fannKey", an}, {"mrueKey", mrueUe1},
                                        {"imrecSemestre", 1}, {"imrecDispense", 0}, {"imrecEtat", 0}, {"imrecSession1", 25},
                                        {"imrecNoteBase", 40}});
    // The minutes window's own grid, loaded as its step buttons do.
    auto* pv = dynamic_cast<OBPVMatrice*>(
        qobject_cast<OBilanPV*>(app->toOutils()->manager("OGestionBilans")->fenetre("OBilanPV"))->toOBPVMatrice());
    ASSERT_NE(pv, nullptr);
    grille.reset();
    pv->initialiserContexte(faculty.speLicenceInfo, an, 1, constantes());
    ASSERT_TRUE(pv->validerEtape0());
    pv->validerEtape1();
    pv->validerEtape2();
    pv->validerEtape3();
    pv->validerEtape4();
    pv->validerEtape5();
    pv->validerEtape6();
    alerts.expect("ATTENTION");
    pv->validerEtape7();
    const auto rang = [&](const char* nom) {
        for (int r = 0; r < pv->ligneMatrix()->numberOfRows(); ++r)
            if (pv->ligneMatrix()->cellAt(r, 0).text().contains(QLatin1String(nom)))
                return r;
        return -1;
    };
    const int ec1 = 4;
    ASSERT_EQ(pv->colonneMatrix()->cellAt(1, ec1).text(), "1 * 10.00\n1.00\n20.00\n-1.00");
    const QString seuil = "10.00\n1.00\n20.00\n-1.00";
    const auto valeurs = [&](const char* nom) {
        const QVariantList v = app->recupererComptagePourEc(rang(nom), ec1);
        QStringList l;
        for (const QVariant& x : v.mid(1))
            l << x.toString();
        return QPair<int, QStringList>{v.value(0).toInt(), l};
    };
    // EVRARD's own base, the element's coefficient; ARNAUD has none of his own.
    EXPECT_EQ(valeurs("EVRARD"), (QPair<int, QStringList>{pv->choixMatrix()->cellAt(rang("EVRARD"), ec1).tag(), {"40", "1.00", "EC1", seuil}}));
    EXPECT_EQ(valeurs("ARNAUD"), (QPair<int, QStringList>{pv->choixMatrix()->cellAt(rang("ARNAUD"), ec1).tag(), {"20.00", "1.00", "EC1", seuil}}));
    EXPECT_NE(pv->choixMatrix()->cellAt(rang("ARNAUD"), ec1).tag(), 0);
    // The mention the export asks next, with the values of the cell: 25 on a base of 40.
    const QVariantList evrard = app->recupererComptagePourEc(rang("EVRARD"), ec1);
    const auto d = [](const QVariant& v) { return *foundation::Decimal::parse(v.toString().section('\n', 0, 0)); };
    EXPECT_EQ(app->recupererMentionDeNote(d("25"), d(evrard.value(4)), d(evrard.value(1)), false),
              pv->recupererMentionDeNote(d("25"), d("10"), d("40"), false));
}

TEST_F(OBPVMatriceTest, EditedCellsRecomputeTheirRowThroughTheComputations)
{
    charger();
    const int r = ligne("ARNAUD");
    EXPECT_FALSE(grille->yaDuChangement);
    // The editor commits a new mark for ARNAUD's EC1: UE1 is its only element.
    ASSERT_TRUE(grille->choixMatrix()->cellAt(r, 4).isEditable());
    grille->choixMatrix()->model()->setData(grille->choixMatrix()->model()->index(r, 4), "16", Qt::EditRole);
    EXPECT_EQ(centre("ARNAUD", 2).text(), "16.00");
    EXPECT_TRUE(grille->yaDuChangement);
    EXPECT_TRUE(grille->etatControle("validerButton"));
    EXPECT_FALSE(grille->sessionPopUp()->isEnabled());
    // The semester chain ran on the row: UE1 16 (coefficient 2) and the unit a la carte 13.
    const QString note = grille->diplomeMatrix()->cellAt(r, 2).text();
    EXPECT_EQ(note, "15.00") << "(16 x 2 + 13) x 20 / 60";
    // The final rule over UE1 and UE2 (green for ARNAUD, so passed over) also takes the unit a
    // la carte: 16 x 2 + 13, against 30 on 60 brought to the weights present.
    EXPECT_EQ(centre("ARNAUD", colonne("COMP") + 1).text(), "45.00");
    EXPECT_EQ(centre("ARNAUD", colonne("COMP")).text(), "Admis");
    EXPECT_FALSE(grille->diplomeMatrix()->cellAt(r, 1).text().isEmpty());
    EXPECT_FALSE(grille->outil("promoTMoyenne")->text().isEmpty());
    // Other rows are left alone.
    EXPECT_EQ(centre("BERNARD", 2).text(), "9.00");

    // The compute button on EC1 recomputes every row's UE1.
    grille->colonneMatrix()->selectCell(0, 4);
    grille->bouton("calculerButton")->click();
    EXPECT_EQ(centre("BERNARD", 2).text(), "9.00");
    EXPECT_EQ(centre("ARNAUD", 2).text(), "16.00");
    // The semester jury points: the chain again, with the points added.
    grille->diplomeMatrix()->model()->setData(grille->diplomeMatrix()->model()->index(r, 3), "1", Qt::EditRole);
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(r, 2).text(),
              jury::texteDe(jury::nombre(note) + foundation::Decimal(1)));
}

TEST_F(OBPVMatriceTest, MarksSentBackByTheElementDetailRecomputeTheirRowsButNotAMarkWithJuryPoints)
{
    charger();
    ui::MatrixCell bernard = centre("BERNARD", 4);
    bernard.setAppearance(bernard.font(), OBPVMatrice::jaune(), bernard.textColor(), bernard.isEditable(), false);
    grille->colonneMatrix()->selectCell(0, 4);
    foundation::NotificationCenter::defaultCenter().post(
        "byOBPVDetailEcToOBPVMatrice", nullptr,
        {{"Array", QVariantList{QVariantList{idipl["ARNAUD"], "18"}, QVariantList{idipl["BERNARD"], "4"}, QVariantList{999999, "1"}}}});
    EXPECT_EQ(centre("ARNAUD", 4).text(), "18");
    EXPECT_EQ(centre("ARNAUD", 2).text(), "18.00");
    EXPECT_EQ(centre("BERNARD", 4).text(), "9") << "a mark with jury points is kept";
    EXPECT_EQ(centre("BERNARD", 2).text(), "9.00");
}

// Saving and validating.

class OBPVMatriceSauvegarde : public OBPVMatriceTest {
public:
    void taper(HackedMatrix* m, int r, int c, const QString& texte) { m->model()->setData(m->model()->index(r, c), texte, Qt::EditRole); }
    QVariant lire(const char* sql, const QVariantList& binds) { return valeur(sql, binds); }
    qlonglong imrue(const char* nom, qlonglong mrue)
    {
        return lire("SELECT IMRUE_KEY FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {idipl[nom], mrue}).toLongLong();
    }
    qlonglong imrec(const char* nom)
    {
        return lire("SELECT IMREC_KEY FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {idipl[nom]}).toLongLong();
    }
    QVariant ecNote(const char* nom) { return lire("SELECT IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {idipl[nom]}); }
    QString etats(const char* table, const char* prefixe)
    {
        QStringList out;
        for (const char* nom : {"ARNAUD", "BERNARD", "DUMAS", "EVRARD"})
            out << lire(qPrintable(QStringLiteral("SELECT COALESCE(MAX(%1_ETAT), -1) FROM %2 WHERE IDIPL_NUMERO = ?").arg(prefixe, table)), {idipl[nom]})
                       .toString();
        return out.join(' ');
    }
    int bcal() { return lire("SELECT BCAL_ETAT FROM VREL_BILAN_CALCUL WHERE MRSEM_KEY = ?", {mrs1}).toInt(); }
    QStringList dernieresActions(int n)
    {
        QStringList out;
        for (const auto& a : audits().mid(std::max<qsizetype>(0, audits().size() - n)))
            out << QStringLiteral("%1 %2 %3").arg(a.value(0).toString(), a.value(1).toString(), a.value(2).toString());
        return out;
    }
    void validerSession1()
    {
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Valider la Session ?");
        alerts.expect("ReConfirmation", "Vous connaissez les Consequences ?");
        alerts.expect("ATTENTION");
        grille->bouton("session1Button")->click();
        alerts.verify();
    }
    void sauverRechargerRecalculer(bool saisieUe);
};

TEST_F(OBPVMatriceSauvegarde, EachRowsChainsAreSavedAndReadBack)
{
    choisir();
    charger();
    const int arnaud = ligne("ARNAUD");
    // The loaded row: UE1, UE2 (green, no mark), the unit a la carte; the block of the element
    // chosen a la carte has no unit record; EC1; the rule, not computed yet.
    const QString idArnaud = QString::number(idipl["ARNAUD"]);
    EXPECT_EQ(grille->chainesDeLigne(arnaud, false),
              (QStringList{QStringLiteral("%1$%2$30,00$0$1$11,50$$$0$$").arg(idArnaud).arg(mrs1),
                           QStringLiteral("%1$%2$6,00$0$1$12,00$$$%3$%4$6,00$0$1$$$$%5$%6$$0$0$13,00$$$$")
                               .arg(imrue("ARNAUD", mrueUe1)).arg(mrueUe1).arg(imrue("ARNAUD", mrueUe2)).arg(mrueUe2)
                               .arg(imrue("ARNAUD", mrueTronc)).arg(mrueTronc),
                           QStringLiteral("%1$%2$3,00$0$12,5$$$").arg(imrec("ARNAUD")).arg(mrecEc1), QStringLiteral("%1$1$$$$").arg(idArnaud)}));
    // A student exempted from the semester sends an empty semester chain.
    ui::MatrixCell semestre = grille->diplomeMatrix()->cellAt(ligne("DUMAS"), 2);
    semestre.setAppearance(semestre.font(), OBPVMatrice::orange(), semestre.textColor(), false, false);
    EXPECT_EQ(grille->chainesDeLigne(ligne("DUMAS"), false).value(0), "$");

    // ARNAUD's element gets 16 (UE1 16, the semester 15, the rule 45 and passed); BERNARD is absent.
    taper(grille->choixMatrix(), arnaud, 4, "16");
    taper(grille->choixMatrix(), ligne("BERNARD"), 4, app->abreviationAbsence());
    ASSERT_TRUE(grille->bouton("validerButton")->isEnabled());
    const QString mention = grille->diplomeMatrix()->cellAt(arnaud, 1).text();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_FALSE(grille->yaDuChangement);
    EXPECT_TRUE(grille->yaEuSauvegarde);
    EXPECT_FALSE(grille->bouton("validerButton")->isEnabled());
    EXPECT_TRUE(grille->sessionPopUp()->isEnabled());
    EXPECT_EQ(dernieresActions(1), QStringList{QStringLiteral("ENREGISTRER VREL_BILAN_MATRICE %1").arg(mrs1)});

    EXPECT_EQ(ecNote("ARNAUD").toDouble(), 16);
    EXPECT_EQ(lire("SELECT IMREC_POINTS FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {idipl["ARNAUD"]}).toDouble(), 3);
    EXPECT_TRUE(foundation::isEmptyValue(ecNote("BERNARD"))) << ecNote("BERNARD").toString().toStdString();
    EXPECT_EQ(lire("SELECT IMREC_ABSENCE1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {idipl["BERNARD"]}).toInt(), 1);
    EXPECT_EQ(lire("SELECT IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE WHERE IMRUE_KEY = ?", {imrue("ARNAUD", mrueUe1)}).toDouble(), 16);
    EXPECT_EQ(lire("SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl["ARNAUD"]}).toDouble(), 15);
    EXPECT_EQ(lire("SELECT IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl["ARNAUD"]}).toString(), mention);
    const auto regle = db->rows("SELECT ICOM_NOTE1, ICOM_RESULTAT1, MCOM_NIVEAU, MRSEM_KEY FROM VREL_INSCRIPTION_COMPENSATION WHERE IDIPL_NUMERO = ?",
                                {idipl["ARNAUD"]});
    ASSERT_EQ(regle.size(), 1);
    EXPECT_EQ(regle[0][0].toDouble(), 45);
    EXPECT_EQ(QStringList({regle[0][1].toString(), regle[0][2].toString(), regle[0][3].toString()}), (QStringList{"Admis", "1", QString::number(mrs1)}));

    // Loaded again, the grid shows what was saved as it showed it: the typed mark as typed, the
    // computed ones as computed.
    charger();
    EXPECT_EQ(centre("ARNAUD", 4).text(), "16");
    EXPECT_EQ(centre("ARNAUD", 2).text(), "16.00");
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(ligne("ARNAUD"), 2).text(), "15.00");
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(ligne("ARNAUD"), 1).text(), mention);
    EXPECT_EQ(centre("BERNARD", 4).text(), app->abreviationAbsence());

    // A grid without students saves nothing, and says so with no audit entry.
    db->exec("DELETE FROM VREL_INSCRIPTION_SEMESTRE");
    const auto avant = audits().size();
    alerts.expect("ATTENTION"); // UE1
    alerts.expect("ATTENTION"); // UE2
    charger();
    EXPECT_TRUE(grille->sauverBilan());
    EXPECT_EQ(audits().size(), avant);
}

// A unit's mark shows two decimals and keeps its exact value beside them for every later
// computation of the row, after a sort of the rows too; the saving sends the mark as shown.
TEST_F(OBPVMatriceSauvegarde, AUnitMarkKeepsItsExactValueBesideItsText)
{
    const qlonglong ec1b = element("EC1B", ue1);
    ec("ARNAUD", db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1b}).first().value(0).toLongLong(), 10);
    // The rule leaves UE1 out, so that nothing compensates it.
    db->exec("UPDATE VREL_MAQUETTE_COMPENSATION SET MCOM_FORMULE = 'UE2;UE9', MCOM_COMPTABILISABLE = 0");
    charger();
    ASSERT_EQ(colonne("EC1B"), 5);
    const int avant = ligne("ARNAUD");
    taper(grille->choixMatrix(), avant, 4, "9.99");
    const auto verifier = [this](const char* quand) {
        EXPECT_EQ(centre("ARNAUD", 2).text(), "10.00") << quand << ": 9.995";
        EXPECT_EQ(centre("ARNAUD", 1).text(), "Aj") << quand;
        EXPECT_EQ(centre("ARNAUD", 0).text(), "2.00") << quand << ": the element at 10 only";
        EXPECT_EQ(grille->diplomeMatrix()->cellAt(ligne("ARNAUD"), 1).text(), "Aj") << quand;
    };
    verifier("computed");
    // Failed, the row sorts last; the semester chain runs again on the cells as they were kept.
    grille->triPopUp()->setCurrentIndex(4);
    grille->changerTri();
    const int r = ligne("ARNAUD");
    ASSERT_NE(r, avant);
    taper(grille->diplomeMatrix(), r, 3, "0.5");
    verifier("semester jury points");
    grille->colonneMatrix()->selectCell(0, 2);
    grille->bouton("calculerButton")->click();
    verifier("compute button on the unit marks");
    EXPECT_TRUE(grille->chainesDeLigne(r, false).value(1).startsWith(
        QStringLiteral("%1$%2$2,00$0$6$10,00$$$").arg(imrue("ARNAUD", mrueUe1)).arg(mrueUe1)))
        << grille->chainesDeLigne(r, false).value(1).toStdString();
    // A text set in the cell is read as it stands: 10.00 passes.
    grille->choixMatrix()->cellAt(r, 2).setText("10.00");
    grille->bouton("calculerButton")->click();
    EXPECT_EQ(centre("ARNAUD", 1).text(), "P");
}

// The same marks give the same results and the same texts once saved and loaded again, and after
// any recomputation: a stored unit mark that its elements still give is read back with its exact
// value. Where unit marks may be typed, a mark typed as it stands stays that mark.
void OBPVMatriceSauvegarde::sauverRechargerRecalculer(bool saisieUe)
{
    if (saisieUe) {
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_BILAN_SAISIE_UE'");
        db->insertRow("Parametres", {{"paramKey", "VREL_BILAN_SAISIE_UE"}, {"paramValue", "OUI"}});
        db->insertRow("VrelBilanSaisieUe", {{"fannKey", an}, {"fspnKey", faculty.speLicenceInfo}, {"bsueNiveau", 1}});
        app->loadConstantes();
    }
    choisir();
    for (const char* code : {"EC1B", "EC1C"})
        ec("ARNAUD", db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {element(code, ue1)}).first().value(0).toLongLong(), 10);
    // The rule leaves UE1 out, so that nothing compensates it.
    db->exec("UPDATE VREL_MAQUETTE_COMPENSATION SET MCOM_FORMULE = 'UE2;UE9', MCOM_COMPTABILISABLE = 0");
    // Credits, mention and mark of UE1, then of the semester, as shown.
    const auto resultats = [&] {
        const int r = ligne("ARNAUD");
        const auto d = [&](int c) { return grille->diplomeMatrix()->cellAt(r, c).text(); };
        return QStringList{centre("ARNAUD", 0).text(), centre("ARNAUD", 1).text(), centre("ARNAUD", 2).text(), d(0), d(1), d(2)};
    };
    const struct {
        const char* notes[3];
        const char* unite;
        const char* mention;
        const char* tapee; // the unit mark then typed, where it may be
    } cas[] = {
        {{"7.99", "11", "11"}, "10.00", "Aj", nullptr}, // 9.9967, shown 10.00
        {{"10", "11", "11"}, "10.67", nullptr, nullptr},
        {{"7.99", "11", "11"}, "10.00", "P", "10"}, // typed 10 where the elements give 9.9967
    };
    for (const auto& c : cas) {
        if (c.tapee && !saisieUe)
            continue;
        SCOPED_TRACE(c.tapee ? "typed 10" : c.unite);
        charger();
        ASSERT_EQ(grille->yaPossibiliteUe, saisieUe);
        const int r = ligne("ARNAUD");
        taper(grille->choixMatrix(), r, 4, c.notes[0]);
        taper(grille->choixMatrix(), r, colonne("EC1B"), c.notes[1]);
        taper(grille->choixMatrix(), r, colonne("EC1C"), c.notes[2]);
        if (c.tapee)
            taper(grille->choixMatrix(), r, 2, c.tapee);
        const QStringList calcules = resultats();
        ASSERT_EQ(calcules.value(2), c.unite);
        if (c.mention)
            EXPECT_EQ(calcules.value(1), c.mention);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
        grille->bouton("validerButton")->click();
        alerts.verify();

        charger();
        EXPECT_EQ(resultats(), calcules) << "loaded again";
        // Semester jury points typed, then cleared: the semester chain runs again.
        taper(grille->diplomeMatrix(), ligne("ARNAUD"), 3, "0.5");
        taper(grille->diplomeMatrix(), ligne("ARNAUD"), 3, "");
        EXPECT_EQ(resultats(), calcules) << "semester jury points typed and cleared";
        // The unit's jury points typed, then cleared: the unit and the chain run again.
        taper(grille->choixMatrix(), ligne("ARNAUD"), 3, "1");
        taper(grille->choixMatrix(), ligne("ARNAUD"), 3, "");
        EXPECT_EQ(resultats(), calcules) << "unit jury points typed and cleared";
        if (!c.tapee) {
            grille->colonneMatrix()->selectCell(0, 2);
            grille->bouton("calculerButton")->click();
            EXPECT_EQ(resultats(), calcules) << "compute button on the unit marks";
        }
        if (grille->yaDuChangement) {
            alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
            grille->bouton("validerButton")->click();
            alerts.verify();
        }
    }
}

TEST_F(OBPVMatriceSauvegarde, AUnitMarkGivesTheSameResultsAfterASaveAReloadAndARecomputation)
{
    sauverRechargerRecalculer(false);
}
TEST_F(OBPVMatriceSauvegarde, ATypedUnitMarkGivesTheSameResultsAfterASaveAReloadAndARecomputation)
{
    sauverRechargerRecalculer(true);
}


// The same on a shared database, the program working as a login of the server.
class OBPVMatriceSauvegardePartagee : public OBPVMatriceSauvegarde {
public:
    OBPVMatriceSauvegardePartagee() { base = QStringLiteral("postgresql"); }
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        OBPVMatriceSauvegarde::SetUp();
    }
};

TEST_F(OBPVMatriceSauvegardePartagee, AUnitMarkGivesTheSameResultsAfterASaveAReloadAndARecomputation)
{
    sauverRechargerRecalculer(false);
}
TEST_F(OBPVMatriceSauvegardePartagee, ATypedUnitMarkGivesTheSameResultsAfterASaveAReloadAndARecomputation)
{
    sauverRechargerRecalculer(true);
}

// A student's own record for an element carries the header's pass text; its leading number is the
// pass mark below which the element gives no credits.
TEST_F(OBPVMatriceSauvegarde, AnElementWithIndividualValuesGivesItsCreditsFromItsPassMark)
{
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_NOTE_BASE = 20, IMREC_COEFFICIENT = 1 WHERE IDIPL_NUMERO = ?", {idipl["BERNARD"]});
    db->exec("UPDATE VREL_MAQUETTE_COMPENSATION SET MCOM_FORMULE = 'UE2;UE9', MCOM_COMPTABILISABLE = 0");
    charger();
    const int r = ligne("BERNARD");
    ASSERT_EQ(grille->comptageTagMatrix()->cellAt(r, 0).background(), QColor(Qt::black));
    ASSERT_EQ(grille->myComptageEcArray().size(), 1);
    EXPECT_EQ(grille->myComptageEcArray()[0].value(4).toString(), "10.00\n1.00\n20.00\n-1.00");
    const struct {
        const char* note;
        const char* noteUe;
        const char* mentionUe;
        const char* creditsUe;
    } cas[] = {{"4", "4.00", "Aj", ""}, {"10", "10.00", "P", "6.00"}};
    for (const auto& c : cas) {
        taper(grille->choixMatrix(), r, 4, c.note);
        EXPECT_EQ(centre("BERNARD", 2).text(), c.noteUe) << c.note;
        EXPECT_EQ(centre("BERNARD", 1).text(), c.mentionUe) << c.note;
        EXPECT_EQ(centre("BERNARD", 0).text(), c.creditsUe) << c.note;
    }
}

// With the right to type unit marks, the jury points are added to the typed mark each time they
// change, never to the mark that holds the points typed before.
TEST_F(OBPVMatriceSauvegarde, JuryPointsOnATypedUnitMarkStartFromTheTypedMark)
{
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_BILAN_SAISIE_UE'");
    db->insertRow("Parametres", {{"paramKey", "VREL_BILAN_SAISIE_UE"}, {"paramValue", "OUI"}});
    db->insertRow("VrelBilanSaisieUe", {{"fannKey", an}, {"fspnKey", faculty.speLicenceInfo}, {"bsueNiveau", 1}});
    app->loadConstantes();
    choisir();
    charger();
    ASSERT_TRUE(grille->yaPossibiliteUe);
    const int r = ligne("ARNAUD");
    ASSERT_TRUE(centre("ARNAUD", 2).isEditable());
    taper(grille->choixMatrix(), r, 2, "12");
    EXPECT_EQ(centre("ARNAUD", 2).text(), "12.00");
    for (const auto& [points, attendu] : {std::pair("1", "13.00"), std::pair("2", "14.00"), std::pair("", "12.00")}) {
        taper(grille->choixMatrix(), r, 3, points);
        EXPECT_EQ(centre("ARNAUD", 2).text(), attendu) << "jury points " << points;
    }
    // A new mark typed is the new start.
    taper(grille->choixMatrix(), r, 2, "15");
    taper(grille->choixMatrix(), r, 3, "1");
    EXPECT_EQ(centre("ARNAUD", 2).text(), "16.00");
    taper(grille->choixMatrix(), r, 3, "0.5");
    EXPECT_EQ(centre("ARNAUD", 2).text(), "15.50");

    // Saved and loaded again, the stored mark holds its points: new points replace them.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    grille->bouton("validerButton")->click();
    alerts.verify();
    charger();
    EXPECT_EQ(centre("ARNAUD", 2).text(), "15.50");
    EXPECT_EQ(centre("ARNAUD", 3).text(), "0.5");
    taper(grille->choixMatrix(), ligne("ARNAUD"), 3, "2");
    EXPECT_EQ(centre("ARNAUD", 2).text(), "17.00");
    taper(grille->choixMatrix(), ligne("ARNAUD"), 3, "");
    EXPECT_EQ(centre("ARNAUD", 2).text(), "15.00");
}

TEST_F(OBPVMatriceSauvegarde, SavedRuleResultsAreReadBackIntoTheRuleColumns)
{
    choisir();
    charger();
    const int resultat = colonne("COMP"), note = resultat + 1, arnaud = ligne("ARNAUD");
    const auto icom = [this](const char* nom) {
        return int(lire("SELECT ICOM_KEY FROM VREL_INSCRIPTION_COMPENSATION WHERE IDIPL_NUMERO = ?", {idipl[nom]}).toLongLong());
    };
    const auto sauver = [this] {
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
        grille->bouton("validerButton")->click();
        alerts.verify();
    };
    // Session 1: ARNAUD's row computed (the rule 45 and passed) and saved; nobody else's rule has
    // a result to keep.
    taper(grille->choixMatrix(), arnaud, 4, "16");
    ASSERT_EQ(centre("ARNAUD", resultat).text(), "Admis");
    sauver();
    charger();
    EXPECT_EQ(centre("ARNAUD", resultat).text(), "Admis");
    EXPECT_DOUBLE_EQ(centre("ARNAUD", note).text().toDouble(), 45);
    for (int c : {resultat, note}) {
        EXPECT_EQ(centre("ARNAUD", c).tag(), icom("ARNAUD"));
        EXPECT_NE(centre("ARNAUD", c).background(), OBPVMatrice::marron());
        EXPECT_EQ(centre("BERNARD", c).text(), "");
        EXPECT_EQ(centre("BERNARD", c).tag(), 0);
        EXPECT_EQ(centre("BERNARD", c).background(), OBPVMatrice::marron());
    }

    // Session 2 shows the session 2 result, or the session 1 one of a rule validated in session 1.
    etat(1);
    db->exec("UPDATE VREL_INSCRIPTION_UE_C SET IMRUE_SESSION2 = 10"); // BERNARD's kept unit counts in the final rule
    db->insertRow("VrelInscriptionCompensation", {{"idiplNumero", idipl["BERNARD"]}, {"mrsemKey", mrs1}, {"mcomNiveau", "1"}, {"fannKey", an},
                                                  {"icomNote1", 8}, {"icomResultat1", "Aj"}, {"icomEtat", 0}});
    db->insertRow("VrelInscriptionCompensation", {{"idiplNumero", idipl["EVRARD"]}, {"mrsemKey", mrs1}, {"mcomNiveau", "1"}, {"fannKey", an},
                                                  {"icomNote1", 12}, {"icomResultat1", "Admis"}, {"icomNote2", 3}, {"icomEtat", 1}});
    const QString question = "Voulez-vous inclure les DEPARTS POUR REORIENTATION ?";
    alerts.expect("Renseignement", question, AlertAnswer::Alternate);
    charger(2);
    ASSERT_EQ(grille->laSession, 2);
    EXPECT_EQ(centre("EVRARD", resultat).text(), "Admis");
    EXPECT_DOUBLE_EQ(centre("EVRARD", note).text().toDouble(), 12);
    EXPECT_EQ(centre("BERNARD", resultat).text(), "");
    EXPECT_EQ(centre("BERNARD", note).text(), "");
    EXPECT_EQ(centre("BERNARD", note).tag(), icom("BERNARD"));
    EXPECT_NE(centre("BERNARD", note).background(), OBPVMatrice::marron());

    // BERNARD's session 2 result, saved, comes back in session 2 and leaves his session 1 one.
    taper(grille->choixMatrix(), ligne("BERNARD"), 4, "16");
    const QString mention = centre("BERNARD", resultat).text(), total = centre("BERNARD", note).text();
    ASSERT_FALSE(total.isEmpty());
    sauver();
    EXPECT_DOUBLE_EQ(lire("SELECT ICOM_NOTE2 FROM VREL_INSCRIPTION_COMPENSATION WHERE IDIPL_NUMERO = ?", {idipl["BERNARD"]}).toDouble(),
                     total.toDouble());
    alerts.expect("Renseignement", question, AlertAnswer::Alternate);
    charger(2);
    EXPECT_EQ(centre("BERNARD", resultat).text(), mention);
    EXPECT_DOUBLE_EQ(centre("BERNARD", note).text().toDouble(), total.toDouble());
    grille->sessionPopUp()->setCurrentIndex(0);
    alerts.expect("ATTENTION");
    grille->changerSession();
    ASSERT_EQ(grille->laSession, 1);
    EXPECT_EQ(centre("BERNARD", resultat).text(), "Aj");
    EXPECT_DOUBLE_EQ(centre("BERNARD", note).text().toDouble(), 8);
}

TEST_F(OBPVMatriceSauvegarde, AValueThatIsNotAMarkIsRefusedBeforeAnythingIsWritten)
{
    choisir();
    const struct {
        int matrice; // 0 the semester results, 1 the centre
        const char* nom;
        int colonne;
        const char* texte;
    } cas[] = {{1, "BERNARD", 4, "12$5"}, {1, "EVRARD", 3, "beaucoup"}, {0, "DUMAS", 3, "1$"}, {0, "ARNAUD", 0, "-3"},
                 // Beyond what the result columns hold.
                 {0, "EVRARD", 3, "10000"}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.texte);
        charger();
        // A mark that would be written if anything were.
        grille->choixMatrix()->cellAt(ligne("ARNAUD"), 4).setText("17");
        HackedMatrix* m = k.matrice == 0 ? grille->diplomeMatrix() : grille->choixMatrix();
        m->cellAt(ligne(k.nom), k.colonne).setText(k.texte);
        const auto avant = audits().size();
        alerts.expect("ATTENTION", QStringLiteral("Ligne %1 : \"%2\" n'est pas une note !")
                                       .arg(grille->ligneMatrix()->cellAt(ligne(k.nom), 0).text(), QString::fromLatin1(k.texte)));
        EXPECT_FALSE(grille->sauverBilan());
        alerts.verify();
        EXPECT_EQ(ecNote("ARNAUD").toDouble(), 12.5);
        EXPECT_EQ(audits().size(), avant);
    }
}

TEST_F(OBPVMatriceSauvegarde, SessionsAreValidatedFromStateZeroToTwoAndAFailingRowLeavesNothing)
{
    // BERNARD failed the semester; EVRARD has a mark but no mention: neither passes it.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_OBTENTION = 'Aj' WHERE IDIPL_NUMERO = ?", {idipl["BERNARD"]});
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_OBTENTION = NULL WHERE IDIPL_NUMERO = ?", {idipl["EVRARD"]});
    choisir();
    charger();
    // Unsaved changes first.
    grille->yaDuChangement = true;
    alerts.expect("IMPOSSIBLE", "Veuillez Enregistrer avant de Valider...");
    grille->bouton("session1Button")->click();
    grille->yaDuChangement = false;
    // Either "NON" stops.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Valider la Session ?");
    alerts.expect("ReConfirmation", "Vous connaissez les Consequences ?", AlertAnswer::Alternate);
    grille->bouton("session1Button")->click();
    alerts.verify();

    // BERNARD's unit went from the database behind the grid's back: his row fails, and nothing
    // of the rows before it stays.
    db->exec("DELETE FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {idipl["BERNARD"], mrueUe1});
    const auto avant = audits().size();
    alerts.expect("Confirmation");
    alerts.expect("ReConfirmation");
    alerts.expect("ERREUR...");
    grille->bouton("session1Button")->click();
    alerts.verify();
    EXPECT_TRUE(alerts.seen().last().message.startsWith("2 - 31002 - BERNARD Jean\nInscription a l'U.E. inconnue")) << alerts.seen().last().message.toStdString();
    EXPECT_EQ(etats("VREL_INSCRIPTION_SEMESTRE", "IMRSEM"), "0 0 1 0");
    EXPECT_EQ(etats("VREL_INSCRIPTION_EC", "IMREC"), "0 0 1 -1");
    EXPECT_EQ(bcal(), 0);
    EXPECT_EQ(grille->lEtat, 0);
    EXPECT_EQ(audits().size(), avant);

    // Loaded again: session 1 is validated for what each row passed.
    charger();
    validerSession1();
    EXPECT_EQ(grille->lEtat, 1);
    EXPECT_EQ(bcal(), 1);
    EXPECT_EQ(etats("VREL_INSCRIPTION_SEMESTRE", "IMRSEM"), "1 0 1 0");
    EXPECT_EQ(lire("SELECT IMRUE_ETAT FROM VREL_INSCRIPTION_UE WHERE IMRUE_KEY = ?", {imrue("ARNAUD", mrueUe1)}).toInt(), 1);
    EXPECT_EQ(lire("SELECT IMRUE_ETAT FROM VREL_INSCRIPTION_UE WHERE IMRUE_KEY = ?", {imrue("ARNAUD", mrueUe2)}).toInt(), 0) << "no mark";
    EXPECT_EQ(etats("VREL_INSCRIPTION_EC", "IMREC"), "1 0 1 -1") << "BERNARD's 9 has no unit to pass with";
    EXPECT_EQ(dernieresActions(1), QStringList{QStringLiteral("VALIDER SESSION 1 VREL_BILAN_MATRICE %1").arg(mrs1)});
    // The grid is rebuilt in state 1: session 1 is closed, session 2 may be chosen.
    EXPECT_FALSE(grille->etatControle("session1Button"));
    EXPECT_TRUE(grille->etatControle("devaliderButton"));
    EXPECT_FALSE(centre("ARNAUD", 4).isEditable());

    grille->sessionPopUp()->setCurrentIndex(1);
    alerts.expect("Renseignement", "Voulez-vous inclure les DEPARTS POUR REORIENTATION ?", AlertAnswer::Alternate);
    // Session 2 has no UE2 for the rule either.
    for (int k = 0; k < 2; ++k)
        alerts.expect("ATTENTION");
    grille->changerSession();
    ASSERT_EQ(grille->laSession, 2);
    EXPECT_EQ(lignes(), (QStringList{"1 - 31002 - BERNARD Jean", "2 - 31005 - EVRARD Jean"}));
    alerts.expect("Confirmation");
    alerts.expect("ReConfirmation");
    alerts.expect("Renseignement", "Voulez-vous inclure les DEPARTS POUR REORIENTATION ?", AlertAnswer::Alternate);
    for (int k = 0; k < 2; ++k)
        alerts.expect("ATTENTION");
    grille->bouton("session2Button")->click();
    alerts.verify();
    EXPECT_EQ(grille->lEtat, 2);
    EXPECT_EQ(bcal(), 2);
    EXPECT_EQ(dernieresActions(1), QStringList{QStringLiteral("VALIDER SESSION 2 VREL_BILAN_MATRICE %1").arg(mrs1)});
    // No session 2 mark yet: nobody passes it.
    EXPECT_EQ(etats("VREL_INSCRIPTION_SEMESTRE", "IMRSEM"), "1 0 1 0");
}

TEST_F(OBPVMatriceSauvegarde, ADevalidatedRowIsSavedAndValidatedAgainAlone)
{
    choisir();
    charger();
    validerSession1();
    const QString question = "Etes-vous sur de vouloir Enregistrer les Changements ?";
    // The right is checked when the action runs.
    retirerDroit("ddipBilan");
    grille->outil("etudTNumero")->setText("31001");
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    grille->bouton("devaliderButton")->click();
    alerts.verify();
    EXPECT_EQ(grille->leDetail, 0);
    app->diplomeReference()->valueForKey("toVrelDroitDiplome").value<orm::RecordPtr>()->takeValueForKey("A", "ddipBilan");

    grille->outil("etudTNumero")->setText("99999");
    alerts.expect("Quid ???", "Aucune Ligne ne correspond a cet ETUDIANT !");
    grille->bouton("devaliderButton")->click();
    grille->outil("etudTNumero")->setText("31001");
    alerts.expect("Confirmation", "Est-ce bien : 1 - 31001 - ARNAUD Jean ?");
    grille->bouton("devaliderButton")->click();
    alerts.verify();
    EXPECT_EQ(grille->leDetail, 31001);
    EXPECT_TRUE(grille->yaEuDevalidation);
    EXPECT_TRUE(grille->bouton("revaliderButton")->isEnabled());
    EXPECT_FALSE(grille->bouton("quitterButton")->isEnabled());
    EXPECT_FALSE(grille->bouton("devaliderButton")->isEnabled());
    EXPECT_TRUE(centre("ARNAUD", 4).isEditable());
    EXPECT_FALSE(centre("BERNARD", 4).isEditable());

    taper(grille->choixMatrix(), ligne("ARNAUD"), 4, "16");
    EXPECT_FALSE(grille->yaDuChangement);
    EXPECT_EQ(centre("ARNAUD", 2).text(), "16.00");
    // Without the right the row stays open and nothing is written.
    retirerDroit("ddipBilan");
    alerts.expect("Confirmation", question);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    grille->bouton("revaliderButton")->click();
    alerts.verify();
    EXPECT_EQ(ecNote("ARNAUD").toDouble(), 12.5);
    EXPECT_EQ(grille->leDetail, 31001);
    app->diplomeReference()->valueForKey("toVrelDroitDiplome").value<orm::RecordPtr>()->takeValueForKey("A", "ddipBilan");

    alerts.expect("Confirmation", question);
    grille->bouton("revaliderButton")->click();
    alerts.verify();
    EXPECT_EQ(ecNote("ARNAUD").toDouble(), 16);
    EXPECT_EQ(lire("SELECT IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE WHERE IMRUE_KEY = ?", {imrue("ARNAUD", mrueUe1)}).toDouble(), 16);
    EXPECT_EQ(ecNote("BERNARD").toDouble(), 9);
    EXPECT_EQ(etats("VREL_INSCRIPTION_SEMESTRE", "IMRSEM"), "1 1 1 1");
    EXPECT_EQ(etats("VREL_INSCRIPTION_EC", "IMREC"), "1 1 1 -1");
    const QString cle = QStringLiteral("%1-31001").arg(mrs1);
    EXPECT_EQ(dernieresActions(2), (QStringList{"ENREGISTRER VREL_BILAN_MATRICE " + cle, "VALIDER SESSION 1 VREL_BILAN_MATRICE " + cle}));
    EXPECT_EQ(grille->leDetail, 0);
    EXPECT_FALSE(grille->yaEuDevalidation);
    EXPECT_FALSE(centre("ARNAUD", 4).isEditable());
    EXPECT_TRUE(grille->bouton("quitterButton")->isEnabled());
    EXPECT_FALSE(grille->bouton("revaliderButton")->isEnabled());
}

// Two users' grids on the same rows: the second save of a row the first changed since it was
// loaded is refused with the student's name and writes nothing; the first saves on.
TEST_F(OBPVMatriceSauvegarde, TheSecondGridsSaveOfARowChangedSinceItWasLoadedIsRefused)
{
    choisir();
    charger();
    auto autre = std::make_unique<OBPVMatrice>();
    autre->load();
    autre->loadNotifications();
    std::swap(grille, autre);
    charger();
    std::swap(grille, autre);
    const int arnaud = ligne("ARNAUD"), bernard = ligne("BERNARD");
    const QString question = "Etes-vous sur de vouloir Enregistrer les Changements ?";

    taper(grille->choixMatrix(), arnaud, 4, "16");
    alerts.expect("Confirmation", question);
    grille->bouton("validerButton")->click();
    alerts.verify();
    ASSERT_EQ(ecNote("ARNAUD").toDouble(), 16);

    taper(autre->choixMatrix(), bernard, 4, "5");
    taper(autre->choixMatrix(), arnaud, 4, "8");
    const auto avant = audits().size();
    alerts.expect("Confirmation", question);
    alerts.expect("ERREUR...", "1 - 31001 - ARNAUD Jean\nLes résultats de ARNAUD Jean (31001) ont été modifiés par un autre utilisateur depuis leur "
                               "chargement : rechargez le P.V.");
    autre->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(ecNote("ARNAUD").toDouble(), 16) << "the first value stays";
    EXPECT_EQ(ecNote("BERNARD").toDouble(), 9) << "nothing of the refused save";
    EXPECT_EQ(audits().size(), avant);
    EXPECT_TRUE(autre->yaDuChangement) << "the refused grid keeps its changes";

    // The first grid holds the version its save left: it saves again.
    taper(grille->choixMatrix(), arnaud, 4, "17");
    alerts.expect("Confirmation", question);
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(ecNote("ARNAUD").toDouble(), 17);
    autre.reset();
}

// What the element detail saves moves the rows on: the grid takes their versions back with the
// marks and saves on from there.
TEST_F(OBPVMatriceSauvegarde, AfterTheElementDetailsSaveTheGridSavesOn)
{
    choisir();
    OBPVDetailEc* detail = qobject_cast<OBilanPV*>(app->toOutils()->manager("OGestionBilans")->fenetre("OBilanPV"))->toOBPVDetailEc();
    charger();
    auto& envoi = observe("byOBPVMatriceToOBPVDetailEc");
    grille->afficherDetailEc(0, 4);
    ASSERT_EQ(envoi.size(), 1);
    EXPECT_EQ(envoi[0]["Versions"].toMap().value(QString::number(idipl["ARNAUD"])).toList(), (QVariantList{int(mrs1), 0}));
    ASSERT_TRUE(detail->odetailPanel()->isVisible());

    int r = 0;
    while (r < detail->ligneMatrix()->numberOfRows() && detail->ligneMatrix()->cellAt(r, 0).tag() != idipl["ARNAUD"])
        ++r;
    ASSERT_LT(r, detail->ligneMatrix()->numberOfRows());
    detail->choixMatrix()->cellAt(r, 0).setText("15");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    detail->sauverMatrice();
    alerts.verify();
    ASSERT_EQ(ecNote("ARNAUD").toDouble(), 15);
    detail->quitterMatrice();

    taper(grille->choixMatrix(), ligne("ARNAUD"), 4, "16");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(ecNote("ARNAUD").toDouble(), 16);
}

// Opened from minutes whose lock another program took over, the grid writes nothing more.
TEST_F(OBPVMatriceSauvegarde, ASaveAfterTheMinutesLockWasTakenOverWritesNothing)
{
    verrou = {{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs1}, {"fannkey", an}, {"bloksession", "poste1"}};
    db->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", an}, {"dlogKey", faculty.agent},
                                    {"blokClient", "martin"}, {"blokDebut", QDateTime(QDate(2025, 6, 20), QTime(9, 30))}, {"blokSession", "poste2"}});
    choisir();
    charger();
    taper(grille->choixMatrix(), ligne("ARNAUD"), 4, "16");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    alerts.expect("ERREUR...", "1 - 31001 - ARNAUD Jean\nLe P.V. a été repris par martin depuis le 20/06/2025 09:30 : rien n'est enregistré. "
                               "Fermez-le puis rouvrez-le quand il sera libre.");
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(ecNote("ARNAUD").toDouble(), 12.5);

    // Held by this program, the same save goes through.
    db->exec("UPDATE VREL_BILAN_LOCK SET BLOK_SESSION = 'poste1'");
    alerts.expect("Confirmation");
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(ecNote("ARNAUD").toDouble(), 16);
}

TEST_F(OBPVMatriceSauvegarde, QuittingWithChangesOffersToSaveThem)
{
    choisir();
    auto& quitte = observe("byOBPVMatriceToOBilanPV");
    const struct {
        AlertAnswer reponse;
        bool ouverte;
        double note;
    } cas[] = {{AlertAnswer::Other, true, 12.5}, {AlertAnswer::Alternate, false, 12.5}, {AlertAnswer::Default, false, 17}};
    for (const auto& k : cas) {
        SCOPED_TRACE(int(k.reponse));
        quitte.clear();
        charger();
        taper(grille->choixMatrix(), ligne("ARNAUD"), 4, "17");
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
        alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", k.reponse);
        grille->quitterButton()->click();
        alerts.verify();
        EXPECT_EQ(grille->estAffichee(), k.ouverte);
        EXPECT_EQ(quitte.size(), k.ouverte ? 0 : 1);
        EXPECT_EQ(ecNote("ARNAUD").toDouble(), k.note);
    }
}

} // namespace

// A semester, unit or element placement whose base, pass mark or coefficient nobody typed weighs
// as an ordinary one (20, 10, 1): the same marks and mentions as with those values typed.
TEST_F(OBPVMatriceTest, EmptyBasesAndPassMarksComputeAsTwentyAndTen)
{
    const auto calcul = [this] {
        charger();
        const int r = ligne("ARNAUD");
        grille->choixMatrix()->model()->setData(grille->choixMatrix()->model()->index(r, 4), "16", Qt::EditRole);
        QStringList l;
        for (HackedMatrix* m : {grille->colonneMatrix(), grille->choixMatrix(), grille->diplomeMatrix()})
            for (int k = 0; k < m->numberOfColumns(); ++k)
                l << (m == grille->colonneMatrix() ? m->cellAt(1, k).text() : m->cellAt(r, k).text());
        return l;
    };
    const QStringList tape = calcul();
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(ligne("ARNAUD"), 2).text(), "15.00");

    const struct {
        const char* quoi;
        const char* vider;
        const char* remplir;
        QVariant clef;
    } cas[] = {
        {"semester", "UPDATE VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_BASE = NULL, MSEM_NOTE_OBTENTION = NULL WHERE MSEM_KEY = ?",
         "UPDATE VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_BASE = 20, MSEM_NOTE_OBTENTION = 10 WHERE MSEM_KEY = ?", s1},
        {"element",
         "UPDATE VREL_MAQUETTE_REPARTITION_EC SET MREC_NOTE_BASE = NULL, MREC_NOTE_OBTENTION = NULL, MREC_COEFFICIENT = NULL WHERE MREC_KEY = ?",
         "UPDATE VREL_MAQUETTE_REPARTITION_EC SET MREC_NOTE_BASE = 20, MREC_NOTE_OBTENTION = 10, MREC_COEFFICIENT = 1 WHERE MREC_KEY = ?", mrecEc1},
        {"unit",
         "UPDATE VREL_MAQUETTE_REPARTITION_UE SET MRUE_NOTE_BASE = NULL, MRUE_NOTE_OBTENTION = NULL, MRUE_COEFFICIENT = NULL WHERE MRUE_KEY = ?",
         "UPDATE VREL_MAQUETTE_REPARTITION_UE SET MRUE_NOTE_BASE = 20, MRUE_NOTE_OBTENTION = 10, MRUE_COEFFICIENT = 1 WHERE MRUE_KEY = ?", mrueTronc},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        db->exec(c.vider, {c.clef});
        EXPECT_EQ(calcul(), tape);
        db->exec(c.remplir, {c.clef});
    }
}
