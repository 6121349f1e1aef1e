// The pooling tab of the element window: the basket built in memory from a major activity and
// the minor elements chosen in the finder, its refusals, the save, the rename and the two
// deletions with their questions, audit entries and broadcasts; marks of pooled rows; rights.
#include "FenetreEcApp.h"
#include "MutualisationFixture.h"
#include "OMaquetteEcMutualisation.h"
#include "foundation/Value.h"

#include <QAbstractButton>

namespace {

const QString kTable = "VREL_MAQUETTE_MUTUALISATION_AP";

class MutualisationTest : public FenetreEcTest {
public:
    void SetUp() override
    {
        FenetreEcTest::SetUp();
        m = testing_support::chargerMineurs(*db, e);
        tab = dynamic_cast<OMaquetteEcMutualisation*>(fenetre->onglet(3));
        ASSERT_TRUE(tab);
        app->toOutils()->load(103);
        ASSERT_EQ(tab->myMecKey.toLongLong(), e.inf101);
    }
    // "code:hours:major" of the rows shown.
    static QStringList lignes(orm::DisplayGroup* g)
    {
        QStringList out;
        for (const auto& r : g->displayedObjects())
            out << QStringLiteral("%1:%2:%3")
                       .arg(r->valueForKeyPath("toVrelMaquetteEc.mecCode").toString(), foundation::displayText(r->valueForKeyPath("toVrelMaquetteAp.mapValeur")),
                            foundation::displayText(r->valueForKey("mrapMajeur")));
        return out;
    }
    QStringList panier() const { return lignes(tab->opanierEOD()); }
    void choisirActivite(const char* code)
    {
        const auto rows = tab->oconstEOD()->displayedObjects();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->valueForKeyPath("toVrelMaquetteAp.mhcoCode").toString() == code) {
                tab->tbv(OMaquetteEcMutualisation::Liens)->selectRow(i, false);
                return;
            }
        ADD_FAILURE() << "no activity " << code;
    }
    void majeur(const char* code, const char* heures)
    {
        choisirActivite(code);
        tab->oconstTVolume()->setText(heures);
        tab->mettreMajeurDansPanierDuBas();
    }
    // The finder's choice, as it posts it.
    void choisirEc(qlonglong mec)
    {
        foundation::NotificationCenter::defaultCenter().post("ecIsSelected", tab->toUtilMaquetteEc(), {{"Key", mec}});
    }
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    QStringList liensPooles()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT MEC_KEY, MRAP_MAJEUR, MRAP_MUTUALISATION FROM VREL_MAQUETTE_REPARTITION_AP "
                                      "WHERE MRAP_MAJEUR IS NOT NULL ORDER BY MEC_KEY"))
            out << QStringLiteral("%1:%2:%3").arg(r[0].toLongLong()).arg(r[1].toString(), r[2].toString());
        return out;
    }
    // Saves a pooling of INF101's tutorial with the given minors, through the tab.
    void enregistrer(const char* heures, QList<qlonglong> mineurs, const QString& question)
    {
        majeur("TD", heures);
        for (qlonglong mec : mineurs)
            choisirEc(mec);
        alerts.expect("AJOUT", question, ui::AlertAnswer::Alternate);
        tab->ajouterConstante();
    }

    testing_support::Mineurs m;
    OMaquetteEcMutualisation* tab = nullptr;
};

TEST_F(MutualisationTest, BuildsTheBasketAndSavesThePooling)
{
    // The upper list: odd before even, the activity without parity first; nothing pooled yet.
    EXPECT_EQ(lignes(tab->oconstEOD()), (QStringList{"INF101:4:", "INF101:20:", "INF101:12:"}));
    EXPECT_TRUE(panier().isEmpty());
    EXPECT_TRUE(tab->majeurVide());

    // All the hours of the tutorial: equal to what the major and the minor have is accepted.
    majeur("TD", "12");
    EXPECT_EQ(panier(), QStringList{"INF101:12:O"});
    EXPECT_EQ(tab->mySemestre.toInt(), 0);
    EXPECT_EQ(tab->myCCode, "TD");
    EXPECT_EQ(tab->myMCode, "P");
    // A second major, or the same link again, is ignored without a word.
    tab->oconstTVolume()->setText("5");
    tab->mettreMajeurDansPanierDuBas();
    EXPECT_EQ(panier(), QStringList{"INF101:12:O"});
    EXPECT_EQ(tab->myValeur, 12.0);

    choisirEc(e.inf102);
    choisirEc(e.inf102);
    EXPECT_EQ(panier(), (QStringList{"INF101:12:O", "INF102:12:N"}));
    EXPECT_EQ(tab->construireChaineDesRepartitions(), QStringLiteral("%1$$").arg(m.lienInf102Td));
    // Nothing is written before the save.
    EXPECT_TRUE(liensPooles().isEmpty());

    tab->oconstTLibelle()->setText("TD commun");
    alerts.expect("AJOUT", "Confirmez-vous la Mutualisation de 12 heure(s) TD de type P en semestre pair ?");
    tab->ajouterConstante();
    EXPECT_TRUE(liensPooles().isEmpty());
    EXPECT_EQ(panier().size(), 2);

    alerts.expect("AJOUT", "Confirmez-vous la Mutualisation de 12 heure(s) TD de type P en semestre pair ?", ui::AlertAnswer::Alternate);
    tab->ajouterConstante();
    alerts.verify();
    EXPECT_EQ(liensPooles(), (QStringList{QStringLiteral("%1:O:Majeure").arg(e.inf101), QStringLiteral("%1:N:Mineure").arg(e.inf102)}));
    ASSERT_FALSE(audits().isEmpty());
    EXPECT_EQ(audits().last(), (QVariantList{"AJOUTER", kTable, QString::number(e.inf101)}));

    // The broadcast came back: the tutorial is marked as the major, its pooling is in the basket.
    ASSERT_EQ(lignes(tab->oconstEOD()).last(), "INF101:12:O");
    ui::TableView* haut = tab->tbv(OMaquetteEcMutualisation::Liens);
    EXPECT_EQ(haut->tableModel()->textAt(2, 0), "M");
    EXPECT_EQ(haut->appearanceForCell(2, 0).backgroundColor, QColor(Qt::red));
    EXPECT_EQ(haut->appearanceForCell(2, 0).textColor, QColor(Qt::white));
    // The selected row shows through in white; other even rows are blue.
    EXPECT_EQ(haut->appearanceForCell(2, 1).textColor, QColor(Qt::white));
    EXPECT_FALSE(haut->appearanceForCell(2, 1).drawsBackground);
    EXPECT_EQ(panier(), (QStringList{"INF101:12:O", "INF102:12:N"}));
    ui::TableView* bas = tab->tbv(OMaquetteEcMutualisation::Panier);
    EXPECT_EQ(bas->tableModel()->textAt(1, 0), "m");
    EXPECT_EQ(bas->appearanceForCell(1, 1).textColor, QColor(Qt::blue));
    EXPECT_EQ(haut->appearanceForCell(1, 1).textColor, QColor(Qt::black));
    EXPECT_EQ(tab->oconstTLibelle()->text(), "TD commun");
    EXPECT_EQ(tab->oconstTVolume()->text(), "12");
    // The record tab shows the same mark.
    EXPECT_EQ(descriptif->tbv(OMaquetteEcDescriptif::Activites)->tableModel()->textAt(2, 0), "M");
}

TEST_F(MutualisationTest, PartOfTheHoursSplitsTheActivitiesOfEveryElement)
{
    enregistrer("8", {e.inf102, e.mat101}, "Confirmez-vous la Mutualisation de 8 heure(s) TD de type P en semestre pair ?");
    // The other rows of the activity are the cached ones: they were read again.
    EXPECT_EQ(lignes(tab->oconstEOD()), (QStringList{"INF101:4:", "INF101:20:", "INF101:4:", "INF101:8:O"}));
    tab->tbv(OMaquetteEcMutualisation::Liens)->selectRow(3, false);
    EXPECT_EQ(panier(), (QStringList{"INF101:8:O", "INF102:8:N", "MAT101:8:N"}));
    EXPECT_EQ(tab->oconstTVolume()->text(), "8");
    fenetre->oconstTBV()->selectRow(2, false);
    ASSERT_EQ(tab->myMecKey.toLongLong(), e.mat101);
    EXPECT_EQ(lignes(tab->oconstEOD()), (QStringList{"MAT101:16:", "MAT101:2:", "MAT101:8:N"}));
}

TEST_F(MutualisationTest, RefusalsLeaveTheBasketAsItWas)
{
    // No minor before a major; an activity that is not pooled shows an empty basket and no major.
    choisirActivite("CM");
    EXPECT_TRUE(panier().isEmpty());
    alerts.expect("IMPOSSIBLE...", "Il faut obligatoirement un A.P. MAJEUR !");
    choisirEc(e.inf102);
    alerts.expect("IMPOSSIBLE...", "Il faut remplir le panier (1 A.P. Majeur + n A.P. Mineurs) !");
    tab->ajouterConstante();

    struct Cas {
        const char* volume;
        const char* message;
    };
    for (const Cas& c : {Cas{"", "Vous voulez mutualiser une valeur NULLE !"}, Cas{"0", "Vous voulez mutualiser une valeur NULLE !"},
                         Cas{"douze", "Vous voulez mutualiser une valeur NULLE !"}, Cas{"12,5", "Vous voulez mutualiser plus que disponible !"},
                         Cas{"13", "Vous voulez mutualiser plus que disponible !"}}) {
        alerts.expect("IMPOSSIBLE...", c.message);
        majeur("TD", c.volume);
        EXPECT_TRUE(panier().isEmpty()) << c.volume;
        EXPECT_TRUE(tab->majeurVide()) << c.volume;
    }

    majeur("TD", "11");
    // A major alone cannot be saved.
    alerts.expect("IMPOSSIBLE...", "Il faut remplir le panier (1 A.P. Majeur + n A.P. Mineurs) !");
    tab->ajouterConstante();
    struct Mineur {
        qlonglong mec;
        const char* message;
    };
    // The element shown; one without an even P tutorial; one whose tutorial is shorter than 11 hours.
    for (const Mineur& c : {Mineur{e.inf101, "C'est le MEME E.C. !"}, Mineur{e.ancien, "Il y a INCOMPATIBILITE !"},
                            Mineur{e.mat101, "Vous voulez mutualiser plus que disponible !"}}) {
        alerts.expect("IMPOSSIBLE...", c.message);
        choisirEc(c.mec);
        EXPECT_EQ(panier(), QStringList{"INF101:11:O"}) << c.message;
    }

    // A new row can be taken out; taking out the major empties the major state.
    choisirEc(e.inf102);
    ASSERT_EQ(panier().size(), 2);
    tab->tbv(OMaquetteEcMutualisation::Panier)->selectRow(0, false);
    tab->retirerDuPanierDuBas();
    EXPECT_EQ(panier(), QStringList{"INF102:11:N"});
    EXPECT_TRUE(tab->majeurVide());
    alerts.expect("IMPOSSIBLE...", "Il faut remplir le panier (1 A.P. Majeur + n A.P. Mineurs) !");
    tab->ajouterConstante();
    // The delete button on a new row takes it out, without a question.
    tab->tbv(OMaquetteEcMutualisation::Panier)->selectRow(0, false);
    tab->supprimerConstante();
    EXPECT_TRUE(panier().isEmpty());
    alerts.expect("ERREUR...", "Vous devez selectionner un A.P. !");
    tab->retirerDuPanierDuBas();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    tab->supprimerConstante();

    // An element without activities: nothing to put in the basket.
    db->exec("DELETE FROM VREL_MAQUETTE_REPARTITION_AP WHERE MEC_KEY = ?", {e.mat101});
    tab->selectionnerEOD(QString::number(e.mat101));
    alerts.expect("ERREUR...", "Vous devez selectionner un A.P. !");
    tab->mettreMajeurDansPanierDuBas();
    EXPECT_TRUE(liensPooles().isEmpty());
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(MutualisationTest, ASavedPoolingIsRenamedAndTakenApart)
{
    enregistrer("12", {e.inf102}, "Confirmez-vous la Mutualisation de 12 heure(s) TD de type P en semestre pair ?");
    ASSERT_EQ(panier(), (QStringList{"INF101:12:O", "INF102:12:N"}));
    ASSERT_EQ(audits().size(), 1);

    // A saved link is not taken out by the basket's own action.
    ui::TableView* bas = tab->tbv(OMaquetteEcMutualisation::Panier);
    bas->selectRow(1, false);
    alerts.expect("ERREUR...", "Vous ne pouvez pas retirer cet A.P. par cette action !");
    tab->retirerDuPanierDuBas();

    tab->oconstTLibelle()->setText("Travaux communs");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification du LIBELLE ?", ui::AlertAnswer::Other);
    tab->modifierConstante();
    EXPECT_EQ(db->rows("SELECT MAP_LIBELLE FROM VREL_MAQUETTE_AP WHERE MAP_KEY = ?", {e.apTd}).first().value(0).toString(), "Travaux communs");
    EXPECT_EQ(audits().last(), (QVariantList{"MODIFIER", kTable, QString::number(e.apTd)}));

    // A minor element out: two questions naming it; "NON" to the second writes nothing.
    bas->selectRow(1, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de INF102 dans la MUTUALISATION ?", ui::AlertAnswer::Other);
    alerts.expect("SUPPRESSION", "Etes-vous certain de la Suppression de INF102 ?");
    tab->supprimerConstante();
    EXPECT_EQ(liensPooles().size(), 2);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de INF102 dans la MUTUALISATION ?", ui::AlertAnswer::Other);
    alerts.expect("SUPPRESSION", "Etes-vous certain de la Suppression de INF102 ?", ui::AlertAnswer::Other);
    tab->supprimerConstante();
    alerts.verify();
    EXPECT_TRUE(liensPooles().isEmpty());
    EXPECT_EQ(audits().last(), (QVariantList{"SUPPRIMER", kTable, QString::number(m.lienInf102Td)}));
    EXPECT_TRUE(panier().isEmpty());

    // Pooled again, then wholly from the major.
    enregistrer("12", {e.inf102}, "Confirmez-vous la Mutualisation de 12 heure(s) TD de type P en semestre pair ?");
    ASSERT_EQ(panier(), (QStringList{"INF101:12:O", "INF102:12:N"}));
    bas->selectRow(0, false);
    const QString majeurKey = QString::number(tab->opanierEOD()->selectedObject()->valueForKey("mrapKey").toLongLong());
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression TOTALE de la MUTUALISATION ?", ui::AlertAnswer::Other);
    alerts.expect("SUPPRESSION", "Etes-vous certain de la Suppression TOTALE ?", ui::AlertAnswer::Other);
    tab->supprimerConstante();
    EXPECT_TRUE(liensPooles().isEmpty());
    EXPECT_EQ(audits().last(), (QVariantList{"SUPPRIMER", kTable, majeurKey}));
    EXPECT_EQ(lignes(tab->oconstEOD()), (QStringList{"INF101:4:", "INF101:20:", "INF101:12:"}));
}

TEST_F(MutualisationTest, AFailedSaveKeepsTheBasketAndAuditsNothing)
{
    majeur("TD", "12");
    choisirEc(e.inf102);
    // Someone pooled INF102's tutorial meanwhile.
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_AP SET MRAP_MAJEUR = 'O', MRAP_MUTUALISATION = 'Majeure' WHERE MRAP_KEY = ?", {m.lienInf102Td});
    alerts.expect("AJOUT", "", ui::AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    tab->ajouterConstante();
    alerts.verify();
    EXPECT_EQ(panier(), (QStringList{"INF101:12:O", "INF102:12:N"}));
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(MutualisationTest, ButtonsFollowTheEditStateAndTheRight)
{
    auto* ajouter = tab->bouton(OMaquetteEcMutualisation::Liens, OMaquetteOnglet::Operation::Ajouter);
    ASSERT_TRUE(ajouter);
    EXPECT_TRUE(ajouter->isEnabled());
    fenetre->setTVEnabled(false);
    EXPECT_FALSE(ajouter->isEnabled());
    EXPECT_TRUE(tab->selectionShouldChangeInTableView(tab->tbv(OMaquetteEcMutualisation::Liens)));
    EXPECT_FALSE(tab->selectionShouldChangeInTableView(tab->tbv(OMaquetteEcMutualisation::Panier)));
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N'");
    fenetre->setTVEnabled(true);
    for (auto op : {OMaquetteOnglet::Operation::Ajouter, OMaquetteOnglet::Operation::Modifier, OMaquetteOnglet::Operation::Supprimer})
        EXPECT_FALSE(tab->bouton(OMaquetteEcMutualisation::Liens, op)->isEnabled());
}

} // namespace
