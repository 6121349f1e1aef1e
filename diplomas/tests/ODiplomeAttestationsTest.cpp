// The success attestations window on the computing licence: which diploma years open it (and
// why the others do not), the tracks of semester 2L or 2L-1, the head's lines filled once, the
// application held while it is open and given back however it closes; the print's checks and
// alerts, the mention found by the floor's key (keys 3, 7, 9, 12), a result that reached no floor,
// the session and the track of the rows, and the title of the level a substitution stands for,
// each rendered to PDF and read back.
#include "ConstantesFixture.h"
#include "TextePdf.h"

#include "ControlHelpers.h"
#include "ODiplomeAttestations.h"
#include "OGestionDiplomes.h"
#include "Outils.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

class ODiplomeAttestationsTest : public ConstantesFixture {
public:
    void SetUp() override
    {
        ConstantesFixture::SetUp();
        ODiplomeAttestations::enregistrer();
        an = faculty.anneeCourante;
        ASSERT_TRUE(QDir(dir.path()).mkpath("templates"));
        const QDir source(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources/templates"));
        ASSERT_TRUE(QFile::copy(source.filePath("ODiplomeAttestations.rpt"), dir.filePath("templates/ODiplomeAttestations.rpt")));
        parametre("VREL_UNIVERSITE_TITRE", "Le Président");
        parametre("VREL_UNIVERSITE_LIBELLE", "Université de Norde");
        parametre("VREL_UNIVERSITE_VILLE", "Norde");
        db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitTerme", "Licence"},
                                             {"ftitLibelle", "Informatique premier niveau"}});
        // Mentions keyed 3, 7, 9, 12, as a university may have them.
        db->exec("DELETE FROM VREL_MAQUETTE_MENTION");
        db->exec("DELETE FROM VREL_CONSTANTE_MENTION");
        const char* codes[] = {"P", "AB", "B", "TB"};
        for (int i = 0; i < 4; ++i) {
            db->insertRow("VrelConstanteMention", {{"cmenKey", cles[i]}, {"cmenCode", codes[i]}});
            db->insertRow("VrelMaquetteMention", {{"fspnKey", faculty.speLicenceInfo}, {"fannKey", an}, {"cmenKey", cles[i]}, {"mmenPlancher", 10 + 2 * i}});
        }
    }
    ODiplomeAttestations& fenetre()
    {
        return *qobject_cast<ODiplomeAttestations*>(app->toOutils()->manager("OGestionDiplomes")->fenetre("ODiplomeAttestations"));
    }
    ODiplomeAttestations& ouvrir(int niveau = 1)
    {
        if (!app)
            demarrer();
        choisir(niveau).loadOutils(702);
        return fenetre();
    }
    qlonglong etudiant(int numero, const char* nom, QList<qlonglong> semestres, const QVariantMap& resultat)
    {
        const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", an}, {"adrNom", nom}, {"adrPrenom", "Jean"},
                                                                      {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}, {"fgraCode", "L"}})
                                .toLongLong();
        for (qlonglong mrs : semestres)
            db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs}, {"fannKey", an}});
        QVariantMap r = resultat;
        r["idiplNumero"] = i;
        db->insertRow("VrelBilanTitre", r);
        return i;
    }
    void cocher(ui::Matrix* m, int tag)
    {
        for (QAbstractButton* c : m->cells())
            if (ui::Matrix::tag(c) == tag)
                return c->click();
        ADD_FAILURE() << "no cell " << tag;
    }
    void signer(ODiplomeAttestations& f)
    {
        f.responsabiliteField()->setText("Pour le Président et par délégation");
        f.responsableField()->setText("Jean Durand");
    }
    // Prints and answers the text of the document opened (empty when none).
    QString imprimer(ODiplomeAttestations& f)
    {
        ui::RecordingWorkspace workspace;
        f.imprimerButton()->click();
        if (workspace.opened().isEmpty())
            return {};
        pdf = workspace.opened().first();
        return textePdf(pdf);
    }
    static QStringList items(QComboBox* c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    QStringList mentionsImprimees()
    {
        QStringList l;
        for (const auto& r : fenetre().attestationEOD().displayedObjects())
            l << r->valueForKey("etudNumero").toString() + ":" + r->valueForKey("mentLibelleBis").toString();
        return l;
    }

    const int cles[4] = {3, 7, 9, 12};
    int an = 0;
    QString pdf;
};

QString item(qlonglong mrs, qlonglong sem, qlonglong par, const QString& libelle)
{
    return QStringLiteral("%1 ---> %2 ---> %3 ---> %4").arg(mrs).arg(sem).arg(par).arg(libelle);
}

// Whether a diploma year prints attestations: a diploma not organised in semesters always may;
// one organised in semesters only at a level that awards a title, and the other levels say why.
TEST_F(ODiplomeAttestationsTest, EligibiliteEtRaisonDuRefus)
{
    struct Cas {
        const char* semestrialisation; // null: not given
        int niveau;
        bool ouvre;
        bool semestriel;
    } cas[] = {
        {"O", 1, true, true},
        {nullptr, 1, true, true},
        {"O", 2, false, true},
        {nullptr, 2, false, true},
        {"N", 1, true, false},
        {"N", 2, true, false},
    };
    demarrer();
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.semestrialisation ? c.semestrialisation : "null") + " " + std::to_string(c.niveau));
        drapeaux("O", c.semestrialisation ? QVariant(c.semestrialisation) : QVariant(), "N", 0);
        app->superEditingContext()->invalidateAll();
        if (!c.ouvre)
            alerts.expect("Impossible ...", QStringLiteral("Pas d'attestation de réussite : le niveau %1 du diplôme LINF ne délivre aucun titre.").arg(c.niveau));
        ODiplomeAttestations& f = ouvrir(c.niveau);
        alerts.verify();
        EXPECT_EQ(f.panel()->isVisible(), c.ouvre);
        EXPECT_EQ(app->isTVEnabled(), !c.ouvre);
        EXPECT_EQ(f.estSemestriel, c.semestriel);
        if (c.ouvre) {
            EXPECT_EQ(f.mySemestre, 2 * c.niveau - 1);
            f.panel()->close();
            EXPECT_FALSE(f.panel()->isVisible());
            EXPECT_TRUE(app->isTVEnabled());
        }
    }
}

// The tracks of semester 2L for a diploma in semesters, of 2L-1 otherwise; the specific tracks
// before the common trunk, which comes only when there is none; the label cut by the keys' length.
TEST_F(ODiplomeAttestationsTest, ParcoursDuSemestre2LOu2LMoins1)
{
    const qlonglong reseaux = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "RES"}, {"mparLibelle", QString(120, 'R')},
                                                                     {"mparValidite", "O"}})
                                  .toLongLong();
    const qlonglong mrsReseaux = db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", reseaux}, {"msemKey", s1}, {"fannKey", an}}).toLongLong();
    const qlonglong s2Tronc = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 2}, {"msemNoteBase", 20}, {"msemNoteObtention", 10}}).toLongLong();
    const qlonglong mrs2Tronc = db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", tronc}, {"msemKey", s2Tronc}, {"fannKey", an}}).toLongLong();
    const QString coupe = QString(100 - QString::number(mrsReseaux).size() - QString::number(s1).size(), 'R');

    ODiplomeAttestations& f = ouvrir(1);
    EXPECT_EQ(items(f.parcoursCombo()), QStringList({item(mrs2, s2, general, "Parcours general")}));
    EXPECT_EQ(f.parcoursCombo()->currentIndex(), 0);
    f.panel()->close();

    drapeaux("O", "N", "N", 0);
    app->superEditingContext()->invalidateAll();
    ouvrir(1);
    EXPECT_EQ(items(f.parcoursCombo()), QStringList({item(mrs1, s1, general, "Parcours general"), item(mrsReseaux, s1, reseaux, coupe)}));
    f.panel()->close();

    // No specific track left on semester 2: the common trunk's.
    drapeaux("O", "O", "N", 0);
    db->exec("UPDATE VREL_MAQUETTE_PARCOURS SET MPAR_VALIDITE = 'N' WHERE MPAR_KEY = ?", {general});
    app->superEditingContext()->invalidateAll();
    ouvrir(1);
    EXPECT_EQ(items(f.parcoursCombo()), QStringList({item(mrs2Tronc, s2Tronc, tronc, "Tronc commun")}));
    f.panel()->close();

    // None at all: an empty combo, and the print uses the track 0.
    db->exec("UPDATE VREL_MAQUETTE_PARCOURS SET MPAR_VALIDITE = 'N'");
    app->superEditingContext()->invalidateAll();
    ouvrir(1);
    EXPECT_EQ(f.parcoursCombo()->count(), 0);
    EXPECT_EQ(f.parcoursCombo()->currentText(), "");
    signer(f);
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    EXPECT_EQ(imprimer(f), "");
    alerts.verify();
}

// The head's lines are filled at the first opening only; the application stays off while the
// window is open, the close box is refused while the window's controls are off, and the
// application comes back however the window goes.
TEST_F(ODiplomeAttestationsTest, LignesDuChefEtApplicationRendue)
{
    ODiplomeAttestations& f = ouvrir(1);
    EXPECT_EQ(f.chef1Field()->text(), "Le Président de l'Université de Norde");
    EXPECT_EQ(f.chef2Field()->text(), "du Président");
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_TRUE(f.responsabiliteField()->isEnabled());
    EXPECT_FALSE(f.numeroField()->isEnabled());

    // A second tag while open does nothing.
    app->loadOutils(702);
    EXPECT_TRUE(f.panel()->isVisible());

    f.setTVEnabled(false);
    EXPECT_FALSE(f.parcoursCombo()->isEnabled());
    EXPECT_FALSE(f.panel()->close());
    EXPECT_TRUE(f.panel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    f.setTVEnabled(true);
    EXPECT_TRUE(f.panel()->close());
    EXPECT_TRUE(app->isTVEnabled());

    f.chef1Field()->setText("Le Doyen de la Faculté");
    f.chef2Field()->setText("");
    ouvrir(1);
    EXPECT_EQ(f.chef1Field()->text(), "Le Doyen de la Faculté");
    EXPECT_EQ(f.chef2Field()->text(), "");
    // Hidden by its controller's owner: the application comes back too.
    f.panel()->hide();
    EXPECT_TRUE(app->isTVEnabled());
}

// The named values of the template: the head's lines and the signatory as typed, the city, the
// year as the calendar-year parameter writes it, the title awarded.
TEST_F(ODiplomeAttestationsTest, ValeursNommees)
{
    parametre("VREL_CONSTANTE_ANNEE_CIVILE", "OUI");
    ODiplomeAttestations& f = ouvrir(1);
    signer(f);
    f.chef2Field()->setText("<null>");
    const QVariantMap v = f.valeursNommees();
    EXPECT_EQ(v, QVariantMap({{"leDirecteur1", "Le Président de l'Université de Norde"},
                              {"leDirecteur2", ""},
                              {"laVille", "Norde"},
                              {"lAnnee", "2025"},
                              {"leDiplome", "Licence  Informatique premier niveau"},
                              {"leTitre", "Pour le Président et par délégation"},
                              {"lIdentite", "Jean Durand"}}));
}

// The print's checks in their order: the right of the diploma year's juries, then the signatory's
// title and name; nothing is printed and the window stays open.
TEST_F(ODiplomeAttestationsTest, AlertesAvantImpression)
{
    etudiant(61001, "ARNAUD", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RB"}, {"btitNote1", 14.25}});
    ODiplomeAttestations& f = ouvrir(1);
    f.responsabiliteField()->setText("  ");
    f.responsableField()->setText("Jean Durand");
    alerts.expect("ERREUR", "Pas de Responsabilite a mettre sur l'Attestation...");
    EXPECT_EQ(imprimer(f), "");
    alerts.verify();
    f.responsabiliteField()->setText("Le Doyen");
    f.responsableField()->setText("");
    alerts.expect("ERREUR", "Pas de Responsable a mettre sur l'Attestation...");
    EXPECT_EQ(imprimer(f), "");
    alerts.verify();

    // The jury right taken back while the window is open.
    signer(f);
    retirerDroit("ddipBilan");
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    EXPECT_EQ(imprimer(f), "");
    alerts.verify();
    EXPECT_TRUE(f.attestationEOD().displayedObjects().isEmpty());
    EXPECT_TRUE(f.panel()->isVisible());

    // One student by number: a number that names no one finds nothing.
    app->diplomeReference()->valueForKey("toVrelDroitDiplome").value<orm::RecordPtr>()->takeValueForKey("A", QStringLiteral("ddipBilan"));
    cocher(f.quiMatrix(), 1);
    EXPECT_TRUE(f.numeroField()->isEnabled());
    f.numeroField()->setText("61009");
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    EXPECT_EQ(imprimer(f), "");
    alerts.verify();
    // Anything but one number is refused: a list would print the first one's attestation alone.
    for (const char* saisie : {"abc", "61001 61002", "61001;"}) {
        f.numeroField()->setText(saisie);
        alerts.expect("ERREUR", QStringLiteral("Un seul numéro d'étudiant, en chiffres : « %1 » n'en est pas un.").arg(QString::fromUtf8(saisie)));
        EXPECT_EQ(imprimer(f), "");
        alerts.verify();
    }
    f.numeroField()->setText("61001");
    if (sansPdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(imprimer(f).contains("ARNAUD"));
    cocher(f.quiMatrix(), 0);
    EXPECT_FALSE(f.numeroField()->isEnabled());
    EXPECT_EQ(f.numeroField()->text(), "");
}

// Mentions keyed 3, 7, 9, 12: each student prints the line of the floor his result reached, by
// its key; a result that reached no floor prints no mention and still prints; without the
// mention option no one has one. Session 2 and the track select the rows.
TEST_F(ODiplomeAttestationsTest, MentionsParCleImprimeesEnPdf)
{
    if (sansPdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    etudiant(61001, "ARNAUD", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RB"}, {"btitNote1", 14.25}});
    etudiant(61002, "BERNARD", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RP"}, {"btitNote1", 10.5}});
    etudiant(61003, "CLEMENT", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RTB"}, {"btitNote1", 17}});
    etudiant(61004, "DENIS", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RC"}, {"btitNote1", 9.5}});
    etudiant(61005, "EMILE", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RAB"}, {"btitNote1", 12.5}});
    etudiant(61006, "FABRE", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "Aj"}, {"btitNote1", 6}});
    etudiant(61007, "GILLES", {mrs1, mrs2}, {{"btitEtat", 2}, {"btitMention1", "Aj"}, {"btitMention2", "RAB"}, {"btitNote2", 13}});
    etudiant(61008, "HENRI", {mrsTronc}, {{"btitEtat", 1}, {"btitMention1", "RB"}, {"btitNote1", 15}});

    ODiplomeAttestations& f = ouvrir(1);
    signer(f);
    cocher(f.menMatrix(), 1);
    const QString texte = imprimer(f);
    alerts.verify();
    QList<int> clesLignes;
    for (const auto& l : f.lignesMentions())
        clesLignes << l.cle;
    EXPECT_EQ(clesLignes, QList<int>({3, 7, 9, 12}));
    EXPECT_EQ(mentionsImprimees(), QStringList({"61001:mention B   ( >= 14.00 et < 16.00 )", "61002:mention P   ( >= 10.00 et < 12.00 )",
                                                "61003:mention TB   ( >= 16.00 )", "61004:", "61005:mention AB   ( >= 12.00 et < 14.00 )"}));
    // Each on a page of his own, in the order of the names.
    EXPECT_EQ(texte.count(QChar('\f')), 5);
    const QStringList pages = texte.split(QChar('\f'));
    ASSERT_GE(pages.size(), 5);
    EXPECT_TRUE(pages[0].contains("ARNAUD") && contientLesMots(pages[0], "mention B   ( >= 14.00 et < 16.00 )")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("BERNARD") && contientLesMots(pages[1], "mention P   ( >= 10.00 et < 12.00 )"));
    EXPECT_TRUE(pages[2].contains("CLEMENT") && contientLesMots(pages[2], "mention TB   ( >= 16.00 )"));
    EXPECT_TRUE(pages[3].contains("DENIS") && !contientLesMots(pages[3], "mention "));
    EXPECT_TRUE(pages[4].contains("EMILE") && contientLesMots(pages[4], "mention AB   ( >= 12.00 et < 14.00 )"));
    for (const QString& p : pages.mid(0, 5)) {
        EXPECT_TRUE(p.contains("ATTESTATION DE RÉUSSITE"));
        EXPECT_TRUE(contientLesMots(p, "Licence Informatique premier niveau")) << p.toStdString();
        EXPECT_TRUE(p.contains("2025 / 2026"));
        EXPECT_TRUE(p.contains("Le Président de l'Université de Norde"));
        EXPECT_TRUE(p.contains("Jean Durand"));
        EXPECT_TRUE(p.contains("Norde"));
    }
    EXPECT_FALSE(texte.contains("FABRE"));
    EXPECT_FALSE(texte.contains("GILLES"));
    EXPECT_FALSE(texte.contains("HENRI"));

    // Without the mention option.
    cocher(f.menMatrix(), 0);
    EXPECT_FALSE(imprimer(f).contains("mention "));
    EXPECT_EQ(mentionsImprimees().filter(QRegularExpression(":.+")), QStringList());

    // Session 2.
    cocher(f.perMatrix(), 2);
    cocher(f.menMatrix(), 1);
    const QString session2 = imprimer(f);
    EXPECT_EQ(mentionsImprimees(), QStringList({"61007:mention AB   ( >= 12.00 et < 14.00 )"}));
    EXPECT_TRUE(session2.contains("GILLES"));
}

// A level that is the source of a substitution prints the title of its target when the user
// holds rights on it; otherwise the chosen level's own title.
TEST_F(ODiplomeAttestationsTest, TitreDeLaCibleDUneSubstitution)
{
    if (sansPdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    etudiant(61001, "ARNAUD", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RB"}, {"btitNote1", 14.25}});
    db->insertRow("VrelFormationTitre", {{"fdipCode", "MINF"}, {"fhabNiveau", 1}, {"fgraCode", "M"}, {"ftitTerme", "Master"},
                                         {"ftitLibelle", "Genie logiciel"}});
    db->insertRow("VrelFormationTitre", {{"fdipCode", "LMAT"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitTerme", "Licence"},
                                         {"ftitLibelle", "Mathematiques"}});
    auto substituer = [&](qlonglong vers) {
        db->exec("DELETE FROM VREL_MAQUETTE_SUBSTITUTION WHERE MRSEM_KEY_FROM = ?", {mrs2});
        db->insertRow("VrelMaquetteSubstitution", {{"fannKey", an}, {"fspnKeyFrom", faculty.speLicenceInfo}, {"fhabNiveauFrom", 1}, {"mrsemKeyFrom", mrs2},
                                                   {"fspnKeyTo", vers}, {"fhabNiveauTo", 1}, {"mrsemKeyTo", 0}});
    };
    substituer(faculty.speMasterInfo);
    demarrer();
    ODiplomeAttestations& f = ouvrir(1);
    signer(f);
    EXPECT_EQ(f.construireDiplome(), "Master  Genie logiciel");
    EXPECT_TRUE(contientLesMots(imprimer(f), "Master Genie logiciel"));
    f.panel()->close();

    // The mathematics licence: no rights row for the user, the title held so far.
    substituer(faculty.speLicenceMath);
    app.reset();
    demarrer();
    ODiplomeAttestations& g = ouvrir(1);
    EXPECT_EQ(g.construireDiplome(), "Licence  Informatique premier niveau");
}

} // namespace
