/*
 * Gives the services tests a new database for each case, filled with one year's reference rows,
 * and an application started on it only when asked. A test first adds persons, activities and
 * hours through the helpers, which return the keys the next helper takes, then calls demarrer(),
 * fenetre() or ouvrir(). The application works on the fixture's own database through a plain
 * pointer, so it has to be destroyed before the database. Alerts go through a script checked at
 * the end of the case.
 */
#pragma once
// The services window on a small year: hour codes CM 3/2, TD 1/1, TP 2/3 and "EXT" (other
// hours), two budget structures, three elements, and persons with their human-resources
// records. The human-resources, person and address rows are those the outside applications
// (human resources, person files) fill; they are inserted here as those applications would.
#include "Modules.h"
#include "OEditionServices.h"
#include "OGestionEditions.h"
#include "Outils.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "foundation/NotificationCenter.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using ui::AlertAnswer;

// The real application, with a record of the table names passed to mettreAJourLesAutresModules.
// The base class still does the work, so a test can check what was announced without changing the
// behaviour.
class SuperviseurServices : public Superviseur {
public:
    using Superviseur::Superviseur;
    QStringList diffusions;
    void mettreAJourLesAutresModules(const QString& table) override
    {
        // Noted before the base class acts, so the names stand in the order of the calls.
        diffusions << table;
        Superviseur::mettreAJourLesAutresModules(table);
    }

protected:
    void transmettre(Destinataire d, const QString& table) override
    {
        Superviseur::transmettre(d, table);
    }
};

class ServicesTest : public ::testing::TestWithParam<QString> {
public:
    static constexpr int annee = 2023;

    void SetUp() override
    {
        registerModules();
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        // The year is not marked as the current one, which is why demarrer() selects it
        // explicitly.
        db->insertRow("VrelFormationAnnee", {{"fannKey", annee}, {"fannDebut", annee}, {"fannFin", annee + 1}, {"fannCourante", "N"}});
        ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
        // QFile::copy does not create folders, so the templates folder must exist before the
        // copies below.
        ASSERT_TRUE(QDir(dir.path()).mkpath("templates"));
        for (const char* t : {"OEditionServicesInternes.rpt", "OEditionServicesExternes.rpt"})
            ASSERT_TRUE(QFile::copy(source().filePath(t), dir.filePath(QStringLiteral("templates/") + t)));
        parametre("VREL_UNIVERSITE_ABREVIATION", "UNIV");
        parametre("VREL_UNIVERSITE_LIBELLE", "Université de Norde");
        parametre("VREL_UNIVERSITE_VILLE", "Norde");
        parametre("VREL_CONSTANTE_TIRELO", "OUI");
        // The ratio turns hours into tutorial hours: 9 hours of TP at 2/3 count 6, and 10 of CM at
        // 3/2 count 15. The numerator also serves as the priority, so TD and EXT share priority 1.
        for (const auto& [code, n, d] : {std::tuple{"CM", 3, 2}, {"TD", 1, 1}, {"TP", 2, 3}, {"EXT", 1, 1}})
            db->insertRow("VrelMaquetteHoraireCode", {{"mhcoCode", code}, {"mhcoNumerateur", n}, {"mhcoDenominateur", d}, {"mhcoValidite", "O"}, {"mhcoPriorite", n}});
        db->insertRow("VrelMaquetteHoraireMode", {{"mhmoCode", "PRES"}, {"mhmoPayable", "O"}, {"mhmoValidite", "O"}, {"mhmoPriorite", 1}});
        // Budgets come before elements, which store the budget's key. Two elements under SCIENCES
        // and one under LETTRES let a test tell the structures apart.
        sciences = budget("SCI", "SCIENCES");
        lettres = budget("LET", "LETTRES");
        ec1 = element("INF101", sciences);
        ec2 = element("INF102", sciences);
        ec3 = element("LET101", lettres);
    }
    void TearDown() override
    {
        // The application goes first: an alert raised while it closes is still checked by
        // verify(), and the files it made are removed once it is gone. After a failed SetUp there
        // is no application, and the reset does nothing.
        app.reset();
        alerts.verify();
        FichiersTemporaires::supprimerTout();
    }
    // The templates beside the sources; __FILE__ may be relative to the test's build folder.
    static QDir source()
    {
        QFileInfo ici(QStringLiteral(__FILE__));
        // A relative path is resolved against the test program's folder, not the current folder,
        // so the templates are found wherever the tests are launched from.
        if (ici.isRelative())
            ici.setFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(__FILE__)));
        return QDir(ici.absoluteDir().filePath("../../resources/templates"));
    }
    void parametre(const QString& key, const QString& value)
    {
        // Deleting first means a key already in the table is replaced rather than doubled.
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {key});
        db->insertRow("Parametres", {{"paramKey", key}, {"paramValue", value}});
    }
    // Writes the structure twice, once in the directory and once as a budget of the year. The key
    // returned is the budget's, the one element() expects; personne() takes the code instead.
    qlonglong budget(const char* code, const char* libelle)
    {
        db->insertRow("PalstStructureBve", {{"cStructure", code}, {"lcStructure", libelle}, {"llStructure", libelle}});
        return db->insertRow("VrelConstanteBudget", {{"fannKey", annee}, {"cStructure", code}, {"lcStructure", libelle}, {"llStructure", libelle}})
            .toLongLong();
    }
    qlonglong element(const char* code, qlonglong cbud)
    {
        return db->insertRow("VrelMaquetteEc", {{"fannKey", annee}, {"mecCode", code}, {"cbudKey", cbud}}).toLongLong();
    }
    // An activity of that hour code on the element, its parity.
    qlonglong activite(qlonglong mec, const char* code, int semestre = 1)
    {
        const qlonglong ap = db->insertRow("VrelMaquetteAp", {{"fannKey", annee}, {"mhcoCode", code}, {"mhmoCode", "PRES"}, {"mapValeur", 100}})
                                 .toLongLong();
        // The activity is tied to its element only by this row. The key returned is still the
        // activity's, as prevu() and realise() need.
        db->insertRow("VrelMaquetteRepartitionAp", {{"mecKey", mec}, {"mapKey", ap}, {"fannKey", annee}, {"mrapSemestre", semestre}, {"mrapMajeur", "O"}});
        return ap;
    }
    // A person of the person files and its individual; the human-resources function when given
    // (abbreviation, corps, category, position, doctoral).
    qlonglong personne(const char* nom, const char* prenom, const QVariantMap& fonction = {}, const char* structure = nullptr)
    {
        // The first person is number 101. The same number goes into persOrdre and noIndividu,
        // while the key returned is the person's persId.
        const qlonglong no = ++individus;
        const qlonglong p = db->insertRow("PalstPersonne", {{"persLibelle", nom}, {"persLc", prenom}, {"persType", "IND"}, {"temValide", "O"}, {"persOrdre", no}})
                                .toLongLong();
        db->insertRow("PalstIndividu", {{"noIndividu", no}, {"persId", p}, {"nomUsuel", nom}, {"prenom", prenom}});
        if (!fonction.isEmpty()) {
            QVariantMap f{{"noIndividu", no}, {"dDebut", QDate(2020, 9, 1)}, {"temDossierAJour", "OUI"}, {"llFonction", "Enseignant"},
                          {"lcEtablissement", "UNIV"}, {"cCategorie", "PEU"}, {"nbHeuresService", 192}, {"nbHeuresDecharge", 0},
                          {"nbHeuresLimite", 384}};
            // The given values replace the defaults or add to them: passing only cCategorie "E3C"
            // keeps the 192 hours of service and no discharge. cCorps has no default and is absent
            // unless given.
            for (auto it = fonction.cbegin(); it != fonction.cend(); ++it)
                f[it.key()] = it.value();
            db->insertRow("PalstAgentFonction", f);
        }
        if (structure)
            db->insertRow("PalstAgentAffectation", {{"noIndividu", no}, {"noSeqAffectation", 1}, {"dDebut", QDate(2020, 9, 1)},
                                                    {"cStructure", structure}, {"llAffectation", structure}, {"numQuotAffectation", 100}});
        return p;
    }
    // Planned hours go here and realised hours through realise(), into separate tables. Each call
    // adds a row; it does not change an earlier one.
    void prevu(qlonglong pers, qlonglong ap, double h) { db->insertRow("VrelMaquettePrevisionnelAp", {{"mapKey", ap}, {"persId", pers}, {"fannKey", annee}, {"mpapValeur", h}}); }
    void realise(qlonglong pers, qlonglong ap, double h) { db->insertRow("VrelMaquetteChargesAp", {{"mapKey", ap}, {"persId", pers}, {"fannKey", annee}, {"mcapValeur", h}}); }

    SuperviseurServices& demarrer()
    {
        ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get());
        env.temporaryFolder = temporaire.path();
        app = std::make_unique<SuperviseurServices>(env);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(app->openAdaptor());
        EXPECT_TRUE(app->toDiplomes()->selectionnerAnnee(annee));
        return *app;
    }
    OEditionServices& fenetre()
    {
        // Started as late as possible, so that a test can insert its rows beforehand without
        // calling demarrer() itself.
        if (!app)
            demarrer();
        auto* f = qobject_cast<OEditionServices*>(app->toOutils()->manager("OGestionEditions")->fenetre("OEditionServices"));
        EXPECT_TRUE(f);
        return *f;
    }
    // Opens the window through its menu tag and confirms the long load.
    OEditionServices& ouvrir()
    {
        // This call must come first: it starts the application that the next line uses.
        OEditionServices& f = fenetre();
        app->toOutils()->load(321);
        EXPECT_TRUE(f.attentePanel()->isVisible());
        f.continuerAfficher();
        return f;
    }
    // The position is the one in the displayed order, so it changes with a sort or a filter. The
    // first match wins, and -1 means the name is not shown.
    int ligne(OEditionServices& f, const char* nom)
    {
        const auto& rows = f.intervenantEOD()->displayedObjects();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->valueForKey("nomUsuel").toString() == QLatin1String(nom))
                return i;
        return -1;
    }
    void choisir(OEditionServices& f, const char* nom)
    {
        f.form()->intervenantTBV->selectRow(ligne(f, nom), false);
        // The window's selection handler is called directly, so its effects are in place when
        // choisir() returns.
        f.tableViewSelectionDidChange(f.form()->intervenantTBV);
    }
    QStringList audit()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
            out << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    }

    // An alert problem is reported as a failure of the running test. Declared before app, the
    // script outlives the application that raises the alerts.
    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir dir, temporaire;
    // Members are destroyed in reverse order, so app, declared after db, goes before the database
    // it points to.
    std::unique_ptr<database::Database> db;
    std::unique_ptr<SuperviseurServices> app;
    qlonglong sciences = 0, lettres = 0, ec1 = 0, ec2 = 0, ec3 = 0, individus = 100;
};
