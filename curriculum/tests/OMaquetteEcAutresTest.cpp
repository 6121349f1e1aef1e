// The other settings of an element: its free opening, the durations of its examination elements
// and its teaching languages chosen by country; the writes with their questions, audit entries
// and broadcasts, and the right that guards them.
#include "ControlHelpers.h"
#include "FenetreEcApp.h"
#include "OMaquetteEcAutres.h"
#include "VersionsEnregistrees.h"
#include "foundation/Value.h"

#include <QAbstractButton>

namespace {

// Tests of tab 4 of the element window. avantDemarrage() fills the reference tables and the
// settings of two elements; SetUp() then opens the window on INF101. The tests act through the
// controls or the tab's methods, queue the alerts they expect beforehand, then read the database,
// the audit rows and the reloaded tab.
class AutresTest : public FenetreEcTest {
public:
    void avantDemarrage() override
    {
        // IT is given no language below, which makes it the empty case of the country list. YU has
        // an end of validity in 1992 and must not be offered.
        for (auto [pays, libelle] : {std::pair{"FR", "France"}, {"GB", "Royaume-Uni"}, {"DE", "Allemagne"}, {"IT", "Italie"}})
            db->insertRow("PalstPays", {{"cPays", pays}, {"llPays", libelle}});
        db->insertRow("PalstPays", {{"cPays", "YU"}, {"llPays", "Yougoslavie"}, {"dFinVal", QDate(1992, 4, 27)}});
        // Breton sorts before French: the institution's language is not merely the first.
        for (auto [pays, langue, libelle] : {std::tuple{"FR", "FR", "Francais"}, {"FR", "BR", "Breton"}, {"GB", "GD", "Gaelique"},
                                             {"GB", "EN", "Anglais"}, {"DE", "DE", "Allemand"}}) {
            db->insertRow("PalstRepartPaysLangue", {{"cPays", pays}, {"cLangue", langue}, {"llLangue", libelle}});
            // True for the five rows listed, as language FR comes only with country FR. A further
            // country speaking FR would get its PalstRepartPaysLangue row without adding a second
            // PalstLangue row for FR.
            if (QLatin1String(langue) != QLatin1String("FR") || QLatin1String(pays) == QLatin1String("FR"))
                db->insertRow("PalstLangue", {{"cLangue", langue}, {"llLangue", libelle}, {"cPays", pays}});
        }
        for (auto [code, libelle] : {std::pair{"E1", "Ecrit"}, {"CC", "Controle continu"}, {"OR", "Oral"}})
            db->insertRow("VrelExamenElement", {{"eeltCode", code}, {"eeltLibelle", libelle}});
        auto duree = [&](qlonglong mec, int annee, const char* code, const QVariant& minutes) {
            db->insertRow("VrelExamenRepartitionElt", {{"mecKey", mec}, {"fannKey", annee}, {"eeltCode", code}, {"erelDuree", minutes}});
        };
        // INF101 has two rows in 2025, one with a null duration, and one in 2024 that the tab must
        // not list. The 2024 row and the one of INF102 also serve to show that a write touches
        // only the selected row.
        duree(e.inf101, 2025, "E1", 90);
        duree(e.inf101, 2025, "CC", QVariant());
        duree(e.inf101, 2024, "OR", 30);
        duree(e.inf102, 2025, "OR", 20);
        db->insertRow("VrelMaquetteEcLibre", {{"mecKey", e.inf102}, {"fannKey", 2025}});
        for (const char* langue : {"FR", "EN"})
            db->insertRow("VrelMaquetteEcLangues", {{"mecKey", e.inf101}, {"fannKey", 2025}, {"cLangue", langue}});
    }
    void SetUp() override
    {
        FenetreEcTest::SetUp();
        autres = dynamic_cast<OMaquetteEcAutres*>(fenetre->onglet(4));
        ASSERT_TRUE(autres);
        // The menu tag opens the window, which selects its first element. The tests rely on that
        // being INF101, so SetUp stops if it is not.
        app->toOutils()->load(103);
        ASSERT_EQ(autres->myPrimaryKey.toLongLong(), e.inf101);
    }

    // Values are read in display order, so a position in the result is also the row number in the
    // table; choisirLigne() depends on that.
    static QStringList colonne(orm::DisplayGroup* g, const char* cle)
    {
        QStringList out;
        for (const auto& r : g->displayedObjects())
            out << foundation::displayText(r->valueForKeyPath(QLatin1String(cle)));
        return out;
    }
    static QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    void choisirPays(const QString& code)
    {
        QComboBox* c = autres->oconstLangueTPays();
        // Setting the index by code does not emit activated(), which Qt reserves for a user's
        // choice. The signal is emitted by hand so that the tab reacts as it would to a click.
        ControlHelpers::selectionnerValeur(code, c);
        ASSERT_GE(c->currentIndex(), 0) << code.toStdString();
        emit c->activated(c->currentIndex());
    }
    // The same number names the display group and its table. A text that is not listed gives -1
    // and fails here; the assertion ends only this helper, not the calling test.
    void choisirLigne(int liste, const QString& texte, const char* cle)
    {
        const int row = int(colonne(autres->eod(liste), cle).indexOf(texte));
        ASSERT_GE(row, 0) << texte.toStdString();
        autres->tbv(liste)->selectRow(row, false);
    }
    // Ordered by key, so that last() is the latest entry. Several tests use the count of rows to
    // show that a refused action left none.
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    // Takes the rows of all elements and years, so a comparison before and after also reveals a
    // write to the wrong row.
    QList<QVariantList> durees() { return db->rows("SELECT EELT_CODE, FANN_KEY, EREL_DUREE FROM VREL_EXAMEN_REPARTITION_ELT ORDER BY MEC_KEY, FANN_KEY, EELT_CODE"); }
    QStringList languesEnBase()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT C_LANGUE FROM VREL_MAQUETTE_EC_LANGUES WHERE MEC_KEY = ? ORDER BY C_LANGUE", {e.inf101}))
            out << r.value(0).toString();
        return out;
    }
    QString ec(const QString& code) { return QString::number(code == "INF101" ? e.inf101 : e.inf102); }

    OMaquetteEcAutres* autres = nullptr;
};

TEST_F(AutresTest, ShowsTheElementsFreeOpeningDurationsAndLanguages)
{
    QComboBox* libre = autres->oconstTLibre();
    EXPECT_EQ(items(libre), (QStringList{"N ---> Pas d'ouverture LIBRE", "O ---> E.C. LIBRE"}));
    EXPECT_EQ(libre->currentText(), "N ---> Pas d'ouverture LIBRE");
    // Current countries only, by name.
    EXPECT_EQ(items(autres->oconstLangueTPays()),
              (QStringList{"DE ---> Allemagne", "FR ---> France", "IT ---> Italie", "GB ---> Royaume-Uni"}));

    // The year's examination elements, by code; the first one's duration is empty.
    EXPECT_EQ(colonne(autres->oconstDureeEOD(), "eeltCode"), (QStringList{"CC", "E1"}));
    // CC sorts before E1 and is selected first; its null duration shows as an empty text, not as
    // 0.
    EXPECT_EQ(autres->oconstDureeTF()->text(), "");
    choisirLigne(OMaquetteEcAutres::Durees, "E1", "eeltCode");
    EXPECT_EQ(autres->oconstDureeTF()->text(), "90");
    // Nothing selected: the field keeps what it shows.
    autres->tbv(OMaquetteEcAutres::Durees)->deselectAll();
    EXPECT_EQ(autres->oconstDureeTF()->text(), "90");

    // Languages by name, in bold; the first shows its country and itself among that country's.
    EXPECT_EQ(colonne(autres->oconstLangueEOD(), "toPalstLangue.llLangue"), (QStringList{"Anglais", "Francais"}));
    EXPECT_EQ(autres->oconstLangueTPays()->currentText(), "GB ---> Royaume-Uni");
    EXPECT_EQ(autres->oconstLangueTLangue()->currentText(), "EN ---> Anglais");
    EXPECT_TRUE(autres->tbv(OMaquetteEcAutres::Langues)->appearanceForCell(1, 0).font.bold());
    choisirLigne(OMaquetteEcAutres::Langues, "Francais", "toPalstLangue.llLangue");
    EXPECT_EQ(autres->oconstLangueTPays()->currentText(), "FR ---> France");
    EXPECT_EQ(items(autres->oconstLangueTLangue()), (QStringList{"BR ---> Breton", "FR ---> Francais"}));
    EXPECT_EQ(autres->oconstLangueTLangue()->currentText(), "FR ---> Francais");

    // A free element of the list, with its own durations and no language.
    fenetre->oconstTBV()->selectRow(1, false);
    EXPECT_EQ(autres->myPrimaryKey.toLongLong(), e.inf102);
    EXPECT_EQ(libre->currentText(), "O ---> E.C. LIBRE");
    EXPECT_EQ(colonne(autres->oconstDureeEOD(), "erelDuree"), QStringList{"20"});
    EXPECT_EQ(autres->oconstLangueEOD()->count(), 0);
}

TEST_F(AutresTest, ACountryListsItsLanguagesWithItsFirstOrTheInstitutionsPreselected)
{
    struct Cas {
        const char* pays;
        QStringList langues;
        QString choisie;
    };
    // The cases run on the same tab one after the other. IT comes after GB, so its empty list also
    // shows that the two languages of GB were cleared away.
    const QList<Cas> cas = {
        {"DE", {"DE ---> Allemand"}, "DE ---> Allemand"},
        {"GB", {"EN ---> Anglais", "GD ---> Gaelique"}, "EN ---> Anglais"},
        {"IT", {}, ""},
        // Back home: the institution's language, not the first.
        {"FR", {"BR ---> Breton", "FR ---> Francais"}, "FR ---> Francais"},
    };
    for (const Cas& c : cas) {
        choisirPays(c.pays);
        EXPECT_EQ(items(autres->oconstLangueTLangue()), c.langues) << c.pays;
        EXPECT_EQ(autres->oconstLangueTLangue()->currentText(), c.choisie) << c.pays;
    }
}

TEST_F(AutresTest, FreeOpeningIsWrittenOnlyAfterTheQuestion)
{
    ControlHelpers::selectionnerValeur("O", autres->oconstTLibre());
    // An expected alert without an answer is declined, as with "NON"; AlertAnswer::Other is the
    // confirming button. Here the question is declined, so neither the row nor the audit entry may
    // appear.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INF101 ?");
    autres->modifierConstante();
    alerts.verify();
    EXPECT_TRUE(db->rows("SELECT MEC_KEY FROM VREL_MAQUETTE_EC_LIBRE WHERE MEC_KEY = ?", {e.inf101}).isEmpty());
    EXPECT_TRUE(audits().isEmpty());

    // Opened, then closed: the row and the element's own flag follow; the broadcast reloads the tab.
    for (const char* etat : {"O", "N"}) {
        // The second pass starts from the state the first one left. O adds the row and N removes
        // it, yet both are audited as MODIFIER.
        ControlHelpers::selectionnerValeur(etat, autres->oconstTLibre());
        alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INF101 ?", ui::AlertAnswer::Other);
        autres->oconstBModifier()->click();
        alerts.verify();
        const bool ouvert = QLatin1String(etat) == QLatin1String("O");
        EXPECT_EQ(db->rows("SELECT MEC_KEY FROM VREL_MAQUETTE_EC_LIBRE WHERE MEC_KEY = ?", {e.inf101}).size(), ouvert ? 1 : 0) << etat;
        EXPECT_EQ(db->rows("SELECT MEC_LIBRE FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {e.inf101}).value(0).value(0).toString(), etat);
        EXPECT_EQ(audits().last(), (QVariantList{"MODIFIER", "VREL_MAQUETTE_EC_LIBRE", ec("INF101")}));
        EXPECT_EQ(ControlHelpers::recupererValeur(0, autres->oconstTLibre()), etat);
        EXPECT_EQ(autres->myPrimaryKey.toLongLong(), e.inf101);
    }
    EXPECT_EQ(audits().size(), 2);

    // No element listed.
    choisir(6, itemDe(6, "-"));
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    autres->modifierConstante();
    alerts.verify();
}

// Another user saved the element since the window loaded it: the opening is refused naming the
// element, nothing is written, and the window, reloaded, saves on.
TEST_F(AutresTest, FreeOpeningOfAnElementAnotherUserChangedSinceItWasLoadedIsRefused)
{
    // The direct SQL leaves the window with the object it loaded earlier. Raising MEC_VERSION is
    // what makes that copy out of date; COALESCE counts a null version as 0, so it becomes 1.
    db->exec("UPDATE VREL_MAQUETTE_EC SET MEC_LIBELLE = 'Programmation', MEC_VERSION = COALESCE(MEC_VERSION, 0) + 1 WHERE MEC_KEY = ?", {e.inf101});
    ControlHelpers::selectionnerValeur("O", autres->oconstTLibre());
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INF101 ?", ui::AlertAnswer::Other)
        .expect("ERREUR...", QString::fromUtf8("L'E.C. INF101 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                               "Rechargez puis enregistrez de nouveau."));
    autres->oconstBModifier()->click();
    alerts.verify();
    EXPECT_TRUE(db->rows("SELECT MEC_KEY FROM VREL_MAQUETTE_EC_LIBRE WHERE MEC_KEY = ?", {e.inf101}).isEmpty());
    EXPECT_EQ(db->rows("SELECT COALESCE(MEC_LIBRE, 'N') FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {e.inf101}).value(0).value(0).toString(), "N");
    EXPECT_TRUE(audits().isEmpty());
    // Shown as stored: the element as the other user left it, not opened.
    EXPECT_EQ(autres->myPrimaryKey.toLongLong(), e.inf101);
    EXPECT_EQ(fenetre->oconstEOD()->selectedObject()->valueForKey("mecLibelle").toString(), "Programmation");
    EXPECT_EQ(ControlHelpers::recupererValeur(0, autres->oconstTLibre()), "N");

    // The refusal has already reloaded the element with its new version, so the same action now
    // passes without reopening the window. The refused attempt left no audit entry, hence a single
    // one below.
    ControlHelpers::selectionnerValeur("O", autres->oconstTLibre());
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INF101 ?", ui::AlertAnswer::Other);
    autres->oconstBModifier()->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT MEC_LIBRE FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {e.inf101}).value(0).value(0).toString(), "O");
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_MAQUETTE_EC_LIBRE", ec("INF101")}}));
}

TEST_F(AutresTest, ADurationIsCheckedAndWrittenAsAnInteger)
{
    const QList<QVariantList> avant = durees();
    choisirLigne(OMaquetteEcAutres::Durees, "E1", "eeltCode");
    // attendu is invalid in two cases that are checked differently. For an empty text the stored
    // duration must become empty; for a text the model refuses, the loop only checks that no audit
    // entry was added.
    struct Cas {
        QString tape;
        QVariant attendu; // invalid: nothing written
        bool refusParLeModele = false;
    };
    // The decimals are cut, not rounded: 120.75 gives 120, and 45,5, typed with a comma, gives 45.
    // The five digits of 12345 are refused after the question has been confirmed.
    const QList<Cas> cas = {
        {"120.75", 120},
        {"45,5", 45},
        {"", QVariant()},
        {"12345", QVariant(), true},
    };
    for (const Cas& c : cas) {
        autres->oconstDureeTF()->setText(c.tape);
        alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : E1 ?", ui::AlertAnswer::Other);
        if (c.refusParLeModele)
            alerts.expect("Attention...");
        const int n = int(audits().size());
        autres->modifierConstanteDuree();
        alerts.verify();
        const auto r = db->rows("SELECT EREL_DUREE FROM VREL_EXAMEN_REPARTITION_ELT WHERE MEC_KEY = ? AND FANN_KEY = 2025 AND EELT_CODE = 'E1'",
                                {e.inf101});
        // This skips the reselection at the end of the loop as well. The refused case is the last,
        // and E1 is still selected for the question asked further down.
        if (c.refusParLeModele) {
            EXPECT_EQ(audits().size(), n) << c.tape.toStdString();
            continue;
        }
        if (c.attendu.isValid())
            EXPECT_EQ(r.value(0).value(0).toInt(), c.attendu.toInt()) << c.tape.toStdString();
        else
            EXPECT_TRUE(foundation::isEmptyValue(r.value(0).value(0))) << c.tape.toStdString();
        EXPECT_EQ(audits().last(), (QVariantList{"MODIFIER", "VREL_EXAMEN_REPARTITION_ELT", ec("INF101")}));
        // The broadcast reloaded the list: select the row again for the next case.
        choisirLigne(OMaquetteEcAutres::Durees, "E1", "eeltCode");
    }
    // The other rows, of this element in another year and of another element, are untouched.
    QList<QVariantList> apres = durees();
    // Three rows are compared: CC of 2025 and OR of 2024 for INF101, and OR of 2025 for INF102. E1
    // is left out since the cases changed it.
    for (const auto& r : avant)
        if (r.value(0) != "E1")
            EXPECT_TRUE(apres.contains(r)) << r.value(0).toString().toStdString();

    // "NON" writes nothing; no row selected is refused.
    autres->oconstDureeTF()->setText("60");
    // Declined, so the 60 in the field is not written. The second call has no selected row and is
    // refused before a question.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : E1 ?");
    autres->modifierConstanteDuree();
    autres->tbv(OMaquetteEcAutres::Durees)->deselectAll();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    autres->modifierConstanteDuree();
    alerts.verify();
    EXPECT_EQ(durees(), apres);
}

TEST_F(AutresTest, LanguagesAreAddedWithoutQuestionAndRemovedAfterOne)
{
    choisirPays("DE");
    autres->outlet<QAbstractButton>("oconstLangueBAjouter")->click();
    EXPECT_EQ(languesEnBase(), (QStringList{"DE", "EN", "FR"}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_EC_LANGUES", ec("INF101") + "-DE"}}));
    EXPECT_EQ(colonne(autres->oconstLangueEOD(), "cLangue"), (QStringList{"DE", "EN", "FR"}));
    EXPECT_EQ(autres->myPrimaryKey.toLongLong(), e.inf101);

    // The same language again: the database refuses, nothing is audited.
    choisirPays("DE");
    // The duplicate reaches the database, which refuses it, and the tab reports the error. The
    // count of one audit entry below covers this case and the country without languages.
    alerts.expect("ERREUR...");
    autres->ajouterConstanteLangue();
    alerts.verify();
    // A country without languages: nothing chosen, nothing happens.
    choisirPays("IT");
    autres->ajouterConstanteLangue();
    EXPECT_EQ(audits().size(), 1);

    choisirLigne(OMaquetteEcAutres::Langues, "Allemand", "toPalstLangue.llLangue");
    // The declined question and the confirmed one act on the same selected row. The audited key is
    // the element's key and the language code, the same form as for the addition.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : Allemand ?");
    autres->supprimerConstanteLangue();
    alerts.verify();
    EXPECT_EQ(languesEnBase(), (QStringList{"DE", "EN", "FR"}));
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : Allemand ?", ui::AlertAnswer::Other);
    autres->outlet<QAbstractButton>("oconstLangueBSupprimer")->click();
    alerts.verify();
    EXPECT_EQ(languesEnBase(), (QStringList{"EN", "FR"}));
    EXPECT_EQ(audits().last(), (QVariantList{"SUPPRIMER", "VREL_MAQUETTE_EC_LANGUES", ec("INF101") + "-DE"}));
    EXPECT_EQ(autres->myPrimaryKey.toLongLong(), e.inf101);

    // An element without languages: nothing to remove.
    fenetre->oconstTBV()->selectRow(1, false);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    autres->supprimerConstanteLangue();
    alerts.verify();
}

TEST_F(AutresTest, WithoutTheCurriculumRightNothingIsWritten)
{
    // The buttons are checked as enabled first, so that finding them disabled later can be put
    // down to the change of right.
    const char* boutons[] = {"oconstBModifier", "oconstDureeBModifier", "oconstLangueBAjouter", "oconstLangueBSupprimer"};
    for (const char* b : boutons)
        EXPECT_TRUE(autres->outlet<QAbstractButton>(b)->isEnabled()) << b;
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N'");
    // Asking for the enabled state makes the tab look at the right again: without the right the
    // buttons stay disabled although true is passed.
    autres->setTVEnabled(true);
    for (const char* b : boutons)
        EXPECT_FALSE(autres->outlet<QAbstractButton>(b)->isEnabled()) << b;

    // Every action would ask or write: none shows anything (an alert fails the test) or writes.
    const QList<QVariantList> avant = durees();
    // The methods are called directly, past the disabled buttons, so each must check the right
    // itself. The choices made are valid ones that would otherwise lead to a question or a write.
    ControlHelpers::selectionnerValeur("O", autres->oconstTLibre());
    autres->modifierConstante();
    choisirLigne(OMaquetteEcAutres::Durees, "E1", "eeltCode");
    autres->oconstDureeTF()->setText("10");
    autres->modifierConstanteDuree();
    choisirPays("DE");
    autres->ajouterConstanteLangue();
    autres->supprimerConstanteLangue();
    EXPECT_EQ(durees(), avant);
    EXPECT_EQ(languesEnBase(), (QStringList{"EN", "FR"}));
    EXPECT_TRUE(db->rows("SELECT MEC_KEY FROM VREL_MAQUETTE_EC_LIBRE WHERE MEC_KEY = ?", {e.inf101}).isEmpty());
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(AutresTest, TheFreeOpeningProcedureRefusesWhatItCannotDo)
{
    struct Cas {
        QVariant mec;
        const char* etat;
        const char* erreur;
    };
    // An unknown state and an unknown element, called without going through the window. ORA-01403
    // is Oracle's "no data found"; ORA-20311 lies in the range Oracle leaves to application
    // errors. The call returns false and the code is read from the result.
    for (const Cas& c : {Cas{e.inf101, "X", "ORA-20311"}, Cas{999999, "O", "ORA-01403"}}) {
        alerts.expect("ERREUR...");
        EXPECT_FALSE(app->superDataBus()->executerProcedure(
            "pLmdUpdMecLibre", testing_support::avecVersions(*db, "pLmdUpdMecLibre", {{"meckey", c.mec}, {"etat", c.etat}, {"fannkey", 2025}})));
        alerts.verify();
        EXPECT_EQ(app->superDataBus()->myExecutedProcResult().value("Erreur").toString(), c.erreur);
    }
    // Opening twice keeps one row.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(app->superDataBus()->executerProcedure(
            "pLmdUpdMecLibre", testing_support::avecVersions(*db, "pLmdUpdMecLibre", {{"meckey", e.inf102}, {"etat", "O"}, {"fannkey", 2025}})));
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_MAQUETTE_EC_LIBRE WHERE MEC_KEY = ?", {e.inf102}).value(0).value(0).toInt(), 1);
}

} // namespace
