// The tracks tab in the open diploma window: the tracks of the computing licence, their responsible
// persons of the year found through the picker, and their texts in two languages. Writes come back
// through the broadcast as they do for the user.
#include "FacultyApp.h"
#include "OGestionMaquettes.h"
#include "OMaquetteDiplome.h"
#include "OMaquetteDiplomeParcours.h"
#include "UtilResponsables.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using Op = OMaquetteOnglet::Operation;
enum { Parcours = OMaquetteDiplomeParcours::Parcours, Responsables = OMaquetteDiplomeParcours::Responsables };

class ParcoursTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        // Persons the picker finds by name.
        db->exec("UPDATE palst.PALST_PERSONNE SET PERS_TYPE = 'IND', TEM_VALIDE = 'O'");
        for (auto [code, libelle, priorite] : {std::tuple{"R", "Responsable", 1}, {"E", "Enseignant", 2}, {"S", "Secretariat", 3}})
            db->insertRow("VrelConstanteResponsabilite", {{"cresCode", code}, {"cresLibelle", libelle}, {"cresPriorite", priorite}});
        db->insertRow("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
        db->insertRow("PalstPays", {{"cPays", "GB"}, {"llPays", "Royaume-Uni"}});
        db->insertRow("PalstPays", {{"cPays", "DE"}, {"llPays", "Allemagne"}});
        db->insertRow("PalstPays", {{"cPays", "YU"}, {"llPays", "Yougoslavie"}, {"dFinVal", QDate(1992, 4, 27)}});
        for (auto [pays, langue, libelle] : {std::tuple{"FR", "FR", "Francais"}, {"GB", "EN", "Anglais"}, {"GB", "FR", "Francais"}, {"DE", "DE", "Allemand"}})
            db->insertRow("PalstRepartPaysLangue", {{"cPays", pays}, {"cLangue", langue}, {"llLangue", libelle}});

        const int n = faculty.anneeCourante;
        auto parcours = [&](const char* code, const char* libelle, const char* validite) {
            return db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", code}, {"mparLibelle", libelle},
                                                          {"fvocCode", "13"}, {"mparValidite", validite}}).toLongLong();
        };
        parB = parcours("PB", "Parcours recherche", "N");
        parA = parcours("pa", "Parcours pro", "O");
        auto responsable = [&](qlonglong par, qlonglong pers, int annee, const char* type) {
            db->insertRow("VrelMaquetteResponsablePar", {{"mparKey", par}, {"persId", pers}, {"fannKey", annee}, {"mbparType", type}});
        };
        responsable(parA, faculty.persFontaine, n, "E");
        responsable(parA, faculty.persDurand, n, "E");
        responsable(parA, faculty.persDurand, n, "R");
        responsable(parA, faculty.persDurand, faculty.anneePrecedente, "R");
        // The objectives of track A, in French only.
        db->insertRow("VrelMaquetteComplementPar", {{"mparKey", parA}, {"fannKey", n}, {"mparObjectifs", 500}});
        db->insertRow("PalstTexteMultilingue", {{"tmuOrdre", 500}, {"cPays", "FR"}, {"cLangue", "FR"}, {"tmuTexte", "Former des ingenieurs"}});

        avantDemarrage();
        start();
        fenetre = dynamic_cast<OMaquetteDiplome*>(app->toOutils()->manager("OGestionMaquettes")->fenetre("OMaquetteDiplome"));
        ASSERT_TRUE(fenetre);
        tab = dynamic_cast<OMaquetteDiplomeParcours*>(fenetre->onglet(3));
        ASSERT_TRUE(tab);
        // Open, so that the broadcasts reach the tab.
        fenetre->afficher();
        tab->selectionnerEOD(QString::number(faculty.speLicenceInfo));
    }

    virtual void avantDemarrage() {}
    QLineEdit* champ(const char* name) { return tab->outlet<QLineEdit>(name); }
    QComboBox* combo(const char* name) { return tab->outlet<QComboBox>(name); }
    QPushButton* bouton(const char* name) { return tab->outlet<QPushButton>(name); }
    QStringList lignes(int liste, const QStringList& cles)
    {
        QStringList out;
        for (const auto& r : tab->eod(liste)->displayedObjects()) {
            QStringList v;
            for (const auto& c : cles)
                v << app->recupererChaine(r->valueForKeyPath(c));
            out << v.join("/");
        }
        return out;
    }
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    QList<QVariantList> responsablesEnBase(qlonglong par)
    {
        return db->rows("SELECT PERS_ID, FANN_KEY, MBPAR_TYPE FROM VREL_MAQUETTE_RESPONSABLE_PAR WHERE MPAR_KEY = ? "
                        "ORDER BY FANN_KEY, PERS_ID, MBPAR_TYPE",
                        {par});
    }
    // The person chosen in the picker, as the user would by a search of one match.
    void choisirPersonne(const char* nom)
    {
        champ("adrNom")->setText(nom);
        tab->toUtilResponsables()->chercher(champ("adrNom"));
    }
    void choisirPays(int set, int index)
    {
        tab->pays(set)->setCurrentIndex(index);
        emit tab->pays(set)->activated(index);
    }

    OMaquetteDiplome* fenetre = nullptr;
    OMaquetteDiplomeParcours* tab = nullptr;
    qlonglong parA = 0, parB = 0;
};

TEST_F(ParcoursTest, ShowsTheTracksTheirPersonsOfTheYearAndTheirTexts)
{
    // Tracks by code without regard to case; the first shown in the fields.
    EXPECT_EQ(lignes(Parcours, {"mparCode"}), (QStringList{"pa", "PB"}));
    EXPECT_EQ(champ("oconstTCode")->text(), "pa");
    EXPECT_EQ(champ("oconstTLibelle")->text(), "Parcours pro");
    EXPECT_EQ(combo("oconstTType")->currentText(), "O ---> Valide");
    EXPECT_EQ(combo("oconstTVocation")->currentText(), "13 ---> Recherche");
    EXPECT_EQ(combo("oconstTVocation")->count(), 3); // the valid vocations only
    // Valid tracks in bold.
    EXPECT_TRUE(tab->tbv(Parcours)->appearanceForCell(0, 0).font.bold());
    EXPECT_FALSE(tab->tbv(Parcours)->appearanceForCell(1, 0).font.bold());

    // This year's persons by name then first name without regard to case, the higher type first.
    EXPECT_EQ(lignes(Responsables, {"toPalstPersonne.persLibelle", "mbparType"}),
              (QStringList{"de la FONTAINE/E", "DURAND/R", "DURAND/E"}));
    EXPECT_EQ(champ("adrNom")->text(), "de la FONTAINE");
    EXPECT_EQ(combo("orepartTType")->currentText(), "E ---> Enseignant");
    tab->tbv(Responsables)->selectRow(1, false);
    EXPECT_EQ(champ("adrNom")->text(), "DURAND");
    EXPECT_EQ(tab->toUtilResponsables()->selection()->valueForKey("persId").toLongLong(), faculty.persDurand);
    EXPECT_EQ(combo("orepartTType")->currentText(), "R ---> Responsable");

    // Both sets start in the installation's country and language; set 2 then in English.
    EXPECT_EQ(tab->vueTexte(1, 0)->toPlainText(), "Former des ingenieurs");
    EXPECT_EQ(tab->vueTexte(1, 1)->toPlainText(), " ");
    choisirPays(2, tab->pays(2)->findText("GB ---> Royaume-Uni"));
    EXPECT_EQ(tab->langue(2)->count(), 2);
    EXPECT_EQ(tab->langue(2)->currentText(), "FR ---> Francais"); // the installation's language is among them
    tab->langue(2)->setCurrentIndex(tab->langue(2)->findText("EN ---> Anglais"));
    emit tab->langue(2)->activated(tab->langue(2)->currentIndex());
    EXPECT_EQ(tab->vueTexte(2, 0)->toPlainText(), " ");
    choisirPays(2, tab->pays(2)->findText("DE ---> Allemagne"));
    EXPECT_EQ(tab->langue(2)->count(), 1);
    EXPECT_EQ(tab->langue(2)->currentIndex(), -1);
    EXPECT_EQ(tab->pays(2)->findText("YU ---> Yougoslavie"), -1);

    // The other track: no persons, an empty picker, blank texts.
    tab->tbv(Parcours)->selectRow(1, false);
    EXPECT_EQ(tab->eod(Responsables)->count(), 0);
    EXPECT_EQ(champ("adrNom")->text(), "");
    EXPECT_EQ(tab->toUtilResponsables()->selection(), nullptr);
    EXPECT_EQ(tab->vueTexte(1, 0)->toPlainText(), " ");
    EXPECT_EQ(combo("oconstTType")->currentText(), "N ---> Non Valide");
}

TEST_F(ParcoursTest, TracksAreAddedChangedAndDeletedWithTheirPersonsAndTexts)
{
    // No speciality chosen (the button is off: no right on no diploma).
    tab->selectionnerEOD("0");
    EXPECT_FALSE(bouton("oconstBAjouter")->isEnabled());
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
    tab->ajouterConstante();
    alerts.verify();

    tab->selectionnerEOD(QString::number(faculty.speLicenceInfo));
    champ("oconstTCode")->setText("PC");
    champ("oconstTLibelle")->setText("Parcours international");
    combo("oconstTVocation")->setCurrentIndex(combo("oconstTVocation")->findText("12 ---> Professionnelle"));
    bouton("oconstBAjouter")->click();
    const auto ajout = db->rows("SELECT MPAR_KEY, FSPN_KEY, FVOC_CODE, MPAR_VALIDITE FROM VREL_MAQUETTE_PARCOURS WHERE MPAR_CODE = 'PC'");
    ASSERT_EQ(ajout.size(), 1);
    const qlonglong parC = ajout[0][0].toLongLong();
    EXPECT_EQ(ajout[0].mid(1), (QVariantList{faculty.speLicenceInfo, "12", "O"}));
    EXPECT_EQ(audits().last(), (QVariantList{"AJOUTER", "VREL_MAQUETTE_PARCOURS", QString::number(parC)}));
    EXPECT_EQ(lignes(Parcours, {"mparCode"}), (QStringList{"pa", "PB", "PC"}));

    // A code empty or longer than the model's column is refused before anything is written.
    tab->tbv(Parcours)->selectRow(2, false);
    for (const auto& [code, refus] : {std::pair<QString, QString>{QString(21, 'X'), "Erreur sur la longueur du champ : Code - 20 maximum"},
                                      {" ", "Le champ « Code » est obligatoire : remplissez-le !"}}) {
        champ("oconstTCode")->setText(code);
        alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : PC ?", ui::AlertAnswer::Other);
        alerts.expect("Attention...", refus);
        bouton("oconstBModifier")->click();
    }
    champ("oconstTCode")->setText("");
    alerts.expect("Attention...", "Le champ « Code » est obligatoire : remplissez-le !");
    bouton("oconstBAjouter")->click();
    EXPECT_EQ(lignes(Parcours, {"mparCode"}), (QStringList{"pa", "PB", "PC"}));
    champ("oconstTCode")->setText("PC");
    combo("oconstTType")->setCurrentIndex(1);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : PC ?", ui::AlertAnswer::Other);
    bouton("oconstBModifier")->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT MPAR_VALIDITE FROM VREL_MAQUETTE_PARCOURS WHERE MPAR_KEY = ?", {parC}), (QList<QVariantList>{{"N"}}));
    EXPECT_EQ(audits().size(), 2);

    // The track with persons and texts goes with them; another track's rows stay.
    tab->tbv(Parcours)->selectRow(0, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : pa ?", ui::AlertAnswer::Other);
    bouton("oconstBSupprimer")->click();
    alerts.verify();
    EXPECT_TRUE(responsablesEnBase(parA).isEmpty());
    EXPECT_TRUE(db->rows("SELECT * FROM VREL_MAQUETTE_COMPLEMENT_PAR WHERE MPAR_KEY = ?", {parA}).isEmpty());
    EXPECT_TRUE(db->rows("SELECT * FROM palst.PALST_TEXTE_MULTILINGUE WHERE TMU_ORDRE = 500").isEmpty());
    EXPECT_EQ(audits().last(), (QVariantList{"SUPPRIMER", "VREL_MAQUETTE_PARCOURS", QString::number(parA)}));
    EXPECT_EQ(lignes(Parcours, {"mparCode"}), (QStringList{"PB", "PC"}));
    EXPECT_EQ(champ("oconstTCode")->text(), "PB");
}

TEST_F(ParcoursTest, ResponsiblePersonsComeFromThePicker)
{
    const int n = faculty.anneeCourante;
    // A track without persons: the picker is empty.
    tab->tbv(Parcours)->selectRow(1, false);
    alerts.expect("IMPOSSIBLE...", "Pas d'ENSEIGNANT saisi !");
    bouton("orepartBAjouter")->click();
    alerts.verify();
    EXPECT_TRUE(responsablesEnBase(parB).isEmpty());

    choisirPersonne("dur");
    combo("orepartTType")->setCurrentIndex(2);
    bouton("orepartBAjouter")->click();
    EXPECT_EQ(responsablesEnBase(parB), (QList<QVariantList>{{faculty.persDurand, n, "S"}}));
    EXPECT_EQ(audits().last(), (QVariantList{"AJOUTER", "VREL_MAQUETTE_RESPONSABLE_PAR", QStringLiteral("%1-%2").arg(parB).arg(faculty.persDurand)}));
    // The broadcast reloaded the persons of the track still selected.
    EXPECT_EQ(tab->tbv(Parcours)->selectedRow(), 1);
    EXPECT_EQ(lignes(Responsables, {"toPalstPersonne.persLibelle", "mbparType"}), QStringList{"DURAND/S"});

    // The same person with another type: persid and persold the same.
    combo("orepartTType")->setCurrentIndex(0);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : DURAND ?", ui::AlertAnswer::Other);
    bouton("orepartBModifier")->click();
    alerts.verify();
    EXPECT_EQ(tab->myKeysArray, (QStringList{"mparkey", "persid", "persold", "mbpartype", "fannkey", "mbparversion"}));
    EXPECT_EQ(tab->myObjectsArray[1].toLongLong(), faculty.persDurand);
    EXPECT_EQ(tab->myObjectsArray[2].toLongLong(), faculty.persDurand);
    EXPECT_EQ(responsablesEnBase(parB), (QList<QVariantList>{{faculty.persDurand, n, "R"}}));

    // No track at all in a speciality.
    tab->selectionnerEOD(QString::number(faculty.speLicenceMath));
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    bouton("orepartBAjouter")->click();
    alerts.verify();
}

TEST_F(ParcoursTest, RemovingAPersonRemovesTheSelectedRowsPersonOfThisYearOnly)
{
    const int n = faculty.anneeCourante;
    ASSERT_EQ(lignes(Responsables, {"toPalstPersonne.persLibelle"}), (QStringList{"de la FONTAINE", "DURAND", "DURAND"}));
    // Another person chosen in the picker meanwhile: the row's person goes, the one named.
    tab->tbv(Responsables)->selectRow(1, false);
    tab->toUtilResponsables()->setSelection(QVariantList{faculty.persFontaine});
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : DURAND ?", ui::AlertAnswer::Other);
    bouton("orepartBSupprimer")->click();
    alerts.verify();
    EXPECT_EQ(responsablesEnBase(parA),
              (QList<QVariantList>{{faculty.persDurand, faculty.anneePrecedente, "R"}, {faculty.persFontaine, n, "E"}}));
    EXPECT_EQ(audits().last(), (QVariantList{"SUPPRIMER", "VREL_MAQUETTE_RESPONSABLE_PAR", QStringLiteral("%1-%2").arg(parA).arg(faculty.persDurand)}));
    EXPECT_EQ(lignes(Responsables, {"toPalstPersonne.persLibelle"}), QStringList{"de la FONTAINE"});

    // The question answered "NON" writes nothing.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : de la FONTAINE ?");
    bouton("orepartBSupprimer")->click();
    alerts.verify();
    EXPECT_EQ(responsablesEnBase(parA).size(), 2);
}

TEST_F(ParcoursTest, TextSetsAreSavedInTheirLanguage)
{
    // The user's right on the speciality's texts.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_COMPLEMENTS = 'A'");
    tab->setTVEnabled(true);
    ASSERT_TRUE(bouton("ocompltB1Modifier")->isEnabled());

    // Set 2 in Germany, with no language chosen.
    choisirPays(2, tab->pays(2)->findText("DE ---> Allemagne"));
    tab->vueTexte(2, 0)->setPlainText("Ingenieure ausbilden");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : pa - Allemagne,  ?", ui::AlertAnswer::Other);
    alerts.expect("Attention...", "Il faut choisir une LANGUE !");
    tab->outlet<QPushButton>("ocompltB2Modifier")->click();
    alerts.verify();
    EXPECT_TRUE(audits().isEmpty());

    // Set 1 in French: the objectives changed, the content written, the others blank.
    tab->vueTexte(1, 0)->setPlainText("Former des chercheurs");
    tab->vueTexte(1, 1)->setPlainText("Algorithmique");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : pa - France, Francais ?", ui::AlertAnswer::Other);
    bouton("ocompltB1Modifier")->click();
    alerts.verify();
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_MAQUETTE_COMPLEMENT_PAR", QStringLiteral("%1-%2").arg(parA).arg(faculty.anneeCourante)}}));
    EXPECT_EQ(db->rows("SELECT t.TMU_TEXTE FROM VREL_MAQUETTE_COMPLEMENT_PAR c JOIN palst.PALST_TEXTE_MULTILINGUE t "
                       "ON t.TMU_ORDRE IN (c.MPAR_OBJECTIFS, c.MPAR_CONTENU) WHERE c.MPAR_KEY = ? ORDER BY t.TMU_TEXTE",
                       {parA}),
              (QList<QVariantList>{{"Algorithmique"}, {"Former des chercheurs"}}));
    // Reloaded through the broadcast: the set shows what was saved.
    EXPECT_EQ(tab->vueTexte(1, 1)->toPlainText(), "Algorithmique");

    // The first texts of a track create its row; the same text number serves another language.
    tab->tbv(Parcours)->selectRow(1, false);
    tab->vueTexte(1, 0)->setPlainText("Recherche");
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    bouton("ocompltB1Modifier")->click();
    choisirPays(2, tab->pays(2)->findText("GB ---> Royaume-Uni"));
    tab->langue(2)->setCurrentIndex(tab->langue(2)->findText("EN ---> Anglais"));
    emit tab->langue(2)->activated(tab->langue(2)->currentIndex());
    EXPECT_EQ(tab->vueTexte(2, 0)->toPlainText(), " ");
    tab->vueTexte(2, 0)->setPlainText("Research");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : PB - Royaume-Uni, Anglais ?", ui::AlertAnswer::Other);
    tab->outlet<QPushButton>("ocompltB2Modifier")->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT t.C_LANGUE, t.TMU_TEXTE FROM VREL_MAQUETTE_COMPLEMENT_PAR c JOIN palst.PALST_TEXTE_MULTILINGUE t "
                       "ON t.TMU_ORDRE = c.MPAR_OBJECTIFS WHERE c.MPAR_KEY = ? ORDER BY t.C_LANGUE",
                       {parB}),
              (QList<QVariantList>{{"EN", "Research"}, {"FR", "Recherche"}}));
    EXPECT_EQ(tab->vueTexte(1, 0)->toPlainText(), "Recherche");
}

// Two users on one track's texts: a set writes the texts changed since it showed them, each as
// it showed it.
TEST_F(ParcoursTest, ATextSetWritesOnlyItsChangesAndNotOverAnotherUsersText)
{
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_COMPLEMENTS = 'A'");
    tab->setTVEnabled(true);
    ASSERT_EQ(tab->vueTexte(1, 0)->toPlainText(), "Former des ingenieurs");
    const auto objectifs = [&] { return db->rows("SELECT TMU_TEXTE FROM palst.PALST_TEXTE_MULTILINGUE WHERE TMU_ORDRE = 500").value(0).value(0).toString(); };
    // Another user rewrites the objectives once the set is shown; this set changes the content.
    db->exec("UPDATE palst.PALST_TEXTE_MULTILINGUE SET TMU_TEXTE = 'Former des docteurs' WHERE TMU_ORDRE = 500");
    tab->vueTexte(1, 1)->setPlainText("Algorithmique");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : pa - France, Francais ?", ui::AlertAnswer::Other);
    bouton("ocompltB1Modifier")->click();
    alerts.verify();
    EXPECT_EQ(objectifs(), "Former des docteurs");

    // Now shown as stored; another user changes them again, and this set changes them too.
    ASSERT_EQ(tab->vueTexte(1, 0)->toPlainText(), "Former des docteurs");
    db->exec("UPDATE palst.PALST_TEXTE_MULTILINGUE SET TMU_TEXTE = 'Former des medecins' WHERE TMU_ORDRE = 500");
    tab->vueTexte(1, 0)->setPlainText("Former des chercheurs");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : pa - France, Francais ?", ui::AlertAnswer::Other);
    alerts.expect("ERREUR...", QString::fromUtf8("Le texte « mparObjectifs » a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                                 "enregistré. Rechargez puis enregistrez de nouveau."));
    bouton("ocompltB1Modifier")->click();
    alerts.verify();
    EXPECT_EQ(objectifs(), "Former des medecins");
}

TEST_F(ParcoursTest, TheTextPanelHoldsTheFrameAndRightsGuardTheButtons)
{
    // Tracks need the right on the diploma, texts the right on its texts or on the track.
    EXPECT_TRUE(bouton("oconstBAjouter")->isEnabled());
    EXPECT_FALSE(bouton("ocompltBOuvrir")->isEnabled());
    EXPECT_FALSE(bouton("ocompltB1Modifier")->isEnabled());
    tab->selectionnerEOD(QString::number(faculty.speLicenceMath));
    EXPECT_FALSE(bouton("oconstBAjouter")->isEnabled());
    EXPECT_TRUE(bouton("orepartBAjouter")->isEnabled());

    // Nothing to open without a track.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    bouton("ocompltBOuvrir")->setEnabled(true);
    bouton("ocompltBOuvrir")->click();
    alerts.verify();

    tab->selectionnerEOD(QString::number(faculty.speLicenceInfo));
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_COMPLEMENTS = 'A'");
    tab->setTVEnabled(true);
    ASSERT_TRUE(bouton("ocompltBOuvrir")->isEnabled());
    bouton("ocompltBOuvrir")->click();
    EXPECT_TRUE(tab->ocompltPanel()->isVisible());
    EXPECT_EQ(tab->ocompltPanel()->windowTitle(), "COMPLEMENTS du Parcours : Parcours pro");
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_FALSE(tab->isTVEnabled());
    for (const char* b : {"oconstBAjouter", "orepartBSupprimer", "ocompltB1Modifier", "ocompltBOuvrir"})
        EXPECT_FALSE(bouton(b)->isEnabled()) << b;
    EXPECT_FALSE(tab->pays(1)->isEnabled());
    EXPECT_TRUE(tab->pays(2)->isEnabled());
    EXPECT_TRUE(tab->outlet<QPushButton>("ocompltB2Modifier")->isEnabled());
    tab->outlet<QPushButton>("ocompltBFermer")->click();
    EXPECT_FALSE(tab->ocompltPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_TRUE(bouton("ocompltB1Modifier")->isEnabled());
    EXPECT_TRUE(tab->pays(1)->isEnabled());
}

TEST_F(ParcoursTest, TheTextPanelGivesTheFrameBackHoweverItClosesAndIsTheOnlyOneToWriteWhileItHoldsIt)
{
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_COMPLEMENTS = 'A'");
    tab->setTVEnabled(true);
    struct Fermeture {
        const char* quoi;
        std::function<void(QDialog*)> fermer;
    };
    for (const Fermeture& f : {Fermeture{"Escape", [](QDialog* p) { QTest::keyClick(p, Qt::Key_Escape); }},
                               Fermeture{"the window's button", [](QDialog* p) { p->close(); }}}) {
        SCOPED_TRACE(f.quoi);
        bouton("ocompltBOuvrir")->click();
        ASSERT_TRUE(tab->ocompltPanel()->isVisible());
        ASSERT_FALSE(app->isTVEnabled());
        f.fermer(tab->ocompltPanel());
        EXPECT_FALSE(tab->ocompltPanel()->isVisible());
        EXPECT_TRUE(app->isTVEnabled());
        EXPECT_TRUE(bouton("ocompltB1Modifier")->isEnabled());
    }

    // While the panel holds the frame, its own set saves.
    bouton("ocompltBOuvrir")->click();
    tab->vueTexte(2, 0)->setPlainText("Former des chercheurs");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : pa - France, Francais ?", ui::AlertAnswer::Other);
    tab->outlet<QPushButton>("ocompltB2Modifier")->click();
    alerts.verify();
    EXPECT_EQ(audits().size(), 1);
    tab->outlet<QPushButton>("ocompltBFermer")->click();

    // Held by another window: the panel does not open, its close gives back nothing of another's,
    // and no set of texts saves (no question either).
    app->setTVEnabled(false);
    tab->ouvrirComplement();
    EXPECT_FALSE(tab->ocompltPanel()->isVisible());
    tab->fermerComplement();
    EXPECT_FALSE(app->isTVEnabled());
    for (int set : {1, 2})
        tab->modifierComplement(set);
    EXPECT_EQ(audits().size(), 1);
    app->setTVEnabled(true);
}

TEST_F(ParcoursTest, OnlyTheCurriculumRightGivesOrTakesTheResponsibleType)
{
    const int n = faculty.anneeCourante;
    // A track of the mathematics licence, on which the user holds no right; FONTAINE is its responsible.
    const qlonglong parM = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceMath}, {"mparCode", "PM"},
                                                                  {"mparLibelle", "Parcours maths"}, {"fvocCode", "13"}, {"mparValidite", "O"}})
                               .toLongLong();
    db->insertRow("VrelMaquetteResponsablePar", {{"mparKey", parM}, {"persId", faculty.persFontaine}, {"fannKey", n}, {"mbparType", "R"}});
    tab->selectionnerEOD(QString::number(faculty.speLicenceMath));
    ASSERT_EQ(lignes(Responsables, {"toPalstPersonne.persLibelle", "mbparType"}), QStringList{"de la FONTAINE/R"});
    ASSERT_TRUE(bouton("orepartBAjouter")->isEnabled());

    // Making oneself responsible, making a member something else, removing the responsible: nothing
    // is written and nothing asked.
    choisirPersonne("dur");
    combo("orepartTType")->setCurrentIndex(combo("orepartTType")->findText("R ---> Responsable"));
    bouton("orepartBAjouter")->click();
    combo("orepartTType")->setCurrentIndex(combo("orepartTType")->findText("E ---> Enseignant"));
    bouton("orepartBModifier")->click();
    bouton("orepartBSupprimer")->click();
    EXPECT_EQ(responsablesEnBase(parM), (QList<QVariantList>{{faculty.persFontaine, n, "R"}}));
    EXPECT_TRUE(audits().isEmpty());

    // The other types follow the edit state alone.
    bouton("orepartBAjouter")->click();
    EXPECT_EQ(responsablesEnBase(parM), (QList<QVariantList>{{faculty.persDurand, n, "E"}, {faculty.persFontaine, n, "R"}}));

    // With the right on the speciality, a responsible is made.
    tab->selectionnerEOD(QString::number(faculty.speLicenceInfo));
    tab->tbv(Parcours)->selectRow(1, false);
    choisirPersonne("dur");
    combo("orepartTType")->setCurrentIndex(combo("orepartTType")->findText("R ---> Responsable"));
    bouton("orepartBAjouter")->click();
    EXPECT_EQ(responsablesEnBase(parB), (QList<QVariantList>{{faculty.persDurand, n, "R"}}));
}

// The user is DURAND, responsible ("R") for track A this year only.
class ParcoursResponsableTest : public ParcoursTest {
public:
    void avantDemarrage() override { db->insertRow("PalstCompte", {{"cptLogin", faculty.login}, {"persId", faculty.persDurand}}); }
};

TEST_F(ParcoursResponsableTest, TheRightAsResponsibleFollowsTheSelectedTrack)
{
    ASSERT_EQ(champ("oconstTCode")->text(), "pa");
    EXPECT_TRUE(bouton("ocompltB1Modifier")->isEnabled());
    tab->tbv(Parcours)->selectRow(1, false);
    EXPECT_FALSE(bouton("ocompltB1Modifier")->isEnabled());
    EXPECT_FALSE(bouton("ocompltBOuvrir")->isEnabled());
}

} // namespace
