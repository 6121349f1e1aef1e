// The road of one change on a budget row, end to end; teaching sites with their address; the
// right asked by every window; and the tables' own differences from the pattern.
#include "ConstantesFixture.h"
#include "ControlHelpers.h"
#include "OConstanteBudgets.h"
#include "OConstanteLocalisations.h"
#include "foundation/Value.h"

namespace {

// Adds to the common fixture the rows these tests share: two structures, three domains of types D,
// E and C, a budget row for 2023 and one for 2022, establishment types, countries and one
// establishment. Several rows exist to be filtered out, so the counts expected in the tests depend
// on them.
class DifferencesTest : public ConstantesTest {
public:
    void SetUp() override
    {
        // The base class creates the database, so it has to run before any insertion.
        ConstantesTest::SetUp();
        db->insertRow("PalstStructureBve", {{"cStructure", "S1"}, {"lcStructure", "SCI"}, {"llStructure", "Sciences"}});
        db->insertRow("PalstStructureBve", {{"cStructure", "S2"}, {"lcStructure", "LET"}, {"llStructure", "Lettres"}});
        db->insertRow("VrelFormationDomaine", {{"fdomCode", "D1"}, {"fdomLibelle", "Sciences"}, {"fdomType", "D"}, {"fdomValidite", "O"}});
        db->insertRow("VrelFormationDomaine", {{"fdomCode", "E1"}, {"fdomLibelle", "Enseignement"}, {"fdomType", "E"}, {"fdomValidite", "O"}});
        // Validity "N" keeps this domain out of the budget panel's combo box, while the domains
        // window still lists it.
        db->insertRow("VrelFormationDomaine", {{"fdomCode", "C1"}, {"fdomLibelle", "Ancien"}, {"fdomType", "C"}, {"fdomValidite", "N"}});
        // The generated key is kept because the tests look for it in the arguments, the stored row
        // and the audit.
        sciences = db->insertRow("VrelConstanteBudget", {{"fannKey", annee}, {"cStructure", "S1"}, {"llStructure", "Sciences"},
                                                         {"lcStructure", "SCI"}, {"fdomCode", "D1"}})
                       .toLongLong();
        // This row belongs to 2022 while the application is started on 2023, so the budget list
        // must leave it out. It also uses D1, as the row above does.
        db->insertRow("VrelConstanteBudget", {{"fannKey", annee - 1}, {"cStructure", "S2"}, {"llStructure", "Lettres"}, {"fdomCode", "D1"}});
        db->insertRow("PalstTypeEtablissementBve", {{"tetabCode", "LYC"}, {"tetabLibelle", "Lycée"}});
        db->insertRow("PalstTypeEtablissementBve", {{"tetabCode", "UNI"}, {"tetabLibelle", "Université"}});
        db->insertRow("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
        db->insertRow("PalstPays", {{"cPays", "BE"}, {"llPays", "Belgique"}});
        // The end date marks a country that no longer exists: of the three countries, two are
        // offered.
        db->insertRow("PalstPays", {{"cPays", "YU"}, {"llPays", "Yougoslavie"}, {"dFinVal", QDate(1992, 4, 27)}});
        db->insertRow("PalstRne", {{"cRne", "0330023A"}, {"llRne", "Lycée Montaigne"}, {"adresse", "118 cours Victor Hugo"}, {"codePostal", "33000"}});
    }
    // Key of the 2023 budget row, set in SetUp().
    qlonglong sciences = 0;
};

// Goes through the modification of a row in the order the panel checks it: a row must be selected,
// the user must confirm, the lengths must fit, and then the row is written, audited, broadcast and
// read again.
TEST_F(DifferencesTest, RoadOfOneChangeOnABudgetRow)
{
    start();
    auto* p = qobject_cast<OConstanteBudgets*>(panneau("OConstanteBudgets"));
    gestionnaire()->load(14);
    ASSERT_TRUE(p->oconstPanel()->isVisible());
    ASSERT_EQ(p->oconstTBV()->numberOfRows(), 1) << "the rows of the reference year only";
    // Of D1, E1 and C1, the last has validity "N", which leaves two items.
    EXPECT_EQ(p->combo("oconstTDomaine")->count(), 2) << "valid domains only";

    // With no row selected the panel stops at this message; no confirmation is scripted because
    // none is asked.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la selection !");
    p->oconstBModifier()->click();

    p->oconstTBV()->selectRow(0, false);
    EXPECT_EQ(p->texte("oconstTCode")->text(), "S1");
    EXPECT_EQ(p->texte("oconstTAbrev")->text(), "SCI");
    EXPECT_EQ(p->combo("oconstTDomaine")->currentText(), "D1 ---> Sciences");
    saisir(p, "oconstTLibelle", "Sciences et techniques");
    // The shared structure changes meanwhile: the panel reads it again after its own change.
    db->exec("UPDATE palst.PALST_STRUCTURE_BVE SET LC_STRUCTURE = 'SCIENCES' WHERE C_STRUCTURE = 'S1'");

    // The Default answer declines the change, so the audit stays empty; Alternate is the answer
    // that confirms.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Default);
    p->oconstBModifier()->click();
    EXPECT_TRUE(audit().isEmpty());
    // 201 characters are one more than the field takes. The length is checked after the
    // confirmation, which is why two alerts are scripted for one click.
    saisir(p, "oconstTLibelle", QString(201, 'x'));
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate)
        .expect("Attention...", "Erreur sur la longueur du champ : Libellé long - 200 maximum");
    p->oconstBModifier()->click();
    EXPECT_TRUE(audit().isEmpty());

    saisir(p, "oconstTLibelle", "Sciences et techniques");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate);
    p->oconstBModifier()->click();
    // These are exactly the values sent. The key goes as text and the year as a number;
    // cbudversion is the version read when the row was loaded, and lets the save detect a change
    // made in between. The short label is not sent.
    const QVariantMap attendus{{"cbudkey", QString::number(sciences)}, {"cbudversion", 0}, {"cstructure", "S1"}, {"llstructure", "Sciences et techniques"},
                               {"fdomcode", "D1"}, {"fannkey", annee}};
    EXPECT_EQ(p->myArguments(), attendus);
    EXPECT_EQ(scalar("SELECT LL_STRUCTURE FROM VREL_CONSTANTE_BUDGET WHERE CBUD_KEY = ?", {sciences}).toString(), "Sciences et techniques");
    EXPECT_EQ(audit(), QStringList{QString("MODIFIER VREL_CONSTANTE_BUDGET %1").arg(sciences)});
    // Three clicks on a selected row, one broadcast: the declined and the refused attempts told
    // the other windows nothing.
    EXPECT_EQ(app->diffusions, QStringList{"VREL_CONSTANTE_BUDGET"});
    // Routed back by the host: fetched again, the same position selected, the structure read again.
    EXPECT_EQ(p->oconstTBV()->selectedRow(), 0);
    EXPECT_EQ(p->texte("oconstTLibelle")->text(), "Sciences et techniques");
    // The short label was altered in the shared structure table above, so the new text proves that
    // the panel read the structure again rather than keeping its earlier copy.
    EXPECT_EQ(p->texte("oconstTAbrev")->text(), "SCIENCES");
    alerts.verify();
}

// Another user saved the row since the panel loaded it: refused naming the structure, nothing
// written; the panel shows the row as stored and saves on.
TEST_F(DifferencesTest, ABudgetRowAnotherUserChangedSinceItWasLoadedIsRefused)
{
    start();
    auto* p = qobject_cast<OConstanteBudgets*>(panneau("OConstanteBudgets"));
    gestionnaire()->load(14);
    p->oconstTBV()->selectRow(0, false);
    // Plays the other user by writing behind the panel's back. COALESCE counts a missing version
    // as 0, so the stored version becomes 1 while the panel still holds 0.
    db->exec("UPDATE VREL_CONSTANTE_BUDGET SET LL_STRUCTURE = 'Sciences exactes', CBUD_VERSION = COALESCE(CBUD_VERSION, 0) + 1 WHERE CBUD_KEY = ?",
             {sciences});
    saisir(p, "oconstTLibelle", "Sciences et techniques");
    // The message quotes the label now stored, "Sciences exactes", and not the one loaded or the
    // one typed.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate)
        .expect("ERREUR...", QString::fromUtf8("La structure budgétaire Sciences exactes a été modifiée par un autre utilisateur depuis son chargement : "
                                               "rien n'est enregistré. Rechargez puis enregistrez de nouveau."));
    p->oconstBModifier()->click();
    alerts.verify();
    EXPECT_EQ(scalar("SELECT LL_STRUCTURE FROM VREL_CONSTANTE_BUDGET WHERE CBUD_KEY = ?", {sciences}).toString(), "Sciences exactes");
    EXPECT_TRUE(audit().isEmpty());
    // The refusal replaced the typed label with the stored one, so the user's text has to be
    // entered again before the second attempt.
    EXPECT_EQ(p->texte("oconstTLibelle")->text(), "Sciences exactes");

    saisir(p, "oconstTLibelle", "Sciences et techniques");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate);
    // This save passes because the reload after the refusal also brought the current version.
    p->oconstBModifier()->click();
    alerts.verify();
    EXPECT_EQ(scalar("SELECT LL_STRUCTURE FROM VREL_CONSTANTE_BUDGET WHERE CBUD_KEY = ?", {sciences}).toString(), "Sciences et techniques");
    // One audit row for two confirmed clicks: the refused one left no trace.
    EXPECT_EQ(audit(), QStringList{QString("MODIFIER VREL_CONSTANTE_BUDGET %1").arg(sciences)});
}

// Adds a budget row whose structure comes from the picker, then checks that the same structure is
// refused a second time for the year and that the chooser returns its key.
TEST_F(DifferencesTest, BudgetStructureFoundByThePickerIsAddedForTheYear)
{
    start();
    auto* p = qobject_cast<OConstanteBudgets*>(panneau("OConstanteBudgets"));
    gestionnaire()->load(14);
    int suivants = 0;
    // The observed object is the selector owned by the panel, which is the identity under which it
    // announces the next field.
    foundation::NotificationCenter::defaultCenter().addObserver(this, "ChampSuivant", p->toUtilStructures(),
                                                                [&](const foundation::Notification&) { ++suivants; });
    saisir(p, "oconstTAbrev", "le");
    // setText() does not emit returnPressed, so the signal is emitted by hand to start the search.
    // The text "le" finds the structure whose short label is "LET", whatever the case.
    emit p->texte("oconstTAbrev")->returnPressed();
    EXPECT_EQ(suivants, 1);
    EXPECT_EQ(p->texte("oconstTCode")->text(), "S2");
    EXPECT_EQ(p->texte("oconstTLibelle")->text(), "Lettres");
    // Index -1 leaves the combo box without a choice, the case checked on fdomcode below.
    p->combo("oconstTDomaine")->setCurrentIndex(-1);
    p->oconstBAjouter()->click();
    // The year is part of the search because S2 also has a row for 2022.
    const qlonglong cle = scalar("SELECT CBUD_KEY FROM VREL_CONSTANTE_BUDGET WHERE C_STRUCTURE = 'S2' AND FANN_KEY = ?", {annee}).toLongLong();
    ASSERT_GT(cle, 0);
    // A key of 0 is sent for a new row; the real key is the one just read from the database.
    EXPECT_EQ(p->myArguments().value("cbudkey"), 0);
    EXPECT_EQ(p->myArguments().value("fdomcode"), "") << "no domain chosen: an empty text";
    EXPECT_EQ(scalar("SELECT LC_STRUCTURE FROM VREL_CONSTANTE_BUDGET WHERE CBUD_KEY = ?", {cle}).toString(), "LET");
    EXPECT_EQ(audit(), QStringList{QString("AJOUTER VREL_CONSTANTE_BUDGET %1").arg(cle)});
    EXPECT_EQ(p->oconstTBV()->numberOfRows(), 2);

    // Only the title is scripted, since the message is checked by its beginning once the alert has
    // been seen.
    alerts.expect("ERREUR...");
    p->oconstBAjouter()->click();
    EXPECT_TRUE(alerts.seen().last().message.startsWith("cette valeur existe déjà")) << "one structure once a year";

    // The chooser gives the key as text.
    ecouter(p, "structureIsSelected");
    p->rechercher();
    p->orechTBV()->selectRow(0, false);
    p->orechBChoisir()->click();
    ASSERT_EQ(recus("structureIsSelected").size(), 1);
    EXPECT_EQ(recus("structureIsSelected").first().typeId(), QMetaType::QString);
    // The counting callback holds a reference to the local variable suivants, so it is removed
    // before the test returns.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    alerts.verify();
}

// Tries to delete a domain and a grade that other rows refer to. The user confirms, the deletion
// is refused, and neither an audit row nor a broadcast may result.
TEST_F(DifferencesTest, RowsStillInUseCannotBeDeleted)
{
    db->insertRow("VrelFormationGrade", {{"fgraCode", "L"}, {"fgraLibelle", "Licence"}, {"fgraValidite", "O"}});
    // This diploma is what keeps grade L in use; domain D1 is held by the budget rows of the
    // fixture.
    db->insertRow("VrelFormationDiplome", {{"fdipCode", "LINFO"}, {"fgraCode", "L"}});
    start();
    struct Cas {
        int tag;
        const char* classe;
        const char* code;
        const char* message;
    } cas[] = {{2, "OConstanteDomaines", "D1", "Confirmez-vous la Suppression de  : D1 ?"},
               {1, "OConstanteGrades", "L", "Confirmez-vous la Suppression de  : L ?"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.classe);
        OConstantePanneau* p = panneau(c.classe);
        gestionnaire()->load(c.tag);
        // The row is looked up by its code, as its position depends on the order of the list.
        // Positions in displayedObjects() and in the table view are the same.
        for (int i = 0; i < p->oconstTBV()->numberOfRows(); ++i)
            if (p->oconstEOD()->displayedObjects()[i]->valueForKey(p->description().cle).toString() == c.code)
                p->oconstTBV()->selectRow(i, false);
        // Two alerts for one click: the confirmation is accepted, and the refusal comes from the
        // attempt itself.
        alerts.expect("SUPPRESSION", c.message, AlertAnswer::Alternate).expect("ERREUR...");
        p->oconstBSupprimer()->click();
        EXPECT_TRUE(alerts.seen().last().message.startsWith("cette ligne est encore utilisée ailleurs"));
    }
    EXPECT_TRUE(audit().isEmpty());
    EXPECT_TRUE(app->diffusions.isEmpty());
    alerts.verify();
}

// Follows one teaching site from its creation to its deletion, with the address that lives in
// another table of the shared database: both must be written, refused and deleted together.
TEST_F(DifferencesTest, TeachingSitesKeepTheirAddressInTheSharedDatabase)
{
    start();
    auto* p = qobject_cast<OConstanteLocalisations*>(panneau("OConstanteLocalisations"));
    gestionnaire()->load(13);
    ASSERT_TRUE(p->oconstPanel()->isVisible());
    EXPECT_EQ(p->combo("oconstTPays")->count(), 2) << "countries still in use";
    EXPECT_EQ(p->combo("oconstTPays")->currentText(), "FR ---> France") << "the installation's country";
    EXPECT_EQ(p->combo("oconstTType")->itemText(0), "LYC ---> Lycée");

    // The code is typed without its final letter: "0330023" is enough to find 0330023A.
    saisir(p, "oconstTCode", "0330023");
    emit p->texte("oconstTCode")->returnPressed();
    EXPECT_EQ(p->texte("oconstTLibelle")->text(), "Lycée Montaigne");
    EXPECT_EQ(p->texte("oconstTAdresse1")->text(), "118 cours Victor Hugo");
    // Item 0 is LYC, as checked above.
    p->combo("oconstTType")->setCurrentIndex(0);
    saisir(p, "oconstTVille", "Bordeaux");
    p->oconstBAjouter()->click();
    EXPECT_EQ(p->myArguments().value("clockey"), 0);
    // A new site has no address key to send; the join below shows that an address row was created
    // and linked to it.
    EXPECT_FALSE(p->myArguments().contains("adrordre"));
    // After an addition the panel's primary key is that of the new row, although 0 was sent.
    const qlonglong cle = p->myPrimaryKey().toLongLong();
    ASSERT_GT(cle, 0);
    EXPECT_EQ(scalar("SELECT a.VILLE FROM VREL_CONSTANTE_LOCALISATION l JOIN palst.PALST_ADRESSE a ON a.ADR_ORDRE = l.ADR_ORDRE "
                     "WHERE l.CLOC_KEY = ?",
                     {cle})
                  .toString(),
              "Bordeaux");
    EXPECT_EQ(audit(), QStringList{QString("AJOUTER VREL_CONSTANTE_LOCALISATION %1").arg(cle)});

    // Modify the address: the refreshed list shows it.
    p->oconstTBV()->selectRow(0, false);
    EXPECT_EQ(p->texte("oconstTVille")->text(), "Bordeaux");
    EXPECT_EQ(p->combo("oconstTPays")->currentText(), "FR ---> France");
    saisir(p, "oconstTVille", "Talence");
    // The country is chosen by its code, so the test does not depend on the order of the items.
    ControlHelpers::selectionnerValeur("BE", p->combo("oconstTPays"));
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate);
    p->oconstBModifier()->click();
    // The city is read through the site's relation to its address, so this checks the refreshed
    // objects as well as the fields.
    EXPECT_EQ(p->oconstEOD()->displayedObjects()[0]->valueForKeyPath("toPalstAdresse.ville").toString(), "Talence");
    EXPECT_EQ(p->combo("oconstTPays")->currentText(), "BE ---> Belgique");

    // Another user moved the site since it was loaded: refused by its name, nothing written.
    db->exec("UPDATE VREL_CONSTANTE_LOCALISATION SET CLOC_VERSION = COALESCE(CLOC_VERSION, 0) + 1 WHERE CLOC_KEY = ?", {cle});
    // Only the version of the site row was raised, yet what is typed here belongs to the address:
    // the check on the site has to protect both.
    saisir(p, "oconstTVille", "Pessac");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...", QString::fromUtf8("Le site Lycée Montaigne a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                                 "enregistré. Rechargez puis enregistrez de nouveau."));
    p->oconstBModifier()->click();
    alerts.verify();
    // Still "Talence": the address was not written ahead of the refusal.
    EXPECT_EQ(scalar("SELECT a.VILLE FROM VREL_CONSTANTE_LOCALISATION l JOIN palst.PALST_ADRESSE a ON a.ADR_ORDRE = l.ADR_ORDRE WHERE l.CLOC_KEY = ?",
                     {cle})
                  .toString(),
              "Talence");

    // Choosing gives the key as text; no row selected empties the text fields, not the combo boxes.
    ecouter(p, "localisationIsSelected");
    p->rechercher();
    p->orechTBV()->selectRow(0, false);
    p->orechBChoisir()->click();
    EXPECT_EQ(recus("localisationIsSelected"), QVariantList{QString::number(cle)});
    p->oconstTBV()->deselectAll();
    EXPECT_EQ(p->texte("oconstTVille")->text(), "");
    EXPECT_EQ(p->combo("oconstTPays")->currentText(), "BE ---> Belgique");

    // The row has to be selected again, since deselectAll() left nothing to delete.
    p->oconstTBV()->selectRow(0, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression ?", AlertAnswer::Alternate);
    p->oconstBSupprimer()->click();
    // The count covers the whole table, which works because the fixture inserts no other address.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM palst.PALST_ADRESSE").toInt(), 0) << "the site's address goes with it";
    EXPECT_EQ(audit().last(), QString("SUPPRIMER VREL_CONSTANTE_LOCALISATION %1").arg(cle));
    alerts.verify();
}

// Removes the right and opens every tag of the menu, so a window added without the check would
// fail here.
TEST_F(DifferencesTest, EveryWindowAsksTheHabilitationRightTeachingSitesIncluded)
{
    // The right is removed before start(), so the application opens without it.
    sansHabilitation();
    start();
    // The range goes past both ends of the menu on purpose: -1, 0 and 17 are unknown tags and must
    // raise no alert, while 1 to 16 raise one each, hence the 16 counted below.
    for (int tag = -1; tag <= 17; ++tag) {
        if (gestionnaire()->connaitTag(tag))
            alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
        gestionnaire()->load(tag);
    }
    EXPECT_TRUE(gestionnaire()->connaitTag(15)) << "the diploma-supplement settings, a window of the diplomas";
    EXPECT_EQ(alerts.seen().size(), 16);
    EXPECT_FALSE(panneau("OConstanteLocalisations")->oconstPanel()->isVisible());
    // A chooser asks no right.
    panneau("OConstanteLocalisations")->rechercher();
    EXPECT_TRUE(panneau("OConstanteLocalisations")->orechPanel()->isVisible());
    alerts.verify();
}

// Tries several denominators in the panel, then calls the stored procedure directly to check that
// the rule does not rest on the panel alone.
TEST_F(DifferencesTest, HourCodeDenominatorOfZeroIsRefusedBeforeWriting)
{
    start();
    OConstantePanneau* p = panneau("OConstanteHoraireCodes");
    gestionnaire()->load(9);
    saisir(p, "oconstTCode", "CM");
    saisir(p, "oconstTNumerateur", "3");
    const QString zero = "Le dénominateur ne peut pas être égal à 0 !";
    struct Cas {
        const char* denominateur;
        QString refus;
    } cas[] = {{"0", zero}, {"00", zero}, {"x", "Le champ « Dénominateur » attend un nombre : « x » n'en est pas un !"}, {"", {}}};
    // "0" and "00" are both refused, so the value is compared as a number and not as text; "x" is
    // refused as no number at all, and an empty field is accepted. The empty case must stay last,
    // because the checks after the loop read the arguments it sent.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.denominateur);
        const bool refuse = !c.refus.isEmpty();
        // Emptying the table makes the count 0 or 1 for the current case alone, and keeps the code
        // CM free for the accepted one.
        db->exec("DELETE FROM VREL_MAQUETTE_HORAIRE_CODE");
        saisir(p, "oconstTDenominateur", c.denominateur);
        if (refuse)
            alerts.expect("Attention...", c.refus);
        p->oconstBAjouter()->click();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM VREL_MAQUETTE_HORAIRE_CODE").toInt(), refuse ? 0 : 1);
    }
    EXPECT_TRUE(foundation::isNullValue(p->myArguments().value("mhcodenominateur"))) << "an empty field sends the null value";
    EXPECT_EQ(p->myArguments().value("mhconumerateur"), 3);
    // The procedure refuses it too, whoever calls it.
    alerts.expect("ERREUR...");
    // No panel takes part in this call: the refusal comes from the procedure and reaches the user
    // as an error alert.
    EXPECT_FALSE(app->superDataBus()->executerProcedure("pLmdUpdMhoraireCode", {{"mhcocode", "CM"}, {"mhcodenominateur", 0}}));
    alerts.verify();
}

// Checks both directions between a stored letter and its combo box, then the colours that the hour
// modes and the domains give to their rows.
TEST_F(DifferencesTest, LetterCombosFollowTheRowAndColourTheList)
{
    db->insertRow("VrelMaquetteHoraireMode", {{"mhmoCode", "PRES"}, {"mhmoLibelle", "Présentiel"}, {"mhmoPayable", "N"}, {"mhmoValidite", "O"}});
    start();
    OConstantePanneau* modes = panneau("OConstanteHoraireModes");
    gestionnaire()->load(10);
    modes->oconstTBV()->selectRow(0, false);
    // The stored "N" selects the second item; the modification below turns that item back into
    // "N".
    EXPECT_EQ(modes->combo("oconstTPayable")->currentIndex(), 1);
    EXPECT_EQ(modes->oconstTBV()->appearanceForCell(0, 0).textColor, QColor(Qt::white));
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : PRES ?", AlertAnswer::Alternate);
    modes->oconstBModifier()->click();
    EXPECT_EQ(modes->myArguments().value("mhmopayable"), "N");
    // With no item chosen there is no letter to send. As with the lengths, the mandatory field is
    // checked after the confirmation.
    modes->combo("oconstTPayable")->setCurrentIndex(-1);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : PRES ?", AlertAnswer::Alternate);
    alerts.expect("Attention...", "Le champ « Payable » est obligatoire : remplissez-le !");
    modes->oconstBModifier()->click();
    // The single audit row is that of the first modification.
    EXPECT_EQ(audit().size(), 1) << "no payable item: nothing is written, and the user is told";

    OConstantePanneau* domaines = panneau("OConstanteDomaines");
    gestionnaire()->load(2);
    const auto& rows = domaines->oconstEOD()->displayedObjects();
    // All three domains are listed here, the invalid one included, whereas the budget panel offers
    // two of them.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.last()->valueForKey("fdomCode").toString(), "C1") << "no longer valid: last";
    domaines->oconstTBV()->selectRow(0, false);
    EXPECT_EQ(domaines->oconstTBV()->appearanceForCell(1, 0).textColor, QColor(Qt::white)) << "type E";
    EXPECT_EQ(domaines->oconstTBV()->appearanceForCell(2, 0).textColor, QColor(Qt::red)) << "type C";
    EXPECT_EQ(domaines->oconstTBV()->appearanceForCell(2, 0).backgroundColor, QColor(Qt::red));
    domaines->oconstTBV()->selectRow(2, false);
    // Type "C" is the third item, index 2.
    EXPECT_EQ(domaines->combo("oconstTType")->currentIndex(), 2);
    alerts.verify();
}

} // namespace
