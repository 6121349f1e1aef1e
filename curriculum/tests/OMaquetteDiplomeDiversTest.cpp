// The miscellaneous tab: admissions changed in place, progressions added from the tab's own
// diploma chooser and removed, the doctoral school of a year set, all over every year of the
// chosen speciality.
#include "OMaquetteDiplomeDivers.h"
#include "OngletDiplomeApp.h"
#include "UtilDiplomes.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"

namespace {

// Drives the miscellaneous tab against a database seeded with admissions, progressions and
// doctoral schools of the computing licence, and checks what the tab lists, writes and records.
// Each test opens the tab, chooses a speciality through selectionnerEOD, types into the fields and
// clicks a button. It then reads the tables and the audit rows back, along with the lists reloaded
// after the write. The alerts a click will raise are queued before it, because they are answered
// while the click runs. The keys of the seeded rows that get changed or removed are kept as
// fixture members.
class DiversTest : public OngletDiplomeApp<OMaquetteDiplomeDivers> {
public:
    void SetUp() override
    {
        OngletDiplomeApp::SetUp();
        const auto spe = faculty.speLicenceInfo;
        // This is the row the change test edits, so it has a capacity and both dates with a time
        // of day. The 2024 row has no dates and the 2025 level 2 row has no capacity either, which
        // covers the blank fields.
        admission = db->insertRow("VrelFormationAdmission", {{"fspnKey", spe}, {"fannKey", 2025}, {"fadmNiveau", 1}, {"fadmAdmission", "O"},
                                                              {"fadmCapacite", 30},
                                                              {"fadmDateDebut", QDateTime(QDate(2025, 3, 1), QTime(8, 30))},
                                                              {"fadmDateFin", QDateTime(QDate(2025, 6, 30), QTime(18, 0))}});
        db->insertRow("VrelFormationAdmission", {{"fspnKey", spe}, {"fannKey", 2024}, {"fadmNiveau", 1}, {"fadmAdmission", "N"}, {"fadmCapacite", 20}});
        db->insertRow("VrelFormationAdmission", {{"fspnKey", spe}, {"fannKey", 2025}, {"fadmNiveau", 2}, {"fadmAdmission", "O"}});
        // Levels 2 and 1 differ on purpose: the removal question can then show which level belongs
        // to the licence and which to the master.
        progression = db->insertRow("VrelFormationProgression", {{"fspnKey", spe}, {"fhabNiveau", 2}, {"fannKey", 2025}, {"fproType", "R"},
                                                                  {"fproFspnKey", faculty.speMasterInfo}, {"fproFhabNiveau", 1}});
        db->insertRow("VrelFormationProgression", {{"fspnKey", spe}, {"fhabNiveau", 1}, {"fannKey", 2024}, {"fproType", "R"},
                                                   {"fproFspnKey", faculty.speLicenceMath}, {"fproFhabNiveau", 1}});
        db->insertRow("VrelFormationDoctorat", {{"fspnKey", spe}, {"fannKey", 2024}, {"edocCode", "ED1"}});
        db->insertRow("VrelFormationDoctorat", {{"fspnKey", spe}, {"fannKey", 2025}, {"edocCode", "ED2"}});
        // The middle value is empty, so the school list must skip it. ED1 is therefore item 0 and
        // ED2 item 1, the indexes the later tests select.
        for (const char* v : {"ED1 ---> Ecole un", "", "ED2 ---> Ecole deux"})
            db->insertRow("Parametres", {{"paramKey", "VREL_CONSTANTE_ECOLE_DOCTORALE"}, {"paramValue", v}});
    }

    QString spe() const { return QString::number(faculty.speLicenceInfo); }
    QStringList items(const char* name)
    {
        QStringList out;
        for (int i = 0; i < combo(name)->count(); ++i)
            out << combo(name)->itemText(i);
        return out;
    }
    QList<QVariantList> ecoles(qlonglong spe)
    {
        return db->rows("SELECT FANN_KEY, EDOC_CODE FROM VREL_FORMATION_DOCTORAT WHERE FSPN_KEY = ? ORDER BY FANN_KEY", {spe});
    }
    // A column name cannot be bound as an SQL parameter, so it is placed in the text, while the
    // key is bound. If the row is missing, value(0) gives an invalid QVariant instead of going out
    // of bounds, and the comparison then fails.
    QVariant admissionEnBase(const char* colonne)
    {
        return db->rows(QString("SELECT %1 FROM VREL_FORMATION_ADMISSION WHERE FADM_KEY = ?").arg(colonne), {admission}).value(0).value(0);
    }

    // Database keys returned by insertRow for the 2025 level 1 admission and the 2025 progression,
    // used to find these rows again and to check their audit records.
    QVariant admission, progression;
    static constexpr int A = OMaquetteDiplomeDivers::Admissions, P = OMaquetteDiplomeDivers::Progressions,
                         E = OMaquetteDiplomeDivers::Ecoles;
};

TEST_F(DiversTest, ListsEveryYearOfTheSpecialityAndShowsTheSelectedRows)
{
    ouvrir(6);
    tab->selectionnerEOD(spe());
    // The two columns are joined end to end: three years, then three levels. Row by row this reads
    // 2025 level 1, 2025 level 2, 2024 level 1, so the newest year comes first, then the lowest
    // level.
    EXPECT_EQ(colonne(A, "toVrelFormationAnnee.fannDebut") + colonne(A, "fadmNiveau"),
              (QStringList{"2025", "2025", "2024", "1", "2", "1"}));
    EXPECT_EQ(combo("oadmTAdmission")->currentText(), "O ---> OUI");
    EXPECT_EQ(champ("oadmTCapacite")->text(), "30");
    EXPECT_EQ(champ("oadmTDebut")->text(), "01/03/2025 08:30");
    EXPECT_EQ(champ("oadmTFin")->text(), "30/06/2025 18:00");
    EXPECT_EQ(champ("oadmTAnnulation")->text(), "");
    tab->tbv(A)->selectRow(2, false);
    EXPECT_EQ(combo("oadmTAdmission")->currentText(), "N ---> NON");
    EXPECT_EQ(champ("oadmTDebut")->text(), "");

    // Rows of the current year are bold in the admissions and progressions only.
    EXPECT_EQ(colonne(P, "fannKey"), (QStringList{"2025", "2024"}));
    EXPECT_TRUE(tab->tbv(P)->appearanceForCell(0, 0).font.bold());
    EXPECT_FALSE(tab->tbv(P)->appearanceForCell(1, 0).font.bold());
    EXPECT_TRUE(tab->tbv(A)->appearanceForCell(1, 0).font.bold());
    // The first school row is of 2025 as well, yet it must stay plain, unlike the 2025 rows of the
    // other two lists.
    EXPECT_FALSE(tab->tbv(E)->appearanceForCell(0, 0).font.bold());

    // The schools of the parameter rows that have a value; a school row shows its year and school.
    EXPECT_EQ(items("oedoTEcole"), (QStringList{"ED1 ---> Ecole un", "ED2 ---> Ecole deux"}));
    EXPECT_EQ(colonne(E, "edocCode"), (QStringList{"ED2", "ED1"}));
    EXPECT_EQ(combo("oedoTEcole")->currentText(), "ED2 ---> Ecole deux");
    EXPECT_EQ(champ("oedoTAnnee")->text(), "2025");

    // No leaf chosen: the three lists and the fields are empty.
    tab->selectionnerEOD("0");
    for (int l : {A, P, E})
        EXPECT_EQ(tab->eod(l)->count(), 0);
    EXPECT_EQ(combo("oadmTAdmission")->currentIndex(), -1);
    EXPECT_EQ(champ("oadmTDebut")->text(), "");
    EXPECT_EQ(champ("oedoTAnnee")->text(), "");
}

TEST_F(DiversTest, ChangesAnAdmissionOnYesKeepingTheTimeAndRefusingWhatIsNotADate)
{
    ouvrir(6);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
    bouton(A, Op::Modifier)->click();

    tab->selectionnerEOD(spe());
    // Only the leading number is kept: "45 places" is stored as 45 further down. The texts typed
    // here stay in the fields through the refusals below, so the last click saves them all
    // together.
    champ("oadmTCapacite")->setText("45 places");
    champ("oadmTFin")->setText("");
    combo("oadmTAdmission")->setCurrentIndex(1);
    // An expectation without an answer stands for a refusal, so the capacity in the database
    // remains 30.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 2025 - 1 ?");
    bouton(A, Op::Modifier)->click();
    EXPECT_EQ(admissionEnBase("FADM_CAPACITE").toInt(), 30);

    // A day the calendar does not have would erase the date kept: refused.
    champ("oadmTAnnulation")->setText("31/02/2025");
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    // The date is checked after the confirmation and before any write, so one bad date also holds
    // back the capacity and the admission flag.
    alerts.expect("Attention...", "Date incorrecte : 31/02/2025 (jj/mm/aaaa hh:mm)");
    bouton(A, Op::Modifier)->click();
    EXPECT_EQ(admissionEnBase("FADM_CAPACITE").toInt(), 30);
    EXPECT_TRUE(audits().isEmpty());

    champ("oadmTAnnulation")->setText("15/04/2025");
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    bouton(A, Op::Modifier)->click();
    alerts.verify();
    EXPECT_EQ(admissionEnBase("FADM_CAPACITE").toInt(), 45);
    EXPECT_EQ(admissionEnBase("FADM_ADMISSION").toString(), "N");
    // The start date was not edited, but its field is saved too. It keeps 08:30 because the field
    // shows the time; the cancellation date typed without one becomes midnight.
    EXPECT_EQ(admissionEnBase("FADM_DATE_DEBUT").toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(8, 30)));
    EXPECT_TRUE(foundation::isEmptyValue(admissionEnBase("FADM_DATE_FIN")));
    EXPECT_EQ(admissionEnBase("FADM_DATE_ANNULATION").toDateTime(), QDateTime(QDate(2025, 4, 15), QTime(0, 0)));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_ADMISSION", admission.toString()}}));
    // Reloaded by the broadcast, on the same row.
    EXPECT_EQ(tab->tbv(A)->selectedRow(), 0);
    EXPECT_EQ(champ("oadmTCapacite")->text(), "45");
    EXPECT_EQ(champ("oadmTAnnulation")->text(), "15/04/2025 00:00");
}

TEST_F(DiversTest, AddsAProgressionToTheRowChosenForTheTypedYearAndLevel)
{
    ouvrir(6);
    tab->selectionnerEOD(spe());
    UtilDiplomes* choix = tab->toUtilDiplomes();
    // Choosing the speciality lists its progressions but leaves the year and level fields blank.
    // The year is checked first, then the level, and the chooser opens only when both are there.
    alerts.expect("ERREUR", "Il faut renseigner l'ANNEE.");
    bouton(P, Op::Ajouter)->click();
    champ("oprgTAnnee")->setText("2025");
    alerts.expect("ERREUR", "Il faut renseigner le NIVEAU.");
    bouton(P, Op::Ajouter)->click();
    alerts.verify();
    EXPECT_FALSE(choix->oconstPanel()->isVisible());

    champ("oprgTNiveau")->setText("1");
    // The second cell of the matrix is type P. The seeded progressions are of type R, so the query
    // on P below can find only the new row.
    tab->oprgTType()->selectCellAtRow(0, 1);
    // Kept as a reference because the list grows with each later notification; a copy would stay
    // at its present size.
    QList<QVariantMap>& arbres = observe("arbreDidChange");
    bouton(P, Op::Ajouter)->click();
    ASSERT_TRUE(choix->oconstPanel()->isVisible());
    EXPECT_EQ(choix->annee(), 2025);
    EXPECT_EQ(arbres.size(), 1); // the chooser's tree of 2025 was built

    // The master's open habilitation of 2025, chosen and validated.
    choix->selectionnerEOD(int(faculty.speMasterInfo));
    ASSERT_EQ(choix->diplomeEOD().count(), 1);
    choix->diplomeEOD().setSelectionIndexes({0});
    choix->valider();
    const auto lignes = db->rows("SELECT FPRO_KEY, FHAB_NIVEAU, FANN_KEY, FPRO_TYPE, FPRO_FSPN_KEY, FPRO_FHAB_NIVEAU FROM "
                                 "VREL_FORMATION_PROGRESSION WHERE FSPN_KEY = ? AND FPRO_TYPE = 'P'",
                                 {faculty.speLicenceInfo});
    ASSERT_EQ(lignes.size(), 1);
    // mid(1) drops the generated key. The level, year and type come from the tab's fields, the
    // target speciality and its level from the diploma chosen.
    EXPECT_EQ(lignes[0].mid(1), (QVariantList{1, 2025, "P", faculty.speMasterInfo, 1}));
    const QString cle = lignes[0][0].toString();
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_FORMATION_PROGRESSION", cle + "-" + spe() + "-1"}}));
    EXPECT_EQ(tab->eod(P)->count(), 3);
    EXPECT_EQ(champ("oprgTAnnee")->text(), "2025");

    // The same year again shows the chooser's tree as it is; another year builds it anew.
    bouton(P, Op::Ajouter)->click();
    EXPECT_EQ(arbres.size(), 1);
    choix->quitter();
    // The chooser's tree depends on the year, so going from 2025 to 2024 must raise a second
    // notification.
    champ("oprgTAnnee")->setText("2024");
    bouton(P, Op::Ajouter)->click();
    EXPECT_EQ(arbres.size(), 2);
    EXPECT_EQ(choix->annee(), 2024);

    // Closing the chooser without a choice adds nothing.
    choix->valider();
    EXPECT_EQ(audits().size(), 1);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection DIPLOME !");
    tab->ajouterProgression(nullptr);
}

TEST_F(DiversTest, RemovesAProgressionOnYesAndTheDatabaseJudgesAMissingSpeciality)
{
    ouvrir(6);
    tab->selectionnerEOD(spe());
    // The label gives the licence's code and level, then those of the target: LINF at level 2 and
    // MINF at level 1. The 2025 row is named without being selected here, since it is the first of
    // the list.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : LINF-2 et MINF-1 ?");
    bouton(P, Op::Supprimer)->click();
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : LINF-2 et MINF-1 ?", ui::AlertAnswer::Other);
    bouton(P, Op::Supprimer)->click();
    EXPECT_TRUE(db->rows("SELECT 1 FROM VREL_FORMATION_PROGRESSION WHERE FPRO_KEY = ?", {progression}).isEmpty());
    EXPECT_EQ(audits(), (QList<QVariantList>{{"SUPPRIMER", "VREL_FORMATION_PROGRESSION", progression.toString()}}));
    EXPECT_EQ(colonne(P, "fannKey"), QStringList{"2024"});

    // No speciality: the key 0 goes to the database, which refuses it.
    tab->selectionnerEOD("0");
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    bouton(P, Op::Supprimer)->click();
    champ("oprgTAnnee")->setText("2025");
    champ("oprgTNiveau")->setText("1");
    tab->toUtilDiplomes()->initialiserAnnee(2025);
    tab->toUtilDiplomes()->selectionnerEOD(int(faculty.speMasterInfo));
    alerts.expect("ERREUR...");
    // The diploma is passed directly, without the chooser's window. If the tree held none,
    // value(0) would give a null pointer and the alert would be the one for an empty DIPLOME
    // selection, not the database error expected here.
    tab->ajouterProgression(tab->toUtilDiplomes()->diplomeEOD().displayedObjects().value(0));
    alerts.verify();
    EXPECT_EQ(audits().size(), 1);
}

TEST_F(DiversTest, SetsTheSchoolOfTheTypedYear)
{
    ouvrir(6);
    tab->selectionnerEOD(spe());
    // A row other than the first is selected so that the check at the end can tell whether saving
    // a school reloaded the admissions and reset their selection.
    tab->tbv(A)->selectRow(1, false);
    // Year or school missing.
    champ("oedoTAnnee")->setText("");
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
    bouton(E, Op::Modifier)->click();
    champ("oedoTAnnee")->setText("2024");
    combo("oedoTEcole")->setCurrentIndex(-1);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
    bouton(E, Op::Modifier)->click();

    combo("oedoTEcole")->setCurrentIndex(1);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 2024 ?");
    bouton(E, Op::Modifier)->click();
    EXPECT_EQ(ecoles(faculty.speLicenceInfo), (QList<QVariantList>{{2024, "ED1"}, {2025, "ED2"}}));
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 2024 ?", ui::AlertAnswer::Other);
    bouton(E, Op::Modifier)->click();
    alerts.verify();
    // The school replaces the year's; the admissions keep their selected row.
    EXPECT_EQ(ecoles(faculty.speLicenceInfo), (QList<QVariantList>{{2024, "ED2"}, {2025, "ED2"}}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_DOCTORAT", spe()}}));
    EXPECT_EQ(tab->tbv(A)->selectedRow(), 1);

    // A speciality with no school yet.
    tab->selectionnerEOD(QString::number(faculty.speMasterInfo));
    champ("oedoTAnnee")->setText("2025");
    combo("oedoTEcole")->setCurrentIndex(0);
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    bouton(E, Op::Modifier)->click();
    // With no row for that speciality and year, the same button creates one.
    EXPECT_EQ(ecoles(faculty.speMasterInfo), (QList<QVariantList>{{2025, "ED1"}}));
}

TEST_F(DiversTest, ButtonsNeedTheHabilitationRight)
{
    for (bool droit : {true, false}) {
        SCOPED_TRACE(droit);
        parametre("VREL_HABILITATION", droit ? "jdupont" : "personne");
        // The running application is dropped so that the next ouvrir starts with the parameter
        // just written.
        app.reset();
        ouvrir(6);
        const QList<QPair<int, Op>> boutons = {{A, Op::Modifier}, {P, Op::Ajouter}, {P, Op::Supprimer}, {E, Op::Modifier}};
        // Checked on opening, before any speciality is chosen: here the buttons depend on the
        // right alone.
        for (const auto& [l, op] : boutons)
            EXPECT_EQ(bouton(l, op)->isEnabled(), droit);
        for (bool etat : {false, true})
            for (const auto& [l, op] : boutons) {
                tab->setTVEnabled(etat);
                // Both conditions are needed: enabling the edit state must not turn the buttons on
                // for a user without the right.
                EXPECT_EQ(bouton(l, op)->isEnabled(), etat && droit);
            }
    }
}

TEST_F(DiversTest, SchoolsOfAbsentParameterRows)
{
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_CONSTANTE_ECOLE_DOCTORALE'");
    ouvrir(6);
    EXPECT_EQ(items("oedoTEcole"), QStringList{});
    // With no school rows, the default string decides the content: once it is "*absent*", that
    // text becomes the single item of the list.
    parametre("VREL_DEFAULT_STRING", "*absent*");
    app.reset();
    ouvrir(6);
    EXPECT_EQ(items("oedoTEcole"), QStringList{"*absent*"});
}

} // namespace
