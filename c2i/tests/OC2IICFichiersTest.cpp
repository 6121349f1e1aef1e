// The files of the C2I competence grid on a small certificate: the final grid exported, read back
// byte for byte in Latin-1 and read in again unchanged; refusals of the grid file; the result
// files of the test platform (Windows line ends, a code holding "-" or a quote, a bad value, an
// unknown login, a failing row) stored in one transaction or not at all; the right read again.
#include "FacultyApp.h"
#include "GrilleCompetencesC2I.h"
#include "HackedMatrix.h"
#include "OC2IICMatrice.h"
#include "TubeSansEcrivain.h"

#include "ui/RecordingWorkspace.h"
#include "ui/TravailLong.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

namespace {

using ui::AlertAnswer;

// The usual round is to put bytes in a file with fichier(), announce the confirmation and, if one
// is due, the refusal, run the import on grille, then compare resultats() and audits() with their
// earlier state. The grid stays at the final level, 4, unless a test calls
// initialiserConstantes().
class OC2IICFichiersTest : public FacultyApp {
public:
    ui::RecordingWorkspace workspace;
    std::unique_ptr<OC2IICMatrice> grille;
    qlonglong cle = 0, d1 = 0, d3 = 0, d2 = 0, d4 = 0, dupont = 0, martin = 0;

    void SetUp() override
    {
        FacultyApp::SetUp();
        cle = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}, {"c2ieLibelle", "Certificat informatique"}}).toLongLong();
        db->insertRow("VrelC2IConstantes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2icType", 1}, {"c2icNbNiveau", 2}});
        // The lists are the parts each competence belongs to: D1 is in both, D3 in part 1, the two
        // others in part 2. The quote in D2'q and the "-" in D-4 are there to upset code that
        // pastes a code into a query or splits a heading such as "D-4-P" at its first "-".
        d1 = competence("D1", "P", {1, 2});
        d3 = competence("D3", "P", {1});
        d2 = competence("D2'q", "T", {2});
        d4 = competence("D-4", "P", {2});
        // The only jury of the certificate. A final grid file has to carry this date on its first
        // line; the tests use 01/01/2025 as one that is unknown.
        db->insertRow("VrelC2IJury", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ijDateJury", QDate(2025, 6, 15)}, {"c2ijPariteJury", 0}});
        martin = db->insertRow("PalstPersonne", {{"persLibelle", "MARTIN"}, {"persLc", "Paul"}, {"persType", "M"}}).toLongLong();
        const qlonglong idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 851}, {"fannKey", 2025}, {"adrNom", "MARTIN"}, {"adrPrenom", "Paul"},
                                                                          {"etudNomMarital", ""}, {"persId", martin}})
                                    .toLongLong();
        // State 0: 851 is a candidate who has not obtained the certificate, which is why files may
        // still change his "O" into "N".
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", cle}, {"fannKey", 2025}, {"etudNumero", 851}, {"idiplNumero", idipl}, {"ic2iEtat", 0}});
        // 852 a student of the year, not yet a candidate.
        db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 852}, {"fannKey", 2025}, {"adrNom", "BERNARD"}, {"adrPrenom", "Lea"}});
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", d1}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
        dupont = db->insertRow("PalstPersonne", {{"persLibelle", "DUPONT"}, {"persLc", "Anne"}, {"persType", "MME"}}).toLongLong();
        db->insertRow("VrelInscriptionC2IExternes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"persId", dupont}, {"ic2ixEtat", 0}});
        db->insertRow("VrelInscriptionCcompetenceX", {{"persId", dupont}, {"c2ioKey", d3}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
        db->insertRow("VrelC2IPopulation", {{"c2ipCode", "ETU"}, {"c2ipType", "I"}});
        db->insertRow("VrelC2IPopulation", {{"c2ipCode", "EXT"}, {"c2ipType", "E"}});
        db->insertRow("PalstCompte", {{"cptLogin", "pmartin"}, {"cptVlan", "E"}, {"persId", martin}});
        db->insertRow("PalstCompte", {{"cptLogin", "adupont"}, {"cptVlan", "P"}, {"persId", dupont}});
        // One login held by two persons in two domains. It can designate nobody, and a file that
        // uses it must be refused.
        db->insertRow("PalstCompte", {{"cptLogin", "o'brien"}, {"cptVlan", "P"}, {"persId", dupont}, {"cptDomaine", "a"}});
        db->insertRow("PalstCompte", {{"cptLogin", "o'brien"}, {"cptVlan", "P"}, {"persId", martin}, {"cptDomaine", "b"}});
        // Empty files are enough: exporter() checks that the template was opened, by its name, and
        // reads nothing from it.
        for (const char* modele : {"Feuille_OC2IIC_1.xls", "Feuille_OC2IIC_2.xls"}) {
            QFile f(dir.path() + "/" + modele);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        start();
        grille = c2i_tests::grilleChargee("C2I-1", cle, 4);
    }
    void TearDown() override
    {
        grille.reset();
        FacultyApp::TearDown();
    }
    qlonglong competence(const char* code, const char* type, const QList<int>& parties) { return c2i_tests::competence(*db, cle, code, type, parties); }
    // Every stored competence result: "I-851 D1 O" or "E-<person> D3 N".
    QStringList resultats()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT 'I-' || CAST(x.ETUD_NUMERO AS VARCHAR(20)), o.C2IO_CODE, x.IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE x "
                                      "JOIN VREL_C2I_COMPETENCE o ON o.C2IO_KEY = x.C2IO_KEY UNION ALL "
                                      "SELECT 'E-' || CAST(x.PERS_ID AS VARCHAR(20)), o.C2IO_CODE, x.IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE_X x "
                                      "JOIN VREL_C2I_COMPETENCE o ON o.C2IO_KEY = x.C2IO_KEY ORDER BY 1, 2"))
            out << r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
        return out;
    }
    // Keeps the entries filed under VREL_INSCRIPTION_CCOMPETENCE. An accepted import adds one
    // entry for the whole file, not one per row, so a single line is expected however many
    // candidates the file names.
    QStringList audits()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = 'VREL_INSCRIPTION_CCOMPETENCE' ORDER BY DMOU_KEY"))
            out << r[0].toString() + " " + r[1].toString();
        return out;
    }
    // The key is given by the database, so files and expected messages that name this person are
    // built at run time.
    QString ext() const { return QString::number(dupont); }
    // Ticks every row whose label contains the text. The two matrices share their row numbers: row
    // r of cocheMatrix is the box of row r of ligneMatrix.
    void cocher(const QString& nom)
    {
        for (int r = 0; r < grille->ligneMatrix->numberOfRows(); ++r)
            if (grille->ligneMatrix->cellAt(r, 0).text().contains(nom))
                grille->cocheMatrix->cellAt(r, 0).setState(1);
    }
    // Runs a confirmed export and returns the bytes of the file. The export has to open exactly
    // two documents, the template then the file; otherwise the result is empty and the caller's
    // comparison fails.
    QByteArray exporter()
    {
        alerts.expect("Confirmation", QStringLiteral("Etes-vous sur de vouloir EXPORTER les LIGNES SELECTIONNEES : %1 ?").arg(grille->nombreCoches()));
        // Index of the first document this export will open. Documents left by an earlier export
        // stay in the list, so the count is compared relative to it.
        const qsizetype avant = workspace.opened().size();
        if (!grille->exporter() || workspace.opened().size() != avant + 2)
            return {};
        EXPECT_EQ(QFileInfo(workspace.opened()[avant]).baseName(), "Feuille_OC2IIC_2") << "the template opens before the file";
        QFile f(workspace.opened().last());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // A file of that text (Latin-1) given to the open panel of the next import.
    void fichier(const QByteArray& octets)
    {
        const QString chemin = dir.path() + "/import.csv";
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(octets);
        // Closed before the import opens the same path, so that all the bytes are on disk.
        f.close();
        // The path is captured by value because the grid keeps the function after this helper has
        // returned. It stays in force until the next call replaces it.
        grille->toOC2IICImportation.panneauOuverture = [chemin](const QString&) { return chemin; };
    }
    bool qcm(const QByteArray& octets)
    {
        fichier(octets);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
        return grille->importerFichierQcm();
    }
};

TEST_F(OC2IICFichiersTest, TheFinalGridIsExportedInLatin1AndReadBackUnchanged)
{
    // 851 and DUPONT. Student 852 is registered for the year but has no row in the certificate's
    // table, so the grid leaves him out.
    ASSERT_EQ(grille->grilleCourante().lignes.size(), 2);
    // With no box ticked the refusal comes at once, before any confirmation.
    alerts.expect("IMPOSSIBLE...", "Pas d'Etudiant de selectionne !");
    EXPECT_FALSE(grille->exporter());
    // Only ticked rows are written; a name with an accent goes out as one Latin-1 byte.
    db->exec("UPDATE PALST_PERSONNE SET PERS_LC = ? WHERE PERS_ID = ?", {QString::fromUtf8("Anaïs"), dupont});
    // The first name was changed directly in the table, so the grid has to be loaded again to show
    // it.
    grille->chargerMatrices();
    cocher("DUPONT");
    cocher("MARTIN");
    const QByteArray octets = exporter();
    QStringList rangs;
    // The labels are taken in the grid's order, which decides the order of the lines in the file;
    // the order in which the boxes were ticked does not count.
    for (int r = 0; r < grille->ligneMatrix->numberOfRows(); ++r)
        rangs << grille->ligneMatrix->cellAt(r, 0).text();
    const QString martinL = rangs.filter("MARTIN").value(0), dupontL = rangs.filter("DUPONT").value(0);
    ASSERT_FALSE(martinL.isEmpty());
    QString attendu = "C2I-1\t2025\tBilan Final\t\n\t\n\n"
                      "No INE\tNo Externe\tNo Etudiant\tIdentite\tType\tComposante\t\tResultat\t";
    for (const auto& c : grille->grilleCourante().colonnes)
        attendu += c.code + "-" + c.type + "\t";
    attendu += "\n";
    // The cells of one candidate as the grid shows them. The first column of choixMatrix is the
    // result, so this text starts in column 8, and the competences follow in the order of the
    // headings.
    const auto cellules = [&](const QString& libelle) {
        QString s;
        const int r = rangs.indexOf(libelle);
        for (int c = 0; c < grille->choixMatrix->numberOfColumns(); ++c)
            s += grille->choixMatrix->cellAt(r, c).text() + "\t";
        return s;
    };
    for (const QString& l : rangs) {
        if (l == martinL)
            attendu += "\t\t851\tMARTIN Paul\tI\t\t\t" + cellules(l) + "\n";
        else
            attendu += "\t" + ext() + "\t\tDUPONT " + QString::fromUtf8("Anaïs") + "\tE\t\t\t" + cellules(l) + "\n";
    }
    attendu += "\n\n";
    EXPECT_EQ(octets, attendu.toLatin1());
    // In Latin-1 "ï" is the single byte EF, where UTF-8 would need two.
    EXPECT_TRUE(octets.contains("Ana\xefs"));
    EXPECT_TRUE(octets.contains("\tD2'q-T\t") && octets.contains("\tD1-P\t")) << octets.toStdString();

    // Read in as written: the final level wants a jury date in line 1.
    const QStringList avant = resultats();
    // The export leaves the date empty, so the file exactly as written is recognised but refused
    // until somebody fills column 4.
    fichier(octets);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    alerts.expect("PROBLEME", "La LIGNE 1 du FICHIER est incorrecte ! (colonne 4 vide)");
    EXPECT_FALSE(grille->importer());
    QByteArray date = octets;
    // A well-formed date is not enough: it has to be that of a jury of this certificate.
    date.replace("Bilan Final\t\n", "Bilan Final\t01/01/2025\n");
    fichier(date);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    alerts.expect("PROBLEME", "La LIGNE 1 du FICHIER est incorrecte ! (DATE JURY inconnue)");
    EXPECT_FALSE(grille->importer());
    // As the spreadsheet saves it, ";" and the jury's date: stored, nothing changed.
    date = octets;
    date.replace("Bilan Final\t\n", "Bilan Final\t15/06/2025\n");
    date.replace('\t', ';');
    fichier(date);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    EXPECT_TRUE(grille->importer());
    EXPECT_EQ(resultats(), avant);
    // The entry ends with the year, the certificate's key, the level 4 and the parity 1 with which
    // the grid was loaded.
    EXPECT_EQ(audits(), QStringList{QStringLiteral("IMPORT TOUT 2025-%1-4-1").arg(cle)});
    // 851 has not obtained his certificate: the jury date of the file is not his.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_C2I WHERE IC2I_DATE_JURY IS NULL").value(0).value(0).toInt(), 1);
}

TEST_F(OC2IICFichiersTest, AGridFileIsRefusedWholeBeforeAnythingIsStored)
{
    const QStringList avant = resultats();
    const QByteArray tete = "C2I-1;2025;Bilan Final;15/06/2025\n;\n\nNo INE;No Externe;No Etudiant;Identite;Type;Composante;;Resultat;D1-P;D3-P\n";
    struct Cas {
        QByteArray corps;
        QString message;
    };
    const QList<Cas> cas{
        {";;851;MARTIN Paul;I;;;N;N;O\n;;999;X;I;;;N;O;\n;77;851;X;I;;;N;O\n", "Probleme en Ligne 7 : pour TYPE <I> il ne faut pas de <No Externe>"},
        {";;851;MARTIN Paul;X;;;N;O\n", "Probleme en Ligne 5 : TYPE <X> inconnu"},
        {";;851;MARTIN Paul;I;;;N;X\n", "Probleme en Ligne 5 : valeur <X> incorrecte en <D1-P>"},
        {";;851;MARTIN Paul;I;;;N;$\n", "Probleme en Ligne 5 : valeur <$> incorrecte en <D1-P>"},
    };
    for (const Cas& c : cas) {
        fichier(tete + c.corps);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
        alerts.expect("PROBLEME", c.message);
        EXPECT_FALSE(grille->importer()) << c.message.toStdString();
    }
    // The other level's or semester's file.
    grille->initialiserConstantes("C2I-1", int(cle), 2025, 2, 1);
    for (const auto& [ligne1, message] : QList<QPair<QByteArray, QString>>{{"C2I-1;2025;Partie 1;Semestre impair", "REFERENCE differente"},
                                                                           {"C2I-1;2025;Partie 2;Semestre pair", "PARITE differente"},
                                                                           {"C2I-2;2025;Partie 2;Semestre impair", "CERTIFICAT different"}}) {
        fichier(ligne1 + "\n;\n\nNo INE;No Externe;No Etudiant;Identite;Type;Composante;;D1-P\n;;851;M;I;;;O\n");
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
        alerts.expect("PROBLEME", "La LIGNE 1 du FICHIER est incorrecte ! (" + message + ")");
        EXPECT_FALSE(grille->importer());
    }
    // A row the database refuses (a competence of no such code) leaves nothing, and is named.
    grille->initialiserConstantes("C2I-1", int(cle), 2025, 4, 1);
    QByteArray inconnue = tete;
    inconnue.replace("D3-P\n", "D3-P;ZZ-P\n");
    fichier(inconnue + ";;851;MARTIN Paul;I;;;N;N;O\n;" + ext().toLatin1() + ";;DUPONT;E;;;N;;;O\n");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    alerts.expect("ERREUR...", "Ligne 6\nCompetence inconnue : ZZ-P");
    EXPECT_FALSE(grille->importer());
    EXPECT_EQ(resultats(), avant);
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(OC2IICFichiersTest, ResultFilesAreCheckedWholeWithTheirAccounts)
{
    const QString p = "E-" + ext();
    // Windows line ends, the code in lower case, a code holding "-": stored, logins in any case.
    EXPECT_TRUE(qcm("c2i-1;2025;p\r\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D1;D-4\r\n"
                    ";PMartin;851;MARTIN;Paul;etu;;o;n\r\n;ADUPONT;;DUPONT;Anne;ext;;N;O\r\n;;852;BERNARD;Lea;ETU;;;\r\n"));
    // DUPONT keeps the D3 "N" stored by SetUp(), which the file does not name, and gains D1 and
    // D-4. 851 keeps D1 "O" and gains D-4 "N".
    EXPECT_EQ(resultats(), (QStringList{p + " D-4 O", p + " D1 N", p + " D3 N", "I-851 D-4 N", "I-851 D1 O"}));
    EXPECT_EQ(audits(), QStringList{QStringLiteral("IMPORT QCM 2025-%1-4-1").arg(cle)});

    // A code holding a quote is a bound value; an internal line without login is accepted.
    fichier("C2I-1;2025;T\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D2'q\n;;851;MARTIN;Paul;ETU;;O\n");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier INTERMEDIAIRE <csv> ?");
    EXPECT_TRUE(grille->importerFichierIntermediaire());
    EXPECT_TRUE(resultats().contains("I-851 D2'q O"));
    EXPECT_EQ(audits().last(), QStringLiteral("IMPORT INTERMEDIAIRE 2025-%1-4-1").arg(cle));

    const QStringList avant = resultats();
    const QByteArray tete = "C2I-1;2025;P\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D1;D3\n;pmartin;851;MARTIN;Paul;ETU;;N;N\n";
    struct Cas {
        QByteArray ligne;
        QString message;
    };
    // A login has to lead to one account that suits the line. "inconnu" has none, "o'brien" has
    // two, adupont's is not that of student 851, and pmartin, whose cptVlan is "E", does not serve
    // for EXT. A login with quotes is plain text: ' or '1'='1 matches no account instead of all of
    // them. An EXT line must also leave the student number empty, and an ETU line must give it.
    const QList<Cas> cas{
        {";;852;BERNARD;Lea;ETU;;X;O\n", "Probleme en Ligne 4 : valeur <X> incorrecte en <D1>"},
        {";inconnu;;X;Y;EXT;;O;O\n", "Probleme en Ligne 4 : pour le TYPE <EXT>, il faut un (seul) <Login> ()"},
        {";adupont;;X;Y;ETU;;O;O\n", "Probleme en Ligne 4 : pour le TYPE <ETU>, il faut le <NoEtudiant>"},
        {";adupont;851;X;Y;ETU;;O;O\n", "Probleme en Ligne 4 : pour le TYPE <ETU>, il faut un (seul) <Login> (851)"},
        {";pmartin;;X;Y;EXT;;O;O\n", "Probleme en Ligne 4 : pour le TYPE <EXT>, il faut un (seul) <Login> ()"},
        {";o'brien;;X;Y;EXT;;O;O\n", "Probleme en Ligne 4 : pour le TYPE <EXT>, il faut un (seul) <Login> ()"},
        {";' or '1'='1;;X;Y;EXT;;O;O\n", "Probleme en Ligne 4 : pour le TYPE <EXT>, il faut un (seul) <Login> ()"},
        {";adupont;45;X;Y;EXT;;O;O\n", "Probleme en Ligne 4 : pour le TYPE <EXT>, il ne faut pas de <NoEtudiant> (45)"},
        {";;851;X;Y;E'T;;O;O\n", "Probleme en Ligne 4 : TYPE <E'T> inconnu"},
    };
    for (const Cas& c : cas) {
        fichier(tete + c.ligne);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
        alerts.expect("PROBLEME", c.message);
        EXPECT_FALSE(grille->importerFichierQcm()) << c.message.toStdString();
    }
    for (const auto& [texte, message] : QList<QPair<QByteArray, QString>>{
             {"C2I-1;2025;X\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D1\n;;851;M;P;ETU;;O\n", "La LIGNE 1 du FICHIER est incorrecte ! (GENRE incompatible)"},
             {"C2I-1;2025;P\nINE;Login;No;Nom;Prenom;Type;Composante;D1\n;;851;M;P;ETU;;O\n", "La LIGNE 2 du FICHIER est incorrecte ! (colonne 3 differente de <NoEtudiant>)"},
             {"C2I-1;2025;P\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D$1\n;;851;M;P;ETU;;O\n", "La LIGNE 2 du FICHIER est incorrecte ! (colonne 8 incorrecte)"}}) {
        fichier(texte);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
        alerts.expect("PROBLEME", message);
        EXPECT_FALSE(grille->importerFichierQcm());
    }
    // A row the database refuses leaves the rows before it unstored, and is named.
    QByteArray inconnue = tete;
    inconnue.replace("D1;D3\n", "D1;D3;ZZ\n");
    fichier(inconnue + ";adupont;;DUPONT;Anne;EXT;;O;O;O\n");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
    alerts.expect("ERREUR...", "Ligne 4\nCompetence inconnue : ZZ-P");
    EXPECT_FALSE(grille->importerFichierQcm());
    EXPECT_EQ(resultats(), avant);

    // Below the final level there is no result file.
    grille->initialiserConstantes("C2I-1", int(cle), 2025, 1, 1);
    fichier(tete);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
    alerts.expect("PROBLEME", "Importation impossible pour ce niveau.");
    EXPECT_FALSE(grille->importerFichierQcm());
}

TEST_F(OC2IICFichiersTest, EveryImportReadsTheRightAgainAndAnOpenGridExchangesNothing)
{
    const QStringList avant = resultats();
    // The grid was loaded while the right still existed. Both the import and the export have to
    // notice its removal, after their confirmation, and each has its own wording.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_C2I'");
    fichier("C2I-1;2025;P\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D1\n;;851;M;P;ETU;;O\n");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour le C2I !");
    EXPECT_FALSE(grille->importerFichierQcm());
    cocher("MARTIN");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir EXPORTER les LIGNES SELECTIONNEES : 1 ?");
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    EXPECT_FALSE(grille->exporter());
    // Not even the template was opened: the right is read before the export opens anything.
    EXPECT_TRUE(workspace.opened().isEmpty());
    EXPECT_EQ(resultats(), avant);
    EXPECT_TRUE(audits().isEmpty());

    // Cancelling the open panel does nothing.
    grille->toOC2IICImportation.panneauOuverture = [](const QString&) { return QString(); };
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    EXPECT_FALSE(grille->importer());
    // Once the grid is open for entry, the three exchanges return false without asking for
    // confirmation, so no alert is announced here.
    grille->ouvrirMatrice();
    EXPECT_FALSE(grille->exporter());
    EXPECT_FALSE(grille->importer());
    EXPECT_FALSE(grille->importerFichierQcm());
}

// A refusal of a grid file, with its line; nothing stored.
struct Refus {
    // Given to SCOPED_TRACE, so a failure inside the loop says which case it belongs to.
    const char* quoi;
    QByteArray texte;
    QString message;
};

TEST_F(OC2IICFichiersTest, AGridFileNamesOnlyTheGridsCandidatesOnceAndEachValueWhole)
{
    const QStringList avant = resultats();
    const QByteArray tete = "C2I-1;2025;Bilan Final;15/06/2025\n;\n\nNo INE;No Externe;No Etudiant;Identite;Type;Composante;;Resultat;D1-P;D3-P\n";
    // Far longer than a message should show: the expected text quotes the first 40 characters
    // followed by "…".
    const QByteArray long_ = QByteArray(100000, 'X');
    const QList<Refus> cas{
        {"a student nowhere", tete + ";;424242;X;I;;;N;O\n", "Probleme en Ligne 5 : le <No Etudiant> 424242 n'est pas un candidat de cette grille"},
        {"a person nowhere", tete + ";999888;;X;E;;;N;O\n", "Probleme en Ligne 5 : le <No Externe> 999888 n'est pas un candidat de cette grille"},
        {"one candidate twice", tete + ";;851;M;I;;;N;O\n\n;;851;M;I;;;N;N\n", "Probleme en Ligne 7 : même candidat qu'en Ligne 5"},
        {"one heading twice", "C2I-1;2025;Bilan Final;15/06/2025\n;\n\nNo INE;No Externe;No Etudiant;Identite;Type;Composante;;Resultat;D3-P;D3-P\n;;851;M;I;;;N;O;N\n",
         "La LIGNE 4 du FICHIER est incorrecte ! (colonnes 9 et 10 : même compétence <D3-P>)"},
        {"a value past the headings", tete + ";;851;M;I;;;N;O;;O\n", "Probleme en Ligne 5 : valeur <O> en colonne 11, hors des colonnes de la LIGNE 4"},
        {"a TAB inside a value", tete + ";;851;M;I;;;N;O\tN;O\n", "Probleme en Ligne 5 : caractère de contrôle (tabulation, retour chariot...) en colonne 9"},
        {"a CR inside a value", tete + ";;851;M;I;;;N;O;O\rN\n", "Probleme en Ligne 5 : caractère de contrôle (tabulation, retour chariot...) en colonne 10"},
        {"a long value", tete + ";;851;M;I;;;N;" + long_ + "\n", "Probleme en Ligne 5 : valeur <" + QString(40, 'X') + "…> incorrecte en <D1-P>"},
        {"obtained with a competence not acquired", tete + ";;851;M;I;;;O;O;N\n", "Probleme en Ligne 5 : <Resultat> O avec <N> en <D3-P>"},
        {"a result neither O nor N", tete + ";;851;M;I;;;X;O;N\n", "Probleme en Ligne 5 : <Resultat> <X> incorrect (O ou N)"},
        {"every value empty", tete + ";;851;M;I;;;N;;\n;" + ext().toLatin1() + ";;D;E;;;N;;\n", "Le FICHIER ne contient rien à importer !"},
        {"an empty result", tete + ";;851;M;I;;;;O;N\n", "Probleme en Ligne 5 : <Resultat> vide (O ou N)"},
        {"only the headings", tete + "\n", "Le FICHIER ne contient rien à importer !"},
    };
    for (const Refus& c : cas) {
        SCOPED_TRACE(c.quoi);
        fichier(c.texte);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
        alerts.expect("PROBLEME", c.message);
        EXPECT_FALSE(grille->importer());
    }
    // A part's file names the part's candidates of its semester: 851 follows no EC of part 1.
    grille->initialiserConstantes("C2I-1", int(cle), 2025, 1, 1);
    // A part's file has no Resultat column, so its first competence is in column 8 instead of 9.
    fichier("C2I-1;2025;Partie 1;Semestre impair\n;\n\nNo INE;No Externe;No Etudiant;Identite;Type;Composante;;D1-P\n;;851;M;I;;;O\n");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    alerts.expect("PROBLEME", "Probleme en Ligne 5 : le <No Etudiant> 851 n'est pas un candidat de cette grille");
    EXPECT_FALSE(grille->importer());
    EXPECT_EQ(resultats(), avant);
    EXPECT_TRUE(audits().isEmpty());
    // The one row is 851's, inserted by SetUp(). The refused files named other students and
    // persons, and none of them was registered on the way.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_C2I").first()[0].toInt(), 1) << "no candidate made";

    // Read as obtained nowhere, each cell stored as it says: "N" stays "N".
    grille->initialiserConstantes("C2I-1", int(cle), 2025, 4, 1);
    // Resultat N agrees with the values, since D3 is "N" and the certificate needs every
    // competence.
    fichier(tete + ";;851;M;I;;;N;O;N\n");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    EXPECT_TRUE(grille->importer());
    EXPECT_TRUE(resultats().contains("I-851 D3 N"));
    // Saved in UTF-8 with its byte-order mark: the same file.
    fichier("\xEF\xBB\xBF" + tete + ";;851;M;I;;;N;N;N\n");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    EXPECT_TRUE(grille->importer());
    EXPECT_TRUE(resultats().contains("I-851 D1 N"));
}

TEST_F(OC2IICFichiersTest, AResultFileNamesStudentsOfTheYearAndCandidatesOnceAndEachValueWhole)
{
    const QStringList avant = resultats();
    // A person with a valid account but no registration for the certificate. This separates a
    // login that leads to nobody from one that leads to somebody who is no candidate, as the two
    // have different messages.
    const qlonglong zorro = db->insertRow("PalstPersonne", {{"persLibelle", "ZORRO"}, {"persLc", "Don"}, {"persType", "M"}}).toLongLong();
    db->insertRow("PalstCompte", {{"cptLogin", "zorro"}, {"cptVlan", "P"}, {"persId", zorro}});
    const QByteArray tete = "C2I-1;2025;P\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D1;D3\n";
    // A student only has to be registered for the year, while a person from outside has to be a
    // candidate already. Duplicates are found by the candidate, not by the text of the line:
    // "adupont" and "ADUPONT" are one login, and 851 is the same student with or without his
    // login. The message names the later line and refers to the first. A long population code is
    // cut at 40 characters like a long value.
    const QList<Refus> cas{
        {"a student of no registration", tete + ";;777777;X;Y;ETU;;O;O\n", "Probleme en Ligne 3 : l'étudiant <777777> n'est pas inscrit pour l'année 2025"},
        {"a person who is no candidate", tete + ";zorro;;Z;D;EXT;;O;O\n", "Probleme en Ligne 3 : le <Login> zorro n'est pas celui d'un candidat de ce certificat"},
        {"one login twice", tete + ";adupont;;D;A;EXT;;O;O\n;ADUPONT;;D;A;EXT;;N;N\n", "Probleme en Ligne 4 : même candidat qu'en Ligne 3"},
        {"one student twice", tete + ";pmartin;851;M;P;ETU;;O;O\n;;851;M;P;ETU;;N;N\n", "Probleme en Ligne 4 : même candidat qu'en Ligne 3"},
        {"one heading twice", "C2I-1;2025;P\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D3;D3\n;;851;M;P;ETU;;O;N\n",
         "La LIGNE 2 du FICHIER est incorrecte ! (colonnes 8 et 9 : même compétence <D3>)"},
        {"a value past the headings", tete + ";;851;M;P;ETU;;O;O;O\n", "Probleme en Ligne 3 : valeur <O> en colonne 10, hors des colonnes de la LIGNE 2"},
        {"a TAB inside a value", tete + ";;851;M;P;ETU;;O\tN;O\n", "Probleme en Ligne 3 : caractère de contrôle (tabulation, retour chariot...) en colonne 8"},
        {"a long value", tete + ";;851;M;P;ETU;;" + QByteArray(100000, 'Y') + ";O\n", "Probleme en Ligne 3 : valeur <" + QString(40, 'Y') + "…> incorrecte en <D1>"},
        {"a long population", tete + ";;851;M;P;" + QByteArray(50, 'Z') + ";;O;O\n", "Probleme en Ligne 3 : TYPE <" + QString(40, 'Z') + "…> inconnu"},
        {"every value empty", tete + ";;851;M;P;ETU;;;\n", "Le FICHIER ne contient rien à importer !"},
        {"only the headings", tete, "Le FICHIER ne contient rien à importer !"},
    };
    for (const Refus& c : cas) {
        SCOPED_TRACE(c.quoi);
        fichier(c.texte);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
        alerts.expect("PROBLEME", c.message);
        EXPECT_FALSE(grille->importerFichierQcm());
    }
    EXPECT_EQ(resultats(), avant);
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_C2I").first()[0].toInt(), 1) << "no candidate made";
}

// A final grid file's line says the certificate it leaves, its values together with what is
// stored (for the competences it leaves empty or does not name): otherwise the file is refused
// whole, naming the line; a file takes back no certificate.
TEST_F(OC2IICFichiersTest, AFinalLinesResultIsTheCertificateItLeaves)
{
    // 851 starts with D1 "O" and nothing stored for the three other competences, and DUPONT with
    // D3 "N". The expected outcomes below follow from that.
    const QStringList avant = resultats();
    const QByteArray date = "C2I-1;2025;Bilan Final;15/06/2025\n;\n\n";
    // Two headings over the same first three lines: this one names all four competences, seulD3
    // only D3, which leaves the others to be taken from the tables.
    const QByteArray tete = date + "No INE;No Externe;No Etudiant;Identite;Type;Composante;;Resultat;D1-P;D3-P;D2'q-T;D-4-P\n";
    const QByteArray seulD3 = date + "No INE;No Externe;No Etudiant;Identite;Type;Composante;;Resultat;D3-P\n";
    const QString donnent = QStringLiteral("<Resultat> N pour 851 : ses compétences, celles du fichier avec celles déjà enregistrées, lui donnent le certificat");
    const QString neDonnentPas =
        QStringLiteral("<Resultat> O pour 851 : ses compétences, celles du fichier avec celles déjà enregistrées, ne lui donnent pas le certificat");
    // The file imported, after the question and with the refusal given.
    const auto importer = [&](const QByteArray& texte, const QString& titre = {}, const QString& message = {}) {
        fichier(texte);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
        // Without a title the import is expected to succeed, and the confirmation is then the only
        // alert announced.
        if (!titre.isEmpty())
            alerts.expect(titre, message);
        return grille->importer();
    };
    struct Cas {
        const char* quoi;
        QByteArray texte;
        QString titre, message;
    };
    // The certificate needs D1, D3, D2'q and D-4 all at "O". Four "O" with a result of N
    // contradict each other, and so do three "O" and an empty D3 with a result of O. A line whose
    // values have to be weighed with the stored ones is refused under "ERREUR..."; a line without
    // any value is refused under "PROBLEME", in the form used for faults of the file itself.
    const QList<Cas> cas{
        {"N with every competence acquired", tete + ";;851;M;I;;;N;O;O;O;O\n", "ERREUR...", "Ligne 5\n" + donnent},
        // 851 holds D1 "O": the file's N, its D1 left empty, would leave him the certificate.
        {"N with D1 empty over a stored O", tete + ";;851;M;I;;;N;;O;O;O\n", "ERREUR...", "Ligne 5\n" + donnent},
        {"O with D3 empty", tete + ";;851;M;I;;;O;O;;O;O\n", "ERREUR...", "Ligne 5\n" + neDonnentPas},
        // A good line before a refused one is not stored either.
        {"a good line, then a refused one", tete + ";" + ext().toLatin1() + ";;D;E;;;N;;O;;\n;;851;M;I;;;N;;O;O;O\n", "ERREUR...", "Ligne 6\n" + donnent},
        // Naming D3 only: D2'q and D-4 stay as stored, not acquired.
        {"O naming some competences only", seulD3 + ";;851;M;I;;;O;O\n", "ERREUR...", "Ligne 5\n" + neDonnentPas},
        {"O without a value over a certificate not obtained", seulD3 + ";" + ext().toLatin1() + ";;D;E;;;O;\n", "PROBLEME",
         "Probleme en Ligne 5 : <Resultat> O sans compétence pour un certificat non obtenu"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        EXPECT_FALSE(importer(c.texte, c.titre, c.message));
        EXPECT_EQ(resultats(), avant);
        EXPECT_TRUE(audits().isEmpty());
    }

    // D2'q and D-4 acquired since: the file naming D3 only is judged with them.
    for (qlonglong c : {d2, d4})
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", c}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
    // D3 was the last one missing: with the file's "O" all four are acquired, so N is now wrong
    // and O, on the next line, is right.
    EXPECT_FALSE(importer(seulD3 + ";;851;M;I;;;N;O\n", "ERREUR...", "Ligne 5\n" + donnent));
    EXPECT_TRUE(importer(seulD3 + ";;851;M;I;;;O;O\n"));
    // The accepted line also writes the certificate itself: its state goes from 0 to 1, its result
    // is filled in, and its date is the one on the file's first line.
    const QVariantList certificat = db->rows("SELECT IC2I_ETAT, IC2I_RESULTAT, IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 851").value(0);
    EXPECT_EQ(certificat.value(0).toInt(), 1);
    EXPECT_EQ(certificat.value(1).toString(), "OBTIENT");
    EXPECT_EQ(certificat.value(2).toDate(), QDate(2025, 6, 15));

    // Obtained, the certificate is not taken back by a file's N, with values or without.
    const QStringList obtenu = resultats();
    // Leaving D3 at "O" and saying N, or giving no value and saying N, are both refused, the first
    // when its values are weighed, the second when the file is checked.
    EXPECT_FALSE(importer(seulD3 + ";;851;M;I;;;N;O\n", "ERREUR...", "Ligne 5\n<Resultat> N pour 851 : son certificat est obtenu et un fichier ne le retire pas"));
    EXPECT_FALSE(importer(seulD3 + ";;851;M;I;;;N;\n", "PROBLEME", "Probleme en Ligne 5 : <Resultat> N pour un certificat obtenu, qu'un fichier ne retire pas"));
    EXPECT_EQ(resultats(), obtenu);
    // The single entry is that of the one accepted import; the refused ones before and after it
    // added none.
    EXPECT_EQ(audits().size(), 1);
}

// Codes holding "-", beginning with "-" (the spreadsheet's formula guard) or an accented letter:
// the final grid exported and read back unchanged.
TEST_F(OC2IICFichiersTest, CompetenceCodesOfEveryFormReadBack)
{
    const qlonglong x1 = competence("-X1", "P", {2}), e5 = competence("É5", "T", {1});
    db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", d4}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
    db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", x1}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
    db->insertRow("VrelInscriptionCcompetenceX", {{"persId", dupont}, {"c2ioKey", e5}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
    // The competences were added after the grid was loaded, so its columns have to be read again
    // before the export.
    grille->chargerMatrices();
    cocher("DUPONT");
    cocher("MARTIN");
    const QByteArray octets = exporter();
    // A code beginning with "-" goes out with a quote before it, so that a spreadsheet does not
    // take it for a formula. The literal "\xc9" "5-T" is in two pieces because "\xc95" would be
    // read as one longer hexadecimal escape.
    EXPECT_TRUE(octets.contains("\t'-X1-P\t") && octets.contains("\tD-4-P\t") && octets.contains("\t\xc9" "5-T\t")) << octets.toStdString();
    const QStringList avant = resultats();
    // The quote exists in the file only: the stored code is still "-X1", and the import has to
    // remove the quote to find it.
    ASSERT_TRUE(avant.contains("I-851 -X1 O") && avant.contains("I-851 D-4 N") && avant.contains("E-" + ext() + QString::fromUtf8(" É5 O")));
    // Both separators in turn: the tabs of the export, then the ";" of a file saved again by a
    // spreadsheet.
    for (const bool tableur : {false, true}) {
        QByteArray date = octets;
        date.replace("Bilan Final\t\n", "Bilan Final\t15/06/2025\n");
        if (tableur)
            date.replace('\t', ';');
        fichier(date);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
        EXPECT_TRUE(grille->importer()) << (tableur ? "as saved with \";\"" : "as written");
        EXPECT_EQ(resultats(), avant);
    }
    // A code the file cannot carry is refused when the competence is made.
    Superviseur* s = Superviseur::superviseur();
    // One character outside Latin-1, then ";", which separates the columns of a file, then "$",
    // which the imports refuse in a heading.
    for (const auto& [code, caractere] : QList<QPair<QString, QString>>{{QStringLiteral("Ω1"), QStringLiteral("Ω")}, {"D;1", ";"}, {"D$1", "$"}}) {
        alerts.expect("ERREUR...", QStringLiteral("Le code %1 contient le caractère « %2 » : un code de compétence ne peut contenir que des lettres (accentuées "
                                                  "comprises), des chiffres, des espaces et les signes de l'alphabet Latin-1, sauf « ; » et « $ »")
                                       .arg(code, caractere));
        EXPECT_FALSE(s->superDataBus()->executerProcedure(QStringLiteral("pLmdInsC2iCompetence"),
                                                          {{"c2iokey", 0}, {"c2iocode", code}, {"c2iotype", "P"}, {"c2iekey", cle}, {"fannkey", 2025}}));
    }
}

// A long file is read and stored behind its progress; cancelled, it leaves nothing.
TEST_F(OC2IICFichiersTest, ALongFileShowsItsProgressAndMayBeCancelled)
{
    QByteArray texte = "C2I-1;2025;P\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D1\n;;851;M;P;ETU;;O\n";
    // Blank lines are skipped but still have to be read, which makes the file long without adding
    // candidates.
    for (int i = 0; i < 3000; ++i)
        texte += "\n";
    const QStringList avant = resultats();
    bool vu = false;
    // Armed before the import and fired when the import lets events through. If it fired outside
    // the import, enCours() would be null and vu would stay false, so vu proves that the progress
    // was there while the file was being read or stored.
    QTimer::singleShot(0, [&] {
        if (ui::TravailLong* t = ui::TravailLong::enCours()) {
            vu = true;
            t->panneau()->cancel();
        }
    });
    fichier(texte);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
    EXPECT_FALSE(grille->importerFichierQcm());
    EXPECT_TRUE(vu);
    EXPECT_EQ(resultats(), avant);
    // This is the telling check: 851 already holds D1 "O", so the results would look the same had
    // the file been stored, but the audit entry would be there.
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_EQ(ui::TravailLong::enCours(), nullptr);

    // The same bytes without the cancellation are accepted, so the first failure came from the
    // cancellation and not from the content.
    fichier(texte);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
    EXPECT_TRUE(grille->importerFichierQcm());
    EXPECT_EQ(audits(), QStringList{QStringLiteral("IMPORT QCM 2025-%1-4-1").arg(cle)});
}

// A path that is no regular file is said unreadable at once; a file far larger than the lines its
// candidates could fill, with a spreadsheet's margin, is refused before it is read: by the grid's
// candidates for the grid file, by the students of the year and the persons from outside for a
// result file.
TEST_F(OC2IICFichiersTest, AFileThatCannotBeReadOrIsFarTooLargeIsRefusedBeforeItIsRead)
{
    const QStringList avant = resultats();
    const CheminsIllisibles illisibles(dir.path(), QStringLiteral("csv"));
    ASSERT_TRUE(illisibles.prets());
    const auto chemins = illisibles.cas();
    // Each path comes with the message it must produce, and both kinds of import have to give the
    // same one.
    for (const auto& [chemin, message] : chemins) {
        grille->toOC2IICImportation.panneauOuverture = [chemin](const QString&) { return chemin; };
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
        alerts.expect("PROBLEME", message);
        EXPECT_FALSE(grille->importer()) << chemin.toStdString();
        alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
        alerts.expect("PROBLEME", message);
        EXPECT_FALSE(grille->importerFichierQcm()) << chemin.toStdString();
    }
    // Checked after the loop, so it covers every path given to both imports.
    EXPECT_FALSE(illisibles.tube().lache()) << "an import waited on the pipe";

    // The final grid has its two candidates: 1 Mo and 64 Ko, and 1 Ko each. At the limit the file
    // is read.
    const int grilleMax = (1024 + 64 + 2) * 1024;
    QByteArray juste = "C2I-1;2025;Bilan Final\n";
    juste += QByteArray(grilleMax - juste.size(), '\n');
    fichier(juste);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    alerts.expect("PROBLEME", "La LIGNE 1 du FICHIER est incorrecte ! (pas assez de donnees)");
    EXPECT_FALSE(grille->importer());
    // One byte more, 1116161, is announced as 1091 Ko because the size is rounded up, and this
    // time the content is not mentioned.
    fichier(juste + "\n");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    alerts.expect("PROBLEME", "Le FICHIER est trop gros pour cette GRILLE : 1091 Ko, 1090 Ko au plus !");
    EXPECT_FALSE(grille->importer());

    // A result file: the year's registrations and the person from outside.
    const int inscrits = db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT WHERE FANN_KEY = 2025").value(0).value(0).toInt();
    // The last 1 stands for DUPONT, the only person from outside registered for the certificate.
    const int resultatsMax = (1024 + 64 + inscrits + 1) * 1024;
    fichier(QByteArray(resultatsMax + 1, '\n'));
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier INTERMEDIAIRE <csv> ?");
    // The limit is a whole number of Ko, so the one extra byte brings the rounded size to the
    // limit plus 1.
    alerts.expect("PROBLEME", QString("Le FICHIER est trop gros pour cette GRILLE : %1 Ko, %2 Ko au plus !").arg(resultatsMax / 1024 + 1).arg(resultatsMax / 1024));
    EXPECT_FALSE(grille->importerFichierIntermediaire());
    EXPECT_EQ(resultats(), avant);
    EXPECT_TRUE(audits().isEmpty());
}

// The audit entry of an import is written in the import's transaction: refused, it leaves nothing.
TEST_F(OC2IICFichiersTest, TheAuditEntryIsPartOfTheImport)
{
    const QStringList avant = resultats();
    // Makes every insertion into the audit table fail while the rest of the import remains
    // possible.
    db->exec("CREATE TEMP TRIGGER sans_mouchard BEFORE INSERT ON VREL_DROIT_MOUCHARD BEGIN SELECT RAISE(ABORT, 'audit impossible'); END");
    // D3 is new for 851, so a result kept without its audit entry would appear in the comparison
    // below.
    fichier("C2I-1;2025;P\nINE;Login;NoEtudiant;Nom;Prenom;Type;Composante;D3\n;;851;M;P;ETU;;O\n");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier QCM <csv> ?");
    // Only the title is given, as the text comes from the database.
    alerts.expect("ERREUR...");
    EXPECT_FALSE(grille->importerFichierQcm());
    EXPECT_EQ(resultats(), avant);
}

} // namespace
