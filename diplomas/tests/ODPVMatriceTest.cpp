// The diploma jury grid of the computing licence's second level loaded through its steps: the
// semesters of the level and an earlier year, another diploma's registration and its question,
// a second loading equal to the first, the semesters 7 to 10 of a longer degree, a student who
// also waits, the refusal without mention floors; then the award rules run on the cells:
// computing, forcing and the title's question.
#include "FacultyApp.h"
#include "HackedMatrix.h"
#include "MaquetteBilan.h"
#include "ODPVMatrice.h"

#include <QComboBox>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

// Drives the grid against two prepared students, ARNAUD and BERNARD, whose semester rows differ in
// state, exemption, absence and mark base. The helpers insert rows under a label remembered in two
// maps, so a registration must be written before its semester results. chargerGrille then takes
// the grid through steps 0 to 7 in order and answers the question raised by BERNARD's case. The
// tests read cells back as lists of strings, so one comparison covers a whole line, and go on to
// sort, compute or force on the loaded cells. Changing the starting rows of SetUp shifts the
// expected values of many tests.
class ODPVMatriceTest : public FacultyApp, public MaquetteBilan {
public:
    // The s keys are those of the semesters themselves; the mrs keys are those of their attachment
    // to the general track for the current year. Student results and the grid's context take the
    // mrs keys.
    int an = 0, avant = 0;
    qlonglong s3 = 0, s4 = 0, mrs3 = 0, mrs4 = 0;
    // Both maps are keyed by a label, not by a name: "BERNARD~", "BERNARD" and "BERNARD#" are
    // three registrations of the same student. The first map gives the registration's number, the
    // second its year.
    QMap<QString, qlonglong> idipl;
    QMap<QString, int> anneeDe;
    std::unique_ptr<ODPVMatrice> grille;

    // The order matters: the years are set before attacher and inscrire use them, and the student
    // rows are in the database before the grid is created and loaded.
    void SetUp() override
    {
        FacultyApp::SetUp();
        charger(*db, faculty);
        an = faculty.anneeCourante;
        avant = faculty.anneePrecedente;
        s3 = semestre(3);
        s4 = semestre(4);
        mrs3 = attacher(s3);
        mrs4 = attacher(s4);
        // Titles at levels 1 and 2: the constraint stops at semester 2.
        for (int n : {1, 2})
            db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", n}, {"fgraCode", "L"}, {"ftitLibelle", "Titre"}});
        db->insertRow("VrelBilanCalcul", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs4}, {"fannKey", an}, {"bcalEtat", 0}});

        // ARNAUD: last year's first level (S1 passed, S2 still open) and this year's S3 and S4.
        inscrire("ARNAUD", 41001, avant, 1);
        // State 1 against state 0 on the next line is what separates a settled semester from an
        // open one; the waiting flag checked later rests on that 0.
        resultat("ARNAUD", mrs1, 12, "P", 1);
        resultat("ARNAUD", mrs2, 9, "Aj", 0);
        inscrire("ARNAUD#", 41001, an, 2);
        resultat("ARNAUD#", mrs3, 14, "P", 0);
        resultat("ARNAUD#", mrs4, 11, "P", 0);
        // BERNARD: S1 in the mathematics licence, S3 exempted, S4 failed, S2 absent.
        inscrire("BERNARD~", 41002, avant, 1, faculty.speLicenceMath);
        resultat("BERNARD~", mrs1, 15, "P", 1);
        inscrire("BERNARD", 41002, avant, 1);
        resultat("BERNARD", mrs2, {}, "Aj", 1, {{"imrsemAbsence1", 1}});
        inscrire("BERNARD#", 41002, an, 2);
        resultat("BERNARD#", mrs3, {}, "P", 1, {{"imrsemDispense", 4}});
        // The base of 40 on this row replaces the semester's own 20, so the mark reads 8/40 and
        // weighs as 4 out of 20 in the computed average.
        resultat("BERNARD#", mrs4, 8, "Aj", 0, {{"imrsemNoteBase", 40}});
        start();
        grille = std::make_unique<ODPVMatrice>();
        grille->load();
        grille->loadNotifications();
    }
    void TearDown() override
    {
        // The grid goes first, while the application and the database that the base class tears
        // down still exist.
        grille.reset();
        FacultyApp::TearDown();
    }

    // Returns the key of a new semester marked out of 20 and passed at 10. It belongs to no track
    // until attacher links it.
    qlonglong semestre(int ordre)
    {
        return db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", ordre}, {"msemNoteBase", 20}, {"msemNoteObtention", 10}, {"msemPoints", 30},
                                                      {"msemPointsContrainte", 0}, {"msemBonifiable", 0}})
            .toLongLong();
    }
    // Links the semester to the general track for the current year and returns the key of that
    // link.
    qlonglong attacher(qlonglong s)
    {
        return db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", general}, {"msemKey", s}, {"fannKey", an}}).toLongLong();
    }
    // The name stored is the label cut at the first '#' and then at the first '~': "BERNARD#"
    // gives BERNARD, and "~SANSNOM" gives an empty name. With spe left at 0 the registration is in
    // the computing licence.
    void inscrire(const QString& cle, int numero, int annee, int niveau, qlonglong spe = 0)
    {
        anneeDe[cle] = annee;
        idipl[cle] = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", annee}, {"adrNom", cle.section('#', 0, 0).section('~', 0, 0)},
                                                               {"adrPrenom", "Jean"}, {"fspnKey", spe ? spe : faculty.speLicenceInfo},
                                                               {"idiplAnneeSuivie", niveau}, {"fgraCode", "L"},
                                                               {"fdipAbreviation", spe ? "LMAT" : "LINF"}})
                         .toLongLong();
    }
    // Needs a label already passed to inscrire: operator[] on an unknown one would quietly yield
    // number 0 and year 0. The row takes the year of the registration, not the current one.
    void resultat(const QString& cle, qlonglong mrs, const QVariant& note, const char* mention, int etat, const QVariantMap& autres = {})
    {
        QVariantMap v{{"idiplNumero", idipl[cle]}, {"mrsemKey", mrs}, {"fannKey", anneeDe[cle]}, {"imrsemSession1", note},
                      {"imrsemObtention", mention}, {"imrsemEtat", etat}, {"imrsemDispense", 0}};
        // Runs after the defaults are set so that an extra value replaces them, as imrsemDispense
        // 4 replaces 0 for BERNARD's S3.
        for (auto i = autres.begin(); i != autres.end(); ++i)
            v[i.key()] = i.value();
        db->insertRow("VrelInscriptionSemestre", v);
    }

    // A zero mrs stands for the fourth semester's link, which suits level 2; another level has to
    // pass the link of its own last semester.
    void contexte(int niveau = 2, qlonglong mrs = 0)
    {
        grille->initialiserContexte(faculty.speLicenceInfo, an, niveau, "LINF", "L", int(mrs ? mrs : mrs4), int(general), "Parcours general");
    }
    // The whole loading; the question on BERNARD's mathematics registration answered.
    void chargerGrille(AlertAnswer reponse = AlertAnswer::Default)
    {
        contexte();
        // A failed ASSERT leaves this helper but not the test that called it, so the checks that
        // follow in the test would still run, on a grid that is not loaded.
        ASSERT_TRUE(grille->validerEtape0());
        grille->validerEtape1();
        grille->validerEtape2();
        grille->validerEtape3();
        grille->validerEtape4();
        // Step 5 is the one that asks, so the answer is prepared just before it and checked just
        // after. Each call of this helper therefore expects the question to be asked again.
        alerts.expect("Confirmation", "Voulez-vous inclure les notes de 2024/2025 pour (41002) BERNARD Jean : L 1 LMAT ?", reponse);
        grille->validerEtape5();
        alerts.verify();
        grille->validerEtape6();
        grille->validerEtape7();
    }

    HackedMatrix* centre() const { return grille->choixMatrix(); }
    HackedMatrix* parallele() const { return grille->idiplMatrix(); }
    QStringList lignes() const
    {
        QStringList l;
        for (int r = 0; r < grille->ligneMatrix()->numberOfRows(); ++r)
            l << grille->ligneMatrix()->cellAt(r, 0).text();
        return l;
    }
    // Joins each cell's text and tag, the tag holding the base of the mark: 12 out of 20 reads
    // "12/20", an exempted semester without a mark "/20", and a cell that received no result "/0".
    QStringList textes(int r) const
    {
        QStringList t;
        for (int c = 0; c < centre()->numberOfColumns(); ++c)
            t << centre()->cellAt(r, c).text() + QLatin1Char('/') + QString::number(centre()->cellAt(r, c).tag());
        return t;
    }
    // Gives the expected colours readable names; a colour outside the list comes back as its
    // hexadecimal code, as the greys of the semester headings do.
    static QString nomFond(const QColor& c)
    {
        if (c == QColor(Qt::white))
            return "blanc";
        if (c == QColor(Qt::red))
            return "rouge";
        if (c == ODPVMatrice::fondOrange())
            return "orange";
        if (c == ODPVMatrice::fondMarron())
            return "brun";
        if (c == ODPVMatrice::jauneClair())
            return "jaune";
        if (c == ODPVMatrice::rougeClair())
            return "rougeclair";
        return c.name();
    }
    QStringList fonds(HackedMatrix* m, int r) const
    {
        QStringList f;
        for (int c = 0; c < m->numberOfColumns(); ++c)
            f << nomFond(m->cellAt(r, c).background());
        return f;
    }
    // The four columns are the result, the average out of 20, the total of the marks and the total
    // of their bases.
    QStringList diplome(int r) const
    {
        QStringList d;
        for (int c = 0; c < 4; ++c)
            d << grille->diplomeMatrix()->cellAt(r, c).text();
        return d;
    }
    // Everything the grid holds, to compare two loadings.
    QStringList etat() const
    {
        QStringList e;
        for (HackedMatrix* m : {grille->ligneMatrix(), grille->attenteMatrix(), grille->titreMatrix(), grille->diplomeMatrix(),
                                grille->selectionMatrix(), centre(), parallele(), grille->colonneMatrix(), grille->semestreMatrix()})
            for (int r = 0; r < m->numberOfRows(); ++r)
                for (int c = 0; c < m->numberOfColumns(); ++c) {
                    const ui::MatrixCell x = m->cellAt(r, c);
                    e << QStringLiteral("%1|%2|%3|%4|%5").arg(x.text()).arg(x.tag()).arg(x.state()).arg(x.background().name()).arg(x.textColor().name());
                }
        return e;
    }
    // Expects the row to exist, since first() has no valid answer on an empty result.
    qlonglong cleSemestre(const QString& cle, qlonglong mrs)
    {
        return db->rows("SELECT IMRSEM_KEY FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {idipl[cle], mrs})
            .first().value(0).toLongLong();
    }
    // Semester s sits in column s - 1, so {3, 4} ticks columns 2 and 3. This sets the cells' state
    // directly, without a click.
    void inclure(std::initializer_list<int> semestres)
    {
        for (int s : semestres)
            grille->colonneMatrix()->cellAt(0, s - 1).setState(1);
    }
};

TEST_F(ODPVMatriceTest, ChargeLesEtudiantsEtLeursSemestres)
{
    chargerGrille();
    EXPECT_EQ(lignes(), QStringList({"1 - 41001 - ARNAUD Jean", "2 - 41002 - BERNARD Jean"}));
    EXPECT_EQ(grille->ligneMatrix()->cellAt(0, 0).tag(), 41001);
    EXPECT_EQ(grille->mySemestre, 4);
    // The level 2 context covers semesters 1 to 4; the title awarded at level 1 puts the limit at
    // semester 2.
    EXPECT_EQ(grille->laLimite, 2);
    EXPECT_EQ(grille->laSession, 0);
    EXPECT_EQ(grille->popUp("choixSessionPUB")->currentText(), "Notes Session 1 pour S 4");
    EXPECT_EQ(grille->myMentionArray().size(), 4);
    QStringList entetes;
    for (int c = 0; c < grille->colonneMatrix()->numberOfColumns(); ++c)
        entetes << grille->colonneMatrix()->cellAt(0, c).text() + QString::number(grille->colonneMatrix()->cellAt(0, c).tag());
    // Each entry is the heading followed by its tag: "S 11" is the text "S 1" with tag 1, not an
    // eleventh semester.
    EXPECT_EQ(entetes, QStringList({"S 11", "S 22", "S 33", "S 44"}));
    EXPECT_EQ(fonds(grille->semestreMatrix(), 0), QStringList({"#aaaaaa", "#aaaaaa", "#7f7f7f", "#7f7f7f"}));

    // ARNAUD: both years of this diploma; S2 still open at or below the limit makes him wait.
    EXPECT_EQ(textes(0), QStringList({"12/20", "9/20", "14/20", "11/20"}));
    EXPECT_EQ(fonds(centre(), 0), QStringList({"blanc", "blanc", "blanc", "blanc"}));
    EXPECT_EQ(fonds(parallele(), 0), QStringList({"blanc", "rouge", "blanc", "blanc"}));
    EXPECT_EQ(parallele()->cellAt(0, 1).tag(), cleSemestre("ARNAUD", mrs2)); // made positive again
    EXPECT_EQ(grille->attenteMatrix()->cellAt(0, 0).state(), 1);
    // BERNARD: S1 from the mathematics licence, S2 absent, S3 exempted, S4 failed on base 40.
    const QString absent = app->abreviationAbsence();
    EXPECT_EQ(textes(1), QStringList({"15/20", absent + "/20", "/20", "8/40"}));
    EXPECT_EQ(fonds(centre(), 1), QStringList({"blanc", "blanc", "orange", "blanc"}));
    EXPECT_EQ(fonds(parallele(), 1), QStringList({"blanc", "rouge", "orange", "rouge"}));
    // BERNARD's S2 is failed too, but its row has state 1, so it is not open. His S4 does have
    // state 0, yet it lies above the limit of 2, so he does not wait.
    EXPECT_EQ(grille->attenteMatrix()->cellAt(1, 0).state(), 0);
    EXPECT_TRUE(grille->bouton("calculerButton")->isEnabled());
    EXPECT_FALSE(grille->bouton("validerButton")->isEnabled());
    EXPECT_TRUE(grille->bouton("choixExportButton")->isEnabled());
}

TEST_F(ODPVMatriceTest, LaReponseNonLaisseLAutreDiplomeEtLaProgressionNeDemandeRien)
{
    chargerGrille(AlertAnswer::Alternate);
    EXPECT_EQ(textes(1).first(), "/0");
    EXPECT_EQ(fonds(centre(), 1).first(), "brun");
    // A progression of the year from the mathematics licence into this one: no question.
    db->insertRow("VrelFormationProgression", {{"fspnKey", faculty.speLicenceMath}, {"fhabNiveau", 1}, {"fannKey", an}, {"fproType", "R"},
                                               {"fproFspnKey", faculty.speLicenceInfo}, {"fproFhabNiveau", 2}});
    // The steps are run by hand here because chargerGrille would expect the question, and the
    // point is that none is asked.
    contexte();
    ASSERT_TRUE(grille->validerEtape0());
    // The steps are listed in loading order and called through member pointers; the order of this
    // list is the order of the loading.
    for (auto etape : {&ODPVMatrice::validerEtape1, &ODPVMatrice::validerEtape2, &ODPVMatrice::validerEtape3, &ODPVMatrice::validerEtape4,
                       &ODPVMatrice::validerEtape5, &ODPVMatrice::validerEtape6, &ODPVMatrice::validerEtape7})
        (grille.get()->*etape)();
    EXPECT_EQ(textes(1).first(), "15/20");
}

TEST_F(ODPVMatriceTest, LesLignesSuiventLesNomsSansEgardALaCasse)
{
    // A lower-case name among the others, a file without a name last, and a student of another
    // speciality placed on this semester: his file is read too.
    inscrire("arnould", 41005, an, 2);
    resultat("arnould", mrs4, 12, "P", 0);
    inscrire("~SANSNOM", 41006, an, 2);
    resultat("~SANSNOM", mrs4, 10, "P", 0);
    // Registered in mathematics, he is found through his result on the semester itself and not
    // through his speciality.
    inscrire("ZOE~", 41007, an, 2, faculty.speLicenceMath);
    resultat("ZOE~", mrs4, 11, "P", 0);
    contexte();
    ASSERT_TRUE(grille->validerEtape0());
    grille->validerEtape1();
    grille->validerEtape2();
    // A plain character comparison would put "arnould" after ZOE, lower-case letters coming after
    // capitals. The double space in the last line is where the empty name stands.
    EXPECT_EQ(lignes(), QStringList({"1 - 41001 - ARNAUD Jean", "2 - 41005 - arnould Jean", "3 - 41002 - BERNARD Jean", "4 - 41007 - ZOE Jean",
                                     "5 - 41006 -  Jean"}));
}

TEST_F(ODPVMatriceTest, UnSecondChargementEgaleLePremier)
{
    chargerGrille();
    const QStringList premier = etat();
    // The same grid object is loaded again, so any row, colour or tag left over from the first
    // pass, or added twice, would make the two lists differ.
    chargerGrille();
    EXPECT_EQ(etat(), premier);
}

TEST_F(ODPVMatriceTest, LesSemestres7A10SeLisentCommeLesAutres)
{
    // A fifth level: the cells' prototype is not white, and nothing of it may show.
    ui::CellStyle s = centre()->prototype();
    s.background = Qt::cyan;
    centre()->setPrototype(s);
    const qlonglong s9 = semestre(9), s10 = semestre(10);
    const qlonglong mrs9 = attacher(s9), mrs10 = attacher(s10);
    inscrire("CARON", 41003, an, 5);
    resultat("CARON", mrs9, 13, "P", 1);
    // Exempted but with a mark: the cell turns orange and still shows 7/20, whereas BERNARD's
    // exempted S3 has no mark to show.
    resultat("CARON", mrs10, 7, "Aj", 1, {{"imrsemDispense", 5}});
    db->insertRow("VrelBilanCalcul", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs10}, {"fannKey", an}, {"bcalEtat", 1}});
    // Level 5 ends at semester 10, so its link replaces the default one. ARNAUD and BERNARD have
    // no result there and drop out of the list.
    contexte(5, mrs10);
    ASSERT_TRUE(grille->validerEtape0());
    grille->validerEtape1();
    grille->validerEtape2();
    grille->validerEtape3();
    // Checked after step 3, before any result is placed: all ten cells must already be white, not
    // the cyan of the prototype.
    EXPECT_EQ(fonds(centre(), 0), QStringList(10, "blanc"));
    EXPECT_EQ(fonds(parallele(), 0), QStringList(10, "blanc"));
    grille->validerEtape4();
    grille->validerEtape5();
    grille->validerEtape6();
    grille->validerEtape7();
    EXPECT_EQ(lignes(), QStringList({"1 - 41003 - CARON Jean"}));
    // Semesters 1 to 8 have no row for CARON and stay brown; only columns 8 and 9, semesters 9 and
    // 10, receive results.
    QStringList attendu(8, "brun");
    attendu << "blanc" << "orange";
    EXPECT_EQ(fonds(centre(), 0), attendu);
    attendu[8] = "blanc";
    EXPECT_EQ(fonds(parallele(), 0), attendu);
    EXPECT_EQ(textes(0).mid(8), QStringList({"13/20", "7/20"}));
}

TEST_F(ODPVMatriceTest, UnEtudiantQuiAttendAussiNEstListeQuUneFois)
{
    const auto attendre = [&](int numero, const char* nom, qlonglong inscription) {
        db->insertRow("VrelInscriptionTitreAttente", {{"idiplNumero", inscription}, {"etudNumero", numero}, {"adrNom", nom}, {"adrPrenom", "Jean"},
                                                      {"fannKey", an}, {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 2},
                                                      {"mparKey", general}, {"fspnKeyRef", faculty.speLicenceInfo}, {"fannKeyRef", avant}});
    };
    // ARNAUD is now both registered this year and waiting from last year; he must keep a single
    // line, in black, while DUMAS, present through his wait alone, is shown in red.
    attendre(41001, "ARNAUD", idipl["ARNAUD"]);
    // DUMAS waits from last year: his saved diploma result and his last semester's second session.
    inscrire("DUMAS", 41004, avant, 2);
    // Both sessions are filled, and the cell is expected to show the second one, 12.5, rather than
    // the 9 of the first.
    resultat("DUMAS", mrs4, 9, "P", 0, {{"imrsemSession2", 12.5}});
    db->insertRow("VrelBilanTitre", {{"idiplNumero", idipl["DUMAS"]}, {"btitEtat", 0}, {"btitMention1", "Aj"}, {"btitNote1", 9.5}});
    attendre(41004, "DUMAS", idipl["DUMAS"]);
    chargerGrille();
    EXPECT_EQ(lignes(), QStringList({"1 - 41001 - ARNAUD Jean", "2 - 41002 - BERNARD Jean", "3 - 41004 - DUMAS Jean"}));
    EXPECT_EQ(grille->ligneMatrix()->cellAt(0, 0).textColor(), QColor(Qt::black));
    EXPECT_EQ(grille->ligneMatrix()->cellAt(2, 0).textColor(), QColor(Qt::red));
    EXPECT_EQ(textes(2), QStringList({"/0", "/0", "/0", "12.5/20"}));
    EXPECT_EQ(diplome(2), QStringList({"Aj", "9.50", "", ""}));
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(2, 0).tag(), idipl["DUMAS"]);
}

TEST_F(ODPVMatriceTest, SansPlancherLeChargementSArrete)
{
    db->exec("DELETE FROM VREL_MAQUETTE_MENTION");
    contexte();
    alerts.expect("IMPOSSIBLE", "Il manque les mentions propres a cette formation - voir les constantes du BILAN...");
    EXPECT_FALSE(grille->validerEtape0());
    alerts.verify();
    // The grid has not been loaded before in this test, so empty lists show that step 0 refused
    // without leaving students or mentions behind.
    EXPECT_TRUE(grille->etudiantEOD().displayedObjects().isEmpty());
    EXPECT_TRUE(grille->myMentionArray().isEmpty());
}

TEST_F(ODPVMatriceTest, ChaqueSorteDeLigneEstLueUneFoisParChargement)
{
    int lectures = 0;
    // The count of wait cursors started on the data bus serves as the count of reads.
    app->superDataBus()->setHooks({.startWaitCursor = [&] { ++lectures; }});
    chargerGrille();
    const int pourDeux = lectures;
    // Three students more, each with an earlier year and this one: as many reads.
    for (int i = 0; i < 3; ++i) {
        const QString nom = QStringLiteral("ZED%1").arg(i);
        inscrire(nom, 41010 + i, avant, 1);
        resultat(nom, mrs1, 10 + i, "P", 1);
        inscrire(nom + "#", 41010 + i, an, 2);
        resultat(nom + "#", mrs4, 12, "P", 0);
    }
    lectures = 0;
    chargerGrille();
    EXPECT_EQ(lignes().size(), 5);
    // Row 4 is ZED2: 10 + 2 gives 12 for S1, nothing was written for S2 and S3, and S4 is 12.
    EXPECT_EQ(textes(4), QStringList({"12/20", "/0", "/0", "12/20"}));
    // Five students must cost as many reads as two; a read made for each student or each
    // registration would raise the count.
    EXPECT_EQ(lectures, pourDeux);
}

TEST_F(ODPVMatriceTest, LeTriEtLeRetourALOrdreDeChargement)
{
    chargerGrille();
    // The computation gives the two lines different results, RAB and Aj, so the sort can be seen
    // to move the result cells along with the names.
    inclure({3, 4});
    grille->selectionnerTout();
    grille->calculerTout();
    const auto trier = [&](int index) {
        grille->popUp("choixTriPUB")->setCurrentIndex(index);
        grille->changerTri();
        return lignes();
    };
    // Tag 2: the students who do not wait first; tag 1: those who wait first.
    EXPECT_EQ(trier(2), QStringList({"2 - 41002 - BERNARD Jean", "1 - 41001 - ARNAUD Jean"}));
    // BERNARD's result has followed him to the top line, and ARNAUD's waiting flag has gone down
    // with him. The number at the head of each label remains that of the loading.
    EXPECT_EQ(diplome(0)[0], "Aj");
    EXPECT_EQ(grille->attenteMatrix()->cellAt(1, 0).state(), 1);
    EXPECT_EQ(trier(1), QStringList({"1 - 41001 - ARNAUD Jean", "2 - 41002 - BERNARD Jean"}));
    // Sorting by tag 1 happens to give the loading order, so the lines are first swapped again;
    // otherwise the return to index 0 would prove nothing.
    trier(2);
    EXPECT_EQ(trier(0), QStringList({"1 - 41001 - ARNAUD Jean", "2 - 41002 - BERNARD Jean"}));
    EXPECT_EQ(diplome(0)[0], "RAB");
}

TEST_F(ODPVMatriceTest, LesOptionsRefontLeCalculTantQuIlNEstPasEnregistre)
{
    chargerGrille();
    inclure({3, 4});
    QComboBox* annuelle = grille->popUp("choixCompAnnuellePUB");
    // Nothing computed yet: the option is only remembered.
    annuelle->setCurrentIndex(0);
    grille->changerCompAnnuelle();
    EXPECT_EQ(diplome(0)[0], "");
    annuelle->setCurrentIndex(1);
    grille->changerCompAnnuelle();
    grille->selectionnerTout();
    grille->calculerTout();
    // ARNAUD's S3 and S4, at 14 and 11 out of 20, are marked 1 for acquired; BERNARD's 8/40 gets 2
    // below.
    EXPECT_EQ(parallele()->cellAt(0, 2).state(), 1);
    EXPECT_EQ(parallele()->cellAt(0, 3).state(), 1);
    EXPECT_EQ(parallele()->cellAt(1, 3).state(), 2); // BERNARD's S4 not acquired
    annuelle->setCurrentIndex(0);
    grille->changerCompAnnuelle();
    // The states return to 0 without a call to calculerTout: changing the option was enough to
    // redo the computation.
    EXPECT_EQ(parallele()->cellAt(0, 2).state(), 0);
    EXPECT_EQ(parallele()->cellAt(1, 3).state(), 0);
    // The selection rule on: BERNARD's 8/40 is below half its base.
    grille->popUp("choixCompSelectionPUB")->setCurrentIndex(1);
    grille->changerCompSelection();
    EXPECT_EQ(diplome(1)[0], "Aj");
}

TEST_F(ODPVMatriceTest, LaSessionSansNotesNeMontreQueLesNoms)
{
    chargerGrille();
    grille->popUp("choixSessionPUB")->setCurrentIndex(0);
    grille->afficherNotes();
    // Loading again for the session without marks must keep the user's choice in the combo instead
    // of going back to the first session.
    EXPECT_EQ(grille->popUp("choixSessionPUB")->currentIndex(), 0);
    EXPECT_EQ(lignes(), QStringList({"1 - 41001 - ARNAUD Jean", "2 - 41002 - BERNARD Jean"}));
    EXPECT_EQ(fonds(centre(), 0), QStringList(4, "brun"));
    EXPECT_EQ(textes(1), QStringList(4, "/0"));
}

TEST_F(ODPVMatriceTest, LaLimiteVientDuPlusHautTitreInferieur)
{
    // Titles at levels 1 and 2 below a third level: the limit is the second level's, whatever
    // order the database gives them in.
    contexte(3);
    ASSERT_TRUE(grille->validerEtape0());
    // Two semesters per level: the title of level 2 gives 4, where taking that of level 1 would
    // have given 2.
    EXPECT_EQ(grille->laLimite, 4);
    // Without a lower title: the level below.
    grille->initialiserContexte(faculty.speLicenceInfo, an, 3, "LMAT", "L", int(mrs4), int(general), "Parcours general");
    ASSERT_TRUE(grille->validerEtape0());
    EXPECT_EQ(grille->laLimite, 4);
    grille->initialiserContexte(faculty.speLicenceInfo, an, 2, "LMAT", "L", int(mrs4), int(general), "Parcours general");
    ASSERT_TRUE(grille->validerEtape0());
    // With no title for LMAT the limit is twice the level below: 2 x (3 - 1) = 4 above, 2 x (2 -
    // 1) = 2 here.
    EXPECT_EQ(grille->laLimite, 2);
}

TEST_F(ODPVMatriceTest, CalculerDonneLesResultatsDesRegles)
{
    chargerGrille();
    inclure({3, 4});
    grille->selectionnerTout();
    EXPECT_EQ(grille->ligneMatrix()->cellAt(0, 0).background(), ODPVMatrice::jauneClair());
    // ARNAUD waits: no title; BERNARD's exempted S3 counts for nothing, his S4 is 8/40.
    grille->calculerTout();
    // 14 + 11 = 25 out of 40, which is 12.50 out of 20. For BERNARD only S4 counts, so 8 out of 40
    // gives 4.00.
    EXPECT_EQ(diplome(0), QStringList({"RAB", "12.50", "25.00", "40.00"}));
    EXPECT_EQ(fonds(centre(), 0), QStringList({"blanc", "blanc", "jaune", "jaune"}));
    EXPECT_EQ(diplome(1), QStringList({"Aj", "4.00", "8.00", "40.00"}));
    // The average is sufficient, but the semester still open from the first level holds the title
    // back.
    EXPECT_EQ(grille->titreMatrix()->cellAt(0, 0).state(), 0);
    EXPECT_TRUE(grille->yaDuChangement);
    // While results are computed and not saved, the session can't be changed, as that would load
    // other marks over them.
    EXPECT_FALSE(grille->popUp("choixSessionPUB")->isEnabled());

    // Clearing leaves the unsaved flag; forcing asks first, then turns "Aj" into "Rj" with the title.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir FORCER l'Attribution des Semestres ?", AlertAnswer::Alternate);
    // The first answer declines, so BERNARD's result must remain "Aj"; the second call asks again
    // and goes through.
    grille->forcerCalcul();
    EXPECT_EQ(diplome(1)[0], "Aj");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir FORCER l'Attribution des Semestres ?", AlertAnswer::Default);
    grille->forcerCalcul();
    EXPECT_EQ(diplome(1)[0], "Rj");
    EXPECT_EQ(grille->titreMatrix()->cellAt(1, 0).state(), 1);
    grille->viderTout();
    EXPECT_EQ(diplome(0), QStringList({"", "", "", ""}));
    EXPECT_TRUE(grille->yaDuChangement);
}

TEST_F(ODPVMatriceTest, LeTitreDUnEtudiantQuiAttendEstRemisEnQuestion)
{
    // The title is attached to this year's registration, and the loading is expected to tick it
    // even though ARNAUD waits.
    db->insertRow("VrelInscriptionTitre", {{"idiplNumero", idipl["ARNAUD#"]}, {"etudNumero", 41001}, {"fspnKey", faculty.speLicenceInfo},
                                           {"idiplAnneeSuivie", 2}, {"fannKey", an}});
    chargerGrille();
    ASSERT_EQ(grille->titreMatrix()->cellAt(0, 0).state(), 1);
    inclure({3, 4});
    // ARNAUD alone is selected, so the computation concerns his line and the question names him.
    grille->selectionMatrix()->cellAt(0, 0).setState(1);
    const QString question = "Etes-vous sur de vouloir ANNULER l'Attribution du Titre / Grade pour 1 - 41001 - ARNAUD Jean ?";
    alerts.expect("Confirmation", question, AlertAnswer::Alternate);
    grille->calculerTout();
    EXPECT_EQ(grille->titreMatrix()->cellAt(0, 0).state(), 1);
    alerts.expect("Confirmation", question, AlertAnswer::Default);
    // Declining left the title in place, so computing again raises the same question, and
    // accepting it this time removes the title.
    grille->calculerTout();
    EXPECT_EQ(grille->titreMatrix()->cellAt(0, 0).state(), 0);
}

} // namespace
