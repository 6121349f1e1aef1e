/*
 * Runs the student list tab inside the whole program: a test inserts registrations, calls start(),
 * chooses a diploma year in the tree and compares the tab with what was inserted. Data and rights
 * go in before the choice, because the tests read the list, the counters and the table straight
 * after it with no refresh between. The list is the common reference: the table shows its rows in
 * the same order and the seven counters sum up the same registrations.
 */
#include "ui_Fiche1.h"
#include "EtudiantsFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace {

class Fiche1Test : public EtudiantsFixture {
public:
    // Reads what the user sees rather than the records, keyed by widget name so that a failed
    // comparison names the counter. toInt() gives 0 for an empty field, so a blank counter
    // compares equal to 0.
    QMap<QString, int> compteurs()
    {
        auto* u = fiche().ui();
        QMap<QString, int> out;
        for (QLineEdit* e : {u->nbInscrits, u->nbNonInscrits, u->nbIncidents, u->nbDemissions, u->nbDeces, u->nbDeparts, u->nbArrivees})
            out[e->objectName()] = e->text().toInt();
        return out;
    }
};

// The seven counters add up to 12 for 10 listed rows, so they overlap: one registration may feed
// two of them, and changing one code can move more than one total.
TEST_F(Fiche1Test, ListsTheDiplomaYearInNameOrderAndCountsEachStatus)
{
    const qlonglong info = faculty.speLicenceInfo;
    // One registration of each counted code, three ordinary ones (empty code among them).
    const char* codes[] = {"#", "W", "D", "Z", "H", "1", "2"};
    const char* nomsCodes[] = {"Hugo", "garnier", "Adam", "Zola", "Dupont", "Bernard", "Cohen"};
    for (int i = 0; i < 7; ++i)
        inscrire(nomsCodes[i], "A", info, 1, codes[i]);
    inscrire("Martin", "Paul", info, 1, "");
    inscrire("Martin", "anne", info, 1);
    inscrire("Fabre", "Luc", info, 1, "A");
    // Not in this diploma year: another level, another year, another speciality.
    inscrire("Autreniveau", "X", info, 2);
    inscrire("Autreannee", "X", info, 1, {}, 2024);
    inscrire("Autrespe", "X", faculty.speMasterInfo, 1);

    start();
    EXPECT_TRUE(fiche().etudiantsReference().isEmpty()) << "nothing before the first diploma year";
    choisirLicenceInfo(1);

    // Byte order would put garnier after Zola and Paul before anne, since capitals sort first.
    // Here garnier stands between Fabre and Hugo, and anne takes index 7 ahead of Paul.
    const QStringList attendu{"Adam", "Bernard", "Cohen", "Dupont", "Fabre", "garnier", "Hugo", "Martin", "Martin", "Zola"};
    EXPECT_EQ(noms(fiche().etudiantsReference()), attendu) << "by name then first name, case-insensitive";
    EXPECT_EQ(fiche().etudiantsReference()[7]->valueForKey("adrPrenom").toString(), "anne");
    EXPECT_EQ(app->etudiantsReference(), fiche().etudiantsReference()) << "the application answers the tab's records";
    EXPECT_EQ(table()->numberOfRows(), 10);
    EXPECT_EQ(compteurs(), (QMap<QString, int>{{"nbInscrits", 5}, {"nbNonInscrits", 1}, {"nbIncidents", 1}, {"nbDemissions", 2},
                                               {"nbDeces", 1}, {"nbDeparts", 1}, {"nbArrivees", 1}}));
    EXPECT_FALSE(fiche().etudiantEOD().qualifier()) << "counting leaves no filter";

    // Rows are coloured by status: "#" white on red, "H" white on blue, an ordinary row plain.
    const auto couleurs = [&](const QString& nom) {
        // The position in the list serves as the table row, which holds as long as both keep the
        // same order. indexOf() gives the first match, so the helper suits names that occur once,
        // not Martin.
        const int row = int(noms(fiche().etudiantsReference()).indexOf(nom));
        return table()->appearanceForCell(row, 0);
    };
    EXPECT_EQ(couleurs("Hugo").backgroundColor, QColor(Qt::red));
    EXPECT_EQ(couleurs("Hugo").textColor, QColor(Qt::white));
    EXPECT_EQ(couleurs("Dupont").backgroundColor, QColor(Qt::blue));
    EXPECT_EQ(couleurs("Fabre").textColor, QColor(Qt::black));

    // A row chosen in the table becomes the group's selection.
    table()->selectRow(4, false);
    ASSERT_EQ(fiche().etudiantEOD().selectedObjects().size(), 1);
    EXPECT_EQ(fiche().etudiantEOD().selectedObject()->valueForKey("adrNom"), "Fabre");
}

TEST_F(Fiche1Test, SubstitutionSourcesAddTheirStudentsAtTheirOwnLevel)
{
    const qlonglong info = faculty.speLicenceInfo, math = faculty.speLicenceMath, master = faculty.speMasterInfo;
    // Both sources sit at level 1 and the target at level 2 so that the two cannot be confused
    // unseen: a lookup at the target's level would give Cible and Math2.
    for (auto [from, niveau] : {std::pair{math, 1}, std::pair{master, 1}})
        db->insertRow("VrelMaquetteSubstitution", {{"fannKey", 2025}, {"fspnKeyFrom", from}, {"fhabNiveauFrom", niveau},
                                                   {"mrsemKeyFrom", 0}, {"fspnKeyTo", info}, {"fhabNiveauTo", 2}, {"mrsemKeyTo", 0}});
    inscrire("Cible", "X", info, 2);
    inscrire("Math1", "X", math, 1, "D");
    inscrire("Master1", "X", master, 1);
    inscrire("Math2", "X", math, 2);      // the source's other level
    inscrire("Info1", "X", info, 1);      // the target's other level
    inscrire("Master1Avant", "X", master, 1, {}, 2024);

    start();
    choisirLicenceInfo(2);
    EXPECT_EQ(noms(fiche().etudiantsReference()), (QStringList{"Cible", "Master1", "Math1"}));
    EXPECT_EQ(compteurs()["nbDemissions"], 1);
    EXPECT_EQ(compteurs()["nbInscrits"], 2);

    // The source diploma itself lists only its own students.
    choisir("M", "Master Informatique", "Genie logiciel", 1);
    // Substitution runs one way, from source to target: Cible does not appear here, and
    // Master1Avant stays out by its year.
    EXPECT_EQ(noms(fiche().etudiantsReference()), (QStringList{"Master1"}));
}

TEST_F(Fiche1Test, ADoctoralSchoolListsEveryLevelAndNoSubstitution)
{
    const qlonglong info = faculty.speLicenceInfo, math = faculty.speLicenceMath;
    // Aimed at the very level chosen below, so Substitue would be listed if the doctoral row did
    // not switch substitution off.
    db->insertRow("VrelMaquetteSubstitution", {{"fannKey", 2025}, {"fspnKeyFrom", math}, {"fhabNiveauFrom", 1},
                                               {"mrsemKeyFrom", 0}, {"fspnKeyTo", info}, {"fhabNiveauTo", 1}, {"mrsemKeyTo", 0}});
    db->insertRow("VrelFormationDoctorat", {{"fspnKey", info}, {"fannKey", 2025}, {"edocCode", "LINF"}});
    inscrire("Niveau1", "X", info, 1);
    inscrire("Niveau2", "X", info, 2);
    inscrire("Niveau3", "X", info, 3);
    inscrire("Substitue", "X", math, 1);

    start();
    choisirLicenceInfo(1);
    EXPECT_EQ(noms(fiche().etudiantsReference()), (QStringList{"Niveau1", "Niveau2", "Niveau3"}));

    // The grade alone is enough.
    for (const char* grade : {"DOCT", "D"}) {
        // Posted by hand to set the grade alone, as the mathematics speciality has no doctoral
        // row. Level 2 is announced while its one student is at level 1, so the name appears only
        // if the level is ignored.
        foundation::NotificationCenter::defaultCenter().post(
            "bySuperviseurToFiche1", nullptr, {{"Key", int(math)}, {"Year", 2025}, {"Level", 2}, {"Grade", grade}});
        EXPECT_EQ(noms(fiche().etudiantsReference()), (QStringList{"Substitue"})) << grade;
    }
}

TEST_F(Fiche1Test, NoDiplomaYearGivesAnEmptyListAndZeroCounters)
{
    // Matches key 0 and level 0 exactly: a query run with the announced zeros would find this
    // student. Zeros must mean no diploma year, not values to search for.
    inscrire("Sans", "X", 0, 0);
    inscrire("Martin", "X", faculty.speLicenceInfo, 1, "#");
    start();
    choisirLicenceInfo(1);
    ASSERT_EQ(fiche().etudiantsReference().size(), 1);

    // A node that is not a leaf: the box announces key 0 and level 0.
    ui::Browser* tree = app->toDiplomes()->toUtilArbre()->browser();
    // If no row reads M nothing is clicked, the list keeps Martin and the next expectation fails,
    // so a missing node cannot pass for success.
    for (int r = 0; r < tree->numberOfRowsInColumn(0); ++r)
        if (tree->textAt(0, r) == "M")
            tree->clickRow(r, 0);
    EXPECT_TRUE(fiche().etudiantsReference().isEmpty());
    EXPECT_EQ(table()->numberOfRows(), 0);
    for (int v : compteurs())
        EXPECT_EQ(v, 0);
}

TEST_F(Fiche1Test, MovingAColumnToTheLeftOrdersTheListByIt)
{
    inscrire("Bravo", "X", faculty.speLicenceInfo, 1, "2");
    inscrire("Alpha", "X", faculty.speLicenceInfo, 1, "1");
    inscrire("Charlie", "X", faculty.speLicenceInfo, 1, "#");
    start();
    choisirLicenceInfo(1);
    ASSERT_EQ(noms(fiche().etudiantsReference()), (QStringList{"Alpha", "Bravo", "Charlie"}));

    const auto& colonnes = table()->tableColumns();
    const int statut = int(std::find_if(colonnes.begin(), colonnes.end(), [](const auto& c) { return c.identifier == "resCode"; }) -
                           colonnes.begin());
    QHeaderView* header = table()->horizontalHeader();
    // The index among the table's columns is the logical one; moveSection() wants the present
    // visual place, which differs once columns have moved.
    header->moveSection(header->visualIndex(statut), 0);
    // The status replaces the name as sort key: Charlie holds #, Alpha 1 and Bravo 2. The
    // application's list is reordered too, not just the view.
    EXPECT_EQ(noms(app->etudiantsReference()), (QStringList{"Charlie", "Alpha", "Bravo"})) << "#, 1, 2";
    EXPECT_EQ(noms(table()->tableModel()->records()), (QStringList{"Charlie", "Alpha", "Bravo"}));
}

TEST_F(Fiche1Test, ButtonsFollowTheFlagAndTheRightsOfTheDiplomaYear)
{
    struct Cas {
        const char *statistiques, *pedagogiques;
        bool exporter, reparer;
    };
    // Export follows the statistics flag, the two repair buttons the pedagogical one. The first
    // two cases oppose the flags, so a button tied to the wrong one fails.
    for (const Cas& c : {Cas{"N", "A", false, true}, Cas{"A", "N", true, false}, Cas{"A", "A", true, true}}) {
        SCOPED_TRACE(std::string(c.statistiques) + c.pedagogiques);
        db->exec("update VREL_DROIT_DIPLOME set DDIP_STATISTIQUES = ?, DDIP_IPEDAGOGIQUES = ?", {c.statistiques, c.pedagogiques});
        // The program is restarted so that it runs with the rights just written. The update has no
        // WHERE clause and reaches every row of the table.
        app.reset();
        start();
        auto* u = fiche().ui();
        // Before any diploma year is chosen there is no right to act on one.
        for (QPushButton* b : {u->f1Exporter, u->f1Identifier, u->f1Recuperer})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        choisirLicenceInfo(1);
        const auto verifier = [&] {
            // Printing and the student file change nothing: they stay available.
            EXPECT_TRUE(u->f1Imprimer->isEnabled());
            EXPECT_TRUE(u->f1Historiser->isEnabled());
            EXPECT_EQ(u->f1Exporter->isEnabled(), c.exporter);
            EXPECT_EQ(u->f1Identifier->isEnabled(), c.reparer);
            EXPECT_EQ(u->f1Recuperer->isEnabled(), c.reparer);
        };
        verifier();

        // A window that takes the diploma year freezes the tab; nothing is enabled then.
        app->setTVEnabled(false);
        for (QPushButton* b : {u->f1Imprimer, u->f1Historiser, u->f1Exporter, u->f1Identifier, u->f1Recuperer})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(fiche().selectionShouldChangeInTableView(table()));
        app->setTVEnabled(true);
        // Unfreezing has to bring back the rights, not enable everything: with N and A, export
        // must be off again.
        verifier();
    }
}

} // namespace
