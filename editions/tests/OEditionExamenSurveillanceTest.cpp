// The invigilation window on the small faculty: the examinations of the chosen diploma year and
// their filters, an invigilator added after a question and removed, each change audited and
// broadcast back to the window; an addition refused with several examinations chosen, without
// any, or once the examinations right is gone; the convocations printed and read back.
#include "FacultyApp.h"
#include "MaquetteBilan.h"
#include "OEditionExamenSurveillance.h"
#include "Outils.h"
#include "UtilResponsables.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"
#include "ui_Diplomes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

using ui::AlertAnswer;

// Fixture that opens the window on known examinations. SetUp() inserts the rows first, then starts
// the application, walks the tree to the diploma year and opens tool 341, so each test begins with
// the window on screen and a fresh set of data. The helpers read either the window's lists or the
// tables themselves, which lets a test check that both agree.
class OEditionExamenSurveillanceTest : public FacultyApp, public MaquetteBilan {
public:
    // Keys returned by the insertions, used to find rows whatever their position in the window.
    QVariant partiel, final, oral, garde, veille, salle;

    void SetUp() override
    {
        FacultyApp::SetUp();
        charger(*db, faculty);
        const int an = faculty.anneeCourante;
        // Every examination is in semester 1 and lasts two hours (7200 seconds). Session, number,
        // label and start are what vary, and the new row's key is returned.
        auto examen = [&](const char* libelle, int session, int epreuve, const QDateTime& debut) {
            return db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", an}, {"eeltCode", "EX1"}, {"eentSemestre", 1}, {"eentSession", session},
                                                      {"eentEpreuve", epreuve}, {"eentLibelle", libelle}, {"eentDateDebut", debut},
                                                      {"eentDateFin", debut.addSecs(7200)}, {"eentTraite", 0}});
        };
        // The year is an + 1 because these dates fall in the second calendar year of the academic
        // year that begins in an. The Terminal comes eight days after the Partiel, which fixes
        // their order when the latest is listed first.
        partiel = examen("Partiel", 1, 1, QDateTime(QDate(an + 1, 1, 12), QTime(9, 0)));
        final = examen("Terminal", 1, 2, QDateTime(QDate(an + 1, 1, 20), QTime(14, 0)));
        oral = examen("Rattrapage", 2, 1, QDateTime(QDate(an + 1, 6, 20), QTime(9, 0)));
        salle = db->insertRow("PalstSalles", {{"batAbrev", "BAT-A"}, {"salPorte", "A101"}, {"salDescriptif", "Amphi Nord"}});
        // The Terminal gets no room on purpose: it is the row for the "without a room" filter and
        // for the convocation refused for want of a place.
        for (const QVariant& e : {partiel, oral})
            db->insertRow("VrelExamenReservation", {{"eentKey", e}, {"salNumero", salle}});
        // GARDE is assigned to nothing and serves for the addition; VEILLE already invigilates the
        // Partiel and serves for the removal.
        garde = db->insertRow("PalstPersonne", {{"persLibelle", "GARDE"}, {"persLc", "Paul"}, {"persType", "IND"}, {"temValide", "O"}});
        veille = db->insertRow("PalstPersonne", {{"persLibelle", "VEILLE"}, {"persLc", "Anne"}, {"persType", "IND"}, {"temValide", "O"}});
        db->insertRow("VrelExamenSurveillant", {{"eentKey", partiel}, {"persId", veille}});
        ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get());
        env.resourceFolders << QStringLiteral(":/resources");
        app = std::make_unique<Superviseur>(env);
        ASSERT_TRUE(app->openAdaptor());
        ui::Browser* arbre = app->toDiplomes()->toUtilArbre()->browser();
        // Each text is looked for in the three columns and clicked where found. The row count is
        // read again at each step because a click can change what the columns hold.
        for (const QString& texte : {QStringLiteral("L"), QStringLiteral("Licence Informatique"), QStringLiteral("Informatique generale")})
            for (int colonne = 0; colonne < 3; ++colonne)
                for (int ligne = 0; ligne < arbre->numberOfRowsInColumn(colonne); ++ligne)
                    if (arbre->textAt(colonne, ligne) == texte)
                        arbre->clickRow(ligne, colonne);
        app->toDiplomes()->ui()->diplomeTBV->selectRow(0, false);
        // The tool works on the chosen diploma year, so a failed walk through the tree is caught
        // here and not later as an empty list.
        ASSERT_TRUE(app->diplomeReference());
        app->loadOutils(341);
        w = dynamic_cast<OEditionExamenSurveillance*>(app->toOutils()->manager("OGestionEditions")->fenetre("OEditionExamenSurveillance"));
        ASSERT_TRUE(w && w->oconstPanel()->isVisible());
    }

    QStringList libelles()
    {
        QStringList l;
        for (const auto& r : w->examenEOD().displayedObjects())
            l << r->valueForKey("eentLibelle").toString();
        return l;
    }
    // Returns -1 when the examination is filtered out. Positions change with the filters, so the
    // row is looked up when needed and not kept across a filter change.
    int ligneDe(const QVariant& eent)
    {
        const auto& l = w->examenEOD().displayedObjects();
        for (int i = 0; i < l.size(); ++i)
            if (l[i]->valueForKey("eentKey") == eent)
                return i;
        return -1;
    }
    void choisirPersonne(const QString& nom)
    {
        w->adrNom()->setText(nom);
        // Setting the text alone doesn't choose anybody; the Return key starts the search, and the
        // assertion makes sure that it ended with a person selected.
        QTest::keyClick(w->adrNom(), Qt::Key_Return);
        ASSERT_TRUE(w->toUtilResponsables().toUtilResponsables()->selection());
    }
    QStringList audits()
    {
        QStringList out;
        // Ordering by key makes last() the most recent audit line. Each entry is the operation
        // followed by the record, such as "AJOUTER" and the examination's and person's keys joined
        // by a dash.
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = 'VREL_EXAMEN_SURVEILLANT' ORDER BY DMOU_KEY"))
            out << QStringList{r[0].toString(), r[2].toString()}.join(' ');
        return out;
    }
    // Counts in the table and not in the window, so a refusal is proved by what was written and
    // not by what is displayed.
    int surveillants(const QVariant& eent)
    {
        return db->rows("SELECT COUNT(*) FROM VREL_EXAMEN_SURVEILLANT WHERE EENT_KEY = ?", {eent}).value(0).value(0).toInt();
    }

    OEditionExamenSurveillance* w = nullptr;
};

TEST_F(OEditionExamenSurveillanceTest, LaListeEtSesFiltres)
{
    EXPECT_FALSE(app->isTVEnabled()) << "the window holds the application";
    // Session 1 of the odd semester, latest first; the invigilators' names and counts.
    EXPECT_EQ(libelles(), (QStringList{"Terminal", "Partiel"}));
    const orm::RecordPtr p = w->examenEOD().displayedObjects().at(ligneDe(partiel));
    // Each name is followed by "; ", the last one included, which is why the expected text ends
    // with a separator.
    EXPECT_EQ(p->valueForKey("eentSurveillance").toString(), "VEILLE Anne; ");
    EXPECT_EQ(p->valueForKey("eentNbSurveillants").toInt(), 1);
    EXPECT_EQ(p->valueForKey("eentNbReservations").toInt(), 1);
    EXPECT_EQ(w->examenEOD().displayedObjects().at(ligneDe(final))->valueForKey("eentSurveillance").toString(), "");
    // The first entry of each menu stands for no filter, so the list starts with both examinations
    // of the session.
    EXPECT_EQ(w->oconstTComposante()->itemText(0), "TOUT ---> TOUT");
    EXPECT_EQ(w->oconstTEtat()->itemText(0), "-1 ---> TOUT");

    // The cases form a sequence, as each filter stays set for the following ones. After session
    // row 1 leaves Rattrapage, the even semester empties the list, the odd one brings Rattrapage
    // back because the session is still the second, and session row 0 restores the first two.
    // Reordering the cases changes the expected lists.
    const struct {
        ui::Matrix* matrice;
        int ligne;
        QStringList attendus;
    } cas[] = {
        {w->oconstTType(), 0, {"Partiel"}},      // with a room
        {w->oconstTType(), 1, {"Terminal"}},     // without
        {w->oconstTType(), 2, {"Terminal", "Partiel"}},
        {w->oconstTSession(), 1, {"Rattrapage"}},
        {w->oconstTSemestre(), 1, {}},           // the even semester
        {w->oconstTSemestre(), 0, {"Rattrapage"}},
        {w->oconstTSession(), 0, {"Terminal", "Partiel"}},
    };
    for (const auto& c : cas) {
        c.matrice->selectCellAtRow(c.ligne, 0);
        // Selecting the cell by code is followed by the action signal, sent by hand as a user's
        // click would, so that the window reads the new filter.
        emit c.matrice->action(c.matrice->cellAtRow(c.ligne, 0));
        EXPECT_EQ(libelles(), c.attendus) << c.matrice->objectName().toStdString() << " " << c.ligne;
    }

    // One examination chosen shows its invigilators and rooms; two show none.
    w->examenTBV()->selectRow(ligneDe(partiel), false);
    // The count is a fatal assertion because first() on an empty list would be invalid.
    ASSERT_EQ(w->surveillantEOD().count(), 1);
    EXPECT_EQ(w->surveillantEOD().displayedObjects().first()->valueForKey("persIdentite"), "VEILLE Anne");
    ASSERT_EQ(w->reservationEOD().count(), 1);
    EXPECT_EQ(w->reservationEOD().displayedObjects().first()->valueForKey("localisation"), "BAT-A A101 Amphi Nord");
    w->examenTBV()->selectRowIndexes({0, 1}, false);
    EXPECT_EQ(w->surveillantEOD().count(), 0);
    EXPECT_EQ(w->reservationEOD().count(), 0);

    w->oconstPanel()->close();
    // Closing the panel gives the application back, the opposite of the check at the start of this
    // test.
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OEditionExamenSurveillanceTest, AjoutEtRetraitAuditesEtDiffuses)
{
    // Nothing chosen: refused.
    w->examenTBV()->deselectAll();
    alerts.expect("IMPOSSIBLE...", "Pas d'EXAMEN de SELECTIONNE !");
    w->oconstBAjouter()->click();
    alerts.verify();

    // Two examinations chosen: refused, nothing written.
    ASSERT_NO_FATAL_FAILURE(choisirPersonne("GARDE"));
    // GARDE is already chosen, so the number of examinations is what causes the refusal. The sum
    // of 1 below is VEILLE, present since SetUp().
    w->examenTBV()->selectRowIndexes({0, 1}, false);
    alerts.expect("IMPOSSIBLE...", "Un seul EXAMEN a la fois pour ajouter un SURVEILLANT !");
    w->oconstBAjouter()->click();
    alerts.verify();
    EXPECT_EQ(surveillants(final) + surveillants(partiel), 1);

    // One examination: the question first; "NON" writes nothing.
    const int ligne = ligneDe(partiel);
    w->examenTBV()->selectRow(ligne, false);
    // The Default answer is the "NON" of the question and Alternate is the confirmation, as the
    // counts of 1 and then 2 show.
    alerts.expect("AJOUT", "Confirmez-vous l'Ajout de  : GARDE Paul ?", AlertAnswer::Default);
    w->oconstBAjouter()->click();
    alerts.verify();
    EXPECT_EQ(surveillants(partiel), 1);
    alerts.expect("AJOUT", "Confirmez-vous l'Ajout de  : GARDE Paul ?", AlertAnswer::Alternate);
    w->oconstBAjouter()->click();
    alerts.verify();
    EXPECT_EQ(surveillants(partiel), 2);
    // Comparing the whole list with a single entry also proves that the refusals and the "NON"
    // left no audit line.
    EXPECT_EQ(audits(), QStringList{QStringLiteral("AJOUTER %1-%2").arg(partiel.toString(), garde.toString())});
    // The broadcast came back through the manager: the list was read again, the same row chosen.
    EXPECT_EQ(w->examenTBV()->selectedRowIndexes(), QList<int>{ligne});
    const orm::RecordPtr p = w->examenEOD().displayedObjects().at(ligne);
    // GARDE was added last but comes first, so the names are sorted and not listed in order of
    // insertion.
    EXPECT_EQ(p->valueForKey("eentSurveillance").toString(), "GARDE Paul; VEILLE Anne; ");
    EXPECT_EQ(p->valueForKey("eentNbSurveillants").toInt(), 2);
    ASSERT_EQ(w->surveillantEOD().count(), 2);

    // Removing: nobody chosen, then the question.
    w->surveillantTBV()->deselectAll();
    alerts.expect("IMPOSSIBLE...", "Pas de SURVEILLANT de SELECTIONNE !");
    w->oconstBSupprimer()->click();
    alerts.verify();
    // Row 1 is VEILLE in that same order, and the question must name the person of the selected
    // row.
    w->surveillantTBV()->selectRow(1, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : VEILLE Anne ?", AlertAnswer::Alternate);
    w->oconstBSupprimer()->click();
    alerts.verify();
    EXPECT_EQ(surveillants(partiel), 1);
    EXPECT_EQ(audits().last(), QStringLiteral("SUPPRIMER %1-%2").arg(partiel.toString(), veille.toString()));
    // The window's list must follow the removal too, without the test asking for a reload.
    EXPECT_EQ(w->examenEOD().displayedObjects().at(ligne)->valueForKey("eentSurveillance").toString(), "GARDE Paul; ");

    // The examinations right taken away while the window is open: each write asks it again.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N'");
    // The right was changed directly in the database, so the records held by the context are
    // invalidated to have it read again.
    app->superEditingContext()->invalidateAll();
    w->examenTBV()->selectRow(ligneDe(final), false);
    // One examination is selected and GARDE is still the chosen person, so the lost right is what
    // blocks the addition.
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    w->oconstBAjouter()->click();
    alerts.verify();
    w->examenTBV()->selectRow(ligneDe(partiel), false);
    // GARDE is the one invigilator left, at row 0; with a row selected, the removal gets past the
    // "nobody chosen" refusal.
    w->surveillantTBV()->selectRow(0, false);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    w->oconstBSupprimer()->click();
    alerts.verify();
    // GARDE on the Partiel is the remaining row, and the two audit lines are the accepted addition
    // and removal; the refused writes left neither.
    EXPECT_EQ(surveillants(partiel) + surveillants(final), 1);
    EXPECT_EQ(audits().size(), 2);
}

TEST_F(OEditionExamenSurveillanceTest, LesConvocations)
{
    // Declared before any printing so that it records each document opened in this test, including
    // the absence of one after the refusals.
    ui::RecordingWorkspace documents;
    w->examenTBV()->selectRowIndexes({0, 1}, false);
    const struct {
        const char *responsabilite, *responsable, *message;
    } erreurs[] = {
        {"", "", "Pas de Responsabilite a mettre sur la Convocation..."},
        {"Le Doyen", "", "Pas de Responsable a mettre sur la Convocation..."},
        // The final has no room booked.
        {"Le Doyen", "M. Martin", "Un EXAMEN n'a pas de LOCALISATION..."},
    };
    // Each case fills in one more field, so the check that comes next is the one that refuses:
    // first the responsibility, then the person responsible, then the rooms.
    for (const auto& e : erreurs) {
        w->oconstTResponsabilite()->setText(e.responsabilite);
        w->oconstTResponsable()->setText(e.responsable);
        alerts.expect("ERREUR", e.message);
        w->oconstBImprimer()->click();
        alerts.verify();
    }
    w->examenTBV()->deselectAll();
    // The last case left both fields filled, so the empty selection is the reason for this
    // refusal.
    alerts.expect("ERREUR", "Pas d'EXAMEN a traiter...");
    w->oconstBImprimer()->click();
    alerts.verify();
    EXPECT_TRUE(documents.opened().isEmpty());

    w->examenTBV()->selectRow(ligneDe(partiel), false);
    // Called directly and not through the button because the returned path is needed to read the
    // file.
    const QString pdf = w->imprimer();
    alerts.verify();
    ASSERT_FALSE(pdf.isEmpty());
    // The Partiel has a single invigilator and a single room here, hence one convocation: the
    // additions of the other test don't carry over.
    EXPECT_EQ(w->convocationEOD().count(), 1);
    QProcess texte;
    texte.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(texte.waitForFinished(30000));
    const QString t = QString::fromUtf8(texte.readAllStandardOutput());
    for (const char* attendu : {"Convocation", "VEILLE Anne", "Partiel", "BAT-A A101 Amphi Nord", "Le Doyen", "M. Martin", "Session 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
}

} // namespace
