// The C2I certificate window on the small faculty: the certificates' form with the model's checks,
// the new certificate selected after an add, the C2I right read again at each write, the settings
// checked and confirmed before they are written, the juries by parity, the competence tree whose
// parents must exist, and the contents of the parts chosen in the pickers.
#include "FacultyApp.h"
#include "OC2ICConstantes.h"
#include "OC2ICDescriptif.h"
#include "OGestionC2I.h"
#include "Outils.h"
#include "UtilMaquette.h"
#include "ControleurSaisie.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"
#include "ui_OC2ICConstantes.h"
#include "ui_OC2ICDescriptif.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace {

using ui::AlertAnswer;

// Fixture shared by the tests below. A test seeds rows straight into the database, opens the
// window with ouvrir(), fills the widgets as a user would, queues the alerts it expects and then
// calls the window's own methods. Results are read back from three places: the widgets, the tables
// and the audit rows. Seeding usually comes before ouvrir(), because rows inserted later stay out
// of the window until it is refreshed.
class OC2ICConstantesTest : public FacultyApp {
public:
    OC2ICConstantes* w = nullptr;

    // Starts the application and takes the window from its manager. The dynamic_cast leaves w null
    // if the manager returns another class, and the assertion then stops here before the panel is
    // touched.
    void ouvrir()
    {
        start();
        app->loadOutils(901);
        w = dynamic_cast<OC2ICConstantes*>(app->toOutils()->manager("OGestionC2I")->fenetre("OC2ICConstantes"));
        ASSERT_TRUE(w && w->oconstPanel()->isVisible());
    }
    // Inserts behind the window's back and returns the new key. The label is built from the code,
    // so "B2I" gets "Libelle B2I". No audit row comes from this path, which lets the tests compare
    // audits() with the window's writes alone.
    qlonglong certificat(const char* code)
    {
        return db->insertRow("VrelC2IEntete", {{"c2ieCode", code}, {"c2ieLibelle", QString("Libelle ") + code}}).toLongLong();
    }
    Ui::OC2ICConstantes& f() { return *w->ui(); }
    OC2ICDescriptif* d() { return w->toOC2ICDescriptif(); }
    Ui::OC2ICDescriptif& g() { return *d()->ui(); }
    // Reads the selected entity and not the code field, so text typed but not saved does not show
    // here. Gives an empty string when nothing is selected.
    QString codeChoisi() { return w->certificat() ? w->certificat()->valueForKey("c2ieCode").toString() : QString(); }
    void choisir(int ligne) { f().ocertificatTBV->selectRow(ligne, false); }
    // Takes the first column of the first row, so the query must return at least one row. A
    // COUNT(*) does so even on an empty table.
    int compter(const QString& sql, const QVariantList& b = {}) { return db->rows(sql, b).first()[0].toInt(); }
    // One "operation table" text per audit row, in key order, so that a comparison checks the
    // sequence of the writes as well as their number.
    QStringList audits()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
            out << r[0].toString() + " " + r[1].toString();
        return out;
    }
    // Only types into the form; nothing is saved until an add or a change is called. Level and
    // abbreviation are fixed valid values, so a refusal can only come from the code or the label
    // passed in.
    void remplirCertificat(const QString& code, const QString& libelle = "Libelle")
    {
        f().ocertifTCode->setText(code);
        f().ocertifTLibelle->setText(libelle);
        f().ocertifTNiveau->setText("1");
        f().ocertifTAbreviation->setText("C2i");
    }
    // The column index is the number of parts: column 2 enables parts 1 and 2 and is stored as 2.
    // The handler is called explicitly, so the test does not depend on a selection made in code
    // triggering it.
    void niveaux(int n)
    {
        d()->oconstNiveaux()->selectCellAtRow(0, n);
        d()->niveauWillChange();
    }
};

TEST_F(OC2ICConstantesTest, AnAddedCertificateIsSelectedAndTheFormKeepsTheModelsWidthsAndRequiredCode)
{
    certificat("B2I");
    certificat("D2I");
    ouvrir();
    ASSERT_EQ(w->ocertificatEOD.count(), 2);
    choisir(0);
    ASSERT_EQ(codeChoisi(), "B2I");

    // The checks bind on the list's own entity: the code is required and 20 characters long.
    remplirCertificat("");
    // Expectations are queued before the call that raises them. No confirmation is queued for the
    // three bad forms: the checks run before the user is asked anything. The lengths tried, 21 and
    // 201, are each one past the limit.
    alerts.expect("Attention...", "Le champ « Code » est obligatoire : remplissez-le !");
    w->ajouterCertificat();
    remplirCertificat(QString(21, 'X'));
    alerts.expect("Attention...", "Erreur sur la longueur du champ : Code - 20 maximum");
    w->ajouterCertificat();
    remplirCertificat("C2I", QString(201, 'L'));
    alerts.expect("Attention...", "Erreur sur la longueur du champ : Libellé - 200 maximum");
    w->ajouterCertificat();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_C2I_ENTETE"), 2);

    remplirCertificat("C2I");
    // Alternate is the answer that goes ahead with the write; Default, used further down for the
    // settings, declines it.
    alerts.expect("AJOUT", "Confirmez-vous l'ajout avec le code  : C2I ?", AlertAnswer::Alternate);
    w->ajouterCertificat();
    // B2I was selected before the add, so this shows the selection moving to the new row. The
    // window's key and the settings tab's key must both follow it, or later settings would be
    // attached to the wrong certificate.
    EXPECT_EQ(codeChoisi(), "C2I");
    const qlonglong cle = db->rows("SELECT C2IE_KEY FROM VREL_C2I_ENTETE WHERE C2IE_CODE = 'C2I'").first()[0].toLongLong();
    EXPECT_EQ(w->myPrimaryKey.toLongLong(), cle);
    EXPECT_EQ(d()->myEntete, cle);
    EXPECT_EQ(f().ocertifTLibelle->text(), "Libelle");
    // A single audit row: the three refused adds left none.
    EXPECT_EQ(audits(), QStringList{"AJOUTER VREL_C2I_ENTETE"});

    // A change names the stored code, whatever the field shows.
    f().ocertifTCode->setText("C2I-N1");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : C2I ?", AlertAnswer::Alternate);
    w->modifierCertificat();
    EXPECT_EQ(codeChoisi(), "C2I-N1");
}

TEST_F(OC2ICConstantesTest, ACertificateAnotherUserSavedSinceItWasLoadedIsRefused)
{
    const qlonglong cle = certificat("C2I");
    ouvrir();
    choisir(0);
    const auto libelle = [&] { return db->rows("SELECT C2IE_LIBELLE FROM VREL_C2I_ENTETE WHERE C2IE_KEY = ?", {cle}).first()[0].toString(); };
    // Plays the other user: the window still holds the version it loaded while the stored one
    // moves on. COALESCE is needed because NULL + 1 is NULL in SQL, so a row without a version
    // would otherwise show no change.
    db->exec("UPDATE VREL_C2I_ENTETE SET C2IE_LIBELLE = 'Autre', C2IE_VERSION = COALESCE(C2IE_VERSION, 0) + 1 WHERE C2IE_KEY = ?", {cle});
    f().ocertifTLibelle->setText("Mien");
    // The confirmation comes first and the version conflict is found only at the write, hence two
    // alerts in this order.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : C2I ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...", QString::fromUtf8("Le certificat C2I a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."));
    w->modifierCertificat();
    alerts.verify();
    EXPECT_EQ(libelle(), "Autre");
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_EQ(codeChoisi(), "C2I");
    EXPECT_EQ(f().ocertifTLibelle->text(), "Autre") << "shown as stored";

    // The refusal put "Autre" back in the field, so the change has to be typed again. This time it
    // passes, because the refusal also reloaded the row with its current version.
    f().ocertifTLibelle->setText("Mien");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : C2I ?", AlertAnswer::Alternate);
    w->modifierCertificat();
    alerts.verify();
    EXPECT_EQ(libelle(), "Mien");
    EXPECT_EQ(audits(), QStringList{"MODIFIER VREL_C2I_ENTETE"});
}

TEST_F(OC2ICConstantesTest, EveryWriteReadsTheC2IRightAgainAndAUsedCertificateIsNotDeleted)
{
    const qlonglong cle = certificat("C2I");
    // A jury attached to the certificate is enough to make it used, which is what blocks the
    // deletion below.
    db->insertRow("VrelC2IJury", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ijPariteJury", 1}, {"c2ijParite", "Impair"}});
    ouvrir();
    choisir(0);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : C2I ?", AlertAnswer::Alternate);
    // Only the title is fixed here; the message is searched for the expected reason afterwards, so
    // any text around that reason does not matter.
    alerts.expect("ERREUR...");
    w->supprimerCertificat();
    EXPECT_TRUE(alerts.seen().last().message.contains("Ce certificat est utilise par des annees")) << alerts.seen().last().message.toStdString();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_C2I_ENTETE"), 1);

    // The login taken off the list since the program started.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_C2I'");
    remplirCertificat("NOUVEAU");
    // The empty message leaves the confirmation's wording unchecked. The right is tested after the
    // user confirms, so the refusal is the second alert.
    alerts.expect("AJOUT", {}, AlertAnswer::Alternate);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour le C2I !");
    w->ajouterCertificat();
    // A valid date, so that the jury add gets past the date check and is stopped by the missing
    // right and nothing else.
    d()->ui()->juryDateTF->setText("20/01/2026");
    alerts.expect("AJOUT", {}, AlertAnswer::Alternate);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour le C2I !");
    d()->ajouterJury();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_C2I_ENTETE"), 1);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_C2I_JURY"), 1);
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(OC2ICConstantesTest, SettingsNeedACertificateAreCheckedConfirmedAndKeepTheDecimalsTyped)
{
    // Opened with no certificate at all: the tab's key is 0, and saving settings stops at once
    // with no confirmation.
    ouvrir();
    ASSERT_EQ(d()->myEntete, 0);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la selection !");
    d()->validerConstantes();

    const qlonglong cle = certificat("C2I");
    // The certificate was inserted after the window opened, so the list is reloaded by table name.
    // The only row then becomes the selected one and its key reaches the settings tab.
    w->rafraichirElements("VREL_C2I_ENTETE");
    ASSERT_EQ(d()->myEntete, cle);
    // The reset form: nothing for the year, all parts disabled.
    EXPECT_EQ(g().obtentionN1TF->text(), "0.00");
    EXPECT_FALSE(g().obtentionN1TF->isEnabled());
    EXPECT_FALSE(g().ajouterN1Button->isEnabled());

    niveaux(2);
    EXPECT_TRUE(g().obtentionN2TF->isEnabled());
    EXPECT_FALSE(g().obtentionN3TF->isEnabled());
    g().contrainteN1Button->setChecked(true);
    g().obtentionN1TF->setText("12,5");
    g().obtentionN2TF->setText("10");
    g().obtentionN3TF->setText("99"); // a part the count leaves out is neither read nor sent
    g().moyenneTF->setText("10.25");

    struct Cas {
        const char* champ;
        const char* texte;
        const char* message;
    };
    // Each case spoils one field while the others stay valid. 21 and -2 fall outside 0 to 20;
    // "1e1" would read as 10 in a float parser but exponents are refused; "12,555" has one decimal
    // too many. The message repeats the text exactly as typed.
    for (const Cas& k : {Cas{"obtentionN2TF", "21", "Note d'obtention du niveau 2 incorrecte : 21 (de 0 à 20)"},
                         Cas{"obtentionN1TF", "1e1", "Note d'obtention du niveau 1 incorrecte : 1e1 (de 0 à 20)"},
                         Cas{"obtentionN1TF", "12,555", "Note d'obtention du niveau 1 incorrecte : 12,555 (de 0 à 20)"},
                         Cas{"moyenneTF", "-2", "Moyenne d'obtention incorrecte : -2 (de 0 à 20)"}}) {
        // Fields are found by their object name, so renaming one in the form breaks this lookup at
        // run time and not at compile time.
        auto* champ = d()->view()->findChild<QLineEdit*>(k.champ);
        const QString avant = champ->text();
        champ->setText(k.texte);
        alerts.expect("Attention...", k.message);
        d()->validerConstantes();
        // Put back so that the next case meets only its own error, and so that the valid save
        // below starts from the grades typed earlier.
        champ->setText(avant);
    }
    // Valid settings but a declined confirmation: no row may be created.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification des constantes de l'année ?", AlertAnswer::Default);
    d()->validerConstantes();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_C2I_CONSTANTES"), 0);

    alerts.expect("MODIFICATION", {}, AlertAnswer::Alternate);
    d()->validerConstantes();
    const auto r = db->rows("SELECT C2IC_NB_NIVEAU, C2IC_NIVEAU1_CONTRAINTE, C2IC_NIVEAU1_OBTENTION, C2IC_NIVEAU2_OBTENTION, "
                            "C2IC_NIVEAU3_OBTENTION, C2IC_MOYENNE_OBTENTION FROM VREL_C2I_CONSTANTES");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toInt(), 2);
    EXPECT_EQ(r[0][1].toInt(), 1);
    EXPECT_DOUBLE_EQ(r[0][2].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(r[0][3].toDouble(), 10.0);
    // 99 was typed for part 3, yet the column is empty because only two parts count. Had it been
    // read, it would have been refused as above 20.
    EXPECT_TRUE(foundation::isEmptyValue(r[0][4]));
    EXPECT_DOUBLE_EQ(r[0][5].toDouble(), 10.25);
    EXPECT_EQ(audits(), QStringList{"MODIFIER VREL_C2I_CONSTANTES"});
    // Shown again from the database, part 3 reset.
    EXPECT_EQ(g().obtentionN1TF->text(), "12.5");
    EXPECT_EQ(g().obtentionN3TF->text(), "0.00");
}

TEST_F(OC2ICConstantesTest, JuriesAreTypedAsDatesAndListedOddFirst)
{
    certificat("C2I");
    ouvrir();
    choisir(0);
    struct Jury {
        const char* date;
        int colonne; // 0 odd, 1 even
    };
    // Entered out of order on purpose, so that the expected list can only come from sorting: odd
    // juries first, then by date within each parity. By date alone, 15/02 Pair would stand second
    // instead of third.
    for (const Jury& j : {Jury{"30/06/2026", 1}, Jury{"20/01/2026", 0}, Jury{"15/02/2026", 1}, Jury{"10/06/2026", 0}}) {
        g().juryDateTF->setText(j.date);
        d()->oconstParite()->selectCellAtRow(0, j.colonne);
        alerts.expect("AJOUT", QStringLiteral("Confirmez-vous l'ajout avec la date  : %1 ?").arg(j.date), AlertAnswer::Alternate);
        d()->ajouterJury();
    }
    QStringList liste;
    for (const auto& r : d()->ojuryEOD.displayedObjects())
        liste << r->valueForKey("c2ijDateJury").toDate().toString("dd/MM") + " " + r->valueForKey("c2ijParite").toString();
    EXPECT_EQ(liste, (QStringList{"20/01 Impair", "10/06 Impair", "15/02 Pair", "30/06 Pair"}));

    // The format is right but the day does not exist. The check must refuse it and not roll it
    // over into March, and it does so before any confirmation.
    g().juryDateTF->setText("31/02/2026");
    alerts.expect("Attention...", "Date incorrecte : 31/02/2026 (jj/mm/aaaa)");
    d()->ajouterJury();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_C2I_JURY"), 4);

    // A change names the stored date and keeps the row's position.
    g().ojuryTBV->selectRow(2, false);
    EXPECT_EQ(g().juryDateTF->text(), "15/02/2026");
    g().juryDateTF->setText("16/02/2026");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 15/02/2026 ?", AlertAnswer::Alternate);
    d()->modifierJury();
    EXPECT_EQ(g().ojuryTBV->selectedRow(), 2);
    EXPECT_EQ(g().juryDateTF->text(), "16/02/2026");
    // By date alone the rows are 20/01, 16/02, 10/06 and 30/06, so index 1 is the changed jury:
    // its parity survived the change of date.
    EXPECT_EQ(db->rows("SELECT C2IJ_PARITE FROM VREL_C2I_JURY WHERE C2IJ_DATE_JURY IS NOT NULL ORDER BY C2IJ_DATE_JURY").at(1).at(0).toString(), "Pair");
}

TEST_F(OC2ICConstantesTest, TheTreeNeedsExistingParentsAndThePartsTakeWhatThePickersChoose)
{
    const qlonglong cle = certificat("C2I");
    const qlonglong ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "EC-C2I"}, {"mecLibelle", "Informatique"}}).toLongLong();
    const qlonglong autreEc = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "EC-WEB"}, {"mecLibelle", "Web"}}).toLongLong();
    ouvrir();
    choisir(0);
    niveaux(3);

    // Fills the form and queues the confirmation before adding. The type is not set here: it is
    // whatever the combo box holds, which is why the index is changed between the two calls.
    auto ajouter = [&](const char* code, const char* pere, const char* descriptif = "") {
        g().ocompTCode->setText(code);
        g().ocompTPere->setText(pere);
        g().ocompTLibelle->setText(QString("Competence ") + code);
        g().ocompTDescriptif->setPlainText(descriptif);
        alerts.expect("AJOUT", QStringLiteral("Confirmez-vous l'ajout avec le code  : %1 ?").arg(code), AlertAnswer::Alternate);
        d()->ajouterCompetence();
    };
    // D1 does not exist yet, so the child is refused before any confirmation. The same child goes
    // in once its parent has been added.
    g().ocompTCode->setText("D1.1");
    g().ocompTPere->setText("D1");
    alerts.expect("Attention...", "Le père D1 n'est pas une compétence du certificat !");
    d()->ajouterCompetence();
    ajouter("D1", "");
    g().ocompPBType->setCurrentIndex(1);
    ajouter("D1.1", "D1", "Savoir chercher");
    EXPECT_EQ(d()->ocompetencesEOD.count(), 2);
    const auto r = db->rows("SELECT C2IO_CODE, C2IO_TYPE, C2IO_PERE, C2IO_DESCRIPTIF FROM VREL_C2I_COMPETENCE ORDER BY C2IO_CODE");
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(foundation::isEmptyValue(r[0][3])) << r[0][3].toString().toStdString();
    EXPECT_EQ(r[1][1].toString(), "P");
    EXPECT_EQ(r[1][2].toString(), "D1");
    EXPECT_EQ(r[1][3].toString(), "Savoir chercher");

    // Without a certificate shown nothing opens; two ECs chosen after one press of part 2's button
    // both go to part 2.
    d()->selectionnerEOD(0);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la selection !");
    d()->ajouterRepartitionEc(2);
    d()->selectionnerEOD(cle);
    d()->ajouterRepartitionEc(2);
    // Stands in for the EC picker by posting its notification, with the picker as sender and the
    // chosen EC's key. The part number is not in the message: it was set when part 2's list was
    // opened.
    for (qlonglong choisi : {ec, autreEc})
        foundation::NotificationCenter::defaultCenter().post("ecIsSelected", d()->toUtilMaquetteEc(), {{"Key", choisi}});
    ASSERT_EQ(d()->oconstN(2)->count(), 2);
    EXPECT_EQ(d()->oconstN(2)->displayedObjects().first()->valueForKeyPath("toVrelMaquetteEc.mecCode").toString(), "EC-C2I");
    EXPECT_EQ(d()->oconstN(1)->count(), 0);

    // The pick list of the certificate's competences, confirmed on its first row.
    d()->ajouterRepartitionCompetence(3);
    // Type "P" sorts ahead of "T", so the first row is D1.1 and not its parent D1. Closing the
    // pick list is what confirms the choice.
    d()->toUtilC2ICompetences()->tbv()->selectRow(0, false);
    d()->toUtilC2ICompetences()->fermerWindow(nullptr);
    ASSERT_EQ(d()->ocompN(3)->count(), 1);
    EXPECT_EQ(d()->ocompN(3)->displayedObjects().first()->valueForKeyPath("toVrelC2ICompetence.c2ioCode").toString(), "D1.1");
    // The audit names carry the part as a suffix, _N2 or _N3, although the links of all parts are
    // kept in one table per kind.
    EXPECT_EQ(audits(), (QStringList{"AJOUTER VREL_C2I_COMPETENCE", "AJOUTER VREL_C2I_COMPETENCE", "AJOUTER VREL_C2I_REPART_EC_N2",
                                     "AJOUTER VREL_C2I_REPART_EC_N2", "AJOUTER VREL_C2I_REPART_COMPETENCE_N3"}));

    // A new code shows in the part's list at once, and the child follows its parent's.
    g().ocompetencesTBV->selectRow(1, false);
    ASSERT_EQ(g().ocompTCode->text(), "D1");
    g().ocompTCode->setText("D2");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : D1 ?", AlertAnswer::Alternate);
    d()->modifierCompetence();
    // The child has to be selected again for its fields to be filled; its parent then reads D2,
    // although only the parent's own row was edited.
    g().ocompetencesTBV->selectRow(0, false);
    ASSERT_EQ(g().ocompTCode->text(), "D1.1");
    EXPECT_EQ(g().ocompTPere->text(), "D2");
    g().ocompTCode->setText("D2.1");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : D1.1 ?", AlertAnswer::Alternate);
    d()->modifierCompetence();
    // The part's list reads the code through the link to the competence, so it must show D2.1
    // without being opened again.
    EXPECT_EQ(d()->ocompN(3)->displayedObjects().first()->valueForKeyPath("toVrelC2ICompetence.c2ioCode").toString(), "D2.1");

    // A competence a part uses is kept, with the procedure's reason.
    g().ocompetencesTBV->selectRow(0, false); // "P" sorts before "T"
    // D2.1 is still attached to part 3. The user confirms first, then the database refuses, and
    // both competences remain.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : D2.1 ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    d()->supprimerCompetence();
    EXPECT_TRUE(alerts.seen().last().message.contains("Cette competence est attachee a un niveau : suppression impossible"))
        << alerts.seen().last().message.toStdString();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_C2I_COMPETENCE"), 2);

    // Detached from the parts.
    g().ocompN3TBV->selectRow(0, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : D2.1 ?", AlertAnswer::Alternate);
    d()->supprimerRepartitionCompetence(3);
    g().oconstN2TBV->selectRow(0, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : EC-C2I ?", AlertAnswer::Alternate);
    d()->supprimerRepartitionEc(2);
    EXPECT_EQ(d()->oconstN(2)->displayedObjects().first()->valueForKeyPath("toVrelMaquetteEc.mecCode").toString(), "EC-WEB");
    EXPECT_EQ(d()->ocompN(3)->count(), 0);
    EXPECT_EQ(d()->oconstN(2)->count(), 1);
    // Part 1 never received an EC: with nothing to remove, the alert comes in place of a
    // confirmation.
    alerts.expect("Attention...", "Il n'y a pas d'E.C. dans la SELECTION !");
    d()->supprimerRepartitionEc(1);
}

// Each save of the settings tab, once another user has saved its row since the tab loaded it: refused
// with its text, nothing written, the row shown as stored; saved again, it goes through.
TEST_F(OC2ICConstantesTest, TheSettingsTabsRowsAnotherUserSavedSinceTheyWereLoadedAreRefused)
{
    const qlonglong cle = certificat("C2I");
    db->insertRow("VrelC2IConstantes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2icType", 0}, {"c2icNbNiveau", 1}, {"c2icNiveau1Contrainte", 0},
                                        {"c2icNiveau1Obtention", 10}, {"c2icMoyenneObtention", 10}});
    db->insertRow("VrelC2IJury", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ijPariteJury", 1}, {"c2ijParite", "Impair"}, {"c2ijDateJury", QDate(2026, 2, 15)}});
    QList<qlonglong> competences;
    // Two competences are linked to part 1, and two ECs below, because the other user removes one
    // link: the second must remain to be shown after the refusal and removed by the repeated save.
    for (const char* code : {"D1", "D2"}) {
        competences << db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ioCode", code}, {"c2ioLibelle", "Culture"}, {"c2ioType", "T"}})
                           .toLongLong();
        db->insertRow("VrelC2IRepartCompetence", {{"c2ioKey", competences.last()}, {"fannKey", 2025}, {"c2ircNiveau", 1}, {"c2ieKey", cle}});
    }
    QList<qlonglong> ecs;
    for (const char* code : {"EC-C2I", "EC-WEB"}) {
        ecs << db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", code}, {"mecLibelle", code}}).toLongLong();
        db->insertRow("VrelC2IRepartEc", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ireNiveau", 1}, {"mecKey", ecs.last()}});
    }
    ouvrir();
    choisir(0);
    // Joins the first column of every row with spaces, so "Mienne Culture" is the labels of D1 and
    // D2 in code order, and an empty string means that no row is left.
    auto texte = [this](const QString& sql) {
        QStringList out;
        for (const auto& r : db->rows(sql))
            out << foundation::displayText(r[0]);
        return out.join(" ");
    };
    auto codes = [](orm::DisplayGroup* g, const char* chemin) {
        QStringList out;
        for (const auto& r : g->displayedObjects())
            out << r->valueForKeyPath(chemin).toString();
        return out.join(" ");
    };
    const QString suite = QString::fromUtf8(" par un autre utilisateur depuis son chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau.");
    // One save to be refused and then repeated. The edit is a function because it runs twice, and
    // the shown value is one too, so that it is read after the refusal and not when the table is
    // built.
    struct Cas {
        const char* quoi;
        QString autre;                     // the other user's save
        QVariantList valeurs;
        QString titre, confirmation;       // the confirmation of the first save
        std::function<void()> enregistrer; // the row chosen, the change typed and saved
        QString refus;
        QString stocke;                    // what is stored
        std::function<QString()> montre;   // what the tab shows of it
        QString montreApres, enregistre;   // shown after the refusal, stored after the save that goes through
    };
    const Cas cas[] = {
        {"settings", "UPDATE VREL_C2I_CONSTANTES SET C2IC_MOYENNE_OBTENTION = 12.5, C2IC_VERSION = COALESCE(C2IC_VERSION, 0) + 1", {},
         "MODIFICATION", QString::fromUtf8("Confirmez-vous la Modification des constantes de l'année ?"),
         [&] {
             g().moyenneTF->setText("15");
             d()->validerConstantes();
         },
         QString::fromUtf8("Les constantes de l'année du certificat C2I ont été modifiées par un autre utilisateur depuis leur chargement : rien n'est "
                           "enregistré. Rechargez puis enregistrez de nouveau."),
         "SELECT C2IC_MOYENNE_OBTENTION FROM VREL_C2I_CONSTANTES", [&] { return g().moyenneTF->text(); }, "12.5", "15"},
        {"jury", "UPDATE VREL_C2I_JURY SET C2IJ_DATE_JURY = ?, C2IJ_VERSION = COALESCE(C2IJ_VERSION, 0) + 1", {QDate(2026, 2, 16)},
         "MODIFICATION", "Confirmez-vous la Modification de  : 15/02/2026 ?",
         [&] {
             // The row is chosen and the date typed inside the function, since the refusal reloads
             // the fields. The first confirmation names 15/02, the date loaded, while the refusal
             // names 16/02, the date now stored.
             g().ojuryTBV->selectRow(0, false);
             g().juryDateTF->setText("20/02/2026");
             d()->modifierJury();
         },
         "Le jury Impair du 16/02/2026 a été modifié" + suite, "SELECT C2IJ_DATE_JURY FROM VREL_C2I_JURY", [&] { return g().juryDateTF->text(); },
         "16/02/2026", "2026-02-20"},
        {"competence", "UPDATE VREL_C2I_COMPETENCE SET C2IO_LIBELLE = 'Autre', C2IO_VERSION = COALESCE(C2IO_VERSION, 0) + 1 WHERE C2IO_CODE = 'D1'", {},
         "MODIFICATION", "Confirmez-vous la Modification de  : D1 ?",
         [&] {
             g().ocompetencesTBV->selectRow(0, false);
             g().ocompTLibelle->setText("Mienne");
             d()->modifierCompetence();
         },
         QString::fromUtf8("La compétence D1 a été modifiée") + suite, "SELECT C2IO_LIBELLE FROM VREL_C2I_COMPETENCE ORDER BY C2IO_CODE",
         [&] { return g().ocompTLibelle->text(); }, "Autre", "Mienne Culture"},
        // A link is taken off by the other user: the list shows the part as it stands.
        {"EC of a part", "DELETE FROM VREL_C2I_REPART_EC WHERE MEC_KEY = ?", {ecs[0]},
         "SUPPRESSION", "Confirmez-vous la Suppression de  : EC-C2I ?",
         [&] {
             // The first call acts on EC-C2I, whose link is already gone. After the refusal row 0
             // is EC-WEB, so the second call removes that one and the table ends empty.
             g().oconstN1TBV->selectRow(0, false);
             d()->supprimerRepartitionEc(1);
         },
         QString::fromUtf8("L'E.C. EC-C2I a été retiré du niveau 1") + suite, "SELECT MEC_KEY FROM VREL_C2I_REPART_EC",
         [&] { return codes(d()->oconstN(1), "toVrelMaquetteEc.mecCode"); }, "EC-WEB", ""},
        {"competence of a part", "DELETE FROM VREL_C2I_REPART_COMPETENCE WHERE C2IO_KEY = ?", {competences[0]},
         "SUPPRESSION", "Confirmez-vous la Suppression de  : D1 ?",
         [&] {
             g().ocompN1TBV->selectRow(0, false);
             d()->supprimerRepartitionCompetence(1);
         },
         QString::fromUtf8("La compétence D1 a été retirée du niveau 1") + suite, "SELECT C2IO_KEY FROM VREL_C2I_REPART_COMPETENCE",
         [&] { return codes(d()->ocompN(1), "toVrelC2ICompetence.c2ioCode"); }, "D2", ""},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        // The other user's write comes first and the stored state is read after it, so the
        // comparison below shows that the refused save itself changed nothing.
        db->exec(k.autre, k.valeurs);
        const QString avant = texte(k.stocke);
        alerts.expect(k.titre, k.confirmation, AlertAnswer::Alternate);
        alerts.expect("ERREUR...", k.refus);
        k.enregistrer();
        // Verified separately for the refused save and the repeated one, so that an alert missing
        // from the first cannot be made up by the second.
        alerts.verify();
        EXPECT_EQ(texte(k.stocke), avant) << "nothing written";
        EXPECT_EQ(k.montre(), k.montreApres) << "shown as stored";

        // The wording is left open because it may differ from the first time: the reload can
        // change what is named, such as 16/02/2026 instead of 15/02/2026, or D2 instead of D1.
        alerts.expect(k.titre, {}, AlertAnswer::Alternate);
        k.enregistrer();
        alerts.verify();
        EXPECT_EQ(texte(k.stocke), k.enregistre);
    }
    // One audit row per case, in the order of the table, all from the repeated saves; adding or
    // moving a case changes this list.
    EXPECT_EQ(audits(), (QStringList{"MODIFIER VREL_C2I_CONSTANTES", "MODIFIER VREL_C2I_JURY", "MODIFIER VREL_C2I_COMPETENCE",
                                     "SUPPRIMER VREL_C2I_REPART_EC_N1", "SUPPRIMER VREL_C2I_REPART_COMPETENCE_N1"}));
}

TEST_F(OC2ICConstantesTest, AGridOpenFreezesTheWindowAndItsTabsAndTheRoutingReachesOnlyTheBuiltTab)
{
    certificat("C2I");
    ouvrir();
    choisir(0);
    // One part, so that part 1's button starts enabled and its freeze and release can be seen,
    // while part 2's shows that the release does not enable everything.
    niveaux(1);
    // Position 0 tells the window that a grid has opened and freezes its buttons; Position 1,
    // posted below, releases them.
    foundation::NotificationCenter::defaultCenter().post("byMatriceToConstantes", nullptr, {{"Position", 0}});
    EXPECT_FALSE(f().ajouterCertifButton->isEnabled());
    EXPECT_FALSE(g().ajouterCompButton->isEnabled());
    EXPECT_FALSE(g().ajouterN1Button->isEnabled());
    foundation::NotificationCenter::defaultCenter().post("byMatriceToConstantes", nullptr, {{"Position", 1}});
    EXPECT_TRUE(f().ajouterCertifButton->isEnabled());
    EXPECT_TRUE(g().ajouterN1Button->isEnabled());
    // Parts beyond the count stay disabled.
    EXPECT_FALSE(g().ajouterN2Button->isEnabled());
    // The tabs of marks and of competences can be chosen; the attestations and certificates
    // items are on.
    EXPECT_TRUE(w->ongletMatrix()->cellAtRow(0, 1)->isEnabled());
    EXPECT_TRUE(w->ongletMatrix()->cellAtRow(0, 2)->isEnabled());
    auto* gestion = app->toOutils()->manager("OGestionC2I");
    EXPECT_TRUE(gestion->connaitTag(901));
    EXPECT_TRUE(gestion->connaitTag(902));
    EXPECT_TRUE(gestion->connaitTag(903));

    // Closing gives the application back.
    w->oconstPanel()->close();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
}

} // namespace
