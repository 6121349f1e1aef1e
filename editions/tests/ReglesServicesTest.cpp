// The one rule of the teaching services, by case: who counts practical work at the tutorial
// ratio, a line's hours as the window, the sheets and the exports show them, and a person's total
// as the totals' procedures answer it (practical work at the tutorial ratio within the statutory
// service only). The values were worked out apart from the code; the procedures are checked to
// answer them too.
#include "ui_OEditionServices.h"
#include "ServicesFixture.h"

#include "database/editions/HeuresServices.h"

#include <optional>

namespace {

using namespace services;

Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

// Items 0 to 9 of a function record: complete, position, establishment, corps, career, service,
// discharge, doctoral, category, limit; nine items when `neuf`.
QString fiche(const char* categorie, const char* corps, const char* position, const char* etablissement,
              const char* doctoral = "", bool neuf = false)
{
    QStringList items{QStringLiteral("OUI"),        QString::fromUtf8(position), QString::fromUtf8(etablissement),
                      QString::fromUtf8(corps),     QStringLiteral("CARRIERE"),  QStringLiteral("192"),
                      QStringLiteral("0"),          QString::fromUtf8(doctoral), QString::fromUtf8(categorie),
                      QStringLiteral("96")};
    if (neuf)
        items.removeLast();
    return items.join(QLatin1Char('$'));
}

const RatioHoraire kCm{3, 2}, kTd{1, 1}, kTp{2, 3};

LigneHeures heures(const char* cm, const char* td, const char* tp, const char* xx, RatioHoraire rtd = kTd)
{
    return LigneHeures{d(cm), d(td), d(tp), d(xx), kCm, rtd, kTp};
}

TEST(RegleServices, LesLignesParCas)
{
    struct Cas {
        const char* nom;
        QString fiche; // empty: no human-resources record (the link is off)
        LigneHeures ligne;
        bool tpAuTd;
        const char* total;
    };
    const Cas cas[] = {
        {"553 de l'etablissement", fiche("PEU", "553", "Maitre de conferences", "UNIV"), heures("10", "20", "10", "0"), true, "45.00"},
        {"551", fiche("PEU", "551", "Professeur", "UNIV"), heures("0", "0", "30", "0"), true, "30.00"},
        {"567, heures decimales", fiche("PEU", "567", "Titulaire", "UNIV"), heures("0", "2", "4.5", "0"), true, "6.50"},
        {"autre corps", fiche("PEU", "552", "Maitre de conferences", "UNIV"), heures("10", "20", "10", "0"), false, "41.67"},
        {"doctorant sans corps", fiche("E3C", "", "Doctorant contractuel", "UNIV", "DOCTORAL"), heures("0", "20", "12", "0"), true, "32.00"},
        {"doctorant vacataire", fiche("E3C", "999", "Vacataire doctorant", "UNIV", "DOCTORAL"), heures("0", "20", "12", "0"), true, "32.00"},
        {"doctorant d'un autre etablissement", fiche("E3C", "551", "Doctorant contractuel", "AUTRE", "DOCTORAL"),
         heures("0", "20", "12", "0"), false, "28.00"},
        {"vacataire 553", fiche("EXT", "553", "Vacataire", "UNIV"), heures("10", "20", "10", "0"), false, "41.67"},
        {"553 d'un autre etablissement", fiche("PEA", "553", "Maitre de conferences", "AUTRE"), heures("10", "20", "10", "0"), false, "41.67"},
        {"sans dossier", QString(), heures("10", "20", "10", "0"), false, "41.67"},
        // Neither the category nor the career enters the rule.
        {"contractuel 553 de categorie EXT", fiche("EXT", "553", "Contractuel", "UNIV"), heures("10", "20", "10", "0"), true, "45.00"},
        {"dossier de neuf elements", fiche("PEU", "553", "Titulaire", "UNIV", "", true), heures("0", "0", "10", "0"), false, "6.67"},
        {"aucune heure", fiche("PEU", "553", "Titulaire", "UNIV"), heures("0", "0", "0", "0"), true, "0.00"},
        {"heures decimales, 553", fiche("PEU", "553", "Titulaire", "UNIV"), heures("1.5", "1.5", "1.5", "1.5"), true, "6.75"},
        {"heures decimales, 552", fiche("PEU", "552", "Titulaire", "UNIV"), heures("1.5", "1.5", "1.5", "1.5"), false, "6.25"},
        {"autres heures sans ratio", fiche("PEU", "553", "Titulaire", "UNIV"), heures("0", "0", "0", "7.25"), true, "7.25"},
        // The TD code's ratio, not 1/1.
        {"TD a 4/3, 553", fiche("PEU", "553", "Titulaire", "UNIV"), heures("0", "0", "9", "0", {4, 3}), true, "12.00"},
        {"TD a 4/3, 552", fiche("PEU", "552", "Titulaire", "UNIV"), heures("0", "0", "9", "0", {4, 3}), false, "6.00"},
        // A line makes no split at the statutory service: all 60 TP hours count 1/1.
        {"au-dela du service", fiche("PEU", "553", "Titulaire", "UNIV"), heures("40", "100", "60", "0"), true, "220.00"},
        {"dixiemes", fiche("PEU", "552", "Titulaire", "UNIV"), heures("0.1", "0.1", "0.1", "0.1"), false, "0.42"},
        // 3.525 exactly: half away from zero, where a float would give 3.52.
        {"demi au troisieme chiffre", fiche("PEU", "552", "Titulaire", "UNIV"), heures("2.35", "0", "0", "0"), false, "3.53"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const ContexteAgent contexte = contexteDepuisFonction(c.fiche, QStringLiteral("UNIV"));
        EXPECT_EQ(tpAuTauxTd(contexte), c.tpAuTd);
        EXPECT_EQ(ecrireHeures(totalLigne(c.ligne, contexte)).toStdString(), c.total);
    }
}

// A person's total: service less discharge is the room; the other kinds fill it first, the
// practical work then at the tutorial ratio, and what lies beyond at its own ratio.
TEST(RegleServices, LeTotalDansLeServiceStatutaire)
{
    const ContexteAgent titulaire{true, QStringLiteral("553")}, autreCorps{true, QStringLiteral("552")}, vacataire{false, QStringLiteral("553")};
    struct Cas {
        const char* nom;
        ContexteAgent contexte;
        const char *service, *decharge;
        LigneHeures heures;
        const char* somme;
        bool special;
    };
    const Cas cas[] = {
        {"tout dans le service", titulaire, "192", "0", heures("40", "100", "20", "0"), "180.00", true},
        // 160 of CM and TD leave 32: 32 TP hours at 1/1, the 28 others at 2/3.
        {"les TP debordent", titulaire, "192", "0", heures("40", "100", "60", "0"), "210.67", true},
        {"avec une decharge", titulaire, "192", "32", heures("40", "50", "60", "0"), "166.67", true},
        // CM and TD fill the service already: every TP hour counts 2/3, the rule still applied.
        {"service deja plein", titulaire, "192", "0", heures("100", "60", "10", "0"), "216.67", true},
        {"hors de la regle", autreCorps, "192", "0", heures("40", "100", "60", "0"), "200.00", false},
        {"vacataire sans service", vacataire, "0", "0", heures("10", "20", "10", "0"), "41.67", false},
        {"aucune ligne", titulaire, "192", "0", heures("0", "0", "0", "0"), "0.00", false},
        {"decharge plus grande que le service", titulaire, "10", "20", heures("0", "0", "9", "0"), "6.00", true},
        {"TD a 4/3 dans le service", titulaire, "192", "0", heures("0", "0", "9", "0", {4, 3}), "12.00", true},
        // 6 of room: 4.5 TP hours at 4/3, 4.5 at 2/3.
        {"TD a 4/3 au-dela", titulaire, "6", "0", heures("0", "0", "9", "0", {4, 3}), "9.00", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const TotalService t = totalDansLeService(c.heures, c.contexte, d(c.service), d(c.decharge));
        EXPECT_EQ(ecrireHeures(t.somme).toStdString(), c.somme);
        EXPECT_EQ(t.special, c.special);
    }
    // Hours beyond the service need their own ratio; within it, the TD code's is enough.
    LigneHeures sansRatioTp = heures("0", "0", "9", "0");
    sansRatioTp.ratioTp = {2, 0};
    EXPECT_EQ(ecrireHeures(totalDansLeService(sansRatioTp, titulaire, d("192"), d("0")).somme), "9.00");
    EXPECT_FALSE(totalDansLeService(sansRatioTp, titulaire, d("4"), d("0")).somme.has_value());
}

// The totals' procedures count with the same rule, from the context the window passes.
class RegleServicesProcedures : public ServicesTest {};

TEST_P(RegleServicesProcedures, LesProceduresRepondentLesMemesTotaux)
{
    const qlonglong doctorant = personne("ROUX", "Eve", {{"cCorps", "999"}, {"temDoctoral", "O"}, {"cCategorie", "E3C"}});
    const qlonglong cm = activite(ec1, "CM"), td = activite(ec1, "TD"), tp = activite(ec2, "TP"), autre = activite(ec3, "EXT");
    for (const auto& [ap, h] : {std::pair{cm, 40.0}, {td, 100.0}, {tp, 60.0}}) {
        prevu(doctorant, ap, h);
        realise(doctorant, ap, h);
    }
    realise(doctorant, autre, 2.5);
    demarrer();
    struct Cas {
        const char* nom;
        const char* procedure;
        const char *statutaire, *corps, *service, *decharge;
        const char* somme;
        const char* special;
    };
    const Cas cas[] = {
        {"doctorant de l'etablissement", "pLmdCalculXprevisionnelP", "O", "551", "192", "0", "210.67", "O"},
        // 16 hours of discharge leave 16 TP hours at 1/1; the 44 others count 2/3.
        {"sa decharge", "pLmdCalculXprevisionnelP", "O", "551", "192", "16", "205.33", "O"},
        {"hors de la regle", "pLmdCalculXprevisionnelP", "N", "551", "192", "0", "200.00", "N"},
        {"corps hors de la regle", "pLmdCalculXprevisionnelP", "O", "999", "192", "0", "200.00", "N"},
        // Realised: the 2.5 other hours take their place in the service first.
        {"realise", "pLmdCalculXprevisionnelR", "O", "551", "192", "0", "212.33", "O"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QVariantMap resultat;
        ASSERT_TRUE(app->superDataBus()->executeProcedure(
            resultat, QLatin1String(c.procedure),
            {{"persid", doctorant}, {"xpretype", "E3C"}, {"ccorps", c.corps}, {"statutaire", c.statutaire}, {"cbudchaine", "$1$$"},
             {"service", c.service}, {"decharge", c.decharge}, {"limite", QVariant()}, {"fannkey", annee}}));
        EXPECT_EQ(ecrireHeures(Decimal::fromVariant(resultat.value("somme"))).toStdString(), c.somme);
        EXPECT_EQ(resultat.value("special").toString().toStdString(), c.special);
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, RegleServicesProcedures, ::testing::ValuesIn(testing_support::backends()));

} // namespace
