// The reader's file of registration-wish sheets loaded from the masks window: the chain sent for
// the chosen zones, the wishes and registrations read back from the tables, a file with a faulty
// line (even the last) loading nothing, the empty files, the confirmation, the right; and a table
// of files, each with what it loads or why it is refused.
#include "GrillesApp.h"
#include "OIPLecteurImport.h"
#include "OIPedagogiqueLecteur.h"
#include "TubeSansEcrivain.h"
#include "ui/LectureFichier.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueLecteur.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

namespace {

using ui::AlertAnswer;

class Import : public GrillesApp {
public:
    void TearDown() override
    {
        OIPedagogiqueLecteur::oublierPanneaux();
        GrillesApp::TearDown();
    }

    // Semester 1 of the computing licence: zone 1 chooses track A (mark 1) or B (mark 2), zone 2
    // the optional element E2 (mark 3).
    void SetUp() override
    {
        GrillesApp::SetUp();
        demarrer();
        masque = db->insertRow("VrelMasqueEntete", {{"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo}, {"msemOrdre", 1},
                                                    {"mentLibelle", "Voeux S1"}, {"mentDate", QDate(2025, 9, 1)}, {"mentValidite", "O"}})
                     .toLongLong();
        for (const QVariantList& z : QList<QVariantList>{{1, 1, m.mrsemA1, "PA"}, {1, 2, m.mrsemB1, "PA"}, {2, 3, m.mrecE2, "EC"}})
            db->insertRow("VrelMasqueMatrice", {{"mentKey", masque}, {"mmatLigne", z[0]}, {"mmatColonne", z[1]}, {"mmatValeur", z[2]}, {"mmatType", z[3]}});
        app->loadOutils(210);
        w = dynamic_cast<OIPedagogiqueLecteur*>(app->toOutils()->manager("OGestionIPedagogiques")->fenetre("OIPedagogiqueLecteur"));
        ASSERT_TRUE(w && w->oconstPanel()->isVisible());
        imp = qobject_cast<OIPLecteurImport*>(w->toOIPLecteurImport());
        ASSERT_TRUE(imp);
        w->oconstEOD.setSelectionIndexes({0});
        imp->panneauOuverture = [this](const QString& dossier, const QString& type) {
            EXPECT_EQ(type, "DAT");
            EXPECT_FALSE(dossier.isEmpty());
            return chemin;
        };
    }

    // A sheet line: the student's code and his marks, zone by zone ("1___" for zone 1...).
    QByteArray feuille(int etudNumero, const QMap<int, QByteArray>& zones, int semestre = 1)
    {
        QByteArray marques(240, '_');
        for (auto it = zones.cbegin(); it != zones.cend(); ++it)
            marques.replace(4 * (it.key() - 1), 4, it.value());
        return QStringLiteral("%1-%2-%3").arg(etudNumero, 6, 10, QChar('0')).arg(faculty.speLicenceInfo, 3, 10, QChar('0')).arg(semestre).toLatin1() +
               '\t' + marques;
    }
    void fichier(const QByteArray& octets)
    {
        chemin = dir.filePath("lecteur.DAT");
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(octets);
    }
    void ouvrirPanneau()
    {
        w->ui()->oconstBImporter->click();
        ASSERT_TRUE(imp->oimportPanel()->isVisible());
    }
    void zones(const QList<int>& cochees)
    {
        for (QAbstractButton* c : imp->oimportChoixMatrix()->cells())
            imp->oimportChoixMatrix()->setState(c, cochees.contains(ui::Matrix::tag(c)) ? 1 : 0);
    }
    void cible(int tag)
    {
        for (int r = 0; r < imp->oimportTableMatrix()->numberOfRows(); ++r)
            if (ui::Matrix::tag(imp->oimportTableMatrix()->cellAtRow(r, 0)) == tag)
                imp->oimportTableMatrix()->selectCellAtRow(r, 0);
    }
    void valider(const QString& titreCible, AlertAnswer reponse = AlertAnswer::Other)
    {
        alerts.expect("CONFIRMATION", QStringLiteral("Voulez-vous VRAIMENT utiliser : %1 ?").arg(titreCible), reponse);
        imp->validerButton()->click();
    }
    // Confirmed, and then told why nothing was sent.
    void validerPuis(const QString& titreCible, const QString& probleme, const QString& titre = QStringLiteral("PROBLEME"))
    {
        alerts.expect("CONFIRMATION", QStringLiteral("Voulez-vous VRAIMENT utiliser : %1 ?").arg(titreCible), AlertAnswer::Other);
        alerts.expect(titre, probleme);
        imp->validerButton()->click();
    }
    QList<QVariantList> voeux()
    {
        return db->rows("SELECT IDIPL_NUMERO, MVOE_ZONE, MVOE_MARQUE, COALESCE(MMAT_TYPE, ''), COALESCE(MMAT_VALEUR, 0) FROM VREL_MASQUE_VOEUX ORDER BY IDIPL_NUMERO, MVOE_ZONE");
    }
    int ecs(qlonglong etudiant, qlonglong mrec)
    {
        return compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {etudiant, mrec});
    }
    void revoquer()
    {
        db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_IPEDAGOGIQUES = 'N'");
        app->superEditingContext()->invalidateAll();
    }

    OIPedagogiqueLecteur* w = nullptr;
    OIPLecteurImport* imp = nullptr;
    qlonglong masque = 0;
    QString chemin;
};

TEST_F(Import, TheZoneCellsAreReadColumnByColumnAndThePanelHoldsTheApplication)
{
    EXPECT_TRUE(w->ui()->oconstBImporter->isEnabled());
    ASSERT_EQ(imp->oimportChoixMatrix()->cells().size(), 60);
    // Zone k is the k-th cell down the columns.
    EXPECT_EQ(ui::Matrix::tag(imp->oimportChoixMatrix()->cellAtRow(0, 1)), 16);
    EXPECT_EQ(ui::Matrix::tag(imp->oimportChoixMatrix()->cellAtRow(14, 3)), 60);
    zones({1, 16, 60});
    const QString choix = imp->choixZones();
    ASSERT_EQ(choix.size(), 240);
    EXPECT_EQ(choix.mid(0, 8), "11110000");
    EXPECT_EQ(choix.mid(60, 8), "11110000");
    EXPECT_EQ(choix.mid(232, 8), "00001111");
    EXPECT_EQ(choix.count('1'), 12);

    // Cancelled open panel: nothing opens and nothing is held.
    chemin.clear();
    w->ui()->oconstBImporter->click();
    EXPECT_FALSE(imp->oimportPanel()->isVisible());
    fichier(feuille(101, {{1, "1___"}}));
    ouvrirPanneau();
    EXPECT_EQ(imp->oimportPanel()->windowModality(), Qt::WindowModal) << "the masks window is held while the panel is open";
    EXPECT_EQ(imp->oimportPanel()->parentWidget(), w->oconstPanel());
    // A second click while it is open only takes the selected mask again.
    chemin.clear();
    w->ui()->oconstBImporter->click();
    EXPECT_TRUE(imp->oimportPanel()->isVisible());
    imp->oimportPanel()->close();
    EXPECT_FALSE(imp->oimportPanel()->isVisible());
}

TEST_F(Import, WishesOfTheChosenZonesAreRecordedThenRegisteredAsTheirMarksSay)
{
    // Zone 5 is marked but not chosen; boris's zone 2 holds nothing.
    fichier(feuille(101, {{1, "1___"}, {2, "__3_"}, {5, "4___"}}) + "\n\n" + feuille(102, {{1, "_2__"}}) + "\n");
    ouvrirPanneau();
    zones({1, 2});
    cible(1);
    valider("Voeux seulement");
    alerts.verify();
    EXPECT_EQ(imp->myArguments.value("mrcpchaine").toString(), "000101$1$1$000101$2$3$000102$1$2$$");
    EXPECT_EQ(imp->myArguments.value("mentkey").toLongLong(), masque);
    EXPECT_EQ(voeux(), (QList<QVariantList>{{anne, 1, "1", "PA", m.mrsemA1}, {anne, 2, "3", "EC", m.mrecE2}, {boris, 1, "2", "PA", m.mrsemB1}}));
    EXPECT_EQ(vus(), QStringList{QStringLiteral("INTEGRER VREL_MASQUE_VOEUX %1").arg(masque)});
    EXPECT_FALSE(inscritAuSemestre(anne, m.mrsemA1)) << "wishes alone register nobody";
    EXPECT_TRUE(imp->oimportPanel()->isVisible()) << "the panel stays for another import";

    // The registrations: tracks, then the element within the track.
    cible(0);
    valider("Inscriptions pédagogiques");
    alerts.verify();
    EXPECT_TRUE(inscritAuSemestre(anne, m.mrsemA1));
    EXPECT_TRUE(inscritAuSemestre(boris, m.mrsemB1));
    EXPECT_FALSE(inscritAuSemestre(carla, m.mrsemA1));
    EXPECT_EQ(ecs(anne, m.mrecE2), 1);
    EXPECT_EQ(ecs(anne, m.mrecE3), 0);
    EXPECT_EQ(voeux().size(), 3) << "a sheet read again replaces the student's wishes";
    EXPECT_EQ(vus().last(), QStringLiteral("INTEGRER VREL_INSCRIPTION_ETUDIANT %1").arg(masque));

    // Track only, for this semester and the next of the same track (A has a semester 2, B none:
    // said in the mask's messages).
    cible(2);
    valider("Inscriptions aux parcours et au semestre suivant");
    alerts.verify();
    EXPECT_TRUE(inscritAuSemestre(anne, m.mrsemA2));
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MASQUE_INFORMATION WHERE MENT_KEY = ? AND MERR_MESSAGE LIKE '%semestre 2%'", {masque}), 1);
}

TEST_F(Import, AFaultOnTheLastLineLoadsNothingAndEveryFaultyLineIsListed)
{
    const QByteArray bonnes = feuille(101, {{1, "1___"}}) + "\n" + feuille(102, {{1, "_2__"}}) + "\n";
    fichier(bonnes + feuille(103, {{1, "1___"}}, 2));
    ouvrirPanneau();
    zones({1});
    cible(0);
    validerPuis("Inscriptions pédagogiques", "Rien n'est importe :\nLigne 3 : Une Ligne du FICHIER ne correspond pas au MASQUE !");
    alerts.verify();
    EXPECT_TRUE(voeux().isEmpty());
    EXPECT_FALSE(inscritAuSemestre(anne, m.mrsemA1));
    EXPECT_TRUE(vus().isEmpty());
    EXPECT_TRUE(imp->myArguments.isEmpty()) << "nothing was sent";

    // Lines with a carriage return besides the one of their CR LF end: every line is listed.
    fichier(feuille(101, {{1, "1___"}}) + "\r\r\n" + feuille(102, {{1, "_2__"}}) + "\r\r\n");
    validerPuis("Inscriptions pédagogiques", "Rien n'est importe :\nLigne 1 : Retour chariot dans la Ligne !\nLigne 2 : Retour chariot dans la Ligne !");
    alerts.verify();

    // An empty file, and one of empty lines only: nothing sent, each said so.
    fichier("");
    validerPuis("Inscriptions pédagogiques", "Le Contenu du FICHIER est Vide !");
    alerts.verify();
    fichier("\n  \n\n");
    validerPuis("Inscriptions pédagogiques", "Le FICHIER ne contient que des lignes vides : rien à importer !");
    alerts.verify();
    EXPECT_TRUE(imp->myArguments.isEmpty());
    EXPECT_TRUE(vus().isEmpty());
}

TEST_F(Import, NoToTheConfirmationSendsNothingAndTheRightIsAskedAgainWhenTheImportRuns)
{
    fichier(feuille(101, {{1, "1___"}}));
    ouvrirPanneau();
    zones({1});
    cible(1);
    valider("Voeux seulement", AlertAnswer::Default);
    alerts.verify();
    EXPECT_TRUE(imp->myArguments.isEmpty());
    EXPECT_TRUE(voeux().isEmpty());
    EXPECT_TRUE(imp->oimportPanel()->isVisible());

    revoquer();
    validerPuis("Voeux seulement", "Vous n'avez que des droits de LECTURE !", "Impossible ...");
    alerts.verify();
    EXPECT_TRUE(voeux().isEmpty());
    EXPECT_TRUE(vus().isEmpty());
}

// Files and what each makes of its sheets: the alert it gives (none when it loads), the wishes
// recorded, the tracks registered and the import messages written.
TEST_F(Import, EachFileLoadsWhatItsSheetsSayOrIsRefusedWithItsLineAndWhy)
{
    // A student of eight digits, as the numbers this program imports are.
    const qlonglong huit = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 21000001}, {"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo},
                                                                    {"idiplAnneeSuivie", 1}, {"adrNom", "HUIT"}, {"adrPrenom", "Hugo"}})
                               .toLongLong();
    const QString spe = QStringLiteral("%1").arg(faculty.speLicenceInfo, 3, 10, QChar('0'));
    const QByteArray marquesHuit = "1___" + QByteArray(236, '_');
    const int etudiants = compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT WHERE FANN_KEY = 2025 AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = 1",
                                  {faculty.speLicenceInfo});
    const qint64 maximum = 64 * 1024 + 1024 * etudiants;
    QByteArray tropGros(int(maximum) + 1, '\n');
    tropGros.prepend(feuille(101, {{1, "1___"}}) + "\n");
    tropGros.chop(feuille(101, {{1, "1___"}}).size() + 1);
    // A file long enough for its reading to show its progress.
    const QByteArray long_ = QByteArray(600, '\n') + feuille(101, {{1, "1___"}});

    using Voeu = QVariantList; // student, zone, mark, type, value
    using Inscription = QPair<qlonglong, qlonglong>; // student, track placement
    struct Cas {
        const char* nom;
        QByteArray fichier;
        int cible;
        QString alerte; // empty: the file loads
        QList<Voeu> voeux;
        QList<Inscription> inscriptions;
        QStringList messages; // "number|zone|text"
        bool progression = false;
    };
    const QString titres[] = {"Inscriptions pédagogiques", "Voeux seulement", "Inscriptions aux parcours et au semestre suivant"};
    const Cas cas[] = {
        {"numero de huit chiffres", ("21000001-" + spe + "-1\t").toLatin1() + marquesHuit + "\n", 1, {}, {{huit, 1, "1", "PA", m.mrsemA1}}, {}, {}},
        {"lignes CR LF", feuille(101, {{1, "1___"}}) + "\r\n\r\n" + feuille(102, {{1, "_2__"}}) + "\r\n", 0, {},
         {{anne, 1, "1", "PA", m.mrsemA1}, {boris, 1, "2", "PA", m.mrsemB1}}, {{anne, m.mrsemA1}, {boris, m.mrsemB1}}, {}},
        // Which of the two was meant is the student's to say.
        {"deux parcours dans une zone", feuille(101, {{1, "12__"}}) + "\n" + feuille(102, {{1, "_2__"}}), 0, {},
         {{anne, 1, "1", "PA", m.mrsemA1}, {anne, 1, "2", "PA", m.mrsemB1}, {boris, 1, "2", "PA", m.mrsemB1}},
         {{boris, m.mrsemB1}},
         {QStringLiteral("101|1|Feuille 000101-%1-1, zone 1 : deux parcours du semestre sont marqués, l'étudiant n'est inscrit à aucun").arg(spe)}},
        {"deux parcours dans une zone, parcours seuls", feuille(101, {{1, "12__"}}), 2, {},
         {{anne, 1, "1", "PA", m.mrsemA1}, {anne, 1, "2", "PA", m.mrsemB1}}, {},
         {QStringLiteral("101|1|Feuille 000101-%1-1, zone 1 : deux parcours du semestre sont marqués, l'étudiant n'est inscrit à aucun").arg(spe)}},
        {"deux parcours dans une zone, voeux seulement", feuille(101, {{1, "12__"}}), 1, {},
         {{anne, 1, "1", "PA", m.mrsemA1}, {anne, 1, "2", "PA", m.mrsemB1}}, {}, {}},
        {"deuxieme feuille d'un etudiant", feuille(101, {{1, "1___"}}) + "\n" + feuille(102, {{1, "_2__"}}) + "\n" + feuille(101, {{1, "_2__"}}), 1,
         "Rien n'est importe :\nLigne 3 : Deuxième feuille de l'étudiant 000101, déjà lue en ligne 1 !", {}, {}, {}},
        {"caractere de controle dans une zone cochee", feuille(101, {{1, "\x01___"}}), 0,
         "Rien n'est importe :\nLigne 1 : Caractère de contrôle (code 1) en colonne 14 de la Ligne !", {}, {}, {}},
        {"lignes vides", "\n\r\n  \n", 0, "Le FICHIER ne contient que des lignes vides : rien à importer !", {}, {}, {}},
        // Only the digits 0 to 9 are values of a zone: a superscript two is a mark of nothing.
        {"un exposant deux", feuille(101, {{1, "\xb2___"}}) + "\n" + feuille(102, {{1, "_2__"}}), 0, {},
         {{anne, 1, QString::fromUtf8("\xc2\xb2"), "", 0}, {boris, 1, "2", "PA", m.mrsemB1}}, {{boris, m.mrsemB1}},
         {QString::fromUtf8("101|1|Zone 1 : la marque \xc2\xb2 n'est affectee a rien")}},
        {"fichier trop gros", tropGros, 1,
         QStringLiteral("Le FICHIER est trop gros pour ce MASQUE : %1 Ko, %2 Ko au plus !").arg((tropGros.size() + 1023) / 1024).arg(maximum / 1024), {}, {}, {}},
        {"fichier long lu avec sa progression", long_, 1, {}, {{anne, 1, "1", "PA", m.mrsemA1}}, {}, {}, true},
    };
    // Whether a reading was under way when the event loop first ran.
    bool progression = false;
    QTimer sonde;
    sonde.setSingleShot(true);
    QObject::connect(&sonde, &QTimer::timeout, [&] { progression = ui::LectureFichier::enCours() != nullptr; });
    // The panel keeps the file chosen when it opened: each case rewrites it.
    fichier({});
    ouvrirPanneau();
    zones({1});
    for (const Cas& c : cas) {
        for (const char* t : {"VREL_INSCRIPTION_EC", "VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_SEMESTRE", "VREL_MASQUE_VOEUX", "VREL_MASQUE_INFORMATION"})
            db->exec(QStringLiteral("DELETE FROM %1").arg(t));
        fichier(c.fichier);
        cible(c.cible);
        progression = false;
        sonde.start(0);
        if (c.alerte.isEmpty())
            valider(titres[c.cible]);
        else
            validerPuis(titres[c.cible], c.alerte);
        alerts.verify();
        EXPECT_EQ(voeux(), c.voeux) << c.nom;
        QList<Inscription> inscriptions;
        for (const auto& r : db->rows("SELECT IDIPL_NUMERO, MRSEM_KEY FROM VREL_INSCRIPTION_SEMESTRE ORDER BY IDIPL_NUMERO, MRSEM_KEY"))
            inscriptions << Inscription{r[0].toLongLong(), r[1].toLongLong()};
        EXPECT_EQ(inscriptions, c.inscriptions) << c.nom;
        QStringList messages;
        for (const auto& r : db->rows("SELECT ETUD_NUMERO, MERR_LIGNE, MERR_MESSAGE FROM VREL_MASQUE_INFORMATION ORDER BY MERR_KEY"))
            messages << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        EXPECT_EQ(messages, c.messages) << c.nom;
        if (c.progression)
            EXPECT_TRUE(progression) << c.nom;
        sonde.stop();
    }
    EXPECT_EQ(ui::LectureFichier::enCours(), nullptr);
}
// A path that is no regular file is said unreadable when the import runs, and nothing waits on a
// pipe nobody writes to.
TEST_F(Import, APathThatIsNoRegularFileIsSaidUnreadable)
{
    const CheminsIllisibles illisibles(dir.path(), QStringLiteral("DAT"));
    ASSERT_TRUE(illisibles.prets());
    const auto cas = illisibles.cas();
    for (const auto& [c, message] : cas) {
        chemin = c;
        ouvrirPanneau();
        zones({1});
        cible(1);
        validerPuis("Voeux seulement", message);
        alerts.verify();
        imp->oimportPanel()->close();
    }
    EXPECT_FALSE(illisibles.tube().lache()) << "the import waited on the pipe";
    EXPECT_TRUE(imp->myArguments.isEmpty());
    EXPECT_TRUE(voeux().isEmpty());
    EXPECT_TRUE(vus().isEmpty());
}

// The procedures refuse a chain that is not "etudiant$zone$marque$...$", whoever sends it, and
// write nothing; a student of another diploma year is only reported.
TEST_F(Import, TheProceduresRefuseAMalformedChainAndReportUnknownStudents)
{
    for (const char* chaine : {"", "000101$1$1$", "000101$1$$", "$1$1$$", "12345678901$1$1$$", "000101$61$1$$", "000101$1$12$$", "000101$01$1$$", "000101$1$_$$", "000101$1$\x01$$"}) {
        alerts.expect("ERREUR...");
        EXPECT_FALSE(app->superDataBus()->executerProcedure("pLmdInsMvoeux", {{"mentkey", masque}, {"mrcpchaine", QString::fromLatin1(chaine)}})) << chaine;
        alerts.verify();
        EXPECT_TRUE(alerts.seen().last().message.contains("Chaine de lecture mal formee")) << chaine;
    }
    EXPECT_TRUE(voeux().isEmpty());
    EXPECT_TRUE(app->superDataBus()->executerProcedure("pLmdInsMvoeux", {{"mentkey", masque}, {"mrcpchaine", "$"}}));
    // A number is the digits it holds, as the sheets print it: "101" is 000101.
    EXPECT_TRUE(app->superDataBus()->executerProcedure("pLmdInsMvoeux", {{"mentkey", masque}, {"mrcpchaine", "101$1$1$$"}}));
    EXPECT_EQ(voeux(), (QList<QVariantList>{{anne, 1, "1", "PA", m.mrsemA1}}));
    EXPECT_TRUE(app->superDataBus()->executerProcedure("pLmdInsMvoeux", {{"mentkey", masque}, {"mrcpchaine", "999999$1$1$000101$7$4$$"}}));
    EXPECT_EQ(voeux(), (QList<QVariantList>{{anne, 7, "4", "", 0}}));
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MASQUE_INFORMATION WHERE MENT_KEY = ?", {masque}), 2) << "the anonymous sheet and the mark without meaning";
    // Marks are kept as the reader wrote them, quotes and accents too.
    EXPECT_TRUE(app->superDataBus()->executerProcedure("pLmdInsMvoeux", {{"mentkey", masque}, {"mrcpchaine", QString::fromUtf8("000101$7$\"$000101$8$\\$000101$9$é$$")}}));
    EXPECT_EQ(voeux(), (QList<QVariantList>{{anne, 7, "\"", "", 0}, {anne, 8, "\\", "", 0}, {anne, 9, QString::fromUtf8("é"), "", 0}}));
}

} // namespace
