// Registration by baskets on the registration fixture: the rules that keep the unit and element
// baskets coherent, the student filter, the chains given to the procedure and what it writes, and
// the registration right checked on each student's own diploma year.
#include "OIPedagogiqueALaCarte.h"
#include "PaniersApp.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueALaCarte.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

// The registration sheet in place, keeping the names that reach it.
QStringList recus;
class FicheEcoutee : public OFenetre {
public:
    using OFenetre::OFenetre;
    void rafraichirElements(const QString& table) override { recus << table; }
};

// Opens the basket window on the application of PaniersApp and wraps its clicks into short steps,
// so that the tests go through the same buttons as a user and then read the baskets behind the
// tables.
class ALaCarteTest : public PaniersApp {
public:
    void SetUp() override
    {
        PaniersApp::SetUp();
        recus.clear();
        // The factory is replaced before the window is opened, so that the manager's sheet is the
        // listening one and the refresh names sent after a registration end up in recus.
        enregistrerFenetre(QStringLiteral("OIPedagogiqueFiche"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<FicheEcoutee>(g); });
        w = ouvrir<OIPedagogiqueALaCarte>(205, "OIPedagogiqueALaCarte");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use w without
        // checking it.
        ASSERT_TRUE(w && w->oconstPanel()->isVisible());
    }

    Ui::OIPedagogiqueALaCarte& f() { return *w->ui(); }

    // With etendre the row is added to the selection instead of replacing it.
    void choisir(ui::TableView* table, const char* cle, const QString& texte, bool etendre = false) { choisirLigne(table, cle, texte, etendre); }
    void mettreUe(const QString& code)
    {
        // Search, choose, put: the row must be in the search result and selected before the button
        // can move it into the basket.
        f().oconstUeTCode->setText(code);
        f().oconstBChercherUe->click();
        choisir(f().rechHautUeTBV, "mueCode", code);
        f().oconstBMettreUe->click();
    }
    void mettreEc(const QString& code)
    {
        f().oconstEcTCode->setText(code);
        f().oconstBChercherEc->click();
        choisir(f().rechHautEcTBV, "mecCode", code);
        f().oconstBMettreEc->click();
    }
    void retirerEc(const QString& code)
    {
        // Only the selected row of the basket is taken out, and whether it really leaves is
        // decided by the window's rules.
        choisir(f().panierHautEcTBV, "mecCode", code);
        f().oconstBRetirerEc->click();
    }
    void retirerUe(const QString& code)
    {
        choisir(f().panierHautUeTBV, "mueCode", code);
        f().oconstBRetirerUe->click();
    }
    // The students of level 1 found, those named put into the lower basket.
    void mettreEtudiants(const QStringList& noms)
    {
        f().oconstTNiveau->setText("1");
        f().oconstBChercherBas->click();
        // The first name replaces the selection left from before, the next ones extend it, so one
        // click puts the whole group in.
        for (int i = 0; i < noms.size(); ++i)
            choisir(f().rechBasTBV, "adrNom", noms[i], i > 0);
        f().oconstBMettreBas->click();
    }
    // Both lists are read from the display groups rather than the tables, in basket order.
    QStringList ues() { return colonne(w->panierHautUeEOD, "mueCode"); }
    QStringList ecs() { return colonne(w->panierHautEcEOD, "mecCode"); }
    QString n(qlonglong v) { return QString::number(v); }

    OIPedagogiqueALaCarte* w = nullptr;
};

TEST_F(ALaCarteTest, BasketsStayCoherentAsUnitsAndElementsComeAndGo)
{
    // EC-A1 is compulsory in UEA, EC-A2 optional; EC-B1, optional, is all of UEB; EC-D1 comes alone.
    struct Etape {
        const char* action;
        const char* code;
        QStringList ues, ecs;
    } etapes[] = {
        {"+UE", "UEA", {"UEA"}, {"EC-A1", "EC-A2"}},                              // a unit brings its elements
        {"+EC", "EC-D1", {"UEA"}, {"EC-A1", "EC-A2", "EC-D1"}},                   // an element alone
        {"+EC", "EC-A1", {"UEA"}, {"EC-A1", "EC-A2", "EC-D1"}},                   // already there: not twice
        {"-EC", "EC-A1", {"UEA"}, {"EC-A1", "EC-A2", "EC-D1"}},                   // compulsory, its unit is in: stays
        {"-EC", "EC-A2", {"UEA"}, {"EC-A1", "EC-D1"}},                            // optional: leaves
        {"-EC", "EC-D1", {"UEA"}, {"EC-A1"}},                                     // alone: leaves
        {"+EC", "EC-A2", {"UEA"}, {"EC-A1", "EC-A2"}},
        {"+UE", "UEB", {"UEA", "UEB"}, {"EC-A1", "EC-A2", "EC-B1"}},
        {"-EC", "EC-B1", {"UEA"}, {"EC-A1", "EC-A2"}},                            // the last of UEB: UEB leaves too
        {"+EC", "EC-D1", {"UEA"}, {"EC-A1", "EC-A2", "EC-D1"}},
        {"-UE", "UEA", {}, {"EC-D1"}},                                            // a unit takes its elements, put in alone or not
    };
    for (const Etape& e : etapes) {
        // The trace names the step, as the two comparisons below are the same for the whole
        // sequence.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(e.action, e.code).toStdString());
        const QString a = e.action;
        if (a == "+UE")
            mettreUe(e.code);
        else if (a == "-UE")
            retirerUe(e.code);
        else if (a == "+EC")
            mettreEc(e.code);
        else
            retirerEc(e.code);
        // Both baskets are checked after each step, because a step on one may change the other:
        // the last one removes UEA and takes EC-A1 and EC-A2 along, though EC-A2 had been put back
        // on its own, while EC-D1 stays.
        EXPECT_EQ(ues(), e.ues);
        EXPECT_EQ(ecs(), e.ecs);
    }
}

TEST_F(ALaCarteTest, AnElementWhoseUnitIsNotFoundInTheParityIsReported)
{
    // Column 1 of the semester matrix is the even side, held as 0 in mySemestre, the same value
    // parite gives for an even number.
    w->oconstTSemestre()->cellAtRow(0, 1)->click();
    EXPECT_EQ(w->mySemestre, 0);
    EXPECT_EQ(f().oconstTTitre->text(), "Semestre Pair");
    mettreUe("UEC");
    EXPECT_EQ(ecs(), QStringList{"EC-C1"});

    // Back to the odd semesters, the element's unit is no longer found: said, and the basket
    // decides by the element's own placement: its unit is there, the compulsory element stays.
    w->oconstTSemestre()->cellAtRow(0, 0)->click();
    EXPECT_EQ(ues(), QStringList{"UEC"}) << "a change of parity keeps the baskets";
    // The alert has to be announced before the click that raises it.
    alerts.expect("PROBLEME...", "On ne retrouve pas l'U.E. de l'E.C. EC-C1 dans ce semestre !");
    retirerEc("EC-C1");
    EXPECT_EQ(ecs(), QStringList{"EC-C1"});

    // Without its unit in the basket, it goes.
    w->panierHautUeEOD.setObjectArray({});
    alerts.expect("PROBLEME...", "On ne retrouve pas l'U.E. de l'E.C. EC-C1 dans ce semestre !");
    retirerEc("EC-C1");
    EXPECT_TRUE(ecs().isEmpty());
}

TEST_F(ALaCarteTest, SearchesNeedACriterionAndMatchPrefixesTheGradeExactly)
{
    // Both searches, units and students, refuse to run on empty fields instead of listing
    // everything.
    alerts.expect("PROBLEME...", "Il faut saisir un CRITERE !");
    f().oconstBChercherUe->click();
    alerts.expect("PROBLEME...", "Il faut saisir un CRITERE !");
    f().oconstBChercherBas->click();

    // Typed in lower case: the label search ignores case and takes the text as a beginning, so
    // both elements of UEA come and the others don't.
    f().oconstEcTLibelle->setText("element ec-a");
    f().oconstBChercherEc->click();
    EXPECT_EQ(colonne(w->rechHautEcEOD, "mecCode"), (QStringList{"EC-A1", "EC-A2"}));

    // The married name is given to a student whose usual name doesn't start with "nouv", so that
    // "nouv" finds one student by each of the two names.
    db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET ETUD_NOM_MARITAL = 'NOUVELLE' WHERE IDIPL_NUMERO = ?", {marc});
    f().oconstTNom->setText("nouv");
    f().oconstBChercherBas->click();
    EXPECT_EQ(colonne(w->rechBasEOD, "adrNom"), (QStringList{"MATHIEU", "NOUVEAU"})) << "the usual or the married name";
    // The name is cleared because the criteria add up; left in place, it would narrow the search
    // by grade and abbreviation.
    f().oconstTNom->clear();
    f().oconstTGrade->setText("l");
    f().oconstTAbrev->setText("lm");
    f().oconstBChercherBas->click();
    EXPECT_EQ(colonne(w->rechBasEOD, "adrNom"), QStringList{"MATHIEU"});
    // The abbreviation "lm" is still in its field, so the grade is the only thing that changes
    // between the two searches.
    f().oconstTGrade->setText("li");
    f().oconstBChercherBas->click();
    EXPECT_TRUE(w->rechBasEOD.displayedObjects().isEmpty()) << "a grade is not a prefix";
}

TEST_F(ALaCarteTest, TheBasketsAreSentAsChainsAndRegisteredInOneCall)
{
    // With empty baskets the refusal comes first and no confirmation is asked.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la selection !");
    f().oconstBAssocier->click();

    mettreUe("UEB");
    mettreEc("EC-M1");
    // Chloe resigned: put in, never shown nor sent.
    mettreEtudiants({"DURAND", "NOUVEAU"});
    EXPECT_EQ(colonne(w->panierBasEOD, "adrNom"), QStringList{"NOUVEAU"});

    // A unit gives two fields, its key and its semester 1, then the closing $.
    EXPECT_EQ(w->traiterpanierHautUe(), QStringLiteral("%1$1$$").arg(ins.mrueB));
    // An element gives three fields, unit key, element key and semester, so two elements make six
    // fields before the closing $. EC-M1 brings its unit's key along although that unit isn't in
    // the basket.
    EXPECT_EQ(w->traiterpanierHautEc(), QStringLiteral("%1$%2$1$%3$%4$1$$").arg(n(ins.mrueB), n(ins.mrecB1), n(ins.mrueM), n(ins.mrecM1)));
    // The students to send are passed in by the caller, which lets the window leave some of them
    // out; one student gives one key and the closing $.
    EXPECT_EQ(w->traiterPanierBas(w->panierBasEOD.displayedObjects()), QStringLiteral("%1$$").arg(nina));

    // Alternate is the answer that lets the registration go ahead; what follows checks what it
    // wrote.
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT associer les Paniers (Inscription des Etudiants) ?", AlertAnswer::Alternate);
    f().oconstBAssocier->click();
    // The unit with its element; the master's element à la carte in its own unit.
    EXPECT_EQ(lignes("SELECT MRUE_KEY, IMRUE_SEMESTRE FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?", {nina}), QStringList{n(ins.mrueB) + "|1"});
    EXPECT_EQ(lignes("SELECT MREC_KEY, MRUE_KEY FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {nina}), QStringList{n(ins.mrecB1) + "|" + n(ins.mrueB)});
    EXPECT_EQ(lignes("SELECT MREC_KEY, MRUE_KEY, IMREC_SEMESTRE FROM VREL_INSCRIPTION_EC_CARTE WHERE IDIPL_NUMERO = ?", {nina}),
              QStringList{n(ins.mrecM1) + "|" + n(ins.mrueM) + "|1"});
    // The two units are those of the fixture: a resigned student who was chosen for the basket
    // gains none and loses none.
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?", {ins.chloe}), QStringList{"2"}) << "Chloe keeps what she had";
    // One audit row for each row written, carrying the agent's login key and the student and
    // placement keys joined as cleMouchard does. Sorting by DMOU_KEY checks that units come before
    // elements, and those before elements à la carte.
    EXPECT_EQ(lignes("SELECT DLOG_KEY, DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE LIKE 'VREL_INSCRIPTION%' "
                     "ORDER BY DMOU_KEY"),
              (QStringList{QStringLiteral("%1|AJOUTER|VREL_INSCRIPTION_UE|%2-%3").arg(n(faculty.agent), n(nina), n(ins.mrueB)),
                           QStringLiteral("%1|AJOUTER|VREL_INSCRIPTION_EC|%2-%3").arg(n(faculty.agent), n(nina), n(ins.mrecB1)),
                           QStringLiteral("%1|AJOUTER|VREL_INSCRIPTION_EC_CARTE|%2-%3").arg(n(faculty.agent), n(nina), n(ins.mrecM1))}));
    // The listening sheet gets one name for each table written, in the same order as the audit
    // rows.
    EXPECT_EQ(recus, (QStringList{"VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_EC", "VREL_INSCRIPTION_EC_CARTE"}));
    EXPECT_EQ(ues(), QStringList{"UEB"}) << "the baskets stay";
    EXPECT_EQ(colonne(w->panierBasEOD, "adrNom"), QStringList{"NOUVEAU"});

    // Once more: what the student has stays, nothing is written twice.
    alerts.expect("CONFIRMATION", {}, AlertAnswer::Alternate);
    f().oconstBAssocier->click();
    // Still the three audit rows of the first call: a registration already there is neither
    // repeated nor audited again.
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE LIKE 'VREL_INSCRIPTION%'"), QStringList{"3"});
}

TEST_F(ALaCarteTest, ARowWithoutItsKeyIsNamedBeforeTheQuestionAndNothingIsWritten)
{
    mettreUe("UEB");
    mettreEc("EC-M1");
    mettreEtudiants({"NOUVEAU"});
    // Finds a basket row by its displayed code. It gives a null record when there is none, hence
    // the ASSERT_TRUE before each use.
    const auto ligne = [&](orm::DisplayGroup& panier, const char* cle, const QString& code) {
        for (const orm::RecordPtr& r : panier.displayedObjects())
            if (foundation::displayText(r->valueForKey(QLatin1String(cle))) == code)
                return r;
        return orm::RecordPtr();
    };
    // Looks at the three tables together, since the procedure writes them in one call and a
    // refusal must leave each of them at zero rows.
    const auto rienEcrit = [&] {
        for (const char* table : {"VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_EC", "VREL_INSCRIPTION_EC_CARTE"})
            EXPECT_EQ(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ?").arg(table), {nina}), QStringList{"0"}) << table;
    };
    const orm::RecordPtr ec = ligne(w->panierHautEcEOD, "mecCode", "EC-M1");
    ASSERT_TRUE(ec);
    // Kept aside to be put back, so that the second refusal can come only from the unit.
    const QVariant mrec = ec->valueForKey("mrecKey");
    ec->takeValueForKey(QVariant(), "mrecKey");
    // No confirmation is announced here: the baskets must be checked before the question is put.
    alerts.expect("IMPOSSIBLE...", "Une ligne du panier des E.C. n'a pas de clef valide (EC-M1) : rien n'a ete inscrit !");
    f().oconstBAssocier->click();
    rienEcrit();

    // A unit without its semester number.
    ec->takeValueForKey(mrec, "mrecKey");
    const orm::RecordPtr ue = ligne(w->panierHautUeEOD, "mueCode", "UEB");
    ASSERT_TRUE(ue);
    // The unit's own key is still there. A missing semester is refused like a missing key, because
    // both are fields of the chain and an empty one would end it early.
    ue->takeValueForKey(QVariant(), "msemOrdre");
    alerts.expect("IMPOSSIBLE...", "Une ligne du panier des U.E. n'a pas de clef valide (UEB) : rien n'a ete inscrit !");
    f().oconstBAssocier->click();
    rienEcrit();
}

TEST_F(ALaCarteTest, StudentsOfADiplomaWithoutTheRightAreNamedAndLeftOut)
{
    // EC-M1 belongs to the master, whereas the right is looked up on the diploma year of each
    // student; it is the LMAT student who is refused, not the element.
    mettreEc("EC-M1");
    mettreEtudiants({"MATHIEU", "NOUVEAU"});
    // Two alerts in this order: first the names left out, then the question for those who remain.
    alerts.expect("IMPOSSIBLE...", "Vous n'avez pas le droit d'inscrire :\nMATHIEU Marc (L LMAT 1)");
    alerts.expect("CONFIRMATION", {}, AlertAnswer::Alternate);
    f().oconstBAssocier->click();
    // ins.alice already had EC-M1 in the fixture, so the call adds only nina; marc, who was
    // refused, is absent.
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_EC_CARTE WHERE MREC_KEY = ? ORDER BY IDIPL_NUMERO", {ins.mrecM1}),
              (QStringList{n(ins.alice), n(nina)}));

    // Nobody left to register: no question, nothing written.
    choisir(f().panierBasTBV, "adrNom", "NOUVEAU");
    f().oconstBRetirerBas->click();
    EXPECT_EQ(colonne(w->panierBasEOD, "adrNom"), QStringList{"MATHIEU"});
    alerts.expect("IMPOSSIBLE...", "Vous n'avez pas le droit d'inscrire :\nMATHIEU Marc (L LMAT 1)");
    f().oconstBAssocier->click();
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC_CARTE WHERE IDIPL_NUMERO = ?", {marc}), QStringList{"0"});
}

TEST_F(ALaCarteTest, ClosingGivesTheApplicationBackAndKeepsTheBaskets)
{
    // While this window is open the application's switch is off, so the manager opens no other
    // window by its tag.
    EXPECT_FALSE(app->isTVEnabled());
    // Opens the separate search panel, to check further down that closing the main panel takes it
    // away too.
    f().oconstBRechercherUe->click();
    EXPECT_TRUE(f().rechHautUePanel->isVisible());
    mettreUe("UEA");
    w->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_FALSE(f().rechHautUePanel->isVisible());
    // Opened again by its tag, the manager shows the same window object, which is why w is still
    // valid and UEA still in its basket.
    app->toOutils()->manager("OGestionIPedagogiques")->load(205);
    EXPECT_TRUE(w->oconstPanel()->isVisible());
    EXPECT_EQ(ues(), QStringList{"UEA"});
}

} // namespace
