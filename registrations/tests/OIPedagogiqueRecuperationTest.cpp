// The carry-over window on the registration fixture: the two sides' semesters and tracks (with the
// progression fallback), associating and dissociating units and elements, the analysis, the
// recovery for one student and for everyone with its journal, audit and broadcast, and its print.
#include "ui_Fiche1.h"
#include "ui_OIPedagogiqueFiche.h"
#include "ui_OIPedagogiqueRecuperation.h"
#include "FicheInscriptionsApp.h"
#include "ModelesImpression.h"
#include "OIPedagogiqueRecuperation.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>

namespace {

using ui::AlertAnswer;

// Fixture that drives the window through its own controls and then checks the result in the
// database and in the display groups. A test calls ouvrirRecuperation first, because the helpers
// that touch the window go through r.
class Recuperation : public FicheInscriptionsApp {
public:
    // Chooses the licence before loading tag 230, so that the window opens on that diploma. Both
    // windows are fetched from the manager beforehand: the sheet is there only to record the
    // notices the recovery sends out. The function returns void because the ASSERT macros need it.
    void ouvrirRecuperation()
    {
        start();
        choisirLicenceInfo(1);
        gestion = app->toOutils()->manager("OGestionIPedagogiques");
        ASSERT_TRUE(gestion);
        fiche = dynamic_cast<FicheEcoutee*>(gestion->fenetre("OIPedagogiqueFiche"));
        r = dynamic_cast<OIPedagogiqueRecuperation*>(gestion->fenetre("OIPedagogiqueRecuperation"));
        ASSERT_TRUE(r && fiche);
        gestion->load(230);
        ASSERT_TRUE(r->oconstPanel()->isVisible());
    }
    // Dereferences r, so it is valid only once ouvrirRecuperation has succeeded.
    Ui::OIPedagogiqueRecuperation& u() { return *r->ui(); }
    // Rows count from 0 and the click goes through the cell, so the matrix's own action runs as it
    // would for a user: row 1 of a semester matrix is semester 2.
    void cliquer(ui::Matrix* m, int ligne) { m->cellAtRow(ligne, 0)->click(); }
    // The four choosers below select by code in one of the four tables. A unit must be chosen
    // before its elements, since the element lists follow the chosen units.
    void nouvelleUe(const QString& code) { choisir(u().newUeTBV, "toVrelMaquetteUe.mueCode", code); }
    void ancienneUe(const QString& code) { choisir(u().oldUeTBV, "toVrelMaquetteUe.mueCode", code); }
    void nouvelEc(const QString& code) { choisir(u().newEcTBV, "toVrelMaquetteEc.mecCode", code); }
    void ancienEc(const QString& code) { choisir(u().oldEcTBV, "toVrelMaquetteEc.mecCode", code); }
    // What the association column shows on a row.
    QString combien(ui::TableView* table, int ligne)
    {
        ui::CellAppearance cell;
        // Asks the window for the cell's appearance directly instead of waiting for a paint. The
        // first column holds the mark: "+" when the row has an association, "-" when it has none.
        r->tableViewWillDisplayCell(table, cell, table->tableColumns().first(), ligne);
        return cell.text;
    }
    // Pairs come back as (this year's key, last year's key). There is no ORDER BY, which is enough
    // here because the compared tables hold at most one row.
    QList<QVariantList> associations(const char* table) { return db->rows(QStringLiteral("SELECT KEY_NEW, KEY_OLD FROM %1").arg(QLatin1String(table))); }
    QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int k = 0; k < c->count(); ++k)
            out << c->itemText(k);
        return out;
    }
    QList<QVariantList> audits(const QString& operation)
    {
        // Ordering by key gives the lines in the order they were written, so last() in a test is
        // the latest operation.
        return db->rows("SELECT DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD WHERE DMOU_OPERATION = ? ORDER BY DMOU_KEY", {operation});
    }

    // Both pointers stay null until ouvrirRecuperation fills them. The windows belong to the
    // program, so the fixture does not delete them.
    OIPedagogiqueRecuperation* r = nullptr;
    FicheEcoutee* fiche = nullptr;
};

// Expected text of a track without a session: keys of the semester distribution, the semester
// block and the track, then the label.
QString item(qlonglong mrsem, qlonglong msem, qlonglong mpar, const QString& libelle)
{
    return QStringLiteral("%1 ---> %2 ---> %3 ---> %4").arg(mrsem).arg(msem).arg(mpar).arg(libelle);
}

// Checks the pure functions behind the recovery button, with no window or database: the same
// choice gives the stored procedure, its arguments, a possible refusal and the confirmation text.
TEST(RecuperationChoix, ProcedureArgumentsAndQuestionByOptions)
{
    struct Cas {
        ChoixRecuperation choix;
        const char* procedure;
        QVariantMap arguments;
        // An empty text means the choice is accepted.
        const char* refus;
        // A null pointer means the question is not checked for that case.
        const char* question;
    };
    // The second flag selects both semesters. When it is false, the procedure name ends in S and
    // msemordre is passed, as in the first case with semester 3; when it is true, both the suffix
    // and the argument disappear. The student number is 0 for everyone, and " 42 " is accepted as
    // 42 once its spaces are dropped.
    const Cas cas[] = {
        {{true, false, true, "1234", 3}, "pLmdUpdMreportJournal1S", {{"msemordre", 3}, {"etudnumero", 1234}}, "",
         "Vous avez choisi les options :  < SEULEMENT LE SEMESTRE SELECTIONNE : 3 > < TOUS LES E.C. > < SEULEMENT L'ETUDIANT 1234 >\nEtes-vous sur ?"},
        {{false, true, false, "", 1}, "pLmdUpdMreportJournal0", {{"etudnumero", 0}}, "",
         "Vous avez choisi les options : < TOUS LES SEMESTRES >  < U.E. SEULEMENT >  < TOUT LE MONDE >\nEtes-vous sur ?"},
        // A number typed while everyone is chosen is not read.
        {{false, false, false, "12x", 2}, "pLmdUpdMreportJournal0S", {{"msemordre", 2}, {"etudnumero", 0}}, "", nullptr},
        // One student: an empty field, a text that is not a whole number, 0 or below are refused.
        {{true, true, true, "", 1}, "pLmdUpdMreportJournal1", {{"etudnumero", 0}}, "Vous devez saisir un No Etudiant !", nullptr},
        {{true, true, true, "12a4", 1}, "pLmdUpdMreportJournal1", {{"etudnumero", 0}}, "Le No Etudiant doit etre un nombre entier !", nullptr},
        {{true, true, true, "0", 1}, "pLmdUpdMreportJournal1", {{"etudnumero", 0}}, "Le No Etudiant doit etre un nombre entier !", nullptr},
        {{true, true, true, "-3", 1}, "pLmdUpdMreportJournal1", {{"etudnumero", -3}}, "Le No Etudiant doit etre un nombre entier !", nullptr},
        {{true, true, true, " 42 ", 1}, "pLmdUpdMreportJournal1", {{"etudnumero", 42}}, "", nullptr},
    };
    for (const Cas& c : cas) {
        // The cases share one loop body, so a failure needs the typed number and the procedure to
        // tell which one broke.
        SCOPED_TRACE(c.choix.numero.toStdString() + " " + c.procedure);
        const recuperation::Appel a = recuperation::appel(c.choix);
        EXPECT_EQ(a.procedure, c.procedure);
        EXPECT_EQ(a.refus, c.refus);
        // Arguments count only for an accepted choice. Those written in the refused cases, such as
        // -3, are therefore not compared.
        if (a.refus.isEmpty())
            EXPECT_EQ(a.arguments, c.arguments);
        if (c.question)
            EXPECT_EQ(recuperation::question(c.choix), c.question);
    }
}

// The session suffix appears for sessions 1 and 2, and is left out when the session is 0 or null.
TEST(RecuperationChoix, TrackItemsCarryTheSessionAndStayWithinOneHundredCharacters)
{
    EXPECT_EQ(recuperation::itemParcours(12, 3, 7, "General", 2), "12 ---> 3 ---> 7 ---> General ---> (Session 2)");
    EXPECT_EQ(recuperation::itemParcours(12, 3, 7, "General", 1), "12 ---> 3 ---> 7 ---> General ---> (Session 1)");
    EXPECT_EQ(recuperation::itemParcours(12, 3, 7, "General", 0), "12 ---> 3 ---> 7 ---> General");
    EXPECT_EQ(recuperation::itemParcours(12, 3, 7, "General", QVariant()), "12 ---> 3 ---> 7 ---> General");
    // The 120-character label is cut to 80, and the session suffix after it is kept whole.
    const QString long_(120, QLatin1Char('x'));
    // 100 minus "3", "12" and " ---> (Session 2)".
    EXPECT_EQ(recuperation::itemParcours(12, 3, 7, long_, 2), "12 ---> 3 ---> 7 ---> " + QString(100 - 1 - 2 - 17, QLatin1Char('x')) + " ---> (Session 2)");
}

// Covers the opening state, the two semester matrices and the source of last year's tracks: first
// the diploma's own, then those reached through a progression row.
TEST_F(Recuperation, OpensFrozenOnBothYearsAndFallsBackOnTheProgressionTracks)
{
    ouvrirRecuperation();
    // The program's main table is locked while the window is open, and is released when the panel
    // closes further down.
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(r->newTSemestre->cellAtRow(1, 0)->text(), "Semestre 2");
    EXPECT_EQ(ui::Matrix::tag(r->oldTSemestre->cellAtRow(1, 0)), 2);
    EXPECT_EQ(u().titreTNewSemestre->text(), "Semestre 1");
    // Both keys are read now because the 2024 rows are deleted later in the test, while the block
    // key is still needed to build the replacement track.
    const qlonglong bloc2024 = db->rows("SELECT MSEM_KEY FROM VREL_MAQUETTE_REPARTITION_SEM WHERE FANN_KEY = 2024").first().first().toLongLong();
    const qlonglong mrsem2024 = db->rows("SELECT MRSEM_KEY FROM VREL_MAQUETTE_REPARTITION_SEM WHERE FANN_KEY = 2024").first().first().toLongLong();
    EXPECT_EQ(items(u().newTParcours), QStringList{item(ins.mrsem1, ins.semestre1, ins.parcours, "Parcours general")});
    EXPECT_EQ(items(u().oldTParcours), QStringList{item(mrsem2024, bloc2024, ins.parcours, "Parcours general")});
    // The two sides are independent: four units are planned for this year's semester 1, and only
    // UEA existed in 2024.
    EXPECT_EQ(colonne(r->newUeEOD, "toVrelMaquetteUe.mueCode"), (QStringList{"UEA", "UEB", "UED", "UEK"}));
    EXPECT_EQ(colonne(r->oldUeEOD, "toVrelMaquetteUe.mueCode"), QStringList{"UEA"});
    // The even semester of the previous year has no track: empty lists.
    cliquer(r->oldTSemestre, 1);
    EXPECT_EQ(u().titreTOldSemestre->text(), "Semestre 2");
    EXPECT_EQ(u().oldTParcours->count(), 0);
    EXPECT_EQ(r->oldUeEOD.count(), 0);
    r->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());

    // Without a track of its own last year, the diploma year follows the tracks of the
    // specialities its progression rows name, in their order.
    db->exec("DELETE FROM VREL_MAQUETTE_REPARTITION_SEM WHERE FANN_KEY = 2024");
    const qlonglong mat = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceMath}, {"mparCode", "MAT"},
                                                                 {"mparLibelle", "Mathematiques"}, {"mparValidite", "O"}})
                              .toLongLong();
    // The mathematics track is attached to the same 2024 semester block as the deleted one. The
    // units hang on the block, which is why UEA is still listed at the end.
    const qlonglong mrsemMat = db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", mat}, {"msemKey", bloc2024}, {"fannKey", 2024}}).toLongLong();
    // The row links the mathematics speciality (fspnKey) to the opened diploma (fproFspnKey) at
    // level 1 for 2025. The window has to follow that link back to mathematics to find a 2024
    // track.
    db->insertRow("VrelFormationProgression", {{"fspnKey", faculty.speLicenceMath}, {"fhabNiveau", 1}, {"fannKey", 2025}, {"fproType", "R"},
                                               {"fproFspnKey", ins.fspnKey}, {"fproFhabNiveau", 1}});
    // The previous side was left on semester 2, which has no track. It goes back to semester 1
    // before the window is loaded again on the changed data.
    cliquer(r->oldTSemestre, 0);
    gestion->load(230);
    EXPECT_EQ(items(u().oldTParcours), QStringList{item(mrsemMat, bloc2024, mat, "Mathematiques")});
    EXPECT_EQ(colonne(r->oldUeEOD, "toVrelMaquetteUe.mueCode"), QStringList{"UEA"});
}

// Follows one unit and one element through association, display, removal and refusal. The audit is
// read near the end, so it also proves that the refused calls left no line.
TEST_F(Recuperation, AssociatesAndDissociatesUnitsAndElementsWithAuditAndRefusals)
{
    ouvrirRecuperation();
    // Nothing chosen on the previous side.
    alerts.expect("PROBLEME...", "Est-ce que tout est bien en ordre ?");
    r->associerUes();
    alerts.verify();

    nouvelleUe("UEA");
    ancienneUe("UEA");
    // The chosen unit's distribution key appears at once, but the field for the previous unit
    // stays empty: it shows the recorded association, not the row selected in the old table.
    EXPECT_EQ(u().numeroTNewUe->text(), QString::number(ins.mrueA));
    EXPECT_TRUE(u().numeroTOldUe->text().isEmpty());
    EXPECT_EQ(combien(u().newUeTBV, 0), "-");
    r->associerUes();
    EXPECT_EQ(associations("VREL_MAQUETTE_REPORT_UE"), (QList<QVariantList>{{ins.mrueA, ins.mrue2024}}));
    // The current unit stays chosen and shows what it follows.
    EXPECT_EQ(u().numeroTNewUe->text(), QString::number(ins.mrueA));
    EXPECT_EQ(u().numeroTOldUe->text(), QString::number(ins.mrue2024));
    EXPECT_EQ(u().codeTOldUe->text(), "UEA");
    EXPECT_EQ(u().libelleTOldUe->text(), "Fondamentaux");
    EXPECT_EQ(combien(u().newUeTBV, 0), "+");
    // Row 1 is UEB, which shows that the mark is worked out per row and not for the whole table.
    EXPECT_EQ(combien(u().newUeTBV, 1), "-");
    // A second previous unit for the same one: the first association is the one shown.
    const qlonglong bloc2024 = db->rows("SELECT MSEM_KEY FROM VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = ?", {ins.mrue2024}).first().first().toLongLong();
    // UEZ is placed in the same 2024 block as last year's UEA, which makes it another plausible
    // predecessor.
    const qlonglong ueZ = db->insertRow("VrelMaquetteUe", {{"fannKey", 2024}, {"mueCode", "UEZ"}, {"mueLibelle", "Ancienne"}, {"fdomCode", "STS"}}).toLongLong();
    const qlonglong mrueZ = db->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", bloc2024}, {"mueKey", ueZ}, {"fannKey", 2024}}).toLongLong();
    // Written straight to the table, so the window does not know about it and no audit line is
    // added. This is why the refresh below is called by hand and why the audit still lists only
    // two additions.
    db->insertRow("VrelMaquetteReportUe", {{"keyNew", ins.mrueA}, {"keyOld", mrueZ}});
    r->rafraichirElements(QStringLiteral("VREL_MAQUETTE_REPARTITION_UE_REPORT"));
    EXPECT_EQ(u().codeTOldUe->text(), "UEA");
    // Removed so that UEA keeps a single association, and the dissociation below can be checked
    // against an empty table.
    db->exec("DELETE FROM VREL_MAQUETTE_REPORT_UE WHERE KEY_OLD = ?", {mrueZ});

    // Its elements, with last year's unit's.
    EXPECT_EQ(colonne(r->newEcEOD, "toVrelMaquetteEc.mecCode"), (QStringList{"EC-A1", "EC-A2"}));
    EXPECT_EQ(colonne(r->oldEcEOD, "toVrelMaquetteEc.mecCode"), QStringList{"EC-A1"});
    alerts.expect("IMPOSSIBLE...", "Cet E.C. n'est associe a aucun E.C. de l'annee precedente !");
    nouvelEc("EC-A1");
    // An element is chosen but has no association yet, so the call stops at the alert.
    r->dissocierEcs();
    alerts.verify();
    ancienEc("EC-A1");
    r->associerEcs();
    EXPECT_EQ(associations("VREL_MAQUETTE_REPORT_EC"), (QList<QVariantList>{{ins.mrecA1, ins.mrec2024}}));
    EXPECT_EQ(u().codeTOldEc->text(), "EC-A1");
    EXPECT_EQ(combien(u().newEcTBV, 0), "+");

    r->dissocierUes();
    EXPECT_TRUE(associations("VREL_MAQUETTE_REPORT_UE").isEmpty());
    EXPECT_TRUE(u().numeroTOldUe->text().isEmpty());
    EXPECT_EQ(combien(u().newUeTBV, 0), "-");
    // Dissociating again: nothing associated, nothing sent.
    alerts.expect("IMPOSSIBLE...", "Cette U.E. n'est associee a aucune U.E. de l'annee precedente !");
    r->dissocierUes();
    alerts.verify();

    // The audited record is the pair of keys joined by a dash, this year's first, in the order the
    // associations were made.
    EXPECT_EQ(audits("AJOUTER"), (QList<QVariantList>{{"VREL_MAQUETTE_REPORT_UE", QStringLiteral("%1-%2").arg(ins.mrueA).arg(ins.mrue2024)},
                                                      {"VREL_MAQUETTE_REPORT_EC", QStringLiteral("%1-%2").arg(ins.mrecA1).arg(ins.mrec2024)}}));
    EXPECT_EQ(audits("SUPPRIMER"), (QList<QVariantList>{{"VREL_MAQUETTE_REPORT_UE", QStringLiteral("%1-%2").arg(ins.mrueA).arg(ins.mrue2024)}}));

    // Read-only rights: refused before anything runs.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_IPEDAGOGIQUES = 'N'");
    // The rights were changed by SQL behind the editing context. Without this, the window could go
    // on using the rights it had already read.
    app->superEditingContext()->invalidateAll();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    r->associerUes();
    alerts.verify();
    EXPECT_TRUE(associations("VREL_MAQUETTE_REPORT_UE").isEmpty());
}

// Runs the whole chain in order: the analysis creates the associations, the recovery uses them and
// fills the journal, and the print reads the journal.
TEST_F(Recuperation, AnalysisThenRecoveryForOneStudentAndForEveryoneWithJournalAuditAndPrint)
{
    // Collects the documents the print opens, so the test can count them, read the first and
    // delete it.
    ui::RecordingWorkspace workspace;
    // The print works from a model file, which must be in the test's directory before
    // imprimerRapport is called.
    ASSERT_TRUE(testing_support::copierModele(dir.path(), "OIPedagogiqueRecuperation"));
    ouvrirRecuperation();
    // Alternate is the answer that goes ahead; Default, used near the end, declines.
    alerts.expect("ANALYSE...", "Vous allez associer les maquettes d'une annee a l'autre.\nEtes-vous sur ?", AlertAnswer::Alternate);
    r->analyserRecuperation();
    alerts.verify();
    // No association was made by hand in this test, so the two ASSOCIE rows come from the analysis
    // itself.
    EXPECT_EQ(r->analyseEOD.count(), 11);
    EXPECT_EQ(colonne(r->analyseEOD, "mranResultat").count("ASSOCIE"), 2);

    // One student, all elements, the chosen semester.
    cliquer(r->typeTRecuperation, 1);
    cliquer(r->modeTRecuperation, 1);
    EXPECT_TRUE(u().numeroTRecuperation->isEnabled());
    // The number is checked before the confirmation: a refused number raises this alert alone, and
    // the journal stays empty.
    alerts.expect("Impossible ...", "Vous devez saisir un No Etudiant !");
    r->recupererNotes();
    u().numeroTRecuperation->setText("12a4");
    alerts.expect("Impossible ...", "Le No Etudiant doit etre un nombre entier !");
    r->recupererNotes();
    alerts.verify();
    EXPECT_EQ(r->journalEOD.count(), 0);

    u().numeroTRecuperation->setText("1234");
    // Alice's unit A and element A1 wait for this year's jury: last year's results are carried.
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_ETAT = 0 WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {ins.alice, ins.mrueA});
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_ETAT = 0 WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {ins.alice, ins.mrecA1});
    // Forgets the notices received so far, so that the checks below see only those of this
    // recovery.
    fiche->recus.clear();
    alerts.expect("VALIDATION...",
                  "Vous avez choisi les options :  < SEULEMENT LE SEMESTRE SELECTIONNE : 1 > < TOUS LES E.C. > < SEULEMENT L'ETUDIANT 1234 >\n"
                  "Etes-vous sur ?",
                  AlertAnswer::Alternate);
    r->recupererNotes();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT IMREC_DISPENSE, IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {ins.alice, ins.mrecA1}),
              (QList<QVariantList>{{12, 14}}));
    // The journal, semester row first for the student, then units and elements.
    EXPECT_EQ(colonne(r->journalEOD, "mrjoType"), (QStringList{"EC", "EC", "EC", "EC", "SEM", "UE", "UE", "UE"}));
    // The count compares whole strings, so a summary such as "0 U.E. repris" is not included.
    EXPECT_EQ(colonne(r->journalEOD, "mrjoMessage").count("Repris"), 2);
    // The audited key ends with the student number, here 1234; a recovery for everyone puts 0 in
    // that place.
    const QString cleAlice = QStringLiteral("%1-1-1234").arg(ins.fspnKey);
    EXPECT_EQ(audits("RECUPERER"), (QList<QVariantList>{{"VREL_INSCRIPTION_UE", cleAlice}, {"VREL_INSCRIPTION_EC", cleAlice}}));
    EXPECT_TRUE(fiche->recus.contains("VREL_INSCRIPTION_UE"));
    EXPECT_TRUE(fiche->recus.contains("VREL_INSCRIPTION_EC"));

    // Everyone, the units only, both semesters: its own choice, the typed number goes.
    cliquer(r->typeTRecuperation, 0);
    cliquer(r->pariteTRecuperation, 1);
    cliquer(r->modeTRecuperation, 0);
    EXPECT_FALSE(u().numeroTRecuperation->isEnabled());
    EXPECT_TRUE(u().numeroTRecuperation->text().isEmpty());
    // Needed for the last check of this step: the element notice left by the first recovery would
    // otherwise still be there.
    fiche->recus.clear();
    alerts.expect("VALIDATION...", "Vous avez choisi les options : < TOUS LES SEMESTRES >  < U.E. SEULEMENT >  < TOUT LE MONDE >\nEtes-vous sur ?",
                  AlertAnswer::Alternate);
    r->recupererNotes();
    alerts.verify();
    const QStringList noms = colonne(r->journalEOD, "adrNom");
    // A student has several journal rows, so the names are reduced to a set before comparing.
    EXPECT_EQ(QSet<QString>(noms.begin(), noms.end()), (QSet<QString>{"BERNARD", "DURAND", "MARTIN"}));
    // With units only, the last audit line is the unit one, and no element notice is sent.
    EXPECT_EQ(audits("RECUPERER").last(), (QVariantList{"VREL_INSCRIPTION_UE", QStringLiteral("%1-1-0").arg(ins.fspnKey)}));
    EXPECT_TRUE(fiche->recus.contains("VREL_INSCRIPTION_UE"));
    EXPECT_FALSE(fiche->recus.contains("VREL_INSCRIPTION_EC"));

    // Moving the message column first sorts the journal by message.
    u().journalTBV->horizontalHeader()->moveSection(7, 0);
    // The digit 0 sorts before the letters, which puts this summary first and "Repris" last.
    EXPECT_EQ(colonne(r->journalEOD, "mrjoMessage").first(), "0 U.E. repris");
    EXPECT_EQ(colonne(r->journalEOD, "mrjoMessage").last(), "Repris");

    // Declining the question changes nothing.
    const int avant = db->rows("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD").first().first().toInt();
    alerts.expect("VALIDATION...", {}, AlertAnswer::Default);
    r->recupererNotes();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD").first().first().toInt(), avant);

    // The print of the journal, read back.
    r->imprimerRapport();
    // Fatal on failure, because the path of the first document is used below.
    ASSERT_EQ(workspace.opened().size(), 1);
    // The text is checked only where pdftotext is installed; elsewhere the test still proves that
    // one document was opened.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess texte;
        // The dash sends the extracted text to standard output, where the test reads it.
        texte.start("pdftotext", {workspace.opened().first(), "-"});
        ASSERT_TRUE(texte.waitForFinished(30000));
        const QString sortie = QString::fromUtf8(texte.readAllStandardOutput());
        for (const char* attendu : {"Reprise des résultats de l'année précédente", "2025 / 2026", "L 1 - Licence Informatique Informatique generale",
                                    "MARTIN", "BERNARD", "Pas d'inscription en 2024", "Repris", "UEA"})
            EXPECT_TRUE(sortie.contains(QString::fromUtf8(attendu))) << attendu << "\n" << sortie.toStdString();
    }
    // An empty journal prints nothing.
    r->journalEOD.setObjectArray({});
    r->imprimerRapport();
    // Still 1 in total: the second call added no document.
    EXPECT_EQ(workspace.opened().size(), 1);
    QFile::remove(workspace.opened().first());
}

TEST_F(Recuperation, ARecoveryForEveryoneWithNobodyRegisteredSaysSoAndWritesNothing)
{
    ouvrirRecuperation();
    // Moves the first-year students of the speciality to year 3, which leaves nobody for the
    // opened year.
    db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET IDIPL_ANNEE_SUIVIE = 3 WHERE FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = 1", {ins.fspnKey});
    // This is the only alert expected: the window finds nobody to treat and stops without asking
    // for confirmation.
    alerts.expect("IMPOSSIBLE...", QString::fromUtf8("Aucun étudiant n'est inscrit dans ce diplôme cette année : il n'y a pas de résultat à récupérer."));
    r->recupererNotes();
    alerts.verify();
    EXPECT_TRUE(audits("RECUPERER").isEmpty());
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_JOURNAL").first().first().toInt(), 0);
}

} // namespace
