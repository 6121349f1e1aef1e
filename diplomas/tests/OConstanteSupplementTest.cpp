// The diploma supplement's yearly settings window, opened by the reference-tables menu (tag 15):
// its texts saved in one country and language and read back in another; the year it shows is
// the one it saves; the refusals (nothing selected, "NON", both unit kinds, no country or
// language, a text too long) write nothing; the application is held while it is open and given
// back however it closes; the settings and their audit entry are one transaction.
#include "FacultyApp.h"

#include "OConstanteSupplement.h"
#include "Outils.h"
#include "Diplomes.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

// Stands in for the application so a test can see which tables a save announces. It notes the name
// and then hands the call to the base class, so the announcement still reaches its recipients as
// usual.
class SuperviseurNotant : public Superviseur {
public:
    using Superviseur::Superviseur;
    // Table names in the order they were sent. Nothing clears the list, so a comparison with a
    // whole list covers every save made since demarrer().
    QStringList diffusions;

protected:
    void transmettre(Destinataire d, const QString& table) override
    {
        // Other recipients are left out, so one table announced to several of them still counts
        // once here.
        if (d == Destinataire::Outils)
            diffusions << table;
        Superviseur::transmettre(d, table);
    }
};

class OConstanteSupplementTest : public FacultyApp {
public:
    // Prepares the reference data the window reads. XX is a valid country without a language,
    // which the refusals test needs, and YU ended in 2003, so of the four countries the window is
    // expected to offer three.
    void SetUp() override
    {
        FacultyApp::SetUp();
        db->insertRow("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
        db->insertRow("PalstPays", {{"cPays", "GB"}, {"llPays", "Royaume-Uni"}});
        db->insertRow("PalstPays", {{"cPays", "XX"}, {"llPays", "Xanadu"}}); // no language
        db->insertRow("PalstPays", {{"cPays", "YU"}, {"llPays", "Yougoslavie"}, {"dFinVal", QDate(2003, 2, 4)}});
        // Within each country the order by code or insertion differs from the order by label. For
        // GB, CY comes first by code but "Anglais" comes before "Gallois" by label, so the test
        // can tell which order picks the default language.
        const char* langues[][3] = {{"FR", "FR", "Français"}, {"FR", "BR", "Breton"}, {"GB", "CY", "Gallois"}, {"GB", "EN", "Anglais"}};
        for (const auto& l : langues)
            db->insertRow("PalstRepartPaysLangue", {{"cPays", l[0]}, {"cLangue", l[1]}, {"llLangue", QString::fromUtf8(l[2])}});
        // Both years get a row with the same options. Without the previous year's row, a save sent
        // to the wrong year would have nowhere to land and the first test could not see it.
        for (int an : {faculty.anneePrecedente, faculty.anneeCourante})
            db->insertRow("VrelConstanteSupplement", {{"fannKey", an}, {"csupOption1", 0}, {"csupOption2", 1}, {"csupOption3", 0}, {"csupOption4", 0}});
    }

    // Starts the application on the test database with the current year selected. The raw pointer
    // is taken before ownership moves to app, because s is empty afterwards.
    SuperviseurNotant& demarrer()
    {
        auto s = std::make_unique<SuperviseurNotant>(testing_support::testEnvironment(dir.path(), db.get()));
        notant = s.get();
        app = std::move(s);
        // The ASSERT macros return without a value, so they cannot be used in a function that
        // returns a reference; hence EXPECT here and in the two helpers below.
        EXPECT_TRUE(app->openAdaptor());
        EXPECT_TRUE(app->toDiplomes()->selectionnerAnnee(faculty.anneeCourante));
        return *notant;
    }
    // Fetches the window from its manager by name without showing it. That lets the test without
    // the right look at the panel after the opening was refused.
    OConstanteSupplement& fenetre()
    {
        auto* f = qobject_cast<OConstanteSupplement*>(app->toOutils()->manager("OGestionConstantes")->fenetre("OConstanteSupplement"));
        EXPECT_TRUE(f);
        return *f;
    }
    // Starts the application only if the test has not done so already. A second call therefore
    // reopens the window in the same running application, which the closing and reopening checks
    // depend on.
    OConstanteSupplement& ouvrir()
    {
        if (!app)
            demarrer();
        app->loadOutils(15);
        EXPECT_TRUE(fenetre().panel()->isVisible());
        return fenetre();
    }
    // Picks the entry by its code, the part before the first space: "FR" matches "FR ---> France".
    // The space keeps a code from matching a longer one that begins with the same letters.
    static void choisir(QComboBox* c, const QString& code)
    {
        // Clearing the choice first means an unknown code leaves -1 and fails the assertion,
        // instead of passing on the previous selection.
        c->setCurrentIndex(-1);
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(code + " "))
                c->setCurrentIndex(i);
        ASSERT_GE(c->currentIndex(), 0) << code.toStdString();
        // Qt emits activated only for a user's choice, not for setCurrentIndex(), so it is sent by
        // hand to make the window react as it would to a click.
        emit c->activated(c->currentIndex());
    }
    // Clicks the cell of one option group, numbered 1 to 4. The tag is the value that ends up in
    // the matching column: option(f, 4, 2) followed by a save stores 2 in CSUP_OPTION4.
    static void option(OConstanteSupplement& f, int option, int tag)
    {
        ui::Matrix* m = f.optionMatrix(option);
        for (QAbstractButton* c : m->cells())
            if (ui::Matrix::tag(c) == tag)
                c->click();
    }
    // Queues the answer before the click, because the question is raised while the click is being
    // handled. Alternate is the answer that confirms; Default is "NON".
    void enregistrer(OConstanteSupplement& f)
    {
        alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate);
        f.modifierButton()->click();
    }
    // The text saved for an attribute of the year's row, in a country and language.
    QString texte(int an, const char* colonne, const char* pays, const char* langue)
    {
        // The settings column holds a text number, and the text table holds a row per country and
        // language under that number. The column name is put in with arg() because SQL cannot bind
        // an identifier as a parameter.
        const auto r = db->rows(QString("SELECT t.TMU_TEXTE FROM VREL_CONSTANTE_SUPPLEMENT s JOIN PALST_TEXTE_MULTILINGUE t ON t.TMU_ORDRE = s.%1 "
                                        "WHERE s.FANN_KEY = ? AND t.C_PAYS = ? AND t.C_LANGUE = ?")
                                    .arg(colonne),
                                {an, pays, langue});
        return r.isEmpty() ? QString("<none>") : r.first().first().toString();
    }
    int compte(const QString& sql) { return db->rows(sql).value(0).value(0).toInt(); }
    // Each entry reads as operation, table and record, in key order, for example "MODIFIER
    // VREL_CONSTANTE_SUPPLEMENT 2025".
    QStringList audit()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
            out << QString("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    }

    // Not an owner: it points at the object held by app and stays null until demarrer() has run.
    SuperviseurNotant* notant = nullptr;
};

// Follows one window through two saves and a reopening, reading the database after each save. The
// steps build on each other: the French texts of the first save are what the later language
// changes must find again.
TEST_F(OConstanteSupplementTest, SavedForTheYearShownAndReadBackInAnotherCountryAndLanguage)
{
    auto& f = ouvrir();
    EXPECT_EQ(f.panel()->windowTitle(), QString::fromUtf8("Supplément au diplôme : constantes 2025"));
    EXPECT_EQ(f.paysCombo()->currentText(), "FR ---> France") << "the installation's country";
    EXPECT_EQ(f.langueCombo()->currentText(), QString::fromUtf8("FR ---> Français"));
    EXPECT_EQ(f.paysCombo()->count(), 3) << "countries no longer valid are not offered";
    EXPECT_EQ(f.champ("oconstTitre")->text(), " ") << "no text yet";
    EXPECT_EQ(f.optionMatrix(2)->selectedCell()->text(), QString::fromUtf8("Avec crédits")) << "the row's option 2";

    f.champ("oconstTitre")->setText(QString::fromUtf8("Supplément au diplôme"));
    f.texteView()->setPlainText("Ce supplement suit le modele\nde la Commission.");
    f.champ("oconstTitre440")->setText("Note");
    f.champ("oconstTitre8")->setText(QString::fromUtf8("Système national"));
    // Only options 1 and 4 are clicked. Options 2 and 3 keep the 1 and 0 they were loaded with, so
    // the row should read 1, 1, 0, 2.
    option(f, 1, 1);
    option(f, 4, 2);
    // The main window's year moves on while the window still shows its own.
    ASSERT_TRUE(app->toDiplomes()->selectionnerAnnee(faculty.anneePrecedente));
    enregistrer(f);
    alerts.verify();

    const int an = faculty.anneeCourante;
    EXPECT_EQ(texte(an, "CSUP_TITRE", "FR", "FR"), QString::fromUtf8("Supplément au diplôme"));
    EXPECT_EQ(texte(an, "CSUP_TEXTE", "FR", "FR"), "Ce supplement suit le modele\nde la Commission.");
    EXPECT_EQ(texte(an, "CSUP440_TITRE", "FR", "FR"), "Note");
    EXPECT_EQ(texte(an, "CSUP11_TITRE", "FR", "FR"), "<none>") << "a text left as loaded is not written";
    EXPECT_EQ(db->rows("SELECT CSUP_OPTION1, CSUP_OPTION2, CSUP_OPTION3, CSUP_OPTION4 FROM VREL_CONSTANTE_SUPPLEMENT WHERE FANN_KEY = ?", {an}).value(0),
              (QVariantList{1, 1, 0, 2}));
    EXPECT_EQ(texte(faculty.anneePrecedente, "CSUP_TITRE", "FR", "FR"), "<none>") << "the year shown is saved, not the main window's";
    // Several texts and two options changed, yet the save leaves a single audit entry, keyed by
    // the year shown.
    EXPECT_EQ(audit(), QStringList{QString("MODIFIER VREL_CONSTANTE_SUPPLEMENT %1").arg(an)});
    EXPECT_EQ(notant->diffusions, QStringList{"VREL_CONSTANTE_SUPPLEMENT"});

    // Another country: its first language, and no text in it yet.
    ASSERT_TRUE(app->toDiplomes()->selectionnerAnnee(an));
    // Changing the country also has to reload the language list and the texts, which the next
    // three checks look at before anything is typed.
    choisir(f.paysCombo(), "GB");
    EXPECT_EQ(f.langueCombo()->currentText(), "EN ---> Anglais") << "the first language, by label";
    EXPECT_EQ(f.champ("oconstTitre")->text(), " ");
    EXPECT_EQ(f.texteView()->toPlainText(), " ");
    f.champ("oconstTitre")->setText("Diploma Supplement");
    enregistrer(f);
    alerts.verify();
    EXPECT_EQ(texte(an, "CSUP_TITRE", "GB", "EN"), "Diploma Supplement");
    EXPECT_EQ(texte(an, "CSUP_TITRE", "FR", "FR"), QString::fromUtf8("Supplément au diplôme")) << "one number, one text per language";
    // This title was saved in French only, and its field was not edited under GB, so the second
    // save must not create an English row for it.
    EXPECT_EQ(texte(an, "CSUP8_TITRE", "GB", "EN"), "<none>");

    // Closed and opened again: each language shows its own texts.
    f.panel()->close();
    ouvrir();
    choisir(f.paysCombo(), "FR");
    EXPECT_EQ(f.champ("oconstTitre")->text(), QString::fromUtf8("Supplément au diplôme"));
    EXPECT_EQ(f.champ("oconstTitre8")->text(), QString::fromUtf8("Système national"));
    EXPECT_EQ(f.optionMatrix(4)->selectedCell()->text(), "Sans code");
    // The country stays FR here, so this checks that a change of language alone reloads the texts.
    choisir(f.langueCombo(), "BR");
    EXPECT_EQ(f.champ("oconstTitre")->text(), " ") << "nothing in Breton";
    // Going back to GB selects EN again as its first language by label, which is why the English
    // title appears without choosing a language.
    choisir(f.paysCombo(), "GB");
    EXPECT_EQ(f.champ("oconstTitre")->text(), "Diploma Supplement");
    f.panel()->close();
    alerts.verify();
}

// What another user saved since the window loaded the year: options it would put back, or a text
// it changes too. Refused, nothing written, the window shows the year as stored and saves on;
// a text the window left as loaded stays the other user's.
TEST_F(OConstanteSupplementTest, SettingsAnotherUserSavedSinceTheyWereLoadedAreRefused)
{
    auto& f = ouvrir();
    const int an = faculty.anneeCourante;
    // Queries the database at each call, so the same name gives the stored options before and
    // after a save.
    const auto options = [&] {
        return db->rows("SELECT CSUP_OPTION1, CSUP_OPTION2, CSUP_OPTION3, CSUP_OPTION4 FROM VREL_CONSTANTE_SUPPLEMENT WHERE FANN_KEY = ?", {an}).value(0);
    };
    // Confirms, then expects the refusal. It requires the whole audit to be empty, so it can only
    // be used before the test's first successful save.
    const auto refuser = [&](const QString& message) {
        alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate).expect("ERREUR...", message);
        f.modifierButton()->click();
        alerts.verify();
        EXPECT_TRUE(audit().isEmpty());
    };

    // Plays the other user's save: option 1 changes and the version goes up by one. COALESCE
    // counts a null version as 0, since null + 1 would stay null.
    db->exec("UPDATE VREL_CONSTANTE_SUPPLEMENT SET CSUP_OPTION1 = 1, CSUP_VERSION = COALESCE(CSUP_VERSION, 0) + 1 WHERE FANN_KEY = ?", {an});
    option(f, 2, 0);
    f.champ("oconstTitre")->setText("Titre");
    refuser(QString::fromUtf8("Les options du supplément au diplôme de l'année %1 ont été modifiées par un autre utilisateur depuis leur chargement : "
                              "rien n'est enregistré. Rechargez puis enregistrez de nouveau.")
                .arg(an));
    EXPECT_EQ(options(), (QVariantList{1, 1, 0, 0}));
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PALST_TEXTE_MULTILINGUE"), 0);
    // The refusal also reloads the window. Option 1 shows the other user's value, while option 2
    // and the title drop what was just entered, so the user has to enter it again.
    EXPECT_EQ(f.optionMatrix(1)->selectedCell()->text(), "Avec tableau");
    EXPECT_EQ(f.optionMatrix(2)->selectedCell()->text(), QString::fromUtf8("Avec crédits"));
    EXPECT_EQ(f.champ("oconstTitre")->text(), " ");

    // The title, written in French by another user.
    db->insertRow("PalstTexteMultilingue", {{"tmuOrdre", 900}, {"cPays", "FR"}, {"cLangue", "FR"}, {"tmuTexte", "Titre de l'autre"}});
    // The version is deliberately left alone. The options still match what the window loaded, so
    // the refusal that follows can only come from the text, shown as blank and now stored as
    // number 900.
    db->exec("UPDATE VREL_CONSTANTE_SUPPLEMENT SET CSUP_TITRE = 900 WHERE FANN_KEY = ?", {an});
    f.champ("oconstTitre")->setText("Titre");
    refuser(QString::fromUtf8("Le texte « csupTitre » a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                              "Rechargez puis enregistrez de nouveau."));
    EXPECT_EQ(texte(an, "CSUP_TITRE", "FR", "FR"), "Titre de l'autre");
    EXPECT_EQ(f.champ("oconstTitre")->text(), "Titre de l'autre");

    // The previous refusal reloaded the year, so this save starts from current values. The title
    // is left untouched and must survive it.
    option(f, 2, 0);
    f.texteView()->setPlainText("Introduction");
    enregistrer(f);
    alerts.verify();
    EXPECT_EQ(options(), (QVariantList{1, 0, 0, 0}));
    EXPECT_EQ(texte(an, "CSUP_TEXTE", "FR", "FR"), "Introduction");
    EXPECT_EQ(texte(an, "CSUP_TITRE", "FR", "FR"), "Titre de l'autre");
    EXPECT_EQ(audit(), QStringList{QString("MODIFIER VREL_CONSTANTE_SUPPLEMENT %1").arg(an)});
    f.panel()->close();
}

// Runs each refusal on the same open window and checks after each that no text or audit entry was
// written and that the panel stays open for a correction.
TEST_F(OConstanteSupplementTest, RefusalsWriteNothing)
{
    struct Cas {
        const char* nom;
        // Receives the fixture as well as the window, because the lambdas capture nothing and the
        // last case needs the database.
        std::function<void(OConstanteSupplementTest&, OConstanteSupplement&)> preparer;
        const char* titre;
        const char* message;
        // False where the refusal comes before the confirmation question, as when there is no row
        // for the year.
        bool confirmer;
    };
    // The case without a row must stay last: it deletes the year's settings, which are put back
    // only after the loop.
    const Cas cas[] = {
        {"both kinds of units", [](OConstanteSupplementTest&, OConstanteSupplement& f) { option(f, 3, 1); option(f, 4, 2); }, "Attention...",
         "On ne peut traiter les 2 types (U.E. et E.C.) !", true},
        {"a country without language", [](OConstanteSupplementTest&, OConstanteSupplement& f) { choisir(f.paysCombo(), "XX"); }, "Attention...",
         "Il faut choisir une LANGUE !", true},
        {"no language", [](OConstanteSupplementTest&, OConstanteSupplement& f) { f.langueCombo()->setCurrentIndex(-1); }, "Attention...",
         "Il faut choisir une LANGUE !", true},
        {"no country", [](OConstanteSupplementTest&, OConstanteSupplement& f) { f.paysCombo()->setCurrentIndex(-1); }, "Attention...",
         "Il faut choisir un PAYS !", true},
        {"a text too long", [](OConstanteSupplementTest&, OConstanteSupplement& f) { f.texteView()->setPlainText(QString(4001, 'x')); },
         "Attention...", nullptr, true},
        {"no row for the year",
         [](OConstanteSupplementTest& t, OConstanteSupplement& f) {
             t.db->exec("DELETE FROM VREL_CONSTANTE_SUPPLEMENT WHERE FANN_KEY = ?", {t.faculty.anneeCourante});
             // Makes the window notice that the row is gone. Without this refresh the save would
             // get as far as the question and fail later, as in the test of the application's
             // hold.
             f.rafraichirElements();
             f.champ("oconstTitre")->setText("Titre");
         },
         "IMPOSSIBLE...", "Il n'y a rien dans la selection !", false},
    };
    auto& f = ouvrir();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        f.rafraichirElements();
        // Every case carries a change worth saving, so an empty text table shows that the refusal
        // held it back and not that there was nothing to write.
        f.champ("oconstTitre")->setText("Titre");
        c.preparer(*this, f);
        if (c.confirmer)
            alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate);
        alerts.expect(c.titre, c.message ? QString::fromUtf8(c.message) : QString());
        f.modifierButton()->click();
        alerts.verify();
        EXPECT_EQ(compte("SELECT COUNT(*) FROM PALST_TEXTE_MULTILINGUE"), 0);
        EXPECT_TRUE(audit().isEmpty());
        EXPECT_TRUE(f.panel()->isVisible());
    }
    // "NON", the default, sends nothing either.
    db->insertRow("VrelConstanteSupplement", {{"fannKey", faculty.anneeCourante}, {"csupOption1", 0}, {"csupOption2", 1}, {"csupOption3", 0}, {"csupOption4", 0}});
    f.rafraichirElements();
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Default);
    f.modifierButton()->click();
    alerts.verify();
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PALST_TEXTE_MULTILINGUE"), 0);
    // Units without code and no elements: accepted.
    choisir(f.paysCombo(), "FR");
    // With option 3 at 0, the value 2 in option 4 is accepted, whereas the first case had option 3
    // at 1 and was refused.
    option(f, 3, 0);
    option(f, 4, 2);
    enregistrer(f);
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT CSUP_OPTION3, CSUP_OPTION4 FROM VREL_CONSTANTE_SUPPLEMENT WHERE FANN_KEY = ?", {faculty.anneeCourante}).value(0),
              (QVariantList{0, 2}));
    f.panel()->close();
}

// Checks the hold through isTVEnabled(), false while the window is open, and tientApplication(),
// the window's own view of it. Both must change together at each closing.
TEST_F(OConstanteSupplementTest, TheApplicationIsHeldWhileOpenAndGivenBackHoweverItCloses)
{
    demarrer();
    const std::pair<const char*, std::function<void(QWidget*)>> facons[] = {
        {"close box", [](QWidget* w) { w->close(); }},
        {"hidden", [](QWidget* w) { w->hide(); }},
    };
    // Both ways run in one application, so the second pass also shows that the window can be
    // opened again after the first closing.
    for (const auto& [nom, fermer] : facons) {
        SCOPED_TRACE(nom);
        auto& f = ouvrir();
        EXPECT_FALSE(app->isTVEnabled());
        EXPECT_TRUE(f.tientApplication());
        // A second tag while it is open: ignored, the hold stays.
        app->loadOutils(15);
        EXPECT_FALSE(app->isTVEnabled());
        fermer(f.panel());
        EXPECT_FALSE(f.panel()->isVisible());
        EXPECT_TRUE(app->isTVEnabled());
        EXPECT_FALSE(f.tientApplication());
    }
    // A failed save leaves it open and holding; its close still gives the application back.
    auto& f = ouvrir();
    // The window is not refreshed, so it still believes it has a row. The save passes the question
    // and fails while writing, which is the failure wanted here.
    db->exec("DELETE FROM VREL_CONSTANTE_SUPPLEMENT WHERE FANN_KEY = ?", {faculty.anneeCourante});
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    f.modifierButton()->click();
    alerts.verify();
    EXPECT_FALSE(app->isTVEnabled());
    f.panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

// The refusal must come before the hold is taken, or the application would stay disabled with no
// window to close.
TEST_F(OConstanteSupplementTest, WithoutTheRightNothingOpens)
{
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_HABILITATION'");
    demarrer();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    app->loadOutils(15);
    alerts.verify();
    EXPECT_FALSE(fenetre().panel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OConstanteSupplementTest, TheSettingsAndTheirAuditEntryAreOneTransaction)
{
    auto& f = ouvrir();
    // Makes the audit insert fail after the save has begun. A TEMP trigger belongs to the SQLite
    // connection that created it, so it acts on this test's database connection and disappears
    // with it.
    db->exec("CREATE TEMP TRIGGER audit_refuse BEFORE INSERT ON VREL_DROIT_MOUCHARD BEGIN SELECT RAISE(ABORT, 'ORA-20999: audit indisponible'); END");
    f.champ("oconstTitre")->setText("Titre");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    f.modifierButton()->click();
    alerts.verify();
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PALST_TEXTE_MULTILINGUE"), 0) << "no settings without their audit entry";
    // Other parts of the application must not be told of a change that was rolled back.
    EXPECT_TRUE(notant->diffusions.isEmpty());
    f.panel()->close();
}

} // namespace
