// The language centre's two windows on the small faculty, each on a diploma year of its grade:
// its three documents printed and read back, the students of a semester and a session, the
// session's values laid over the printed rows, and the refusals (no right, nobody selected, two
// tracks on one sheet, no signatory, no result row behind the selection).
#include "Diplomes.h"
#include "FacultyApp.h"
#include "OEditionTamiv.h"
#include "Outils.h"
#include "ResultatsLangues.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace {

struct Fenetre {
    const char* classe;
    int tag;
    const char* grade;
    bool du;
};
const Fenetre fenetres[] = {{"OEditionTamivDuNotes", 351, "DU", true}, {"OEditionTamivFleNotes", 352, "DIV", false}};

class OEditionTamivTest : public FacultyApp, public ::testing::WithParamInterface<int> {
public:
    const Fenetre& cas() const { return fenetres[GetParam()]; }
    ResultatsLangues resultats;
    OEditionTamiv* w = nullptr;
    ui::RecordingWorkspace documents;

    void SetUp() override
    {
        FacultyApp::SetUp();
        resultats.charger(*db, faculty, faculty.speLicenceInfo, cas().grade);
        // The duration of the French courses is not set: it prints empty.
        for (const auto& [cle, valeur] : {std::pair{"VREL_TAMIV_CENTRE", "Centre de langues vivantes"}, std::pair{"VREL_TAMIV_LOCALISATION", "Campus nord"},
                                          std::pair{"VREL_TAMIV_IDENTITE", "Claire Roux"}, std::pair{"VREL_TAMIV_TITRE", "La directrice"},
                                          std::pair{"VREL_TAMIV_DU_PERIODE_DEBUT", "01/10"}, std::pair{"VREL_TAMIV_DU_PERIODE_FIN", "30/06"},
                                          std::pair{"VREL_TAMIV_DU_DUREE", "120 heures"}, std::pair{"VREL_TAMIV_FLE_PERIODE_DEBUT", "02/10"},
                                          std::pair{"VREL_TAMIV_FLE_PERIODE_FIN", "29/06"}, std::pair{"VREL_TAMIV_SEXE", "2"}})
            db->insertRow("Parametres", {{"paramKey", cle}, {"paramValue", QString::fromUtf8(valeur)}});
        // The program's own templates beside the test's folder.
        auto env = testing_support::testEnvironment(dir.path(), db.get());
        env.resourceFolders << QStringLiteral(":/resources");
        app = std::make_unique<Superviseur>(env);
        ASSERT_TRUE(app->openAdaptor());
        app->toDiplomes()->selectionnerDiplomes(int(faculty.speLicenceInfo));
        auto* annees = app->toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV");
        ASSERT_TRUE(annees);
        for (int r = 0; r < annees->numberOfRows(); ++r)
            if (annees->tableModel()->recordAt(r)->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau").toInt() == 1)
                annees->selectRow(r, false);
        ASSERT_TRUE(app->diplomeReference());
        w = qobject_cast<OEditionTamiv*>(app->toOutils()->manager("OGestionEditions")->fenetre(cas().classe));
        ASSERT_TRUE(w);
    }

    void ouvrir()
    {
        app->loadOutils(cas().tag);
        ASSERT_TRUE(w->panel()->isVisible());
    }
    // The students at those rows of the list (sorted by track, then identity).
    void choisir(const QList<int>& lignes) { w->listeTBV()->selectRowIndexes(lignes, false); }
    QStringList liste() const
    {
        QStringList n;
        for (const auto& r : w->listeEOD().displayedObjects())
            n << r->valueForKey("adrIdentite").toString();
        return n;
    }
    QString imprimer(const char* bouton)
    {
        const auto avant = documents.opened().size();
        w->bouton(bouton)->click();
        if (documents.opened().size() == avant)
            return {};
        QProcess texte;
        texte.start("pdftotext", {"-layout", documents.opened().last(), "-"});
        EXPECT_TRUE(texte.waitForFinished(30000));
        return QString::fromUtf8(texte.readAllStandardOutput());
    }
    void signataire(const QString& responsable, const QString& responsabilite)
    {
        w->champ("oconstTResponsable")->setText(responsable);
        w->champ("oconstTResponsabilite")->setText(responsabilite);
    }
};

TEST_P(OEditionTamivTest, LesTroisDocumentsImprimesEtRelus)
{
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    EXPECT_FALSE(app->toOutils()->isTVEnabled()) << "the window holds the application";
    EXPECT_EQ(w->oconstTSemestre()->cellAtRow(0, 1)->text(), "Semestre 2");
    EXPECT_EQ(liste(), (QStringList{"BERNARD Luc", "DUPONT Anne", "MARTIN Paul", "ZOLA Eve"}));
    choisir({1, 2});
    const QString annee = app->anneeCivile() == "NON" ? QStringLiteral("%1 / %2").arg(faculty.anneeCourante).arg(faculty.anneeCourante + 1)
                                                       : QString::number(faculty.anneeCourante);
    signataire("Jean Martin", "Directeur des études");
    const struct {
        const char* bouton;
        QStringList attendus, absents;
    } documentsAttendus[] = {
        {"oconstBPv",
         {"Procès-verbal de jury", annee + " - Semestre 1 - " + cas().grade + " Licence Informatique", "DUPONT Anne", "MARTIN Paul", "Expression",
          "14,00", "12,500", cas().du ? resultats.libelleAB : QString("Moyenne")},
         {"BERNARD", "ZOLA"}},
        {"oconstBAttestationsAvec",
         {"ATTESTATION DE RÉSULTATS", "Centre de langues vivantes", "Campus nord", "Jean Martin", "Directeur des études", "DUPONT Anne",
          "Expression orale", "La directrice", "Claire Roux", cas().du ? "120 heures" : "02/10"},
         {"BERNARD"}},
        {"oconstBAttestationsSans", {"ATTESTATION DE FORMATION", "MARTIN Paul", "DUPONT Anne", "inscrite"}, {"Expression orale"}},
    };
    for (const auto& d : documentsAttendus) {
        SCOPED_TRACE(d.bouton);
        const QString texte = imprimer(d.bouton);
        alerts.verify();
        ASSERT_FALSE(texte.isEmpty());
        for (const QString& a : d.attendus)
            EXPECT_TRUE(texte.contains(a)) << a.toStdString() << "\n" << texte.toStdString();
        for (const QString& a : d.absents)
            EXPECT_FALSE(texte.contains(a)) << a.toStdString();
    }
    // The sheet's headings: the first element's label, its credits under the ECTS key and its
    // mark base apart; an element the students do not have heads nothing.
    const QVariantMap infos = w->infosPv(w->preparerImpression());
    EXPECT_EQ(infos.value("lEc1").toString(), QString::fromUtf8("Expression écrite"));
    EXPECT_DOUBLE_EQ(infos.value("lEcts1").toDouble(), 6);
    EXPECT_DOUBLE_EQ(infos.value("laBase1").toDouble(), 10);
    EXPECT_DOUBLE_EQ(infos.value("lEcts2").toDouble(), 4);
    EXPECT_TRUE(infos.value("lEc3").toString().isEmpty());
    EXPECT_TRUE(w->infosAttestations().value("laDuDuree").toString().isEmpty() != cas().du) << "a parameter without row prints empty";
    EXPECT_EQ(w->infosAttestations().value("leDuSexe").toString(), "e");

    // Closing gives the application back.
    w->bouton("oconstBQuitter")->click();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
}

TEST_P(OEditionTamivTest, LaSessionDeuxEtSesValeurs)
{
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    w->oconstTSession()->cellAtRow(0, 1)->click();
    EXPECT_EQ(w->mySession, 2);
    // The adjourned and the student in his second session; not those the first session settled.
    EXPECT_EQ(liste(), (QStringList{"BERNARD Luc", "MARTIN Paul"}));
    choisir({0});
    EXPECT_EQ(w->detailEOD().count(), 1) << "his element registrations of the semester";
    const LignesTamiv lignes = w->preparerImpression();
    ASSERT_EQ(lignes.valeurs.size(), 1);
    const QVariantMap& v = lignes.valeurs.first();
    EXPECT_DOUBLE_EQ(v.value("note").toDouble(), 11);
    EXPECT_DOUBLE_EQ(v.value("credits").toDouble(), 30);
    EXPECT_DOUBLE_EQ(v.value("noteEc1").toDouble(), 12);
    if (cas().du)
        EXPECT_EQ(v.value("mention").toString(), resultats.libelleAB);
    else
        EXPECT_FALSE(v.contains("mention"));
    // Several students selected: the detail is emptied.
    choisir({0, 1});
    EXPECT_EQ(w->detailEOD().count(), 0);

    // The second semester has nobody: nothing to print, and the window says so.
    w->oconstTSemestre()->cellAtRow(0, 1)->click();
    EXPECT_EQ(w->mySemestre, 2);
    EXPECT_TRUE(liste().isEmpty());
    signataire("Jean Martin", "Directeur");
    for (const char* bouton : {"oconstBPv", "oconstBAttestationsAvec", "oconstBAttestationsSans"}) {
        SCOPED_TRACE(bouton);
        alerts.expect("ERREUR", "Veuillez selectionner au moins un etudiant...");
        EXPECT_TRUE(imprimer(bouton).isEmpty());
        alerts.verify();
    }
}

TEST_P(OEditionTamivTest, LesRefus)
{
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    // Two tracks on one sheet.
    choisir({1, 3});
    alerts.expect("ERREUR", "Veuillez ne selectionner qu'une seule categorie...");
    EXPECT_TRUE(imprimer("oconstBPv").isEmpty());
    alerts.verify();
    // Attestations without their signatory.
    choisir({1});
    signataire("Jean Martin", "");
    alerts.expect("ERREUR", "Pas de Responsabilite a mettre sur l'Attestation...");
    EXPECT_TRUE(imprimer("oconstBAttestationsAvec").isEmpty());
    alerts.verify();
    signataire("", "Directeur");
    alerts.expect("ERREUR", "Pas de Responsable a mettre sur l'Attestation...");
    EXPECT_TRUE(imprimer("oconstBAttestationsSans").isEmpty());
    alerts.verify();
    // The selection has no result row any more (the diploma left the centre): said, not read.
    db->exec("UPDATE VREL_FORMATION_DIPLOME SET FGRA_CODE = 'L'");
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    EXPECT_TRUE(imprimer("oconstBPv").isEmpty());
    alerts.verify();
    db->exec("UPDATE VREL_FORMATION_DIPLOME SET FGRA_CODE = ?", {cas().grade});
    // The jury sheet's own title, when the diploma has one.
    db->insertRow("Parametres", {{"paramKey", QStringLiteral("VREL_RELEVE_DIPLOME_%1").arg(faculty.speLicenceInfo)}, {"paramValue", "Certificat de langue"}});
    EXPECT_TRUE(w->infosPv(w->preparerImpression()).value("leDiplome").toString().endsWith(" - Semestre 1 - Certificat de langue"));

    // The right on the diploma year's results is read at each print, and at each opening.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_BILAN = 'N'");
    app->superEditingContext()->invalidateAll();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    EXPECT_TRUE(imprimer("oconstBPv").isEmpty());
    alerts.verify();
    w->bouton("oconstBQuitter")->click();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    app->loadOutils(cas().tag);
    alerts.verify();
    EXPECT_FALSE(w->panel()->isVisible());
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
    // The other window serves another grade: it does not open, silently.
    app->loadOutils(cas().tag == 351 ? 352 : 351);
    alerts.verify();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
}

INSTANTIATE_TEST_SUITE_P(Fenetres, OEditionTamivTest, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(fenetres[info.param].classe); });

} // namespace
