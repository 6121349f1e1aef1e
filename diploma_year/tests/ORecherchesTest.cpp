// The three read-only searches on the small faculty: units and elements placed in two diplomas of
// the current year (and the same codes the year before), registrations of both years.
#include "FacultyApp.h"

#include "ORecherches.h"
#include "Outils.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives the student, unit and element search panels through their own fields and buttons, then
// reads the list each one displays. SetUp fills the database before the application starts, with
// look-alike rows of the previous year and a unit that has no placement, so that a wrong filter
// changes the list. Each test gets its panel from the search manager, types criteria, clicks the
// search button and compares the displayed rows, their order and what the panel wrote back in its
// fields.
class ORecherchesTest : public FacultyApp {
public:
    // Keys kept for the tests: ue and ueAncienne carry the same code UE31 in different years, so
    // only the key or the year tells them apart.
    qlonglong ue = 0, ueAncienne = 0, ec = 0;

    QVariant ins(const char* entity, const QVariantMap& v) { return db->insertRow(QLatin1String(entity), v); }

    // A unit of the year placed in the block of a track of the speciality at that semester.
    qlonglong placer(int annee, qlonglong spe, const char* parcours, int semestre, const QVariant& unite)
    {
        // Each call creates its own track and block, so one unit can be placed twice, as UE31 is
        // for the current year. The label repeats the code, which is why "P1" and "GL" appear in
        // the expected rows.
        const QVariant p = ins("VrelMaquetteParcours", {{"fspnKey", spe}, {"mparCode", parcours}, {"mparLibelle", parcours}});
        const QVariant bloc = ins("VrelMaquetteSemestre", {{"msemOrdre", semestre}});
        ins("VrelMaquetteRepartitionSem", {{"mparKey", p}, {"msemKey", bloc}, {"fannKey", annee}});
        return ins("VrelMaquetteRepartitionUe", {{"msemKey", bloc}, {"mueKey", unite}, {"fannKey", annee}}).toLongLong();
    }

    void inscrire(int annee, int numero, const char* nom, const char* prenom, const char* marital, const char* type, const char* res)
    {
        // A null marital pointer is stored as a null value, not as an empty text.
        ins("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", annee}, {"adrNom", nom}, {"adrPrenom", prenom},
                                        {"etudNomMarital", marital ? QVariant(marital) : QVariant()}, {"idiplTypeInscription", type},
                                        {"resCode", res}});
    }

    void SetUp() override
    {
        // The base fixture goes first: the years and specialities read just below come from its
        // faculty.
        FacultyApp::SetUp();
        const int an = faculty.anneeCourante, avant = faculty.anneePrecedente;
        ue = ins("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UE31"}, {"mueLibelle", "Algorithmique"}}).toLongLong();
        ueAncienne = ins("VrelMaquetteUe", {{"fannKey", avant}, {"mueCode", "UE31"}, {"mueLibelle", "Algo 2024"}}).toLongLong();
        // Exists in the year but is placed nowhere, so a search for UE99 finds a unit and still
        // has no row to list.
        ins("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UE99"}, {"mueLibelle", "Jamais placee"}});
        ec = ins("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "ECALG"}, {"mecLibelle", "Graphes"}}).toLongLong();
        const QVariant ecAncien = ins("VrelMaquetteEc", {{"fannKey", avant}, {"mecCode", "ECALG"}, {"mecLibelle", "Graphes 2024"}});
        ins("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", an}});
        ins("VrelMaquetteRepartitionEc", {{"mueKey", ueAncienne}, {"mecKey", ecAncien}, {"fannKey", avant}});
        // Master level 1 (semester 2), licence level 2 (semester 3): the master sorts after the licence.
        placer(an, faculty.speMasterInfo, "GL", 2, ue);
        // Inserted after the master placement yet expected before it, so insertion order cannot
        // pass for the sort.
        placer(an, faculty.speLicenceInfo, "P1", 3, ue);
        // Would show up as a third row, with track P0, if a search by code ignored the year.
        placer(avant, faculty.speLicenceInfo, "P0", 1, ueAncienne);

        inscrire(an, 11, "MARTIN", "Paul", nullptr, "N", "ADM");
        inscrire(an, 12, "MARTIN", "Anne", nullptr, "N", "AJ");
        // Only the married name begins with "mart" here, so this student appears only if that name
        // is searched too.
        inscrire(an, 13, "DUPONT", "Claire", "MARTINEAU", "R", "ADM");
        inscrire(an, 14, "BERNARD", "Luc", nullptr, "N", "ADM");
        // The same student a year earlier; a search that did not hold to the reference year would
        // list him twice.
        inscrire(avant, 11, "MARTIN", "Paul", nullptr, "N", "ADM");
    }

    // Starts the application, so the rows must already be inserted. The year check matters because
    // the expected lists assume the current year is the reference.
    OGestionModule* gestionnaire()
    {
        auto& s = start();
        EXPECT_EQ(s.anneeReference().toInt(), faculty.anneeCourante);
        OGestionModule* g = s.toOutils()->manager(QStringLiteral("OGestionRecherches"));
        EXPECT_TRUE(g);
        return g;
    }
    // The cast yields null when the panel is missing or of another class; EXPECT_TRUE records that
    // but the null pointer is still returned.
    template <class T>
    T* panneau(const char* classe)
    {
        auto* f = dynamic_cast<T*>(gestionnaire()->fenetre(QLatin1String(classe)));
        EXPECT_TRUE(f);
        return f;
    }

    // Reads the rows in display order, so comparing the result also checks the sort. Key paths may
    // cross relations, and the values are joined with slashes, as in "LINF/2/P1/3".
    static QStringList lignes(ORecherche* r, const QStringList& cles)
    {
        QStringList out;
        for (const auto& rec : r->oconstEOD()->displayedObjects()) {
            QStringList champs;
            for (const auto& c : cles)
                champs << rec->valueForKeyPath(c).toString();
            out << champs.join(QLatin1Char('/'));
        }
        return out;
    }
    // Returned by reference to a shared static list: copy it before adding keys, as the element
    // test does.
    static const QStringList& placement()
    {
        static const QStringList k{"toVrelFormationSpecialisation.toVrelFormationDiplome.fdipAbreviation", "fhabNiveau", "mparLibelle",
                                   "msemOrdre"};
        return k;
    }
};

TEST_F(ORecherchesTest, MenuTagsOpenTheirPanelWhateverTheSwitch)
{
    OGestionModule* g = gestionnaire();
    g->setTVEnabled(false);
    const std::pair<int, const char*> cas[] = {{401, "ORechercheEtudiant"}, {402, "ORechercheUe"}, {403, "ORechercheEc"}};
    for (const auto& [tag, classe] : cas) {
        app->toOutils()->load(tag);
        auto* r = dynamic_cast<ORecherche*>(g->fenetre(QLatin1String(classe)));
        ASSERT_TRUE(r) << classe;
        EXPECT_TRUE(r->oconstPanel()->isVisible()) << classe;
        EXPECT_TRUE(r->selectionShouldChangeInTableView(r->oconstTBV())) << classe;
        // Hidden again so that all three panels are closed when the loop below checks that nothing
        // opens.
        r->oconstPanel()->hide();
    }
    // The tags just outside 401 to 403 must open no panel.
    for (int tag : {400, 404}) {
        app->toOutils()->load(tag);
        for (const auto& [t, classe] : cas)
            EXPECT_FALSE(dynamic_cast<ORecherche*>(g->fenetre(QLatin1String(classe)))->oconstPanel()->isVisible()) << tag << classe;
    }
}

TEST_F(ORecherchesTest, BothFieldsEmptyIsRefusedAndKeepsTheList)
{
    OGestionModule* g = gestionnaire();
    const std::pair<const char*, const char*> cas[] = {
        {"ORechercheEtudiant", "Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Identité) !"},
        {"ORechercheUe", "Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Code) !"},
        {"ORechercheEc", "Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Code) !"},
    };
    // Same order as the cases above: a student number, then the unit and element keys. The shared
    // index i picks one for each panel.
    const QString cles[] = {"11", QString::number(ue), QString::number(ec)};
    int i = 0;
    for (const auto& [classe, message] : cas) {
        auto* r = dynamic_cast<ORecherche*>(g->fenetre(QLatin1String(classe)));
        ASSERT_TRUE(r);
        r->oconstTNumero()->setText(cles[i++]);
        r->oconstBChercher()->click();
        const int avant = r->oconstEOD()->count();
        // The list must hold something first; otherwise an unchanged count would not show that the
        // refusal kept it.
        EXPECT_GT(avant, 0) << classe;
        // The unit and element searches wrote the code found in their code field.
        r->oconstTNumero()->clear();
        // i was already advanced when the number was typed, so it is 1 for the student panel,
        // which has a name field, and 2 or 3 for the two with a code field.
        r->oconstPanel()->findChild<QLineEdit*>(i == 1 ? "oconstTNom" : "oconstTCode")->clear();
        // The alert is announced before the click that raises it.
        alerts.expect(QStringLiteral("PROBLEME..."), QString::fromUtf8(message));
        r->oconstBChercher()->click();
        EXPECT_EQ(r->oconstEOD()->count(), avant) << classe;
    }
    alerts.verify();
}

TEST_F(ORecherchesTest, UnitByKeyWinsOverTheCodeAndShowsTheUnitFound)
{
    auto* r = panneau<ORechercheUe>("ORechercheUe");
    r->oconstTNumero()->setText(QString::number(ue));
    // A conflicting code: had it been used instead of the key, the list would be empty, since UE99
    // has no placement.
    r->oconstTCode()->setText(QStringLiteral("UE99"));
    // A stale label that the search has to replace with that of the unit found.
    r->oconstTLibelle()->setText(QStringLiteral("ancien"));
    r->oconstBChercher()->click();
    EXPECT_EQ(lignes(r, placement()), (QStringList{"LINF/2/P1/3", "MINF/1/GL/2"}));
    EXPECT_EQ(r->oconstTCode()->text(), QStringLiteral("UE31"));
    EXPECT_EQ(r->oconstTLibelle()->text(), QStringLiteral("Algorithmique"));

    // By code, in small letters: only this year's placements; a code never placed empties the list.
    r->oconstTNumero()->clear();
    // The number field had to be emptied first, as a key there wins over the code. Two rows are
    // expected; last year's UE31 would make three.
    r->oconstTCode()->setText(QStringLiteral("ue31"));
    r->oconstBChercher()->click();
    EXPECT_EQ(r->oconstEOD()->count(), 2);
    r->oconstTCode()->setText(QStringLiteral("ue99"));
    r->oconstBChercher()->click();
    EXPECT_EQ(r->oconstEOD()->count(), 0);
    // With nothing listed, the code stays as typed, in small letters, and the label is emptied; a
    // successful search writes both from the record found.
    EXPECT_EQ(r->oconstTCode()->text(), QStringLiteral("ue99"));
    EXPECT_TRUE(r->oconstTLibelle()->text().isEmpty());
}

TEST_F(ORecherchesTest, ElementByCodeInSmallLettersFindsOnlyTheYearsPlacements)
{
    auto* r = panneau<ORechercheEc>("ORechercheEc");
    r->oconstTCode()->setText(QStringLiteral("ecalg"));
    r->oconstBChercher()->click();
    // One element gives two rows because its unit UE31 is placed twice. The last field is the
    // element key, which tells this year's ECALG from last year's.
    EXPECT_EQ(lignes(r, QStringList(placement()) << "mueCode" << "mecKey"),
              (QStringList{QStringLiteral("LINF/2/P1/3/UE31/%1").arg(ec), QStringLiteral("MINF/1/GL/2/UE31/%1").arg(ec)}));
    EXPECT_EQ(r->oconstTCode()->text(), QStringLiteral("ECALG"));
    EXPECT_EQ(r->oconstTLibelle()->text(), QStringLiteral("Graphes"));
}

TEST_F(ORecherchesTest, StudentByBeginningOfNameOrMarriedNameOrByNumber)
{
    auto* r = panneau<ORechercheEtudiant>("ORechercheEtudiant");
    const QStringList cles{"adrNom", "adrPrenom", "etudNumero"};
    r->oconstTNom()->setText(QStringLiteral("mart"));
    r->oconstBChercher()->click();
    // Sorted by name then first name: Anne comes before Paul although she was inserted after him,
    // and DUPONT is listed under her own name, not the married one that matched.
    EXPECT_EQ(lignes(r, cles), (QStringList{"DUPONT/Claire/13", "MARTIN/Anne/12", "MARTIN/Paul/11"}));

    // "mart" is still in the name field, and the list must shrink from three rows to one. Unlike
    // the code of a unit or element, the typed name is left untouched.
    r->oconstTNumero()->setText(QStringLiteral("11"));
    r->oconstBChercher()->click();
    EXPECT_EQ(lignes(r, cles), (QStringList{"MARTIN/Paul/11"}));
    EXPECT_EQ(r->oconstTNom()->text(), QStringLiteral("mart"));
}

TEST_F(ORecherchesTest, ColumnMoveOrdersByTheNewColumnOrder)
{
    auto* r = panneau<ORechercheUe>("ORechercheUe");
    r->oconstTCode()->setText(QStringLiteral("UE31"));
    r->oconstBChercher()->click();
    // Semester to the front: semester 2 (master) before semester 3 (licence).
    r->oconstTBV()->horizontalHeader()->moveSection(4, 0);
    // No new search is run: moving the column alone must reorder the list, which otherwise starts
    // with the licence row of semester 3.
    EXPECT_EQ(lignes(r, {"msemOrdre"}), (QStringList{"2", "3"}));
}

} // namespace
