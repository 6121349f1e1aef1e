// A new user's road to the students' pedagogical registrations, through the windows' own actions:
// the curriculum made in its windows, then the track grid, the element grid and the registration sheet.
// The forms first, for the form generator to see them.
#include "ui_OIPedagogiqueFiche.h"
#include "ui_Superviseur.h"
#include "PremiersInscrits.h"

#include "OIPedagogiqueEc.h"
#include "OIPedagogiqueFiche.h"
#include "foundation/Value.h"

namespace {

// Adds row selection and column reading to the base fixture, which supplies the steps that build
// the curriculum and register the students.
class ParcoursInscriptions : public PremiersInscrits {
public:
    // A click on the row whose key shows that text.
    static void choisirLigne(ui::TableView* table, const char* cle, const QString& texte)
    {
        // Compares displayed text, so numbers and codes are matched as the user reads them. The
        // first matching row is selected.
        const auto& lignes = table->displayGroup()->displayedObjects();
        for (int r = 0; r < lignes.size(); ++r)
            if (foundation::displayText(lignes[r]->valueForKeyPath(QLatin1String(cle))) == texte)
                return table->selectRow(r, false);
        // Reached only when no row matched. The failure is not fatal, so the test goes on and
        // later checks may fail as a result.
        ADD_FAILURE() << "no " << texte.toStdString() << " in " << table->objectName().toStdString();
    }
    static QStringList colonne(const orm::DisplayGroup& g, const char* cle)
    {
        QStringList out;
        for (const auto& r : g.displayedObjects())
            out << foundation::displayText(r->valueForKeyPath(QLatin1String(cle)));
        return out;
    }
};

// Each stage depends on the rows written by the one before, so the order matters: curriculum,
// students, tracks, elements, then the sheet.
TEST_F(ParcoursInscriptions, DeLaBaseNeuveAuxInscriptionsPedagogiques)
{
    // An ASSERT inside a helper only leaves that helper. This wrapper stops the test as well when
    // a stage fails.
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    // The audit grows through the whole test. Remembering its size lets mid() return only the
    // lines added by the next stage.
    const auto avant = audits().size();
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());
    for (qlonglong e : etudiants) {
        EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {e}), 1) << e;
        EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?", {e}), 1) << e;
        EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {e}), 1) << "the compulsory element came with it";
    }
    // One line per student: the unit and element rows created along with the semester are not
    // audited separately.
    EXPECT_EQ(audits().mid(avant), QStringList({"AJOUTER VREL_INSCRIPTION_SEMESTRE", "AJOUTER VREL_INSCRIPTION_SEMESTRE"}));

    // The element, unregistered then registered again for the first student in its grid.
    const auto avantEc = audits().size();
    app->loadOutils(203);
    auto* ec = grille<OIPedagogiqueEcAutres>("OIPedagogiqueEcAutres");
    ASSERT_TRUE(ec);
    ASSERT_TRUE(ec->oconstPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    // The curriculum has one element, so the grid has one column and cell (0, 0) is the first
    // student's EC1.
    ASSERT_EQ(ec->colonneMatrix()->numberOfColumns(), 1);
    EXPECT_TRUE(ec->colonneMatrix()->cellAt(0, 0).text().startsWith("EC1\n")) << ec->colonneMatrix()->cellAt(0, 0).text().toStdString();
    // The choices can be changed only after this button has been pressed, as the next check
    // confirms.
    ec->ouvrirButton()->click();
    ASSERT_TRUE(ec->choixMatrix()->isEnabled());
    const QString parEc = "SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?";
    // Each click toggles the cell and writes at once: the first takes the state to 0 and deletes
    // the row, the second takes it back to 1 and inserts it again.
    ec->cliquer(0, 0);
    EXPECT_EQ(ec->etat(0, 0), 0);
    EXPECT_EQ(compter(parEc, {etudiants[0]}), 0);
    ec->cliquer(0, 0);
    EXPECT_EQ(ec->etat(0, 0), 1);
    EXPECT_EQ(compter(parEc, {etudiants[0]}), 1);
    alerts.verify();
    ec->fermerButton()->click();
    ec->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(audits().mid(avantEc), QStringList({"SUPPRIMER VREL_INSCRIPTION_EC", "AJOUTER VREL_INSCRIPTION_EC"}));

    // The sheet: the student's unit and element with their credits, then the element exempted.
    app->loadOutils(211);
    auto* fiche = dynamic_cast<OIPedagogiqueFiche*>(gestion("OGestionIPedagogiques")->fenetre("OIPedagogiqueFiche"));
    ASSERT_TRUE(fiche);
    ASSERT_TRUE(fiche->oconstPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    Ui::OIPedagogiqueFiche& f = *fiche->ui();
    // Selected from the top down, because each list depends on the choice above it: student, unit,
    // then element. ALPHA is the first student, whose row is checked at the end.
    choisirLigne(f.etudiantTBV, "adrNom", "ALPHA");
    choisirLigne(f.iueTBV, "mueCode", "UE1");
    EXPECT_EQ(colonne(fiche->iueEOD, "mueCode"), QStringList{"UE1"});
    EXPECT_EQ(f.creditTUe->text(), "6");
    const char* codeEc = "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode";
    choisirLigne(f.iecTBV, codeEc, "EC1");
    EXPECT_EQ(colonne(fiche->iecEOD, codeEc), QStringList{"EC1"});
    EXPECT_EQ(f.creditTEc->text(), "6");
    const auto avantFiche = audits().size();
    ControlHelpers::selectionnerValeur(QStringLiteral("4"), f.dispenseEcCB);
    // A combo box has index -1 when nothing is selected, so this proves that value 4 exists in the
    // list before it is used.
    ASSERT_GE(f.dispenseEcCB->currentIndex(), 0);
    f.noteTIEc->setText("15");
    // Takes the dispensation from the combo box and the mark from the field, so both must be set
    // beforehand. They end up in the same registration row, as 4 and 15.
    fiche->dispenserIec(1);
    alerts.verify();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND IMREC_DISPENSE = 4 AND IMREC_SESSION1 = 15", {etudiants[0]}), 1);
    EXPECT_EQ(audits().mid(avantFiche), QStringList{"DISPENSER VREL_INSCRIPTION_EC"});
    fiche->oconstPanel()->close();
    EXPECT_FALSE(fiche->oconstPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}

} // namespace
