// The multiple-choice masks window on the examinations tab's fixture: a multiple-choice test of
// INF101 with three seats; its scoring grid (clicks, zones filled and emptied), its answer
// sheets' texts, and the import of answer files.
#include "ExamensFixture.h"
#include "HackedMatrix.h"
#include "OGestionModule.h"
#include "OMasqueQcm.h"
#include "OMasqueQcmImport.h"
#include "OMasqueQcmInformation.h"
#include "OMasqueQcmMatrice.h"
#include "Outils.h"
#include "ReglesQcm.h"
#include "TubeSansEcrivain.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"
#include "ui/LectureFichier.h"
#include "ui/Matrix.h"
#include "ui/ModalSession.h"
#include "ui/RecordingWorkspace.h"
#include "ui_OMasqueQcm.h"
#include "ui_OMasqueQcmInformation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using foundation::Decimal;

// The application object, noting every table it broadcasts.
class SuperviseurEspion : public Superviseur {
public:
    using Superviseur::Superviseur;
    void mettreAJourLesAutresModules(const QString& table) override
    {
        diffusions << table;
        Superviseur::mettreAJourLesAutresModules(table);
    }
    QStringList diffusions;
};

class MasquesQcm : public ExamensFixture {
public:
    void SetUp() override
    {
        ExamensFixture::SetUp();
        qcm = db->insertRow("VrelExamenEntete", {{"mecKey", inf101}, {"fannKey", 2025}, {"eeltCode", "E1"}, {"eentSemestre", 1},
                                                 {"eentSession", 1}, {"eentEpreuve", 3}, {"eentLibelle", "QCM de rentree"},
                                                 {"eentQcm", "O"}, {"eentValidite", "O"}, {"eentPubliable", "O"}, {"eentTraite", 2},
                                                 {"eentCoefficient", 1}, {"eentNoteBase", 20},
                                                 {"eentDateDebut", QDateTime(QDate(2026, 1, 20), QTime(14, 0))}})
                  .toLongLong();
        for (int i = 1; i <= 3; ++i)
            db->insertRow("VrelInscriptionExamen", {{"eentKey", qcm}, {"ieentValidite", "O"}, {"ieentCode", code(i)}, {"ieentRang", i},
                                                    {"ieentNom", QStringLiteral("NOM%1").arg(i)}, {"ieentAnonymat", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))},
                                                    {"ieentAbsence", 0}});
    }
    void TearDown() override
    {
        if (espion)
            const_cast<database::ProcedureRegistry&>(orvanel::standardProcedures()).add("pLmdInsErecuperation", *espion);
        ExamensFixture::TearDown();
    }
    QString code(int siege) const { return QStringLiteral("%1%2").arg(qcm, 6, 10, QLatin1Char('0')).arg(siege, 4, 10, QLatin1Char('0')); }

    OMasqueQcm* ouvrir()
    {
        auto espion = std::make_unique<SuperviseurEspion>(testing_support::testEnvironment(dir.path(), db.get()));
        diffuse = espion.get();
        app = std::move(espion);
        EXPECT_TRUE(app->openAdaptor());
        Diplomes* box = app->toDiplomes();
        for (int colonne = 0; colonne < 3; ++colonne)
            box->toUtilArbre()->browser()->clickRow(0, colonne);
        auto* table = box->view()->findChild<ui::TableView*>("diplomeTBV");
        EXPECT_TRUE(table);
        if (table)
            table->selectRow(0, false);
        app->loadOutils(501);
        w = dynamic_cast<OMasqueQcm*>(app->toOutils()->manager("OGestionMasques")->fenetre("OMasqueQcm"));
        EXPECT_TRUE(w && w->oconstPanel()->isVisible());
        return w;
    }
    // The grids of the test shown opened, as the open button does.
    void ouvrirGrilles()
    {
        ASSERT_EQ(w->myPrimaryKey.toLongLong(), qcm);
        f().oconstBOuvrir->click();
        ASSERT_FALSE(f().oconstBOuvrir->isEnabled());
    }
    Ui::OMasqueQcm& f() { return *w->ui(); }
    OMasqueQcmMatrice* grille() { return w->toOMasqueQcmMatrice(); }
    void cliquer(HackedMatrix* m, int r, int c)
    {
        m->scrollCellToVisible(r, c);
        QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, m->cellFrame(r, c).center());
    }
    void zone(const QString& points, const QString& debut, const QString& fin, bool rien = false)
    {
        f().oconstTValue->setText(points);
        f().oconstTDebut->setText(debut);
        f().oconstTFin->setText(fin);
        grille()->matriceMatrix()->selectCellAtRow(rien ? 1 : 0, 0);
    }
    // "question:box1;box2;box3;box4;no-answer" as stored, in question order.
    std::vector<std::string> matrice()
    {
        std::vector<std::string> out;
        for (const auto& r : db->rows("SELECT EMAT_LIGNE, EMAT_COLONNE1, EMAT_COLONNE2, EMAT_COLONNE3, EMAT_COLONNE4, EMAT_RIEN FROM VREL_EXAMEN_MATRICE "
                                      "WHERE EENT_KEY = ? ORDER BY EMAT_LIGNE",
                                      {qcm})) {
            QStringList l;
            for (int k = 1; k <= 5; ++k)
                l << (foundation::isEmptyValue(r[k]) ? QString() : QString::number(r[k].toDouble()));
            out.push_back(QStringLiteral("%1:%2").arg(r[0].toInt()).arg(l.join(';')).toStdString());
        }
        return out;
    }
    QList<QVariantList> notesDesSieges()
    {
        QList<QVariantList> out;
        for (const auto& r : db->rows("SELECT IEENT_CODE, IEENT_NOTE_DEFINITIVE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? ORDER BY IEENT_RANG", {qcm}))
            out << QVariantList{r[0].toString(), foundation::isEmptyValue(r[1]) ? QString() : QString::number(r[1].toDouble())};
        return out;
    }
    QList<QVariantList> auditsQcm()
    {
        return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE IN "
                        "('VREL_EXAMEN_MATRICE', 'VREL_INSCRIPTION_EXAMEN', 'VREL_EXAMEN_INFORMATIONS') ORDER BY DMOU_KEY");
    }
    void revoquer()
    {
        db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N'");
        app->superEditingContext()->invalidateAll();
    }
    // The arguments of every pLmdInsErecuperation the loader sends, in their order.
    QList<QVariantMap>& espionner()
    {
        auto& r = const_cast<database::ProcedureRegistry&>(orvanel::standardProcedures());
        espion = *r.find("pLmdInsErecuperation");
        r.add("pLmdInsErecuperation", [this, vrai = *espion](database::ProcedureContext& c) {
            appels << QVariantMap{{"eentkey", c.argument("eentkey")}, {"ieentchaine", c.text("ieentchaine")}, {"ieentflag", c.text("ieentflag")}};
            vrai(c);
        });
        return appels;
    }
    // A sheet of the seat: its code, TAB, the marks of its questions (4 per question, "_" blank).
    QByteArray feuille(int siege, const QString& marques) { return (code(siege) + '\t' + marques + '\n').toLatin1(); }

    qlonglong qcm = 0;
    OMasqueQcm* w = nullptr;
    SuperviseurEspion* diffuse = nullptr;
    std::optional<database::ProcedureFunction> espion;
    QList<QVariantMap> appels;
};

TEST_F(MasquesQcm, LaListeDesQcmDeLAnneeEtSesGrillesFermeesOuOuvertes)
{
    ouvrir();
    ASSERT_EQ(w->oconstEOD.displayedObjects().size(), 1) << "only the multiple-choice tests";
    EXPECT_EQ(w->myPrimaryKey.toLongLong(), qcm);
    EXPECT_FALSE(app->toOutils()->manager("OGestionMasques")->isTVEnabled() && app->isTVEnabled());
    // Closed: nothing of the grid, the texts or the loader answers.
    EXPECT_FALSE(grille()->choixMatrix()->isEnabled());
    EXPECT_FALSE(f().oconstBImporter->isEnabled());
    EXPECT_FALSE(f().oconstBRemplir->isEnabled());
    EXPECT_EQ(f().oconstTPoints->text(), "0.00") << "a test without rows shows an empty grid";

    // An examination changed in the examinations tab reaches the list.
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_QCM = 'O', EENT_VALIDITE = 'O' WHERE EENT_KEY = ?", {examenAnonyme});
    app->mettreAJourLesAutresModules("VREL_EXAMEN_ENTETE");
    EXPECT_EQ(w->oconstEOD.displayedObjects().size(), 2);
    w->oconstEOD.setSelectionIndexes({1});
    w->ui()->oconstTBV->selectRow(w->oconstEOD.displayedObjects().indexOf(w->oconstEOD.displayedObjects().at(0)), false);

    // Open: the selection stays and the window does not close.
    for (const auto& e : w->oconstEOD.displayedObjects())
        if (e->valueForKey("eentKey").toLongLong() == qcm)
            f().oconstTBV->selectRow(int(w->oconstEOD.displayedObjects().indexOf(e)), false);
    ouvrirGrilles();
    EXPECT_TRUE(f().oconstBImporter->isEnabled());
    EXPECT_FALSE(w->selectionShouldChangeInTableView(f().oconstTBV));
    EXPECT_FALSE(w->oconstPanel()->close());
    f().oconstBFermer->click();
    EXPECT_TRUE(w->oconstPanel()->close());
    EXPECT_TRUE(app->toOutils()->manager("OGestionMasques")->isTVEnabled());
}

// The grids open on a test shown and selected, for a login with the examinations right on it;
// otherwise they stay closed, and nothing of them answers.
TEST_F(MasquesQcm, LesGrillesNOuvrentQueSurUnQcmChoisiEtAvecLeDroit)
{
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_VALIDITE = 'N' WHERE EENT_KEY = ?", {qcm});
    ouvrir();
    ASSERT_TRUE(w->oconstEOD.displayedObjects().isEmpty());
    alerts.expect("IMPOSSIBLE...", "Pas de Masque de selectionne !");
    f().oconstBOuvrir->click();
    alerts.verify();
    EXPECT_TRUE(f().oconstBOuvrir->isEnabled());

    db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_VALIDITE = 'O' WHERE EENT_KEY = ?", {qcm});
    app->mettreAJourLesAutresModules("VREL_EXAMEN_ENTETE");
    ASSERT_EQ(w->myPrimaryKey.toLongLong(), qcm);
    revoquer();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    f().oconstBOuvrir->click();
    alerts.verify();
    EXPECT_TRUE(f().oconstBOuvrir->isEnabled());
    EXPECT_FALSE(f().oconstBFermer->isEnabled());
    EXPECT_FALSE(f().oconstBImporter->isEnabled());
    EXPECT_FALSE(grille()->matRienMatrix()->isEnabled());
    EXPECT_TRUE(w->selectionShouldChangeInTableView(f().oconstTBV));
}

TEST_F(MasquesQcm, UnClicEnregistreSesPointsAvecLaVirguleOuLePoint)
{
    ouvrir();
    ouvrirGrilles();
    auto& vus = observe("avertirMouchard");
    f().oconstTValue->setText("0,5");
    cliquer(grille()->choixMatrix(), 0, 1);
    f().oconstTValue->setText("1.25");
    cliquer(grille()->choixMatrix(), 0, 2);
    f().oconstTValue->setText("2");
    cliquer(grille()->matRienMatrix(), 1, 0);
    EXPECT_EQ(diffuse->diffusions.count("VREL_EXAMEN_MATRICE"), 3);
    EXPECT_EQ(matrice(), (std::vector<std::string>{"1:;0.5;1.25;;", "2:;;;;2"}));
    EXPECT_EQ(grille()->choixMatrix()->cellAt(0, 1).text(), "0,5");
    EXPECT_EQ(f().oconstTPoints->text(), "3.75") << "decimals typed with a comma count";
    EXPECT_EQ(vus.size(), 3);

    // The test already shown, selected again: the grid stays as it is, without reading anew.
    db->exec("UPDATE VREL_EXAMEN_MATRICE SET EMAT_COLONNE4 = 9 WHERE EENT_KEY = ? AND EMAT_LIGNE = 1", {qcm});
    grille()->selectionnerEOD(qcm);
    EXPECT_EQ(grille()->choixMatrix()->cellAt(0, 3).state(), 0);
    db->exec("UPDATE VREL_EXAMEN_MATRICE SET EMAT_COLONNE4 = NULL WHERE EENT_KEY = ? AND EMAT_LIGNE = 1", {qcm});

    // The no-answer points of a question that has a box do not count.
    f().oconstTValue->setText("4");
    cliquer(grille()->matRienMatrix(), 0, 0);
    EXPECT_EQ(f().oconstTPoints->text(), "3.75");
    // Off again.
    cliquer(grille()->choixMatrix(), 0, 1);
    EXPECT_EQ(matrice().front(), "1:;;1.25;;4");

    // Points that are no number: refused, the cell put back.
    f().oconstTValue->setText("1,2,3");
    alerts.expect("Impossible ...", "La VALEUR 1,2,3 n'est pas un nombre de points (deux decimales au plus) !");
    cliquer(grille()->choixMatrix(), 5, 0);
    alerts.verify();
    EXPECT_EQ(grille()->choixMatrix()->cellAt(5, 0).state(), 0);

    // The right has gone since the grids were opened: asked again when the click comes.
    revoquer();
    f().oconstTValue->setText("1");
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    cliquer(grille()->choixMatrix(), 3, 3);
    alerts.verify();
    EXPECT_EQ(grille()->choixMatrix()->cellAt(3, 3).state(), 0);
    EXPECT_EQ(matrice().size(), 2);
}

TEST_F(MasquesQcm, UneZoneRempliePuisVideeEnUnSeulAppel)
{
    ouvrir();
    ouvrirGrilles();
    auto& vus = observe("avertirMouchard");
    f().oconstTValue->setText("3");
    cliquer(grille()->choixMatrix(), 4, 0); // question 5, box 1 already worth 3
    vus.clear();

    diffuse->diffusions.clear();
    zone("1,5", "1", "15");
    f().oconstBRemplir->click();
    ASSERT_EQ(vus.size(), 1) << "one write, one audit entry for the whole zone";
    EXPECT_EQ(diffuse->diffusions, QStringList{"VREL_EXAMEN_MATRICE"}) << "and one broadcast";
    EXPECT_EQ(vus.first().value("Enregistrement").toString(), QStringLiteral("%1-1:15-1-1").arg(qcm));
    std::vector<std::string> attendu;
    for (int q = 1; q <= 15; ++q)
        attendu.push_back(QStringLiteral("%1:%2;1.5;1.5;1.5;").arg(q).arg(q == 5 ? "3" : "1.5").toStdString());
    EXPECT_EQ(matrice(), attendu);
    EXPECT_EQ(grille()->choixMatrix()->cellAt(14, 3).text(), "1.50");
    EXPECT_EQ(grille()->choixMatrix()->cellAt(4, 0).text(), "3.00") << "a box already on keeps its points";
    EXPECT_EQ(f().oconstTPoints->text(), "91.50");

    // The no-answer column of a part of it.
    zone("0.5", "10", "12", true);
    f().oconstBRemplir->click();
    EXPECT_EQ(vus.size(), 2);
    EXPECT_EQ(matrice().at(10), "11:1.5;1.5;1.5;1.5;0.5");

    // Emptied with the points typed "1.50": every box worth them, in one write as well; the
    // others stay.
    zone("1.50", "1", "15");
    f().oconstBVider->click();
    EXPECT_EQ(vus.size(), 3);
    EXPECT_EQ(matrice(), (std::vector<std::string>{"5:3;;;;", "10:;;;;0.5", "11:;;;;0.5", "12:;;;;0.5"}));
    EXPECT_EQ(grille()->choixMatrix()->cellAt(0, 0).state(), 0);
    EXPECT_EQ(f().oconstTPoints->text(), "4.50");
    EXPECT_EQ(auditsQcm().size(), 4);
    EXPECT_EQ(diffuse->diffusions, QStringList(3, "VREL_EXAMEN_MATRICE"));
}

TEST_F(MasquesQcm, UneZoneMalSaisieNeChangeRien)
{
    ouvrir();
    ouvrirGrilles();
    auto& vus = observe("avertirMouchard");
    struct Cas {
        QString points, debut, fin, message;
    };
    const QList<Cas> cas = {
        {"", "1", "2", "Vous n'avez pas saisi de VALEUR !"},
        {"1", "", "2", "Vous n'avez pas saisi de Zone DEBUT !"},
        {"1", "1", "", "Vous n'avez pas saisi de Zone FIN !"},
        {"1", "0", "5", "La Zone doit aller de la question 1 a la question 60 !"},
        {"1", "55", "61", "La Zone doit aller de la question 1 a la question 60 !"},
        {"1", "un", "2", "La Zone doit aller de la question 1 a la question 60 !"},
        {"1$", "1", "2", "La VALEUR 1$ n'est pas un nombre de points (deux decimales au plus) !"},
    };
    for (const Cas& c : cas) {
        zone(c.points, c.debut, c.fin);
        alerts.expect("Impossible ...", c.message);
        f().oconstBRemplir->click();
        alerts.verify();
    }
    // A first question after the last: nothing to do.
    zone("1", "9", "3");
    f().oconstBRemplir->click();
    // The right has gone: asked again when the zone is written.
    revoquer();
    zone("1", "1", "3");
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    f().oconstBRemplir->click();
    alerts.verify();
    EXPECT_TRUE(matrice().empty());
    EXPECT_TRUE(vus.isEmpty());
}

TEST_F(MasquesQcm, LesTextesDesFeuillesEtLApercu)
{
    db->insertRow("VrelExamenInformations", {{"eentKey", qcm}, {"einfTexte1", "Ancienne consigne"}, {"einfTexte2", "Ancien texte"}});
    ouvrir();
    OMasqueQcmInformation* info = w->toOMasqueQcmInformation();
    EXPECT_EQ(info->ui()->oconstTConsignes->text(), "Ancienne consigne");
    ouvrirGrilles();
    const QString modeles = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources/templates");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("templates")));
    ASSERT_TRUE(QFile::copy(QDir(modeles).filePath("OMasqueQcmInformation.rpt"), dir.filePath("templates/OMasqueQcmInformation.rpt")));
    f().oconstBInformation->click();
    EXPECT_TRUE(info->oconstPanel()->isVisible());
    info->ui()->oconstTConsignes->setText("Une seule reponse");
    info->ui()->oconstTInfos->setPlainText("Calculatrice interdite");
    diffuse->diffusions.clear();
    info->ui()->oconstBModifier->click();
    EXPECT_EQ(diffuse->diffusions, QStringList{"VREL_EXAMEN_INFORMATIONS"});
    EXPECT_EQ(db->rows("SELECT EINF_TEXTE1, EINF_TEXTE2 FROM VREL_EXAMEN_INFORMATIONS WHERE EENT_KEY = ?", {qcm}),
              (QList<QVariantList>{{"Une seule reponse", "Calculatrice interdite"}}));
    EXPECT_EQ(auditsQcm(), (QList<QVariantList>{{"MODIFIER", "VREL_EXAMEN_INFORMATIONS", QString::number(qcm)}}));
    // Shown again from the database: the texts saved, not those first read.
    info->selectionnerEOD(0);
    info->selectionnerEOD(qcm);
    EXPECT_EQ(info->ui()->oconstTConsignes->text(), "Une seule reponse");
    EXPECT_EQ(info->ui()->oconstTInfos->toPlainText(), "Calculatrice interdite");

    // The preview: the first valid seat only, its code as a bar code.
    ui::RecordingWorkspace ouverts;
    const QString eps = info->visualiserInformations();
    ASSERT_FALSE(eps.isEmpty());
    EXPECT_TRUE(QFile::exists(eps));
    EXPECT_EQ(ouverts.opened(), QStringList{eps});
    ASSERT_EQ(info->rapport.size(), 1);
    EXPECT_EQ(info->rapport.first().value("ieentNom").toString(), "NOM1");
    EXPECT_TRUE(info->rapport.first().value("ieentCB").toByteArray().startsWith("%!PS-Adobe")) << "the seat code drawn as EPS";
    // Each preview its own file: the one opened a moment ago is not overwritten.
    const QString encore = info->visualiserInformations();
    EXPECT_NE(encore, eps);
    EXPECT_TRUE(QFile::exists(eps) && QFile::exists(encore));
    EXPECT_EQ(QFileInfo(encore).absolutePath(), QFileInfo(eps).absolutePath());

    // No valid seat yet: said, nothing printed.
    db->exec("UPDATE VREL_INSCRIPTION_EXAMEN SET IEENT_VALIDITE = 'N' WHERE EENT_KEY = ?", {qcm});
    alerts.expect("ERREUR", "Pas de place ANONYME pour ce QCM : faites l'anonymat de l'examen !");
    EXPECT_TRUE(info->visualiserInformations().isEmpty());
    alerts.verify();

    // The right has gone since the grids were opened: asked again when the texts are saved.
    revoquer();
    info->ui()->oconstTConsignes->setText("Autre consigne");
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    info->ui()->oconstBModifier->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT EINF_TEXTE1 FROM VREL_EXAMEN_INFORMATIONS WHERE EENT_KEY = ?", {qcm}), (QList<QVariantList>{{"Une seule reponse"}}));
    EXPECT_EQ(auditsQcm().size(), 1);
    EXPECT_EQ(info->ui()->oconstTConsignes->text(), "Autre consigne") << "the texts stay as typed";
}

// The grid and the texts save from the test's version as the window read it, each save moving it
// on for the other: once another user has saved the test since, a click, a zone or the texts are
// refused, write nothing, show the test as stored, and save on.
TEST_F(MasquesQcm, UnQcmEnregistreParUnAutreUtilisateurDepuisSonChargementEstRefuse)
{
    db->insertRow("VrelExamenInformations", {{"eentKey", qcm}, {"einfTexte1", "Consigne"}, {"einfTexte2", "Texte"}});
    ouvrir();
    ouvrirGrilles();
    OMasqueQcmInformation* info = w->toOMasqueQcmInformation();
    const QString modifie = QString::fromUtf8("Le Q.C.M. QCM de rentree a été modifié par un autre utilisateur depuis son chargement : "
                                              "rien n'est enregistré. Rechargez puis enregistrez de nouveau.");
    const auto autreUtilisateur = [&](const char* sql) {
        db->exec(sql, {qcm});
        db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_VERSION = COALESCE(EENT_VERSION, 0) + 1 WHERE EENT_KEY = ?", {qcm});
    };

    autreUtilisateur("INSERT INTO VREL_EXAMEN_MATRICE (EENT_KEY, EMAT_LIGNE, EMAT_COLONNE2) VALUES (?, 1, 4)");
    f().oconstTValue->setText("1");
    alerts.expect("ERREUR...", modifie);
    cliquer(grille()->choixMatrix(), 0, 0);
    alerts.verify();
    EXPECT_EQ(matrice(), std::vector<std::string>{"1:;4;;;"});
    EXPECT_TRUE(auditsQcm().isEmpty());
    EXPECT_EQ(grille()->choixMatrix()->cellAt(0, 0).state(), 0) << "shown as stored";
    EXPECT_EQ(grille()->choixMatrix()->cellAt(0, 1).text(), "4.00");
    EXPECT_EQ(f().oconstTPoints->text(), "4.00");
    cliquer(grille()->choixMatrix(), 0, 0);
    EXPECT_EQ(matrice(), std::vector<std::string>{"1:1;4;;;"});

    // The texts save on from the click.
    f().oconstBInformation->click();
    info->ui()->oconstTConsignes->setText("Une seule reponse");
    info->ui()->oconstBModifier->click();
    EXPECT_EQ(db->rows("SELECT EINF_TEXTE1 FROM VREL_EXAMEN_INFORMATIONS WHERE EENT_KEY = ?", {qcm}), (QList<QVariantList>{{"Une seule reponse"}}));
    autreUtilisateur("UPDATE VREL_EXAMEN_INFORMATIONS SET EINF_TEXTE2 = 'Calculatrice permise' WHERE EENT_KEY = ?");
    info->ui()->oconstTInfos->setPlainText("Calculatrice interdite");
    alerts.expect("ERREUR...", modifie);
    info->ui()->oconstBModifier->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT EINF_TEXTE1, EINF_TEXTE2 FROM VREL_EXAMEN_INFORMATIONS WHERE EENT_KEY = ?", {qcm}),
              (QList<QVariantList>{{"Une seule reponse", "Calculatrice permise"}}));
    EXPECT_EQ(info->ui()->oconstTInfos->toPlainText(), "Calculatrice permise") << "shown as stored";
    EXPECT_FALSE(info->ui()->oconstTInfos->isReadOnly());
    info->ui()->oconstTInfos->setPlainText("Calculatrice interdite");
    info->ui()->oconstBModifier->click();
    EXPECT_EQ(db->rows("SELECT EINF_TEXTE2 FROM VREL_EXAMEN_INFORMATIONS WHERE EENT_KEY = ?", {qcm}), (QList<QVariantList>{{"Calculatrice interdite"}}));

    autreUtilisateur("INSERT INTO VREL_EXAMEN_MATRICE (EENT_KEY, EMAT_LIGNE, EMAT_RIEN) VALUES (?, 2, 3)");
    zone("2", "1", "3");
    alerts.expect("ERREUR...", modifie);
    f().oconstBRemplir->click();
    alerts.verify();
    EXPECT_EQ(matrice(), (std::vector<std::string>{"1:1;4;;;", "2:;;;;3"}));
    EXPECT_EQ(grille()->matRienMatrix()->cellAt(1, 0).state(), 1) << "shown as stored";
    f().oconstBRemplir->click();
    EXPECT_EQ(matrice(), (std::vector<std::string>{"1:1;4;2;2;", "2:2;2;2;2;3", "3:2;2;2;2;"}));
    EXPECT_EQ(auditsQcm().size(), 4);
}

// The loader's chains: a test of 15 questions sends one block of its sheets and three "$"; one of
// 16 sends two blocks, the second with all of questions 16 to 30.
TEST_F(MasquesQcm, LesChainesDesBlocs)
{
    ouvrir();
    ouvrirGrilles();
    auto& envoyes = espionner();
    // The test's one question is 15, then 16 too; the sheets mark 15 (a mark on a question the
    // test does not have would refuse the file).
    const QString vides = QString("____").repeated(14), reste = QString("____").repeated(45);
    const QByteArray fichier = feuille(1, vides + "A___" + reste) + "\n" + feuille(2, vides + "__C_" + reste);
    QString bloc1Feuille1 = code(1) + "$", bloc1Feuille2 = code(2) + "$", bloc2Feuille1 = code(1) + "$", bloc2Feuille2 = code(2) + "$";
    for (int q = 1; q <= 15; ++q) {
        bloc1Feuille1 += QStringLiteral("%1$%2$").arg(q).arg(q == 15 ? "A___" : "____");
        bloc1Feuille2 += QStringLiteral("%1$%2$").arg(q).arg(q == 15 ? "__C_" : "____");
        bloc2Feuille1 += QStringLiteral("%1$____$").arg(q + 15);
        bloc2Feuille2 += QStringLiteral("%1$____$").arg(q + 15);
    }
    const QString bloc1 = bloc1Feuille1 + "$" + bloc1Feuille2 + "$$";
    const QString bloc2 = bloc2Feuille1 + "$" + bloc2Feuille2 + "$$";

    zone("1", "15", "15");
    f().oconstBRemplir->click();
    ASSERT_TRUE(w->toOMasqueQcmImport()->traiterContenu(fichier));
    ASSERT_EQ(envoyes.size(), 4);
    EXPECT_EQ(envoyes[0], (QVariantMap{{"eentkey", qcm}, {"ieentchaine", bloc1}, {"ieentflag", "O"}}));
    for (int b = 1; b < 4; ++b)
        EXPECT_EQ(envoyes[b], (QVariantMap{{"eentkey", qcm}, {"ieentchaine", "$"}, {"ieentflag", "N"}})) << b;

    envoyes.clear();
    zone("1", "16", "16");
    f().oconstBRemplir->click();
    ASSERT_TRUE(w->toOMasqueQcmImport()->traiterContenu(fichier));
    ASSERT_EQ(envoyes.size(), 4);
    EXPECT_EQ(envoyes[0].value("ieentchaine").toString(), bloc1);
    EXPECT_EQ(envoyes[1].value("ieentchaine").toString(), bloc2);
    EXPECT_EQ(envoyes[1].value("ieentflag").toString(), "N");
    EXPECT_EQ(envoyes[2].value("ieentchaine").toString(), "$");
    EXPECT_EQ(envoyes[3].value("ieentchaine").toString(), "$");

    // A file of empty lines only: nothing to import, nothing sent nor recorded.
    envoyes.clear();
    auto& vus = observe("avertirMouchard");
    alerts.expect("PROBLEME", "Le FICHIER ne contient que des lignes vides : rien à importer !");
    EXPECT_FALSE(w->toOMasqueQcmImport()->traiterContenu("\n\n"));
    alerts.verify();
    EXPECT_TRUE(envoyes.isEmpty());
    EXPECT_TRUE(vus.isEmpty());
}

TEST_F(MasquesQcm, UnFichierImporteDonneLesNotes)
{
    ouvrir();
    ouvrirGrilles();
    // Questions 1 to 3: box 1 right (2 points), box 2 wrong (-1); question 3 also 0.5 when blank.
    zone("2", "1", "3");
    f().oconstBRemplir->click();
    db->exec("UPDATE VREL_EXAMEN_MATRICE SET EMAT_COLONNE2 = -1, EMAT_COLONNE3 = NULL, EMAT_COLONNE4 = NULL WHERE EENT_KEY = ?", {qcm});
    db->exec("UPDATE VREL_EXAMEN_MATRICE SET EMAT_RIEN = 0.5 WHERE EENT_KEY = ? AND EMAT_LIGNE = 3", {qcm});
    auto& vus = observe("avertirMouchard");
    diffuse->diffusions.clear();
    const QString reste = QString("____").repeated(12);
    const QByteArray fichier = feuille(1, "X___X___X___" + reste) + feuille(2, "X____X______" + reste) + "\n" + feuille(3, "_X__XX______" + reste);
    ASSERT_TRUE(w->toOMasqueQcmImport()->traiterContenu(fichier));
    EXPECT_EQ(notesDesSieges(), (QList<QVariantList>{{code(1), "6"}, {code(2), "1.5"}, {code(3), "0.5"}}));
    EXPECT_EQ(vus.size(), 1);
    EXPECT_EQ(diffuse->diffusions, QStringList{"VREL_INSCRIPTION_EXAMEN"});
    EXPECT_EQ(auditsQcm().last(), (QVariantList{"INTEGRER", "VREL_INSCRIPTION_EXAMEN", QString::number(qcm)}));
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXAMEN_RECUPERATION").first().first().toInt(), 0);
}

TEST_F(MasquesQcm, UnImportQuiEchoueSurSaDerniereLigneNeLaisseRien)
{
    ouvrir();
    ouvrirGrilles();
    zone("1", "1", "46");
    f().oconstBRemplir->click();
    db->exec("UPDATE VREL_INSCRIPTION_EXAMEN SET IEENT_NOTE_DEFINITIVE = 7 WHERE EENT_KEY = ?", {qcm});
    auto& vus = observe("avertirMouchard");
    const QString marques = QString("X___").repeated(46) + QString("____").repeated(14);
    // The last sheet is of the test but of no seat of it: refused with its line before anything
    // is sent.
    const QString inconnu = QStringLiteral("%1%2").arg(qcm, 6, 10, QLatin1Char('0')).arg(9999);
    const QByteArray fichier = feuille(1, marques) + feuille(2, marques) + (inconnu + '\t' + marques + '\n').toLatin1();
    alerts.expect("PROBLEME", QStringLiteral("Rien n'est importe :\nLigne 3 : Place inconnue pour cet examen : %1 !").arg(inconnu));
    EXPECT_FALSE(w->toOMasqueQcmImport()->traiterContenu(fichier));
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXAMEN_RECUPERATION").first().first().toInt(), 0);
    EXPECT_EQ(notesDesSieges(), (QList<QVariantList>{{code(1), "7"}, {code(2), "7"}, {code(3), "7"}}));
    EXPECT_TRUE(vus.isEmpty());

    // A sheet of another examination: nothing is sent at all.
    auto& envoyes = espionner();
    const QString autre = QStringLiteral("%1%2").arg(examenAnonyme, 6, 10, QLatin1Char('0')).arg(1, 4, 10, QLatin1Char('0'));
    alerts.expect("PROBLEME", "Rien n'est importe :\nLigne 2 : Une Ligne du FICHIER ne correspond pas au QCM !");
    EXPECT_FALSE(w->toOMasqueQcmImport()->traiterContenu(feuille(1, marques) + (autre + '\t' + marques + '\n').toLatin1()));
    alerts.verify();
    EXPECT_TRUE(envoyes.isEmpty());

    alerts.expect("PROBLEME", "Le Contenu du FICHIER est Vide !");
    EXPECT_FALSE(w->toOMasqueQcmImport()->traiterContenu({}));
    alerts.verify();

    // The right has gone: asked again when the import runs.
    revoquer();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    EXPECT_FALSE(w->toOMasqueQcmImport()->traiterContenu(feuille(1, marques)));
    alerts.verify();
    EXPECT_TRUE(envoyes.isEmpty());
}

// A sheet fed twice to the reader is in the file twice: its points would count twice. The file
// is refused whole, with the line of the second sheet, and the seats keep their marks.
TEST_F(MasquesQcm, UneFeuilleLueDeuxFoisEstRefusee)
{
    ouvrir();
    ouvrirGrilles();
    zone("2", "1", "3");
    f().oconstBRemplir->click();
    auto& vus = observe("avertirMouchard");
    const QString marques = "X___X___X___" + QString("____").repeated(12);
    alerts.expect("PROBLEME", QStringLiteral("Rien n'est importe :\nLigne 3 : Feuille de la place %1 déjà lue en ligne 1 !").arg(code(1)));
    EXPECT_FALSE(w->toOMasqueQcmImport()->traiterContenu(feuille(1, marques) + feuille(2, marques) + feuille(1, marques)));
    alerts.verify();
    EXPECT_EQ(notesDesSieges(), (QList<QVariantList>{{code(1), ""}, {code(2), ""}, {code(3), ""}}));
    EXPECT_TRUE(vus.isEmpty());
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXAMEN_RECUPERATION").first().first().toInt(), 0);
}

// Files of answer sheets and what each makes of the seats: the alert it gives (none when it
// loads), each seat's absence and mark after it, and whether the import was recorded.
TEST_F(MasquesQcm, ChaqueFichierNoteSesPlacesOuEstRefuseAvecSaLigneEtSaRaison)
{
    ouvrir();
    ouvrirGrilles();
    // Questions 1 to 3: box 1 worth 2 points, the no-answer column half a point.
    zone("2", "1", "3");
    f().oconstBRemplir->click();
    db->exec("UPDATE VREL_EXAMEN_MATRICE SET EMAT_COLONNE2 = NULL, EMAT_COLONNE3 = NULL, EMAT_COLONNE4 = NULL, EMAT_RIEN = 0.5 WHERE EENT_KEY = ?", {qcm});
    auto& vus = observe("avertirMouchard");
    const QString reste = QString("____").repeated(12);
    const QString blanche = "____________" + reste, marquee = "X___X_______" + reste;
    const QByteArray tropGros = feuille(1, marquee) + QByteArray(64 * 1024 + 3 * 1024, '\n');

    struct Cas {
        const char* nom;
        QMap<int, QString> avant; // "absence|mark" of the seats recorded with an absence before the import
        QByteArray fichier;
        QString alerte; // empty: the file loads
        QStringList sieges; // "absence|mark" of seats 1 to 3
    };
    const Cas cas[] = {
        // A blank sheet is no presence: the absence, the justified absence or the incident and
        // its mark stay.
        {"feuilles blanches d'une place absente, justifiee, avec incident", {{1, "1|"}, {2, "2|"}, {3, "3|8"}},
         feuille(1, blanche) + feuille(2, blanche) + feuille(3, blanche), {}, {"1|", "2|", "3|8"}},
        {"feuille blanche d'une place presente", {}, feuille(1, blanche), {}, {"0|1.5", "0|", "0|"}},
        {"feuille marquee d'une place absente", {{1, "1|"}}, feuille(1, marquee), {}, {"0|4.5", "0|", "0|"}},
        // Question 4 is not one of the test's: the whole file is refused, the absence stays.
        {"marque hors des questions", {{2, "1|"}}, feuille(1, marquee) + feuille(2, "____________X___" + QString("____").repeated(11)),
         "Rien n'est importe :\nLigne 2 : Marque hors des questions du QCM : question 4 !", {"0|", "1|", "0|"}},
        {"lignes CR LF", {}, (code(1) + '\t' + marquee + "\r\n" + code(3) + '\t' + blanche + "\r\n").toLatin1(), {}, {"0|4.5", "0|", "0|1.5"}},
        {"lignes vides", {{1, "1|"}}, "\n\r\n\n", "Le FICHIER ne contient que des lignes vides : rien à importer !", {"1|", "0|", "0|"}},
        {"place lue deux fois", {}, feuille(2, marquee) + "\n" + feuille(2, blanche),
         QStringLiteral("Rien n'est importe :\nLigne 3 : Feuille de la place %1 déjà lue en ligne 1 !").arg(code(2)), {"0|", "0|", "0|"}},
        {"place inconnue", {}, feuille(1, marquee) + feuille(4, marquee),
         QStringLiteral("Rien n'est importe :\nLigne 2 : Place inconnue pour cet examen : %1 !").arg(code(4)), {"0|", "0|", "0|"}},
        {"nul dans une reponse", {}, feuille(1, marquee) + feuille(2, QStringLiteral("X") + QChar(0) + "__" + reste + "________"),
         "Rien n'est importe :\nLigne 2 : Caractère de contrôle (code 0) en colonne 13 de la Ligne !", {"0|", "0|", "0|"}},
        // Three seats: 64 Ko and 1 Ko a seat.
        {"fichier trop gros", {}, tropGros,
         QStringLiteral("Le FICHIER est trop gros pour ce QCM : %1 Ko, 67 Ko au plus !").arg((tropGros.size() + 1023) / 1024), {"0|", "0|", "0|"}},
    };
    for (const Cas& c : cas) {
        db->exec("UPDATE VREL_INSCRIPTION_EXAMEN SET IEENT_ABSENCE = 0, IEENT_NOTE = NULL, IEENT_NOTE_DEFINITIVE = NULL WHERE EENT_KEY = ?", {qcm});
        for (auto a = c.avant.cbegin(); a != c.avant.cend(); ++a) {
            const QStringList absenceNote = a.value().split('|');
            db->exec("UPDATE VREL_INSCRIPTION_EXAMEN SET IEENT_ABSENCE = ?, IEENT_NOTE_DEFINITIVE = ? WHERE EENT_KEY = ? AND IEENT_RANG = ?",
                     {absenceNote[0].toInt(), absenceNote[1].isEmpty() ? QVariant() : QVariant(absenceNote[1].toDouble()), qcm, a.key()});
        }
        vus.clear();
        if (!c.alerte.isEmpty())
            alerts.expect("PROBLEME", c.alerte);
        EXPECT_EQ(w->toOMasqueQcmImport()->traiterContenu(c.fichier), c.alerte.isEmpty()) << c.nom;
        alerts.verify();
        QStringList sieges;
        for (const auto& r : db->rows("SELECT IEENT_ABSENCE, IEENT_NOTE_DEFINITIVE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? ORDER BY IEENT_RANG", {qcm}))
            sieges << r[0].toString() + "|" + (foundation::isEmptyValue(r[1]) ? QString() : QString::number(r[1].toDouble()));
        EXPECT_EQ(sieges, c.sieges) << c.nom;
        EXPECT_EQ(vus.size(), c.alerte.isEmpty() ? 1 : 0) << c.nom;
    }
}

// The chosen file is read behind its progress panel: cancelled, nothing is sent nor said;
// read to its end, it loads.
TEST_F(MasquesQcm, UnFichierEstLuAvecSaProgressionQuePeutAnnulerLUtilisateur)
{
    ouvrir();
    ouvrirGrilles();
    zone("2", "1", "3");
    f().oconstBRemplir->click();
    auto& envoyes = espionner();
    auto& vus = observe("avertirMouchard");
    const QString chemin = dir.filePath("LOT.DAT");
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(QByteArray(2000, '\n') + feuille(1, "X___" + QString("____").repeated(14)));
    fichier.close();
    w->toOMasqueQcmImport()->panneauOuverture = [&](const QString&, const QString&) { return chemin; };
    for (const bool annuler : {true, false}) {
        int maximum = -1;
        QTimer::singleShot(0, [&] {
            if (QProgressDialog* p = ui::LectureFichier::enCours()) {
                maximum = p->maximum();
                if (annuler)
                    p->cancel();
            }
        });
        f().oconstBImporter->click();
        EXPECT_GT(maximum, 0) << annuler;
        EXPECT_EQ(ui::LectureFichier::enCours(), nullptr);
        EXPECT_EQ(envoyes.size(), annuler ? 0 : 4);
        EXPECT_EQ(vus.size(), annuler ? 0 : 1);
        EXPECT_EQ(notesDesSieges().first(), (QVariantList{code(1), annuler ? "" : "2"}));
    }
}

// A pipe nobody writes to, chosen as the reader's file, is said unreadable at once: the import
// does not wait on it.
TEST_F(MasquesQcm, UnTubeChoisiCommeFichierEstDitIllisibleSansAttendre)
{
    ouvrir();
    ouvrirGrilles();
    auto& envoyes = espionner();
    const QString tube = dir.filePath("LOT.DAT");
    TubeSansEcrivain pipe(tube);
    ASSERT_TRUE(pipe.cree());
    w->toOMasqueQcmImport()->panneauOuverture = [&](const QString&, const QString&) { return tube; };
    alerts.expect("PROBLEME", "Le FICHIER " + tube + " ne peut pas être lu : ce n'est pas un fichier ordinaire !");
    f().oconstBImporter->click();
    alerts.verify();
    EXPECT_FALSE(pipe.lache());
    EXPECT_TRUE(envoyes.isEmpty());
}

// The open panel ends by itself: choosing a file, or not, leaves alone a session that another
// window of the program runs.
TEST_F(MasquesQcm, LePanneauDOuvertureNArretePasLaSessionDUneAutreFenetre)
{
    ouvrir();
    ouvrirGrilles();
    QWidget autre;
    ui::ModalSessions& sessions = ui::ModalSessions::instance();
    ui::ModalSessions::Session* session = sessions.beginModalSessionForWindow(&autre);
    QStringList demandes;
    w->toOMasqueQcmImport()->panneauOuverture = [&](const QString& dossier, const QString& type) {
        demandes << dossier << type;
        return QString();
    };
    f().oconstBImporter->click();
    EXPECT_EQ(demandes, (QStringList{QDir::homePath(), "DAT"}));
    EXPECT_EQ(sessions.runModalSession(session), ui::ModalResponseContinue);
    sessions.endModalSession(session);
}

TEST_F(MasquesQcm, UnTestSansMatriceNImportePas)
{
    ouvrir();
    ouvrirGrilles();
    alerts.expect("PROBLEME", "Pas de MATRICE de RESULTATS pour ce QCM !");
    EXPECT_FALSE(w->toOMasqueQcmImport()->traiterContenu(feuille(1, QString("X___").repeated(15))));
    alerts.verify();
}

TEST(ReglesQcm, PointsEtTotal)
{
    struct Cas {
        const char* texte;
        const char* lu; // "" when refused
    };
    for (const Cas& c : std::initializer_list<Cas>{{"1,5", "1.5"}, {"1.5", "1.5"}, {" 2 ", "2"}, {"-0,25", "-0.25"}, {"1,255", ""}, {"1e2", ""},
                                                   {"", ""}, {"1$", ""}, {"12345", ""}}) {
        const auto p = qcm::lirePoints(QString::fromLatin1(c.texte));
        EXPECT_EQ(p ? p->toString() : QString(), QString::fromLatin1(c.lu)) << c.texte;
    }
    qcm::Question avecCases, sansCase, negative;
    avecCases.cases = {Decimal(2), std::nullopt, Decimal(-1), Decimal(0)};
    avecCases.rien = Decimal(5);
    sansCase.rien = *Decimal::parse("0.5");
    negative.rien = Decimal(-3);
    EXPECT_EQ(qcm::total({avecCases, sansCase, negative}).toString(), "2.5");
}

} // namespace
