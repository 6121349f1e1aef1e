/*
 * Prepares what the sheets and messages tests start from, and gives them helpers to choose a mask
 * and read results back. SetUp fills the database and copies the report templates, keeping the new
 * keys in the fields. A test then calls choisir, which starts the application when there is none,
 * walks the diploma box to the right diploma and loads the wanted mask into the display group.
 * Results are read straight from the database with compter and audits, or from a produced document
 * with texteDe.
 */
#pragma once
// The sheets and messages panels on the small faculty: a mask of the first semester of the
// computing licence's first level, three of its students, one of the second level and one of
// the mathematics licence; the masks list the window would lend, its mask selected.
#include "FacultyApp.h"
#include "Diplomes.h"
#include "KVADataBusOC.h"
#include "UtilArbre.h"
#include "access/Qualifier.h"
#include "ui/Browser.h"
#include "ui/RecordingWorkspace.h"
#include "ui/TableView.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

class FeuillesFixture : public FacultyApp {
public:
    ui::RecordingWorkspace workspace;
    orm::DisplayGroup masques;
    // Both hold mentKey values of inserted headings, the form choisir expects.
    qlonglong masque = 0, autreMasque = 0;
    // These are the keys of the registration rows, not student numbers: arnaud is the key of the
    // row whose etudNumero is 1234.
    qlonglong arnaud = 0, bernard = 0, caron = 0, niveau2 = 0, math = 0;

    // The templates are found relative to this source file, so the source tree has to be present
    // when the tests run.
    static QString modeles() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources/templates"); }

    void SetUp() override
    {
        FacultyApp::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir.filePath("templates")));
        // QFile::copy does not overwrite, so a template already there under the same name would
        // fail the assertion and end SetUp before the rows are inserted.
        for (const char* m : {"OIPLecteurEditionListe", "OIPLecteurEditionGrille", "OIPLecteurInformation"})
            ASSERT_TRUE(QFile::copy(QDir(modeles()).filePath(QString(m) + ".rpt"), dir.filePath(QString("templates/%1.rpt").arg(m))));
        masque = entete(1, "Voeux du semestre 1");
        autreMasque = entete(1, "Ancien masque");
        // The three are inserted neither by name nor by number (CARON 10077, ARNAUD 1234, BERNARD
        // 20055), so a list left in insertion order can be told from a sorted one.
        caron = inscrit(10077, "CARON", "Chloe");
        arnaud = inscrit(1234, "ARNAUD", "Alain");
        bernard = inscrit(20055, "BERNARD", "Bruno");
        niveau2 = inscrit(30001, "DUMAS", "Denis", 2);
        math = inscrit(30002, "ESNAULT", "Eve", 1, faculty.speLicenceMath);
    }

    qlonglong entete(int semestre, const char* libelle)
    {
        return db->insertRow("VrelMasqueEntete", {{"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo}, {"msemOrdre", semestre},
                                                  {"mentLibelle", libelle}, {"mentDate", QDate(2025, 9, 1)}, {"mentValidite", "O"}})
            .toLongLong();
    }
    // A specialite of 0 stands for the computing licence, which only the fixture knows at run time
    // and so cannot be a default argument.
    qlonglong inscrit(int numero, const char* nom, const char* prenom, int niveau = 1, qlonglong specialite = 0)
    {
        return db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", 2025}, {"adrNom", nom}, {"adrPrenom", prenom},
                                                         {"idiplAnneeSuivie", niveau},
                                                         {"fspnKey", specialite ? specialite : faculty.speLicenceInfo}})
            .toLongLong();
    }

    // The level-1 computing licence chosen in the diploma box, and the mask selected in the list.
    void choisir(qlonglong cle)
    {
        // The navigation is done once; a later call in the same test only changes the mask.
        if (!app) {
            start();
            Diplomes* box = app->toDiplomes();
            for (int c = 0; c < 3; ++c)
                box->toUtilArbre()->browser()->clickRow(0, c);
            auto* table = box->view()->findChild<ui::TableView*>("diplomeTBV");
            // A failed assertion leaves this helper, not the test that called it.
            ASSERT_TRUE(table);
            table->selectRow(0, false);
            ASSERT_TRUE(app->diplomeReference());
            ASSERT_EQ(app->diplomeReference()->valueForKey("fspnKey").toLongLong(), faculty.speLicenceInfo);
            ASSERT_EQ(app->diplomeReference()->valueForKey("fhabNiveau").toInt(), 1);
        }
        // The group's content is replaced by the one row with this key, so index 0 is the mask
        // asked for.
        masques.setObjectArray(app->superDataBus()->fetchArray("VrelMasqueEntete", orm::Qualifier::parse("mentKey = %@", {cle}), {}));
        masques.setSelectionIndexes({0});
    }

    // The query must give at least one row, as a COUNT does; the first column of the first row is
    // read.
    int compter(const QString& sql, const QVariantList& binds = {}) { return db->rows(sql, binds).first()[0].toInt(); }
    QStringList audits()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
            out << r[0].toString() + " " + r[1].toString();
        return out;
    }

    static bool outils(std::initializer_list<const char*> noms)
    {
        for (const char* n : noms)
            if (QStandardPaths::findExecutable(n).isEmpty())
                return false;
        return true;
    }
    // The text Ghostscript draws of a PDF or PostScript file.
    static QString texteDe(const QString& fichier)
    {
        QProcess gs;
        // The output file "-" sends the text to standard output, and -q keeps the start messages
        // out of it.
        gs.start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-", fichier});
        gs.waitForFinished(60000);
        return QString::fromUtf8(gs.readAllStandardOutput());
    }
};
