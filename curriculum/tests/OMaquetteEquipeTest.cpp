// The teams: the speciality's team in the open diploma window, the unit's team in a stand-in of the
// unit window that hears the unit team's table as the unit window does. Persons come from the
// tab's own picker; writes come back through the broadcast.
#include "FacultyApp.h"
#include "OGestionMaquettes.h"
#include "OMaquetteDiplome.h"
#include "OMaquetteEquipe.h"
#include "UtilResponsables.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Op = OMaquetteOnglet::Operation;

class FenetreUe : public OFenetre {
public:
    explicit FenetreUe(QObject* parent) : OFenetre(parent), equipe(new OMaquetteUeEquipe(this)) {}
    void load() override { equipe->load(); }
    void rafraichirElements() override { equipe->rafraichirElements(); }
    OMaquetteUeEquipe* equipe;
};

class EquipeTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        // Persons the picker finds by name.
        db->exec("UPDATE palst.PALST_PERSONNE SET PERS_TYPE = 'IND', TEM_VALIDE = 'O'");
        enregistrerFenetre("OMaquetteUe", [](OGestionModule* g) { return std::make_unique<FenetreUe>(g); });
        for (auto [code, libelle, priorite] : {std::tuple{"R", "Responsable", 1}, {"E", "Enseignant", 2}, {"S", "Secretariat", 3}})
            db->insertRow("VrelConstanteResponsabilite", {{"cresCode", code}, {"cresLibelle", libelle}, {"cresPriorite", priorite}});
        ue = db->insertRow("VrelMaquetteUe", {{"fannKey", faculty.anneeCourante}, {"mueCode", "UE1"}, {"mueLibelle", "Algorithmique"}}).toLongLong();
        auto membre = [&](qlonglong pers, int annee, const char* type) {
            db->insertRow("VrelMaquetteResponsableUe", {{"mueKey", ue}, {"persId", pers}, {"fannKey", annee}, {"mbueType", type}});
        };
        membre(faculty.persDurand, faculty.anneePrecedente, "S");
        membre(faculty.persDurand, faculty.anneeCourante, "E");
        membre(faculty.persFontaine, faculty.anneeCourante, "R");

        start();
        auto* gestion = app->toOutils()->manager("OGestionMaquettes");
        fenetre = dynamic_cast<OMaquetteDiplome*>(gestion->fenetre("OMaquetteDiplome"));
        ASSERT_TRUE(fenetre);
        diplome = dynamic_cast<OMaquetteDiplomeEquipe*>(fenetre->onglet(2));
        ASSERT_TRUE(diplome);
        unite = dynamic_cast<FenetreUe*>(gestion->fenetre("OMaquetteUe"))->equipe;
        fenetre->afficher();
        diplome->selectionnerEOD(QString::number(faculty.speLicenceInfo));
        unite->selectionnerEOD(QString::number(ue));
    }

    static QPushButton* bouton(OMaquetteEquipe* t, Op op) { return static_cast<QPushButton*>(t->bouton(0, op)); }
    static QComboBox* type(OMaquetteEquipe* t) { return t->outlet<QComboBox>("oconstTResponsabilite"); }
    static QString nomPicker(OMaquetteEquipe* t) { return t->outlet<QLineEdit>("adrNom")->text(); }
    QStringList lignes(OMaquetteEquipe* t, const char* typeCle)
    {
        QStringList out;
        for (const auto& r : t->eod(0)->displayedObjects())
            out << QStringLiteral("%1/%2/%3").arg(r->valueForKeyPath("toPalstPersonne.persLibelle").toString(),
                                                  r->valueForKey(typeCle).toString(), r->valueForKey("fannKey").toString());
        return out;
    }
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    QList<QVariantList> equipeDiplome(qlonglong spe)
    {
        return db->rows("SELECT PERS_ID, FANN_KEY, FRES_TYPE FROM VREL_FORMATION_RESPONSABILITE WHERE FSPN_KEY = ? ORDER BY FANN_KEY, PERS_ID", {spe});
    }
    QList<QVariantList> equipeUe()
    {
        return db->rows("SELECT PERS_ID, FANN_KEY, MBUE_TYPE FROM VREL_MAQUETTE_RESPONSABLE_UE WHERE MUE_KEY = ? ORDER BY FANN_KEY, PERS_ID", {ue});
    }
    static void choisir(OMaquetteEquipe* t, const char* nom)
    {
        t->outlet<QLineEdit>("adrNom")->setText(nom);
        t->toUtilResponsables()->chercher(t->outlet<QLineEdit>("adrNom"));
    }

    OMaquetteDiplome* fenetre = nullptr;
    OMaquetteDiplomeEquipe* diplome = nullptr;
    OMaquetteUeEquipe* unite = nullptr;
    qlonglong ue = 0;
};

TEST_F(EquipeTest, MembersOfTheItemWithTheirPersonInThePicker)
{
    // The speciality's team of this year only; the unit's team of every year.
    EXPECT_EQ(lignes(diplome, "fresType"), (QStringList{"de la FONTAINE/R/2025", "DURAND/R/2025"}));
    EXPECT_EQ(lignes(unite, "mbueType"), (QStringList{"de la FONTAINE/R/2025", "DURAND/S/2024", "DURAND/E/2025"}));
    EXPECT_EQ(type(diplome)->count(), 3);
    EXPECT_EQ(nomPicker(unite), "de la FONTAINE");

    // Selecting a row shows its person and type.
    unite->tbv(0)->selectRow(2, false);
    EXPECT_EQ(nomPicker(unite), "DURAND");
    EXPECT_EQ(unite->toUtilResponsables()->selection()->valueForKey("persId").toLongLong(), faculty.persDurand);
    EXPECT_EQ(type(unite)->currentText(), "E ---> Enseignant");
    EXPECT_EQ(unite->mySecondaryKey().toLongLong(), faculty.persDurand);

    // "S" rows are bold in the unit's team only ("R" in both).
    EXPECT_TRUE(unite->tbv(0)->appearanceForCell(1, 0).font.bold());
    db->exec("UPDATE VREL_FORMATION_RESPONSABILITE SET FRES_TYPE = 'S' WHERE PERS_ID = ?", {faculty.persDurand});
    app->superEditingContext()->invalidateAll();
    diplome->rafraichirElements();
    EXPECT_FALSE(diplome->tbv(0)->appearanceForCell(1, 0).font.bold());

    // No row: the picker empties, the type stays for an add.
    unite->selectionnerEOD("0");
    EXPECT_EQ(unite->eod(0)->count(), 0);
    EXPECT_EQ(nomPicker(unite), "");
    EXPECT_EQ(unite->toUtilResponsables()->selection(), nullptr);
    EXPECT_EQ(unite->mySecondaryKey().toInt(), 0);
    EXPECT_EQ(type(unite)->currentText(), "E ---> Enseignant");
}

TEST_F(EquipeTest, AddTakesThePickersPersonWithoutAQuestion)
{
    struct Cas {
        OMaquetteEquipe* tab;
        const char* table;
        QString cle;
    };
    diplome->selectionnerEOD(QString::number(faculty.speMasterInfo));
    for (const Cas& c : {Cas{diplome, "VREL_FORMATION_RESPONSABILITE", QString::number(faculty.speMasterInfo)},
                         Cas{unite, "VREL_MAQUETTE_RESPONSABLE_UE", QString::number(ue)}}) {
        SCOPED_TRACE(c.table);
        c.tab->toUtilResponsables()->setSelection(QVariantList{0});
        alerts.expect("IMPOSSIBLE...", "Pas d'ENSEIGNANT saisi !");
        bouton(c.tab, Op::Ajouter)->click();
        alerts.verify();

        choisir(c.tab, "dur");
        type(c.tab)->setCurrentIndex(0);
        bouton(c.tab, Op::Ajouter)->click();
        EXPECT_EQ(audits().last(), (QVariantList{"AJOUTER", c.table, c.cle + "-" + QString::number(faculty.persDurand)}));
    }
    EXPECT_EQ(equipeDiplome(faculty.speMasterInfo), (QList<QVariantList>{{faculty.persDurand, 2025, "R"}}));
    // The unit's new row is of the current year; the broadcast reloaded both lists.
    EXPECT_TRUE(equipeUe().contains(QVariantList{faculty.persDurand, 2025, "R"}));
    EXPECT_EQ(lignes(diplome, "fresType"), QStringList{"DURAND/R/2025"});
    EXPECT_EQ(unite->eod(0)->count(), 4);
}

TEST_F(EquipeTest, ChangeAsksThenChecksThePicker)
{
    // No selected row.
    diplome->tbv(0)->deselectAll();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    bouton(diplome, Op::Modifier)->click();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    bouton(diplome, Op::Supprimer)->click();
    alerts.verify();

    // "NON"; then "OUI" with the picker emptied meanwhile.
    diplome->tbv(0)->selectRow(1, false);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : DURAND ?");
    bouton(diplome, Op::Modifier)->click();
    diplome->toUtilResponsables()->setSelection(QVariantList{0});
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : DURAND ?", ui::AlertAnswer::Other);
    alerts.expect("IMPOSSIBLE...", "Pas d'ENSEIGNANT saisi !");
    bouton(diplome, Op::Modifier)->click();
    alerts.verify();
    EXPECT_TRUE(audits().isEmpty());

    // Same person, another type: persid and persold alike; the year before keeps its row.
    choisir(diplome, "dur");
    type(diplome)->setCurrentIndex(type(diplome)->findText("E ---> Enseignant"));
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    bouton(diplome, Op::Modifier)->click();
    alerts.verify();
    EXPECT_EQ(diplome->myObjectsArray.value(1), diplome->myObjectsArray.value(2));
    EXPECT_EQ(equipeDiplome(faculty.speLicenceInfo),
              (QList<QVariantList>{{faculty.persDurand, 2024, "R"}, {faculty.persDurand, 2025, "E"}, {faculty.persFontaine, 2025, "R"}}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_RESPONSABILITE",
                                              QStringLiteral("%1-%2").arg(faculty.speLicenceInfo).arg(faculty.persDurand)}}));

    // A change always writes the current year: on a row of another year whose person has no row
    // this year, the database refuses and nothing is audited.
    unite->tbv(0)->selectRow(1, false);
    ASSERT_EQ(lignes(unite, "mbueType")[1], "DURAND/S/2024");
    db->exec("DELETE FROM VREL_MAQUETTE_RESPONSABLE_UE WHERE PERS_ID = ? AND FANN_KEY = 2025", {faculty.persDurand});
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    alerts.expect("ERREUR...");
    bouton(unite, Op::Modifier)->click();
    alerts.verify();
    EXPECT_EQ(audits().size(), 1);
}

TEST_F(EquipeTest, RemoveTakesTheSelectedRowsPersonOfItsYear)
{
    struct Cas {
        OMaquetteEquipe* tab;
        int ligne;
        const char* nom;
    };
    for (const Cas& c : {Cas{diplome, 1, "DURAND"}, Cas{unite, 1, "DURAND"}}) {
        c.tab->tbv(0)->selectRow(c.ligne, false);
        // Another person chosen in the picker after the row was selected.
        c.tab->toUtilResponsables()->setSelection(QVariantList{faculty.persFontaine});
        alerts.expect("SUPPRESSION", QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(c.nom), ui::AlertAnswer::Other);
        bouton(c.tab, Op::Supprimer)->click();
        alerts.verify();
    }
    // The speciality's row of this year goes, the one of the year before stays.
    EXPECT_EQ(equipeDiplome(faculty.speLicenceInfo),
              (QList<QVariantList>{{faculty.persDurand, 2024, "R"}, {faculty.persFontaine, 2025, "R"}}));
    // The unit's selected row was of 2024: that one goes, the 2025 row stays.
    EXPECT_EQ(equipeUe(), (QList<QVariantList>{{faculty.persDurand, 2025, "E"}, {faculty.persFontaine, 2025, "R"}}));
    const auto a = audits();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0][2].toString(), QStringLiteral("%1-%2").arg(faculty.speLicenceInfo).arg(faculty.persDurand));
    EXPECT_EQ(a[1], (QVariantList{"SUPPRIMER", "VREL_MAQUETTE_RESPONSABLE_UE", QStringLiteral("%1-%2").arg(ue).arg(faculty.persDurand)}));
    // Reloaded, on the row that was shown.
    EXPECT_EQ(lignes(diplome, "fresType"), QStringList{"de la FONTAINE/R/2025"});
    EXPECT_EQ(lignes(unite, "mbueType"), (QStringList{"de la FONTAINE/R/2025", "DURAND/E/2025"}));
    EXPECT_EQ(unite->tbv(0)->selectedRow(), 1);
}

TEST_F(EquipeTest, TheCurriculumRightOfTheItemGuardsEveryWrite)
{
    // A speciality without the user's curriculum right: the buttons stay disabled whatever the edit
    // state, and nobody makes himself responsible by calling the paths.
    diplome->selectionnerEOD(QString::number(faculty.speLicenceMath));
    for (Op op : {Op::Ajouter, Op::Modifier, Op::Supprimer})
        EXPECT_FALSE(bouton(diplome, op)->isEnabled());
    choisir(diplome, "dur");
    type(diplome)->setCurrentIndex(0);
    diplome->ajouterConstante();
    EXPECT_TRUE(equipeDiplome(faculty.speLicenceMath).isEmpty());

    // With the right, the buttons follow the edit state; held by another window, nothing writes.
    diplome->selectionnerEOD(QString::number(faculty.speLicenceInfo));
    for (Op op : {Op::Ajouter, Op::Modifier, Op::Supprimer})
        EXPECT_TRUE(bouton(diplome, op)->isEnabled());
    app->setTVEnabled(false);
    for (Op op : {Op::Ajouter, Op::Modifier, Op::Supprimer})
        EXPECT_FALSE(bouton(diplome, op)->isEnabled());
    for (OMaquetteEquipe* t : {static_cast<OMaquetteEquipe*>(diplome), static_cast<OMaquetteEquipe*>(unite)}) {
        choisir(t, "dur");
        t->ajouterConstante();
        t->supprimerConstante();
    }
    app->setTVEnabled(true);
    EXPECT_TRUE(bouton(diplome, Op::Ajouter)->isEnabled());
    EXPECT_EQ(equipeDiplome(faculty.speLicenceInfo).size(), 3);
    EXPECT_EQ(equipeUe().size(), 3);

    // The unit's team takes the curriculum right, as the unit's record does.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N'");
    unite->selectionnerEOD(QString::number(ue));
    EXPECT_FALSE(bouton(unite, Op::Ajouter)->isEnabled());
    choisir(unite, "dur");
    type(unite)->setCurrentIndex(0);
    unite->ajouterConstante();
    EXPECT_EQ(equipeUe().size(), 3);
    EXPECT_TRUE(audits().isEmpty());
}

} // namespace
