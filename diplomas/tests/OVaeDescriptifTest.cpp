// The window of the validation of prior experience on the computing licence: a total candidate
// registered to the general track and the common trunk of semester 1, with two units and an
// element. Total and partial openings, the application held while open, the search criteria, the
// cascading lists, the exemptions at each level with their checks and confirmation, the refusal
// under another login's jury, the refresh after a write, the attestation's notification and the
// cells' display.
#include "ConstantesFixture.h"

#include "ControlHelpers.h"
#include "OVaeDescriptif.h"
#include "Outils.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

// The fixture seeds the rows through the database, then opens the window on them through the
// program's menu tags. Its members are public because the bodies shared by the two fixtures are
// free functions that take the fixture as a parameter. The tests pick rows by position, so the
// order of the seeded candidates and units counts.
class OVaeDescriptifTest : public ConstantesFixture {
public:
    void SetUp() override
    {
        // The base set-up comes first: the lines below use the faculty keys and the database it
        // provides.
        ConstantesFixture::SetUp();
        an = faculty.anneeCourante;
        // Without this parameter the menu and the writes are refused, as
        // SansLeDroitVaeRienNEstEcrit shows by deleting it. The PostgreSQL variant puts its own
        // login here.
        db->insertRow("Parametres", {{"paramKey", "VREL_MORVA_VAE"}, {"paramValue", "jdupont"}});
        // The tests choose a code in the combos by its value, so the codes they use must exist
        // here, including those the window refuses, such as 2 for an element, 9 for a semester or
        // 1 for the diploma.
        for (int code : {0, 1, 2, 3, 4, 5, 8, 9, 13, 20})
            db->insertRow("VrelConstanteDispense", {{"cdisKey", code}, {"cdisLibelle", QStringLiteral("Code %1").arg(code)}});
        // The unit of the common trunk, found through its semester s1Tronc. It is the second unit
        // of the candidate, row 1 of the unit list.
        mrueTronc = valeur("SELECT MRUE_KEY FROM VREL_MAQUETTE_REPARTITION_UE WHERE MSEM_KEY = ?", {s1Tronc}).toLongLong();
        // There is no filter here, so the query relies on a single element being present at this
        // point. The cascade test adds a second one, but after this key has been read.
        mrec = valeur("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC").toLongLong();
        // The candidate as the outside application records him: his individual, his registration,
        // his candidacy.
        candide = candidat("CANDIDE", "Marie", 61001, "O", "Favorable", QDate(2025, 6, 12), "N");
        // candidat() returns the key of the individual, so the registration's own key is read back
        // by student number. Nearly all the checks on stored rows go through it.
        idipl = valeur("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 61001").toLongLong();
        // The window settles on the last semester registration, and the tests expect that to be
        // the common trunk's. This row therefore has to follow the one made with the registration.
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrsTronc}, {"fannKey", an}});
        // In the window's list this unit is row 0 and the common trunk's is row 1; the tests
        // select them by those positions.
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}});
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueTronc}, {"fannKey", an}, {"imrueSemestre", 1}});
        // The element hangs on mrueUe1, so a test must select unit row 0 before it can select
        // element row 0.
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1}});
        // A candidate who gave up, a partial one.
        candidat("ABANDON", "Paul", 61002, "O", "", QDate(), "O");
        // "N" in the third text argument makes this candidacy partial: he is absent from the list
        // of tag 801 and alone in that of tag 802.
        candidat("PARTIEL", "Luc", 61003, "N", "Favorable", QDate(2025, 6, 12), "N");
    }
    // Creates an individual, registers him in semester 1, links the two, then adds his candidacy
    // for the year. Returns the individual's key, not the registration's. An invalid jury date is
    // stored as null.
    qlonglong candidat(const char* nom, const char* prenom, int numero, const char* totale, const char* resultat, const QDate& jury, const char* abandon)
    {
        // The family name and the name in use start out equal; the search test later changes the
        // second alone to show that both are searched.
        const qlonglong individu = db->insertRow("PalstIndividu", {{"nomPatronymique", nom}, {"nomUsuel", nom}, {"prenom", prenom}}).toLongLong();
        const qlonglong i = inscrireAuSemestre1(*db, faculty, numero, nom);
        // The registration is made from a number and a name only, so the link to the individual
        // and the first name are filled in afterwards.
        db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET NO_INDIVIDU = ?, ADR_PRENOM = ? WHERE IDIPL_NUMERO = ?", {individu, prenom, i});
        db->exec("INSERT INTO VREL_VAE_CANDIDAT (NO_INDIVIDU, FANN_KEY, VAE_TOTALE, VAE_RESULTAT, VAE_JURY, VAE_ABANDON) VALUES (?, ?, ?, ?, ?, ?)",
                 {individu, an, totale, resultat, jury.isValid() ? QVariant(jury.toString("yyyy-MM-dd")) : QVariant(), abandon});
        return individu;
    }
    // Looks the window up by name through its manager at each call. The program must already be
    // started, since the pointers are used unchecked.
    OVaeDescriptif& fenetre() { return *qobject_cast<OVaeDescriptif*>(app->toOutils()->manager("OGestionVae")->fenetre("OVaeDescriptif")); }
    // Tag 801 opens the total candidacies and 802 the partial ones.
    OVaeDescriptif& ouvrir(int tag = 801)
    {
        // The program starts at the first opening, not in SetUp, so a test can still change rows
        // that the window will then read as its initial state. A later call reuses the running
        // program.
        if (!app)
            start();
        app->loadOutils(tag);
        return fenetre();
    }
    // Opens on the candidate CANDIDE and his registration.
    OVaeDescriptif& choisirCandide(int tag = 801)
    {
        // This needs the total list, the one that holds CANDIDE. Calling it with the window
        // already open is fine: it goes through the menu again and then selects.
        OVaeDescriptif& f = ouvrir(tag);
        // The candidate is looked for by key and not by position, so the helper does not depend on
        // how the list is sorted.
        const auto& lignes = f.oconstEOD.displayedObjects();
        for (int r = 0; r < lignes.size(); ++r)
            if (lignes[r]->valueForKey("noIndividu").toLongLong() == candide)
                f.table("oconstTBV")->selectRow(r, false);
        // The registrations shown are those of the selected candidate, so this selection has to
        // come second. It is the one that sets the semester, the track and the units.
        f.table("orepartTBV")->selectRow(0, false);
        return f;
    }
    // The family names in displayed order, so that comparing the result checks the sort as well as
    // the content.
    static QStringList noms(const orm::DisplayGroup& g)
    {
        QStringList l;
        for (const auto& r : g.displayedObjects())
            l << r->valueForKey("nomPatronymique").toString();
        return l;
    }
    // Reads one column of the candidate's row as text. A null gives "-", which keeps a code never
    // set apart from a removed one, stored as 0. A number goes through double, so 12.50 reads
    // "12.5" and 20 reads "20" whatever the column's type.
    QString code(const char* table, const char* colonne, const char* cle, qlonglong valeurCle)
    {
        // Table and column names cannot be bound, so they are put into the text while the two keys
        // stay bound. The temporary byte array lives until the end of the full expression, hence
        // through the call.
        const QVariant v = valeur(QStringLiteral("SELECT %1 FROM %2 WHERE IDIPL_NUMERO = ? AND %3 = ?").arg(colonne, table, cle).toLatin1().constData(),
                                  {idipl, valeurCle});
        return foundation::isEmptyValue(v) ? QStringLiteral("-") : QString::number(v.toDouble());
    }
    void choisirCode(OVaeDescriptif& f, const char* combo, const char* c) { ControlHelpers::selectionnerValeur(QLatin1String(c), f.combo(combo)); }
    // Announces the question to come and its answer, and must be called before the click. The
    // message itself is left open: its expected start is kept for verifierConfirmation(), and a
    // test that does not call that one checks the title alone.
    void confirmer(const QString& debut, AlertAnswer reponse = AlertAnswer::Default)
    {
        alerts.expect("ATTENTION...", {}, reponse);
        attendu = debut;
    }
    // Compares the last alert seen with the start given to confirmer(), so it belongs right after
    // the click, before another alert takes the last place.
    void verifierConfirmation()
    {
        // Guards last() against an empty list. A fatal assertion leaves this helper only; the
        // calling test goes on.
        ASSERT_FALSE(alerts.seen().isEmpty());
        EXPECT_TRUE(alerts.seen().last().message.startsWith(attendu)) << alerts.seen().last().message.toStdString();
    }

    // The current year of the faculty, carried by the rows seeded here.
    int an = 0;
    // candide is the individual's key and idipl his registration's; mrueTronc and mrec are the
    // keys under which his second unit and his element are registered.
    qlonglong candide = 0, idipl = 0, mrueTronc = 0, mrec = 0;
    // Expected start of the latest confirmation, replaced at each confirmer().
    QString attendu;
};

// Goes through one life of the window in total mode and one in partial mode, on the same window
// object: the reference taken at the first opening still serves after the second.
TEST_F(OVaeDescriptifTest, TotaleOuPartielleSelonLeMenuEtLApplicationTenueTantQuElleEstOuverte)
{
    OVaeDescriptif& f = ouvrir(801);
    EXPECT_TRUE(f.panel()->isVisible());
    EXPECT_EQ(f.panel()->windowTitle(), "Gestion des V.A.E. : TOTALES");
    // While the window is open the application's switch is off. That is how it holds the
    // application, and closing must turn the switch on again.
    EXPECT_FALSE(app->isTVEnabled());
    // Giving up does not remove a candidate from the list; PARTIEL is missing because his
    // candidacy is not total.
    EXPECT_EQ(noms(f.oconstEOD), (QStringList{"ABANDON", "CANDIDE"}));
    // Nothing chosen: every editing control is off.
    EXPECT_FALSE(f.bouton("isemDPlusButton")->isEnabled());
    EXPECT_FALSE(f.bouton("attestationButton")->isEnabled());
    // The manager ignores the switch: 802 while open leaves the total window as it is.
    app->toOutils()->manager("OGestionVae")->load(802);
    EXPECT_EQ(f.panel()->windowTitle(), "Gestion des V.A.E. : TOTALES");

    choisirCandide();
    for (const char* b : {"isemDPlusButton", "iueDMoinsButton", "iecDPlusButton", "ietuDPlusButton", "ietuDMoinsButton", "attestationButton"})
        EXPECT_TRUE(f.bouton(b)->isEnabled()) << b;
    EXPECT_TRUE(f.combo("mentionEtuCB")->isEnabled());
    // Closed however: the application comes back.
    f.panel()->close();
    EXPECT_TRUE(app->isTVEnabled());

    app->loadOutils(802);
    EXPECT_EQ(f.panel()->windowTitle(), "Gestion des V.A.E. : PARTIELLES");
    EXPECT_EQ(noms(f.oconstEOD), QStringList{"PARTIEL"});
    f.table("oconstTBV")->selectRow(0, false);
    f.table("orepartTBV")->selectRow(0, false);
    EXPECT_TRUE(f.bouton("iueDPlusButton")->isEnabled());
    // In partial mode only the diploma level is closed. The unit button checked just above stays
    // usable once a registration is chosen.
    for (const char* b : {"ietuDPlusButton", "ietuDMoinsButton", "attestationButton"})
        EXPECT_FALSE(f.bouton(b)->isEnabled()) << b;
    EXPECT_FALSE(f.combo("mentionEtuCB")->isEnabled());
    EXPECT_FALSE(f.combo("dispenseEtuCB")->isEnabled());
    // The diploma action itself refuses in partial mode, whatever the buttons.
    f.dispenserIdiplome(true);
    // The count runs over the whole table, so a write on a wrong registration would show too.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT WHERE IETUD_DISPENSE IS NOT NULL").toInt(), 0);
    f.panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OVaeDescriptifTest, NeSOuvrePasQuandUneAutreFenetreTientLApplication)
{
    start();
    // Plays another window's hold by turning the switch off by hand.
    app->setTVEnabled(false);
    // The manager answers its tags whatever the switch; the window does not come over another's hold.
    app->toOutils()->manager("OGestionVae")->load(801);
    EXPECT_FALSE(fenetre().panel()->isVisible());
    // A refused opening must leave the switch as it found it; turning it on would free the
    // application under the window that holds it.
    EXPECT_FALSE(app->isTVEnabled());
    // Once the hold is gone the same tag opens the window, which shows that the switch alone was
    // the obstacle.
    app->setTVEnabled(true);
    app->toOutils()->manager("OGestionVae")->load(801);
    EXPECT_TRUE(fenetre().panel()->isVisible());
    fenetre().panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OVaeDescriptifTest, LesCriteresDeLaRecherche)
{
    OVaeDescriptif& f = ouvrir();
    // Cell (0, 1) goes to the free search and enables its fields; cell (0, 0) goes back to the
    // list of candidates.
    f.rechercheMatrix()->cellAtRow(0, 1)->click();
    EXPECT_TRUE(f.champ("oconstTNumero")->isEnabled());
    // Nothing typed: said so, the list stays.
    alerts.expect("PROBLEME...", "Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Identité) !");
    f.bouton("rechercheButton")->click();
    EXPECT_EQ(noms(f.oconstEOD), (QStringList{"ABANDON", "CANDIDE"}));
    // The number wins over the name.
    f.champ("oconstTNumero")->setText("61003");
    f.champ("oconstTNom")->setText("CAND");
    f.bouton("rechercheButton")->click();
    // PARTIEL comes out although the window was opened on the total candidacies: the search does
    // not apply that filter. CAND, left in the name field, has no effect.
    EXPECT_EQ(noms(f.oconstEOD), QStringList{"PARTIEL"});
    // The candidacy's data come with the search result too, here the jury date.
    EXPECT_EQ(f.oconstEOD.displayedObjects().first()->valueForKey("vaeJury").toDate(), QDate(2025, 6, 12));
    // A name typed in lower case, on the family name or the name in use; every student of the year.
    f.champ("oconstTNumero")->clear();
    f.champ("oconstTNom")->setText("a");
    f.bouton("rechercheButton")->click();
    // The name is matched from its first letter, whatever the case: "a" finds ABANDON, but not
    // CANDIDE or PARTIEL, which merely contain an A.
    EXPECT_EQ(noms(f.oconstEOD), QStringList{"ABANDON"});
    // With AUBRY as name in use, the same "a" now reaches him as well. The next check still reads
    // CANDIDE because noms() returns the family name.
    db->exec("UPDATE PALST_INDIVIDU SET NOM_USUEL = 'AUBRY' WHERE NO_INDIVIDU = ?", {candide});
    f.bouton("rechercheButton")->click();
    EXPECT_EQ(noms(f.oconstEOD), (QStringList{"ABANDON", "CANDIDE"}));
    // Back to the candidates: the fields are emptied and the list comes back.
    f.rechercheMatrix()->cellAtRow(0, 0)->click();
    EXPECT_TRUE(f.champ("oconstTNom")->text().isEmpty());
    EXPECT_FALSE(f.bouton("rechercheButton")->isEnabled());
    EXPECT_EQ(noms(f.oconstEOD), (QStringList{"ABANDON", "CANDIDE"}));
}

// Follows the selection downwards: candidate, registration, semester, units, then the elements of
// the chosen unit.
TEST_F(OVaeDescriptifTest, LesListesEnCascadeEtLeurAffichage)
{
    OVaeDescriptif& f = choisirCandide();
    EXPECT_EQ(f.myPrimaryKey, idipl);
    EXPECT_EQ(f.mySemestre, 1);
    // The buttons are named after the level of the registration: for a first-year one the second
    // cell is semester 2.
    EXPECT_EQ(f.semestreMatrix()->cellAtRow(0, 1)->text(), "Semestre 2");
    // The last semester registration (the common trunk's) is the one chosen.
    EXPECT_EQ(f.etiquette("orepartTParcours")->text(), "Tronc commun");
    EXPECT_EQ(f.myParcours, s1Tronc);
    // The units come from the whole semester and not from the chosen track alone: the general
    // track's unit is listed beside the common trunk's.
    ASSERT_EQ(f.iueEOD.count(), 2);
    EXPECT_EQ(f.iueEOD.displayedObjects()[0]->valueForKey("mrueKey").toLongLong(), mrueUe1);
    // The general track's unit is marked, the common trunk's is not.
    ui::TableView* ues = f.table("iueTBV");
    const int colonne = 1;
    // Fixes the column's identity before its cells are read by index; if the columns moved, the
    // test would stop here.
    ASSERT_EQ(ues->tableColumns()[colonne].identifier, "imrueParcours");
    EXPECT_EQ(ues->appearanceForCell(0, colonne).text, "*");
    EXPECT_EQ(ues->appearanceForCell(1, colonne).text, "");
    // The element list stays empty as long as no unit is chosen.
    EXPECT_EQ(f.iecEOD.count(), 0);
    // An element à la carte registered in place of the unit's element comes after its own.
    const qlonglong ec9 = db->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC9"}}).toLongLong();
    // The new element belongs to another unit, ue2. The two rows that follow bring it under
    // mrueUe1 for this candidate.
    const qlonglong mrec9 = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue2}, {"mecKey", ec9}, {"fannKey", an}}).toLongLong();
    db->insertRow("VrelInscriptionEcCarte", {{"idiplNumero", idipl}, {"mrecKey", mrec9}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1}});
    // Ties the element given up (mrecKey) to the one taken instead (mrecKeyNew). Both stay listed
    // under the unit.
    db->insertRow("VrelInscriptionEcRemplace", {{"idiplNumero", idipl}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"mrecKey", mrec}, {"mrecKeyNew", mrec9},
                                                {"imrecSemestre", 1}});
    // The elements are read when the unit is selected, so the rows above have to be in place
    // before this line.
    ues->selectRow(0, false);
    ASSERT_EQ(f.iecEOD.count(), 2);
    EXPECT_EQ(f.iecEOD.displayedObjects()[0]->valueForKey("mrecKey").toLongLong(), mrec);
    EXPECT_EQ(f.iecEOD.displayedObjects()[1]->valueForKey("mrecKey").toLongLong(), mrec9);
    EXPECT_EQ(f.table("iecTBV")->tableModel()->textAt(1, 0), "EC9");
    // Semester 2: no semester registration there, the track label empties.
    f.semestreMatrix()->cellAtRow(0, 1)->click();
    EXPECT_EQ(f.mySemestre, 2);
    EXPECT_TRUE(f.etiquette("orepartTParcours")->text().isEmpty());
    EXPECT_EQ(f.iueEOD.count(), 0);
    // The candidate who gave up is drawn on blue, unless selected.
    ui::TableView* candidats = f.table("oconstTBV");
    // Row 0 is ABANDON, the one seeded with "O" for giving up; it is not the selected row, since
    // choisirCandide() selected row 1.
    EXPECT_EQ(candidats->appearanceForCell(0, 0).backgroundColor, QColor(Qt::blue));
    EXPECT_NE(candidats->appearanceForCell(1, 0).backgroundColor, QColor(Qt::blue));
}

// Each case must end on its refusal, with no question asked and nothing stored. The counts at the
// end cover the whole loop at once.
TEST_F(OVaeDescriptifTest, ChaqueNiveauVerifieAvantDEcrire)
{
    OVaeDescriptif& f = choisirCandide();
    f.table("iueTBV")->selectRow(0, false);
    f.table("iecTBV")->selectRow(0, false);
    // One attempt: the button to press, the combo and the field of its level, the code and mark
    // put in them, and the refusal expected.
    struct Cas {
        const char* bouton;
        const char* combo;
        const char* champ;
        const char* code;
        const char* note;
        QString refus;
    };
    // Codes 4 and 13 show the rules on the mark: code 4 with an empty field and no stored mark is
    // refused, and 13 takes nothing outside 0 to 20. "20,5" is read with its decimal comma as
    // 20.5, so it is over the limit. The cases with 1, 2 and 9 are refused for the code itself,
    // even with a valid mark of 12.
    const Cas cas[] = {
        {"iueDPlusButton", "dispenseUeCB", "iueTNote", "4", "", "Pas de Note saisie !"},
        {"iecDPlusButton", "dispenseEcCB", "iecTNote", "2", "12", "Valeur de Dispense non utilisable par ce module !"},
        {"isemDPlusButton", "dispenseSemCB", "isemTNote", "9", "", "Valeur de Dispense non utilisable par ce module !"},
        {"iueDPlusButton", "dispenseUeCB", "iueTNote", "13", "21", "La Note doit etre comprise entre 0 et 20 !"},
        {"iecDPlusButton", "dispenseEcCB", "iecTNote", "13", "-3", "La Note doit etre comprise entre 0 et 20 !"},
        {"ietuDPlusButton", "dispenseEtuCB", "ietuTNote", "1", "12", "Valeur de Dispense non utilisable par ce module !"},
        {"ietuDPlusButton", "dispenseEtuCB", "ietuTNote", "4", "", "Pas de Note saisie !"},
        {"ietuDPlusButton", "dispenseEtuCB", "ietuTNote", "13", "20,5", "La Note doit etre comprise entre 0 et 20 !"},
    };
    for (const auto& c : cas) {
        // Empties the four fields, since an overlong mark left at one level would stop the action
        // at another.
        for (const char* champ : {"ietuTNote", "isemTNote", "iueTNote", "iecTNote"})
            f.champ(champ)->clear();
        choisirCode(f, c.combo, c.code);
        f.champ(c.champ)->setText(QString::fromLatin1(c.note));
        alerts.expect("IMPOSSIBLE...", c.refus);
        f.bouton(c.bouton)->click();
        // Verified inside the loop so that a missing refusal is reported at its own case and does
        // not shift onto the next.
        alerts.verify();
    }
    // A mark too long for any of the four fields stops a setting at another level.
    f.champ("iecTNote")->setText("12345,5");
    choisirCode(f, "dispenseUeCB", "13");
    // This title differs from the confirmation's "ATTENTION..." by its case, so the two alerts
    // cannot be taken for each other.
    alerts.expect("Attention...");
    f.bouton("iueDPlusButton")->click();
    alerts.verify();
    // Null and 0 both mean no exemption, hence the two conditions.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IMRUE_DISPENSE IS NOT NULL AND IMRUE_DISPENSE <> 0").toInt(), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IMREC_DISPENSE IS NOT NULL AND IMREC_DISPENSE <> 0").toInt(), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT WHERE IETUD_DISPENSE IS NOT NULL").toInt(), 0);
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(OVaeDescriptifTest, LesCodesCourantsQuiBloquentEtLeCode20)
{
    // These codes are stored before the window opens, so they are the current situation it loads:
    // 3 on the first unit, 20 on the second, 1 on the semester.
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_DISPENSE = 3 WHERE MRUE_KEY = ?", {mrueUe1});
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_DISPENSE = 20 WHERE MRUE_KEY = ?", {mrueTronc});
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_DISPENSE = 1 WHERE MRSEM_KEY = ?", {mrsTronc});
    OVaeDescriptif& f = choisirCandide();
    ui::TableView* ues = f.table("iueTBV");
    ues->selectRow(0, false);
    // The stored code 3 decides here, not the chosen one: removal is refused, and so is setting 5,
    // a code accepted elsewhere.
    alerts.expect("IMPOSSIBLE...", "Situation Etudiant conflictuelle !");
    f.bouton("iueDMoinsButton")->click();
    choisirCode(f, "dispenseUeCB", "5");
    alerts.expect("IMPOSSIBLE...", "Situation Etudiant conflictuelle !");
    f.bouton("iueDPlusButton")->click();
    // Code 1 stored on the semester blocks as 3 does on the unit, but with its own message.
    alerts.expect("IMPOSSIBLE...", "Etudiant Reoriente !");
    f.bouton("isemDMoinsButton")->click();
    alerts.verify();
    // Code 20 blocks nothing here, and may be set.
    ues->selectRow(1, false);
    choisirCode(f, "dispenseUeCB", "20");
    confirmer("Dispenser l'U.E. de l'etudiant CANDIDE Marie (61001) avec le code 20");
    f.bouton("iueDPlusButton")->click();
    verifierConfirmation();
    // The row held 20 already, so it is the confirmation just verified that shows the code passed
    // the checks.
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueTronc), "20");
}

TEST_F(OVaeDescriptifTest, LaConfirmationNonNEcritRienEtOuiEcritLaNoteAvecSesDecimales)
{
    OVaeDescriptif& f = choisirCandide();
    ui::TableView* ues = f.table("iueTBV");
    ues->selectRow(1, false);
    choisirCode(f, "dispenseUeCB", "13");
    // The comma is the decimal sign typed by the user; the base then holds 12.5.
    f.champ("iueTNote")->setText("12,5");
    // Alternate is the answer that declines. After it the row must still be null, read as "-", and
    // the audit empty.
    confirmer("Dispenser l'U.E. de l'etudiant CANDIDE Marie (61001) avec le code 13", AlertAnswer::Alternate);
    f.bouton("iueDPlusButton")->click();
    verifierConfirmation();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueTronc), "-");
    EXPECT_TRUE(audits().isEmpty());

    // Nothing is typed again: the declined question left code 13 and the mark in place, and the
    // second click writes them.
    confirmer("Dispenser l'U.E.");
    f.bouton("iueDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueTronc), "13");
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_SESSION1", "MRUE_KEY", mrueTronc), "12.5");
    ASSERT_EQ(audits().size(), 1);
    // An audit line holds the action, the table and the row's key, here registration and unit
    // joined by a dash.
    EXPECT_EQ(audits()[0], (QVariantList{"DISPENSER", "VREL_INSCRIPTION_UE", QStringLiteral("%1-%2").arg(idipl).arg(mrueTronc)}));
    // The broadcast came back: the list shows the new code, the same unit still chosen.
    EXPECT_EQ(f.iueEOD.selectedObject()->valueForKey("mrueKey").toLongLong(), mrueTronc);
    EXPECT_EQ(f.iueEOD.selectedObject()->valueForKey("imrueDispense").toInt(), 13);
    EXPECT_EQ(ControlHelpers::recupererValeur(0, f.combo("dispenseUeCB")), "13");

    // Removing asks too, and keeps the stored mark.
    f.champ("iueTNote")->clear();
    confirmer("Retirer la dispense (code 13) l'U.E. de l'etudiant CANDIDE Marie (61001)");
    f.bouton("iueDMoinsButton")->click();
    verifierConfirmation();
    // Removing writes 0 and not null, and leaves the mark column alone.
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueTronc), "0");
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_SESSION1", "MRUE_KEY", mrueTronc), "12.5");
}

// Declared ahead because its definition comes after the two fixtures that run it.
void lesQuatreNiveauxEcrivent(OVaeDescriptifTest& t);

TEST_F(OVaeDescriptifTest, LesQuatreNiveauxEcrivent) { lesQuatreNiveauxEcrivent(*this); }

// The same on a shared database, the program working as the login of the validation's list, who
// holds no right on the diploma year: the server lets it write every level.
class OVaeDescriptifPartage : public OVaeDescriptifTest {
public:
    // Set in the constructor so that the choice of base is in place before SetUp() runs.
    OVaeDescriptifPartage() { base = QStringLiteral("postgresql"); }
    void SetUp() override
    {
        // The skip leaves SetUp() before the base set-up, and the test body is not run.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        OVaeDescriptifTest::SetUp();
        // Must follow the parent's SetUp(), which inserts this parameter with another login.
        db->exec("UPDATE PARAMETRES SET PARAM_VALUE = ? WHERE PARAM_KEY = 'VREL_MORVA_VAE'", {login});
        // Takes away the agent's rights on the diploma years, so that what he writes can rest on
        // the parameter alone.
        db->exec("DELETE FROM VREL_DROIT_DIPLOME WHERE DLOG_KEY = ?", {faculty.agent});
    }
};

TEST_F(OVaeDescriptifPartage, LesQuatreNiveauxEcrivent) { lesQuatreNiveauxEcrivent(*this); }

// A diploma result the diploma jury validated since the window loaded the registration is refused
// in words before the question, to set as to remove; once it is no longer validated the question
// comes and the exemption is written.
void leDiplomeValideEstRefuseAvantLaQuestion(OVaeDescriptifTest& t)
{
    auto& db = t.db;
    const qlonglong idipl = t.idipl;
    // Stored before the opening: the window loads a diploma with code 13 and mark 14, which leaves
    // it something to remove as well as to set.
    db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET IETUD_DISPENSE = 13, IETUD_MOYENNE1 = 14 WHERE IDIPL_NUMERO = ?", {idipl});
    OVaeDescriptif& f = t.choisirCandide();
    // Inserted once the window has loaded, so the refusal can only come from a fresh reading of
    // the jury's state at the click.
    db->insertRow("VrelBilanTitre", {{"idiplNumero", idipl}, {"btitEtat", 1}});
    // State 1 or 2 gives the session named in the refusal, for setting and removing alike.
    const struct {
        int etat;
        const char* bouton;
        const char* refus;
    } cas[] = {
        {1, "ietuDPlusButton", "Résultat validé par le jury en session 1 : il ne peut plus être changé ici !"},
        {2, "ietuDMoinsButton", "Résultat validé par le jury en session 2 : il ne peut plus être changé ici !"},
        {2, "ietuDPlusButton", "Résultat validé par le jury en session 2 : il ne peut plus être changé ici !"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.bouton);
        db->exec("UPDATE VREL_BILAN_TITRE SET BTIT_ETAT = ? WHERE IDIPL_NUMERO = ?", {c.etat, idipl});
        // Code 5 and mark 16 are acceptable in themselves, as the end of the test shows; only the
        // jury's state stands in the way.
        t.choisirCode(f, "dispenseEtuCB", "5");
        f.champ("ietuTNote")->setText("16");
        t.alerts.expect("IMPOSSIBLE...", QString::fromUtf8(c.refus));
        f.bouton(c.bouton)->click();
        t.alerts.verify();
    }
    // After three refusals the row must still hold 13 and 14, and the audit must be empty.
    const auto avant = db->rows("SELECT IETUD_DISPENSE, IETUD_MOYENNE1 FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {idipl}).value(0);
    EXPECT_EQ(avant.value(0).toInt(), 13);
    EXPECT_DOUBLE_EQ(avant.value(1).toDouble(), 14);
    EXPECT_TRUE(t.audits().isEmpty());

    // State 0 is a result not validated. The choices left in the window then go through without
    // being made again.
    db->exec("UPDATE VREL_BILAN_TITRE SET BTIT_ETAT = 0 WHERE IDIPL_NUMERO = ?", {idipl});
    t.confirmer("Dispenser le Diplome de l'etudiant CANDIDE Marie (61001) avec le code 5 et la note 16 ?");
    f.bouton("ietuDPlusButton")->click();
    t.verifierConfirmation();
    EXPECT_EQ(db->rows("SELECT IETUD_DISPENSE, IETUD_MOYENNE1 FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {idipl}).value(0).value(0).toInt(), 5);
}

// The same body runs on both bases, since the state read and the write go through the server's own
// rules on PostgreSQL.
TEST_F(OVaeDescriptifTest, LeDiplomeValideEstRefuseAvantLaQuestion) { leDiplomeValideEstRefuseAvantLaQuestion(*this); }
TEST_F(OVaeDescriptifPartage, LeDiplomeValideEstRefuseAvantLaQuestion) { leDiplomeValideEstRefuseAvantLaQuestion(*this); }

void lesQuatreNiveauxEcrivent(OVaeDescriptifTest& t)
{
    // These short names let the body read like a test of the fixture, of which a free function is
    // not a member.
    const auto code = [&t](const char* table, const char* colonne, const char* cle, qlonglong valeurCle) { return t.code(table, colonne, cle, valeurCle); };
    const auto choisirCode = [&t](OVaeDescriptif& f, const char* combo, const char* c) { t.choisirCode(f, combo, c); };
    const auto confirmer = [&t](const QString& debut) { t.confirmer(debut); };
    const auto valeur = [&t](const char* sql, const QVariantList& binds) { return t.valeur(sql, binds); };
    auto& db = t.db;
    const qlonglong mrsTronc = t.mrsTronc, idipl = t.idipl, mrec = t.mrec;
    OVaeDescriptif& f = t.choisirCandide();
    // Semester (the common trunk's), with its obtention text.
    choisirCode(f, "dispenseSemCB", "13");
    // The point is accepted as a decimal sign here, the comma further down for the diploma.
    f.champ("isemTNote")->setText("11.25");
    confirmer("Dispenser le Semestre");
    f.bouton("isemDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_SEMESTRE", "IMRSEM_SESSION1", "MRSEM_KEY", mrsTronc), "11.25");
    // Setting an exemption on a semester also writes "VAE" as the way it was obtained.
    EXPECT_EQ(valeur("SELECT IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE WHERE MRSEM_KEY = ? AND IDIPL_NUMERO = ?", {mrsTronc, idipl}).toString(), "VAE");
    // Element.
    f.table("iueTBV")->selectRow(0, false);
    f.table("iecTBV")->selectRow(0, false);
    // No mark is typed and none is stored: code 5 can be written without one, unlike code 4.
    choisirCode(f, "dispenseEcCB", "5");
    confirmer("Dispenser l'E.C.");
    f.bouton("iecDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_EC", "IMREC_DISPENSE", "MREC_KEY", mrec), "5");
    EXPECT_EQ(f.iecEOD.selectedObject()->valueForKey("imrecDispense").toInt(), 5);
    // Diploma: code, mention AB (key 2) and mark; the registration list shows it.
    choisirCode(f, "dispenseEtuCB", "13");
    // The position in the list is not the stored key: index 1 is AB, written as 2.
    f.combo("mentionEtuCB")->setCurrentIndex(1);
    f.champ("ietuTNote")->setText("14,75");
    confirmer("Dispenser le Diplome de l'etudiant CANDIDE Marie (61001) avec le code 13");
    f.bouton("ietuDPlusButton")->click();
    t.verifierConfirmation();
    const auto r = db->rows("SELECT IETUD_DISPENSE, IETUD_MENTION1, IETUD_MOYENNE1 FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {idipl});
    EXPECT_EQ(r[0][0].toInt(), 13);
    EXPECT_EQ(r[0][1].toInt(), 2);
    EXPECT_DOUBLE_EQ(r[0][2].toDouble(), 14.75);
    // The registration list was refreshed by the write and kept its selection; the new code shows
    // in it.
    EXPECT_EQ(f.orepartEOD.selectedObject()->valueForKey("resCode").toString(), "13");
    EXPECT_EQ(ControlHelpers::recupererValeur(0, f.combo("mentionEtuCB")), "AB");
    // At the diploma level the registration's key alone identifies the row in the audit.
    EXPECT_EQ(t.audits().last(), (QVariantList{"DISPENSER", "VREL_INSCRIPTION_ETUDIANT", QString::number(idipl)}));
    // Three writes, three lines: semester, element and diploma. The unit is only selected here, to
    // reach its element.
    EXPECT_EQ(t.audits().size(), 3);
}

// What each level writes of its mark: the stored mark stays unless a mark is typed for the row; a
// removal keeps it, and the semester its mention unless this window wrote it; nothing to remove
// and a result the jury validated are refused.
TEST_F(OVaeDescriptifTest, LaNoteStockeeResteSaufSiUneNoteEstSaisiePourLaLigne)
{
    OVaeDescriptif& f = choisirCandide();
    // What changes from one level to the next: table, column prefix and key, then the combo, field
    // and buttons. The cases can so share one loop.
    struct Niveau {
        const char* table;
        const char* prefixe;
        const char* cle;
        qlonglong valeurCle;
        const char* combo;
        const char* champ;
        const char* poser;
        const char* retirer;
    };
    const Niveau semestre{"VREL_INSCRIPTION_SEMESTRE", "IMRSEM", "MRSEM_KEY", mrsTronc, "dispenseSemCB", "isemTNote", "isemDPlusButton", "isemDMoinsButton"};
    const Niveau ue{"VREL_INSCRIPTION_UE", "IMRUE", "MRUE_KEY", mrueUe1, "dispenseUeCB", "iueTNote", "iueDPlusButton", "iueDMoinsButton"};
    const Niveau ec{"VREL_INSCRIPTION_EC", "IMREC", "MREC_KEY", mrec, "dispenseEcCB", "iecTNote", "iecDPlusButton", "iecDMoinsButton"};
    const QString aucune = QString::fromUtf8("Il n'y a pas de dispense à retirer !");
    const QString valide1 = QString::fromUtf8("Résultat validé par le jury en session 1 : il ne peut plus être changé ici !");
    const QString valide2 = QString::fromUtf8("Résultat validé par le jury en session 2 : il ne peut plus être changé ici !");
    // The state stored before, the action, and the state expected after. The refus text has two
    // uses: with a leading space it is the end of the confirmation, otherwise the full refusal.
    struct Cas {
        const Niveau* niveau;
        QVariant stockee;
        int codeAvant, etat;
        const char* obtentionAvant;
        const char* saisie; // nullptr: the field left as the row showed it
        bool poser;
        int code;
        QString refus;      // or the end of the confirmation
        const char* noteApres;
        int codeApres;
        const char* obtentionApres;
    };
    // Stored 14, field untouched or emptied, code 5: the question ends with "la note 14" and 14
    // stays. With "15,5" typed and code 13, 15.5 is stored. A removal ignores a typed 9 and keeps
    // 14. On a semester, removal clears "VAE" but leaves "RAB". The semester with no exemption and
    // state 1 shows that the jury's refusal comes before "nothing to remove".
    const Cas cas[] = {
        {&ue, 14, 0, 0, "", nullptr, true, 5, " avec le code 5 et la note 14 ?", "14", 5, ""},
        {&ue, 14, 0, 0, "", "", true, 5, " avec le code 5 et la note 14 ?", "14", 5, ""},
        {&ue, 14, 0, 0, "", "15,5", true, 13, " avec le code 13 et la note 15,5 ?", "15.5", 13, ""},
        {&ue, 14, 0, 0, "", nullptr, true, 4, " avec le code 4 et la note 14 ?", "14", 4, ""},
        {&ue, {}, 0, 0, "", nullptr, true, 5, " avec le code 5, sans note ?", "-", 5, ""},
        {&ue, {}, 0, 0, "", nullptr, true, 4, "Pas de Note saisie !", "-", 0, ""},
        {&ue, 14, 0, 0, "", nullptr, false, 0, aucune, "14", 0, ""},
        {&ue, 14, 13, 0, "", "", false, 0, " en gardant la note 14 ?", "14", 0, ""},
        {&ue, 14, 13, 0, "", "9", false, 0, " en gardant la note 14 ?", "14", 0, ""},
        {&ue, 14, 0, 1, "", "15", true, 5, valide1, "14", 0, ""},
        {&ec, 12, 0, 0, "", nullptr, true, 5, " avec le code 5 et la note 12 ?", "12", 5, ""},
        {&ec, 12, 0, 0, "", "8.25", true, 4, " avec le code 4 et la note 8,25 ?", "8.25", 4, ""},
        {&ec, 12, 13, 0, "", "", false, 0, " en gardant la note 12 ?", "12", 0, ""},
        {&ec, 12, 0, 0, "", "", false, 0, aucune, "12", 0, ""},
        {&ec, 12, 13, 2, "", nullptr, false, 0, valide2, "12", 13, ""},
        {&semestre, 12.5, 0, 0, "RAB", nullptr, true, 5, " avec le code 5 et la note 12,5 ?", "12.5", 5, "VAE"},
        {&semestre, 12.5, 0, 0, "RAB", "", true, 13, " avec le code 13 et la note 12,5 ?", "12.5", 13, "VAE"},
        {&semestre, 12.5, 0, 0, "RAB", "11", true, 4, " avec le code 4 et la note 11 ?", "11", 4, "VAE"},
        {&semestre, 12.5, 13, 0, "VAE", "", false, 0, " en gardant la note 12,5 ?", "12.5", 0, "-"},
        {&semestre, 12.5, 13, 0, "RAB", nullptr, false, 0, " en gardant la note 12,5 ?", "12.5", 0, "RAB"},
        {&semestre, 12.5, 0, 0, "RAB", "", false, 0, aucune, "12.5", 0, "RAB"},
        {&semestre, 12.5, 0, 1, "RAB", nullptr, false, 0, valide1, "12.5", 0, "RAB"},
        {&semestre, 12.5, 0, 2, "RAB", "15", true, 13, valide2, "12.5", 0, "RAB"},
    };
    // The cases share one window and the same rows, so each pass stores its own starting state
    // before acting.
    for (const Cas& c : cas) {
        const Niveau& n = *c.niveau;
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 code %4 -> %5").arg(n.prefixe, c.saisie ? c.saisie : "(untouched)", c.poser ? "set" : "remove").arg(c.code).arg(c.refus).toStdString());
        const QString p = QLatin1String(n.prefixe);
        // Rewrites mark, code, state and obtention together, so nothing remains from the previous
        // case. The prefix and the key column make the same statement fit the three tables.
        db->exec(QStringLiteral("UPDATE %1 SET %2_SESSION1 = ?, %2_DISPENSE = ?, %2_ETAT = ?, %2_OBTENTION = ? WHERE IDIPL_NUMERO = ? AND %3 = ?")
                     .arg(n.table, p, n.cle),
                 {c.stockee, c.codeAvant, c.etat, c.obtentionAvant, idipl, n.valeurCle});
        db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION = IMRSEM_SESSION1");
        // The rows read again; a mark typed before for another row does not stay in the fields.
        for (const char* champ : {"isemTNote", "iueTNote", "iecTNote"})
            f.champ(champ)->setText("17");
        // Makes the window read its rows again, as after a write. The unit and then the element
        // are selected anew because each field shows the mark of the selected row.
        f.rafraichirElements("VREL_INSCRIPTION_SEMESTRE");
        f.table("iueTBV")->selectRow(0, false);
        f.table("iecTBV")->selectRow(0, false);
        const QString montree = foundation::isEmptyValue(c.stockee) ? QString() : c.stockee.toString();
        // The 17 put in the field must have given way to the row's own mark, or to an empty field
        // when none is stored.
        EXPECT_EQ(f.champ(n.champ)->text(), montree);
        // A null pointer leaves the field as displayed, while "" empties it: two different
        // situations that must both keep the stored mark.
        if (c.saisie)
            f.champ(n.champ)->setText(QString::fromUtf8(c.saisie));
        choisirCode(f, n.combo, QByteArray::number(c.code).constData());
        // The leading space tells an accepted action, whose question is expected, from a refused
        // one, whose message is checked in full.
        if (c.refus.startsWith(QLatin1Char(' ')))
            alerts.expect("ATTENTION...", {});
        else
            alerts.expect("IMPOSSIBLE...", c.refus);
        f.bouton(c.poser ? n.poser : n.retirer)->click();
        alerts.verify();
        if (c.refus.startsWith(QLatin1Char(' ')))
            EXPECT_TRUE(alerts.seen().last().message.endsWith(c.refus)) << alerts.seen().last().message.toStdString();
        // Checked after refusals too, where the expected values are those stored at the start of
        // the pass.
        EXPECT_EQ(code(n.table, (p + "_SESSION1").toLatin1().constData(), n.cle, n.valeurCle), c.noteApres);
        EXPECT_EQ(code(n.table, (p + "_DISPENSE").toLatin1().constData(), n.cle, n.valeurCle), QString::number(c.codeApres));
        // The obtention text is compared for the semester only, the level where an exemption
        // writes it and a removal may clear it.
        if (&n == &semestre) {
            const QVariant obtention = valeur("SELECT IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {idipl, mrsTronc});
            EXPECT_EQ(foundation::isEmptyValue(obtention) ? QStringLiteral("-") : obtention.toString(), c.obtentionApres);
        }
    }
}

// The mark typed for one unit is not written on the next one chosen: the field shows that unit's
// own mark, and the confirmation the mark that goes.
// The diploma level keeps the stored mark as the levels below do, and its question names it; the
// semester's field shows the mark its exemption keeps (the first session's).
TEST_F(OVaeDescriptifTest, LeDiplomeGardeLaNoteStockeeEtLaQuestionLaNomme)
{
    // Code 13 and mark 14.75 are in place before the opening, so the window has a stored mark to
    // keep.
    db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET IETUD_DISPENSE = 13, IETUD_MOYENNE1 = 14.75 WHERE IDIPL_NUMERO = ?", {idipl});
    // The three marks differ on purpose: the field must show 8, from the first session, and not
    // the 12 of the second session and of the final result.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION1 = 8, IMRSEM_SESSION2 = 12, IMRSEM_SESSION = 12 WHERE IDIPL_NUMERO = ?", {idipl});
    OVaeDescriptif& f = choisirCandide();
    EXPECT_EQ(f.champ("isemTNote")->text(), "8");
    // Queries the base again at each call, so it sees what the last click stored.
    const auto note = [&] { return foundation::displayText(valeur("SELECT IETUD_MOYENNE1 FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {idipl})); };

    // A code that needs no mark, the field emptied: the stored mark stays.
    choisirCode(f, "dispenseEtuCB", "5");
    f.champ("ietuTNote")->clear();
    // The whole message is given, since the point is the mark it names: 14,75 from the row,
    // although the field is empty.
    alerts.expect("ATTENTION...", "Dispenser le Diplome de l'etudiant CANDIDE Marie (61001) avec le code 5 et la note 14,75 ?");
    f.bouton("ietuDPlusButton")->click();
    alerts.verify();
    EXPECT_EQ(note(), "14.75");

    // A removal keeps it too, whatever the field holds, and says so.
    f.champ("ietuTNote")->setText("9");
    // The 9 just typed appears neither in the question nor in the base.
    alerts.expect("ATTENTION...", "Retirer la dispense (code 5) le Diplome de l'etudiant CANDIDE Marie (61001) en gardant la note 14,75 ?");
    f.bouton("ietuDMoinsButton")->click();
    alerts.verify();
    EXPECT_EQ(note(), "14.75");
}

TEST_F(OVaeDescriptifTest, UneNoteSaisiePourUneLigneNeVaPasAUneAutre)
{
    // Gives the first unit a mark of its own, 9, to tell it from the 15,5 typed for the other one.
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_SESSION1 = 9 WHERE MRUE_KEY = ?", {mrueUe1});
    OVaeDescriptif& f = choisirCandide();
    f.table("iueTBV")->selectRow(1, false);
    EXPECT_TRUE(f.champ("iueTNote")->text().isEmpty());
    choisirCode(f, "dispenseUeCB", "13");
    f.champ("iueTNote")->setText("15,5");
    confirmer("Dispenser l'U.E.");
    f.bouton("iueDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_SESSION1", "MRUE_KEY", mrueTronc), "15.5");

    f.table("iueTBV")->selectRow(0, false);
    // Changing rows replaces the typed text by the mark of the new row; otherwise 15,5 would be
    // written on this unit too.
    EXPECT_EQ(f.champ("iueTNote")->text(), "9");
    choisirCode(f, "dispenseUeCB", "5");
    alerts.expect("ATTENTION...", "Dispenser l'U.E. de l'etudiant CANDIDE Marie (61001) avec le code 5 et la note 9 ?");
    f.bouton("iueDPlusButton")->click();
    alerts.verify();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_SESSION1", "MRUE_KEY", mrueUe1), "9");
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueUe1), "5");
    // The element of that unit, none chosen yet: its field is empty.
    EXPECT_TRUE(f.champ("iecTNote")->text().isEmpty());
}

TEST_F(OVaeDescriptifTest, RienSousLeJuryDUnAutreLogin)
{
    // The minutes are held on mrs1 by another agent, with a client name and a start time that the
    // refusal repeats.
    db->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", an}, {"dlogKey", faculty.autreAgent},
                                    {"blokClient", "mmartin"}, {"blokDebut", QDateTime(QDate(2025, 6, 20), QTime(9, 30))}});
    OVaeDescriptif& f = choisirCandide();
    f.table("iueTBV")->selectRow(0, false);
    choisirCode(f, "dispenseUeCB", "13");
    f.champ("iueTNote")->setText("12");
    // Two alerts are expected, in this order: the minutes are reported after the user has agreed,
    // unlike a validated result, which is refused before the question.
    confirmer("Dispenser l'U.E.");
    alerts.expect("ERREUR...", "Deliberation en cours : P.V. tenu par mmartin depuis le 20/06/2025 09:30 !");
    f.bouton("iueDPlusButton")->click();
    alerts.verify();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueUe1), "-");
    EXPECT_TRUE(audits().isEmpty());
    // His own minutes do not stop him.
    db->exec("UPDATE VREL_BILAN_LOCK SET DLOG_KEY = ?", {faculty.agent});
    // The code chosen before the refusal is still there, so a new click is enough.
    confirmer("Dispenser l'U.E.");
    f.bouton("iueDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueUe1), "13");
}

// Another user's save of the candidate's rows since the window loaded them (a jury, another
// exemption): the window's exemption is refused naming the student, writes nothing, and the
// window shows the rows as now stored; from them it saves.
TEST_F(OVaeDescriptifTest, UneLigneEnregistreeParUnAutreDepuisSonChargementEstRefusee)
{
    OVaeDescriptif& f = choisirCandide();
    f.table("iueTBV")->selectRow(0, false);
    // The other user's save is played by SQL once the window has loaded: new values on the unit,
    // then a version one higher on the candidate's semester rows, a null counting as 0.
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_DISPENSE = 5, IMRUE_SESSION1 = 11 WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {idipl, mrueUe1});
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = COALESCE(IMRSEM_VERSION, 0) + 1 WHERE IDIPL_NUMERO = ?", {idipl});
    choisirCode(f, "dispenseUeCB", "13");
    f.champ("iueTNote")->setText("12");
    // The question still comes first, and the stale version is found when writing.
    confirmer("Dispenser l'U.E.");
    alerts.expect("ERREUR...", "Les résultats de CANDIDE Marie (61001) ont été modifiés par un autre utilisateur depuis leur chargement : rien n'est "
                               "enregistré. Rechargez puis enregistrez de nouveau.");
    f.bouton("iueDPlusButton")->click();
    alerts.verify();
    // The other user's mark and code, 11 and 5, must survive the refused exemption.
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_SESSION1", "MRUE_KEY", mrueUe1), "11");
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueUe1), "5");
    EXPECT_TRUE(audits().isEmpty());

    // The refusal made the window read the rows again, so the unit is selected once more and its
    // field shows 11, the other user's mark.
    f.table("iueTBV")->selectRow(0, false);
    EXPECT_EQ(f.champ("iueTNote")->text(), "11");
    choisirCode(f, "dispenseUeCB", "13");
    f.champ("iueTNote")->setText("12");
    confirmer("Dispenser l'U.E.");
    f.bouton("iueDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_SESSION1", "MRUE_KEY", mrueUe1), "12");
    // And on from the versions its own save left.
    f.table("iueTBV")->selectRow(0, false);
    // A second save in a row: it would be refused as stale if the window had kept the version from
    // before its own write.
    choisirCode(f, "dispenseUeCB", "5");
    f.champ("iueTNote")->setText("13");
    confirmer("Dispenser l'U.E.");
    f.bouton("iueDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_SESSION1", "MRUE_KEY", mrueUe1), "13");
}

TEST_F(OVaeDescriptifTest, SansLeDroitVaeRienNEstEcrit)
{
    // Deleted before the start, so the program never sees the right.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_MORVA_VAE'");
    start();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour V.A.E. !");
    app->loadOutils(801);
    alerts.verify();
    // The window reached another way still asks the right when it writes.
    OVaeDescriptif& f = fenetre();
    // Shows the window directly, without the menu that has just refused; 0 gives the total list,
    // where row 1 is CANDIDE.
    f.afficher(0);
    f.table("oconstTBV")->selectRow(1, false);
    f.table("orepartTBV")->selectRow(0, false);
    f.table("iueTBV")->selectRow(0, false);
    choisirCode(f, "dispenseUeCB", "5");
    // This refusal is expected with no question before it: the right is asked first.
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour V.A.E. !");
    f.bouton("iueDPlusButton")->click();
    alerts.verify();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueUe1), "-");
}

TEST_F(OVaeDescriptifTest, LAttestationEstDemandeeAvecSesCles)
{
    // Listening starts before the clicks; the list behind the reference fills as notifications
    // arrive.
    QList<QVariantMap>& recus = observe(OVaeDescriptif::NotificationAttestation);
    OVaeDescriptif& f = ouvrir();
    // The candidate who gave up has no result.
    f.table("oconstTBV")->selectRow(0, false);
    f.table("orepartTBV")->selectRow(0, false);
    // ABANDON was seeded with an empty result, which is enough to refuse the attestation.
    alerts.expect("ERREUR", "Pas de Resultat connu - voir application Morva52...");
    f.bouton("attestationButton")->click();
    alerts.verify();
    EXPECT_TRUE(recus.isEmpty());

    // A new candidate starts with no registration chosen, so the method, called directly here, has
    // to refuse by itself.
    f.table("oconstTBV")->selectRow(1, false);
    alerts.expect("IMPOSSIBLE...", "Pas d'Inscription de selectionnee !");
    f.afficherAttestation();
    f.table("orepartTBV")->selectRow(0, false);
    f.bouton("attestationButton")->click();
    // Exactly one: the two refusals above sent nothing.
    ASSERT_EQ(recus.size(), 1);
    // The jury date travels as text, 12 June 2025 as "12/06/2025". The semester key is the common
    // trunk's, the registration the window had settled on.
    const QVariantMap attendu{{"etudNumero", 61001},  {"adrNom", "CANDIDE"},    {"adrPrenom", "Marie"}, {"idiplNumero", idipl},
                              {"dateJury", "12/06/2025"}, {"myKey", faculty.speLicenceInfo}, {"myYear", an},   {"myLevel", 1},
                              {"mySemestre", 1},      {"myMrsemKey", mrsTronc}, {"myCode", "LINF"},    {"estSemestriel", ""}};
    // The keys of a map come out sorted, so this equality catches a missing key as well as an
    // extra one. The loop then compares the values as text, whatever type they were sent in.
    EXPECT_EQ(recus[0].keys(), attendu.keys());
    for (auto i = attendu.begin(); i != attendu.end(); ++i)
        EXPECT_EQ(recus[0].value(i.key()).toString(), i.value().toString()) << i.key().toStdString();
}

} // namespace
