// The registration lists by element and by track on the small faculty: one student per code, the
// counters and the print sets read as a table of codes (the remaining counter and the remaining
// print naming the same students), each list printed and read back, the statistics right asked
// by the print as by the export, and an empty list refused without a crash.
#include "FacultyApp.h"
#include "MaquetteBilan.h"
#include "OEditionIPedagogique.h"
#include "Outils.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"
#include "ui_Diplomes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace {

// One student per case: his element registration's exemption code and his year's result code.
const struct Etudiant {
    const char* nom;
    QVariant dispense;
    QVariant resultat;
} etudiants[] = {
    {"ZERO", 0, "A"},     {"DEUX", 2, QVariant()}, {"DIX", 10, "X"},   {"ONZE", 11, "A"},  {"QUATRE", 4, "A"},
    {"CINQ", 5, "A"},     {"DOUZE", 12, "A"},      {"UN", 1, "D"},     {"TROIS", 3, "E"},  {"HUIT", 8, "H"},
    {"NEUF", 9, "Z"},     {"NONANTE", 99, "1"},    {"SEIZE", 16, "A"}, {"SANS", QVariant(), "A"},
};

class OEditionIPedagogiqueTest : public FacultyApp, public MaquetteBilan {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        charger(*db, faculty);
        const int an = faculty.anneeCourante;
        const QVariant mrec = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).value(0).value(0);
        int numero = 61000;
        for (const Etudiant& e : etudiants) {
            const qlonglong i = inscrireAuSemestre1(*db, faculty, ++numero, e.nom);
            db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET RES_CODE = ? WHERE IDIPL_NUMERO = ?", {e.resultat, i});
            db->insertRow("VrelInscriptionEc", {{"idiplNumero", i}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1},
                                                {"imrecDispense", e.dispense}});
        }
        // The printing and exporting right; taken away where a test says so.
        db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_STATISTIQUES = 'A'");
        // The program's own templates behind the test's folder.
        ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get());
        env.resourceFolders << QStringLiteral(":/resources");
        app = std::make_unique<Superviseur>(env);
        ASSERT_TRUE(app->openAdaptor());
        choisirLaLicence();
    }

    // The computing licence's first level, chosen in the main window's diploma tree.
    void choisirLaLicence()
    {
        ui::Browser* arbre = app->toDiplomes()->toUtilArbre()->browser();
        for (const QString& texte : {QStringLiteral("L"), QStringLiteral("Licence Informatique"), QStringLiteral("Informatique generale")})
            for (int colonne = 0; colonne < 3; ++colonne)
                for (int ligne = 0; ligne < arbre->numberOfRowsInColumn(colonne); ++ligne)
                    if (arbre->textAt(colonne, ligne) == texte)
                        arbre->clickRow(ligne, colonne);
        app->toDiplomes()->ui()->diplomeTBV->selectRow(0, false);
        ASSERT_TRUE(app->diplomeReference());
        ASSERT_EQ(app->diplomeReference()->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau").toInt(), 1);
    }

    OEditionIPedagogique* ouvrir(int tag, const char* classe)
    {
        app->loadOutils(tag);
        auto* f = dynamic_cast<OEditionIPedagogique*>(app->toOutils()->manager("OGestionEditions")->fenetre(classe));
        EXPECT_TRUE(f && f->oeditPanel()->isVisible());
        EXPECT_FALSE(app->isTVEnabled()) << "the list holds the application";
        return f;
    }
    QStringList noms(const QList<orm::RecordPtr>& lignes)
    {
        QStringList n;
        for (const auto& r : lignes)
            n << r->valueForKey("etudLibelle").toString().section(' ', 0, 0);
        n.sort();
        return n;
    }
    static QStringList tries(QStringList l)
    {
        l.sort();
        return l;
    }
    static QString texteDe(const QString& pdf)
    {
        QProcess texte;
        texte.start("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(texte.waitForFinished(30000));
        return QString::fromUtf8(texte.readAllStandardOutput());
    }
    void droitStatistiques(const char* valeur)
    {
        db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_STATISTIQUES = ?", {valeur});
        app->superEditingContext()->invalidateAll();
    }
};

TEST_F(OEditionIPedagogiqueTest, CompteursEtImpressionsLisentLesMemesCodes)
{
    const struct {
        int tag;
        const char* classe;
        const char* dispenses;
        const char* demissions;
        QStringList restants, tous;
        const char* infoListe;
    } cas[] = {
        {312, "OEditionIPedagogiqueEc", "3", "5", {"ZERO", "DEUX", "DIX", "ONZE"},
         // Every code of 0 or more but 8: the unknown code 16 is listed, the row without code is not.
         {"ZERO", "DEUX", "DIX", "ONZE", "QUATRE", "CINQ", "DOUZE", "UN", "TROIS", "NEUF", "NONANTE", "SEIZE"}, "laMatiere"},
        {311, "OEditionIPedagogiqueParcours", "", "5", {"ZERO", "DEUX", "DIX", "ONZE", "QUATRE", "CINQ", "DOUZE", "SEIZE", "SANS"},
         {"ZERO", "DEUX", "DIX", "ONZE", "QUATRE", "CINQ", "DOUZE", "UN", "TROIS", "NEUF", "NONANTE", "SEIZE", "SANS"}, "leParcours"},
    };
    ui::RecordingWorkspace documents;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.classe);
        OEditionIPedagogique* f = ouvrir(c.tag, c.classe);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->oeditTTitre()->text(), "Semestre 1");
        // The element EC1, or the general track then the common trunk; the first is chosen.
        ASSERT_EQ(f->oeditTChoix()->count(), f->liste().avecDispenses ? 1 : 2);
        EXPECT_EQ(f->oeditTChoix()->currentText().section(" ---> ", 0, 0).toLongLong(), f->liste().avecDispenses ? ec1 : mrs1);
        EXPECT_EQ(f->inscritEOD().count(), int(std::size(etudiants)));
        if (f->liste().avecDispenses)
            EXPECT_EQ(f->nbDispense()->text(), c.dispenses);
        EXPECT_EQ(f->nbDemission()->text(), c.demissions);
        // The remaining counter says how many the remaining print names.
        EXPECT_EQ(f->nbRestant()->text().toInt(), c.restants.size());
        EXPECT_EQ(noms(f->lignesImprimees(2)), tries(c.restants));
        EXPECT_EQ(noms(f->lignesImprimees(1)), tries(c.tous));

        // The remaining students printed and read back; the table then shows them all again.
        f->oeditBImprimer(2)->click();
        alerts.verify();
        ASSERT_FALSE(f->dernierFichier().isEmpty());
        EXPECT_EQ(documents.opened().last(), f->dernierFichier());
        const QString t = texteDe(f->dernierFichier());
        EXPECT_TRUE(t.contains(QStringLiteral("(%1 Inscrits Restants)").arg(c.restants.size()))) << t.toStdString();
        for (const Etudiant& e : etudiants)
            EXPECT_EQ(t.contains(QLatin1String(e.nom) + " Jean"), c.restants.contains(QLatin1String(e.nom))) << e.nom;
        EXPECT_EQ(f->inscritEOD().count(), int(std::size(etudiants)));
        // Another item chosen lists its own students: nobody at the common trunk.
        if (!f->liste().avecDispenses) {
            f->oeditTChoix()->setCurrentIndex(1);
            EXPECT_EQ(f->inscritEOD().count(), 0);
            EXPECT_EQ(f->nbRestant()->text(), "0");
        }
        f->oeditPanel()->close();
        EXPECT_TRUE(app->isTVEnabled()) << "the application is given back";
    }
}

TEST_F(OEditionIPedagogiqueTest, ImpressionEtExportDemandentLeDroitDesStatistiques)
{
    // A name holding a tab or a line break stays in its cell; one that a spreadsheet would run as
    // a formula is written as text.
    db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET ADR_NOM = ? WHERE ADR_NOM = 'ZERO'", {"=ZE\tRO\nX"});
    OEditionIPedagogique* f = ouvrir(312, "OEditionIPedagogiqueEc");
    ASSERT_TRUE(f);
    ui::RecordingWorkspace documents;
    droitStatistiques("N");
    for (QPushButton* b : {f->oeditBImprimer(1), f->oeditBImprimer(2), f->oeditBExporter()}) {
        alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
        b->click();
        alerts.verify();
    }
    EXPECT_TRUE(documents.opened().isEmpty());

    droitStatistiques("A");
    QString chemin = QDir(dir.path()).filePath("inscrits");
    app->printing().setSavePathChooser([&](const QString&, const QString&) { return chemin; });
    f->oeditBExporter()->click();
    alerts.verify();
    QFile fichier(chemin + ".xls");
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QStringList lignes = QString::fromLatin1(fichier.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lignes.size(), 1 + int(std::size(etudiants)));
    EXPECT_TRUE(lignes.first().startsWith(f->oeditTChoix()->currentText().section(" ---> ", 1, 1) + " - ")) << lignes.first().toStdString();
    EXPECT_TRUE(lignes.first().endsWith(QStringLiteral("(%1 inscrits)").arg(std::size(etudiants))));
    EXPECT_EQ(lignes.at(1).split('\t').size(), 4);
    for (const QString& l : lignes.mid(1))
        EXPECT_EQ(l.split('\t').size(), 4) << l.toStdString();
    EXPECT_TRUE(lignes.join('\n').contains("\t'=ZE RO X")) << lignes.join('\n').toStdString();
}

TEST_F(OEditionIPedagogiqueTest, UneListeVideEstRefuseeSansPlantage)
{
    ui::RecordingWorkspace documents;
    for (const auto& [tag, classe] : {std::pair{312, "OEditionIPedagogiqueEc"}, std::pair{311, "OEditionIPedagogiqueParcours"}}) {
        SCOPED_TRACE(classe);
        OEditionIPedagogique* f = ouvrir(tag, classe);
        ASSERT_TRUE(f);
        // Nobody in the even semester of level 1 (the general track has it, with no element): an
        // empty list, counters at 0.
        f->oeditTSemestre()->selectCellAtRow(0, 1);
        emit f->oeditTSemestre()->action(f->oeditTSemestre()->cellAtRow(0, 1));
        EXPECT_EQ(f->oeditTTitre()->text(), "Semestre 2");
        EXPECT_EQ(f->oeditTChoix()->count(), f->liste().avecDispenses ? 0 : 1);
        EXPECT_EQ(f->inscritEOD().count(), 0);
        EXPECT_EQ(f->nbRestant()->text(), "0");
        EXPECT_EQ(f->nbDemission()->text(), "0");
        // Printing an empty list does nothing; exporting it is refused.
        f->oeditBImprimer(1)->click();
        f->oeditBImprimer(2)->click();
        alerts.expect("IMPOSSIBLE...", "Pas d'INSCRIT a exporter !");
        f->oeditBExporter()->click();
        alerts.verify();
        EXPECT_TRUE(documents.opened().isEmpty());
        f->oeditPanel()->close();
    }
    // A list whose print set is empty: refused, nothing printed.
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_DISPENSE = 9");
    OEditionIPedagogique* f = ouvrir(312, "OEditionIPedagogiqueEc");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->oeditTTitre()->text(), "Semestre 2") << "the semester chosen last";
    f->oeditTSemestre()->selectCellAtRow(0, 0);
    emit f->oeditTSemestre()->action(f->oeditTSemestre()->cellAtRow(0, 0));
    EXPECT_EQ(f->inscritEOD().count(), int(std::size(etudiants)));
    EXPECT_EQ(f->nbRestant()->text(), "0");
    alerts.expect("IMPOSSIBLE...", "Pas d'INSCRIT a imprimer !");
    f->oeditBImprimer(2)->click();
    alerts.verify();
    EXPECT_TRUE(documents.opened().isEmpty());
}

} // namespace
