// The diploma supplements window on the computing licence: rubric texts saved per track, country
// and language and read back, the section titles of the year's settings, typed texts kept or
// dropped by the user's answer when the track, country or language changes, the save refused
// without a country or a language; the helps' proposals (disciplines, partners listed once, the
// track line), their panels given back however they close; the grade bands' panel: counts, spread,
// percentages that do not total 100, and replacing that copies only the ranges.
#include "ConstantesFixture.h"

#include "ControlHelpers.h"
#include "ODiplomeSupplements.h"
#include "OGestionDiplomes.h"
#include "Outils.h"
#include "ui/Matrix.h"
#include "ui/ModalSession.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using ui::AlertAnswer;

namespace {

// The application with an ear on its broadcasts: it notes the tables announced to the tools and
// then lets the normal broadcast go on, so the windows still react as usual.
class SuperviseurDiffusant : public Superviseur {
public:
    using Superviseur::Superviseur;
    QStringList diffusions;

protected:
    void transmettre(Destinataire d, const QString& table) override
    {
        // Other recipients are passed through without a trace, so one save counts once in the list
        // even if it is announced to several.
        if (d == Destinataire::Outils)
            diffusions << table;
        Superviseur::transmettre(d, table);
    }
};

const QString kQuestion = QStringLiteral("Les textes saisis ne sont pas enregistres : les abandonner ?");

// Prepares the year's settings, countries, languages and percentages that the window reads, and
// wraps its dialogs. Rows that a test adds itself, such as a second track, go in before ouvrir(),
// because the window fills its lists when it opens.
class ODiplomeSupplementsTest : public ConstantesFixture {
public:
    void SetUp() override
    {
        // The base class comes first: the rows below need its database and the faculty's keys.
        ConstantesFixture::SetUp();
        ODiplomeSupplements::enregistrer();
        an = faculty.anneeCourante;
        // The label and the term of this title are read back, in that order, by the help for
        // rubric 3-1.
        db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitTerme", "Licence"},
                                             {"ftitLibelle", "Informatique premier niveau"}});
        db->insertRow("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
        db->insertRow("PalstPays", {{"cPays", "GB"}, {"llPays", "Royaume-Uni"}});
        // Germany gets no language below; it serves only as the country of the partner's address.
        db->insertRow("PalstPays", {{"cPays", "DE"}, {"llPays", "Allemagne"}});
        // France has two languages so that a change of language can be tested without a change of
        // country.
        const char* langues[][3] = {{"FR", "FR", "Français"}, {"FR", "BR", "Breton"}, {"GB", "EN", "Anglais"}};
        for (const auto& l : langues)
            db->insertRow("PalstRepartPaysLangue", {{"cPays", l[0]}, {"cLangue", l[1]}, {"llLangue", QString::fromUtf8(l[2])}});
        // Clears the existing settings so that the row inserted next is the only one for the year.
        db->exec("DELETE FROM VREL_CONSTANTE_SUPPLEMENT");
        // The title columns hold numbers of texts, not the texts: 900 and 901 point to the
        // multilingual rows inserted next. Those exist in French only, so the same titles come out
        // blank in English.
        db->insertRow("VrelConstanteSupplement", {{"fannKey", an}, {"csupOption1", 1}, {"csupOption2", 0}, {"csupOption3", 2}, {"csupOption4", 0},
                                                  {"csup21Titre", 900}, {"csup4Titre", 901}});
        db->insertRow("PalstTexteMultilingue", {{"tmuOrdre", 900}, {"cPays", "FR"}, {"cLangue", "FR"}, {"tmuTexte", "Nom du diplome"}});
        db->insertRow("PalstTexteMultilingue", {{"tmuOrdre", 901}, {"cPays", "FR"}, {"cLangue", "FR"}, {"tmuTexte", "Contenu et resultats"}});
        // The five shares total 100 (10 + 25 + 30 + 25 + 10), without which the grade bands' panel
        // refuses to compute.
        const char* pourcentages[] = {"10", "25", "30", "25", "10"};
        for (int b = 0; b < 5; ++b)
            parametre(QStringLiteral("VREL_SUPPLEMENT_TABLEAU_%1").arg(QLatin1Char("ABCDE"[b])), pourcentages[b]);
        parametre("VREL_SUPPLEMENT_TITRE", "Pour le President");
    }
    SuperviseurDiffusant& demarrer()
    {
        auto s = std::make_unique<SuperviseurDiffusant>(testing_support::testEnvironment(dir.path(), db.get()));
        // The address is taken before the pointer is moved into app, which owns the object from
        // then on. diffusant must not be used once app has been reset or replaced.
        diffusant = s.get();
        app = std::move(s);
        EXPECT_TRUE(app->openAdaptor());
        return *diffusant;
    }
    ODiplomeSupplements& fenetre()
    {
        return *qobject_cast<ODiplomeSupplements*>(app->toOutils()->manager("OGestionDiplomes")->fenetre("ODiplomeSupplements"));
    }
    ODiplomeSupplements& ouvrir()
    {
        // Only the first call starts the application. A later one in the same test reopens the
        // window in the same application, which is how the tests check what survives a close.
        if (!app)
            demarrer();
        choisir(1).loadOutils(703);
        EXPECT_TRUE(fenetre().panel()->isVisible());
        return fenetre();
    }
    // A track needs a placement at the level's second semester to be offered by the window, hence
    // the two rows. The key returned is the one that texte() takes.
    qlonglong parcours(const char* code, const char* libelle)
    {
        const qlonglong p = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", code}, {"mparLibelle", libelle},
                                                                  {"mparValidite", "O"}})
                                .toLongLong();
        db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", p}, {"msemKey", s2}, {"fannKey", an}});
        return p;
    }
    // Chooses the first entry that starts with the given text: a code such as "GB" is enough, or
    // the full text for a track.
    static void choisirItem(QComboBox* c, const QString& debut)
    {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(debut)) {
                // Setting the index from code does not make Qt send activated(), which is sent
                // only for a user's choice, so it is emitted by hand. The return matters too: the
                // window may refill the list in response, and the loop must not go on over it.
                c->setCurrentIndex(i);
                emit c->activated(i);
                return;
            }
        // Marks the test as failed and lets it continue with the choice unchanged, so the later
        // failures are best read after this one.
        ADD_FAILURE() << "no item " << debut.toStdString();
    }
    void enregistrer(ODiplomeSupplements& f, const QString& code)
    {
        // Here Alternate is the answer that saves; Default cancels, as the refusal test shows. The
        // code names the track, then the country and the language.
        alerts.expect("MODIFICATION", QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(code), AlertAnswer::Alternate);
        f.modifierButton()->click();
        alerts.verify();
    }
    // The text saved for a rubric of a track, in a country and language.
    QString texte(qlonglong par, const char* colonne, const char* pays, const char* langue)
    {
        // The track's row holds only a text number per rubric, and the country and language pick
        // the wording under that number. The column name is pasted into the query because a name
        // cannot be bound; the values are bound.
        const auto r = db->rows(QString("SELECT t.TMU_TEXTE FROM VREL_FORMATION_SUPPLEMENT s JOIN PALST_TEXTE_MULTILINGUE t ON t.TMU_ORDRE = s.%1 "
                                        "WHERE s.FSPN_KEY = ? AND s.FHAB_NIVEAU = 1 AND s.MPAR_KEY = ? AND s.FANN_KEY = ? AND t.C_PAYS = ? AND t.C_LANGUE = ?")
                                    .arg(colonne),
                                {faculty.speLicenceInfo, par, an, pays, langue});
        // The marker tells a rubric with nothing saved apart from one saved with a blank text.
        return r.isEmpty() ? QString("<none>") : r.first().first().toString();
    }
    // Clicks a help button; while its panel runs, notes the proposal and clicks the panel's button
    // (none: the panel is closed by its close box).
    QString aide(ODiplomeSupplements& f, const QString& bouton, const char* reponse)
    {
        QString propose;
        bool vu = false;
        // The click on the help button does not return while its panel runs, so the answer has to
        // be queued beforehand. The timer fires inside the panel's own event loop.
        QTimer::singleShot(0, [&] {
            // Without a running panel the callback gives up and vu stays false, which the check
            // after the click reports. Otherwise it would press a button of a panel that is not
            // there.
            if (!ui::ModalSessions::instance().isRunningModal())
                return;
            vu = true;
            propose = f.aideTV()->toPlainText();
            // The proposal has been copied by now, so it does not matter what the window does with
            // the panel's text when it closes.
            if (reponse)
                f.bouton(QLatin1String(reponse))->click();
            else
                ui::ModalSessions::instance().modalWindow()->close();
        });
        f.bouton(bouton)->click();
        EXPECT_TRUE(vu) << "no panel for " << bouton.toStdString();
        // Checked after each way of closing: a session left running would keep the rest of the
        // window blocked.
        EXPECT_FALSE(ui::ModalSessions::instance().isRunningModal());
        EXPECT_FALSE(f.aidePanel()->isVisible());
        return propose;
    }
    // Makes a student of the second semester with a result for the title. The default mention
    // counts as a graduate in the bands' panel; the test passes another one, with no average, for
    // a student who failed.
    qlonglong diplome(int numero, const QVariant& moyenne, const char* mention = "RP")
    {
        const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", an}, {"adrNom", "NOM"}, {"adrPrenom", "Jean"},
                                                                      {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}, {"fgraCode", "L"}})
                                .toLongLong();
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs2}, {"fannKey", an}});
        db->insertRow("VrelBilanTitre", {{"idiplNumero", i}, {"btitMention1", mention}, {"btitNote1", moyenne}, {"btitEtat", 1}});
        return i;
    }
    // Reads one column of the bands' panel from A to E. Column 1 is the range of marks, 2 the
    // percentage, 3 the share of graduates it gives and 4 the whole number kept.
    QStringList panneau(ODiplomeSupplements& f, int champ)
    {
        QStringList l;
        for (char b : QByteArray("ABCDE"))
            l << f.aideChamp(QStringLiteral("oaideTF44%1%2").arg(QLatin1Char(b)).arg(champ))->text();
        return l;
    }

    int an = 0;
    // Not an owner: it points into app and is null until demarrer() has run.
    SuperviseurDiffusant* diffusant = nullptr;
};

// Follows texts through every key they are stored under. One row per track carries the text
// numbers, and the languages share those numbers, so the test checks after each save that the
// other language or the other track has kept its own wording.
TEST_F(ODiplomeSupplementsTest, TextsSavedPerTrackCountryAndLanguageAndReadBack)
{
    const qlonglong reseaux = parcours("RES", "Parcours reseaux");
    ODiplomeSupplements& f = ouvrir();
    EXPECT_FALSE(app->isTVEnabled()) << "the application is held";
    EXPECT_EQ(f.parcoursCombo()->count(), 2);
    EXPECT_EQ(f.parcoursCombo()->currentText(), QString("%1 ---> %2 ---> %3 ---> Parcours general").arg(mrs2).arg(s2).arg(general));
    EXPECT_EQ(f.langueCombo()->currentText(), QString::fromUtf8("FR ---> Français"));
    EXPECT_EQ(f.champ("oconstTitre21")->text(), "Nom du diplome") << "the settings' titles";
    // A single number, 901, serves both parts of section 4, so the two fields show the same title.
    EXPECT_EQ(f.champ("oconstTitre4_01")->text(), "Contenu et resultats");
    EXPECT_EQ(f.champ("oconstTitre4_02")->text(), "Contenu et resultats");
    // A missing title or text shows as one space, not as an empty string; the later checks for " "
    // rest on this.
    EXPECT_EQ(f.champ("oconstTitre22")->text(), " ");
    // The settings give 2 for the third option, and this is the label it selects.
    EXPECT_EQ(f.optionMatrix(3)->selectedCell()->text(), "U.E. sans code") << "the year's default options";
    EXPECT_EQ(f.champ("oconstTF44C2")->text(), "30") << "the parameters' percentages";
    EXPECT_EQ(f.champ("responsabiliteField")->text(), "Pour le President");
    EXPECT_TRUE(f.validerButton()->isEnabled()) << "the generation is there";
    // Saving must be possible before any row exists for the track, or the first text could never
    // be entered.
    EXPECT_TRUE(f.modifierButton()->isEnabled()) << "the first save makes the track's row";
    EXPECT_EQ(f.texteView("oconstTV21")->toPlainText(), " ");
    for (QComboBox* c : {f.parcoursCombo(), f.paysCombo(), f.langueCombo()})
        EXPECT_FALSE(c->isEditable()) << "nothing typed becomes an item";

    f.texteView("oconstTV21")->setPlainText(QString::fromUtf8("Licence Informatique, parcours général"));
    f.texteView("oconstTV8")->setPlainText("Systeme LMD");
    // A range typed in a field is saved like the long texts, through a text number of its own.
    f.champ("oconstTF44A1")->setText("16.00 - 18.50");
    enregistrer(f, QString::fromUtf8("Parcours general - France, Français"));
    EXPECT_EQ(texte(general, "FSUP21", "FR", "FR"), QString::fromUtf8("Licence Informatique, parcours général"));
    EXPECT_EQ(texte(general, "FSUP81", "FR", "FR"), "Systeme LMD");
    EXPECT_EQ(texte(general, "FSUP44_A1", "FR", "FR"), "16.00 - 18.50");
    // Only what was typed is written: another user's rubrics are not written back.
    EXPECT_EQ(texte(general, "FSUP44_C2", "FR", "FR"), "<none>") << "the parameters' percentage, shown, not typed";
    EXPECT_EQ(texte(general, "FSUP22", "FR", "FR"), "<none>");
    EXPECT_EQ(texte(general, "FSUP44_B1", "FR", "FR"), "<none>");
    // One save leaves a single audit line for the three rubrics, its key made of speciality, track
    // and year.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_SUPPLEMENT", QString("%1-%2-%3").arg(faculty.speLicenceInfo).arg(general).arg(an)}}));
    EXPECT_EQ(diffusant->diffusions, QStringList{"VREL_FORMATION_SUPPLEMENT"});
    // The save has to clear the mark of typed texts, otherwise the change of country just below
    // would raise a question that no alert was queued for.
    EXPECT_FALSE(f.textesModifies());

    // In English: nothing yet, then its own text under the same numbers.
    choisirItem(f.paysCombo(), "GB");
    // Changing the country refills the languages and selects one, so the rubrics are read again
    // for both at once.
    EXPECT_EQ(f.langueCombo()->currentText(), "EN ---> Anglais");
    EXPECT_EQ(f.texteView("oconstTV21")->toPlainText(), " ");
    EXPECT_EQ(f.champ("oconstTitre21")->text(), " ") << "no English title";
    f.texteView("oconstTV21")->setPlainText("Bachelor of Computer Science");
    enregistrer(f, "Parcours general - Royaume-Uni, Anglais");
    EXPECT_EQ(texte(general, "FSUP21", "GB", "EN"), "Bachelor of Computer Science");
    EXPECT_EQ(texte(general, "FSUP21", "FR", "FR"), QString::fromUtf8("Licence Informatique, parcours général"));
    // Two languages have been saved and there is still one row: the second save reused the numbers
    // and added wording only.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_FORMATION_SUPPLEMENT").value(0).value(0).toInt(), 1);

    // The other track has texts of its own.
    choisirItem(f.parcoursCombo(), f.parcoursCombo()->itemText(1));
    // The entry's parts are counted from 0: placement, semester, then the track's key at 2.
    EXPECT_EQ(ControlHelpers::recupererValeur(2, f.parcoursCombo()).toLongLong(), reseaux);
    EXPECT_EQ(f.texteView("oconstTV21")->toPlainText(), " ");
    f.texteView("oconstTV21")->setPlainText("Networks");
    enregistrer(f, "Parcours reseaux - Royaume-Uni, Anglais");
    EXPECT_EQ(texte(reseaux, "FSUP21", "GB", "EN"), "Networks");
    EXPECT_EQ(texte(general, "FSUP21", "GB", "EN"), "Bachelor of Computer Science");

    // Closed and opened again, in French: the first track's texts.
    f.panel()->close();
    EXPECT_TRUE(app->isTVEnabled()) << "the application comes back";
    ouvrir();
    // The country is chosen explicitly, so the check does not depend on what the window remembers
    // from before it was closed.
    choisirItem(f.paysCombo(), "FR");
    EXPECT_EQ(f.texteView("oconstTV21")->toPlainText(), QString::fromUtf8("Licence Informatique, parcours général"));
    EXPECT_EQ(f.champ("oconstTF44A1")->text(), "16.00 - 18.50");

    // Without the year's settings: titles "???" and no save.
    db->exec("DELETE FROM VREL_CONSTANTE_SUPPLEMENT");
    // The window is already open, so it has to notice the missing settings on a refresh. It then
    // lets go of the track (key 0), and saving is disabled.
    f.rafraichirElements();
    EXPECT_EQ(f.champ("oconstTitre21")->text(), "???");
    EXPECT_EQ(f.myParcours, 0);
    EXPECT_FALSE(f.modifierButton()->isEnabled());
    f.panel()->close();
    alerts.verify();
}

// A change of track, country or language with texts typed asks first: "NON" keeps the previous
// choice and the texts, "OUI" drops them. Without typed texts nothing is asked.
TEST_F(ODiplomeSupplementsTest, TypedTextsKeptOrDroppedByTheAnswer)
{
    parcours("RES", "Parcours reseaux");
    ODiplomeSupplements& f = ouvrir();
    // The targets are prefixes for choisirItem(): the whole entry for the track, a code for the
    // country and the language.
    struct Cas {
        const char* nom;
        QComboBox* combo;
        QString vers;
    } cas[] = {{"track", f.parcoursCombo(), f.parcoursCombo()->itemText(1)}, {"country", f.paysCombo(), "GB"}, {"language", f.langueCombo(), "BR"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // Puts the window back on France and the first track, because the previous case ended on
        // its own target. Nothing is typed at this point, so neither change asks a question.
        choisirItem(f.paysCombo(), "FR");
        choisirItem(f.parcoursCombo(), f.parcoursCombo()->itemText(0));
        ASSERT_FALSE(f.textesModifies());
        const QString avant = c.combo->currentText();
        f.texteView("oconstTV33")->setPlainText("Brouillon");
        EXPECT_TRUE(f.textesModifies());

        // Default is the answer that keeps the texts here, and Alternate the one that drops them.
        alerts.expect("ATTENTION", kQuestion, AlertAnswer::Default);
        choisirItem(c.combo, c.vers);
        alerts.verify();
        // choisirItem() has already moved the list to the new entry, so the window has to put the
        // old one back itself.
        EXPECT_EQ(c.combo->currentText(), avant) << "NON keeps the previous choice";
        EXPECT_EQ(f.texteView("oconstTV33")->toPlainText(), "Brouillon");
        // For a refused change of country the languages matter as well: they must still be those
        // of France, with the same one selected.
        EXPECT_EQ(f.langueCombo()->currentText(), QString::fromUtf8("FR ---> Français"));

        alerts.expect("ATTENTION", kQuestion, AlertAnswer::Alternate);
        choisirItem(c.combo, c.vers);
        alerts.verify();
        EXPECT_TRUE(c.combo->currentText().startsWith(c.vers));
        EXPECT_EQ(f.texteView("oconstTV33")->toPlainText(), " ") << "OUI drops them";
        EXPECT_FALSE(f.textesModifies());
    }
    // Nothing typed, nothing asked.
    choisirItem(f.paysCombo(), "FR");
    // A plain change of language after the loop, with nothing typed: a question here would be an
    // alert nobody expected.
    choisirItem(f.langueCombo(), "BR");
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_FORMATION_SUPPLEMENT").value(0).value(0).toInt(), 0);
    f.panel()->close();
}

// Covers the ways a save ends without writing: no country or language, a confirmation answered no,
// and a text that is too long. Each must leave the supplements table empty, and the missing
// choices must be reported before any confirmation.
TEST_F(ODiplomeSupplementsTest, SaveRefusedWithoutCountryOrLanguageBeforeAnyQuestion)
{
    // Has no language row, so choosing it leaves the language list without a choice. It is added
    // before the window opens in order to be listed.
    db->insertRow("PalstPays", {{"cPays", "XX"}, {"llPays", "Xanadu"}});
    ODiplomeSupplements& f = ouvrir();
    struct Cas {
        const char* nom;
        std::function<void()> preparer;
        const char* message;
    } cas[] = {
        {"a country without language", [&] { choisirItem(f.paysCombo(), "XX"); }, "Il faut choisir une LANGUE !"},
        {"no language", [&] { f.langueCombo()->setCurrentIndex(-1); }, "Il faut choisir une LANGUE !"},
        {"no country", [&] { f.paysCombo()->setCurrentIndex(-1); }, "Il faut choisir un PAYS !"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // From the second case on, the text left by the previous one is still there, so this
        // change raises the question about unsaved texts. Its answer was queued at the end of the
        // previous turn.
        choisirItem(f.paysCombo(), "FR");
        c.preparer();
        // Typed after the preparation: for the country without a language, a text typed earlier
        // would raise the question during the change itself.
        f.texteView("oconstTV21")->setPlainText("Texte");
        alerts.expect("Attention...", c.message);
        f.modifierButton()->click();
        alerts.verify();
        EXPECT_EQ(f.texteView("oconstTV21")->toPlainText(), "Texte") << "the typed text stays";
        // Answers the question of the next turn, not of this one; the one queued by the last case
        // is used up by the return to France after the loop.
        alerts.expect("ATTENTION", kQuestion, AlertAnswer::Alternate);
    }
    choisirItem(f.paysCombo(), "FR");
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_FORMATION_SUPPLEMENT").value(0).value(0).toInt(), 0);
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_TRUE(diffusant->diffusions.isEmpty());
    // "NON" to the question writes nothing either.
    f.texteView("oconstTV21")->setPlainText("Texte");
    alerts.expect("MODIFICATION", {}, AlertAnswer::Default);
    f.modifierButton()->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_FORMATION_SUPPLEMENT").value(0).value(0).toInt(), 0);
    // A text too long for the texts' table is refused before anything is written.
    f.texteView("oconstTV21")->setPlainText(QString(4001, 'x'));
    // The confirmation still comes first, and the refusal follows the yes. The count below shows
    // that not even the track's row was made.
    alerts.expect("MODIFICATION", {}, AlertAnswer::Alternate);
    alerts.expect("Attention...");
    f.modifierButton()->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_FORMATION_SUPPLEMENT").value(0).value(0).toInt(), 0);
    f.panel()->close();
}

// Each help builds a proposal from the curriculum's tables, and the panel's buttons decide what
// becomes of it: replace the rubric, append to it, or leave it alone. Every way out goes through
// aide(), which also checks that the window is given back.
TEST_F(ODiplomeSupplementsTest, HelpsProposeFromTheCurriculum)
{
    // Disciplines: two majors and a minor.
    for (const char* d : {"ZINF", "ZMAT", "ZPHY"})
        db->insertRow("VrelFormationDiscipline", {{"fdscCode", d}, {"fdscLibelle", QString(d).mid(1)}});
    // The minor is inserted first, so a proposal that simply followed the order of the rows would
    // not start with the majors.
    db->insertRow("VrelFormationDisciplinaire", {{"fdipCode", "LINF"}, {"fdscCode", "ZPHY"}, {"fdsaMajeure", "N"}});
    db->insertRow("VrelFormationDisciplinaire", {{"fdipCode", "LINF"}, {"fdscCode", "ZINF"}, {"fdsaMajeure", "O"}});
    db->insertRow("VrelFormationDisciplinaire", {{"fdipCode", "LINF"}, {"fdscCode", "ZMAT"}, {"fdsaMajeure", "O"}});
    // The establishment and one partner named on two rows.
    db->exec("UPDATE VREL_FORMATION_DIPLOME SET ETAB_CODE = '0590001A' WHERE FDIP_CODE = 'LINF'");
    const qlonglong ici = db->insertRow("PalstAdresse", {{"ville", "Norde"}, {"cPays", "FR"}}).toLongLong();
    const qlonglong berlin = db->insertRow("PalstAdresse", {{"ville", "Berlin"}, {"cPays", "DE"}}).toLongLong();
    db->insertRow("VrelConstanteLocalisation", {{"etabCode", "0590001A"}, {"clocLibelle", "Universite de Norde"}, {"clocStatut", "Public"}, {"adrOrdre", ici}});
    // The partner has no establishment code; the two rows below reach it by its key, both as the
    // degree-holding establishment.
    const qlonglong fu = db->insertRow("VrelConstanteLocalisation", {{"clocLibelle", "Freie Universitaet"}, {"clocStatut", "Oeffentlich"}, {"adrOrdre", berlin}})
                             .toLongLong();
    for (int i = 0; i < 2; ++i)
        db->insertRow("VrelFormationCohabilitation", {{"fdipCode", "LINF"}, {"clocKey", fu}, {"fcohType", "C"}, {"fcohPorteur", "O"}});

    ODiplomeSupplements& f = ouvrir();
    // Both orders of the two majors are accepted, since nothing fixes it; the minors' line must
    // come second in either case.
    const QString disciplines = aide(f, "aideRubrique2_2", "aideRemplacer");
    EXPECT_TRUE(disciplines == "Discipline(s) majeure(s) : INF, MAT\nDiscipline(s) mineure(s) : PHY" ||
                disciplines == "Discipline(s) majeure(s) : MAT, INF\nDiscipline(s) mineure(s) : PHY")
        << disciplines.toStdString();
    EXPECT_EQ(f.texteView("oconstTV22")->toPlainText(), disciplines) << "replaced";
    EXPECT_TRUE(f.textesModifies());

    EXPECT_EQ(aide(f, "aideRubrique2_4", "aideQuitter"),
              "Universite de Norde (France)\nPublic\nFreie Universitaet (Allemagne) (Cohabilitation - Etablissement Porteur)\nOeffentlich");
    EXPECT_EQ(f.texteView("oconstTV24")->toPlainText(), " ") << "left as it was";
    // The same establishment as in rubric 2-4, but without the partner.
    EXPECT_EQ(aide(f, "aideRubrique2_3", "aideQuitter"), "Universite de Norde (France)\nPublic");

    // A single track: no track line; appended to what is there.
    f.texteView("oconstTV43")->setPlainText("Programme");
    EXPECT_EQ(aide(f, "aideRubrique4_3", "aideAjouter"), "");
    // Appending adds a line break and then the proposal. The proposal is empty here, so only the
    // break is added to "Programme".
    EXPECT_EQ(f.texteView("oconstTV43")->toPlainText(), "Programme\n");

    // The level's title, and a proposal from a view.
    EXPECT_EQ(aide(f, "aideRubrique3_1", "aideQuitter"), "Informatique premier niveau Licence");
    EXPECT_EQ(aide(f, "aideRubrique2_1", "aideQuitter"), "Licence Informatique - Informatique generale");

    // Closed by its close box, the panel gives the window back and changes nothing.
    EXPECT_EQ(aide(f, "aideRubrique2_3", nullptr), "Universite de Norde (France)\nPublic");
    EXPECT_EQ(f.texteView("oconstTV23")->toPlainText(), " ");
    // Closing the panel ends only the panel: the window behind it still holds the application.
    EXPECT_TRUE(f.tientApplication());

    f.panel()->close();
    alerts.verify();

    // Two tracks: the chosen one is named.
    parcours("RES", "Parcours reseaux");
    // The second track was added after the window had closed, so this opening has to read the list
    // of tracks again.
    ODiplomeSupplements& g = ouvrir();
    // The two line breaks at the front are part of the proposal and set the track's line apart
    // from whatever it is appended to.
    EXPECT_EQ(aide(g, "aideRubrique4_3", "aideQuitter"), "\n\nInscription au parcours : Parcours general");
    g.panel()->close();
}

// Missing first rows (the user's rights row of the diploma year, the installation's language)
// give an empty proposal.
TEST_F(ODiplomeSupplementsTest, MissingFirstRowsGiveAnEmptyProposal)
{
    ODiplomeSupplements& f = ouvrir();
    EXPECT_EQ(aide(f, "aideRubrique2_5", "aideQuitter"), QString::fromUtf8("Français"));
    db->exec("DELETE FROM PALST_REPART_PAYS_LANGUE WHERE C_LANGUE = 'FR'");
    // The rows were deleted with SQL behind the application's back. Without this, the records
    // already loaded could still answer and the missing row would go unseen.
    app->superEditingContext()->invalidateAll();
    EXPECT_EQ(aide(f, "aideRubrique2_5", "aideQuitter"), "") << "no row for the installation's language";
    db->exec("DELETE FROM VREL_DROIT_DIPLOME");
    app->superEditingContext()->invalidateAll();
    // The level's title is still in the database; without the user's rights row the help does not
    // reach it.
    EXPECT_EQ(aide(f, "aideRubrique3_1", "aideQuitter"), "");
    f.panel()->close();
}

// Five graduates with distinct averages make the bands easy to follow by hand. The panel counts
// registrations and graduates, spreads the graduates over the bands by percentage, gives each band
// the lowest and highest average it received, and copies only those ranges back to the window.
TEST_F(ODiplomeSupplementsTest, NotationPanelCountsSpreadsAndReplacesOnlyTheRanges)
{
    const double moyennes[] = {15.5, 14, 13.25, 12, 11};
    for (int i = 0; i < 5; ++i)
        diplome(50001 + i, moyennes[i]);
    diplome(50010, QVariant(), "Aj");  // failed: not a graduate
    inscrireAuSemestre1(*db, faculty, 50020, "AUTRE"); // another semester
    // Two registrations that differ by their exemption, and just one of them is counted: 5
    // graduates + 1 failed + 1 = 7.
    for (const QVariant& dispense : {QVariant(0), QVariant(3)}) {
        const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 50030}, {"fannKey", an}, {"fspnKey", faculty.speLicenceInfo},
                                                                      {"idiplAnneeSuivie", 1}})
                                .toLongLong();
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs2}, {"fannKey", an}, {"imrsemDispense", dispense}});
    }
    ODiplomeSupplements& f = ouvrir();
    // A range already typed, to be overwritten, and a text beside it that the replacement must
    // leave alone.
    f.champ("oconstTF44A1")->setText("avant");
    f.texteView("oconstTV44")->setPlainText("Echelle");

    bool vu = false;
    QTimer::singleShot(0, [&] {
        vu = true;
        EXPECT_EQ(f.notationPanel()->windowTitle(), "Aide pour la rubrique 4-4 (Notation)");
        EXPECT_EQ(f.aideChamp("oaideTF44Inscrits")->text(), "7") << "five graduates, the failed one, one without exemption";
        EXPECT_EQ(f.aideChamp("oaideTF44Diplomes")->text(), "5");
        EXPECT_EQ(panneau(f, 2), (QStringList{"10", "25", "30", "25", "10"}));
        // Each share is the percentage of the five graduates: 5 x 10 % = 0.50, 5 x 25 % = 1.25 and
        // 5 x 30 % = 1.50.
        EXPECT_EQ(panneau(f, 3), (QStringList{"0.50", "1.25", "1.50", "1.25", "0.50"}));
        // The shares are not whole, yet the counts must add up to the five graduates; the two ways
        // of spreading differ in where the difference goes.
        EXPECT_EQ(panneau(f, 4), (QStringList{"1", "1", "1", "1", "1"}));
        EXPECT_EQ(panneau(f, 1), (QStringList{"15.50 - 15.50", "14.00 - 14.00", "13.25 - 13.25", "12.00 - 12.00", "11.00 - 11.00"}));
        // The last band takes the drift.
        f.algoMatrix()->cells().at(1)->click();
        // Choosing the other method is followed by an explicit calculation before the figures are
        // read again.
        f.bouton("notationCalculer")->click();
        // Cutting the first four shares down gives 0, 1, 1 and 1, so two of the five graduates are
        // left for band E.
        EXPECT_EQ(panneau(f, 4), (QStringList{"0", "1", "1", "1", "2"}));
        // Averages are dealt from the highest down. Band A is empty and shows a space, 15.50 moves
        // to B, and E gets the last two, 12.00 and 11.00, written lowest first.
        EXPECT_EQ(panneau(f, 1), (QStringList{" ", "15.50 - 15.50", "14.00 - 14.00", "13.25 - 13.25", "11.00 - 12.00"}));
        f.bouton("notationRemplacer")->click();
    });
    f.bouton("aideRubrique4_4_Notation")->click();
    // The expectations above sit inside the callback, so if it never ran they would all pass
    // unnoticed.
    ASSERT_TRUE(vu);
    EXPECT_FALSE(ui::ModalSessions::instance().isRunningModal());
    EXPECT_FALSE(f.notationPanel()->isVisible());
    QStringList ranges, pourcentages;
    for (char b : QByteArray("ABCDE")) {
        ranges << f.champ(QStringLiteral("oconstTF44") + QLatin1Char(b) + QLatin1Char('1'))->text();
        pourcentages << f.champ(QStringLiteral("oconstTF44") + QLatin1Char(b) + QLatin1Char('2'))->text();
    }
    // Band A had "avant" and now holds the panel's blank: an empty band overwrites what was typed
    // rather than leaving a stale range.
    EXPECT_EQ(ranges, (QStringList{" ", "15.50 - 15.50", "14.00 - 14.00", "13.25 - 13.25", "11.00 - 12.00"}));
    EXPECT_EQ(pourcentages, (QStringList{"10", "25", "30", "25", "10"})) << "the percentages are the window's";
    EXPECT_EQ(f.texteView("oconstTV44")->toPlainText(), "Echelle");

    // Percentages that do not total 100 are said and nothing is computed.
    for (const char* c : {"29", "31"}) {
        SCOPED_TRACE(c);
        // The panel takes the percentages from the window's fields, not from the parameters. With
        // 30 replaced, the total is 99 for 29 and 101 for 31, so both sides of 100 are tried.
        f.champ("oconstTF44C2")->setText(c);
        alerts.expect("Attention...", "Les pourcentages des bandes doivent totaliser 100 !");
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(panneau(f, 4), (QStringList{"", "", "", "", ""}));
            EXPECT_EQ(panneau(f, 1), (QStringList{" ", " ", " ", " ", " "}));
            // The panel opens even after the alert, and the click on the help button returns only
            // once it has been closed.
            f.notationPanel()->close();
        });
        f.bouton("aideRubrique4_4_Notation")->click();
        alerts.verify();
        EXPECT_FALSE(ui::ModalSessions::instance().isRunningModal());
    }
    // The last character is the letter O, not a zero, so the field is not a number and gets its
    // own message instead of the one about the total.
    f.champ("oconstTF44C2")->setText("3O");
    alerts.expect("Attention...", "Les pourcentages des bandes doivent etre des nombres !");
    QTimer::singleShot(0, [&] { f.bouton("notationQuitter")->click(); });
    f.bouton("aideRubrique4_4_Notation")->click();
    alerts.verify();
    f.panel()->close();
}

} // namespace
