// The C2I documents on the small faculty: the head of the institution's lines, the juries of the
// year, receipts of every candidate, attestations and certificates of those who obtained it, the
// attestations with the competences held, each rendered to PDF and read back; a jury or one
// candidate narrows the rows, and one candidate asked without a number is refused.
#include "FacultyApp.h"
#include "OC2ICDocuments.h"
#include "OGestionC2I.h"
#include "Outils.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"
#include "ui_OC2ICDocuments.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using ui::AlertAnswer;

// The words of a text with any spacing between them, as pdftotext lays a page out.
bool contient(const QString& page, const QString& texte)
{
    // The words are escaped, so the parentheses of "(C2i)" stand for themselves, and joined by
    // \s+: "P D1 Competence D1" is found even when columns or line breaks part its words. The
    // match is not anchored, so "BERNARD" would also be found inside a longer word.
    QStringList parts;
    for (const QString& m : texte.split(' ', Qt::SkipEmptyParts))
        parts << QRegularExpression::escape(m);
    return page.contains(QRegularExpression(parts.join("\\s+")));
}

// SetUp writes the rows, ouvrir starts the program on its first call and opens a window, then
// choisirCertificat, cocher and signer fill it as a user would. Tests read the result from the
// window's display groups or from the PDF text answered by imprimer.
class OC2ICDocumentsTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        // The title and the name of the institution are what the first test expects back in "Le
        // Président de l'Université d'Orvanel" and "du Président". With the civil year at NON,
        // year 2025 is printed "2025 / 2026".
        parametre("VREL_UNIVERSITE_TITRE", "Le Président");
        parametre("VREL_UNIVERSITE_LIBELLE", "Université d'Orvanel");
        parametre("VREL_UNIVERSITE_VILLE", "Orvanel");
        parametre("VREL_CONSTANTE_ANNEE_CIVILE", "NON");
        // The key is kept because the juries, candidates and competences below all refer to it.
        // The second certificate, B2I, gets neither, so the tests have to choose theirs by code.
        cle = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}, {"c2ieLibelle", "Certificat informatique et internet"}, {"c2ieAbreviation", "C2i"}})
                  .toLongLong();
        db->insertRow("VrelC2IEntete", {{"c2ieCode", "B2I"}, {"c2ieLibelle", "Brevet"}});
        // June is inserted first, yet the jury list is expected to show January first: the order
        // tested is not the order of insertion.
        for (const auto& [date, parite] : QList<QPair<QDate, int>>{{juin, 0}, {janvier, 1}})
            db->insertRow("VrelC2IJury", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ijDateJury", date}, {"c2ijPariteJury", parite},
                                          {"c2ijParite", parite ? "Impair" : "Pair"}});
        // Paul obtained the certificate with the June jury, Zoé did not with the January one. The
        // two differ by result and by jury, so each filter has a row to keep and one to drop.
        etudiant(851, "MARTIN", "Paul", true, juin);
        etudiant(852, "BERNARD", "Zoé", false, janvier);
        // Anne Dupont is a candidate from outside: she has a person key and no student number. Her
        // key is kept for the test that asks for one person by number.
        const qlonglong dupont = db->insertRow("PalstPersonne", {{"persLibelle", "DUPONT"}, {"persLc", "Anne"}, {"persType", "MME"}}).toLongLong();
        persDupont = dupont;
        db->insertRow("VrelInscriptionC2IExternes",
                      {{"c2ieKey", cle}, {"fannKey", 2025}, {"persId", dupont}, {"ic2ixEtat", 1}, {"ic2ixResultat", "OBTIENT"}, {"ic2ixDateJury", juin}});
        // D2 goes in before D1 so that the sorted print cannot owe its order to insertion. Both
        // are held by 851 ("O") and refused to 852 ("N").
        for (const char* code : {"D2", "D1"}) {
            const qlonglong c = db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ioCode", code}, {"c2ioType", "P"},
                                                                    {"c2ioLibelle", QString("Competence ") + code}})
                                    .toLongLong();
            db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", c}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
            db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 852}, {"c2ioKey", c}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
        }
    }
    void parametre(const QString& key, const QString& value)
    {
        // Deleting first leaves one row for the key, whether or not the base fixture had already
        // set it.
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {key});
        db->insertRow("Parametres", {{"paramKey", key}, {"paramValue", value}});
    }
    void etudiant(int numero, const char* nom, const char* prenom, bool obtenu, const QDate& jury)
    {
        // The registration of the year is inserted first because the number it generates,
        // idiplNumero, links the certificate row to it.
        const qlonglong idipl =
            db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", 2025}, {"adrNom", nom}, {"adrPrenom", QString::fromUtf8(prenom)}})
                .toLongLong();
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", cle}, {"fannKey", 2025}, {"etudNumero", numero}, {"idiplNumero", idipl}, {"ic2iEtat", obtenu ? 1 : 0},
                                             {"ic2iResultat", obtenu ? "OBTIENT" : "NON OBTENU"}, {"ic2iDateJury", jury}});
    }
    // The program's own templates.
    void demarrer()
    {
        // The environment of the tests is kept except for its resource folders, which point into
        // the Qt resources built into the program. ASSERT_TRUE needs a function returning void,
        // which ouvrir is not, hence this separate step.
        ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get());
        env.resourceFolders = {QStringLiteral(":/resources")};
        app = std::make_unique<Superviseur>(env);
        ASSERT_TRUE(app->openAdaptor());
    }
    OC2ICDocuments* ouvrir(int tag)
    {
        // Started on the first call, after SetUp has written its rows. Later calls in the same
        // test reuse the running program, and with it what was typed in its windows.
        if (!app)
            demarrer();
        app->loadOutils(tag);
        // Tag 902 opens the attestations, any other tag the certificates. A wrong class gives null
        // and a recorded failure without stopping, so callers check the pointer before using it.
        auto* w = dynamic_cast<OC2ICDocuments*>(
            app->toOutils()->manager("OGestionC2I")->fenetre(tag == 902 ? "OC2ICAttestations" : "OC2ICCertificats"));
        EXPECT_TRUE(w && w->oconstPanel()->isVisible());
        return w;
    }
    void choisirCertificat(OC2ICDocuments* w, const QString& code)
    {
        // The position in the displayed objects serves as the table row, so it is the order shown
        // that counts, not the order fetched.
        const auto& lignes = w->ocertificatEOD.displayedObjects();
        for (int i = 0; i < lignes.size(); ++i)
            if (lignes[i]->valueForKey("c2ieCode").toString() == code)
                return w->ui()->ocertificatTBV->selectRow(i, false);
        ADD_FAILURE() << "no certificate " << code.toStdString();
    }
    static void cocher(ui::Matrix* m, int tag)
    {
        // The cell is found by its tag, not by its place in the matrix, and clicked so that the
        // window's own action runs as it would for a user.
        for (QAbstractButton* c : m->cells())
            if (ui::Matrix::tag(c) == tag)
                return c->click();
        ADD_FAILURE() << "no cell " << tag;
    }
    void signer(OC2ICDocuments* w)
    {
        // Both fields must be filled before printing: the last test gets one error for a missing
        // responsabilité and another for a missing responsable.
        w->ui()->responsabiliteField->setText("Pour le Président et par délégation");
        w->ui()->responsableField->setText("Jean Durand");
    }
    // Prints and answers the text of the document opened (empty when none).
    QString imprimer(OC2ICDocuments* w)
    {
        // The recorder has to exist before the click, since it catches the opening of the document
        // during it. A refused print leaves it empty and the answer is then an empty string.
        ui::RecordingWorkspace workspace;
        w->ui()->imprimerButton->click();
        if (workspace.opened().isEmpty())
            return {};
        QProcess text;
        // The option -layout keeps the columns of the page, which is why contient accepts any
        // spacing, and "-" sends the text to standard output.
        text.start("pdftotext", {"-layout", workspace.opened().first(), "-"});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    static QStringList noms(const orm::DisplayGroup& g, const char* autre = nullptr)
    {
        // With a second key the two values are joined by a space, as in "MARTIN D1"; without one
        // the name stands alone.
        QStringList l;
        for (const auto& r : g.displayedObjects())
            l << r->valueForKey("adrNom").toString() + (autre ? " " + r->valueForKey(autre).toString() : QString());
        return l;
    }
    bool sansPdftotext() const { return QStandardPaths::findExecutable("pdftotext").isEmpty(); }

    const QDate juin{2025, 6, 15}, janvier{2026, 1, 20};
    qlonglong cle = 0, persDupont = 0;
};

TEST_F(OC2ICDocumentsTest, TheHeadsLinesAndTheJuriesOfTheYear)
{
    auto* w = ouvrir(902);
    ASSERT_TRUE(w);
    // The main list is disabled as long as the panel is open, and comes back once it is closed
    // further down.
    EXPECT_FALSE(app->toOutils()->isTVEnabled());
    EXPECT_EQ(w->ui()->chef1Field->text(), "Le Président de l'Université d'Orvanel");
    EXPECT_EQ(w->ui()->chef2Field->text(), "du Président");
    choisirCertificat(w, "C2I-1");
    QStringList items;
    // Item 0 stands for all the juries, then come January and June. The last test relies on these
    // places when it picks index 2 for June.
    for (int i = 0; i < w->ui()->oconstTJury->count(); ++i)
        items << w->ui()->oconstTJury->itemText(i);
    EXPECT_EQ(items, (QStringList{"TOUT ---> TOUT", "20/01/2026 ---> Impair", "15/06/2025 ---> Pair"}));
    EXPECT_EQ(w->valeursNommees().value("lAnnee").toString(), "2025 / 2026");
    EXPECT_EQ(w->valeursNommees().value("leCertificat1"), "Certificat informatique et internet (C2i)");
    EXPECT_EQ(w->valeursNommees().value("leCertificat2"), w->valeursNommees().value("leCertificat1"));

    // What the user typed stays for the next opening.
    w->ui()->chef2Field->setText("de l'Université");
    // The second opening is read through the same pointer: the window outlives its closing, and
    // the line is not computed again from the parameters over what was typed.
    w->oconstPanel()->close();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
    ouvrir(902);
    EXPECT_EQ(w->ui()->chef2Field->text(), "de l'Université");

    struct Cas {
        const char* titre;
        const char* ligne;
    };
    // The expected lines match taking the second piece of a title cut at single spaces: two spaces
    // make that piece empty and leave "du ", a single word has none and gives an empty line, and
    // "Le Vice Président" keeps "Vice" alone.
    for (const Cas& c : {Cas{"Le Président", "du Président"}, Cas{"Le  Président", "du "}, Cas{"Président", ""}, Cas{"Le Vice Président", "du Vice"}})
        EXPECT_EQ(c2i::secondeLigneChef(QString::fromUtf8(c.titre)), QString::fromUtf8(c.ligne)) << c.titre;
    EXPECT_EQ(c2i::anneeImprimee(2010, true), "2010");
    EXPECT_EQ(c2i::anneeImprimee(2010, false), "2010 / 2011");
}

TEST_F(OC2ICDocumentsTest, EachDocumentPrintsItsCandidatesSortedByName)
{
    if (sansPdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    auto* w = dynamic_cast<OC2ICAttestations*>(ouvrir(902));
    ASSERT_TRUE(w);
    choisirCertificat(w, "C2I-1");
    signer(w);

    // Receipts go to every candidate, obtained or not. Students and the person from outside are
    // sorted together, though they were inserted as MARTIN, BERNARD, DUPONT.
    cocher(w->documentMatrix(), 0);
    QString page = imprimer(w);
    EXPECT_EQ(noms(w->oconstEOD0), (QStringList{"BERNARD", "DUPONT", "MARTIN"}));
    EXPECT_TRUE(contient(page, "RÉCÉPISSÉ D'INSCRIPTION")) << page.toStdString();
    EXPECT_TRUE(contient(page, "BERNARD Zoé"));
    EXPECT_TRUE(contient(page, "Certificat informatique et internet (C2i)"));
    EXPECT_TRUE(contient(page, "2025 / 2026"));
    EXPECT_TRUE(contient(page, "Jean Durand"));

    // BERNARD did not obtain the certificate and leaves both the rows and the page.
    cocher(w->documentMatrix(), 1);
    page = imprimer(w);
    EXPECT_EQ(noms(w->oconstEOD1), (QStringList{"DUPONT", "MARTIN"}));
    EXPECT_TRUE(contient(page, "ATTESTATION DE RÉUSSITE")) << page.toStdString();
    EXPECT_TRUE(contient(page, "MME DUPONT Anne"));
    EXPECT_FALSE(contient(page, "BERNARD"));

    // There is one row per competence held, so MARTIN comes twice. BERNARD's are marked "N" and
    // DUPONT has none.
    cocher(w->documentMatrix(), 2);
    page = imprimer(w);
    EXPECT_EQ(noms(w->oconstEOD2, "c2ioCode"), (QStringList{"MARTIN D1", "MARTIN D2"}));
    EXPECT_TRUE(contient(page, "ATTESTATION DE COMPÉTENCES")) << page.toStdString();
    EXPECT_TRUE(contient(page, "P D1 Competence D1"));
    // If D2 were missing, indexOf would give -1 on the right and the comparison would fail, so
    // this checks its presence as well as the order.
    EXPECT_TRUE(page.indexOf("Competence D1") < page.indexOf("Competence D2"));

    w->oconstPanel()->close();
    auto* c = dynamic_cast<OC2ICCertificats*>(ouvrir(903));
    ASSERT_TRUE(c);
    // The certificates window offers no choice of document, so nothing is ticked before printing.
    // isVisibleTo asks whether the box itself is hidden, whatever the state of the windows around
    // it.
    EXPECT_FALSE(c->ui()->documentBox->isVisibleTo(c->oconstPanel()));
    choisirCertificat(c, "C2I-1");
    signer(c);
    page = imprimer(c);
    EXPECT_EQ(noms(c->oconstEOD), (QStringList{"DUPONT", "MARTIN"}));
    EXPECT_TRUE(contient(page, "CERTIFICAT INFORMATIQUE ET INTERNET")) << page.toStdString();
    EXPECT_TRUE(contient(page, "Le Président de l'Université d'Orvanel"));
    EXPECT_TRUE(contient(page, "MARTIN Paul"));
    EXPECT_TRUE(contient(page, "15/06/2025"));
}

TEST_F(OC2ICDocumentsTest, AJuryOrOneCandidateNarrowsTheRowsAndNoNumberIsRefused)
{
    auto* w = dynamic_cast<OC2ICAttestations*>(ouvrir(902));
    ASSERT_TRUE(w);
    ui::RecordingWorkspace workspace;
    // Nothing chosen, no signatory.
    w->ui()->ocertificatTBV->deselectAll();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    w->ui()->imprimerButton->click();
    choisirCertificat(w, "C2I-1");
    alerts.expect("ERREUR", "Pas de Responsabilite a mettre sur l'Attestation...");
    w->ui()->imprimerButton->click();
    w->ui()->responsabiliteField->setText("Le Président");
    alerts.expect("ERREUR", "Pas de Responsable a mettre sur l'Attestation...");
    w->ui()->imprimerButton->click();
    signer(w);

    cocher(w->documentMatrix(), 0);
    // Index 2 is the June jury, which leaves out BERNARD, dated January. The list goes back to
    // index 0 afterwards, or the later search for 852 would still be limited to June.
    w->ui()->oconstTJury->setCurrentIndex(2);
    w->validerAction();
    EXPECT_EQ(noms(w->oconstEOD0), (QStringList{"DUPONT", "MARTIN"}));
    w->ui()->oconstTJury->setCurrentIndex(0);

    // One student or one person: a field without a number names nobody.
    struct Cas {
        int qui;
        const char* saisie;
        const char* refus;
    };
    // An empty field asks for a number, while letters, two numbers or a separator are refused with
    // the text quoted back. The wording follows the choice: student for 1, person for 2.
    for (const Cas& c : {Cas{1, "", "Saisissez le numéro de l'étudiant !"},
                         Cas{1, "abc", "Un seul numéro d'étudiant, en chiffres : « abc » n'en est pas un."},
                         Cas{1, "851 852", "Un seul numéro d'étudiant, en chiffres : « 851 852 » n'en est pas un."},
                         Cas{2, "45;46", "Un seul numéro de personne, en chiffres : « 45;46 » n'en est pas un."},
                         Cas{2, "", "Saisissez le numéro de la personne !"}}) {
        cocher(w->quiMatrix(), c.qui);
        QLineEdit* champ = c.qui == 1 ? w->ui()->oconstTNumero : w->ui()->oconstTIndividu;
        EXPECT_TRUE(champ->isEnabled());
        champ->setText(c.saisie);
        // The group still holds the rows of the June fetch. Emptied here, it shows after the
        // refusal that nothing was fetched.
        w->oconstEOD0.setObjectArray({});
        alerts.expect("IMPOSSIBLE...", QString::fromUtf8(c.refus));
        w->validerAction();
        EXPECT_TRUE(w->oconstEOD0.displayedObjects().isEmpty()) << c.qui << " " << c.saisie;
    }
    cocher(w->quiMatrix(), 1);
    EXPECT_FALSE(w->ui()->oconstTIndividu->isEnabled());
    w->ui()->oconstTNumero->setText("852");
    w->validerAction();
    EXPECT_EQ(noms(w->oconstEOD0), QStringList{"BERNARD"});
    cocher(w->quiMatrix(), 2);
    // DUPONT has no student number, so she is reached by her person key, and choosing this cell is
    // what gives access to the field.
    w->ui()->oconstTIndividu->setText(QString::number(persDupont));
    w->validerAction();
    EXPECT_EQ(noms(w->oconstEOD0), QStringList{"DUPONT"});

    // 852 obtained nothing.
    cocher(w->quiMatrix(), 1);
    w->ui()->oconstTNumero->setText("852");
    cocher(w->documentMatrix(), 1);
    // The number is valid this time, so the alert is the one for criteria without a result: the
    // candidate and the document chosen apply together.
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    w->validerAction();
}

} // namespace
