// The administration commands that stand in for the outside applications on a database where none
// fills the shared tables: the students' registrations and civil files from a CSV file, and the
// rights of a login on diploma years.
#include "KVAApplicationOC.h"
#include "KVADataBusOC.h"
#include "Modules.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "TubeSansEcrivain.h"
#include "VariableEnvironnement.h"
#include "UtilArbre.h"
#include "Diplomes.h"
#include "database/core/AccorderDroits.h"
#include "database/core/CommandeAdministration.h"
#include "database/core/FirstStart.h"
#include "database/core/ImportEtudiants.h"
#include "database/core/InitDatabase.h"
#include "database/core/ReferenceData.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"
#include "ui/Browser.h"
#include "ui/ScriptedAlerts.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

namespace {

using orm::Qualifier;

// Computed once when the test program starts, so the diplomas created, the commands' default year
// and the expected rows are all compared against one value during the run.
const int kAnnee = orvanel::academicYearOf(QDate::currentDate());

// Calls one of the program's standard procedures by name, as its windows do. The outcome is
// returned unchecked: each caller tests ok itself, so that a failure is reported at the caller's
// line.
database::CallOutcome appeler(database::Database& db, const QString& procedure, const QVariantMap& arguments)
{
    return database::ProcedureRunner(db, orvanel::standardProcedures()).call(procedure, arguments);
}

// A licence of two levels opened for this year and the next, through the diploma window's procedure.
void creerLicence(database::Database& db, const QString& code = "LINF")
{
    // Departure 0 and arrival 2 give the levels 1 and 2. The tests count on that: level 3 is
    // refused by the import, and a grant without a level writes two rows.
    const auto r = appeler(db, "pLmdInsFdiplomeHabilite", {{"fdipcode", code},
                                                           {"fgracode", "L"},
                                                           {"fdiplibelle", "Licence " + code},
                                                           {"fspnlibelle", "Generale"},
                                                           {"fdipdepart", 0},
                                                           {"fdiparrivee", 2},
                                                           {"fanndebut", kAnnee},
                                                           {"fannfin", kAnnee + 1}});
    // A fatal assertion leaves only this helper, not the test that called it. That is why the
    // callers wrap it in ASSERT_NO_FATAL_FAILURE; without the wrapper they would go on without a
    // diploma.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
}

// Reads the first column of the first row as a number. A query without rows gives 0, because
// value(0) answers a default value instead of failing.
int compter(database::Database& db, const QString& sql, const QVariantList& binds = {}) { return db.rows(sql, binds).value(0).value(0).toInt(); }

// The rows the outside applications fill, all of them.
int lignesEcrites(database::Database& db)
{
    // One sum over the registrations, the civil files and the history rows. Comparing it before
    // and after a refused import shows a row added to one of them, whichever it is.
    return compter(db, "SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT") + compter(db, "SELECT COUNT(*) FROM palst.BELVOUX_ETUDIANT")
           + compter(db, "SELECT COUNT(*) FROM palst.BELVOUX_INSC_DIPL");
}

const char* const kEntete = "numero;nom;prenom;diplome;niveau\n";

// A refused file: every error with its line, and nothing written.
TEST(ImportEtudiants, UnFichierFautifEstRefuseEnEntierAvecSesNumerosDeLigne)
{
    for (const QString& backend : testing_support::backends()) {
        // Names the backend in each failure below; the cases are the same for all of them, so
        // their own label would not tell which database failed.
        SCOPED_TRACE(backend.toStdString());
        auto db = testing_support::freshDatabase(backend, orvanel::standardModel());
        orvanel::prepareDatabase(*db, "admin", "2.4", false);
        ASSERT_NO_FATAL_FAILURE(creerLicence(*db));
        // Each case is imported alone. The byte positions can be checked by hand: in "1;DUPONT;J"
        // followed by 0xe9, the bad byte is the 11th of its line and, after the 33 bytes of the
        // header, the 44th of the file. In the upper-case one, 79 letters A and a sharp s are 80
        // characters, but the sharp s becomes SS and makes 81.
        const struct {
            const char* cas;
            // Bytes rather than text, since some cases hold sequences that are not UTF-8. The zero
            // byte is added with QByteArray(1, '\0') because a string literal converted to
            // QByteArray would stop at it.
            QByteArray fichier;
            QStringList erreurs;
        } cas[] = {
            {"diplôme inconnu", QByteArray(kEntete) + "1;DUPONT;Jean;LINF;1\n2;MARTIN;Lea;LXYZ;1\n", {"ligne 3 : diplôme inconnu : LXYZ"}},
            {"niveau inconnu", QByteArray(kEntete) + "1;DUPONT;Jean;LINF;3\n", {"ligne 2 : le diplôme LINF n'a pas de niveau 3"}},
            {"diplome d'une autre annee", QByteArray(kEntete) + "1;DUPONT;Jean;LANC;1\n", {"ligne 2 : le diplôme LANC n'est pas ouvert"}},
            {"numéro non valable", QByteArray(kEntete) + "12a;DUPONT;Jean;LINF;1\n0;MARTIN;Lea;LINF;1\n-3;DURAND;Luc;LINF;1\n",
             {"ligne 2 : numéro non valable : 12a", "ligne 3 : numéro non valable : 0", "ligne 4 : numéro non valable : -3"}},
            {"numero en double", QByteArray(kEntete) + "7;DUPONT;Jean;LINF;1\n8;MARTIN;Lea;LINF;1\n7;DURAND;Luc;LINF;2\n",
             {"ligne 4 : numéro 7 déjà donné ligne 2"}},
            {"colonne manquante", "numero;nom;diplome;niveau\n1;DUPONT;LINF;1\n", {"ligne 1 : colonne manquante : prenom"}},
            {"colonne inconnue", "numero;nom;prenom;diplome;niveau;couleur\n1;DUPONT;Jean;LINF;1;bleu\n", {"ligne 1 : colonne inconnue \"couleur\""}},
            {"champ vide", QByteArray(kEntete) + "1;;Jean;LINF;1\n2;MARTIN;Lea;;1\n", {"ligne 2 : nom vide", "ligne 3 : diplome vide"}},
            {"champ manquant", QByteArray(kEntete) + "1;DUPONT;Jean;LINF\n", {"ligne 2 : 4 champ(s) au lieu de 5"}},
            {"dollar", QByteArray(kEntete) + "1;DU$PONT;Jean;LINF;1\n", {"ligne 2 : colonne nom : le caractère \"$\" n'est pas admis"}},
            {"caractère de contrôle", QByteArray(kEntete) + "1;DUPONT;Je\x01an;LINF;1\n2;\"MAR\nTIN\";Lea;LINF;1\n",
             {"ligne 2 : colonne prenom : caractère de contrôle", "ligne 3 : colonne nom : caractère de contrôle"}},
            {"statut et type inconnus", "numero;nom;prenom;diplome;niveau;statut;type\n1;DUPONT;Jean;LINF;1;Q;principal\n",
             {"ligne 2 : statut inconnu : Q", "ligne 2 : type d'inscription inconnu : principal"}},
            {"guillemet non fermé", QByteArray(kEntete) + "1;DUPONT;Jean;LINF;1\n2;\"MARTIN;Lea;LINF;1\n", {"ligne 3 : guillemet non fermé"}},
            {"pays et date", "numero;nom;prenom;diplome;niveau;pays de naissance;date de naissance\n1;DUPONT;Jean;LINF;1;XX;31/02/2004\n",
             {"ligne 2 : date de naissance non valable : 31/02/2004"}},
            {"pays inconnu", "numero;nom;prenom;diplome;niveau;pays de naissance\n1;DUPONT;Jean;LINF;1;XQ\n", {"ligne 2 : pays de naissance inconnu : XQ"}},
            {"pas en UTF-8", QByteArray(kEntete) + "1;DUPONT;J\xe9r\xf4me;LINF;1\n",
             {"ligne 2 : le fichier n'est pas en UTF-8 (octet 0xe9, 11e octet de la ligne, 44e du fichier)"}},
            {"UTF-8 trop long", QByteArray(kEntete) + "1;DUPONT;Jean;LINF;1\n2;MARTIN;L\xc0\xaf;LINF;1\n",
             {"ligne 3 : le fichier n'est pas en UTF-8 (octet 0xc0, 11e octet de la ligne, 65e du fichier)"}},
            {"date suivie de texte",
             "numero;nom;prenom;diplome;niveau;date de naissance\n1;A;Jean;LINF;1;2004-04-15xyz\n2;B;Jean;LINF;1;2004-04-15T10:00\n"
             "3;C;Jean;LINF;1;2004-04-15 99:99\n4;D;Jean;LINF;1;2004/04/15\n5;E;Jean;LINF;1;2004.04.15\n6;F;Jean;LINF;1;15/04/2004 x\n",
             {"ligne 2 : date de naissance non valable : 2004-04-15xyz", "ligne 3 : date de naissance non valable : 2004-04-15T10:00",
              "ligne 4 : date de naissance non valable : 2004-04-15 99:99", "ligne 5 : date de naissance non valable : 2004/04/15",
              "ligne 6 : date de naissance non valable : 2004.04.15", "ligne 7 : date de naissance non valable : 15/04/2004 x"}},
            {"caractères invisibles",
             QByteArray(kEntete) + "1;DU\u200bPONT;Jean;LINF;1\n2;MARTIN;L\u2028ea;LINF;1\n3;\u202eDURAND;Luc;LINF;1\n4;LE\u00adGOFF;Yann;LINF;1\n"
                                   "5;BLANC;Eve\u2029;LINF;1\n",
             {"ligne 2 : colonne nom : caractère invisible (U+200B)", "ligne 3 : colonne prenom : caractère invisible (U+2028)",
              "ligne 4 : colonne nom : caractère invisible (U+202E)", "ligne 5 : colonne nom : caractère invisible (U+00AD)",
              "ligne 6 : colonne prenom : caractère invisible (U+2029)"}},
            {"retour chariot seul", QByteArray(kEntete) + "1;DUPONT;Jean;LINF;1\r2;MARTIN;Lea;LINF;1\n",
             {"ligne 2 : colonne niveau : caractère de contrôle (U+000D)"}},
            {"nom plus long en majuscules", QByteArray(kEntete) + "1;" + QByteArray(79, 'A') + "\xc3\x9f;Jean;LINF;1\n",
             {"ligne 2 : nom trop long (80 caractères au plus, 81 en majuscules)"}},
            {"marque d'ordre plus bas", QByteArray(kEntete) + "1;DUPONT;Jean;LINF;1\n\xef\xbb\xbf" "2;MARTIN;Lea;LINF;1\n",
             {"ligne 3 : caractère invisible (U+FEFF) en début de ligne"}},
            {"noms sans lettre visible",
             QByteArray(kEntete) + "1;\u3164;Jean;LINF;1\n2;MARTIN;\uffa0\uffa0;LINF;1\n3;\u2800;Luc;LINF;1\n4;\u0301\u0301;Yann;LINF;1\n",
             {"ligne 2 : nom sans lettre visible", "ligne 3 : prenom sans lettre visible", "ligne 4 : nom sans lettre visible",
              "ligne 5 : nom sans lettre visible"}},
            {"sans etudiant", QByteArray(kEntete), {"le fichier ne contient aucun étudiant"}},
            {"fichier vide", QByteArray(), {"le fichier est vide"}},
            {"tabulation et nul", QByteArray(kEntete) + "1;DU\tPONT;Jean;LINF;1\n2;MARTIN;Lea;LINF;1" + QByteArray(1, '\0') + "\n",
             {"ligne 2 : colonne nom : caractère de contrôle (U+0009)", "ligne 3 : colonne niveau : caractère de contrôle (U+0000)"}},
            {"champ en trop", QByteArray(kEntete) + "1;DUPONT;Jean;LINF;1;X\n", {"ligne 2 : 6 champ(s) au lieu de 5"}},
        };
        // A diploma of another year only.
        ASSERT_TRUE(appeler(*db, "pLmdInsFdiplomeHabilite", {{"fdipcode", "LANC"}, {"fgracode", "L"}, {"fdiplibelle", "Ancienne"},
                                                             {"fspnlibelle", "Generale"}, {"fdipdepart", 0}, {"fdiparrivee", 1},
                                                             {"fanndebut", kAnnee + 1}, {"fannfin", kAnnee + 1}})
                        .ok);
        // The cases share one database and none of them may write, so a row left by one case would
        // also make the following ones fail. The first label printed is then the one to look at.
        for (const auto& c : cas) {
            const orvanel::BilanImport b = orvanel::importerEtudiants(*db, c.fichier);
            const QString toutes = b.erreurs.join('\n');
            for (const QString& attendue : c.erreurs)
                EXPECT_TRUE(toutes.contains(attendue)) << c.cas << ": " << attendue.toStdString() << "\n" << toutes.toStdString();
            // A refused file must report no work done, and the count of rows below must agree with
            // that report.
            EXPECT_EQ(b.creees + b.modifiees + b.dossiersCrees, 0) << c.cas;
            EXPECT_EQ(lignesEcrites(*db), 0) << c.cas;
        }
        // A letter outside the basic plane is one character of the column: 40 of them fit a first
        // name, 41 not.
        QByteArray lettres;
        // Each of these letters takes four bytes in UTF-8 and two units in a QString: 40 of them
        // are 160 bytes and 80 units. A length taken in bytes or in units would therefore refuse a
        // name that fits.
        for (int i = 0; i < 40; ++i)
            lettres += "\xf0\x9d\x94\xb8"; // U+1D538
        // Only the absence of the length error is checked. This file has no fault the test
        // expects, so it may be written; it has to stay after the loop, whose checks need empty
        // tables.
        EXPECT_FALSE(orvanel::importerEtudiants(*db, QByteArray(kEntete) + "1;DUPONT;" + lettres + ";LINF;1\n").erreurs.join('\n').contains("trop long"));
        EXPECT_TRUE(orvanel::importerEtudiants(*db, QByteArray(kEntete) + "1;DUPONT;" + lettres + "\xf0\x9d\x94\xb8;LINF;1\n")
                        .erreurs.join('\n')
                        .contains("prenom trop long"));
    }
}

// A new database with its diploma, the program started on it, and the address the commands take.
class BaseNeuve : public ::testing::TestWithParam<QString> {
public:
    // Holds the configuration, the embedded database and the students' file. It is declared first
    // and so destroyed last, after the members that may still use files in it.
    QTemporaryDir dir;
    Variable url{"ORVANEL_DB_URL", QByteArray()};
    // The address given to the commands comes without a password among their arguments; this
    // passes on the PostgreSQL password that SetUp also uses for its own connection.
    Variable motDePasse{"ORVANEL_DB_PASSWORD", qgetenv("PGPASSWORD")};
    // No alert is expected in these tests: one that reaches this handler fails the test and shows
    // its text.
    ui::ScriptedAlerts alerts{[](const QString& t) { ADD_FAILURE() << t.toStdString(); }};
    QString adresse;
    // The connection the program works on with a server database; it stays null with the embedded
    // file. The program gets it as a plain pointer, so it must outlive app.
    std::unique_ptr<database::Database> propre;
    std::unique_ptr<KVAApplicationOC> app;

    // Both branches end in the same state: a prepared database, its address in adresse for the
    // commands, and the program started on it with the licence LINF. The tests can then run the
    // command from outside and read the result through the program.
    void SetUp() override
    {
        registerModules();
        ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
        database::Database* donnee = nullptr;
        if (GetParam() == "sqlite") {
            // The embedded file made by the program's own first start.
            adresse = "sqlite:" + dir.filePath("orvanel.db");
        } else {
            adresse = testing_support::emptyPostgresAddress(orvanel::standardModel());
            QString sortie;
            QTextStream messages(&sortie);
            // The server database is prepared by the real command and not by a test helper, so its
            // exit code and its messages are part of what is tried here.
            ASSERT_EQ(orvanel::runInitDatabase({"orvanel", "--init-database", "--url", adresse, "--login", "admin"}, messages, "2.4"), 0)
                << sortie.toStdString();
            // A connection of the test's own, opened after the command has prepared the database.
            propre = std::make_unique<database::Database>(*database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD")),
                                                          orvanel::standardModel());
            donnee = propre.get();
        }
        // With the embedded file donnee is still null here, so the environment is given no
        // database, only the folder.
        auto env = testing_support::testEnvironment(dir.path(), donnee);
        app = std::make_unique<KVAApplicationOC>(env);
        ASSERT_TRUE(app->initAccesBase());
        // Written through the program's own connection, hence only after initAccesBase has
        // succeeded.
        ASSERT_NO_FATAL_FAILURE(creerLicence(db()));
    }
    void TearDown() override
    {
        // The program goes first because it was given a pointer to the connection released next;
        // the other order would leave it with a dangling pointer while it closes.
        app.reset();
        propre.reset();
    }
    // The program's own connection, so it can be used only between the end of SetUp and TearDown.
    // The import command gets just the address, and what is read here is what it has committed.
    database::Database& db() { return *app->superAdaptor(); }

    // Runs the command on the address, as the administrator does; answers its exit code.
    int importer(const QByteArray& contenu, QString& sortie)
    {
        QFile f(dir.filePath("etudiants.csv"));
        // Truncate matters because a test imports several files under this one name: the tail of a
        // longer earlier file would otherwise follow a shorter one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenu);
        // Closing writes out the buffered content before the command opens the file by its name.
        f.close();
        // Emptied for each run, so a test that imports several times checks only the messages of
        // the latest one.
        sortie.clear();
        QTextStream messages(&sortie);
        const int code = orvanel::runImportStudents({"orvanel", "--import-students", f.fileName(), "--url", adresse}, messages);
        messages.flush();
        return code;
    }
    // The students tab's list of the diploma year: its own fetch.
    QStringList liste(int niveau)
    {
        // The speciality key is given by the database, so it is looked up from the diploma code
        // and not written into the test.
        const QVariant fspn = db().rows("SELECT FSPN_KEY FROM VREL_FORMATION_SPECIALISATION WHERE FDIP_CODE = 'LINF'").value(0).value(0);
        QStringList out;
        // An entry reads name, status and registration type, as in "BERNARD/D/0"; an empty status
        // leaves two slashes together, as in "DUPONT//0".
        for (const auto& r : app->superDataBus()->fetchEntityName("VrelInscriptionEtudiant",
                                                                  Qualifier::parse("fannKey = %@ and (fspnKey = %@ and idiplAnneeSuivie = %@)",
                                                                                   {kAnnee, fspn, niveau}),
                                                                  {}))
            out << r->valueForKey("adrNom").toString() + "/" + foundation::displayText(r->valueForKey("resCode")) + "/"
                       + r->valueForKey("idiplTypeInscription").toString();
        // The fetch asks for no order, so the entries are sorted before they are compared.
        out.sort();
        return out;
    }
};

// A file written differently from the plain header used above: a byte order mark, commas, accented
// headings, a quoted name holding a comma and doubled quotes, an empty line, a diploma in lower
// case, a type given as a word or a digit, and dates in two forms. It names four students, three
// in level 1 and one in level 2, which the expected counts follow.
const QByteArray kFichier = QByteArray("\xef\xbb\xbf") + "Numéro,Nom,Prénom,Diplôme,Niveau,Statut,Type,Civilité,Date de naissance,Ville de naissance,"
                                                      "Pays de naissance,Nom marital\n"
                                                      "21000001,Dupont,Jean,LINF,1,,principale,M,15/04/2004,Rennes,FR,\n"
                                                      "21000002,\"Le Goff, dit \"\"Yann\"\"\",Yann,linf,1,inscrit,,M,2004-05-01,Brest,FR,\n"
                                                      "21000003,Martin,Léa,LINF,1,,cumulative,MME,,,,DURAND\n"
                                                      "\n"
                                                      "21000004,Bernard,Zoé,LINF,2,demission,0,mme,,,,\n";

// Follows imported students through the rest of the program: the students tab, the student file,
// the export, the registration to a semester and the seats of an examination. Each stage uses rows
// made by the one before, so the first failure is the one to read.
TEST_P(BaseNeuve, UnFichierImporteDonneDesEtudiantsQueLOngletListeEtQuiOntLeurPlaceALExamen)
{
    QString sortie;
    ASSERT_EQ(importer(kFichier, sortie), 0) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("4 créée(s), 0 modifiée(s), 0 inchangée(s)")) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("Dossiers d'état civil : 4 créé(s)")) << sortie.toStdString();

    // The students tab lists them with the codes the program reads.
    EXPECT_EQ(liste(1), (QStringList{"DUPONT//0", "LE GOFF, DIT \"YANN\"//0", "MARTIN//1"}));
    // The word "demission" is stored as the code D and the type 0 is kept. In level 1, by
    // comparison, "inscrit" and an empty status both give an empty code, and "cumulative" gives 1.
    EXPECT_EQ(liste(2), QStringList{"BERNARD/D/0"});
    // The student file: civil data, history of the year with the registration's number.
    const auto fiche = app->superDataBus()->fetchEntityName("VrelInscriptionEtudiant2", Qualifier::parse("etudNumero = %@", {21000001}), {});
    ASSERT_EQ(fiche.size(), 1);
    EXPECT_EQ(fiche.first()->valueForKey("naisVille").toString(), "Rennes");
    // The file says FR; the student file shows the country's name, so the code must have been
    // matched with the country table.
    EXPECT_EQ(fiche.first()->valueForKey("naisPays").toString(), "France");
    EXPECT_EQ(fiche.first()->valueForKey("adrCivilite").toString(), "M");
    // The file gives 15/04/2004, read as day, month, year; the second student's 2004-05-01 is the
    // other accepted form.
    EXPECT_EQ(fiche.first()->valueForKey("naisDate").toDate(), QDate(2004, 4, 15));
    // The join compares every key the registration shares with its history row: registration,
    // student and history numbers, year, speciality and level. One differing column would drop a
    // pair and give less than 4.
    EXPECT_EQ(compter(db(), "SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT i JOIN palst.BELVOUX_INSC_DIPL h ON h.IDIPL_NUMERO = i.IDIPL_NUMERO "
                            "AND h.ETUD_NUMERO = i.ETUD_NUMERO AND h.HIST_NUMERO = i.HIST_NUMERO AND h.HIST_ANNEE_SCOL = i.FANN_KEY "
                            "AND h.DSPE_CODE = i.FSPN_KEY AND h.IDIPL_ANNEE_SUIVIE = i.IDIPL_ANNEE_SUIVIE"),
              4);
    EXPECT_EQ(db().rows("SELECT ETUD_NOM_MARITAL FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 21000003").value(0).value(0).toString(), "DURAND");
    // The tab's export finds them by number and history number.
    const auto moi = db().rows("SELECT DLOG_KEY FROM VREL_DROIT_LOGIN").value(0).value(0);
    const QString hist = db().rows("SELECT HIST_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 21000001").value(0).value(0).toString();
    const QVariant fspn = db().rows("SELECT FSPN_KEY FROM VREL_FORMATION_SPECIALISATION WHERE FDIP_CODE = 'LINF'").value(0).value(0);
    // The chain holds the student number and the history number, each ended by "$", and one more
    // "$" closes the list. The history number was read from the database above because the import
    // assigned it.
    ASSERT_TRUE(appeler(db(), "pLmdInsXdossier", {{"dlogkey", moi}, {"fannkey", kAnnee}, {"fspnkey", fspn}, {"idiplannee", 1},
                                                  {"etudchaine", "21000001$" + hist + "$$"}})
                    .ok);
    EXPECT_EQ(compter(db(), "SELECT COUNT(*) FROM VREL_EXPORTATION_DOSSIER WHERE ETUD_NUMERO = 21000001"), 1);
    // The command's write is audited.
    EXPECT_EQ(compter(db(), "SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD WHERE DMOU_OPERATION = 'IMPORTER' AND DMOU_TABLE = 'VREL_INSCRIPTION_ETUDIANT'"), 1);

    // A track whose first semester holds a unit with one element, and an examination of it.
    auto ins = [&](const char* entite, const QVariantMap& v) { return db().insertRow(entite, v); };
    // insertRow answers the new row's key, and each row below is tied to the earlier ones by those
    // keys. Track, semester, unit and element must therefore be created in this order, with the
    // linking rows between them.
    const QVariant parcours = ins("VrelMaquetteParcours", {{"fspnKey", fspn}, {"mparCode", "GL"}, {"mparLibelle", "Genie logiciel"}});
    const QVariant bloc = ins("VrelMaquetteSemestre", {{"msemOrdre", 1}, {"msemLibelle", "Semestre 1"}});
    const QVariant mrsem = ins("VrelMaquetteRepartitionSem", {{"mparKey", parcours}, {"msemKey", bloc}, {"fannKey", kAnnee}});
    const QVariant ue = ins("VrelMaquetteUe", {{"fannKey", kAnnee}, {"mueCode", "UE1"}});
    ins("VrelMaquetteRepartitionUe", {{"msemKey", bloc}, {"mueKey", ue}, {"fannKey", kAnnee}});
    const QVariant ec = ins("VrelMaquetteEc", {{"fannKey", kAnnee}, {"mecCode", "EC1"}, {"mecLibelle", "Algorithmique"}});
    ins("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", kAnnee}});
    ins("VrelExamenElement", {{"eeltCode", "E1"}, {"eeltLibelle", "Ecrit"}});
    // The element, the code E1, semester 1, session 1 and the year are given again to
    // pLmdInsIexamen below; both places must agree for the students to be seated at this
    // examination.
    const QVariant examen = ins("VrelExamenEntete", {{"mecKey", ec}, {"fannKey", kAnnee}, {"eeltCode", "E1"}, {"eentSemestre", 1}, {"eentSession", 1},
                                                     {"eentEpreuve", 1}, {"eentLibelle", "Partiel"}, {"eentQcm", "N"}, {"eentPubliable", "O"},
                                                     {"eentTraite", 0}, {"eentNoteBase", 20}});

    // The imported students registered to the track, as the track grid does; then the seats.
    QString chaine;
    // Builds the list of level 1 registrations, each number ended by "$". The call adds a last
    // "$", so the numbers 12, 13 and 15 would be sent as "12$13$15$$".
    for (const auto& r : db().rows("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_ANNEE_SUIVIE = 1 ORDER BY IDIPL_NUMERO"))
        chaine += r[0].toString() + "$";
    const auto inscription = appeler(db(), "pLmdInsIsemestre", {{"idiplchaine", chaine + "$"}, {"mrsemkey", mrsem}, {"msemordre", 1},
                                                                 {"fannkey", kAnnee}, {"etat", 1},
                                                                 {"versionchaine", "$"}}); // none registered yet: nothing loaded
    ASSERT_TRUE(inscription.ok) << inscription.error.toStdString();
    const auto sieges = appeler(db(), "pLmdInsIexamen", {{"eentkey", examen}, {"meckey", ec}, {"eeltcode", "E1"}, {"eentsemestre", 1},
                                                         {"eentsession", 1}, {"fannkey", kAnnee}, {"eentetat", "R"}});
    ASSERT_TRUE(sieges.ok) << sieges.error.toStdString();
    QStringList assis;
    // Only seats marked valid are read, in name order, so the result can be compared as a list.
    // Bernard is missing because the chain above took level 1 alone.
    for (const auto& r : db().rows("SELECT IEENT_NOM FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_VALIDITE = 'O' ORDER BY IEENT_NOM", {examen}))
        assis << r[0].toString();
    // The principal registrations sit; the cumulative one waits for the refresh that includes them.
    EXPECT_EQ(assis, (QStringList{"DUPONT", "LE GOFF, DIT \"YANN\""}));
}

// Runs a series of imports on one database, each starting from what the former left: the same file
// again, a change, a return to the plain status, then a refused change of level.
TEST_P(BaseNeuve, UnNouvelImportMetAJourSansDoublerEtRefuseUnChangementDeDiplome)
{
    QString sortie;
    ASSERT_EQ(importer(kFichier, sortie), 0) << sortie.toStdString();
    // The numbers given at the first import. Comparing them after the second one shows that the
    // rows were kept, where deleting and inserting them again would leave the right counts but
    // could change the numbers.
    const auto cles = db().rows("SELECT ETUD_NUMERO, IDIPL_NUMERO, HIST_NUMERO FROM VREL_INSCRIPTION_ETUDIANT ORDER BY ETUD_NUMERO");

    // The same file again: nothing twice, nothing changed.
    ASSERT_EQ(importer(kFichier, sortie), 0) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("0 créée(s), 0 modifiée(s), 4 inchangée(s)")) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("0 créé(s), 0 modifié(s)")) << sortie.toStdString();
    EXPECT_EQ(db().rows("SELECT ETUD_NUMERO, IDIPL_NUMERO, HIST_NUMERO FROM VREL_INSCRIPTION_ETUDIANT ORDER BY ETUD_NUMERO"), cles);
    // The registrations are compared row by row above; these two counts show that the history rows
    // and the civil files were not doubled either.
    EXPECT_EQ(compter(db(), "SELECT COUNT(*) FROM palst.BELVOUX_INSC_DIPL"), 4);
    EXPECT_EQ(compter(db(), "SELECT COUNT(*) FROM palst.BELVOUX_ETUDIANT"), 4);

    // A resignation and a new town: the registration, its history row and the civil file follow;
    // a file without the civil columns leaves the civil data as they are.
    ASSERT_EQ(importer("numero;nom;prenom;diplome;niveau;statut;ville de naissance\n21000001;Dupont;Jean;LINF;1;D;Vannes\n", sortie), 0)
        << sortie.toStdString();
    // The file names one student only. The other three are neither counted as unchanged nor
    // touched, since an import speaks only for the students it lists.
    EXPECT_TRUE(sortie.contains("0 créée(s), 1 modifiée(s), 0 inchangée(s)")) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("0 créé(s), 1 modifié(s)")) << sortie.toStdString();
    EXPECT_EQ(db().rows("SELECT RES_CODE FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 21000001").value(0).value(0).toString(), "D");
    EXPECT_EQ(db().rows("SELECT RES_CODE FROM palst.BELVOUX_INSC_DIPL WHERE ETUD_NUMERO = 21000001").value(0).value(0).toString(), "D");
    // The town comes from the file just imported, while the title M is still the one of the first
    // import, as this file has no column for it.
    EXPECT_EQ(db().rows("SELECT NAIS_VILLE, ADR_CIVILITE FROM palst.BELVOUX_ETUDIANT WHERE ETUD_NUMERO = 21000001").value(0),
              (QVariantList{"Vannes", "M"}));
    ASSERT_EQ(importer("numero;nom;prenom;diplome;niveau\n21000001;Dupont;Jean;LINF;1\n", sortie), 0) << sortie.toStdString();
    // The file has no status column, and the D of the former import is gone. A missing status thus
    // clears the value, unlike a missing civil column, which keeps it.
    EXPECT_TRUE(foundation::isEmptyValue(db().rows("SELECT RES_CODE FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 21000001").value(0).value(0)))
        << "an empty status is a registered student";

    // Another level for a known student, beside a new one: refused plainly, nothing written.
    const int avant = lignesEcrites(db());
    ASSERT_EQ(importer("numero;nom;prenom;diplome;niveau\n21000009;Neuf;Nina;LINF;1\n21000002;Le Goff;Yann;LINF;2\n", sortie), 1);
    EXPECT_TRUE(sortie.contains("ligne 3 : l'étudiant 21000002 est déjà inscrit")) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("rien n'est écrit")) << sortie.toStdString();
    // The count was taken after the earlier imports of this test, so it is compared with itself
    // and not with zero.
    EXPECT_EQ(lignesEcrites(db()), avant);
    EXPECT_EQ(compter(db(), "SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 21000009"), 0);
}

// Two imports at once naming the same new students: the second finds at writing a student the
// other wrote since its check, says so, and writes nothing.
TEST_P(BaseNeuve, DeuxImportsALaFoisDesMemesEtudiantsLeSecondNEcritRien)
{
    if (GetParam() == "sqlite")
        GTEST_SKIP() << "the embedded file has one writer at a time";
    // A second connection, since the open transaction below has to belong to another session than
    // the import and the program.
    database::Database autre(*database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD")), orvanel::standardModel());
    // The other import has written a student's civil file and not committed yet.
    autre.beginTransaction();
    // PostgreSQL makes an insert of the same unique key wait until this transaction ends. The
    // import can pass its check, which does not see uncommitted rows, and then stops when it
    // writes this student.
    autre.exec("INSERT INTO palst.BELVOUX_ETUDIANT (ETUD_NUMERO, NAIS_VILLE) VALUES (21000001, 'Rennes')");
    QString sortie;
    int code = -1;
    // The import runs on its own thread because it blocks until the commit below. Its code and its
    // messages are read only after join; before that the thread may still be writing them.
    std::thread import([&] { code = importer(kFichier, sortie); });
    // It commits once this import waits on that student.
    for (int i = 0; i < 200 && compter(db(), "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()") == 0; ++i)
        QThread::msleep(50);
    // Once this is committed, the waiting insert meets an existing key and fails. The loop above
    // waits at most 200 times 50 ms, ten seconds, so the test goes on even if no lock was seen.
    autre.commitTransaction();
    import.join();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(sortie.contains(QString::fromUtf8("un autre import vient d'enregistrer des étudiants de ce fichier : rien de ce fichier n'est enregistré")))
        << sortie.toStdString();
    // The other session wrote only student 21000001. The absence of 21000002 shows that the import
    // dropped the rest of its file too, and not just the student in conflict.
    EXPECT_EQ(compter(db(), "SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 21000002"), 0);
}

// Runs each test of the fixture once per available database; GetParam gives the backend's name.
INSTANTIATE_TEST_SUITE_P(Bases, BaseNeuve, ::testing::ValuesIn(testing_support::backends()));

// The students' file is refused, before anything is read, when it is no regular file (missing, a
// folder, a pipe nobody writes to, a device without end) or far larger than any university's
// students: a line of a kilobyte for each of a million, and 64 Ko more.
TEST(CommandesAdministration, UnFichierDEtudiantsIllisibleOuDemesureEstRefuseSansEtreLu)
{
    QTemporaryDir dir;
    auto db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
    const QString tube = dir.filePath("tube.csv"), dossier = dir.filePath("dossier.csv"), absent = dir.filePath("absent.csv"),
                  enorme = dir.filePath("enorme.csv");
    // A pipe without a writer: opening it for reading in the ordinary way would block. The import
    // must therefore look at the kind of file before it opens it.
    TubeSansEcrivain pipe(tube);
    ASSERT_TRUE(pipe.cree());
    ASSERT_TRUE(QDir().mkdir(dossier));
    {
        // Sparse: its size without its blocks.
        QFile f(enorme);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.write(kEntete) > 0);
        // One byte above the limit: a million lines of 1024 bytes and 64 times 1024 more make
        // 1024065536 bytes, or 1000064 Ko. The extra byte is rounded up to the 1000065 Ko of the
        // message, so the size shown is never equal to the limit it exceeds.
        ASSERT_TRUE(f.resize(1024065537));
    }
    const QString pasOrdinaire = QString::fromUtf8(" ne peut pas être lu : ce n'est pas un fichier ordinaire !");
    const QList<QPair<QString, QString>> cas = {
        {absent, "Le FICHIER " + absent + QString::fromUtf8(" ne peut pas être lu : il n'existe pas !")},
        {dossier, "Le FICHIER " + dossier + pasOrdinaire},
        {tube, "Le FICHIER " + tube + pasOrdinaire},
        {"/dev/zero", "Le FICHIER /dev/zero" + pasOrdinaire},
        {enorme, "Le FICHIER est trop gros pour cet import : 1000065 Ko, 1000064 Ko au plus !"},
    };
    for (const auto& [chemin, message] : cas) {
        QString sortie;
        QTextStream messages(&sortie);
        // This form of the command takes an open database, so what is refused here is the file and
        // not the address.
        EXPECT_EQ(orvanel::runImportStudents({"orvanel", "--import-students", chemin}, messages, *db), 1) << chemin.toStdString();
        messages.flush();
        // Compared in full, so a second message after the refusal would fail the test as well.
        EXPECT_EQ(sortie, message + "\n");
    }
    EXPECT_FALSE(pipe.lache()) << "the import waited on the pipe";
    EXPECT_EQ(lignesEcrites(*db), 0);
}

TEST(CommandesAdministration, LaBaseParDefautEstCelleDuProgrammeEtNEstPasCreeeEnDouce)
{
    // Without an address the commands work on the file orvanel.db in the program's own data
    // folder, so the administrator and the program meet in the same database.
    EXPECT_EQ(orvanel::adresseEmbarquee(), "sqlite:" + QDir(ApplicationEnvironment::fromSystem().dataFolder).filePath("orvanel.db"));
    QTemporaryDir dir;
    Variable url("ORVANEL_DB_URL", ("sqlite:" + dir.filePath("absente.db")).toUtf8());
    QString sortie;
    QTextStream messages(&sortie);
    // Neither call gives an address, so both take the one in the variable, which names a file that
    // does not exist. The message must be about the missing database.
    EXPECT_EQ(orvanel::runImportStudents({"orvanel", "--import-students", dir.filePath("e.csv")}, messages), 1);
    EXPECT_EQ(orvanel::runGrant({"orvanel", "--grant", "bob", "--diploma", "LINF", "--rights", "bilan"}, messages), 1);
    messages.flush();
    EXPECT_TRUE(sortie.contains("Base absente")) << sortie.toStdString();
    // Opening a missing file with SQLite normally creates it. The check shows that the commands
    // looked for it first and left no empty database behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("absente.db")));
}

// Rights given by the command on a shared database, then used by the program's checks.
class Droits : public ::testing::TestWithParam<QString> {
public:
    QTemporaryDir dir;
    std::unique_ptr<database::Database> db;
    ui::ScriptedAlerts alerts{[](const QString& t) { ADD_FAILURE() << t.toStdString(); }};

    void SetUp() override
    {
        registerModules();
        ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
        // The tests read through this connection and hand it to the command as well, so no address
        // is needed here.
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        orvanel::prepareDatabase(*db, "admin", "2.4", false);
        ASSERT_NO_FATAL_FAILURE(creerLicence(*db));
    }
    int accorder(const QStringList& options, QString& sortie)
    {
        sortie.clear();
        QTextStream messages(&sortie);
        // The two leading words stand for the program and the option; the tests give only what
        // follows, beginning with the login.
        const int code = orvanel::runGrant(QStringList{"orvanel", "--grant"} + options, messages, *db);
        messages.flush();
        return code;
    }
    // Per level: the level then the seven rights, as "1 ANNANAN".
    QStringList droits()
    {
        // Reads the stored rights of jdupont for this year, one line per level. In "1 ANNANAN" the
        // level is 1 and the letters follow the order of the columns in the query: maquettes,
        // ipedagogiques and bilan are A, the four others N.
        QStringList out;
        for (const auto& r : db->rows("SELECT h.FHAB_NIVEAU, d.DDIP_MAQUETTES, d.DDIP_COMPLEMENTS, d.DDIP_CHARGES, d.DDIP_IPEDAGOGIQUES, d.DDIP_EXAMENS, "
                        "d.DDIP_BILAN, d.DDIP_STATISTIQUES FROM VREL_DROIT_DIPLOME d JOIN VREL_DROIT_LOGIN l ON l.DLOG_KEY = d.DLOG_KEY "
                        "JOIN VREL_FORMATION_HABILITATION h ON h.FHAB_KEY = d.FHAB_KEY WHERE l.DLOG_LOGIN = 'jdupont' AND d.FANN_KEY = ? "
                        "ORDER BY h.FHAB_NIVEAU",
                        {kAnnee})) {
            QString ligne = r[0].toString() + ' ';
            // Starts at 1 because column 0 is the level, already written before the space.
            for (int i = 1; i < r.size(); ++i)
                ligne += r[i].toString();
            out << ligne;
        }
        return out;
    }
};

TEST_P(Droits, UneDemandeFautiveNEcritRien)
{
    // The creator's own rights on the licence are there before.
    const int droitsAvant = compter(*db, "SELECT COUNT(*) FROM VREL_DROIT_DIPLOME");
    // Each case has one fault among otherwise usable words, so the expected message points to it.
    // A mistyped right or option must stop the command: going on without it would grant something
    // other than what was asked.
    const struct {
        QStringList options;
        const char* erreur;
    } cas[] = {
        {{"jdupont", "--diploma", "LINF", "--level", "1", "--rights", "bilan,voler"}, "droit inconnu : voler"},
        {{"j dupont", "--diploma", "LINF", "--rights", "bilan"}, "login non valable"},
        {{"pg_nouveau", "--diploma", "LINF", "--rights", "bilan"}, "login non valable : pg_nouveau"},
        // A word no option takes, as a shell splits it: refused, not dropped.
        {{"jean", "dupont", "--diploma", "LINF", "--rights", "bilan"}, "mot en trop : dupont"},
        {{"jdupont", "--diploma", "LINF", "--rights", "ddipBilan,", "Examens"}, "mot en trop : Examens"},
        {{"jdupont", "--level", "1", "--rights", "bilan"}, "--diploma sans valeur"},
        {{"jdupont", "--diploma", "LINF", "--level", "x", "--rights", "bilan"}, "niveau non valable : x"},
        {{"jdupont", "--diploma", "LINF", "--rights"}, "--rights sans valeur"},
        {{"jdupont", "--diploma", "LINF", "--niveau", "1", "--rights", "bilan"}, "option inconnue : --niveau"},
        {{"jdupont", "--diploma", "LXYZ", "--rights", "bilan"}, "diplôme inconnu : LXYZ"},
        {{"jdupont", "--diploma", "LINF", "--level", "4", "--rights", "bilan"}, "le diplôme LINF n'a pas de niveau 4"},
        {{"jdupont", "--diploma", "LINF", "--year", "1990", "--rights", "bilan"}, "année inconnue : 1990"},
    };
    for (const auto& c : cas) {
        QString sortie;
        EXPECT_EQ(accorder(c.options, sortie), 1) << c.erreur;
        // The reason and the statement that nothing is written must both be there; the counts
        // after the loop check that statement against the tables.
        EXPECT_TRUE(sortie.contains(c.erreur) && sortie.contains("Rien n'est écrit")) << c.erreur << "\n" << sortie.toStdString();
    }
    // Several cases give a valid login and fail on the diploma, the level or the year. The login
    // must not have been created before those were checked.
    EXPECT_EQ(compter(*db, "SELECT COUNT(*) FROM VREL_DROIT_LOGIN WHERE DLOG_LOGIN = 'jdupont'"), 0);
    EXPECT_EQ(compter(*db, "SELECT COUNT(*) FROM VREL_DROIT_DIPLOME"), droitsAvant);
}

TEST_P(Droits, LesDroitsAccordesSontCeuxQueLeProgrammeVerifie)
{
    QString sortie;
    // The login and the diploma are typed in another case than the stored one, a right is named by
    // its column, ddipBilan, and a space follows a comma. All of these are accepted.
    ASSERT_EQ(accorder({"JDupont", "--diploma", "linf", "--level", "1", "--rights", "maquettes, ddipBilan,ipedagogiques"}, sortie), 0)
        << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("Login jdupont créé.")) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("--set-password jdupont")) << sortie.toStdString();
    // The rights are printed in the order of the columns and not in the order asked, with
    // ddipBilan under its short name.
    EXPECT_TRUE(sortie.contains(QString("LINF niveau 1 (Generale) en %1 : maquettes, ipedagogiques, bilan.").arg(kAnnee))) << sortie.toStdString();
    EXPECT_EQ(droits(), QStringList{"1 ANNANAN"});
    // A speciality without a name is not printed as empty parentheses.
    db->exec("UPDATE VREL_FORMATION_SPECIALISATION SET FSPN_LIBELLE = NULL WHERE FDIP_CODE = 'LINF'");
    // The same grant again, to see the message without a speciality name. It counts as a grant in
    // the audit total at the end, and the name is put back afterwards for the checks that follow.
    ASSERT_EQ(accorder({"JDupont", "--diploma", "linf", "--level", "1", "--rights", "maquettes,ddipBilan,ipedagogiques"}, sortie), 0)
        << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(QString("LINF niveau 1 en %1 : maquettes, ipedagogiques, bilan.").arg(kAnnee))) << sortie.toStdString();
    EXPECT_FALSE(sortie.contains("()")) << sortie.toStdString();
    db->exec("UPDATE VREL_FORMATION_SPECIALISATION SET FSPN_LIBELLE = 'Generale' WHERE FDIP_CODE = 'LINF'");
    // Two grants have named the login by now, and its account in the shared table exists once.
    EXPECT_EQ(compter(*db, "SELECT COUNT(*) FROM palst.PALST_COMPTE WHERE CPT_LOGIN = 'jdupont'"), 1);

    if (GetParam() == "sqlite") {
        // The program started as that login: the diploma box offers the diploma year, whose rights the checks read.
        Superviseur app(testing_support::testEnvironment(dir.path(), db.get()));
        ASSERT_TRUE(app.openAdaptor());
        ui::Browser* arbre = app.toDiplomes()->toUtilArbre()->browser();
        for (int colonne = 0; colonne < 3; ++colonne) {
            // Each column offers one row, and clicking it fills the next, so the three clicks lead
            // to the single licence. The count is asserted first because a click on a missing row
            // would test nothing.
            ASSERT_EQ(arbre->numberOfRowsInColumn(colonne), 1) << colonne;
            arbre->clickRow(0, colonne);
        }
        auto* niveaux = app.toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV");
        ASSERT_EQ(niveaux->numberOfRows(), 1) << "only the level granted";
        niveaux->selectRow(0, false);
        // The checks below read the rights of the diploma year selected in the table, so a
        // selection must exist before they are asked.
        ASSERT_TRUE(app.diplomeReference());
        EXPECT_TRUE(app.aDroitPourAction("ddipMaquettes"));
        EXPECT_TRUE(app.aDroitPourAction("ddipBilan"));
        EXPECT_TRUE(app.aDroitPourAction("ddipIpedagogiques"));
        EXPECT_FALSE(app.aDroitPourAction("ddipStatistiques"));
        EXPECT_FALSE(app.aDroitPourAction("ddipExamens"));
    } else {
        // A shared database asks the login's password at start: the rows the diploma box fetches for
        // the login, and the key path the checks read on them.
        KVAApplicationOC app(testing_support::testEnvironment(dir.path(), db.get()));
        ASSERT_TRUE(app.initAccesBase());
        const QVariant agent = db->rows("SELECT DLOG_KEY FROM VREL_DROIT_LOGIN WHERE DLOG_LOGIN = 'jdupont'").value(0).value(0);
        const QVariant fspn = db->rows("SELECT FSPN_KEY FROM VREL_FORMATION_SPECIALISATION WHERE FDIP_CODE = 'LINF'").value(0).value(0);
        // Asks for the habilitations tied to this login, year and speciality. Level 2 is open too
        // but has no right for the login, so one row is expected.
        const auto lignes = app.superDataBus()->fetchEntityName(
            "VVrelDroitHabilitation",
            Qualifier::parse("toVrelDroitDiplome.dlogKey = %d and toVrelFormationAnnee.fannDebut = %d and fspnKey = %d", {agent, kAnnee, fspn}), {});
        ASSERT_EQ(lignes.size(), 1) << "only the level granted";
        // The same five rights as in the other branch, three given and two not, read as the stored
        // letters along the key path.
        for (const auto& [droit, attendu] : {std::pair{"ddipMaquettes", "A"}, {"ddipBilan", "A"}, {"ddipIpedagogiques", "A"},
                                             {"ddipStatistiques", "N"}, {"ddipExamens", "N"}})
            EXPECT_EQ(lignes.first()->valueForKeyPath(QString("toVrelDroitDiplome.") + droit).toString(), attendu) << droit;
    }

    // Again on every level: the rights listed replace the former ones, and the login stays one.
    ASSERT_EQ(accorder({"jdupont", "--diploma", "LINF", "--rights", "statistiques"}, sortie), 0) << sortie.toStdString();
    EXPECT_FALSE(sortie.contains("créé")) << sortie.toStdString();
    // Level 2 had no row for this login and gets one; level 1 had one and is changed. That makes
    // one granted and one modified.
    EXPECT_TRUE(sortie.contains("1 année(s) de diplôme accordée(s), 1 modifiée(s)")) << sortie.toStdString();
    // Level 1 has lost maquettes, ipedagogiques and bilan: a grant sets all seven rights and does
    // not add to the former ones.
    EXPECT_EQ(droits(), (QStringList{"1 NNNNNNA", "2 NNNNNNA"}));
    EXPECT_EQ(compter(*db, "SELECT COUNT(*) FROM VREL_DROIT_LOGIN WHERE DLOG_LOGIN = 'jdupont'"), 1);
    // Three successful grants were made in this test, the one repeated without a speciality name
    // included. The last covers two levels and still makes one entry.
    EXPECT_EQ(compter(*db, "SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD WHERE DMOU_OPERATION = 'DROITS'"), 3) << "one audit entry per grant";
}

INSTANTIATE_TEST_SUITE_P(Bases, Droits, ::testing::ValuesIn(testing_support::backends()));

} // namespace
