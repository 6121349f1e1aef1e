// The disciplines panel: the disciplines of the reference year, parent and level, the sections
// attached through its own sections chooser, detaching, and its chooser for other windows.
#include "ConstantesFixture.h"
#include "ControlHelpers.h"
#include "OConstanteDisciplines.h"
#include "foundation/Value.h"

namespace {

// Drives the disciplines panel against a real database and checks four traces of each action: the
// stored rows, the audit entries, the broadcast table names and the alerts shown. SetUp must
// insert the rows before start() opens the application, because the panel's lists are read from
// them. Disciplines are addressed by generated key throughout, while sections hang on them through
// VrelFormationRepartitionCnu, which also stores a copy of the discipline's code. Alerts are
// queued with expect() before the click that raises them, and verify() then settles the account.
class DisciplinesTest : public ConstantesTest {
public:
    // The bounds bracket the reference year from both sides: INFO has none, PHYS starts in that
    // very year, MATH ended the year before and CHIM starts the year after. Only INFO and PHYS
    // should therefore be listed. Section 26 is the one that is no longer valid, and INFO starts
    // with section 25 attached.
    void SetUp() override
    {
        ConstantesTest::SetUp();
        info = discipline("INFO", "Informatique", {}, {});
        discipline("MATH", "Mathématiques", {}, annee - 1);
        phys = discipline("PHYS", "Physique", annee, {});
        discipline("CHIM", "Chimie", annee + 1, {});
        section(25, "25", "Mathématiques", "O");
        section(27, "27", "Informatique", "O");
        section(26, "26", "Maths appliquées", "N");
        db->insertRow("VrelFormationRepartitionCnu", {{"fdscKey", info}, {"noCnu", 25}, {"fdscCode", "INFO"}});
    }
    // A null debut or fin leaves that side open. The full code equals the plain code, since these
    // rows are inserted without a parent, and the return value is the generated key that the tests
    // use to find the row again.
    qlonglong discipline(const QString& code, const QString& libelle, const QVariant& debut, const QVariant& fin)
    {
        return db->insertRow("VrelFormationDiscipline", {{"fdscCode", code}, {"fdscCodeComplet", code}, {"fdscLibelle", libelle},
                                                         {"fannDebut", debut}, {"fannFin", fin}, {"fdscNiveau", 1}, {"fdscValidite", "O"}})
            .toLongLong();
    }
    void section(int no, const QString& code, const QString& libelle, const QString& valide)
    {
        db->insertRow("PalstCnu", {{"noCnu", no}, {"cSectionCnu", code}, {"cSousSectionCnu", "00"}, {"llSectionCnu", libelle}, {"temValide", valide}});
    }
    // Expects the rows to be in place already. The 7 is the tag under which the manager opens this
    // panel, and load() has to come after start(), which provides the manager.
    OConstanteDisciplines* ouvrir()
    {
        start();
        auto* p = qobject_cast<OConstanteDisciplines*>(panneau("OConstanteDisciplines"));
        gestionnaire()->load(7);
        return p;
    }
    // Position in the displayed order, which is what selectRow takes, or -1 when no displayed row
    // holds the value. Looking the row up each time keeps the tests independent of the sort order
    // and of rows added or removed meanwhile.
    static int rang(orm::DisplayGroup* g, const char* attribut, const QVariant& valeur)
    {
        const auto& rows = g->displayedObjects();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->valueForKey(attribut) == valeur)
                return i;
        return -1;
    }
    // Takes a key path rather than a plain key, so that it can follow a relationship, as in
    // toPalstCnu.cSectionCnu from an attached section to its code. The result keeps the displayed
    // order.
    QStringList codes(orm::DisplayGroup* g, const char* chemin)
    {
        QStringList out;
        for (const auto& r : g->displayedObjects())
            out << r->valueForKeyPath(chemin).toString();
        return out;
    }
    // Generated keys of the two disciplines valid in the reference year, set by SetUp for each
    // test.
    qlonglong info = 0, phys = 0;
};

TEST_F(DisciplinesTest, ListsTheDisciplinesOfTheYearWithTheirSectionsAndOffersThemAsParents)
{
    auto* p = ouvrir();
    ASSERT_TRUE(p->oconstPanel()->isVisible());
    EXPECT_EQ(codes(p->oconstEOD(), "fdscCode"), (QStringList{"INFO", "PHYS"})) << "no bound, or bounds around the year";
    QComboBox* pere = p->combo("oconstTPere");
    // Three items for two disciplines: the empty choice comes first, then one item per listed
    // discipline. The count is asserted because the items are read by index just below.
    ASSERT_EQ(pere->count(), 3);
    EXPECT_EQ(pere->itemText(0), " ---> ");
    EXPECT_EQ(pere->itemText(1), QString("%1 ---> INFO").arg(info));

    p->oconstTBV()->selectRow(rang(p->oconstEOD(), "fdscKey", info), false);
    EXPECT_EQ(p->texte("oconstTCode")->text(), "INFO");
    EXPECT_EQ(p->texte("oconstTDebut")->text(), "");
    EXPECT_EQ(pere->currentIndex(), 0) << "no parent: the empty item";
    EXPECT_EQ(codes(p->orepartEOD(), "toPalstCnu.cSectionCnu"), QStringList{"25"});
    p->oconstTBV()->deselectAll();
    EXPECT_EQ(p->orepartTBV()->numberOfRows(), 0) << "no discipline, no sections";
}

TEST_F(DisciplinesTest, AddModifyAndDeleteByTheGeneratedKey)
{
    auto* p = ouvrir();
    // Index 1 is the second level, so the procedure must receive 2, as checked after the add.
    p->combo("oconstTNiveau")->setCurrentIndex(1);
    // Selects the parent by its key, not by the text shown, which joins key and code.
    ControlHelpers::selectionnerValeur(QString::number(info), p->combo("oconstTPere"));
    saisir(p, "oconstTCode", "ALGO");
    saisir(p, "oconstTLibelle", "Algorithmique");
    // Fields named by the labels of the panel's own form; nothing is written.
    saisir(p, "oconstTDebut", "deux mille");
    alerts.expect("Attention...", "Le champ « Première année » attend un nombre : « deux mille » n'en est pas un !");
    p->oconstBAjouter()->click();
    alerts.verify();
    EXPECT_TRUE(audit().isEmpty());
    saisir(p, "oconstTDebut", "");
    // An end two years ahead keeps ALGO inside the reference year, so the list grows from two rows
    // to three after the add.
    saisir(p, "oconstTFin", QString::number(annee + 2));
    p->oconstBAjouter()->click();
    // The key goes out as 0 because the database generates it; the real one is read back from the
    // table and compared with myPrimaryKey().
    EXPECT_EQ(p->myArguments().value("fdsckey"), 0);
    EXPECT_EQ(p->myArguments().value("fdscniveau"), 2);
    EXPECT_EQ(p->myArguments().value("fdscpere").toLongLong(), info);
    EXPECT_TRUE(foundation::isNullValue(p->myArguments().value("fanndebut")));
    const qlonglong algo = scalar("SELECT FDSC_KEY FROM VREL_FORMATION_DISCIPLINE WHERE FDSC_CODE = 'ALGO'").toLongLong();
    ASSERT_GT(algo, 0);
    // The full code is built from the parent: INFO, a dot, then ALGO. Only ALGO was typed.
    EXPECT_EQ(scalar("SELECT FDSC_CODE_COMPLET FROM VREL_FORMATION_DISCIPLINE WHERE FDSC_KEY = ?", {algo}).toString(), "INFO.ALGO");
    EXPECT_EQ(p->myPrimaryKey(), QString::number(algo));
    EXPECT_EQ(audit(), QStringList{QString("AJOUTER VREL_FORMATION_DISCIPLINE %1").arg(algo)});
    EXPECT_EQ(p->oconstTBV()->numberOfRows(), 3);

    // The code may change: the question names the code before the change, the audit the key.
    p->oconstTBV()->selectRow(rang(p->oconstEOD(), "fdscKey", algo), false);
    EXPECT_EQ(p->combo("oconstTNiveau")->currentIndex(), 1);
    EXPECT_EQ(p->combo("oconstTPere")->currentText(), QString("%1 ---> INFO").arg(info));
    saisir(p, "oconstTCode", "ALG");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : ALGO ?", AlertAnswer::Alternate);
    p->oconstBModifier()->click();
    EXPECT_EQ(scalar("SELECT FDSC_CODE FROM VREL_FORMATION_DISCIPLINE WHERE FDSC_KEY = ?", {algo}).toString(), "ALG");
    EXPECT_EQ(audit().last(), QString("MODIFIER VREL_FORMATION_DISCIPLINE %1").arg(algo));

    // A discipline still in use stays: it has sections, or it is a parent.
    p->oconstTBV()->selectRow(rang(p->oconstEOD(), "fdscKey", info), false);
    // INFO is held twice here, by section 25 and as the parent of ALGO. The question is answered
    // with yes, so the refusal comes after the confirmation, and only the start of its message is
    // compared.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : INFO ?", AlertAnswer::Alternate).expect("ERREUR...");
    p->oconstBSupprimer()->click();
    EXPECT_TRUE(alerts.seen().last().message.startsWith("cette ligne est encore utilisée ailleurs"));
    // Still the add and the modification: a refused deletion leaves no audit entry.
    EXPECT_EQ(audit().size(), 2);

    p->oconstTBV()->selectRow(rang(p->oconstEOD(), "fdscKey", algo), false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : ALG ?", AlertAnswer::Alternate);
    p->oconstBSupprimer()->click();
    // ALGO was given an end of annee + 2, so finding annee here shows that the argument is the
    // reference year and not the row's own end.
    EXPECT_EQ(p->myArguments().value("fannfin"), QVariant(annee)) << "the reference year goes with the key";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VREL_FORMATION_DISCIPLINE WHERE FDSC_KEY = ?", {algo}).toInt(), 0);
    EXPECT_EQ(audit().last(), QString("SUPPRIMER VREL_FORMATION_DISCIPLINE %1").arg(algo));
    // One broadcast each for the add, the modification and the successful deletion; the refused
    // deletion of INFO sends none.
    EXPECT_EQ(app->diffusions, QStringList(3, "VREL_FORMATION_DISCIPLINE"));
    alerts.verify();
}

// Another user saved the discipline since the panel loaded it: refused naming it, nothing written
// (its sections keep their code); the panel shows it as stored and saves on.
TEST_F(DisciplinesTest, ADisciplineAnotherUserChangedSinceItWasLoadedIsRefused)
{
    auto* p = ouvrir();
    p->oconstTBV()->selectRow(rang(p->oconstEOD(), "fdscKey", info), false);
    // Plays the other user by writing behind the panel's back. Raising the version is what marks
    // the row as changed, and COALESCE is needed because adding 1 to a null version would leave it
    // null.
    db->exec("UPDATE VREL_FORMATION_DISCIPLINE SET FDSC_LIBELLE = 'Sciences informatiques', FDSC_VERSION = COALESCE(FDSC_VERSION, 0) + 1 "
             "WHERE FDSC_KEY = ?",
             {info});
    saisir(p, "oconstTCode", "INFOR");
    saisir(p, "oconstTLibelle", "Informatique generale");
    // The question names the code the panel loaded, whereas the refusal names the label now
    // stored, neither the loaded one nor the one just typed.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INFO ?", AlertAnswer::Alternate)
        .expect("ERREUR...", QString::fromUtf8("La discipline Sciences informatiques a été modifiée par un autre utilisateur depuis son chargement : "
                                               "rien n'est enregistré. Rechargez puis enregistrez de nouveau."));
    p->oconstBModifier()->click();
    alerts.verify();
    // The join reads the code from both tables at once, so a save that touched only one of them
    // would show. INFO has a single section, hence a single row.
    const auto stockee = [this] {
        return db->rows("SELECT d.FDSC_CODE, d.FDSC_LIBELLE, r.FDSC_CODE FROM VREL_FORMATION_DISCIPLINE d JOIN VREL_FORMATION_REPARTITION_CNU r "
                        "ON r.FDSC_KEY = d.FDSC_KEY WHERE d.FDSC_KEY = ?",
                        {info});
    };
    EXPECT_EQ(stockee(), (QList<QVariantList>{{"INFO", "Sciences informatiques", "INFO"}}));
    EXPECT_TRUE(audit().isEmpty());
    EXPECT_EQ(p->texte("oconstTCode")->text(), "INFO");
    EXPECT_EQ(p->texte("oconstTLibelle")->text(), "Sciences informatiques");

    // Only the code is typed again. The label field now holds the other user's text, so this save
    // keeps it while the new code reaches the section row too.
    saisir(p, "oconstTCode", "INFOR");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INFO ?", AlertAnswer::Alternate);
    p->oconstBModifier()->click();
    alerts.verify();
    EXPECT_EQ(stockee(), (QList<QVariantList>{{"INFOR", "Sciences informatiques", "INFOR"}}));
}

TEST_F(DisciplinesTest, SectionsChosenInItsOwnChooserAttachAtOnceAndDetachAfterTheQuestion)
{
    auto* p = ouvrir();
    OConstanteSections* sections = p->toOConstanteSections();
    p->oconstBAttacher()->click();
    ASSERT_TRUE(sections->orechPanel()->isVisible());

    // No discipline selected: nothing is sent.
    sections->orechTBV()->selectRow(rang(sections->orechEOD(), "noCnu", 27), false);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    sections->orechBChoisir()->click();
    EXPECT_TRUE(audit().isEmpty());

    // The chooser still has section 27 selected from the refused attempt, so choosing a discipline
    // is all that was missing before the second click.
    p->oconstTBV()->selectRow(rang(p->oconstEOD(), "fdscKey", phys), false);
    sections->orechBChoisir()->click();
    EXPECT_EQ(scalar("SELECT FDSC_CODE FROM VREL_FORMATION_REPARTITION_CNU WHERE FDSC_KEY = ? AND NO_CNU = 27", {phys}).toString(), "PHYS");
    EXPECT_EQ(audit(), QStringList{QString("AJOUTER VREL_FORMATION_REPARTITION_CNU %1").arg(phys)});
    EXPECT_EQ(app->diffusions, QStringList{"VREL_FORMATION_REPARTITION_CNU"});
    EXPECT_EQ(codes(p->orepartEOD(), "toPalstCnu.cSectionCnu"), QStringList{"27"});
    EXPECT_TRUE(sections->orechPanel()->isVisible()) << "the chooser stays for further sections";

    // The same section again: the database refuses it.
    alerts.expect("ERREUR...");
    sections->orechBChoisir()->click();
    EXPECT_EQ(audit().size(), 1);

    // A section no longer valid cannot be chosen; the manager's own sections window attaches nothing.
    sections->orechTBV()->selectRow(rang(sections->orechEOD(), "noCnu", 26), false);
    EXPECT_FALSE(sections->orechBChoisir()->isEnabled());
    // This is the manager's instance, distinct from the chooser the panel owns. Section 25 is
    // valid and not attached to PHYS, so a panel that listened to the wrong instance would add a
    // second audit entry.
    OConstantePanneau* duGestionnaire = panneau("OConstanteSections");
    duGestionnaire->rechercher();
    duGestionnaire->orechTBV()->selectRow(rang(duGestionnaire->orechEOD(), "noCnu", 25), false);
    duGestionnaire->orechBChoisir()->click();
    EXPECT_EQ(audit().size(), 1);

    // Detaching names the section's number; the audit names the discipline's code.
    p->orepartTBV()->selectRow(0, false);
    // Default is the "no" answer and must leave the section attached, otherwise the second
    // question, answered with Alternate, could not name 27 again.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : 27 ?", AlertAnswer::Default);
    p->oconstBDetacher()->click();
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : 27 ?", AlertAnswer::Alternate);
    p->oconstBDetacher()->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VREL_FORMATION_REPARTITION_CNU WHERE FDSC_KEY = ?", {phys}).toInt(), 0);
    EXPECT_EQ(audit().last(), "SUPPRIMER VREL_FORMATION_REPARTITION_CNU PHYS");
    EXPECT_EQ(p->orepartTBV()->numberOfRows(), 0);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    p->oconstBDetacher()->click();
    alerts.verify();
}

TEST_F(DisciplinesTest, ChooserOfAnotherWindowSendsTheKeyAsANumber)
{
    start();
    // An instance created by the test itself, standing for a window outside the manager. It has to
    // be loaded and its notifications registered by hand before it is used.
    OConstanteDisciplines hote;
    hote.load();
    hote.loadNotifications();
    ecouter(&hote, "disciplineIsSelected");
    hote.rechercher();
    hote.orechTBV()->selectRow(rang(hote.orechEOD(), "fdscKey", info), false);
    EXPECT_EQ(hote.texte("orechTNiveau")->text(), "1");
    EXPECT_EQ(hote.orechRepTBV()->numberOfRows(), 1);
    hote.orechBChoisir()->click();
    ASSERT_EQ(recus("disciplineIsSelected").size(), 1);
    // The type is checked separately because toLongLong() would also convert a string holding the
    // same digits.
    EXPECT_EQ(recus("disciplineIsSelected").first().typeId(), QMetaType::LongLong);
    EXPECT_EQ(recus("disciplineIsSelected").first().toLongLong(), info);
}

} // namespace
