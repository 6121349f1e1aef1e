// The student detail on CARON's line of EC1 and on an element without examinations: the line from
// the database, a retyped mark and jury points recomputing it with the grid told each time, the
// save of marks, results, own formula and jury points read back, and what goes back on quitting.
#include "ConstantesFixture.h"
#include "DetailEc.h"
#include "GrilleJuryAttente.h"
#include "OBPVDetailEtudiant.h"
#include "OBilanPV.h"

#include "foundation/Value.h"

#include <QPushButton>

using ui::AlertAnswer;

namespace {

class OBPVDetailEtudiantTest : public ConstantesFixture, public DetailEc {
public:
    void SetUp() override
    {
        ConstantesFixture::SetUp();
        DetailEc::charger(*db, faculty, *this);
        // The detail in a window of its own: the stand-in grid lends it no views.
        fabriqueGrilleJury() = [] { return std::make_unique<GrilleJuryAttente>(); };
    }
    // `grille`: what the grid hands the detail besides (its minutes' lock, its rows' versions).
    void ouvrir(qlonglong placement, int ligne, const QString& note, const QVariantMap& grille = {})
    {
        // The minutes window's own detail; the stand-in grid lends it no views.
        choisir(1);
        detail = qobject_cast<OBilanPV*>(app->toOutils()->manager("OGestionBilans")->fenetre("OBilanPV"))->toOBPVDetailEtudiant();
        QVariantMap info{{"Semestre", 1}, {"Parite", 1}, {"EstSemestriel", 1}, {"EstMonoSemestre", 0}, {"MrecKey", placement}, {"Session", 1},
                         {"Etat", 0}, {"EtudNumero", etud[ligne]}, {"EtudIdipl", idipl[ligne]}, {"EtudIdentite", "3 - 9102 - CARON Jean"},
                         {"Note", note}};
        for (auto i = grille.cbegin(); i != grille.cend(); ++i)
            info.insert(i.key(), i.value());
        foundation::NotificationCenter::defaultCenter().post("byOBPVMatriceToOBPVDetailEtudiant", nullptr, info);
    }
    QStringList ligne()
    {
        QStringList out;
        for (int c = 0; c < detail->choixMatrix()->numberOfColumns(); ++c)
            out << detail->choixMatrix()->cellAt(0, c).text();
        return out;
    }
    QList<QVariantList> lignes(const QString& sql)
    {
        QList<QVariantList> out = db->rows(sql);
        for (auto& l : out)
            for (auto& v : l)
                if (foundation::isNullValue(v) || v.isNull())
                    v = QVariant();
        return out;
    }
    QVariantMap dernier(const QList<QVariantMap>& notes) { return notes.isEmpty() ? QVariantMap{} : notes.last(); }

    OBPVDetailEtudiant* detail = nullptr;
};

TEST_F(OBPVDetailEtudiantTest, ARetypedMarkAndJuryPointsRecomputeTheLineWhichIsSavedWithThem)
{
    auto& grille = observe("byOBPVDetailEtudiantToOBPVMatrice");
    ouvrir(mrec, 2, "");
    EXPECT_TRUE(detail->conteneur()->isVisible());
    EXPECT_EQ(detail->odetailTEc()->text(), "EC1 - Algorithmique");
    EXPECT_EQ(detail->odetailTFormule1()->text(), "EX1");
    EXPECT_EQ(detail->colonneMatrix()->numberOfColumns(), 7);
    EXPECT_EQ(ligne(), (QStringList{"", "", "", "8", "ABJ", "", "9"}));
    EXPECT_TRUE(detail->choixMatrix()->cellAt(0, 4).isEditable());
    EXPECT_FALSE(detail->choixMatrix()->cellAt(0, 2).isEditable());

    detail->choixMatrix()->cellAt(0, 4).setText("11");
    detail->calculerLaLigne();
    EXPECT_EQ(ligne(), (QStringList{"10.000000", "", "10.00", "8", "11", "9.00", "9"}));
    EXPECT_EQ(dernier(grille)["Array"].toList(), (QVariantList{QVariantList{idipl[2], "10.000000"}}));
    EXPECT_EQ(dernier(grille)["Final"].toInt(), 0);

    detail->odetailTJuryApres()->setText("0,5");
    detail->calculerLaLigne();
    EXPECT_EQ(ligne()[0], "10.500000");

    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    detail->sauverDetail();
    EXPECT_EQ(lignes(QStringLiteral("SELECT IMREC_SESSION1, IMREC_ABSENCE1, IMREC_POINT_JURY FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = %1").arg(idipl[2])),
              (QList<QVariantList>{{10.5, 0, 0.5}}));
    EXPECT_EQ(lignes(QStringLiteral("SELECT IEENT_NOTE_DEFINITIVE, IEENT_ABSENCE FROM VREL_INSCRIPTION_EXAMEN WHERE IDIPL_NUMERO = %1 ORDER BY EENT_KEY")
                         .arg(idipl[2])),
              (QList<QVariantList>{{8.0, 0}, {11.0, 0}, {9.0, 0}}));
    EXPECT_EQ(lignes(QStringLiteral("SELECT EELT_CODE, IEREL_MOYENNE FROM VREL_INSCRIPTION_ELT WHERE IDIPL_NUMERO = %1 ORDER BY EELT_CODE").arg(idipl[2])),
              (QList<QVariantList>{{"EX1", 10.0}, {"EX2", 9.0}}));
    EXPECT_EQ(lignes("SELECT DMOU_OPERATION, DMOU_TABLE FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY").last(),
              (QVariantList{"ENREGISTRER", "VREL_INSCRIPTION_EC"}));
    EXPECT_EQ(detail->odetailTJuryAvant()->text(), "0.5");
    EXPECT_EQ(dernier(grille)["Array"].toList(), (QVariantList{QVariantList{idipl[2], "10.5"}}));

    detail->quitterDetail();
    EXPECT_FALSE(detail->conteneur()->isVisible());
    EXPECT_EQ(dernier(grille)["Final"].toInt(), 1);
    EXPECT_EQ(dernier(grille)["Array"].toList(), (QVariantList{QVariantList{idipl[2], "10.5"}}));
    EXPECT_EQ(dernier(grille)["Jury"].toString(), "0.5");
}

TEST_F(OBPVDetailEtudiantTest, WithoutExaminationsTheJuryPointsReplaceTheStoredOnesAndQuittingGivesBackWhatTheGridHad)
{
    const QVariant ec2 = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "EC2"}, {"mecLibelle", "Stage"}});
    const QVariant mrec2 = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue1}, {"mecKey", ec2}, {"fannKey", 2025}});
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl[2]}, {"mrecKey", mrec2}, {"fannKey", 2025}, {"imrecSemestre", 1}, {"imrecEtat", 0},
                                        {"imrecDispense", 0}, {"imrecSession1", 10}, {"imrecPointJury", 1}});
    auto& grille = observe("byOBPVDetailEtudiantToOBPVMatrice");
    ouvrir(mrec2.toLongLong(), 2, "11");
    EXPECT_EQ(detail->colonneMatrix()->numberOfColumns(), 2);
    EXPECT_EQ(detail->odetailTJuryAvant()->text(), "1");

    detail->odetailTJuryApres()->setText("1$2");
    alerts.expect("ATTENTION");
    detail->calculerLaLigne();
    EXPECT_TRUE(grille.isEmpty());

    detail->odetailTJuryApres()->setText("2");
    detail->calculerLaLigne();
    EXPECT_EQ(ligne()[0], "12.000000") << "11 + 2 - 1";

    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Alternate);
    detail->quitterDetail();
    EXPECT_EQ(dernier(grille)["Final"].toInt(), 1);
    EXPECT_EQ(dernier(grille)["Array"].toList(), (QVariantList{QVariantList{idipl[2], "11"}}));
    EXPECT_EQ(dernier(grille)["Jury"].toString(), "1");
    EXPECT_EQ(lignes(QStringLiteral("SELECT IMREC_POINT_JURY FROM VREL_INSCRIPTION_EC WHERE MREC_KEY = %1").arg(mrec2.toLongLong())),
              (QList<QVariantList>{{1.0}}));
}

// Opened from the grid, the detail saves the row as the grid holds it, under the minutes' lock: a
// save after the grid's own moved the row on goes through and gives the grid the row's new
// version; one over another user's save of the row is refused with the student's name.
TEST_F(OBPVDetailEtudiantTest, TheDetailSavesTheRowAsTheGridHoldsIt)
{
    db->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", faculty.anneeCourante},
                                    {"dlogKey", faculty.agent}, {"blokClient", "jdupont"}, {"blokSession", "poste1"}});
    const QVariantMap verrou{{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs1}, {"fannkey", faculty.anneeCourante}, {"bloksession", "poste1"}};
    const auto version = [&](int v) { return QVariantMap{{QString::number(idipl[2]), QVariantList{mrs1, v}}}; };
    const QString caron = QStringLiteral("SELECT IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = %1").arg(idipl[2]);
    auto& grille = observe("byOBPVDetailEtudiantToOBPVMatrice");
    ouvrir(mrec, 2, "", {{"Verrou", verrou}, {"Versions", version(0)}});

    // The grid saved the row while the detail was shown.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = 1 WHERE IDIPL_NUMERO = ?", {idipl[2]});
    foundation::NotificationCenter::defaultCenter().post("byOBPVMatriceVersions", nullptr, {{"Versions", version(1)}});
    detail->choixMatrix()->cellAt(0, 4).setText("11");
    detail->calculerLaLigne();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    detail->sauverDetail();
    alerts.verify();
    EXPECT_EQ(lignes(caron), (QList<QVariantList>{{10.0}}));
    EXPECT_EQ(dernier(grille)["Versions"].toMap(), version(2));

    // Another user saved it since.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = 5 WHERE IDIPL_NUMERO = ?", {idipl[2]});
    detail->choixMatrix()->cellAt(0, 4).setText("15");
    detail->calculerLaLigne();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    alerts.expect("ERREUR...", "Les résultats de CARON Jean (9102) ont été modifiés par un autre utilisateur depuis leur chargement : rechargez le P.V.");
    detail->sauverDetail();
    alerts.verify();
    EXPECT_EQ(lignes(caron), (QList<QVariantList>{{10.0}}));
}

// Marks typed on the marks sheet or read from a file while the detail is open: the detail writes
// only the seats whose marks it changed, each as it loaded it.
TEST_F(OBPVDetailEtudiantTest, TheDetailWritesOnlyTheSeatsItChangedAsItLoadedThem)
{
    const QString examens = QStringLiteral("SELECT IEENT_NOTE_DEFINITIVE, IEENT_ABSENCE FROM VREL_INSCRIPTION_EXAMEN WHERE IDIPL_NUMERO = %1 ORDER BY EENT_KEY")
                                .arg(idipl[2]);
    const auto autreUtilisateur = [&](qlonglong examen, double note) {
        db->exec("UPDATE VREL_INSCRIPTION_EXAMEN SET IEENT_NOTE = ?, IEENT_NOTE_DEFINITIVE = ?, IEENT_ABSENCE = 0, "
                 "IEENT_VERSION = COALESCE(IEENT_VERSION, 0) + 1 WHERE EENT_KEY = ? AND IDIPL_NUMERO = ?",
                 {note, note, examen, idipl[2]});
    };
    ouvrir(mrec, 2, "");
    ASSERT_EQ(ligne(), (QStringList{"", "", "", "8", "ABJ", "", "9"}));
    autreUtilisateur(ex1a, 12);
    autreUtilisateur(ex2, 16);

    detail->choixMatrix()->cellAt(0, 4).setText("11");
    detail->calculerLaLigne();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    detail->sauverDetail();
    alerts.verify();
    EXPECT_EQ(lignes(examens), (QList<QVariantList>{{12.0, 0}, {11.0, 0}, {16.0, 0}})) << "the other user's marks stay";

    // The mark the detail changes was saved by another user since: refused naming the student.
    autreUtilisateur(ex1b, 15);
    detail->choixMatrix()->cellAt(0, 4).setText("13");
    detail->calculerLaLigne();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    alerts.expect("ERREUR...", "La note de CARON Jean (9102) a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                               "Rechargez l'examen.");
    detail->sauverDetail();
    alerts.verify();
    EXPECT_EQ(lignes(examens), (QList<QVariantList>{{12.0, 0}, {15.0, 0}, {16.0, 0}}));
}

// The right may be taken back while the detail is open: both ways of saving check it then.
TEST_F(OBPVDetailEtudiantTest, WithoutTheResultsRightNothingIsSaved)
{
    const QString ec = QStringLiteral("SELECT IMREC_SESSION1, IMREC_ABSENCE1, IMREC_POINT_JURY FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = %1").arg(idipl[2]);
    const QString examens = QStringLiteral("SELECT IEENT_NOTE_DEFINITIVE FROM VREL_INSCRIPTION_EXAMEN WHERE IDIPL_NUMERO = %1 ORDER BY EENT_KEY").arg(idipl[2]);
    const QList<QVariantList> ecAvant = lignes(ec), examensAvant = lignes(examens);
    auto& grille = observe("byOBPVDetailEtudiantToOBPVMatrice");
    ouvrir(mrec, 2, "");
    detail->choixMatrix()->cellAt(0, 4).setText("11");
    detail->calculerLaLigne();
    ASSERT_TRUE(detail->sauverButton()->isEnabled());
    const qsizetype avis = grille.size();
    retirerDroit("ddipBilan");

    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    detail->sauverButton()->click();
    alerts.verify();
    EXPECT_TRUE(detail->sauverButton()->isEnabled());
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Default)
        .expect("Impossible ...", "Vous n'avez pas les droits !");
    detail->quitterDetail();
    alerts.verify();
    EXPECT_TRUE(detail->conteneur()->isVisible());
    EXPECT_EQ(grille.size(), avis) << "the grid is told nothing";
    EXPECT_EQ(lignes(ec), ecAvant);
    EXPECT_EQ(lignes(examens), examensAvant);
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD WHERE DMOU_OPERATION = 'ENREGISTRER'").first()[0].toInt(), 0);
}

} // namespace
