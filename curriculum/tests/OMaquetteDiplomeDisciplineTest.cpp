// The disciplines tab: the disciplines of a diploma attached from the tab's own chooser as soon as
// one is chosen, switched between major and minor, detached; the portal's training domains
// attached from the domain picker when a portal is configured.
#include "OConstanteDisciplines.h"
#include "OMaquetteDiplomeDiscipline.h"
#include "OngletDiplomeApp.h"
#include "ControleurSaisie.h"

#include <QGroupBox>

namespace {

class DisciplineTest : public OngletDiplomeApp<OMaquetteDiplomeDiscipline> {
public:
    void SetUp() override
    {
        OngletDiplomeApp::SetUp();
        // Disciplines of the reference table (the chooser's) and two attached to the licence.
        for (const auto& [cle, code] : {std::pair{11, "INFO"}, std::pair{12, "MATH"}, std::pair{13, "PHYS"}})
            db->insertRow("VrelFormationDiscipline", {{"fdscKey", cle}, {"fdscCode", code}, {"fdscCodeComplet", code},
                                                      {"fdscLibelle", code}, {"fdscValidite", "O"}});
        db->insertRow("VrelFormationDisciplinaire", {{"fdipCode", "LINF"}, {"fdscCode", "MATH"}, {"fdsaMajeure", "N"}});
        db->insertRow("VrelFormationDisciplinaire", {{"fdipCode", "LINF"}, {"fdscCode", "INFO"}, {"fdsaMajeure", "O"}});
        for (const char* d : {"D1", "D2", "D3"})
            db->insertRow("PalstXmlDomaineFormation", {{"domCode", d}, {"domLibelle", QString("Domaine ") + d}});
        db->insertRow("PalstXmlRepartitionDomaine", {{"codeSise", "LINF"}, {"domCode", "D3"}});
        db->insertRow("PalstXmlRepartitionDomaine", {{"codeSise", "LINF"}, {"domCode", "D1"}});
    }

    QList<QVariantList> disciplines()
    {
        return db->rows("SELECT FDSC_CODE, FDSA_MAJEURE FROM VREL_FORMATION_DISCIPLINAIRE WHERE FDIP_CODE = 'LINF' ORDER BY FDSC_CODE");
    }
    QStringList domaines()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT DOM_CODE FROM PALST.PALST_XML_REPARTITION_DOMAINE WHERE CODE_SISE = 'LINF' ORDER BY DOM_CODE"))
            out << r.value(0).toString();
        return out;
    }
    // Chooses the discipline of that code in the chooser's window.
    void choisirDiscipline(const QString& code)
    {
        OConstanteDisciplines* choix = tab->toOConstanteDisciplines();
        const auto rows = choix->orechEOD()->displayedObjects();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->valueForKey("fdscCode").toString() == code)
                choix->orechTBV()->selectRow(i, false);
        choix->orechBChoisir()->click();
    }
    // The leaf of the computing licence: its speciality carries the user's right, its code the lists.
    void choisirLicence() { tab->selectionnerEOD(QString::number(faculty.speLicenceInfo), "LINF"); }
    static constexpr int D = OMaquetteDiplomeDiscipline::Disciplines, X = OMaquetteDiplomeDiscipline::Domaines;
};

TEST_F(DisciplineTest, ListsTheDiplomaDisciplinesAndDomains)
{
    ouvrir(5);
    choisirLicence();
    EXPECT_EQ(colonne(D, "fdscCode"), (QStringList{"INFO", "MATH"}));
    EXPECT_EQ(champ("oconstTCode")->text(), "INFO");
    EXPECT_EQ(combo("oconstTType")->currentText(), "O ---> Majeure");
    EXPECT_EQ(tab->mySecondaryKey, "INFO");
    // Major rows are bold, minor ones not.
    EXPECT_TRUE(tab->tbv(D)->appearanceForCell(0, 0).font.bold());
    EXPECT_FALSE(tab->tbv(D)->appearanceForCell(1, 0).font.bold());
    tab->tbv(D)->selectRow(1, false);
    EXPECT_EQ(combo("oconstTType")->currentText(), "N ---> Mineure");
    EXPECT_EQ(tab->mySecondaryKey, "MATH");
    // The domains are listed without a portal.
    EXPECT_EQ(colonne(X, "domCode"), (QStringList{"D1", "D3"}));

    // No leaf chosen: both lists and the code are empty, and attaching is refused.
    tab->selectionnerEOD("0", "");
    EXPECT_EQ(tab->eod(D)->count(), 0);
    EXPECT_EQ(tab->eod(X)->count(), 0);
    EXPECT_EQ(champ("oconstTCode")->text(), "");
    tab->toOConstanteDisciplines()->rechercher();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
    choisirDiscipline("PHYS");
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection DIPLOME !");
    tab->attacherDomaine();
    // The buttons are disabled without a leaf; the paths are called.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
    tab->modifier(D);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
    tab->supprimer(D);
    alerts.verify();
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(DisciplineTest, TheChoosersWriteOnlyWithTheRightOnTheDiplomaAndTheFrameFree)
{
    parametre("VREL_PORTAIL", "ENT");
    db->insertRow("PalstXmlRepartitionDomaine", {{"codeSise", "LMAT"}, {"domCode", "D2"}});
    ouvrir(5);
    struct Cas {
        const char* quoi;
        qlonglong specialite;
        const char* code;
        bool libre;
    };
    // The chooser and the picker are used as the user would; the buttons are no check.
    for (const Cas& c : {Cas{"without the right on the diploma", faculty.speLicenceMath, "LMAT", true},
                         Cas{"held by another window", faculty.speLicenceInfo, "LINF", false}}) {
        SCOPED_TRACE(c.quoi);
        tab->selectionnerEOD(QString::number(c.specialite), c.code);
        app->setTVEnabled(c.libre);
        tab->toOConstanteDisciplines()->rechercher();
        choisirDiscipline("PHYS");
        tab->toUtilDomaines()->chercher(bouton(X, Op::Ajouter));
        tab->toUtilDomaines()->tbv()->selectRow(1, false);
        tab->toUtilDomaines()->fermerWindow(nullptr);
        tab->tbv(X)->selectRow(0, false);
        tab->supprimer(X);
        app->setTVEnabled(true);
    }
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_FORMATION_DISCIPLINAIRE").value(0).value(0).toInt(), 2);
    EXPECT_EQ(db->rows("SELECT CODE_SISE, DOM_CODE FROM PALST.PALST_XML_REPARTITION_DOMAINE ORDER BY CODE_SISE, DOM_CODE"),
              (QList<QVariantList>{{"LINF", "D1"}, {"LINF", "D3"}, {"LMAT", "D2"}}));

    // The mathematics licence's buttons stay disabled whatever the edit state.
    tab->selectionnerEOD(QString::number(faculty.speLicenceMath), "LMAT");
    tab->setTVEnabled(true);
    for (int liste : {D, X})
        EXPECT_FALSE(bouton(liste, Op::Ajouter)->isEnabled());
}

TEST_F(DisciplineTest, ChoosingInTheChooserAttachesAtOnceWithTheDatabaseFlag)
{
    ouvrir(5);
    choisirLicence();
    ASSERT_EQ(combo("oconstTType")->currentText(), "O ---> Majeure");
    bouton(D, Op::Ajouter)->click();
    ASSERT_TRUE(tab->toOConstanteDisciplines()->orechPanel()->isVisible());

    // No question; the new row is minor whatever the combo shows.
    choisirDiscipline("PHYS");
    EXPECT_EQ(disciplines(), (QList<QVariantList>{{"INFO", "O"}, {"MATH", "N"}, {"PHYS", "N"}}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_FORMATION_DISCIPLINAIRE", "LINF-13"}}));
    // The broadcast came back: the list holds it, the chooser stays open for another choice.
    EXPECT_EQ(colonne(D, "fdscCode"), (QStringList{"INFO", "MATH", "PHYS"}));
    EXPECT_TRUE(tab->toOConstanteDisciplines()->orechPanel()->isVisible());

    // A discipline the diploma has already: the database refuses, nothing is recorded.
    alerts.expect("ERREUR...");
    choisirDiscipline("MATH");
    alerts.verify();
    EXPECT_EQ(audits().size(), 1);

    // Another diploma's tab chooser does not reach this one.
    OConstanteDisciplines autre;
    autre.load();
    autre.rechercher();
    autre.orechTBV()->selectRow(0, false);
    autre.orechBChoisir()->click();
    EXPECT_EQ(disciplines().size(), 3);
}

TEST_F(DisciplineTest, ChangeAndDetachGoOnOnlyOnYes)
{
    ouvrir(5);
    choisirLicence();
    tab->tbv(D)->selectRow(1, false);
    combo("oconstTType")->setCurrentIndex(0);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : MATH ?");
    bouton(D, Op::Modifier)->click();
    EXPECT_EQ(disciplines()[1], (QVariantList{"MATH", "N"}));
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : MATH ?", ui::AlertAnswer::Other);
    bouton(D, Op::Modifier)->click();
    EXPECT_EQ(disciplines()[1], (QVariantList{"MATH", "O"}));
    EXPECT_TRUE(tab->tbv(D)->appearanceForCell(0, 0).font.bold() && tab->tbv(D)->appearanceForCell(1, 0).font.bold());

    // Detaching the last row: the refresh selects the new last row.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : MATH ?");
    bouton(D, Op::Supprimer)->click();
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : MATH ?", ui::AlertAnswer::Other);
    bouton(D, Op::Supprimer)->click();
    alerts.verify();
    EXPECT_EQ(disciplines(), (QList<QVariantList>{{"INFO", "O"}}));
    EXPECT_EQ(tab->tbv(D)->selectedRow(), 0);
    EXPECT_EQ(champ("oconstTCode")->text(), "INFO");
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_DISCIPLINAIRE", "LINF-MATH"},
                                             {"SUPPRIMER", "VREL_FORMATION_DISCIPLINAIRE", "LINF-MATH"}}));

    // The only row: afterwards nothing is selected and the code is empty.
    alerts.expect("SUPPRESSION", {}, ui::AlertAnswer::Other);
    bouton(D, Op::Supprimer)->click();
    EXPECT_EQ(tab->eod(D)->count(), 0);
    EXPECT_EQ(tab->tbv(D)->selectedRow(), -1);
    EXPECT_EQ(champ("oconstTCode")->text(), "");
    EXPECT_EQ(tab->mySecondaryKey, "");
}

TEST_F(DisciplineTest, DomainHalfFollowsThePortal)
{
    struct Cas {
        const char* portail; // nullptr: no row, absent parameters giving "*absent*"
        bool edition;
        const char* titre;
    };
    for (const Cas& c : {Cas{"", false, "Domaines de formation du portail"}, Cas{nullptr, false, "Domaines de formation du portail"},
                         Cas{"ENT", true, "Domaines de formation du portail : ENT"}}) {
        SCOPED_TRACE(c.portail ? c.portail : "absent");
        if (c.portail) {
            parametre("VREL_DEFAULT_STRING", "");
            parametre("VREL_PORTAIL", c.portail);
        } else {
            parametre("VREL_DEFAULT_STRING", "*absent*");
            db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_PORTAIL'");
        }
        app.reset();
        ouvrir(5);
        EXPECT_EQ(tab->yaPortail(), c.edition);
        EXPECT_EQ(tab->outlet<QGroupBox>("orepartBox")->title(), c.titre);
        choisirLicence();
        for (bool etat : {true, false, true}) {
            tab->setTVEnabled(etat);
            for (Op op : {Op::Ajouter, Op::Supprimer})
                EXPECT_EQ(bouton(X, op)->isEnabled(), etat && c.edition);
            for (Op op : {Op::Ajouter, Op::Modifier, Op::Supprimer})
                EXPECT_EQ(bouton(D, op)->isEnabled(), etat);
        }
        EXPECT_EQ(tab->eod(X)->count(), 2);
    }
}

TEST_F(DisciplineTest, DomainsAttachFromThePickerAndDetachOnYes)
{
    parametre("VREL_PORTAIL", "ENT");
    ouvrir(5);
    choisirLicence();
    // Nothing chosen in the picker yet.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection DOMAINE !");
    tab->attacherDomaine();

    bouton(X, Op::Ajouter)->click();
    UtilDomaines* picker = tab->toUtilDomaines();
    ASSERT_TRUE(picker->window()->isVisible());
    ASSERT_EQ(picker->liste()->count(), 3);
    tab->tbv(X)->selectRow(1, false);
    picker->tbv()->selectRow(1, false);
    picker->fermerWindow(nullptr);
    EXPECT_EQ(domaines(), (QStringList{"D1", "D2", "D3"}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_FORMATION_XML", "LINF-D2"}}));
    EXPECT_EQ(colonne(X, "domCode"), (QStringList{"D1", "D2", "D3"}));
    EXPECT_TRUE(picker->window()->isVisible());
    // The disciplines were not reloaded by the domains' refresh, nor the other way round.
    tab->tbv(D)->selectRow(1, false);
    app->mettreAJourLesAutresModules("VREL_FORMATION_DISCIPLINAIRE");
    EXPECT_EQ(tab->tbv(X)->selectedRow(), 1);
    app->mettreAJourLesAutresModules("VREL_FORMATION_XML");
    EXPECT_EQ(tab->tbv(D)->selectedRow(), 1);

    tab->tbv(X)->selectRow(2, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : LINF-D3 ?");
    bouton(X, Op::Supprimer)->click();
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : LINF-D3 ?", ui::AlertAnswer::Other);
    bouton(X, Op::Supprimer)->click();
    alerts.verify();
    EXPECT_EQ(domaines(), (QStringList{"D1", "D2"}));
    EXPECT_EQ(audits().last(), (QVariantList{"SUPPRIMER", "VREL_FORMATION_XML", "LINF-D3"}));
    EXPECT_EQ(tab->tbv(X)->selectedRow(), 1);

    // Nothing selected in the domains.
    tab->tbv(X)->deselectAll();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    bouton(X, Op::Supprimer)->click();
}

} // namespace
