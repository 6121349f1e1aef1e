// The extra transcript lines: the list of a semester block's lines with its writes, and the grid
// that gives them to the students, level by level, read back from the database.
#include "ConstantesFixture.h"
#include "OBRAutreDivers.h"
#include "OBRAutreMatrice.h"
#include "OBReleveAutre.h"
#include "SaisieCellule.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

// Every test starts from the same stored state: four students, four lines on block s1, one on
// block s2, and a single assignment, ARNAUD's STG at level 1. The tab is then built, loaded and
// placed on semester 1, so anything a test writes to the database after SetUp is unknown to the
// list and the grid until they read again.
class OBReleveAutreTest : public ConstantesFixture {
public:
    std::unique_ptr<OBReleveAutre> onglet;
    QWidget semestres, parcours, onglets; // the transcripts window's choices
    // Keys by student name and by line code. A line's code alone is enough as a key because the
    // codes inserted in SetUp are all different, across levels and blocks alike.
    QMap<QString, qlonglong> idipl, ligne;
    int an = 0;

    void SetUp() override
    {
        ConstantesFixture::SetUp();
        an = faculty.anneeCourante;
        // name: semester exemption (CARON's keeps him out of the grid, DUMAS has none written)
        const struct {
            const char* nom;
            QVariant dispense;
        } etudiants[] = {{"ARNAUD", 0}, {"BERNARD", 1}, {"CARON", 3}, {"DUMAS", QVariant()}};
        // Incremented before use, so ARNAUD is 31001, BERNARD 31002, CARON 31003 and DUMAS 31004;
        // the headings and error messages checked below quote these numbers.
        int numero = 31000;
        for (const auto& e : etudiants)
            idipl[e.nom] = inscrireAuSemestre1(*db, faculty, ++numero, e.nom, e.dispense);
        // AUTRE has the same level as STG and ERA but belongs to s2, so it can only be told apart
        // by its block. STG and ERA share level 1 and are inserted out of alphabetical order,
        // which lets the list's sorting show.
        const struct {
            const char* code;
            int niveau;
            qlonglong semestre;
        } lignes[] = {{"STG", 1, s1}, {"ERA", 1, s1}, {"MEN", 2, s1}, {"ENG", 3, s1}, {"AUTRE", 1, s2}};
        for (const auto& l : lignes)
            ligne[l.code] = db->insertRow("VrelMaquetteDivers", {{"fannKey", an}, {"msemKey", l.semestre}, {"mdivNiveau", l.niveau},
                                                                 {"mdivCode", l.code}, {"mdivLibelle", QStringLiteral("Ligne %1").arg(l.code)},
                                                                 {"mdivType", "1"}})
                                .toLongLong();
        // Written before the tab exists, so the first load of the grid already shows ARNAUD with
        // STG.
        db->insertRow("VrelInscriptionDivers", {{"idiplNumero", idipl["ARNAUD"]}, {"mdivKey", ligne["STG"]}});
        choisir(1);
        onglet = std::make_unique<OBReleveAutre>();
        // These three widgets stand in for the window's own choices: the tab disables them while
        // the grid is open and enables them again on quitting.
        onglet->setControlesDeLaFenetre(&semestres, &parcours, &onglets);
        onglet->load();
        onglet->loadNotifications();
        onglet->selectionnerEOD(faculty.speLicenceInfo, an, 1, int(mrs1), int(s1), int(general), 0, 1, true, true);
    }
    void TearDown() override
    {
        // The tab goes first, while the database and the three widgets it points to still exist.
        // Left to the destructor, it would outlive the widgets, which are declared after it and so
        // destroyed before it.
        onglet.reset();
        FacultyApp::TearDown();
    }

    OBRAutreMatrice& grille() const { return *onglet->toOReleveAutreMatrice(); }
    OBRAutreDivers& liste() const { return *onglet->toOReleveAutreDivers(); }
    // Rows are the students shown, columns the level minus one: taper(1, 1, "MEN") gives the
    // second student, BERNARD, the line MEN at level 2.
    void taper(int r, int c, const QString& texte) { taperDansCellule(grille().choixMatrix(), r, c, texte); }
    // One row as "code/key" for levels 1 to 3. The key comes from the cell's tag, 0 when no line
    // is held, so an empty cell reads "/0". Comparing both catches a cell whose text and kept line
    // no longer agree.
    QStringList niveaux(int r) const
    {
        QStringList l;
        for (int c = 0; c < 3; ++c)
            l << QStringLiteral("%1/%2").arg(grille().choixMatrix()->cellAt(r, c).text()).arg(grille().choixMatrix()->cellAt(r, c).tag());
        return l;
    }
    // Read from the tables and not from the grid, so it proves what was saved. The order by name
    // and level lets a test compare the whole list, which also shows up unexpected rows.
    QList<QVariantList> affectations()
    {
        return db->rows("SELECT e.ADR_NOM, d.MDIV_NIVEAU, d.MDIV_CODE FROM VREL_INSCRIPTION_DIVERS i JOIN VREL_MAQUETTE_DIVERS d ON d.MDIV_KEY = i.MDIV_KEY "
                        "JOIN VREL_INSCRIPTION_ETUDIANT e ON e.IDIPL_NUMERO = i.IDIPL_NUMERO ORDER BY e.ADR_NOM, d.MDIV_NIVEAU");
    }
    void saisir(const char* champ, const QString& texte) { liste().outlet<QLineEdit>(QLatin1String(champ))->setText(texte); }
    // The lines as displayed, for instance "2-MEN", in the list's order of level then code. An
    // index in this result is therefore also the row to select in the table.
    QStringList codes() const
    {
        QStringList l;
        for (const auto& r : liste().oconstEOD()->displayedObjects())
            l << QStringLiteral("%1-%2").arg(r->valueForKey("mdivNiveau").toString(), r->valueForKey("mdivCode").toString());
        return l;
    }
};

} // namespace

TEST_F(OBReleveAutreTest, TheGridGivesEachStudentOneLinePerLevelAndSavesTheThreeChains)
{
    ui::CellMatrix* entetes = grille().ligneMatrix();
    ASSERT_EQ(entetes->numberOfRows(), 3);
    EXPECT_EQ(entetes->cellAt(0, 0).text(), "1 - 31001 - ARNAUD Jean");
    EXPECT_EQ(entetes->cellAt(1, 0).background(), QColor(Qt::cyan));
    // The leading number counts the rows shown: DUMAS is the fourth student entered but the third
    // in the grid.
    EXPECT_EQ(entetes->cellAt(2, 0).text(), "3 - 31004 - DUMAS Jean") << "no exemption written is none; code 3 keeps CARON out";
    EXPECT_EQ(niveaux(0), QStringList({QStringLiteral("STG/%1").arg(ligne["STG"]), "/0", "/0"}));
    EXPECT_EQ(grille().choixMatrix()->cellAt(0, 2).background(), QColor(127, 127, 127));
    EXPECT_FALSE(grille().choixMatrix()->isEnabled());

    // Opening makes the cells editable and locks the window's choices and the list's add button.
    // Saving stays disabled until a cell really changes.
    grille().ouvrirButton()->click();
    EXPECT_TRUE(grille().choixMatrix()->isEnabled());
    EXPECT_FALSE(semestres.isEnabled() || parcours.isEnabled() || onglets.isEnabled()) << "the choice cannot change under the grid";
    EXPECT_FALSE(liste().outlet<QPushButton>("oconstBAjouter")->isEnabled());
    EXPECT_FALSE(grille().sauverButton()->isEnabled());

    // Two lines given and one taken away: BERNARD gets MEN, DUMAS gets ERA, and an empty text
    // clears ARNAUD's STG.
    taper(1, 1, "MEN");
    taper(2, 0, "ERA");
    taper(0, 0, "");
    EXPECT_TRUE(grille().sauverButton()->isEnabled());
    // Codes unknown at that level, or lines of another semester block, are refused and the cell
    // shows again the line it keeps.
    taper(2, 2, "MEN");
    EXPECT_EQ(grille().message1TF()->text(), "Pour 3 - 31004 - DUMAS Jean");
    EXPECT_EQ(grille().message2TF()->text(), "Le Code << MEN >> n'existe pas !");
    EXPECT_EQ(niveaux(2), QStringList({QStringLiteral("ERA/%1").arg(ligne["ERA"]), "/0", "/0"}));
    // AUTRE is at level 1, as this column wants, so only its block, s2, can cause the refusal.
    taper(2, 0, "AUTRE");
    EXPECT_EQ(niveaux(2).first(), QStringLiteral("ERA/%1").arg(ligne["ERA"]));
    // An accepted code also clears the message left by the refusals before it.
    taper(1, 2, "ENG");
    EXPECT_TRUE(grille().message1TF()->text().isEmpty());

    // Answers are queued before the click because the question is asked during it. Here Default
    // means yes; in the list's own dialogs Other confirms and Alternate declines.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?", AlertAnswer::Default);
    grille().sauverButton()->click();
    EXPECT_EQ(affectations(), (QList<QVariantList>{{"BERNARD", 2, "MEN"}, {"BERNARD", 3, "ENG"}, {"DUMAS", 1, "ERA"}}))
        << "ARNAUD's cleared level is taken away";
    // The audit key is made of the block and mrs1, without any student: it names the grid that was
    // saved, not a single assignment.
    EXPECT_EQ(audits().last(), (QVariantList{"ENREGISTRER", "VREL_INSCRIPTION_DIVERS", QStringLiteral("%1-%2").arg(s1).arg(mrs1)}));
    EXPECT_FALSE(grille().sauverButton()->isEnabled());
    EXPECT_FALSE(grille().yaDuChangement);

    // Quitting without changes asks nothing and gives the window its choices back.
    grille().quitterButton()->click();
    EXPECT_TRUE(semestres.isEnabled() && parcours.isEnabled() && onglets.isEnabled());
    EXPECT_TRUE(liste().outlet<QPushButton>("oconstBAjouter")->isEnabled());
    EXPECT_FALSE(grille().choixMatrix()->isEnabled());
}

// The quit question has three answers, each tried here with an unsaved ERA for BERNARD: Other
// stays in the grid with the code kept, Alternate closes and drops it, Default saves before
// closing.
TEST_F(OBReleveAutreTest, QuittingAsksAboutUnsavedCodesAndDropsThemOnNo)
{
    grille().ouvrirButton()->click();
    taper(1, 0, "ERA");
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Other);
    grille().quitterButton()->click();
    EXPECT_TRUE(grille().choixMatrix()->isEnabled()) << "Ne Plus Quitter keeps the grid open";
    EXPECT_EQ(niveaux(1).first(), QStringLiteral("ERA/%1").arg(ligne["ERA"]));

    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Alternate);
    grille().quitterButton()->click();
    EXPECT_FALSE(grille().choixMatrix()->isEnabled());
    EXPECT_EQ(niveaux(1).first(), "/0") << "the stored lines are shown again";
    EXPECT_EQ(affectations(), (QList<QVariantList>{{"ARNAUD", 1, "STG"}}));

    // Without the right the grid does not open; a right taken back stops the save.
    grille().ouvrirButton()->click();
    taper(1, 0, "ERA");
    // Taken away after the grid was opened, so the refusal proves that the right is checked again
    // when saving, and not only on opening.
    retirerDroit("ddipBilan");
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Default);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    grille().quitterButton()->click();
    EXPECT_TRUE(grille().choixMatrix()->isEnabled()) << "a save that did not happen does not close";
    EXPECT_EQ(affectations(), (QList<QVariantList>{{"ARNAUD", 1, "STG"}}));
    // The failed save left ERA in the grid as an unsaved change, so quitting asks once more;
    // Alternate is the way out that writes nothing.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Alternate);
    grille().quitterButton()->click();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    grille().ouvrirButton()->click();
    EXPECT_FALSE(grille().choixMatrix()->isEnabled());
}

TEST_F(OBReleveAutreTest, TheListAddsChangesAndDeletesLinesWithTheirAuditAndKeepsItsSelection)
{
    EXPECT_EQ(codes(), QStringList({"1-ERA", "1-STG", "2-MEN", "3-ENG"}));
    // An empty field is refused before the question, a level out of 1 to 3 by the database.
    saisir("oconstTNiveau", "2");
    saisir("oconstTCode", "");
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans le Code !");
    liste().ajouterDivers();
    saisir("oconstTCode", "JRY");
    saisir("oconstTLibelle", QString::fromUtf8("Membre élu du jury"));
    alerts.expect("AJOUT", "Confirmez-vous l'Ajout de : 2-JRY ?", AlertAnswer::Alternate);
    liste().ajouterDivers();
    alerts.expect("AJOUT", "Confirmez-vous l'Ajout de : 2-JRY ?", AlertAnswer::Other);
    liste().ajouterDivers();
    // The key is needed by the checks that follow, hence the assertion just after: without the row
    // they would mean nothing.
    const QVariant jry = valeur("SELECT MDIV_KEY FROM VREL_MAQUETTE_DIVERS WHERE MDIV_CODE = 'JRY'");
    ASSERT_TRUE(jry.isValid());
    // Only level, code and label were typed. The year, the block and the type "1" are filled in by
    // the add itself.
    EXPECT_EQ(db->rows("SELECT FANN_KEY, MSEM_KEY, MDIV_NIVEAU, MDIV_LIBELLE, MDIV_TYPE FROM VREL_MAQUETTE_DIVERS WHERE MDIV_KEY = ?", {jry}),
              (QList<QVariantList>{{an, s1, 2, QString::fromUtf8("Membre élu du jury"), "1"}}));
    EXPECT_EQ(audits().last(), (QVariantList{"AJOUTER", "VREL_MAQUETTE_DIVERS", QStringLiteral("%1-%2").arg(jry.toString()).arg(s1)}));
    // The test triggers the refresh itself, by table name. JRY then takes its sorted place, before
    // MEN at level 2.
    onglet->rafraichirElements("VREL_MAQUETTE_DIVERS");
    EXPECT_EQ(codes(), QStringList({"1-ERA", "1-STG", "2-JRY", "2-MEN", "3-ENG"}));

    saisir("oconstTNiveau", "4");
    saisir("oconstTCode", "HORS");
    alerts.expect("AJOUT", "Confirmez-vous l'Ajout de : 4-HORS ?", AlertAnswer::Other);
    // The level is not checked before the question, so the confirmation comes first and the error
    // second.
    alerts.expect("ERREUR...", "Niveau de ligne invalide : 4");
    liste().ajouterDivers();

    // The last line selected, changed, then deleted: the selection moves to the new last line.
    liste().oconstTBV()->selectRow(4, false);
    EXPECT_EQ(liste().outlet<QLineEdit>("oconstTCode")->text(), "ENG");
    saisir("oconstTLibelle", "Engagement associatif");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de : 3-ENG ?", AlertAnswer::Other);
    liste().modifierDivers();
    EXPECT_EQ(valeur("SELECT MDIV_LIBELLE FROM VREL_MAQUETTE_DIVERS WHERE MDIV_KEY = ?", {ligne["ENG"]}).toString(), "Engagement associatif");
    EXPECT_EQ(audits().last(), (QVariantList{"MODIFIER", "VREL_MAQUETTE_DIVERS", QStringLiteral("%1-%2").arg(ligne["ENG"]).arg(s1)}));
    onglet->rafraichirElements("VREL_MAQUETTE_DIVERS");
    EXPECT_EQ(liste().oconstTBV()->selectedRow(), 4);

    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de : 3-ENG ?", AlertAnswer::Other);
    liste().supprimerDivers();
    EXPECT_FALSE(valeur("SELECT MDIV_KEY FROM VREL_MAQUETTE_DIVERS WHERE MDIV_KEY = ?", {ligne["ENG"]}).isValid());
    onglet->rafraichirElements("VREL_MAQUETTE_DIVERS");
    // Row 4 no longer exists among the four lines left, so the selection falls back to row 3 and
    // the fields follow it to MEN.
    EXPECT_EQ(liste().oconstTBV()->selectedRow(), 3);
    EXPECT_EQ(liste().outlet<QLineEdit>("oconstTCode")->text(), "MEN");

    // Deleting a line given to a student takes the assignment with it.
    liste().oconstTBV()->selectRow(1, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de : 1-STG ?", AlertAnswer::Other);
    liste().supprimerDivers();
    EXPECT_TRUE(affectations().isEmpty());

    retirerDroit("ddipBilan");
    // No confirmation is queued: the right is checked before the question is asked.
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    liste().supprimerDivers();
}

// Another user saved a line since the list loaded it: refused naming the line, nothing written;
// the list shows it as stored and saves on.
TEST_F(OBReleveAutreTest, ALineAnotherUserChangedSinceTheListLoadedItIsRefused)
{
    liste().oconstTBV()->selectRow(codes().indexOf("3-ENG"), false);
    // Plays the other user behind the list's back. The version goes up with the label, a null one
    // counting as 0, while the list still holds the values it loaded.
    db->exec("UPDATE VREL_MAQUETTE_DIVERS SET MDIV_LIBELLE = 'Engagement etudiant', MDIV_VERSION = COALESCE(MDIV_VERSION, 0) + 1 WHERE MDIV_KEY = ?",
             {ligne["ENG"]});
    saisir("oconstTLibelle", "Engagement associatif");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de : 3-ENG ?", AlertAnswer::Other)
        .expect("ERREUR...", QString::fromUtf8("La ligne Engagement etudiant a été modifiée par un autre utilisateur depuis son chargement : rien n'est "
                                               "enregistré. Rechargez puis enregistrez de nouveau."));
    liste().modifierDivers();
    alerts.verify();
    const auto libelle = [this] { return valeur("SELECT MDIV_LIBELLE FROM VREL_MAQUETTE_DIVERS WHERE MDIV_KEY = ?", {ligne["ENG"]}).toString(); };
    EXPECT_EQ(libelle(), "Engagement etudiant");
    EXPECT_TRUE(audits().isEmpty());
    // The typed label is gone and the stored one is shown, so the text has to be typed again
    // before the next save.
    EXPECT_EQ(liste().outlet<QLineEdit>("oconstTLibelle")->text(), "Engagement etudiant");

    saisir("oconstTLibelle", "Engagement associatif");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de : 3-ENG ?", AlertAnswer::Other);
    liste().modifierDivers();
    alerts.verify();
    EXPECT_EQ(libelle(), "Engagement associatif");
    // One entry for two attempts: the refused change left no audit.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_MAQUETTE_DIVERS", QStringLiteral("%1-%2").arg(ligne["ENG"]).arg(s1)}}));
}

// Two users on one block's lines: a grid saves only the cells it changed, and a cell another user
// saved since the grid loaded is refused, naming the student.
TEST_F(OBReleveAutreTest, AGridSavesOnlyItsChangesAndNotOverAnotherUsersSave)
{
    grille().ouvrirButton()->click();
    // Another user gives DUMAS a line once this grid has loaded.
    db->insertRow("VrelInscriptionDivers", {{"idiplNumero", idipl["DUMAS"]}, {"mdivKey", ligne["ERA"]}});
    // The grid still shows DUMAS without a line. Since only BERNARD's cell changed, only that one
    // is written; saving every cell would have erased the ERA just given to DUMAS.
    taper(1, 1, "MEN");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?", AlertAnswer::Default);
    grille().sauverButton()->click();
    alerts.verify();
    EXPECT_EQ(affectations(), (QList<QVariantList>{{"ARNAUD", 1, "STG"}, {"BERNARD", 2, "MEN"}, {"DUMAS", 1, "ERA"}}));

    // Another user takes ARNAUD's line away; this grid, which still shows it, changes it.
    db->exec("DELETE FROM VREL_INSCRIPTION_DIVERS WHERE IDIPL_NUMERO = ?", {idipl["ARNAUD"]});
    // This time the outdated cell is the one being changed: the grid loaded STG but the row is
    // gone, so a deletion counts as another user's change too.
    taper(0, 0, "ERA");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?", AlertAnswer::Default);
    alerts.expect("ERREUR...", QString::fromUtf8("La ligne de niveau 1 de ARNAUD Jean (31001) a été modifiée par un autre utilisateur depuis son "
                                                 "chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau."));
    grille().sauverButton()->click();
    alerts.verify();
    // ARNAUD gets no ERA, and the assignments saved earlier are untouched.
    EXPECT_EQ(affectations(), (QList<QVariantList>{{"BERNARD", 2, "MEN"}, {"DUMAS", 1, "ERA"}}));
}
