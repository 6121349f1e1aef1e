// The access diploma's documents on the small faculty, its computing licence as option A and its
// computing master as option B: the convocations and the jury window's five documents of each
// option printed and read back, the rows of one run kept from another's, and each refusal said.
#include "Diplomes.h"
#include "FacultyApp.h"
#include "KVADataBusOC.h"
#include "OEditionDaeu.h"
#include "Outils.h"
#include "ResultatsLangues.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "ui/RecordingWorkspace.h"

#include <QProcess>
#include <QPushButton>

namespace {

// Fixture that goes from database rows to printed text. SetUp() writes the data and parameters,
// demarrer() starts the application on them, choisirAnnee() picks the diploma year that decides
// the option, and texteDe() turns what an action printed into searchable text. A test that changes
// a parameter afterwards calls demarrer() and choisirAnnee() again.
class OEditionDaeuTest : public FacultyApp {
public:
    // SetUp() loads option A alone. Option B is loaded by the test that prints both options and
    // stays empty elsewhere, which the refusal test depends on.
    ResultatsLangues optionA, optionB;
    // The list of opened documents keeps growing during a test, so helpers compare its size before
    // and after an action instead of expecting it to be empty.
    ui::RecordingWorkspace documents;

    void parametre(const char* cle, const QVariant& valeur)
    {
        // Deleting first lets a test replace a value set by SetUp() without leaving two rows for
        // the same key. An invalid QVariant stops after the deletion, which is how a parameter is
        // removed.
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {QLatin1String(cle)});
        if (valeur.isValid())
            db->insertRow("Parametres", {{"paramKey", QLatin1String(cle)}, {"paramValue", valeur.toString()}});
    }
    void SetUp() override
    {
        FacultyApp::SetUp();
        optionA.charger(*db, faculty, faculty.speLicenceInfo, "DAEU");
        // These two parameters tie an option to a diploma: the licence's key makes it option A,
        // the master's key option B. Replacing one of them turns its diploma into one that is no
        // option.
        parametre("VREL_MORVA_DAEU_A", faculty.speLicenceInfo);
        parametre("VREL_MORVA_DAEU_B", faculty.speMasterInfo);
        parametre("VREL_MORVA_TITRE", "La directrice de la formation continue");
        parametre("VREL_MORVA_IDENTITE", "Mme Morva");
        parametre("VREL_MORVA_SUIVEUR_TITRE", "Le conseiller");
        parametre("VREL_MORVA_SUIVEUR_IDENTITE", "M. Suiveur");
    }
    void demarrer()
    {
        auto env = testing_support::testEnvironment(dir.path(), db.get());
        env.resourceFolders << QStringLiteral(":/resources");
        // A second call replaces the running application, so window pointers obtained from notes()
        // or convocations() before it must not be used afterwards.
        app = std::make_unique<Superviseur>(env);
        // A fatal assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_TRUE(app->openAdaptor());
    }
    void choisirAnnee(qlonglong specialite)
    {
        app->toDiplomes()->selectionnerDiplomes(int(specialite));
        auto* annees = app->toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV");
        ASSERT_TRUE(annees);
        // The row is found by its level, 1, and not by a fixed position, so the order of the table
        // doesn't matter.
        for (int r = 0; r < annees->numberOfRows(); ++r)
            if (annees->tableModel()->recordAt(r)->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau").toInt() == 1)
                annees->selectRow(r, false);
        ASSERT_TRUE(app->diplomeReference());
    }
    OEditionDaeuNotes* notes() { return qobject_cast<OEditionDaeuNotes*>(app->toOutils()->manager("OGestionEditions")->fenetre("OEditionDaeuNotes")); }
    OEditionDaeuConvocation* convocations()
    {
        return qobject_cast<OEditionDaeuConvocation*>(app->toOutils()->manager("OGestionEditions")->fenetre("OEditionDaeuConvocation"));
    }
    // The text of the document the action opened, empty when none was.
    QString texteDe(const std::function<void()>& action)
    {
        // Comparing the count tells a refused action from one that printed; without it, last()
        // would return the document of an earlier action.
        const auto avant = documents.opened().size();
        action();
        if (documents.opened().size() == avant)
            return {};
        QProcess texte;
        // The -layout option keeps the columns of the page, and the final "-" sends the text to
        // standard output, where it is read back.
        texte.start("pdftotext", {"-layout", documents.opened().last(), "-"});
        // The function returns a value, so a fatal assertion can't be used here; on a timeout the
        // failure is recorded and the text read so far is returned.
        EXPECT_TRUE(texte.waitForFinished(30000));
        return QString::fromUtf8(texte.readAllStandardOutput());
    }
    // Names come in displayed order, so comparing this list checks the sort as well as the
    // content.
    QStringList noms(orm::DisplayGroup& g)
    {
        QStringList n;
        for (const auto& r : g.displayedObjects())
            n << r->valueForKey("adrNom").toString();
        return n;
    }
};

TEST_F(OEditionDaeuTest, LesOnzeModelesImprimesEtRelus)
{
    // Option B's candidates must be in the database before its pass of the loop below, which
    // expects the same four names as for option A.
    optionB.charger(*db, faculty, faculty.speMasterInfo, "DAEU", "B");
    ASSERT_NO_FATAL_FAILURE(demarrer());
    const struct {
        qlonglong specialite;
        int option;
        const char* lettre;
        const char* ecrit;
    } options[] = {{faculty.speLicenceInfo, 0, "A", "ECRIT"}, {faculty.speMasterInfo, 1, "B", "BECRIT"}};
    for (const auto& o : options) {
        SCOPED_TRACE(o.lettre);
        ASSERT_NO_FATAL_FAILURE(choisirAnnee(o.specialite));
        // Tool 331 prints the convocations directly, without a window being left on screen,
        // whereas 332 opens the window whose buttons are clicked below.
        const QString convocation = texteDe([&] { app->loadOutils(331); });
        alerts.verify();
        for (const char* a : {"CONVOCATION", "BERNARD", "DUPONT", "MARTIN", "ZOLA", "Mme Morva", "M. Suiveur"})
            EXPECT_TRUE(convocation.contains(QLatin1String(a))) << a << "\n" << convocation.toStdString();
        EXPECT_FALSE(convocations()->attentePanel()->isVisible());

        app->loadOutils(332);
        alerts.verify();
        OEditionDaeuNotes* w = notes();
        ASSERT_TRUE(w);
        ASSERT_EQ(w->optionEnVigueur(), o.option);
        OEditionDaeuNotes::Option& opt = w->option(o.option);
        ASSERT_TRUE(opt.panel->isVisible());
        // The open window disables the tools' list until its Quitter button is clicked at the end
        // of the pass, which also lets the next option be chosen.
        EXPECT_FALSE(app->toOutils()->isTVEnabled());
        // Sorted by track, then name.
        EXPECT_EQ(noms(opt.eod), (QStringList{"BERNARD", "DUPONT", "MARTIN", "ZOLA"}));

        const QString lettre = QLatin1String(o.lettre);
        const QString pv = texteDe([&] { w->bouton(o.option, "oconstBPv")->click(); });
        for (const QString& a : QStringList{"Procès-verbal du jury - D.A.E.U. option " + lettre, QStringLiteral("DUPONT"), QStringLiteral("ZOLA"),
                                 QLatin1String(o.ecrit), QStringLiteral("12,00"), QStringLiteral("Ajourné")})
            EXPECT_TRUE(pv.contains(a)) << a.toStdString() << "\n" << pv.toStdString();
        const QString releves = texteDe([&] { w->bouton(o.option, "oconstBReleves")->click(); });
        for (const QString& a : QStringList{QString("RELEVÉ DE NOTES - D.A.E.U. option ") + lettre, QStringLiteral("Expression orale"), QStringLiteral("Le conseiller"),
                                 QStringLiteral("Mme Morva"), QStringLiteral("MARTIN")})
            EXPECT_TRUE(releves.contains(a)) << a.toStdString() << "\n" << releves.toStdString();

        // The result lists print the rows the user selected.
        opt.tbv->selectRowIndexes({1, 2}, false);
        // Rows 1 and 2 of the sorted list are DUPONT and MARTIN, so BERNARD and ZOLA, at rows 0
        // and 3, must be missing from both lists.
        for (const char* bouton : {"oconstBResultatsG", "oconstBResultatsSF"}) {
            SCOPED_TRACE(bouton);
            const QString t = texteDe([&] { w->bouton(o.option, bouton)->click(); });
            EXPECT_TRUE(t.contains("D.A.E.U. option " + lettre)) << t.toStdString();
            EXPECT_TRUE(t.contains("DUPONT") && t.contains("MARTIN")) << t.toStdString();
            EXPECT_FALSE(t.contains("BERNARD") || t.contains("ZOLA")) << t.toStdString();
        }
        // The year's element results of the option, whatever the diploma year.
        EXPECT_EQ(opt.resultatEOD.count(), 6);
        // A single element result is selected here, so the document must name BERNARD and leave
        // ZOLA out.
        opt.resultatTBV->selectRowIndexes({0}, false);
        const QString st = texteDe([&] { w->bouton(o.option, "oconstBResultatsST")->click(); });
        EXPECT_TRUE(st.contains("Résultats par E.C. du D.A.E.U. option " + lettre)) << st.toStdString();
        EXPECT_TRUE(st.contains("BERNARD") && st.contains(QLatin1String(o.ecrit))) << st.toStdString();
        EXPECT_FALSE(st.contains("ZOLA")) << st.toStdString();
        alerts.verify();

        w->bouton(o.option, "oconstBQuitter")->click();
        EXPECT_TRUE(app->toOutils()->isTVEnabled());
    }
    // Each option opens six documents: the convocations, the minutes, the transcripts, two result
    // lists and the element results. Two options make 12, so no action printed twice.
    EXPECT_EQ(documents.opened().size(), 2u * 6u);
}

TEST_F(OEditionDaeuTest, LesLignesDUneAutreSessionNeSontPasLues)
{
    ASSERT_NO_FATAL_FAILURE(demarrer());
    ASSERT_NO_FATAL_FAILURE(choisirAnnee(faculty.speLicenceInfo));
    // Another login, and another run of the same login, fill the same option's table meanwhile.
    KVADataBusOC* bus = app->superDataBus();
    // One run differs by its login, the other by its session alone, so the window has to filter on
    // both to show four names and not eight or twelve.
    for (const auto& [dlog, session] : {std::pair{QVariant(faculty.autreAgent), QString("autre")}, std::pair{QVariant(faculty.agent), QString("avant")}})
        ASSERT_TRUE(bus->executerProcedure("pLmdInsXdaeu", {{"dlogkey", dlog}, {"xsession", session}, {"fspnkey", faculty.speLicenceInfo},
                                                            {"fannkey", faculty.anneeCourante}}));
    app->loadOutils(332);
    OEditionDaeuNotes* w = notes();
    ASSERT_TRUE(w && w->option(0).panel->isVisible());
    EXPECT_EQ(noms(w->option(0).eod), (QStringList{"BERNARD", "DUPONT", "MARTIN", "ZOLA"}));
    // Three runs of four candidates each share the table: the two filled by hand and the window's
    // own.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_DAEUA").value(0).value(0).toInt(), 12);
    // Choosing the menu again while the window is open fills nothing.
    db->exec("DELETE FROM VREL_EXPORTATION_DAEUA WHERE X_SESSION = ?", {app->jetonSession()});
    app->loadOutils(332);
    // The window's own four rows were just deleted, leaving 12 - 4 = 8. A second filling would
    // bring the count back to 12.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_DAEUA").value(0).value(0).toInt(), 8);
}

TEST_F(OEditionDaeuTest, ChaqueRefusDitPourquoi)
{
    // Option B has no candidate this year.
    ASSERT_NO_FATAL_FAILURE(demarrer());
    for (int tag : {331, 332}) {
        // The expected alert is declared before the action that raises it, and verify() closes
        // each step so that an alert can't be counted for the next one.
        alerts.expect("Impossible ...", "Veuillez choisir une annee de diplome...");
        app->loadOutils(tag);
        alerts.verify();
    }
    ASSERT_NO_FATAL_FAILURE(choisirAnnee(faculty.speMasterInfo));
    alerts.expect("ERREUR", "Pas de candidat a convoquer...");
    EXPECT_TRUE(texteDe([&] { app->loadOutils(331); }).isEmpty());
    alerts.verify();
    // Unlike the convocations, the window opens on an empty option; the refusal comes from each of
    // its buttons.
    app->loadOutils(332);
    OEditionDaeuNotes* w = notes();
    ASSERT_TRUE(w->option(1).panel->isVisible());
    for (const char* bouton : {"oconstBPv", "oconstBReleves", "oconstBResultatsG", "oconstBResultatsSF", "oconstBResultatsST"}) {
        SCOPED_TRACE(bouton);
        alerts.expect("ERREUR", "Pas de candidat dans la liste...");
        // An empty text means that no document was opened, so the alert replaced the printing and
        // didn't just accompany it.
        EXPECT_TRUE(texteDe([&] { w->bouton(1, bouton)->click(); }).isEmpty());
        alerts.verify();
    }
    w->bouton(1, "oconstBQuitter")->click();

    // Option A's lists print nothing without a selected row.
    ASSERT_NO_FATAL_FAILURE(choisirAnnee(faculty.speLicenceInfo));
    app->loadOutils(332);
    // The pointer obtained for option B still serves: the same window shows the panel of either
    // option.
    ASSERT_TRUE(w->option(0).panel->isVisible());
    for (const char* bouton : {"oconstBResultatsG", "oconstBResultatsSF", "oconstBResultatsST"}) {
        SCOPED_TRACE(bouton);
        alerts.expect("ERREUR", "Veuillez selectionner les lignes a imprimer...");
        EXPECT_TRUE(texteDe([&] { w->bouton(0, bouton)->click(); }).isEmpty());
        alerts.verify();
    }
    w->bouton(0, "oconstBQuitter")->click();

    // A diploma year that is no option.
    parametre("VREL_MORVA_DAEU_B", 999999);
    // The application is started again after the parameter change, and the year has to be chosen
    // again in the new instance.
    ASSERT_NO_FATAL_FAILURE(demarrer());
    ASSERT_NO_FATAL_FAILURE(choisirAnnee(faculty.speMasterInfo));
    for (int tag : {331, 332}) {
        alerts.expect("Impossible ...", "Ce diplome n'est pas une option du D.A.E.U.");
        app->loadOutils(tag);
        alerts.verify();
    }
    // A user outside the continuing-education service.
    parametre("VREL_MORVA_AUTORISATION", QVariant());
    ASSERT_NO_FATAL_FAILURE(demarrer());
    ASSERT_NO_FATAL_FAILURE(choisirAnnee(faculty.speLicenceInfo));
    // The licence is still option A and its year is chosen, so the missing right is the one reason
    // left for a refusal.
    for (int tag : {331, 332}) {
        alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
        app->loadOutils(tag);
        alerts.verify();
    }
    // The four rows come from opening the window on option A earlier in this test. The refused
    // calls after it added none.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_DAEUA").value(0).value(0).toInt(), 4) << "the one opening above";
}

} // namespace
