// The attestation panel of prior experience on the computing licence: the candidate sent by the
// exemptions window fills it and opens it only for a diploma year that awards a title; a second
// candidate refills it where it stands; the close box does nothing and the quit button hides it.
// The print's checks (the right of prior experience, the signatory) keep it open; a print that
// passed them hides it. Mentions keyed 1, 3, 4, 7: each candidate prints the abbreviation and range
// of the floor his result reached, by its key, and a result "Rj" prints no mention; the attestation
// is rendered to PDF, also in the installation's country and language, and read back.
#include "ConstantesFixture.h"
#include "TextePdf.h"

#include "OGestionModule.h"
#include "OVaeAttestation.h"
#include "Outils.h"
#include "ui/RecordingWorkspace.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

class OVaeAttestationTest : public ConstantesFixture {
public:
    void SetUp() override
    {
        ConstantesFixture::SetUp();
        OVaeAttestation::enregistrer();
        an = faculty.anneeCourante;
        ASSERT_TRUE(QDir(dir.path()).mkpath("templates"));
        ASSERT_TRUE(QFile::copy(source().filePath("OVaeAttestation.rpt"), dir.filePath("templates/OVaeAttestation.rpt")));
        parametre("VREL_UNIVERSITE_LIBELLE", "Université de Norde");
        parametre("VREL_UNIVERSITE_VILLE", "Norde");
        db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitTerme", "Licence"},
                                             {"ftitLibelle", "Informatique premier niveau"}});
        // Floors keyed 1, 3, 4, 7: the key of a floor is not its place.
        db->exec("DELETE FROM VREL_MAQUETTE_MENTION");
        db->exec("DELETE FROM VREL_CONSTANTE_MENTION");
        const int cles[] = {1, 3, 4, 7};
        const char* codes[] = {"P", "AB", "B", "TB"};
        for (int i = 0; i < 4; ++i) {
            db->insertRow("VrelConstanteMention", {{"cmenKey", cles[i]}, {"cmenCode", codes[i]}});
            db->insertRow("VrelMaquetteMention", {{"fspnKey", faculty.speLicenceInfo}, {"fannKey", an}, {"cmenKey", cles[i]}, {"mmenPlancher", 10 + 2 * i}});
        }
    }
    static QDir source() { return QDir(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources/templates")); }
    OVaeAttestation& panneau()
    {
        if (!app)
            demarrer();
        auto* f = qobject_cast<OVaeAttestation*>(app->toOutils()->manager("OGestionVae")->fenetre("OVaeAttestation"));
        EXPECT_TRUE(f);
        return *f;
    }
    // A candidate of the first level whose diploma result passed with that mention.
    qlonglong candidat(int numero, const char* nom, const char* mention)
    {
        const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", an}, {"adrNom", nom}, {"adrPrenom", "Jean"},
                                                                      {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}, {"fgraCode", "L"}})
                                .toLongLong();
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs1}, {"fannKey", an}});
        db->insertRow("VrelBilanTitre", {{"idiplNumero", i}, {"btitEtat", 1}, {"btitMention1", mention}, {"btitNote1", 13}});
        return i;
    }
    // What the exemptions window posts for a candidate.
    void envoyer(qlonglong idipl, int numero, const char* nom, const QVariant& organisation = "O", int niveau = 1)
    {
        const QVariantMap info{{"etudNumero", numero},         {"adrNom", nom},       {"adrPrenom", "Jean"},
                               {"idiplNumero", idipl},         {"dateJury", "12/06/2026"},
                               {"myKey", faculty.speLicenceInfo}, {"myYear", an},     {"myLevel", niveau},
                               {"mySemestre", 2 * niveau - 1}, {"myMrsemKey", mrs1}, {"myCode", "LINF"},
                               {"estSemestriel", organisation}};
        foundation::NotificationCenter::defaultCenter().post("byOVaeDescriptifToOVaeAttestation", nullptr, info);
    }
    void signer(OVaeAttestation& f)
    {
        f.responsabiliteField()->setText("Pour le Président et par délégation");
        f.responsableField()->setText("Jean Durand");
    }
    // Prints and answers the text of the document opened (empty when none).
    QString imprimer(OVaeAttestation& f)
    {
        ui::RecordingWorkspace workspace;
        f.imprimerButton()->click();
        if (workspace.opened().isEmpty())
            return {};
        return textePdf(workspace.opened().first());
    }
    QString valeur(OVaeAttestation& f, const char* cle) { return f.attestationEOD().displayedObjects().value(0)->valueForKey(cle).toString(); }

    int an = 0;
};

// The candidate's values fill the panel whatever his diploma year; only a diploma organised in
// semesters at a level that awards a title opens it, and a candidate who gets none closes it.
TEST_F(OVaeAttestationTest, NotificationOuvreSeulementUnNiveauQuiDelivreUnTitre)
{
    struct Cas {
        QVariant organisation;
        int niveau;
        bool ouvre;
        bool semestriel;
    } cas[] = {
        {"O", 1, true, true},
        {QVariant(), 1, true, true},
        {"N", 1, false, false},
        {"O", 2, false, true},
    };
    OVaeAttestation& f = panneau();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.organisation.toString().toStdString() + " " + std::to_string(c.niveau));
        f.quitterAction();
        envoyer(4242, 61001, "ARNAUD", c.organisation, c.niveau);
        EXPECT_EQ(f.panel()->isVisible(), c.ouvre);
        EXPECT_EQ(f.estSemestriel, c.semestriel);
        EXPECT_EQ(f.etudNumeroField()->text(), "61001");
        EXPECT_EQ(f.adrNomField()->text(), "ARNAUD");
        EXPECT_EQ(f.adrPrenomField()->text(), "Jean");
        EXPECT_EQ(f.dateJuryField()->text(), "12/06/2026");
        EXPECT_EQ(f.idiplNumero, 4242);
        EXPECT_EQ(f.myLevel, c.niveau);
        EXPECT_EQ(f.myMrsemKey, mrs1);
        EXPECT_EQ(f.myCode, "LINF");
        // The panel never holds the application.
        EXPECT_TRUE(app->isTVEnabled());
    }
    // Open on an eligible candidate, a diploma not organised in semesters closes it.
    envoyer(4242, 61001, "ARNAUD");
    ASSERT_TRUE(f.panel()->isVisible());
    envoyer(4243, 61002, "BERNARD", "N");
    EXPECT_FALSE(f.panel()->isVisible());
    EXPECT_EQ(f.adrNomField()->text(), "BERNARD");
}

// A second candidate while the panel is open replaces the first where the panel stands; the
// close box leaves it open, the quit button hides it; the signatory stays as typed.
TEST_F(OVaeAttestationTest, SecondeNotificationFermetureEtQuitter)
{
    OVaeAttestation& f = panneau();
    EXPECT_TRUE(f.responsabiliteField()->isEnabled());
    EXPECT_TRUE(f.responsableField()->isEnabled());
    envoyer(4242, 61001, "ARNAUD");
    ASSERT_TRUE(f.panel()->isVisible());
    f.panel()->move(321, 123);
    const QPoint place = f.panel()->pos();
    signer(f);
    envoyer(4243, 61002, "BERNARD");
    EXPECT_TRUE(f.panel()->isVisible());
    EXPECT_EQ(f.panel()->pos(), place);
    EXPECT_EQ(f.etudNumeroField()->text(), "61002");
    EXPECT_EQ(f.adrNomField()->text(), "BERNARD");
    EXPECT_EQ(f.idiplNumero, 4243);
    EXPECT_EQ(f.responsableField()->text(), "Jean Durand");

    EXPECT_FALSE(f.panel()->close());
    EXPECT_TRUE(f.panel()->isVisible());
    f.quitterButton()->click();
    EXPECT_FALSE(f.panel()->isVisible());
}

// The print's checks in their order keep the panel open with its values; a registration with no
// row is told, and the panel goes as after any print that passed them.
TEST_F(OVaeAttestationTest, AlertesAvantImpression)
{
    OVaeAttestation& f = panneau();
    envoyer(4242, 61001, "ARNAUD");
    f.responsabiliteField()->setText("  ");
    f.responsableField()->setText("Jean Durand");
    alerts.expect("ERREUR", "Pas de Responsabilite a mettre sur l'Attestation...");
    EXPECT_EQ(imprimer(f), "");
    alerts.verify();
    EXPECT_TRUE(f.panel()->isVisible());
    f.responsabiliteField()->setText("Le Doyen");
    f.responsableField()->setText("<null>");
    alerts.expect("ERREUR", "Pas de Responsable a mettre sur l'Attestation...");
    EXPECT_EQ(imprimer(f), "");
    alerts.verify();
    EXPECT_TRUE(f.panel()->isVisible());
    EXPECT_EQ(f.adrNomField()->text(), "ARNAUD");

    f.responsableField()->setText("Jean Durand");
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    EXPECT_EQ(imprimer(f), "");
    alerts.verify();
    EXPECT_FALSE(f.panel()->isVisible());
}

// A user outside the list of prior experience prints nothing, whoever sent him the candidate.
TEST_F(OVaeAttestationTest, SansLeDroitVaeRienNEstImprime)
{
    const qlonglong arnaud = candidat(61001, "ARNAUD", "RAB");
    parametre("VREL_MORVA_VAE", "quelquun");
    OVaeAttestation& f = panneau();
    envoyer(arnaud, 61001, "ARNAUD");
    signer(f);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour V.A.E. !");
    EXPECT_EQ(imprimer(f), "");
    alerts.verify();
    EXPECT_TRUE(f.attestationEOD().displayedObjects().isEmpty());
    EXPECT_TRUE(f.panel()->isVisible());
}

// Each candidate prints the abbreviation and range of the floor his result reached, found by its
// key: AB is the floor keyed 3, second in place; TB the floor keyed 7, which is no "Rj"; a result
// "Rj" prints neither abbreviation nor range. The page names the candidate, the title, the jury's
// date and the signatory; the panel is hidden after.
TEST_F(OVaeAttestationTest, AttestationImprimeeEnPdf)
{
    if (sansPdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    const qlonglong arnaud = candidat(61001, "ARNAUD", "RAB");
    OVaeAttestation& f = panneau();
    envoyer(arnaud, 61001, "ARNAUD");
    signer(f);
    const QString page = imprimer(f);
    alerts.verify();
    EXPECT_FALSE(f.panel()->isVisible());
    QList<int> cles;
    for (const auto& l : f.lignesMentions())
        cles << l.cle;
    EXPECT_EQ(cles, QList<int>({1, 3, 4, 7}));
    EXPECT_EQ(valeur(f, "mentLibelleBis"), "   ( >= 12.00 et < 14.00 )");
    EXPECT_EQ(valeur(f, "mentAbreviation"), "AB");
    EXPECT_EQ(page.count(QChar('\f')), 1);
    EXPECT_TRUE(page.contains("ARNAUD")) << page.toStdString();
    EXPECT_TRUE(contientLesMots(page, "Licence Informatique premier niveau"));
    EXPECT_TRUE(contientLesMots(page, "AB ( >= 12.00 et < 14.00 )"));
    EXPECT_TRUE(page.contains("12/06/2026"));
    EXPECT_TRUE(contientLesMots(page, "Pour le Président et par délégation"));
    EXPECT_TRUE(contientLesMots(page, "Jean Durand"));
    EXPECT_TRUE(contientLesMots(page, "Université de Norde"));
    EXPECT_TRUE(contientLesMots(page, "Fait à Norde"));
    EXPECT_TRUE(page.contains("2025 / 2026"));
    EXPECT_FALSE(page.contains("BERNARD"));

    // Every floor by its key, then the jury's "Rj".
    struct Cas {
        int numero;
        const char* nom;
        const char* mention;
        const char* cle;
        const char* abreviation;
        const char* intervalle;
    };
    const Cas cas[] = {
        {61002, "BERNARD", "RP", "1", "P", "   ( >= 10.00 et < 12.00 )"},
        {61003, "CLEMENT", "RB", "4", "B", "   ( >= 14.00 et < 16.00 )"},
        {61004, "DENIS", "RTB", "7", "TB", "   ( >= 16.00 )"},
        {61005, "EMILE", "Rj", "", "", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        envoyer(candidat(c.numero, c.nom, c.mention), c.numero, c.nom);
        EXPECT_TRUE(f.panel()->isVisible());
        const QString texte = imprimer(f);
        EXPECT_EQ(valeur(f, "mentKey"), c.cle);
        EXPECT_EQ(valeur(f, "mentAbreviation"), c.abreviation);
        EXPECT_EQ(valeur(f, "mentLibelleBis"), c.intervalle);
        EXPECT_TRUE(texte.contains(c.nom));
        if (*c.abreviation)
            EXPECT_TRUE(contientLesMots(texte, QStringLiteral("%1%2").arg(c.abreviation, c.intervalle))) << texte.toStdString();
        else
            EXPECT_FALSE(texte.contains(">=")) << texte.toStdString();
    }
    EXPECT_FALSE(f.panel()->isVisible());
}

// The installation's country and language choose the template's variant.
TEST_F(OVaeAttestationTest, VarianteDuPaysEtDeLaLangue)
{
    if (sansPdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    QFile base(source().filePath("OVaeAttestation.rpt"));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    QFile variante(dir.filePath("templates/OVaeAttestation_GBEN.rpt"));
    ASSERT_TRUE(variante.open(QIODevice::WriteOnly));
    variante.write(QString::fromUtf8(base.readAll()).replace("ATTESTATION DE RÉUSSITE", "CERTIFICATE OF ACHIEVEMENT").toUtf8());
    variante.close();
    parametre("VREL_CONSTANTE_PAYS", "GB");
    parametre("VREL_CONSTANTE_LANGUE", "EN");
    const qlonglong arnaud = candidat(61001, "ARNAUD", "RAB");
    OVaeAttestation& f = panneau();
    envoyer(arnaud, 61001, "ARNAUD");
    signer(f);
    const QString page = imprimer(f);
    EXPECT_TRUE(page.contains("CERTIFICATE OF ACHIEVEMENT")) << page.toStdString();
    EXPECT_TRUE(page.contains("ARNAUD"));
}

// The named values; a level that is the source of a substitution on the candidate's semester
// prints the title of its target when the user holds rights on it, else its own.
TEST_F(OVaeAttestationTest, ValeursNommeesEtTitreDeLaCible)
{
    parametre("VREL_CONSTANTE_ANNEE_CIVILE", "OUI");
    db->insertRow("VrelFormationTitre", {{"fdipCode", "MINF"}, {"fhabNiveau", 1}, {"fgraCode", "M"}, {"ftitTerme", "Master"},
                                         {"ftitLibelle", "Genie logiciel"}});
    db->insertRow("VrelFormationTitre", {{"fdipCode", "LMAT"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitTerme", "Licence"},
                                         {"ftitLibelle", "Mathematiques"}});
    OVaeAttestation& f = panneau();
    envoyer(4242, 61001, "ARNAUD");
    signer(f);
    EXPECT_EQ(f.valeursNommees(), QVariantMap({{"lUniversite", "Université de Norde"},
                                               {"laVille", "Norde"},
                                               {"lAnnee", "2025"},
                                               {"leDiplome", "Licence  Informatique premier niveau"},
                                               {"leJury", "12/06/2026"},
                                               {"leTitre", "Pour le Président et par délégation"},
                                               {"lIdentite", "Jean Durand"}}));

    auto substituer = [&](qlonglong vers) {
        db->exec("DELETE FROM VREL_MAQUETTE_SUBSTITUTION");
        db->insertRow("VrelMaquetteSubstitution", {{"fannKey", an}, {"fspnKeyFrom", faculty.speLicenceInfo}, {"fhabNiveauFrom", 1}, {"mrsemKeyFrom", mrs1},
                                                   {"fspnKeyTo", vers}, {"fhabNiveauTo", 1}, {"mrsemKeyTo", 0}});
        app.reset();
        panneau();
    };
    substituer(faculty.speMasterInfo);
    envoyer(4242, 61001, "ARNAUD");
    EXPECT_EQ(panneau().construireDiplome(), "Master  Genie logiciel");
    // Another semester of the level is not the source.
    panneau().myMrsemKey = mrs2;
    EXPECT_EQ(panneau().construireDiplome(), "Licence  Informatique premier niveau");
    // The mathematics licence: no rights row for the user.
    substituer(faculty.speLicenceMath);
    envoyer(4242, 61001, "ARNAUD");
    EXPECT_EQ(panneau().construireDiplome(), "Licence  Informatique premier niveau");
}

} // namespace
