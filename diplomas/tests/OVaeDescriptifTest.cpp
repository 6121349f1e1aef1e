// The window of the validation of prior experience on the computing licence: a total candidate
// registered to the general track and the common trunk of semester 1, with two units and an
// element. Total and partial openings, the application held while open, the search criteria, the
// cascading lists, the exemptions at each level with their checks and confirmation, the refusal
// under another login's jury, the refresh after a write, the attestation's notification and the
// cells' display.
#include "ConstantesFixture.h"

#include "ControlHelpers.h"
#include "OVaeDescriptif.h"
#include "Outils.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

class OVaeDescriptifTest : public ConstantesFixture {
public:
    void SetUp() override
    {
        ConstantesFixture::SetUp();
        an = faculty.anneeCourante;
        db->insertRow("Parametres", {{"paramKey", "VREL_MORVA_VAE"}, {"paramValue", "jdupont"}});
        for (int code : {0, 1, 2, 3, 4, 5, 8, 9, 13, 20})
            db->insertRow("VrelConstanteDispense", {{"cdisKey", code}, {"cdisLibelle", QStringLiteral("Code %1").arg(code)}});
        mrueTronc = valeur("SELECT MRUE_KEY FROM VREL_MAQUETTE_REPARTITION_UE WHERE MSEM_KEY = ?", {s1Tronc}).toLongLong();
        mrec = valeur("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC").toLongLong();
        // The candidate as the outside application records him: his individual, his registration,
        // his candidacy.
        candide = candidat("CANDIDE", "Marie", 61001, "O", "Favorable", QDate(2025, 6, 12), "N");
        idipl = valeur("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 61001").toLongLong();
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrsTronc}, {"fannKey", an}});
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}});
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueTronc}, {"fannKey", an}, {"imrueSemestre", 1}});
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1}});
        // A candidate who gave up, a partial one.
        candidat("ABANDON", "Paul", 61002, "O", "", QDate(), "O");
        candidat("PARTIEL", "Luc", 61003, "N", "Favorable", QDate(2025, 6, 12), "N");
    }
    qlonglong candidat(const char* nom, const char* prenom, int numero, const char* totale, const char* resultat, const QDate& jury, const char* abandon)
    {
        const qlonglong individu = db->insertRow("PalstIndividu", {{"nomPatronymique", nom}, {"nomUsuel", nom}, {"prenom", prenom}}).toLongLong();
        const qlonglong i = inscrireAuSemestre1(*db, faculty, numero, nom);
        db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET NO_INDIVIDU = ?, ADR_PRENOM = ? WHERE IDIPL_NUMERO = ?", {individu, prenom, i});
        db->exec("INSERT INTO VREL_VAE_CANDIDAT (NO_INDIVIDU, FANN_KEY, VAE_TOTALE, VAE_RESULTAT, VAE_JURY, VAE_ABANDON) VALUES (?, ?, ?, ?, ?, ?)",
                 {individu, an, totale, resultat, jury.isValid() ? QVariant(jury.toString("yyyy-MM-dd")) : QVariant(), abandon});
        return individu;
    }
    OVaeDescriptif& fenetre() { return *qobject_cast<OVaeDescriptif*>(app->toOutils()->manager("OGestionVae")->fenetre("OVaeDescriptif")); }
    OVaeDescriptif& ouvrir(int tag = 801)
    {
        if (!app)
            start();
        app->loadOutils(tag);
        return fenetre();
    }
    // Opens on the candidate CANDIDE and his registration.
    OVaeDescriptif& choisirCandide(int tag = 801)
    {
        OVaeDescriptif& f = ouvrir(tag);
        const auto& lignes = f.oconstEOD.displayedObjects();
        for (int r = 0; r < lignes.size(); ++r)
            if (lignes[r]->valueForKey("noIndividu").toLongLong() == candide)
                f.table("oconstTBV")->selectRow(r, false);
        f.table("orepartTBV")->selectRow(0, false);
        return f;
    }
    static QStringList noms(const orm::DisplayGroup& g)
    {
        QStringList l;
        for (const auto& r : g.displayedObjects())
            l << r->valueForKey("nomPatronymique").toString();
        return l;
    }
    QString code(const char* table, const char* colonne, const char* cle, qlonglong valeurCle)
    {
        const QVariant v = valeur(QStringLiteral("SELECT %1 FROM %2 WHERE IDIPL_NUMERO = ? AND %3 = ?").arg(colonne, table, cle).toLatin1().constData(),
                                  {idipl, valeurCle});
        return foundation::isEmptyValue(v) ? QStringLiteral("-") : QString::number(v.toDouble());
    }
    void choisirCode(OVaeDescriptif& f, const char* combo, const char* c) { ControlHelpers::selectionnerValeur(QLatin1String(c), f.combo(combo)); }
    void confirmer(const QString& debut, AlertAnswer reponse = AlertAnswer::Default)
    {
        alerts.expect("ATTENTION...", {}, reponse);
        attendu = debut;
    }
    void verifierConfirmation()
    {
        ASSERT_FALSE(alerts.seen().isEmpty());
        EXPECT_TRUE(alerts.seen().last().message.startsWith(attendu)) << alerts.seen().last().message.toStdString();
    }

    int an = 0;
    qlonglong candide = 0, idipl = 0, mrueTronc = 0, mrec = 0;
    QString attendu;
};

TEST_F(OVaeDescriptifTest, TotaleOuPartielleSelonLeMenuEtLApplicationTenueTantQuElleEstOuverte)
{
    OVaeDescriptif& f = ouvrir(801);
    EXPECT_TRUE(f.panel()->isVisible());
    EXPECT_EQ(f.panel()->windowTitle(), "Gestion des V.A.E. : TOTALES");
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(noms(f.oconstEOD), (QStringList{"ABANDON", "CANDIDE"}));
    // Nothing chosen: every editing control is off.
    EXPECT_FALSE(f.bouton("isemDPlusButton")->isEnabled());
    EXPECT_FALSE(f.bouton("attestationButton")->isEnabled());
    // The manager ignores the switch: 802 while open leaves the total window as it is.
    app->toOutils()->manager("OGestionVae")->load(802);
    EXPECT_EQ(f.panel()->windowTitle(), "Gestion des V.A.E. : TOTALES");

    choisirCandide();
    for (const char* b : {"isemDPlusButton", "iueDMoinsButton", "iecDPlusButton", "ietuDPlusButton", "ietuDMoinsButton", "attestationButton"})
        EXPECT_TRUE(f.bouton(b)->isEnabled()) << b;
    EXPECT_TRUE(f.combo("mentionEtuCB")->isEnabled());
    // Closed however: the application comes back.
    f.panel()->close();
    EXPECT_TRUE(app->isTVEnabled());

    app->loadOutils(802);
    EXPECT_EQ(f.panel()->windowTitle(), "Gestion des V.A.E. : PARTIELLES");
    EXPECT_EQ(noms(f.oconstEOD), QStringList{"PARTIEL"});
    f.table("oconstTBV")->selectRow(0, false);
    f.table("orepartTBV")->selectRow(0, false);
    EXPECT_TRUE(f.bouton("iueDPlusButton")->isEnabled());
    for (const char* b : {"ietuDPlusButton", "ietuDMoinsButton", "attestationButton"})
        EXPECT_FALSE(f.bouton(b)->isEnabled()) << b;
    EXPECT_FALSE(f.combo("mentionEtuCB")->isEnabled());
    EXPECT_FALSE(f.combo("dispenseEtuCB")->isEnabled());
    // The diploma action itself refuses in partial mode, whatever the buttons.
    f.dispenserIdiplome(true);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT WHERE IETUD_DISPENSE IS NOT NULL").toInt(), 0);
    f.panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OVaeDescriptifTest, NeSOuvrePasQuandUneAutreFenetreTientLApplication)
{
    start();
    app->setTVEnabled(false);
    // The manager answers its tags whatever the switch; the window does not come over another's hold.
    app->toOutils()->manager("OGestionVae")->load(801);
    EXPECT_FALSE(fenetre().panel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    app->setTVEnabled(true);
    app->toOutils()->manager("OGestionVae")->load(801);
    EXPECT_TRUE(fenetre().panel()->isVisible());
    fenetre().panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OVaeDescriptifTest, LesCriteresDeLaRecherche)
{
    OVaeDescriptif& f = ouvrir();
    f.rechercheMatrix()->cellAtRow(0, 1)->click();
    EXPECT_TRUE(f.champ("oconstTNumero")->isEnabled());
    // Nothing typed: said so, the list stays.
    alerts.expect("PROBLEME...", "Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Identité) !");
    f.bouton("rechercheButton")->click();
    EXPECT_EQ(noms(f.oconstEOD), (QStringList{"ABANDON", "CANDIDE"}));
    // The number wins over the name.
    f.champ("oconstTNumero")->setText("61003");
    f.champ("oconstTNom")->setText("CAND");
    f.bouton("rechercheButton")->click();
    EXPECT_EQ(noms(f.oconstEOD), QStringList{"PARTIEL"});
    EXPECT_EQ(f.oconstEOD.displayedObjects().first()->valueForKey("vaeJury").toDate(), QDate(2025, 6, 12));
    // A name typed in lower case, on the family name or the name in use; every student of the year.
    f.champ("oconstTNumero")->clear();
    f.champ("oconstTNom")->setText("a");
    f.bouton("rechercheButton")->click();
    EXPECT_EQ(noms(f.oconstEOD), QStringList{"ABANDON"});
    db->exec("UPDATE PALST_INDIVIDU SET NOM_USUEL = 'AUBRY' WHERE NO_INDIVIDU = ?", {candide});
    f.bouton("rechercheButton")->click();
    EXPECT_EQ(noms(f.oconstEOD), (QStringList{"ABANDON", "CANDIDE"}));
    // Back to the candidates: the fields are emptied and the list comes back.
    f.rechercheMatrix()->cellAtRow(0, 0)->click();
    EXPECT_TRUE(f.champ("oconstTNom")->text().isEmpty());
    EXPECT_FALSE(f.bouton("rechercheButton")->isEnabled());
    EXPECT_EQ(noms(f.oconstEOD), (QStringList{"ABANDON", "CANDIDE"}));
}

TEST_F(OVaeDescriptifTest, LesListesEnCascadeEtLeurAffichage)
{
    OVaeDescriptif& f = choisirCandide();
    EXPECT_EQ(f.myPrimaryKey, idipl);
    EXPECT_EQ(f.mySemestre, 1);
    EXPECT_EQ(f.semestreMatrix()->cellAtRow(0, 1)->text(), "Semestre 2");
    // The last semester registration (the common trunk's) is the one chosen.
    EXPECT_EQ(f.etiquette("orepartTParcours")->text(), "Tronc commun");
    EXPECT_EQ(f.myParcours, s1Tronc);
    ASSERT_EQ(f.iueEOD.count(), 2);
    EXPECT_EQ(f.iueEOD.displayedObjects()[0]->valueForKey("mrueKey").toLongLong(), mrueUe1);
    // The general track's unit is marked, the common trunk's is not.
    ui::TableView* ues = f.table("iueTBV");
    const int colonne = 1;
    ASSERT_EQ(ues->tableColumns()[colonne].identifier, "imrueParcours");
    EXPECT_EQ(ues->appearanceForCell(0, colonne).text, "*");
    EXPECT_EQ(ues->appearanceForCell(1, colonne).text, "");
    EXPECT_EQ(f.iecEOD.count(), 0);
    // An element à la carte registered in place of the unit's element comes after its own.
    const qlonglong ec9 = db->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC9"}}).toLongLong();
    const qlonglong mrec9 = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue2}, {"mecKey", ec9}, {"fannKey", an}}).toLongLong();
    db->insertRow("VrelInscriptionEcCarte", {{"idiplNumero", idipl}, {"mrecKey", mrec9}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1}});
    db->insertRow("VrelInscriptionEcRemplace", {{"idiplNumero", idipl}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"mrecKey", mrec}, {"mrecKeyNew", mrec9},
                                                {"imrecSemestre", 1}});
    ues->selectRow(0, false);
    ASSERT_EQ(f.iecEOD.count(), 2);
    EXPECT_EQ(f.iecEOD.displayedObjects()[0]->valueForKey("mrecKey").toLongLong(), mrec);
    EXPECT_EQ(f.iecEOD.displayedObjects()[1]->valueForKey("mrecKey").toLongLong(), mrec9);
    EXPECT_EQ(f.table("iecTBV")->tableModel()->textAt(1, 0), "EC9");
    // Semester 2: no semester registration there, the track label empties.
    f.semestreMatrix()->cellAtRow(0, 1)->click();
    EXPECT_EQ(f.mySemestre, 2);
    EXPECT_TRUE(f.etiquette("orepartTParcours")->text().isEmpty());
    EXPECT_EQ(f.iueEOD.count(), 0);
    // The candidate who gave up is drawn on blue, unless selected.
    ui::TableView* candidats = f.table("oconstTBV");
    EXPECT_EQ(candidats->appearanceForCell(0, 0).backgroundColor, QColor(Qt::blue));
    EXPECT_NE(candidats->appearanceForCell(1, 0).backgroundColor, QColor(Qt::blue));
}

TEST_F(OVaeDescriptifTest, ChaqueNiveauVerifieAvantDEcrire)
{
    OVaeDescriptif& f = choisirCandide();
    f.table("iueTBV")->selectRow(0, false);
    f.table("iecTBV")->selectRow(0, false);
    struct Cas {
        const char* bouton;
        const char* combo;
        const char* champ;
        const char* code;
        const char* note;
        QString refus;
    };
    const Cas cas[] = {
        {"iueDPlusButton", "dispenseUeCB", "iueTNote", "4", "", "Pas de Note saisie !"},
        {"iecDPlusButton", "dispenseEcCB", "iecTNote", "2", "12", "Valeur de Dispense non utilisable par ce module !"},
        {"isemDPlusButton", "dispenseSemCB", "isemTNote", "9", "", "Valeur de Dispense non utilisable par ce module !"},
        {"iueDPlusButton", "dispenseUeCB", "iueTNote", "13", "21", "La Note doit etre comprise entre 0 et 20 !"},
        {"iecDPlusButton", "dispenseEcCB", "iecTNote", "13", "-3", "La Note doit etre comprise entre 0 et 20 !"},
        {"ietuDPlusButton", "dispenseEtuCB", "ietuTNote", "1", "12", "Valeur de Dispense non utilisable par ce module !"},
        {"ietuDPlusButton", "dispenseEtuCB", "ietuTNote", "4", "", "Pas de Note saisie !"},
        {"ietuDPlusButton", "dispenseEtuCB", "ietuTNote", "13", "20,5", "La Note doit etre comprise entre 0 et 20 !"},
    };
    for (const auto& c : cas) {
        for (const char* champ : {"ietuTNote", "isemTNote", "iueTNote", "iecTNote"})
            f.champ(champ)->clear();
        choisirCode(f, c.combo, c.code);
        f.champ(c.champ)->setText(QString::fromLatin1(c.note));
        alerts.expect("IMPOSSIBLE...", c.refus);
        f.bouton(c.bouton)->click();
        alerts.verify();
    }
    // A mark too long for any of the four fields stops a setting at another level.
    f.champ("iecTNote")->setText("12345,5");
    choisirCode(f, "dispenseUeCB", "13");
    alerts.expect("Attention...");
    f.bouton("iueDPlusButton")->click();
    alerts.verify();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IMRUE_DISPENSE IS NOT NULL AND IMRUE_DISPENSE <> 0").toInt(), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IMREC_DISPENSE IS NOT NULL AND IMREC_DISPENSE <> 0").toInt(), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM VREL_INSCRIPTION_ETUDIANT WHERE IETUD_DISPENSE IS NOT NULL").toInt(), 0);
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(OVaeDescriptifTest, LesCodesCourantsQuiBloquentEtLeCode20)
{
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_DISPENSE = 3 WHERE MRUE_KEY = ?", {mrueUe1});
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_DISPENSE = 20 WHERE MRUE_KEY = ?", {mrueTronc});
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_DISPENSE = 1 WHERE MRSEM_KEY = ?", {mrsTronc});
    OVaeDescriptif& f = choisirCandide();
    ui::TableView* ues = f.table("iueTBV");
    ues->selectRow(0, false);
    alerts.expect("IMPOSSIBLE...", "Situation Etudiant conflictuelle !");
    f.bouton("iueDMoinsButton")->click();
    choisirCode(f, "dispenseUeCB", "5");
    alerts.expect("IMPOSSIBLE...", "Situation Etudiant conflictuelle !");
    f.bouton("iueDPlusButton")->click();
    alerts.expect("IMPOSSIBLE...", "Etudiant Reoriente !");
    f.bouton("isemDMoinsButton")->click();
    alerts.verify();
    // Code 20 blocks nothing here, and may be set.
    ues->selectRow(1, false);
    choisirCode(f, "dispenseUeCB", "20");
    confirmer("Dispenser l'U.E. de l'etudiant CANDIDE Marie (61001) avec le code 20");
    f.bouton("iueDPlusButton")->click();
    verifierConfirmation();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueTronc), "20");
}

TEST_F(OVaeDescriptifTest, LaConfirmationNonNEcritRienEtOuiEcritLaNoteAvecSesDecimales)
{
    OVaeDescriptif& f = choisirCandide();
    ui::TableView* ues = f.table("iueTBV");
    ues->selectRow(1, false);
    choisirCode(f, "dispenseUeCB", "13");
    f.champ("iueTNote")->setText("12,5");
    confirmer("Dispenser l'U.E. de l'etudiant CANDIDE Marie (61001) avec le code 13", AlertAnswer::Alternate);
    f.bouton("iueDPlusButton")->click();
    verifierConfirmation();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueTronc), "-");
    EXPECT_TRUE(audits().isEmpty());

    confirmer("Dispenser l'U.E.");
    f.bouton("iueDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueTronc), "13");
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_SESSION1", "MRUE_KEY", mrueTronc), "12.5");
    ASSERT_EQ(audits().size(), 1);
    EXPECT_EQ(audits()[0], (QVariantList{"DISPENSER", "VREL_INSCRIPTION_UE", QStringLiteral("%1-%2").arg(idipl).arg(mrueTronc)}));
    // The broadcast came back: the list shows the new code, the same unit still chosen.
    EXPECT_EQ(f.iueEOD.selectedObject()->valueForKey("mrueKey").toLongLong(), mrueTronc);
    EXPECT_EQ(f.iueEOD.selectedObject()->valueForKey("imrueDispense").toInt(), 13);
    EXPECT_EQ(ControlHelpers::recupererValeur(0, f.combo("dispenseUeCB")), "13");

    // Removing asks too; the mark typed goes with it.
    f.champ("iueTNote")->clear();
    confirmer("Retirer la dispense (code 13) l'U.E. de l'etudiant CANDIDE Marie (61001)");
    f.bouton("iueDMoinsButton")->click();
    verifierConfirmation();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueTronc), "0");
}

TEST_F(OVaeDescriptifTest, LesQuatreNiveauxEcrivent)
{
    OVaeDescriptif& f = choisirCandide();
    // Semester (the common trunk's), with its obtention text.
    choisirCode(f, "dispenseSemCB", "13");
    f.champ("isemTNote")->setText("11.25");
    confirmer("Dispenser le Semestre");
    f.bouton("isemDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_SEMESTRE", "IMRSEM_SESSION1", "MRSEM_KEY", mrsTronc), "11.25");
    EXPECT_EQ(valeur("SELECT IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE WHERE MRSEM_KEY = ? AND IDIPL_NUMERO = ?", {mrsTronc, idipl}).toString(), "VAE");
    // Element.
    f.table("iueTBV")->selectRow(0, false);
    f.table("iecTBV")->selectRow(0, false);
    choisirCode(f, "dispenseEcCB", "5");
    confirmer("Dispenser l'E.C.");
    f.bouton("iecDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_EC", "IMREC_DISPENSE", "MREC_KEY", mrec), "5");
    EXPECT_EQ(f.iecEOD.selectedObject()->valueForKey("imrecDispense").toInt(), 5);
    // Diploma: code, mention AB (key 2) and mark; the registration list shows it.
    choisirCode(f, "dispenseEtuCB", "13");
    f.combo("mentionEtuCB")->setCurrentIndex(1);
    f.champ("ietuTNote")->setText("14,75");
    confirmer("Dispenser le Diplome de l'etudiant CANDIDE Marie (61001) avec le code 13");
    f.bouton("ietuDPlusButton")->click();
    verifierConfirmation();
    const auto r = db->rows("SELECT IETUD_DISPENSE, IETUD_MENTION1, IETUD_MOYENNE1 FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {idipl});
    EXPECT_EQ(r[0][0].toInt(), 13);
    EXPECT_EQ(r[0][1].toInt(), 2);
    EXPECT_DOUBLE_EQ(r[0][2].toDouble(), 14.75);
    EXPECT_EQ(f.orepartEOD.selectedObject()->valueForKey("resCode").toString(), "13");
    EXPECT_EQ(ControlHelpers::recupererValeur(0, f.combo("mentionEtuCB")), "AB");
    EXPECT_EQ(audits().last(), (QVariantList{"DISPENSER", "VREL_INSCRIPTION_ETUDIANT", QString::number(idipl)}));
    EXPECT_EQ(audits().size(), 3);
}

TEST_F(OVaeDescriptifTest, RienSousLeJuryDUnAutreLogin)
{
    db->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", an}, {"dlogKey", faculty.autreAgent},
                                    {"blokClient", "mmartin"}, {"blokDebut", QDateTime(QDate(2025, 6, 20), QTime(9, 30))}});
    OVaeDescriptif& f = choisirCandide();
    f.table("iueTBV")->selectRow(0, false);
    choisirCode(f, "dispenseUeCB", "13");
    f.champ("iueTNote")->setText("12");
    confirmer("Dispenser l'U.E.");
    alerts.expect("ERREUR...", "Deliberation en cours : P.V. tenu par mmartin depuis le 20/06/2025 09:30 !");
    f.bouton("iueDPlusButton")->click();
    alerts.verify();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueUe1), "-");
    EXPECT_TRUE(audits().isEmpty());
    // His own minutes do not stop him.
    db->exec("UPDATE VREL_BILAN_LOCK SET DLOG_KEY = ?", {faculty.agent});
    confirmer("Dispenser l'U.E.");
    f.bouton("iueDPlusButton")->click();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueUe1), "13");
}

TEST_F(OVaeDescriptifTest, SansLeDroitVaeRienNEstEcrit)
{
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_MORVA_VAE'");
    start();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour V.A.E. !");
    app->loadOutils(801);
    alerts.verify();
    // The window reached another way still asks the right when it writes.
    OVaeDescriptif& f = fenetre();
    f.afficher(0);
    f.table("oconstTBV")->selectRow(1, false);
    f.table("orepartTBV")->selectRow(0, false);
    f.table("iueTBV")->selectRow(0, false);
    choisirCode(f, "dispenseUeCB", "5");
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour V.A.E. !");
    f.bouton("iueDPlusButton")->click();
    alerts.verify();
    EXPECT_EQ(code("VREL_INSCRIPTION_UE", "IMRUE_DISPENSE", "MRUE_KEY", mrueUe1), "-");
}

TEST_F(OVaeDescriptifTest, LAttestationEstDemandeeAvecSesCles)
{
    QList<QVariantMap>& recus = observe(OVaeDescriptif::NotificationAttestation);
    OVaeDescriptif& f = ouvrir();
    // The candidate who gave up has no result.
    f.table("oconstTBV")->selectRow(0, false);
    f.table("orepartTBV")->selectRow(0, false);
    alerts.expect("ERREUR", "Pas de Resultat connu - voir application Morva52...");
    f.bouton("attestationButton")->click();
    alerts.verify();
    EXPECT_TRUE(recus.isEmpty());

    f.table("oconstTBV")->selectRow(1, false);
    alerts.expect("IMPOSSIBLE...", "Pas d'Inscription de selectionnee !");
    f.afficherAttestation();
    f.table("orepartTBV")->selectRow(0, false);
    f.bouton("attestationButton")->click();
    ASSERT_EQ(recus.size(), 1);
    const QVariantMap attendu{{"etudNumero", 61001},  {"adrNom", "CANDIDE"},    {"adrPrenom", "Marie"}, {"idiplNumero", idipl},
                              {"dateJury", "12/06/2025"}, {"myKey", faculty.speLicenceInfo}, {"myYear", an},   {"myLevel", 1},
                              {"mySemestre", 1},      {"myMrsemKey", mrsTronc}, {"myCode", "LINF"},    {"estSemestriel", ""}};
    EXPECT_EQ(recus[0].keys(), attendu.keys());
    for (auto i = attendu.begin(); i != attendu.end(); ++i)
        EXPECT_EQ(recus[0].value(i.key()).toString(), i.value().toString()) << i.key().toStdString();
}

} // namespace
