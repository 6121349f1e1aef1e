// The diploma jury grid of the computing licence's second level saved, quit and completed with
// the students waiting for their title: a save read back by a new loading, a row refused by the
// database leaving nothing written, the rows not selected left alone, the rows refused for their
// credits listed once after the others are saved; the quit question; the waiting students panel
// with its refusals and the student added.
#include "ConstantesFixture.h"
#include "HackedMatrix.h"
#include "ODPVMatrice.h"

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

class ODPVMatriceSauvegardeTest : public ConstantesFixture {
public:
    int an = 0, avant = 0;
    qlonglong mrs3 = 0, mrs4 = 0, ftit = 0;
    QMap<QString, qlonglong> idipl;
    QMap<QString, int> anneeDe;
    std::unique_ptr<ODPVMatrice> grille;
    const QString confirmation = "Etes-vous sur de vouloir VALIDER les ATTRIBUTIONS (Semestres et Titre / Grade) ?";
    const QString reconfirmation = "Vous connaissez les Consequences (VALIDATION des Semestres et Titre / Grade) ?";

    void SetUp() override
    {
        ConstantesFixture::SetUp();
        an = faculty.anneeCourante;
        avant = faculty.anneePrecedente;
        mrs3 = attacher(3);
        mrs4 = attacher(4);
        db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitLibelle", "DEUG"}});
        ftit = db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 2}, {"fgraCode", "L"}, {"ftitLibelle", "Titre"}}).toLongLong();
        db->insertRow("VrelBilanCalcul", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs4}, {"fannKey", an}, {"bcalEtat", 0}});
        // ARNAUD: 14 and 11 (RAB 12.50); BERNARD: 15 and 13 (RB 14.00); DENIS: both semesters
        // exempted without mark ("RP" of exemptions).
        inscrire("ARNAUD", 41001, an, 2);
        resultat("ARNAUD", mrs3, 14, "P", 30);
        resultat("ARNAUD", mrs4, 11, "P", 30);
        inscrire("BERNARD", 41002, an, 2);
        resultat("BERNARD", mrs3, 15, "P", 30);
        resultat("BERNARD", mrs4, 13, "P", 30);
        inscrire("DENIS", 41004, an, 2);
        resultat("DENIS", mrs3, {}, "P", 30, {{"imrsemDispense", 4}});
        resultat("DENIS", mrs4, {}, "P", 30, {{"imrsemDispense", 5}});
        choisir(2);
        grille = std::make_unique<ODPVMatrice>();
        grille->load();
        grille->loadNotifications();
    }
    void TearDown() override
    {
        grille.reset();
        ConstantesFixture::TearDown();
    }

    qlonglong attacher(int ordre)
    {
        const qlonglong s = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", ordre}, {"msemNoteBase", 20}, {"msemPoints", 30}}).toLongLong();
        return db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", general}, {"msemKey", s}, {"fannKey", an}}).toLongLong();
    }
    void inscrire(const QString& cle, int numero, int annee, int niveau, qlonglong spe = 0)
    {
        anneeDe[cle] = annee;
        idipl[cle] = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", annee}, {"adrNom", cle.section('#', 0, 0)},
                                                               {"adrPrenom", "Jean"}, {"fspnKey", spe ? spe : faculty.speLicenceInfo},
                                                               {"idiplAnneeSuivie", niveau}, {"fgraCode", "L"},
                                                               {"fdipAbreviation", spe ? "LMAT" : "LINF"}})
                         .toLongLong();
    }
    void resultat(const QString& cle, qlonglong mrs, const QVariant& note, const char* mention, int points, const QVariantMap& autres = {})
    {
        QVariantMap v{{"idiplNumero", idipl[cle]}, {"mrsemKey", mrs}, {"fannKey", anneeDe[cle]}, {"imrsemSession1", note},
                      {"imrsemObtention", mention}, {"imrsemEtat", 0}, {"imrsemDispense", 0}, {"imrsemPoints", points}};
        for (auto i = autres.begin(); i != autres.end(); ++i)
            v[i.key()] = i.value();
        db->insertRow("VrelInscriptionSemestre", v);
    }

    void charger()
    {
        grille->initialiserConstantes(int(mrs4), int(general), "Parcours general");
        ASSERT_TRUE(grille->validerEtape0());
        for (auto etape : {&ODPVMatrice::validerEtape1, &ODPVMatrice::validerEtape2, &ODPVMatrice::validerEtape3, &ODPVMatrice::validerEtape4,
                           &ODPVMatrice::validerEtape5, &ODPVMatrice::validerEtape6, &ODPVMatrice::validerEtape7})
            (grille.get()->*etape)();
    }
    // Loaded, semesters 3 and 4 counted, the rows given selected, computed.
    void calculer(const QList<int>& selection)
    {
        charger();
        for (int s : {3, 4})
            grille->colonneMatrix()->cellAt(0, s - 1).setState(1);
        for (int r : selection) {
            grille->selectionMatrix()->cellAt(r, 0).setState(1);
            grille->profilerSelection(r);
        }
        grille->calculerTout();
    }
    // Saved; refused by the database with the alert `erreur` when one is given.
    void cliquerSauver(const QString& erreur = {})
    {
        alerts.expect("Confirmation", confirmation);
        alerts.expect("ReConfirmation", reconfirmation);
        if (!erreur.isEmpty())
            alerts.expect("ERREUR...", erreur);
        grille->bouton("validerButton")->click();
    }
    // Refused: no semester is validated.
    void cliquerSauverRefuse(const QString& erreur)
    {
        cliquerSauver(erreur);
        alerts.verify();
        EXPECT_TRUE(db->rows("SELECT 1 FROM VREL_INSCRIPTION_SEMESTRE WHERE COALESCE(IMRSEM_ETAT, 0) <> 0").isEmpty());
    }
    int ligne(int etud) const { return GrilleJuryBase::ligneDeCle(grille->ligneMatrix(), etud); }
    // What a row shows of its diploma result: mention, average and title box.
    QString resultatDe(int etud) const
    {
        const int r = ligne(etud);
        return QStringLiteral("%1|%2|%3")
            .arg(grille->diplomeMatrix()->cellAt(r, 0).text(), grille->diplomeMatrix()->cellAt(r, 1).text())
            .arg(grille->titreMatrix()->cellAt(r, 0).state());
    }
    QStringList resultats() const
    {
        QStringList l;
        for (int r = 0; r < grille->ligneMatrix()->numberOfRows(); ++r)
            l << grille->ligneMatrix()->cellAt(r, 0).text().section(" - ", 2) + QLatin1Char(':') + resultatDe(grille->ligneMatrix()->cellAt(r, 0).tag());
        return l;
    }
    int compter(const char* table) { return db->rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).first()[0].toInt(); }
    QList<QVariantList> auditsDe(const char* table)
    {
        return db->rows("SELECT DMOU_OPERATION, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = ? ORDER BY DMOU_KEY", {table});
    }
};

TEST_F(ODPVMatriceSauvegardeTest, UneSauvegardeRelueEgaleLaGrille)
{
    calculer({0, 1, 2});
    const QStringList calcule = resultats();
    EXPECT_EQ(calcule, QStringList({"ARNAUD Jean:RAB|12.50|1", "BERNARD Jean:RB|14.00|1", "DENIS Jean:RP||1"}));
    EXPECT_TRUE(grille->yaDuChangement);
    EXPECT_TRUE(grille->bouton("validerButton")->isEnabled());
    EXPECT_FALSE(grille->popUp("choixSessionPUB")->isEnabled());

    // "NON" to either question: nothing is written.
    alerts.expect("Confirmation", confirmation);
    alerts.expect("ReConfirmation", reconfirmation, AlertAnswer::Alternate);
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 0);

    cliquerSauver();
    alerts.verify();
    EXPECT_FALSE(grille->yaDuChangement);
    EXPECT_FALSE(grille->bouton("validerButton")->isEnabled());
    EXPECT_TRUE(grille->popUp("choixSessionPUB")->isEnabled());
    EXPECT_TRUE(grille->bouton("choixSessionButton")->isEnabled());
    // One audit entry for the save, keyed by the track-semester.
    EXPECT_EQ(auditsDe("VREL_TITRE_MATRICE"), QList<QVariantList>({{"VALIDER", QString::number(mrs4)}}));

    // Loaded again: the same results and titles, now validated, and the semesters as they were.
    QStringList semestres;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            semestres << grille->choixMatrix()->cellAt(r, c).text() + "/" + QString::number(grille->choixMatrix()->cellAt(r, c).tag());
    charger();
    EXPECT_EQ(resultats(), calcule);
    for (int r = 0; r < 3; ++r) {
        EXPECT_NE(grille->diplomeMatrix()->cellAt(r, 3).tag(), 0) << r;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grille->choixMatrix()->cellAt(r, c).text() + "/" + QString::number(grille->choixMatrix()->cellAt(r, c).tag()), semestres[r * 4 + c]);
    }
    // A validated row sends its title alone, and only when selected.
    grille->titreMatrix()->cellAt(ligne(41002), 0).setState(0);
    alerts.expect("Confirmation", confirmation);
    alerts.expect("ReConfirmation", reconfirmation);
    grille->sauverMatrices();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_TITRE WHERE ETUD_NUMERO = 41002").first()[0].toInt(), 1)
        << "the row is not selected after the loading";
    grille->selectionnerTout();
    alerts.expect("Confirmation", confirmation);
    alerts.expect("ReConfirmation", reconfirmation);
    grille->sauverMatrices();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_TITRE WHERE ETUD_NUMERO = 41002").first()[0].toInt(), 0);
    EXPECT_EQ(compter("VREL_INSCRIPTION_TITRE"), 2);
}

// Saved, then one row forced and saved again in the same session: the saved rows read as
// validated and are not sent again, the forced row is written, and quitting asks nothing more.
TEST_F(ODPVMatriceSauvegardeTest, UneSecondeSauvegardeNEnvoieQueCeQuiAChangeDepuis)
{
    // CLAUDE: both semesters acquired, 9 of average ("Aj").
    inscrire("CLAUDE", 41003, an, 2);
    resultat("CLAUDE", mrs3, 9, "P", 30);
    resultat("CLAUDE", mrs4, 9, "P", 30);
    calculer({0, 1, 2, 3});
    ASSERT_EQ(resultatDe(41003), "Aj|9.00|0");
    cliquerSauver();
    alerts.verify();
    const auto bilan = [&] { return db->rows("SELECT IDIPL_NUMERO, BTIT_ETAT, BTIT_MENTION1, BTIT_NOTE1 FROM VREL_BILAN_TITRE ORDER BY IDIPL_NUMERO"); };
    const auto semestres = [&] {
        return db->rows("SELECT IMRSEM_KEY, IMRSEM_ETAT, IMRSEM_VERSION, IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO <> ? "
                        "ORDER BY IMRSEM_KEY",
                        {idipl["CLAUDE"]});
    };
    const auto premiers = bilan();
    const auto semestresSauves = semestres();
    ASSERT_EQ(premiers.size(), 3);
    for (int etud : {41001, 41002, 41004})
        EXPECT_EQ(grille->diplomeMatrix()->cellAt(ligne(etud), 3).tag(), 1) << etud;
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(ligne(41003), 3).tag(), 0);

    alerts.expect("Confirmation", "Etes-vous sur de vouloir FORCER l'Attribution des Semestres ?");
    grille->forcerCalcul();
    alerts.verify();
    ASSERT_EQ(resultatDe(41003), "Rj|9.00|1");
    EXPECT_EQ(resultatDe(41001), "RAB|12.50|1");
    cliquerSauver();
    alerts.verify();
    EXPECT_FALSE(grille->yaDuChangement);
    auto attendu = premiers;
    attendu << QVariantList{idipl["CLAUDE"], 1, "Rj", 9};
    const auto seconds = bilan();
    ASSERT_EQ(seconds.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(seconds[i].mid(0, 3), attendu[i].mid(0, 3)) << i;
    EXPECT_EQ(semestres(), semestresSauves);
    EXPECT_EQ(db->rows("SELECT ETUD_NUMERO FROM VREL_INSCRIPTION_TITRE ORDER BY ETUD_NUMERO"), QList<QVariantList>({{41001}, {41002}, {41003}, {41004}}));
    EXPECT_EQ(auditsDe("VREL_TITRE_MATRICE").size(), 2);

    // Nothing left unsaved: quitting asks only whether to quit.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
    grille->bouton("quitterButton")->click();
    alerts.verify();
    EXPECT_FALSE(grille->oconstPanel()->isVisible());
}

TEST_F(ODPVMatriceSauvegardeTest, LesLignesNonSelectionneesNeSontPasSauvees)
{
    calculer({0, 1, 2});
    // BERNARD unselected after computing: neither his result nor his title goes.
    grille->selectionMatrix()->cellAt(ligne(41002), 0).setState(0);
    cliquerSauver();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT IDIPL_NUMERO FROM VREL_BILAN_TITRE ORDER BY IDIPL_NUMERO"),
              QList<QVariantList>({{idipl["ARNAUD"]}, {idipl["DENIS"]}}));
    EXPECT_EQ(db->rows("SELECT ETUD_NUMERO FROM VREL_INSCRIPTION_TITRE ORDER BY ETUD_NUMERO"), QList<QVariantList>({{41001}, {41004}}));
    EXPECT_EQ(db->rows("SELECT COALESCE(IMRSEM_ETAT, 0) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl["BERNARD"]}),
              QList<QVariantList>({{0}, {0}}));
}

TEST_F(ODPVMatriceSauvegardeTest, UneLigneRefuseeNeLaisseRienDEcrit)
{
    calculer({0, 1, 2});
    // Meanwhile BERNARD's result was validated elsewhere: the database refuses his row, after
    // ARNAUD's was sent.
    db->insertRow("VrelBilanTitre", {{"idiplNumero", idipl["BERNARD"]}, {"btitEtat", 1}, {"btitMention1", "RB"}, {"btitNote1", 14}});
    cliquerSauverRefuse(QStringLiteral("2 - 41002 - BERNARD Jean\nResultat du diplome deja valide : %1").arg(idipl["BERNARD"]));
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 1);
    EXPECT_EQ(compter("VREL_INSCRIPTION_TITRE"), 0);
    EXPECT_TRUE(auditsDe("VREL_TITRE_MATRICE").isEmpty());
    // The grid keeps its results, unsaved; quitting then asks again.
    EXPECT_TRUE(grille->yaDuChangement);
    EXPECT_TRUE(grille->bouton("validerButton")->isEnabled());
    EXPECT_EQ(resultatDe(41001), "RAB|12.50|1");
}

// A row another user saved since the grid was loaded is refused with the student's name, and the
// whole save with it; loaded again, the grid saves.
TEST_F(ODPVMatriceSauvegardeTest, UneLigneChangeeDepuisLeChargementAnnuleLaSauvegarde)
{
    calculer({0, 1, 2});
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = 1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {idipl["BERNARD"], mrs3});
    cliquerSauverRefuse(QString::fromUtf8("2 - 41002 - BERNARD Jean\nLes résultats de BERNARD Jean (41002) ont été modifiés par un autre "
                                          "utilisateur depuis leur chargement : rechargez le P.V."));
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 0);
    EXPECT_EQ(compter("VREL_INSCRIPTION_TITRE"), 0);
    EXPECT_EQ(db->rows("SELECT SUM(COALESCE(IMRSEM_VERSION, 0)) FROM VREL_INSCRIPTION_SEMESTRE").value(0).value(0).toInt(), 1);
    EXPECT_TRUE(grille->yaDuChangement);

    calculer({0, 1, 2});
    cliquerSauver();
    alerts.verify();
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 3);
}

// Opened from minutes whose lock another program took over, the grid writes nothing more.
TEST_F(ODPVMatriceSauvegardeTest, ApresLaRepriseDuVerrouDuPVRienNEstEcrit)
{
    db->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs4}, {"fannKey", an}, {"dlogKey", faculty.agent},
                                    {"blokClient", "martin"}, {"blokDebut", QDateTime(QDate(2025, 6, 20), QTime(9, 30))}, {"blokSession", "poste2"}});
    calculer({0, 1});
    grille->setVerrou({{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs4}, {"fannkey", an}, {"bloksession", "poste1"}});
    cliquerSauverRefuse(QString::fromUtf8("1 - 41001 - ARNAUD Jean\nLe P.V. a été repris par martin depuis le 20/06/2025 09:30 : rien n'est "
                                          "enregistré. Fermez-le puis rouvrez-le quand il sera libre."));
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 0);
    EXPECT_TRUE(grille->yaDuChangement);

    // Held by this program, the same save goes through.
    db->exec("UPDATE VREL_BILAN_LOCK SET BLOK_SESSION = 'poste1'");
    cliquerSauver();
    alerts.verify();
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 2);
}

// The title's answer counts as the others': refused, the whole save is undone.
TEST_F(ODPVMatriceSauvegardeTest, UnTitreRefuseAnnuleLaSauvegarde)
{
    calculer({0, 1});
    db->exec("DELETE FROM VREL_FORMATION_TITRE WHERE FTIT_KEY = ?", {ftit});
    alerts.expect("Confirmation", confirmation);
    alerts.expect("ReConfirmation", reconfirmation);
    alerts.expect("ERREUR...", QStringLiteral("1 - 41001 - ARNAUD Jean\nTitre inconnu : %1").arg(ftit));
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 0);
    EXPECT_TRUE(grille->yaDuChangement);
}

TEST_F(ODPVMatriceSauvegardeTest, LesLignesSansCreditsSontSignaleesApresLaSauvegarde)
{
    // CLAUDE and EMILE have the diploma's average but a semester not acquired, short of its
    // credits, with no annual compensation to make it up.
    inscrire("CLAUDE", 41003, an, 2);
    resultat("CLAUDE", mrs3, 12, "P", 30);
    resultat("CLAUDE", mrs4, 10, "Aj", 24);
    inscrire("EMILE", 41005, an, 2);
    resultat("EMILE", mrs3, 12, "Aj", 20);
    resultat("EMILE", mrs4, 12, "P", 30);
    charger();
    grille->popUp("choixCompAnnuellePUB")->setCurrentIndex(0);
    grille->changerCompAnnuelle();
    calculer({0, 1, 2, 3, 4});
    ASSERT_EQ(resultatDe(41003), "RP|11.00|1");
    alerts.expect("Confirmation", confirmation);
    alerts.expect("ReConfirmation", reconfirmation);
    // One alert after the save, naming both, and none from the database on the way.
    alerts.expect("Affichage", "ATTRIBUTION - Probleme de CREDITS avec <3 - 41003 - CLAUDE Jean>\n"
                               "ATTRIBUTION - Probleme de CREDITS avec <5 - 41005 - EMILE Jean>");
    grille->bouton("validerButton")->click();
    alerts.verify();
    // Their diploma cells emptied, their rows out of the save: no title either.
    EXPECT_EQ(resultatDe(41003), "||1");
    EXPECT_EQ(resultatDe(41005), "||1");
    EXPECT_EQ(db->rows("SELECT ETUD_NUMERO FROM VREL_INSCRIPTION_TITRE ORDER BY ETUD_NUMERO"), QList<QVariantList>({{41001}, {41002}, {41004}}));
    EXPECT_EQ(db->rows("SELECT IDIPL_NUMERO FROM VREL_BILAN_TITRE ORDER BY IDIPL_NUMERO"),
              QList<QVariantList>({{idipl["ARNAUD"]}, {idipl["BERNARD"]}, {idipl["DENIS"]}}));
    EXPECT_EQ(db->rows("SELECT COALESCE(IMRSEM_ETAT, 0) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl["CLAUDE"]}),
              QList<QVariantList>({{0}, {0}}));
    EXPECT_FALSE(grille->yaDuChangement);
    EXPECT_EQ(auditsDe("VREL_TITRE_MATRICE").size(), 1);
}

TEST_F(ODPVMatriceSauvegardeTest, SansLeDroitRienNEstEcrit)
{
    calculer({0});
    retirerDroit("ddipBilan");
    alerts.expect("Confirmation", confirmation);
    alerts.expect("ReConfirmation", reconfirmation);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 0);
    EXPECT_TRUE(grille->yaDuChangement);
}

TEST_F(ODPVMatriceSauvegardeTest, QuitterLaGrille)
{
    auto& fermetures = observe("byODPVMatriceToODiplomePV");
    int signaux = 0;
    QObject::connect(grille.get(), &ODPVMatrice::byODPVMatriceToODiplomePV, [&](ODPVMatrice* g) { signaux += g == grille.get(); });
    calculer({0, 1});
    const QString question = "Voulez-vous VALIDER AVANT les ATTRIBUTIONS (Semestres et Titre / Grade) ?";
    const auto quitter = [&] { grille->bouton("quitterButton")->click(); };
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", AlertAnswer::Alternate);
    quitter();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
    alerts.expect("Confirmation", question, AlertAnswer::Other); // "Ne Plus Quitter"
    quitter();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
    alerts.expect("Confirmation", question);
    alerts.expect("ReConfirmation", reconfirmation, AlertAnswer::Alternate);
    quitter();
    alerts.verify();
    EXPECT_TRUE(grille->oconstPanel()->isVisible());
    EXPECT_TRUE(fermetures.isEmpty());
    EXPECT_EQ(resultatDe(41001), "RAB|12.50|1");
    EXPECT_TRUE(grille->yaDuChangement);
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 0);

    // "OUI" then "OUI": saved, then closed.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
    alerts.expect("Confirmation", question);
    alerts.expect("ReConfirmation", reconfirmation);
    quitter();
    alerts.verify();
    EXPECT_FALSE(grille->oconstPanel()->isVisible());
    EXPECT_EQ(fermetures.size(), 1);
    EXPECT_EQ(signaux, 1);
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 2);
    EXPECT_TRUE(grille->popUp("choixSessionPUB")->isEnabled());

    // Computed again then "NON": closed without saving.
    calculer({2});
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
    alerts.expect("Confirmation", question, AlertAnswer::Alternate);
    quitter();
    alerts.verify();
    EXPECT_FALSE(grille->oconstPanel()->isVisible());
    EXPECT_EQ(fermetures.size(), 2);
    EXPECT_EQ(compter("VREL_BILAN_TITRE"), 2);
}

// ---------------------------------------------------------------------------------------------
// The students waiting for their title

class ODPVMatriceAttenteTest : public ODPVMatriceSauvegardeTest {
public:
    void SetUp() override
    {
        ODPVMatriceSauvegardeTest::SetUp();
        // FABRE reached 60 credits in this licence's second level last year; he also has a first
        // level with 30 credits, a second level two years ago with 30, and the mathematics
        // licence's second level.
        inscrire("FABRE", 41006, avant, 2);
        resultat("FABRE", mrs3, 12, "P", 30);
        resultat("FABRE", mrs4, 9, "P", 30, {{"imrsemSession2", 12}});
        inscrire("FABRE#1", 41006, avant, 1);
        resultat("FABRE#1", mrs1, 12, "P", 30);
        inscrire("FABRE#2", 41006, avant - 1, 2);
        resultat("FABRE#2", mrs3, 8, "Aj", 30);
        inscrire("FABRE#M", 41006, avant, 2, faculty.speLicenceMath);
        resultat("FABRE#M", mrs3, 12, "P", 30);
        resultat("FABRE#M", mrs4, 12, "P", 30);
        // ARNAUD in the grid also reached 60 credits last year.
        inscrire("ARNAUD#", 41001, avant, 2);
        resultat("ARNAUD#", mrs3, 12, "P", 30);
        resultat("ARNAUD#", mrs4, 12, "P", 30);
    }
    QStringList listes(orm::DisplayGroup& g, const char* cle)
    {
        QStringList l;
        for (const auto& r : g.displayedObjects())
            l << r->valueForKey(QLatin1String(cle)).toString();
        return l;
    }
    void choisirInscription(qlonglong cle)
    {
        const auto& lignes = grille->recupDetailEOD().displayedObjects();
        for (int i = 0; i < lignes.size(); ++i)
            if (lignes[i]->valueForKey("idiplNumero").toLongLong() == cle) {
                grille->recupDetailEOD().setSelectionIndexes({i});
                return;
            }
        ADD_FAILURE() << "no registration " << cle;
    }
    void choisirEtudiant(int etud)
    {
        const auto& lignes = grille->recuperationEOD().displayedObjects();
        for (int i = 0; i < lignes.size(); ++i)
            if (lignes[i]->valueForKey("etudNumero").toInt() == etud) {
                grille->recuperationEOD().setSelectionIndexes({i});
                return;
            }
        ADD_FAILURE() << "no student " << etud;
    }
};

TEST_F(ODPVMatriceAttenteTest, LesEtudiantsEnAttenteSontListesEtAjoutes)
{
    charger();
    grille->bouton("attenteButton")->click();
    ASSERT_TRUE(grille->orecupPanel()->isVisible());
    EXPECT_EQ(listes(grille->recuperationEOD(), "adrNom"), QStringList({"ARNAUD", "FABRE"}));
    // The grid's controls wait for the panel.
    EXPECT_FALSE(grille->bouton("calculerButton")->isEnabled());
    EXPECT_FALSE(grille->bouton("quitterButton")->isEnabled());
    // The first student's curriculum, latest year first.
    EXPECT_EQ(listes(grille->recupDetailEOD(), "idiplNumero"), QStringList({QString::number(idipl["ARNAUD"]), QString::number(idipl["ARNAUD#"])}));
    choisirEtudiant(41006);
    EXPECT_EQ(grille->recupDetailEOD().count(), 4);

    struct Refus {
        const char* inscription;
        const char* message;
    };
    const Refus refus[] = {{"FABRE#M", "DIPLOME different !"}, {"FABRE#1", "NIVEAU different !"}, {"FABRE#2", "CREDITS insuffisants !"}};
    for (const Refus& r : refus) {
        choisirInscription(idipl[r.inscription]);
        alerts.expect("IMPOSSIBLE...", r.message);
        grille->bouton("ajouterAttenteButton")->click();
        alerts.verify();
    }
    grille->recupDetailEOD().clearSelection();
    alerts.expect("IMPOSSIBLE...", "Pas d'Inscription de selectionnee !");
    grille->validerEtudiantEnAttente();
    alerts.verify();

    // ARNAUD is in the grid already.
    choisirEtudiant(41001);
    choisirInscription(idipl["ARNAUD#"]);
    alerts.expect("IMPOSSIBLE...", "ETUDIANT deja reference  !");
    grille->validerEtudiantEnAttente();
    alerts.verify();

    choisirEtudiant(41006);
    choisirInscription(idipl["FABRE"]);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir AJOUTER : FABRE Jean (41006) ?", AlertAnswer::Alternate);
    grille->validerEtudiantEnAttente();
    alerts.verify();
    EXPECT_EQ(compter("VREL_INSCRIPTION_TITRE_ATTENTE"), 0);
    choisirInscription(idipl["FABRE"]);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir AJOUTER : FABRE Jean (41006) ?");
    // His row is placed as the loading places one: the other licence's registration is asked for.
    alerts.expect("Confirmation", "Voulez-vous inclure les notes de 2024/2025 pour (41006) FABRE Jean : L 2 LMAT ?", AlertAnswer::Alternate);
    grille->validerEtudiantEnAttente();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT IDIPL_NUMERO, MPAR_KEY, FSPN_KEY_REF, FANN_KEY_REF FROM VREL_INSCRIPTION_TITRE_ATTENTE"),
              QList<QVariantList>({{idipl["FABRE"], general, faculty.speLicenceInfo, avant}}));
    EXPECT_EQ(auditsDe("VREL_INSCRIPTION_TITRE_ATTENTE"),
              QList<QVariantList>({{"AJOUTER", QStringLiteral("%1-%2-%3").arg(avant).arg(idipl["FABRE"]).arg(general)}}));
    // The new row: red, his semesters of last year, his registration as key of the result.
    const int r = ligne(41006);
    ASSERT_EQ(r, 3);
    EXPECT_EQ(grille->ligneMatrix()->cellAt(r, 0).text(), "4 - 41006 - FABRE Jean");
    EXPECT_EQ(grille->ligneMatrix()->cellAt(r, 0).textColor(), QColor(Qt::red));
    EXPECT_EQ(grille->choixMatrix()->cellAt(r, 2).text(), "12");
    EXPECT_EQ(grille->diplomeMatrix()->cellAt(r, 0).tag(), idipl["FABRE"]);
    EXPECT_EQ(grille->choixMatrix()->cellAt(r, 1).background(), ODPVMatrice::fondMarron()); // step 7 again
    // Still listed: adding him again is refused.
    choisirEtudiant(41006);
    choisirInscription(idipl["FABRE"]);
    alerts.expect("IMPOSSIBLE...", "ETUDIANT deja reference  !");
    grille->validerEtudiantEnAttente();
    alerts.verify();

    // The waiting row is saved as one: no compensation, his result and title.
    grille->bouton("fermerAttenteButton")->click();
    EXPECT_FALSE(grille->orecupPanel()->isVisible());
    EXPECT_TRUE(grille->bouton("calculerButton")->isEnabled());
    EXPECT_TRUE(grille->bouton("quitterButton")->isEnabled());
    for (int s : {3, 4})
        grille->colonneMatrix()->cellAt(0, s - 1).setState(1);
    grille->selectionMatrix()->cellAt(r, 0).setState(1);
    grille->calculerTout();
    ASSERT_EQ(resultatDe(41006), "RAB|12.00|0") << "a row that waits gets no title by computing";
    grille->titreMatrix()->cellAt(r, 0).setState(1);
    cliquerSauver();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT BTIT_MENTION1 FROM VREL_BILAN_TITRE WHERE IDIPL_NUMERO = ?", {idipl["FABRE"]}), QList<QVariantList>({{"RAB"}}));
    EXPECT_EQ(db->rows("SELECT IDIPL_NUMERO, FANN_KEY FROM VREL_INSCRIPTION_TITRE"), QList<QVariantList>({{idipl["FABRE"], an}}));
}

TEST_F(ODPVMatriceAttenteTest, LaProgressionAmeneSesEtudiantsEtUneListeVideNeMontreRien)
{
    // Nobody else waits once FABRE's and ARNAUD's titles are given.
    for (const char* cle : {"FABRE", "ARNAUD#"})
        db->insertRow("VrelInscriptionTitre", {{"idiplNumero", idipl[cle]}, {"etudNumero", cle[0] == 'F' ? 41006 : 41001},
                                               {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 2}, {"fannKey", avant}, {"ftitKey", ftit}});
    charger();
    grille->recupererEtudiantsEnAttente();
    EXPECT_FALSE(grille->orecupPanel()->isVisible());
    EXPECT_TRUE(grille->bouton("calculerButton")->isEnabled());
    // The mathematics licence's second level leads to this one: FABRE's registration there counts.
    db->insertRow("VrelFormationProgression", {{"fspnKey", faculty.speLicenceMath}, {"fhabNiveau", 2}, {"fannKey", an}, {"fproType", "R"},
                                               {"fproFspnKey", faculty.speLicenceInfo}, {"fproFhabNiveau", 2}});
    charger();
    grille->recupererEtudiantsEnAttente();
    ASSERT_TRUE(grille->orecupPanel()->isVisible());
    EXPECT_EQ(listes(grille->recuperationEOD(), "idiplNumero"), QStringList({QString::number(idipl["FABRE#M"])}));
    choisirInscription(idipl["FABRE#M"]);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir AJOUTER : FABRE Jean (41006) ?");
    grille->validerEtudiantEnAttente();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT FSPN_KEY, FSPN_KEY_REF FROM VREL_INSCRIPTION_TITRE_ATTENTE"),
              QList<QVariantList>({{faculty.speLicenceInfo, faculty.speLicenceMath}}));
    EXPECT_EQ(ligne(41006), 3);
    // The panel's close box gives the controls back too.
    grille->orecupPanel()->reject();
    EXPECT_TRUE(grille->bouton("calculerButton")->isEnabled());
}

} // namespace
