// A schooling officer's whole year, alone, from a new database: the curriculum made in its windows,
// the students imported by the administration command, their track and element registrations in
// the grids, an examination with its seats, labels, signing sheets and marks, the computation
// constants and mention floors, the jury minutes with the element detail, and a transcript read
// back. No row is written by the test itself: only the windows and the commands write.
// The main window's form first, for the form generator to see it.
#include "ui_PanneauIdentification.h"
#include "ui_Superviseur.h"
#include "PremiersExamens.h"
#include "SaisieCellule.h"
#include "TestBackends.h"
#include "VariableEnvironnement.h"

#include "F3_Editions.h"
#include "F3_Inscriptions.h"
#include "Fiche3.h"
#include "HackedMatrix.h"
#include "OBPVDetailEc.h"
#include "OBPVMatrice.h"
#include "OBReleveEdition.h"
#include "OBilanConstanteCompensation.h"
#include "OBilanConstanteDescriptif.h"
#include "OBilanConstantes.h"
#include "OBilanPV.h"
#include "OBilanReleves.h"
#include "OIPedagogiqueEc.h"
#include "database/core/AccorderDroits.h"
#include "database/core/ImportEtudiants.h"
#include "database/core/FirstStart.h"
#include "database/core/InitDatabase.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"
#include "database/core/SetPassword.h"
#include "ui/Matrix.h"

#include <QBuffer>
#include <QUuid>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

class ParcoursAnnee : public PremiersExamens, public ::testing::WithParamInterface<QString> {
public:
    bool partagee() const { return GetParam() != "sqlite"; }

    void SetUp() override
    {
        PremiersInscrits::SetUp();
        if (partagee() && !testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
    }
    void TearDown() override
    {
        PremiersInscrits::TearDown();
        partage.reset();
    }

    // The embedded database is made by the program's first start; a shared one by --init-database,
    // its creator's password by --set-password, typed in the login panel when the program starts.
    Superviseur& demarrer() override
    {
        if (!partagee()) {
            adresse = "sqlite:" + QDir(donnees.path()).filePath("orvanel.db");
            return PremiersPas::demarrer();
        }
        adresse = testing_support::emptyPostgresAddress(orvanel::standardModel());
        // The server's roles are shared by every database of the server: a login of this test alone.
        login = QStringLiteral("secretariat") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        QString sortie;
        QTextStream messages(&sortie);
        EXPECT_EQ(orvanel::runInitDatabase({"orvanel", "--init-database", "--url", adresse, "--login", login}, messages, "2.4"), 0)
            << sortie.toStdString();
        const auto reglages = *database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD"));
        partage = std::make_unique<database::Database>(reglages, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
        QBuffer entree;
        entree.setData("mot-de-passe-du-secretariat\n");
        entree.open(QIODevice::ReadOnly);
        EXPECT_EQ(services::runSetPassword({"orvanel", "--set-password", login}, entree, messages, *partage), 0) << sortie.toStdString();
        // The program opens the address, which names no user: the login panel gives it, and the
        // program works as that login, which owns nothing.
        url = std::make_unique<Variable>("ORVANEL_DB_URL",
                                         QStringLiteral("postgresql://%1:%2/%3").arg(reglages.host).arg(reglages.port).arg(reglages.databaseName).toUtf8());

        ApplicationEnvironment env;
        env.resourceFolders = {donnees.path(), QStringLiteral(":/resources")};
        env.dataFolder = donnees.path();
        env.temporaryFolder = temporaire.path();
        env.operatingSystemUser = login;
        env.hostName = QStringLiteral("poste1");
        env.exitProcess = [] { ADD_FAILURE() << "the program ended"; };
        app = std::make_unique<Superviseur>(env);
        // The login panel runs modally: the password typed once it shows.
        QTimer::singleShot(0, [this] {
            app->identificationUi()->bigPasswd->setText("mot-de-passe-du-secretariat");
            app->identificationUi()->boutonValider->click();
        });
        EXPECT_TRUE(app->openAdaptor());
        return *app;
    }

    // A shared database's creator holds every right on the diploma it made, as the owner of an
    // embedded one does, with no command and no new start; the administrator then grants the
    // others, in the README's order.
    void apresLeDiplome() override
    {
        if (!partagee())
            return;
        const QString autre = login + QStringLiteral("b");
        const QString sortie = commande(orvanel::runGrant, {"--grant", autre, "--diploma", "LINF", "--level", "1", "--rights", "examens"});
        EXPECT_TRUE(sortie.contains(QString::fromUtf8("LINF niveau 1 (Informatique générale) en %1").arg(annee))) << sortie.toStdString();
        EXPECT_FALSE(sortie.contains("()")) << sortie.toStdString();
    }

    // The administrator's command on the program's database; answers its output.
    QString commande(int (*run)(const QStringList&, QTextStream&), const QStringList& arguments)
    {
        QString sortie;
        QTextStream messages(&sortie);
        const int code = run(QStringList{"orvanel"} + arguments + QStringList{"--url", adresse}, messages);
        messages.flush();
        EXPECT_EQ(code, 0) << sortie.toStdString();
        return sortie;
    }

    // The diploma year chosen again in the main window, so that its tabs list what changed outside.
    void rechoisirLAnnee()
    {
        auto* niveaux = app->toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV");
        ASSERT_EQ(niveaux->numberOfRows(), 2);
        niveaux->selectRow(1, false);
        niveaux->selectRow(0, false);
    }

    // Every text drawn in a document, as the tool that knows its format reads it.
    static QString texte(const QString& fichier, bool pdf)
    {
        const QString outil = pdf ? "pdftotext" : "gs";
        if (QStandardPaths::findExecutable(outil).isEmpty())
            return {};
        QProcess p;
        p.start(outil, pdf ? QStringList{"-layout", fichier, "-"}
                           : QStringList{"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-", fichier});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QByteArray lire(const QString& fichier)
    {
        QFile f(fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The words of a text with any spacing between them, as pdftotext lays a page out.
    static QRegularExpression mots(const QString& t)
    {
        QStringList parts;
        for (const QString& m : t.split(' ', Qt::SkipEmptyParts))
            parts << QRegularExpression::escape(m);
        return QRegularExpression(parts.join("\\s+"));
    }
    // A double click on a cell, as the mouse gives it.
    static void doubleCliquer(QAbstractItemView* vue, int ligne, int colonne)
    {
        const QRect r = vue->visualRect(vue->model()->index(ligne, colonne));
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(vue->viewport(), Qt::LeftButton, {}, r.center());
    }
    // A mark as a cell shows it, with a decimal point or comma.
    static double marque(QString t) { return t.replace(',', '.').toDouble(); }
    double nombre(const QString& sql, const QVariantList& binds = {}) { return app->superAdaptor()->rows(sql, binds).value(0).value(0).toDouble(); }

    void parcourir();

    QString adresse;
    std::unique_ptr<database::Database> partage; // the owner's connection, the administrator's
    QString login = QStringLiteral("secretariat");
    std::unique_ptr<Variable> url;
};

void ParcoursAnnee::parcourir()
{
    // 1-2. The curriculum in its windows: diploma, track, semester, unit, element.
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    // The main window's title shows the versions the new database recorded.
    const QString version = partagee() ? QStringLiteral("2.4") : orvanel::versionDuProgramme();
    EXPECT_TRUE(app->superTitle().endsWith(QStringLiteral("(Base : %1 ; Source : %1)").arg(version))) << app->superTitle().toStdString();

    // A written examination element, named by the element's first-session formula; the element is
    // marked on 20 and passed from 10 without typing them, as a new placement's constants are empty.
    ASSERT_NO_FATAL_FAILURE(elementDExamenParLesFenetres());

    // 3. The students, from the file of the administrative registrations.
    QFile csv(QDir(temporaire.path()).filePath("etudiants.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("numero;nom;prenom;diplome;niveau\n21000001;Alpha;Anne;LINF;1\n21000002;Bravo;Bruno;LINF;1\n");
    csv.close();
    const QString importe = commande(orvanel::runImportStudents, {"--import-students", csv.fileName()});
    EXPECT_TRUE(importe.contains("2 créée(s)")) << importe.toStdString();
    for (const auto& r : app->superAdaptor()->rows("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_ETUDIANT ORDER BY ADR_NOM"))
        etudiants << r[0].toLongLong();
    ASSERT_EQ(etudiants.size(), 2);
    ASSERT_NO_FATAL_FAILURE(rechoisirLAnnee());

    // 4. The track grid registers both, the compulsory element comes with it; the element grid
    // takes the first student's element away and gives it back.
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());
    for (qlonglong e : etudiants) {
        EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {e}), 1) << e;
        EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_ELT WHERE IDIPL_NUMERO = ? AND EELT_CODE = 'ECR'", {e}), 1) << e;
    }
    app->loadOutils(203);
    auto* grilleEc = grille<OIPedagogiqueEcAutres>("OIPedagogiqueEcAutres");
    ASSERT_TRUE(grilleEc);
    ASSERT_EQ(grilleEc->colonneMatrix()->numberOfColumns(), 1);
    cliquer(grilleEc->ouvrirButton());
    grilleEc->cliquer(0, 0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {etudiants[0]}), 0);
    grilleEc->cliquer(0, 0);
    EXPECT_EQ(grilleEc->etat(0, 0), 1);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {etudiants[0]}), 1);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_ELT WHERE IDIPL_NUMERO = ? AND EELT_CODE = 'ECR'", {etudiants[0]}), 1)
        << "the element given back brings its examination element";
    alerts.verify();
    grilleEc->fermerButton()->click();
    grilleEc->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());

    // 5. An examination in the examinations tab, its seats, anonymity, labels and signing sheets.
    qlonglong eent = 0;
    ASSERT_NO_FATAL_FAILURE(examenAvecSieges(eent));
    F3_Editions& editions = *onglet->toEditions();
    cliquer(editions.oconstB1);
    ASSERT_TRUE(editions.anonymatPanel()->isVisible());
    editions.oconstTAnonymes->setText("0");
    cliquer(editions.oconstBCalculer);
    cliquer(editions.oconstBAnonymer);
    alerts.verify();
    EXPECT_FALSE(editions.anonymatPanel()->isVisible());
    ui::RecordingWorkspace documents;
    oui("CONFIRMATION", "Confirmez-vous l'Edition d'ETIQUETTES ?", AlertAnswer::Alternate, [&] { cliquer(editions.oconstB2); });
    ASSERT_EQ(documents.opened().size(), 1);
    const QString eps = documents.opened().first();
    EXPECT_TRUE(QFileInfo(eps).size() > 0) << eps.toStdString();
    EXPECT_TRUE(lire(eps).startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    if (const QString t = texte(eps, false); !t.isEmpty())
        EXPECT_TRUE(t.contains("ECR - Partiel")) << t.toStdString();
    cliquer(editions.oconstB3);
    alerts.verify();
    ASSERT_EQ(documents.opened().size(), 2);
    const QString feuilles = documents.opened().last();
    EXPECT_TRUE(lire(feuilles).startsWith("%PDF-"));
    if (const QString t = texte(feuilles, true); !t.isEmpty())
        for (const char* nom : {"ALPHA", "BRAVO"})
            EXPECT_TRUE(t.contains(nom)) << nom << " not in\n" << t.toStdString();

    // 6. The marks typed in the marks sheet and saved.
    ASSERT_NO_FATAL_FAILURE(notesParLaFeuille("15", "11,5", true));
    EXPECT_EQ(nombre("SELECT IEENT_NOTE_DEFINITIVE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_NOM = 'ALPHA'", {eent}), 15.0);
    EXPECT_EQ(nombre("SELECT IEENT_NOTE_DEFINITIVE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_NOM = 'BRAVO'", {eent}), 11.5);

    // 7. The semester's points, then the floor of "B" raised above ALPHA's mark.
    app->loadOutils(601);
    auto* constantes = qobject_cast<OBilanConstantes*>(gestion("OGestionBilans")->fenetre("OBilanConstantes"));
    ASSERT_TRUE(constantes);
    ASSERT_TRUE(constantes->panel()->isVisible());
    OBilanConstanteDescriptif& descriptif = *constantes->toOCsteDescriptif();
    // The semester's credits, marked on 20 and passed from 10.
    descriptif.outlet<QLineEdit>(QStringLiteral("oconstTSemPoints"))->setText("30");
    descriptif.outlet<QLineEdit>(QStringLiteral("oconstTSemBase"))->setText("20");
    descriptif.outlet<QLineEdit>(QStringLiteral("oconstTSemObtention"))->setText("10");
    oui("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Other,
        [&] { cliquer(descriptif.outlet<QPushButton>(QStringLiteral("oconstBModifier"))); });
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_SEMESTRE WHERE MSEM_POINTS = 30"), 1);
    constantes->onglet()->cellAtRow(0, 1)->click();
    OBilanConstanteCompensation& mentions = *constantes->toOCsteCompensation();
    ASSERT_EQ(mentions.mentionTBV()->numberOfRows(), 4);
    mentions.mentionTBV()->selectRow(2, false);
    EXPECT_EQ(mentions.outlet<QLineEdit>(QStringLiteral("omenTPlancher"))->text(), "14");
    mentions.outlet<QLineEdit>(QStringLiteral("omenTPlancher"))->setText("15,5");
    oui("MODIFICATION", "Confirmez-vous la Modification de la Mention  : B ?", AlertAnswer::Other,
        [&] { cliquer(mentions.outlet<QPushButton>(QStringLiteral("omenBModifier"))); });
    EXPECT_EQ(nombre("SELECT MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE CMEN_KEY = 3 AND FANN_KEY = ?", {annee}), 15.5);
    constantes->panel()->close();
    EXPECT_TRUE(app->isTVEnabled());

    // 8. The minutes: the seven titled steps load the grid.
    app->loadOutils(602);
    auto* pv = qobject_cast<OBilanPV*>(gestion("OGestionBilans")->fenetre("OBilanPV"));
    ASSERT_TRUE(pv);
    ASSERT_TRUE(pv->panel()->isVisible());
    const QStringList etapes = {"Session", "Lignes et colonnes", "Matrice", QString::fromUtf8("Résultats du semestre"),
                                "Notes des U.E.", "Notes des E.C.", "Compensations"};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(pv->etapeButton(n)->text(), QStringLiteral("%1 - %2").arg(n).arg(etapes[n - 1]));
    cliquer(pv->ouvrirButton());
    auto* grille = dynamic_cast<OBPVMatrice*>(pv->toOBPVMatrice());
    ASSERT_TRUE(grille);
    for (int n = 1; n <= 7; ++n)
        cliquer(pv->etapeButton(n));
    ASSERT_TRUE(grille->estAffichee());
    ASSERT_EQ(grille->ligneMatrix()->numberOfRows(), 2);
    int ec = -1;
    for (int c = 0; c < grille->colonneMatrix()->numberOfColumns() && ec < 0; ++c)
        if (grille->colonneMatrix()->cellAt(0, c).tag() == OBPVMatrice::ColonneEc)
            ec = c;
    ASSERT_GE(ec, 0);
    // The rows follow the names: ALPHA, then BRAVO.
    ASSERT_TRUE(grille->ligneMatrix()->cellAt(0, 0).text().contains("ALPHA")) << grille->ligneMatrix()->cellAt(0, 0).text().toStdString();

    // The element's header, double-clicked, opens its detail, which computes the element's marks
    // from the examination's.
    OBPVDetailEc* detail = pv->toOBPVDetailEc();
    ASSERT_TRUE(detail);
    ASSERT_NO_FATAL_FAILURE(doubleCliquer(grille->colonneMatrix(), 0, ec));
    ASSERT_TRUE(detail->odetailPanel()->isVisible());
    EXPECT_FALSE(grille->estAffichee());
    ASSERT_EQ(detail->ligneMatrix()->numberOfRows(), 2);
    cliquer(detail->calculerButton());
    EXPECT_EQ(marque(detail->choixMatrix()->cellAt(0, 0).text()), 15.0);
    EXPECT_EQ(marque(detail->choixMatrix()->cellAt(1, 0).text()), 11.5);
    oui("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?", AlertAnswer::Default, [&] { cliquer(detail->sauverButton()); });
    cliquer(detail->quitterButton());
    alerts.verify();
    EXPECT_FALSE(detail->odetailPanel()->isVisible());
    ASSERT_TRUE(grille->estAffichee());
    EXPECT_EQ(marque(grille->choixMatrix()->cellAt(0, ec).text()), 15.0);
    EXPECT_EQ(marque(grille->choixMatrix()->cellAt(1, ec).text()), 11.5);

    // Computed, saved, validated: the element's column chosen in the header and computed, then the
    // unit's, which computes the semester.
    const auto calculerColonne = [&](int colonne) {
        const QRect entete = grille->colonneMatrix()->visualRect(grille->colonneMatrix()->model()->index(0, colonne));
        QTest::mouseClick(grille->colonneMatrix()->viewport(), Qt::LeftButton, {}, entete.center());
        ASSERT_EQ(grille->colonneMatrix()->selectedColumn(), colonne);
        cliquer(grille->bouton("calculerButton"));
    };
    ASSERT_NO_FATAL_FAILURE(calculerColonne(ec));
    int ueC = -1;
    for (int c = 0; c < ec && ueC < 0; ++c)
        if (grille->colonneMatrix()->cellAt(0, c).text().startsWith("C"))
            ueC = c;
    ASSERT_GE(ueC, 0);
    ASSERT_NO_FATAL_FAILURE(calculerColonne(ueC));
    alerts.verify();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    cliquer(grille->bouton("validerButton"));
    alerts.verify();
    const QString semestre = "SELECT s.IMRSEM_SESSION1, s.IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE s WHERE s.IDIPL_NUMERO = ?";
    const auto alpha = app->superAdaptor()->rows(semestre, {etudiants[0]}).value(0);
    const auto bravo = app->superAdaptor()->rows(semestre, {etudiants[1]}).value(0);
    EXPECT_EQ(alpha.value(0).toDouble(), 15.0);
    EXPECT_EQ(alpha.value(1).toString(), "AB") << "under the raised floor of B";
    EXPECT_EQ(bravo.value(0).toDouble(), 11.5);
    EXPECT_EQ(bravo.value(1).toString(), "P");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Valider la Session ?");
    alerts.expect("ReConfirmation", "Vous connaissez les Consequences ?");
    cliquer(grille->bouton("session1Button"));
    alerts.verify();
    EXPECT_EQ(grille->lEtat, 1);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_CALCUL WHERE BCAL_ETAT = 1"), 1);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", AlertAnswer::Default);
    cliquer(grille->bouton("quitterButton"));
    alerts.verify();
    EXPECT_FALSE(grille->estAffichee());
    pv->panel()->close();
    EXPECT_TRUE(app->isTVEnabled());

    // 9. The transcripts of session 1, read back.
    app->loadOutils(603);
    auto* releves = qobject_cast<OBilanReleves*>(gestion("OGestionBilans")->fenetre("OBilanReleves"));
    ASSERT_TRUE(releves);
    ASSERT_TRUE(releves->panel()->isVisible());
    // The diploma's jury sits once a year: its transcript is the odd semester's, titled so.
    EXPECT_EQ(releves->deliberation()->text(), "DELIBERATION ANNUELLE");
    OBReleveEdition& edition = *releves->toOBReleveEdition();
    edition.responsabiliteField()->setText("Le Directeur des Etudes");
    edition.responsableField()->setText("Jean Durand");
    for (const auto& [matrice, tag] : {std::pair{"modMatrix", 0}, {"perMatrix", 1}, {"papMatrix", 0}, {"menMatrix", 1}}) {
        bool fait = false;
        for (QAbstractButton* c : edition.matrice(QLatin1String(matrice))->cells())
            if (!fait && ui::Matrix::tag(c) == tag) {
                c->click();
                fait = true;
            }
        EXPECT_TRUE(fait) << matrice;
    }
    ui::RecordingWorkspace releve;
    cliquer(edition.imprimer());
    alerts.verify();
    ASSERT_EQ(releve.opened().size(), 1);
    const QString pdf = releve.opened().first();
    EXPECT_TRUE(lire(pdf).startsWith("%PDF-"));
    const QString t = texte(pdf, true);
    if (!t.isEmpty()) {
        // Each student's semester mark with its short mention, and the unit's credits earned and
        // mention that the jury gave, asked for with the short mentions ("Courtes et U.E.").
        for (const QString& attendu : {QString("ALPHA"), QString("BRAVO"), QString("Licence Informatique"), QString("Moyenne 15,00 / 20 AB"),
                                       QString("Moyenne 11,50 / 20 P"), QString("Programmation 15,00 6,00 Assez Bien"),
                                       QString("Programmation 11,50 6,00 Passable"), QString("Jean Durand")})
            EXPECT_TRUE(t.contains(mots(attendu))) << attendu.toStdString() << " not in\n" << t.toStdString();
    }
    releves->panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_P(ParcoursAnnee, UneAnneeEntiereParLesFenetresEtLesCommandes) { ASSERT_NO_FATAL_FAILURE(parcourir()); }

INSTANTIATE_TEST_SUITE_P(Bases, ParcoursAnnee, ::testing::Values(QString("sqlite"), QString("postgresql")));

} // namespace
