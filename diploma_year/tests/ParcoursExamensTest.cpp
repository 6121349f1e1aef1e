// A new user's road to the marks of an examination, through the windows' own actions: the
// curriculum made in its windows, an examination element named by the element's formula, students
// registered in the track grid, then in the examinations tab an examination added, its seats
// refreshed, made anonymous, its labels and signing sheets printed, its marks entered and saved.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremiersExamens.h"
#include "SaisieCellule.h"

#include "F3_Editions.h"
#include "OBPVDetailExamen.h"
#include "foundation/Value.h"

#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

class ParcoursExamens : public PremiersExamens {
public:
    // Every text drawn in the document, as the tool that knows its format reads it; nothing is
    // checked when the tool is missing.
    static void montre(const QString& fichier, bool pdf, const QStringList& textes)
    {
        const QString outil = pdf ? "pdftotext" : "gs";
        if (QStandardPaths::findExecutable(outil).isEmpty())
            return;
        QProcess p;
        p.start(outil, pdf ? QStringList{"-layout", fichier, "-"}
                           : QStringList{"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-", fichier});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QString t = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& attendu : textes)
            EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << " not in\n" << t.toStdString();
    }
    static QByteArray lire(const QString& fichier)
    {
        QFile f(fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Seats of the examination in the database: name -> "validity/anonymous code/mark/absence".
    QMap<QString, QString> sieges(qlonglong eent)
    {
        QMap<QString, QString> out;
        for (const auto& r : app->superAdaptor()->rows("SELECT IEENT_NOM, IEENT_VALIDITE, IEENT_ANONYMAT, IEENT_NOTE_FORMATEE, IEENT_ABSENCE"
                                                       " FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ?",
                                                       {eent})) {
            QStringList champs;
            for (const QVariant& v : r)
                champs << (foundation::isEmptyValue(v) ? QString() : v.toString());
            out.insert(champs[0].isEmpty() ? "-" : champs[0], champs.mid(1).join('/'));
        }
        return out;
    }
    int etat(qlonglong eent) { return compter("SELECT EENT_TRAITE FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {eent}); }
};

TEST_F(ParcoursExamens, DeLaBaseNeuveAuxNotesDUnExamen)
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(elementDExamenParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());

    // The examinations tab: an examination of that examination element, and its seats.
    qlonglong eent = 0;
    ASSERT_NO_FATAL_FAILURE(examenAvecSieges(eent));
    F3_Inscriptions& inscrits = *onglet->toInscriptions();
    const auto etatMontre = [&] { return onglet->oconstTEtat->currentText(); };

    // Anonymity with one spare seat: one sheet of labels, three places left on it.
    F3_Editions& editions = *onglet->toEditions();
    cliquer(editions.oconstB1);
    ASSERT_TRUE(editions.anonymatPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(editions.oconstTEtudiants->text(), "2");
    editions.oconstTAnonymes->setText("1");
    cliquer(editions.oconstBCalculer);
    EXPECT_EQ(editions.oconstTPlanches->text(), "1");
    EXPECT_EQ(editions.oconstTRestes->text(), "3");
    cliquer(editions.oconstBAnonymer);
    alerts.verify();
    EXPECT_FALSE(editions.anonymatPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(etat(eent), 2);
    EXPECT_EQ(etatMontre(), "2" + ControlHelpers::itemSeparator() + "Anonyme");
    const auto anonymes = sieges(eent);
    ASSERT_EQ(anonymes.size(), 3);
    EXPECT_TRUE(anonymes.value("-").startsWith("A/")) << "the spare seat";
    EXPECT_EQ(inscrits.eoDisplayGroup()->count(), 3);

    // The labels: an EPS written in the temporary folder and opened, one label per seat.
    ui::RecordingWorkspace documents;
    oui("CONFIRMATION", "Confirmez-vous l'Edition d'ETIQUETTES ?", AlertAnswer::Alternate, [&] { cliquer(editions.oconstB2); });
    ASSERT_EQ(documents.opened().size(), 1);
    const QString eps = documents.opened().first();
    EXPECT_TRUE(eps.startsWith(temporaire.path())) << eps.toStdString();
    EXPECT_TRUE(lire(eps).startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    montre(eps, false, {"EC1", "ECR - Partiel"});
    EXPECT_EQ(editions.resultat().size(), 3);
    EXPECT_EQ(etat(eent), 3);
    EXPECT_EQ(etatMontre(), "3" + ControlHelpers::itemSeparator() + "Etiquettes editees");

    // The signing sheets: one PDF naming the students.
    cliquer(editions.oconstB3);
    alerts.verify();
    ASSERT_EQ(documents.opened().size(), 2);
    const QString pdf = documents.opened().last();
    EXPECT_TRUE(pdf.startsWith(temporaire.path())) << pdf.toStdString();
    EXPECT_TRUE(lire(pdf).startsWith("%PDF-"));
    montre(pdf, true, {"ALPHA", "BRAVO", "EC1"});

    // The marks sheet, from the tab's entry of results: once labels are printed its lines are the
    // places, in the order of names, and the anonymous codes.
    const auto avantNotes = audits().size();
    cliquer(onglet->oconstBSaisir);
    auto* feuille = dynamic_cast<OBPVDetailExamen*>(onglet->toOBPVDetailExamen());
    ASSERT_TRUE(feuille);
    ASSERT_TRUE(feuille->odetailPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    ASSERT_EQ(feuille->noteMatrix()->numberOfRows(), 3);
    const auto codes = app->superAdaptor()->rows("SELECT IEENT_PLACE, IEENT_ANONYMAT FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? ORDER BY IEENT_PLACE", {eent});
    ASSERT_EQ(codes.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(feuille->ligneMatrix()->cellAt(i, 0).text(), QString("%1 - %2").arg(codes[i][0].toInt()).arg(codes[i][1].toString()));
    // ALPHA's mark with a decimal comma, BRAVO absent.
    ASSERT_NO_FATAL_FAILURE(taperDansCellule(feuille->noteMatrix(), 0, 0, "12,5"));
    ui::CellMatrix* positions = feuille->positionMatrix();
    emit positions->clicked(positions->model()->index(1, 1));
    EXPECT_EQ(feuille->noteMatrix()->cellAt(1, 0).text(), "ABS");
    oui("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?", AlertAnswer::Default, [&] { cliquer(feuille->sauverButton()); });
    EXPECT_FALSE(feuille->sauverButton()->isEnabled());
    cliquer(feuille->quitterButton());
    alerts.verify();
    EXPECT_FALSE(feuille->odetailPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(audits().mid(avantNotes), QStringList{"SAISIR VREL_EXAMEN_ENTETE"});

    // Read back: the mark and the absence on the students' seats, nothing on the spare one.
    const auto notes = sieges(eent);
    EXPECT_EQ(notes.value("ALPHA"), "O/" + anonymes.value("ALPHA").section('/', 1, 1) + "/12,5/0");
    EXPECT_EQ(notes.value("BRAVO"), "O/" + anonymes.value("BRAVO").section('/', 1, 1) + "//1");
    EXPECT_EQ(notes.value("-"), anonymes.value("-"));
    EXPECT_EQ(app->superAdaptor()->rows("SELECT IEENT_NOTE_DEFINITIVE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_NOM = 'ALPHA'", {eent})
                  .value(0).value(0).toDouble(),
              12.5);
    // The marks typed are not retrieved marks: the examination stays printed.
    EXPECT_EQ(etat(eent), 3);
    EXPECT_EQ(etatMontre(), "3" + ControlHelpers::itemSeparator() + "Etiquettes editees");
}

} // namespace
