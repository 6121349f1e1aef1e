// The curriculum documents, from a new embedded database: a curriculum made through the windows,
// then each document printed from the tools menu and read back; the right refused, a failing
// procedure and an empty choice said; the window's tracks list and its completed rows.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "OEditionMaquette.h"
#include "PremiersPas.h"

#include <QAction>
#include <QMenu>

using ui::AlertAnswer;

namespace {

class OEditionMaquetteTest : public PremiersPas {
public:
    // The walk's curriculum with what the documents print besides: a responsible and two teachers
    // of its element, its written examination of two hours and an oral without duration.
    void curriculum()
    {
        ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
        database::Database* db = app->superAdaptor();
        mec = db->rows("SELECT MEC_KEY, FANN_KEY FROM VREL_MAQUETTE_EC WHERE MEC_CODE = 'EC1'").value(0).value(0);
        fann = app->diplomeReference()->valueForKey("fannKey");
        const struct {
            const char *nom, *prenom, *type;
        } personnes[] = {{"LEBLANC", "Anne", "R"}, {"MOREAU", "Paul", "E"}, {"PETIT", "Luc", "E"}};
        for (const auto& p : personnes) {
            const QVariant pers = db->insertRow("PalstPersonne", {{"persLibelle", p.nom}, {"persLc", p.prenom}, {"persType", "IND"}});
            db->insertRow("VrelMaquetteResponsableEc", {{"mecKey", mec}, {"fannKey", fann}, {"persId", pers}, {"mbecType", p.type}});
        }
        for (const auto& [code, libelle] : {std::pair{"ECR", "Ecrit terminal"}, std::pair{"ORA", "Oral"}})
            if (db->rows("SELECT 1 FROM VREL_EXAMEN_ELEMENT WHERE EELT_CODE = ?", {code}).isEmpty())
                db->insertRow("VrelExamenElement", {{"eeltCode", code}, {"eeltLibelle", libelle}, {"eeltValidite", "O"}});
        db->insertRow("VrelExamenRepartitionElt", {{"mecKey", mec}, {"fannKey", fann}, {"eeltCode", "ECR"}, {"erelDuree", 120}});
        db->insertRow("VrelExamenRepartitionElt", {{"mecKey", mec}, {"fannKey", fann}, {"eeltCode", "ORA"}});
    }

    OEditionMaquette* fenetre(const QString& classe) { return qobject_cast<OEditionMaquette*>(gestion("OGestionEditions")->fenetre(classe)); }

    QAction* article(int tag)
    {
        for (QAction* sous : app->ui()->menuOutils->actions())
            if (sous->menu())
                for (QAction* a : sous->menu()->actions())
                    if (a->data().toInt() == tag)
                        return a;
        return nullptr;
    }

    // The document printed by the window's button; the PDF's text, empty when none was opened.
    QString imprimer(OEditionMaquette* f, ui::RecordingWorkspace& documents)
    {
        const auto avant = documents.opened().size();
        f->oconstBImprimer()->click();
        if (documents.opened().size() == avant)
            return {};
        return texteDe(documents.opened().last());
    }
    static QString texteDe(const QString& pdf)
    {
        QProcess texte;
        texte.start("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(texte.waitForFinished(30000));
        return QString::fromUtf8(texte.readAllStandardOutput());
    }

    QVariant mec, fann;
};

TEST_F(OEditionMaquetteTest, ChaqueDocumentImprimeDepuisLeMenu)
{
    ASSERT_NO_FATAL_FAILURE(curriculum());
    const QString commun[] = {QStringLiteral("EC1"), QStringLiteral("Algorithmique et structures"),
                              QStringLiteral("%1 / %2").arg(annee).arg(annee + 1)};
    const struct {
        int tag;
        const char* classe;
        QStringList attendus;
    } cas[] = {
        {301, "OEditionMaquetteSimple", {"Maquette de la formation", "UE1", "LEBLANC Anne ;", "MOREAU Paul ; PETIT Luc ;"}},
        {302, "OEditionMaquetteVolume", {"Maquette avec volumes horaires", "20,00", "10,00", "30,00"}},
        {303, "OEditionMaquetteControles", {"contrôles des connaissances", "ECR - 120", "ECR : Ecrit terminal ; ORA : Oral ;", "LEBLANC Anne ;"}},
        {304, "OEditionMaquetteGroupes", {"Maquette avec groupes", "CM", "TP"}},
        // 20 hours of lectures at 3/2, 10 of practicals at 2/3.
        {306, "OEditionMaquetteCharges", {"charges d'enseignement", "Licence Licence Informatique Informatique générale", "30,00", "6,67"}},
        {307, "OEditionMaquetteSuperSimple", {"Maquette résumée", "LEBLANC Anne ;"}},
    };
    ui::RecordingWorkspace documents;
    QStringList fichiers;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.classe);
        QAction* a = article(c.tag);
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        OEditionMaquette* f = fenetre(c.classe);
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->oconstPanel()->isVisible());
        EXPECT_TRUE(app->isTVEnabled()) << "the rest of the application stays usable";
        const QString t = imprimer(f, documents);
        alerts.verify();
        ASSERT_FALSE(t.isEmpty());
        fichiers << documents.opened().last();
        for (const QString& attendu : commun)
            EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();
        for (const QString& attendu : c.attendus)
            EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();
        // The work rows are read, never written: the table holds what the procedure wrote.
        EXPECT_EQ(app->superAdaptor()->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_CONTROLES WHERE MEC_RESPONSABLES IS NOT NULL "
                                            "OR MEC_DUREES IS NOT NULL").value(0).value(0).toInt(),
                  0);
        f->oconstPanel()->hide();
    }
    // A second print of the same document is a file of its own.
    fenetre("OEditionMaquetteSimple")->oconstBImprimer()->click();
    EXPECT_EQ(QSet<QString>(fichiers.begin(), fichiers.end()).size(), 6);
    EXPECT_FALSE(fichiers.contains(documents.opened().last()));

    // Only the windows built have their items enabled.
    for (int tag : {305}) {
        QAction* a = article(tag);
        ASSERT_TRUE(a) << tag;
        EXPECT_FALSE(a->isEnabled()) << tag;
    }
}

TEST_F(OEditionMaquetteTest, LesLignesCompleteesEtLaListeDesParcours)
{
    ASSERT_NO_FATAL_FAILURE(curriculum());
    app->toOutils()->load(303);
    OEditionMaquette* f = fenetre("OEditionMaquetteControles");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->myLevel, 1);
    // The track is attached to semester 1 only: level 1's even semester lists nothing.
    EXPECT_EQ(f->oconstTParcours()->count(), 0);
    ui::RecordingWorkspace documents;
    ASSERT_FALSE(imprimer(f, documents).isEmpty());
    ASSERT_EQ(f->completions().size(), 1);
    const QVariantMap& c = f->completions().first();
    EXPECT_EQ(c.value("mecResponsables").toString(), "LEBLANC Anne ; ");
    EXPECT_EQ(c.value("mecEnseignants").toString(), "MOREAU Paul ; PETIT Luc ; ");
    EXPECT_EQ(c.value("mecDurees").toString(), "ECR - 120 ; ");
    EXPECT_EQ(f->recupererLexique(), "ECR : Ecrit terminal ; ORA : Oral ; ");

    // The even semester alone: nothing to print, and the window says so.
    f->semestreMatrix()->selectCellAtRow(1, 0);
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    EXPECT_TRUE(imprimer(f, documents).isEmpty());
    alerts.verify();
    // The odd semester prints the element.
    f->semestreMatrix()->selectCellAtRow(0, 0);
    EXPECT_FALSE(imprimer(f, documents).isEmpty());
    alerts.verify();

    // Attached to semester 2 as well, the track is listed: key of the attachment, of the block,
    // of the track, and its label.
    database::Database* db = app->superAdaptor();
    const QVariant mpar = db->rows("SELECT MPAR_KEY FROM VREL_MAQUETTE_PARCOURS").value(0).value(0);
    const QVariant msem = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 2}});
    const QVariant mrsem = db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", mpar}, {"msemKey", msem}, {"fannKey", fann}});
    app->toOutils()->load(303);
    ASSERT_EQ(f->oconstTParcours()->count(), 1);
    EXPECT_EQ(f->oconstTParcours()->itemText(0),
              QStringLiteral("%1 ---> %2 ---> %3 ---> Génie logiciel").arg(mrsem.toString(), msem.toString(), mpar.toString()));
    // A long label is cut so that the item keeps to 100 characters with its keys.
    db->exec("UPDATE VREL_MAQUETTE_PARCOURS SET MPAR_LIBELLE = ?", {QString(150, QLatin1Char('x'))});
    const QVariant msemBis = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 2}});
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_SEM SET MSEM_KEY = ? WHERE MRSEM_KEY = ?", {msemBis, mrsem});
    app->superEditingContext()->invalidateAll();
    app->toOutils()->load(303);
    ASSERT_EQ(f->oconstTParcours()->count(), 1);
    EXPECT_EQ(f->oconstTParcours()->itemText(0).section(" ---> ", 3).size(), 100 - msemBis.toString().size() - mrsem.toString().size());
    db->exec("UPDATE VREL_MAQUETTE_PARCOURS SET MPAR_LIBELLE = ?", {QString::fromUtf8("Génie logiciel")});
    app->superEditingContext()->invalidateAll();
    // The chosen track prints its rows.
    f->parcoursMatrix()->selectCellAtRow(1, 0);
    f->semestreMatrix()->selectCellAtRow(2, 0);
    EXPECT_FALSE(imprimer(f, documents).isEmpty());
    alerts.verify();
}

TEST_F(OEditionMaquetteTest, UnDroitManquantOuUneProcedureEnEchecSontDits)
{
    ASSERT_NO_FATAL_FAILURE(curriculum());
    app->toOutils()->load(301);
    OEditionMaquette* f = fenetre("OEditionMaquetteSimple");
    ASSERT_TRUE(f);
    ui::RecordingWorkspace documents;
    database::Database* db = app->superAdaptor();

    // No right left on the diploma year: refused before anything is filled.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N', DDIP_COMPLEMENTS = 'N', DDIP_CHARGES = 'N', DDIP_IPEDAGOGIQUES = 'N', "
             "DDIP_EXAMENS = 'N', DDIP_BILAN = 'N', DDIP_STATISTIQUES = 'N'");
    app->superEditingContext()->invalidateAll();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    EXPECT_TRUE(imprimer(f, documents).isEmpty());
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_MAQUETTE").value(0).value(0).toInt(), 0);

    // One right is enough to read the curriculum.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'A'");
    app->superEditingContext()->invalidateAll();
    EXPECT_FALSE(imprimer(f, documents).isEmpty());
    alerts.verify();

    // The procedure fails: its error is told and nothing is printed.
    db->exec("DROP TABLE VREL_EXPORTATION_MAQUETTE");
    const auto avant = documents.opened().size();
    alerts.expect("ERREUR...");
    f->oconstBImprimer()->click();
    alerts.verify();
    EXPECT_EQ(documents.opened().size(), avant);
    EXPECT_TRUE(f->oconstPanel()->isVisible());
}

} // namespace
