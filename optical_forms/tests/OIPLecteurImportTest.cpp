// The reader's file of registration-wish sheets loaded from the masks window: the chain sent for
// the chosen zones, the wishes and registrations read back from the tables, a file with a faulty
// line (even the last) loading nothing, the empty files, the confirmation, the right.
#include "GrillesApp.h"
#include "OIPLecteurImport.h"
#include "OIPedagogiqueLecteur.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueLecteur.h"

#include <QDate>
#include <QDialog>
#include <QFile>
#include <QPushButton>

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

    // A file written with carriage returns: every line is listed.
    fichier(feuille(101, {{1, "1___"}}) + "\r\n" + feuille(102, {{1, "_2__"}}) + "\r\n");
    validerPuis("Inscriptions pédagogiques", "Rien n'est importe :\nLigne 1 : Retour chariot dans la Ligne !\nLigne 2 : Retour chariot dans la Ligne !");
    alerts.verify();

    // An empty file, and one of empty lines only: nothing sent, each said so.
    fichier("");
    validerPuis("Inscriptions pédagogiques", "Le Contenu du FICHIER est Vide !");
    alerts.verify();
    fichier("\n  \n\n");
    validerPuis("Inscriptions pédagogiques", "Le FICHIER ne contient que des lignes vides : rien a importer !");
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
