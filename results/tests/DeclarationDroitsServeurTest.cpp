// Who may write what on a shared database, tried as members of staff would with psql: for each
// group of columns of the registrations, the seats and the curriculum, a login holding only the
// right that writes it, a login holding every other right, and a login holding that right on
// another diploma only; then the roads seen to slip past a right.
#include "BaseDroitsServeur.h"
#include "LignesDeTables.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "OracleDroits.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>

namespace {

const QString kRefus = QStringLiteral("ORA-20100: Vous n'avez pas les droits !");
const QStringList kDroits = {QStringLiteral("ddipIpedagogiques"), QStringLiteral("ddipExamens"), QStringLiteral("ddipBilan"),
                             QStringLiteral("ddipMaquettes")};

bool refuse(const QString& erreur) { return erreur.contains(kRefus); }

class DeclarationDroitsServeurTest : public BaseDroitsServeur {
protected:
    void SetUp() override
    {
        BaseDroitsServeur::SetUp();
        if (IsSkipped())
            return;
        const int an = faculty.anneeCourante;
        // The mathematics licence shares the computing licence's semester block 1.
        const qlonglong parcoursMath = proprietaire->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceMath}, {"mparCode", "MAT"},
                                                                                        {"mparLibelle", "Mathematiques"}, {"mparValidite", "O"}})
                                           .toLongLong();
        proprietaire->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", parcoursMath}, {"msemKey", s1}, {"fannKey", an}});
        // A block of the computing licence alone.
        idipl = inscrireAuSemestre1(*proprietaire, faculty, 42, "NEVEU");
        mrec = proprietaire->rows("SELECT MREC_KEY FROM vrelarite.VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).value(0).value(0).toLongLong();
        proprietaire->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1},
                                                      {"imruePoints", 6}, {"imrueEtat", 0}, {"imrueDispense", 0}});
        proprietaire->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1},
                                                      {"imrecSemestre", 1}, {"imrecPoints", 3}, {"imrecEtat", 0}, {"imrecDispense", 0}});
        eent = proprietaire->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", an}, {"eentSemestre", 1}, {"eentSession", 1},
                                                            {"eentLibelle", "Ecrit"}, {"eentNoteBase", 20}})
                   .toLongLong();
        ieent = proprietaire->insertRow("VrelInscriptionExamen", {{"eentKey", eent}, {"idiplNumero", idipl}, {"etudNumero", 42}, {"ieentNom", "NEVEU"},
                                                                  {"ieentValidite", "O"}, {"ieentNote", 12}, {"ieentNoteDefinitive", 12}})
                    .toLongLong();
        // A student whose semester the jury validated.
        idiplValide = inscrireAuSemestre1(*proprietaire, faculty, 43, "VALIDE");
        proprietaire->exec("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION1 = 14, IMRSEM_SESSION = 14, IMRSEM_POINTS = 30, "
                           "IMRSEM_ETAT = 1 WHERE IDIPL_NUMERO = ?",
                           {idiplValide});
        // An element that no track uses yet, with an examination and a seat.
        ecSeul = proprietaire->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "SEUL"}, {"mecPoints", 3}}).toLongLong();
        eentSeul = proprietaire->insertRow("VrelExamenEntete", {{"mecKey", ecSeul}, {"fannKey", an}, {"eentSemestre", 1}, {"eentSession", 1},
                                                                {"eentLibelle", "Seul"}, {"eentNoteBase", 20}})
                       .toLongLong();

        // The logins: each right alone, every right but one, each right on the mathematics
        // licence only; none at all; all of them on both licences.
        for (const QString& droit : kDroits) {
            creerLogin(QStringLiteral("seul"), droit, {{faculty.habLicenceInfo1, {droit}}});
            QStringList autres = kDroits;
            autres.removeAll(droit);
            creerLogin(QStringLiteral("sauf"), droit, {{faculty.habLicenceInfo1, autres}});
            creerLogin(QStringLiteral("autre"), droit, {{faculty.habLicenceMath1, {droit}}});
        }
        creerLogin(QStringLiteral("aucun"), QString(), {{faculty.habLicenceInfo1, {}}});
        creerLogin(QStringLiteral("deux"), QString(), {{faculty.habLicenceInfo1, kDroits}, {faculty.habLicenceMath1, kDroits}});
    }

    // A login of the application with those rights on those diploma years of the current year.
    void creerLogin(const QString& sorte, const QString& droit, const std::map<qlonglong, QStringList>& droits)
    {
        BaseDroitsServeur::creerLogin(sorte + droit, (sorte + droit.mid(4, 3) + jeton).toLower(), droits);
    }

    // The login's own connection to the program's procedures, as the program holds it.
    std::unique_ptr<database::Database> connexion(const QString& sorte, const QString& droit = {})
    {
        database::ConnectionSettings r = reglages;
        r.user = (sorte + droit.mid(4, 3) + jeton).toLower();
        r.password = "mdp-" + r.user;
        return std::make_unique<database::Database>(r, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
    }
    qlonglong cleDe(const QString& sorte, const QString& droit = {})
    {
        return proprietaire->rows("SELECT DLOG_KEY FROM vrelarite.VREL_DROIT_LOGIN WHERE DLOG_LOGIN = ?", {(sorte + droit.mid(4, 3) + jeton).toLower()})
            .value(0).value(0).toLongLong();
    }

    qlonglong idipl = 0, idiplValide = 0, mrec = 0, eent = 0, ieent = 0, ecSeul = 0, eentSeul = 0;
};

// A row of the computing licence in each table the walk tries, by its key.
struct Ligne {
    const char* entite;
    const char* cle;
};

// The walk: the declaration says which rights write each group of a table; each login finds
// its change, its copy and its deletion of the row accepted or refused as declared. A write that
// passes the guards may still stop on a key or a constraint: only the rights' refusal counts.
TEST_F(DeclarationDroitsServeurTest, ChaqueGroupeDeColonnesSEcritParLesDroitsQueLaDeclarationDonne)
{
    const orm::Model& model = *orvanel::standardModel();
    const int an = faculty.anneeCourante;
    // The student's kept unit and element, element chosen a la carte, unit taken elsewhere and
    // compensation rule.
    proprietaire->insertRow("VrelInscriptionUeConserve", {{"idiplNumero", idipl}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1},
                                                          {"imruePoints", 6}, {"imrueEtat", 0}, {"imrueDispense", 0}});
    for (const char* table : {"VrelInscriptionEcConserve", "VrelInscriptionEcCarte"})
        proprietaire->insertRow(table, {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1},
                                        {"imrecPoints", 3}, {"imrecEtat", 0}, {"imrecDispense", 0}});
    const qlonglong mux = proprietaire->insertRow("VrelMaquetteUeX", {{"fannKey", an}}).toLongLong();
    proprietaire->insertRow("VrelInscriptionUeX", {{"idiplNumero", idipl}, {"muxKey", mux}, {"fannKey", an}, {"imrueSemestre", 1},
                                                   {"imruePoints", 6}, {"imrueEtat", 0}, {"imrueDispense", 0}});
    proprietaire->insertRow("VrelInscriptionCompensation", {{"idiplNumero", idipl}, {"mrsemKey", mrs1}, {"mcomNiveau", "S1"}, {"fannKey", an}});
    const std::map<QString, qlonglong> cles = {{"VrelInscriptionSemestre", 0},     {"VrelInscriptionUe", 0},          {"VrelInscriptionEc", 0},
                                               {"VrelInscriptionUeConserve", 0},   {"VrelInscriptionEcConserve", 0},  {"VrelInscriptionEcCarte", 0},
                                               {"VrelInscriptionUeX", 0},          {"VrelInscriptionCompensation", 0}, {"VrelInscriptionExamen", ieent},
                                               {"VrelInscriptionEtudiant", idipl}};
    int essais = 0;
    for (const auto& [nom, cleConnue] : cles) {
        const orm::Entity& e = model.entityOrThrow(nom);
        const QString table = e.nameSpace + QLatin1Char('.') + e.table;
        const QString colonneCle = e.primaryKeys().first()->column;
        const qlonglong cle = cleConnue != 0 ? cleConnue
                                             : proprietaire->rows(QStringLiteral("SELECT %1 FROM %2 WHERE IDIPL_NUMERO = ?").arg(colonneCle, table), {idipl})
                                                   .value(0).value(0).toLongLong();
        ASSERT_GT(cle, 0) << nom.toStdString();
        QStringList jointures;
        for (const auto& r : e.relationships)
            for (const auto& j : r.joins)
                jointures << j.sourceAttribute;
        QStringList groupes{QStringLiteral("row")};
        for (const auto& g : e.columnGroups)
            groupes << g.name;
        for (const QString& groupe : groupes) {
            // A column of the group that names no other row; the exemption's group through its code.
            QString attribut;
            for (const auto& a : e.attributes)
                if (attribut.isEmpty() && e.groupOf(a.name) == groupe && !a.primaryKey && !jointures.contains(a.name)
                    && a.type != orm::AttributeType::Date && a.type != orm::AttributeType::DateTime)
                    attribut = a.name;
            if (!e.exemptionCode.isEmpty() && e.groupOf(e.exemptionCode) == groupe)
                attribut = e.exemptionCode;
            if (attribut.isEmpty())
                continue;
            const orm::Attribute& a = *e.attribute(attribut);
            const QString valeur = a.type == orm::AttributeType::Text
                                       ? QStringLiteral("CASE WHEN %1 = 'x' THEN 'y' ELSE 'x' END").arg(a.column)
                                       : QStringLiteral("CASE WHEN COALESCE(%1, 0) = 4 THEN 5 ELSE 4 END").arg(a.column);
            const QString changer = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = %5").arg(table, a.column, valeur, colonneCle).arg(cle);
            for (const QString& droit : kDroits) {
                // Declared: a guard that writes the group with this right on this diploma year.
                bool declare = false, partout = false;
                // A guard that only moves a student's rows writes no group but the columns that move it.
                const auto ecrit = [&](const orm::EntityGuard& g) { return g.moves.isEmpty() ? g.writesGroup(groupe) : g.moves.contains(attribut); };
                for (const auto& g : e.guards)
                    if (g.kind == orm::EntityGuard::Kind::Right && g.right == droit && ecrit(g)) {
                        declare = true;
                        // The faculty's year has LMAT 1 take LINF 1 over: its jury saves LINF 1's students.
                        partout = partout || g.path.endsWith(QLatin1String("mecKey")) || g.path.endsWith(QLatin1String("fannKey")) || g.substitution;
                    }
                const QString quoi = QStringLiteral("%1.%2 (%3)").arg(nom, groupe, droit);
                // The registrations' rows name the diploma year; an element's seat, every diploma year using it.
                EXPECT_EQ(!refuse(s("seul" + droit).essayer({changer})), declare) << quoi.toStdString() << " seul";
                EXPECT_EQ(!refuse(s("autre" + droit).essayer({changer})), declare && partout) << quoi.toStdString() << " autre";
                bool parUnAutre = false;
                for (const auto& g : e.guards)
                    parUnAutre = parUnAutre || (g.kind == orm::EntityGuard::Kind::Right && g.right != droit && ecrit(g));
                EXPECT_EQ(!refuse(s("sauf" + droit).essayer({changer})), parUnAutre) << quoi.toStdString() << " sauf";
                ++essais;
            }
            EXPECT_TRUE(refuse(s("aucun").essayer({changer}))) << nom.toStdString() << "." << groupe.toStdString();
        }
        // A copy of the row (refused by its key once the guards let it through) and its deletion.
        const QString copier = QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE %2 = %3").arg(table, colonneCle).arg(cle);
        const QString supprimer = QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(table, colonneCle).arg(cle);
        for (const QString& droit : kDroits) {
            bool ecritLaLigne = false, deplace = false;
            for (const auto& g : e.guards) {
                ecritLaLigne = ecritLaLigne || (g.kind == orm::EntityGuard::Kind::Right && g.right == droit && g.moves.isEmpty() && g.writesGroup(QStringLiteral("row")));
                deplace = deplace || (g.kind == orm::EntityGuard::Kind::Right && g.right == droit && !g.moves.isEmpty());
            }
            // The seat holds its mark: made and deleted only by those who write marks.
            const bool marque = nom == QLatin1String("VrelInscriptionExamen") && droit == QLatin1String("ddipIpedagogiques");
            // Who the student is comes with the administrative registration, which no login makes.
            const bool civil = nom == QLatin1String("VrelInscriptionEtudiant");
            EXPECT_EQ(!refuse(s("seul" + droit).essayer({copier})), ecritLaLigne && !marque && !civil) << nom.toStdString() << " copie " << droit.toStdString();
            // A guard that moves rows deletes them too, but for a seat holding its mark.
            EXPECT_EQ(!refuse(s("seul" + droit).essayer({supprimer})), (ecritLaLigne || deplace) && !marque) << nom.toStdString() << " suppression " << droit.toStdString();
        }
        EXPECT_TRUE(refuse(s("aucun").essayer({copier})));
        EXPECT_TRUE(refuse(s("aucun").essayer({supprimer})));
    }
    EXPECT_GT(essais, 40);
}

// The roads seen to slip past a right, each as one transaction of the login (rolled back): a
// write of several statements is refused when any of them is.
TEST_F(DeclarationDroitsServeurTest, LesDetoursVusSontFermes)
{
    const QString semestre = QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET %1 WHERE IDIPL_NUMERO = %2");
    const QString siege = QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_EXAMEN SET %1 WHERE IEENT_KEY = %2");
    const auto sem = [&](const char* set, qlonglong i) { return semestre.arg(QLatin1String(set)).arg(i); };
    struct Cas {
        const char* quoi;
        QString login;
        QStringList instructions;
        bool accepte;
    };
    const QList<Cas> cas = {
        // An exemption writes its code, its mark and its mention; never credits, and not once cleared.
        {"exemption, sa note et sa mention", "seulddipIpedagogiques", {sem("IMRSEM_DISPENSE = 4, IMRSEM_SESSION1 = 15, IMRSEM_OBTENTION = 'VAE'", idipl)}, true},
        {"exemption avec des credits", "seulddipIpedagogiques", {sem("IMRSEM_DISPENSE = 1, IMRSEM_SESSION1 = 19.5, IMRSEM_OBTENTION = 'TB', IMRSEM_POINTS = 30", idipl)}, false},
        {"credits en deux temps",
         "seulddipIpedagogiques",
         {sem("IMRSEM_DISPENSE = 1", idipl), sem("IMRSEM_SESSION1 = 19.5, IMRSEM_OBTENTION = 'TB'", idipl), sem("IMRSEM_POINTS = 30", idipl)},
         false},
        {"note sans exemption", "seulddipIpedagogiques", {sem("IMRSEM_SESSION1 = 19.5", idipl)}, false},
        {"etat en posant l'exemption", "seulddipIpedagogiques", {sem("IMRSEM_DISPENSE = 1, IMRSEM_ETAT = 1", idipl)}, false},
        {"exemption sur un semestre valide", "seulddipIpedagogiques", {sem("IMRSEM_DISPENSE = 4, IMRSEM_SESSION1 = 17", idiplValide)}, false},
        {"ligne validee supprimee", "seulddipIpedagogiques", {QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = %1").arg(idiplValide)}, false},
        {"ligne ouverte supprimee", "seulddipIpedagogiques", {QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = %1").arg(idipl)}, true},
        // A semester's result of session 1 is given up only with one of its elements'.
        {"session 1 rendue sans element", "seulddipIpedagogiques", {sem("IMRSEM_ETAT = 0", idiplValide)}, false},
        {"session 1 rendue avec sa note", "seulddipIpedagogiques", {sem("IMRSEM_ETAT = 0, IMRSEM_SESSION1 = 9", idiplValide)}, false},
        {"la jury change un semestre valide", "seulddipBilan", {sem("IMRSEM_SESSION1 = 15", idiplValide)}, true},
        // A seat's mark is the examinations' or the jury's.
        {"note d'un siege", "seulddipIpedagogiques", {siege.arg("IEENT_NOTE_DEFINITIVE = 19").arg(ieent)}, false},
        {"siege supprime avec sa note", "seulddipIpedagogiques", {QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = %1").arg(ieent)}, false},
        {"place d'un siege", "seulddipIpedagogiques", {siege.arg("IEENT_RANG = 3").arg(ieent)}, false},
        {"place d'un siege par les examens", "seulddipExamens", {siege.arg("IEENT_RANG = 3").arg(ieent)}, true},
        {"note par les examens", "seulddipExamens", {siege.arg("IEENT_NOTE_DEFINITIVE = 19").arg(ieent)}, true},
        {"note par la jury", "seulddipBilan", {siege.arg("IEENT_NOTE_DEFINITIVE = 19").arg(ieent)}, true},
        // The diploma-level result is the prior experience's.
        {"resultat du diplome",
         "seulddipIpedagogiques",
         {QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_ETUDIANT SET IETUD_MOYENNE1 = 18, IETUD_DISPENSE = 4 WHERE IDIPL_NUMERO = %1").arg(idipl)},
         false},
        {"code de resultat", "seulddipIpedagogiques", {QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_ETUDIANT SET RES_CODE = 'D' WHERE IDIPL_NUMERO = %1").arg(idipl)}, false},
        // Who the student is: the administrative registrations'.
        {"nom corrige", "seulddipIpedagogiques", {QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_ETUDIANT SET ADR_PRENOM = 'Jeanne' WHERE IDIPL_NUMERO = %1").arg(idipl)}, false},
        // A row no diploma year owns: the curriculum right of the year, nobody else.
        {"element sans parcours", "aucun", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_EC SET MEC_POINTS = 60 WHERE MEC_KEY = %1").arg(ecSeul)}, false},
        {"element sans parcours, examens", "seulddipExamens", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_EC SET MEC_POINTS = 60 WHERE MEC_KEY = %1").arg(ecSeul)}, false},
        {"element sans parcours, maquette", "seulddipMaquettes", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_EC SET MEC_POINTS = 60 WHERE MEC_KEY = %1").arg(ecSeul)}, true},
        {"nouvel element", "aucun", {QStringLiteral("INSERT INTO vrelarite.VREL_MAQUETTE_EC (FANN_KEY, MEC_CODE) VALUES (%1, 'INTRUS')").arg(faculty.anneeCourante)}, false},
        {"nouvelle ue", "seulddipIpedagogiques", {QStringLiteral("INSERT INTO vrelarite.VREL_MAQUETTE_UE (FANN_KEY, MUE_CODE) VALUES (%1, 'INTRUS')").arg(faculty.anneeCourante)}, false},
        {"nouvel element, maquette", "seulddipMaquettes", {QStringLiteral("INSERT INTO vrelarite.VREL_MAQUETTE_EC (FANN_KEY, MEC_CODE) VALUES (%1, 'NOUVEAU')").arg(faculty.anneeCourante)}, true},
        {"siege d'un element sans parcours",
         "aucun",
         {QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_EXAMEN (EENT_KEY, ETUD_NUMERO, IEENT_NOTE) VALUES (%1, 42, 20)").arg(eentSeul)},
         false},
        {"examen d'un element sans parcours", "aucun", {QStringLiteral("UPDATE vrelarite.VREL_EXAMEN_ENTETE SET EENT_LIBELLE = 'X' WHERE EENT_KEY = %1").arg(eentSeul)}, false},
        // A block shared with the mathematics licence: the right on both.
        {"bloc partage, coefficient", "seulddipMaquettes", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_REPARTITION_UE SET MRUE_COEFFICIENT = 9 WHERE MRUE_KEY = %1").arg(mrueUe1)}, false},
        {"bloc partage, unite", "seulddipMaquettes", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_REPARTITION_UE SET MUE_KEY = %1 WHERE MRUE_KEY = %2").arg(ue3).arg(mrueUe1)}, false},
        {"bloc partage, reglages du jury", "seulddipBilan", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_OBTENTION = 8 WHERE MSEM_KEY = %1").arg(s1)}, false},
        {"bloc partage, regle de compensation",
         "seulddipBilan",
         {QStringLiteral("INSERT INTO vrelarite.VREL_MAQUETTE_COMPENSATION (MSEM_KEY, MCOM_NIVEAU, FANN_KEY, MCOM_CODE, MCOM_FORMULE) VALUES (%1, 'S1', %2, 'C', 'UE1')")
              .arg(s1).arg(faculty.anneeCourante)},
         false},
        {"bloc partage, les deux licences", "deux", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_REPARTITION_UE SET MRUE_COEFFICIENT = 9 WHERE MRUE_KEY = %1").arg(mrueUe1)}, true},
        {"bloc partage, reglages, les deux licences", "deux", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_OBTENTION = 8 WHERE MSEM_KEY = %1").arg(s1)}, true},
        {"bloc a soi", "seulddipMaquettes", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_SEMESTRE SET MSEM_LIBELLE = 'S2' WHERE MSEM_KEY = %1").arg(s2)}, true},
        {"le jury ne deplace pas une unite", "seulddipBilan", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_SEMESTRE SET MSEM_LIBELLE = 'S2 bis' WHERE MSEM_KEY = %1").arg(s2)}, false},
        // The element sits in the block both licences share: their two juries.
        {"credits d'un element par un jury", "seulddipBilan", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_EC SET MEC_POINTS = 4 WHERE MEC_KEY = %1").arg(ec1)}, false},
        {"credits d'un element par les deux jurys", "deux", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_EC SET MEC_POINTS = 4 WHERE MEC_KEY = %1").arg(ec1)}, true},
        {"code d'un element par le jury", "seulddipBilan", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_EC SET MEC_CODE = 'AUTRE' WHERE MEC_KEY = %1").arg(ec1)}, false},
    };
    for (const Cas& c : cas) {
        const QString erreur = s(c.login).essayer(c.instructions);
        if (c.accepte)
            EXPECT_EQ(erreur, "") << c.quoi;
        else
            EXPECT_TRUE(refuse(erreur)) << c.quoi << " : " << erreur.toStdString();
    }
}

// A live lock of jury minutes is its holder's: another login sending the holder's key neither
// takes it over nor releases it, and a lock row always names the login that really wrote it.
TEST_F(DeclarationDroitsServeurTest, UnVerrouVivantResteASonDetenteur)
{
    const QVariantMap cle{{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", QString::number(mrs1)}, {"fannkey", faculty.anneeCourante}};
    auto detenteur = connexion("seul", "ddipBilan");
    database::ProcedureRunner a(*detenteur, orvanel::standardProcedures());
    QVariantMap ouvrir = cle;
    ouvrir.insert(QVariantMap{{"dlogkey", cleDe("seul", "ddipBilan")}, {"blokclient", "seulbil"}, {"bloksession", "session-a"}, {"blokreprise", 0}, {"dmouapp", "ORVANEL"}});
    const auto pris = a.call("pLmdInsBlock", ouvrir);
    ASSERT_TRUE(pris.ok) << pris.error.toStdString();

    auto autre = connexion("deux");
    database::ProcedureRunner b(*autre, orvanel::standardProcedures());
    QVariantMap reprendre = ouvrir;
    reprendre.insert(QVariantMap{{"bloksession", "session-b"}, {"blokreprise", 1}, {"blokclient", "deux"}});
    const auto repris = b.call("pLmdInsBlock", reprendre);
    EXPECT_FALSE(repris.ok);
    EXPECT_TRUE(repris.error.contains("P.V. deja ouvert par seulbil")) << repris.error.toStdString();
    QVariantMap demande = cle;
    demande.insert(QVariantMap{{"dlogkey", cleDe("seul", "ddipBilan")}, {"bloksession", "session-b"}});
    const auto question = b.call("F_Lmd_Reprise_Block", demande);
    EXPECT_EQ(question.outputs.value("returnValue").toString(), "");
    QVariantMap liberer = cle;
    liberer.insert("bloksession", "");
    const auto libere = b.call("pLmdDelBlock", liberer);
    EXPECT_FALSE(libere.ok);
    EXPECT_EQ(testing_support::rowsAsText(*proprietaire, "SELECT l.DLOG_KEY, l.BLOK_SESSION FROM vrelarite.VREL_BILAN_LOCK l"),
              QStringList{QStringLiteral("%1|session-a").arg(cleDe("seul", "ddipBilan"))});
    // By hand, the live lock is neither taken over nor deleted by another login; its holder may.
    const QString reprise = QStringLiteral("UPDATE vrelarite.VREL_BILAN_LOCK SET DLOG_KEY = %1, BLOK_SESSION = 'session-b'").arg(cleDe("seul", "ddipBilan"));
    EXPECT_TRUE(refuse(s("deux").essayer({reprise})));
    EXPECT_TRUE(refuse(s("deux").essayer({QStringLiteral("DELETE FROM vrelarite.VREL_BILAN_LOCK")})));
    EXPECT_EQ(s("seulddipBilan").essayer({QStringLiteral("DELETE FROM vrelarite.VREL_BILAN_LOCK")}), "");
    // Written by hand with the holder's key, a lock row still names its writer.
    EXPECT_EQ(s("deux").essayer({QStringLiteral("INSERT INTO vrelarite.VREL_BILAN_LOCK (FSPN_KEY, MRSEM_KEY, FANN_KEY, DLOG_KEY, BLOK_SESSION) "
                                                "VALUES (%1, %2, %3, %4, 'session-b')")
                                     .arg(faculty.speLicenceInfo).arg(mrs2).arg(faculty.anneeCourante).arg(cleDe("seul", "ddipBilan")),
                                 QStringLiteral("DO $$ BEGIN IF (SELECT DLOG_KEY FROM vrelarite.VREL_BILAN_LOCK WHERE MRSEM_KEY = %1) <> %2 THEN "
                                                "RAISE EXCEPTION 'ORA-20999: le verrou ne nomme pas son auteur'; END IF; END $$")
                                     .arg(mrs2).arg(cleDe("deux"))}),
              "");
    // Once its program has stopped, the lock may be taken over.
    const QVariant pid = proprietaire->rows("SELECT BLOK_PID FROM vrelarite.VREL_BILAN_LOCK WHERE MRSEM_KEY = ?", {mrs1}).value(0).value(0);
    detenteur.reset();
    for (int i = 0; i < 100 && !proprietaire->rows("SELECT 1 FROM pg_stat_activity WHERE pid = ?", {pid}).isEmpty(); ++i)
        QThread::msleep(50);
    EXPECT_EQ(s("deux").essayer({reprise}), "");
}

// A multilingual text is written through the row that names it: the texts of one diploma are not
// another's, and a row does not come to name another's text.
TEST_F(DeclarationDroitsServeurTest, UnTexteSEcritParLaLigneQuiLeNomme)
{
    creerLogin(QStringLiteral("seul"), QStringLiteral("ddipComplements"), {{faculty.habLicenceInfo1, {QStringLiteral("ddipComplements")}}});
    const auto complement = [&](qlonglong fspn, const char* texte) {
        QVariantMap a{{"fspnkey", fspn}, {"fannkey", faculty.anneeCourante}, {"cpays", "FRA"}, {"clangue", "FRA"},
                      {"fcompolorigine", texte}, {"fdhalibelle", QStringLiteral("Libelle %1").arg(texte)}};
        a.insert("textechaine", testing_support::textesCharges(*proprietaire, {"VrelFormationComplementHabi", "VrelFormationTraductionHabi"},
                                                               {{"fspnKey", fspn}, {"fannKey", faculty.anneeCourante}}, "FRA", "FRA", a));
        return a;
    };
    // The mathematics licence's texts, by the owner; the computing licence's by its own login.
    database::ProcedureRunner owner(*proprietaire, orvanel::standardProcedures());
    ASSERT_TRUE(owner.call("pLmdUpdFcomplementHabi", complement(faculty.speLicenceMath, "Maths")).ok);
    auto seul = connexion("seul", "ddipComplements");
    database::ProcedureRunner a(*seul, orvanel::standardProcedures());
    const auto ecrit = a.call("pLmdUpdFcomplementHabi", complement(faculty.speLicenceInfo, "Info"));
    ASSERT_TRUE(ecrit.ok) << ecrit.error.toStdString();
    EXPECT_FALSE(a.call("pLmdUpdFcomplementHabi", complement(faculty.speLicenceMath, "Pirate")).ok);
    const auto numero = [&](qlonglong fspn) {
        return proprietaire->rows("SELECT FCOM_POL_ORIGINE FROM vrelarite.VREL_FORMATION_COMPLEMENT WHERE FSPN_KEY = ?", {fspn}).value(0).value(0).toLongLong();
    };
    const qlonglong info = numero(faculty.speLicenceInfo), maths = numero(faculty.speLicenceMath);
    ASSERT_GT(info, 0);
    ASSERT_GT(maths, 0);
    ASSERT_NE(info, maths);
    const QString texte = QStringLiteral("UPDATE palst.PALST_TEXTE_MULTILINGUE SET TMU_TEXTE = 'x' WHERE TMU_ORDRE = %1");
    const struct {
        const char* quoi;
        QString login;
        QString sql;
        bool accepte;
    } cas[] = {
        {"son texte", "seulddipComplements", texte.arg(info), true},
        {"le texte d'un autre diplome", "seulddipComplements", texte.arg(maths), false},
        {"par le droit sur la maquette", "seulddipMaquettes", texte.arg(maths), false},
        {"supprime", "seulddipComplements", QStringLiteral("DELETE FROM palst.PALST_TEXTE_MULTILINGUE WHERE TMU_ORDRE = %1").arg(maths), false},
        {"une autre langue", "seulddipComplements",
         QStringLiteral("INSERT INTO palst.PALST_TEXTE_MULTILINGUE (TMU_ORDRE, C_PAYS, C_LANGUE, TMU_TEXTE) VALUES (%1, 'GBR', 'ENG', 'x')").arg(maths), false},
        {"le numero d'un autre", "seulddipComplements",
         QStringLiteral("UPDATE vrelarite.VREL_FORMATION_COMPLEMENT SET FCOM_OBJ_METIERS = %1 WHERE FSPN_KEY = %2").arg(maths).arg(faculty.speLicenceInfo), false},
        {"un texte que rien ne nomme", "aucun",
         QStringLiteral("INSERT INTO palst.PALST_TEXTE_MULTILINGUE (TMU_ORDRE, C_PAYS, C_LANGUE, TMU_TEXTE) VALUES (%1, 'FRA', 'FRA', 'x')").arg(maths + 1000), false},
    };
    for (const auto& c : cas) {
        const QString erreur = s(c.login).essayer({c.sql});
        if (c.accepte)
            EXPECT_EQ(erreur, "") << c.quoi;
        else
            EXPECT_TRUE(refuse(erreur)) << c.quoi << " : " << erreur.toStdString();
    }
    EXPECT_EQ(proprietaire->rows("SELECT TMU_TEXTE FROM palst.PALST_TEXTE_MULTILINGUE WHERE TMU_ORDRE = ?", {maths}).value(0).value(0).toString(), "Maths");
}

// The shared block's placement through the units tab's procedure: the right on every diploma
// year using the block, checked for the session's login whatever key the call sends.
TEST_F(DeclarationDroitsServeurTest, UnBlocPartageSeChangeAvecLeDroitSurChaqueDiplomeQuiLUtilise)
{
    const QVariantMap placement{{"mruekey", mrueUe1}, {"msemordre", 1}, {"mparkey", general}, {"fannkey", faculty.anneeCourante}, {"muekey", ue1},
                                {"mrueordre", 1}, {"mruecoefficient", 9}, {"mruebase", 20}, {"mrueobtention", 10}, {"mrueelimination", QVariant()}};
    auto seul = connexion("seul", "ddipMaquettes");
    database::ProcedureRunner a(*seul, orvanel::standardProcedures());
    QVariantMap emprunte = placement;
    emprunte.insert("dlogkey", cleDe("deux")); // the key of a login that holds both
    emprunte = testing_support::avecVersions(*proprietaire, "pLmdUpdMrepartitionUe", emprunte);
    const auto refus = a.call("pLmdUpdMrepartitionUe", emprunte);
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.contains("LMAT")) << refus.error.toStdString();
    auto deux = connexion("deux");
    database::ProcedureRunner b(*deux, orvanel::standardProcedures());
    const auto accepte = b.call("pLmdUpdMrepartitionUe", emprunte);
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT MRUE_COEFFICIENT FROM vrelarite.VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = ?", {mrueUe1}).value(0).value(0).toDouble(), 9.0);
}

// The walk over every other table a right writes: a row of the computing licence alone is made
// in each (its parents and the rows its guard reaches through, made as needed), then each login
// changes each group of its columns, copies the row and deletes it, as the declaration says.
// The registration tables, whose exemptions and validated results the first walk tries, are left
// to it.
TEST_F(DeclarationDroitsServeurTest, ChaqueTableSEcritParLesDroitsQueLaDeclarationDonne)
{
    const orm::Model& model = *orvanel::standardModel();
    const int an = faculty.anneeCourante;
    const QStringList droits = kDroits + QStringList{QStringLiteral("ddipComplements"), QStringLiteral("ddipCharges")};
    for (const QString& droit : droits.mid(kDroits.size())) {
        creerLogin(QStringLiteral("seul"), droit, {{faculty.habLicenceInfo1, {droit}}});
        creerLogin(QStringLiteral("autre"), droit, {{faculty.habLicenceMath1, {droit}}});
    }
    for (const QString& droit : droits) {
        QStringList autres = droits;
        autres.removeAll(droit);
        creerLogin(QStringLiteral("hors"), droit, {{faculty.habLicenceInfo1, autres}});
    }
    const Bloc2 b = bloc2();
    const std::map<QString, QVariantMap> connus = BaseDroitsServeur::connus(b, idipl, cleDe("deux"), faculty.persDurand);
    LignesDeTables lignes(*proprietaire, an, connus, valeursDuNiveau1());

    int essais = 0;
    for (const QString& nom : model.entityNames()) {
        const orm::Entity& e = model.entityOrThrow(nom);
        bool parUnDroit = false;
        for (const auto& g : e.guards)
            parUnDroit = parUnDroit || g.kind == orm::EntityGuard::Kind::Right;
        // The registration tables are the first walk's.
        if (e.isView || !parUnDroit || !e.exemptionCode.isEmpty() || !e.validated.isEmpty() || nom == QLatin1String("VrelInscriptionExamen"))
            continue;
        SCOPED_TRACE(nom.toStdString());
        const QVariantMap cle = lignes.ligneDe(nom);
        if (cle.isEmpty())
            continue;
        const QVariantMap ligne = lignes.lire(nom, cle);
        const QString table = e.nameSpace + QLatin1Char('.') + e.table;
        const QString where = lignes.ou(nom, cle);
        const QStringList jointures = lignes.jointures(nom);
        // Who writes a group: by a right the login holds, on any diploma year or only on those the row reaches.
        const auto ecrit = [&](const QStringList& tenus, const QString& groupe, bool ailleurs, bool ajout, const QString& attribut) {
            for (const auto& g : e.guards) {
                // A guard that only moves a student's rows writes no group.
                if (g.kind != orm::EntityGuard::Kind::Right || !tenus.contains(g.right) || !g.moves.isEmpty() || !g.writesGroup(groupe))
                    continue;
                if (ailleurs && g.path != QLatin1String("anywhere") && !g.path.endsWith(QLatin1String("fannKey")))
                    continue;
                const bool vide = foundation::isEmptyValue(ligne.value(attribut)) || ligne.value(attribut).toString() == QLatin1String("0");
                if (!g.addOnly || ajout || (e.completes.contains(attribut) && vide))
                    return true;
            }
            return false;
        };
        QStringList groupes{QStringLiteral("row")};
        for (const auto& g : e.columnGroups)
            groupes << g.name;
        QStringList remplis{QStringLiteral("row")}; // the groups a copy of the row fills
        for (const QString& groupe : groupes) {
            QString attribut;
            for (const auto& a : e.attributes) {
                const bool vide = foundation::isEmptyValue(ligne.value(a.name)) || ligne.value(a.name).toString() == QLatin1String("0");
                bool inscrit = false;
                for (const auto& c : e.columnGroups)
                    inscrit = inscrit || c.registered.contains(a.name);
                if (e.groupOf(a.name) == groupe && !vide && !inscrit)
                    remplis << groupe;
                // Not a column that names the row's place (its year, its speciality, its element).
                if (attribut.isEmpty() && e.groupOf(a.name) == groupe && !a.primaryKey && !jointures.contains(a.name) && !e.texts.contains(a.name)
                    && !lignes.nommeUnConnu(a.name)
                    && a.name != e.author && a.type != orm::AttributeType::Date && a.type != orm::AttributeType::DateTime && a.type != orm::AttributeType::Data)
                    attribut = a.name;
            }
            if (attribut.isEmpty())
                continue;
            const orm::Attribute& a = *e.attribute(attribut);
            const QString valeur = a.type == orm::AttributeType::Text ? QStringLiteral("CASE WHEN %1 = 'x' THEN 'y' ELSE 'x' END").arg(a.column)
                                                                       : QStringLiteral("CASE WHEN COALESCE(%1, 0) = 4 THEN 5 ELSE 4 END").arg(a.column);
            const QString changer = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(table, a.column, valeur, where);
            for (const QString& droit : droits) {
                QStringList autres = droits;
                autres.removeAll(droit);
                const std::string quoi = QStringLiteral("%1.%2 (%3)").arg(nom, attribut, droit).toStdString();
                EXPECT_EQ(!refuse(s("seul" + droit).essayer({changer})), ecrit({droit}, groupe, false, false, attribut)) << quoi << " seul";
                EXPECT_EQ(!refuse(s("autre" + droit).essayer({changer})), ecrit({droit}, groupe, true, false, attribut)) << quoi << " autre";
                EXPECT_EQ(!refuse(s("hors" + droit).essayer({changer})), ecrit(autres, groupe, false, false, attribut)) << quoi << " hors";
                ++essais;
            }
            EXPECT_TRUE(refuse(s("aucun").essayer({changer}))) << attribut.toStdString();
        }
        remplis.removeDuplicates();
        const QString copier = QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE %2").arg(table, where);
        const QString supprimer = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where);
        for (const QString& droit : droits) {
            bool copie = true;
            for (const QString& groupe : remplis)
                copie = copie && ecrit({droit}, groupe, false, true, QString());
            EXPECT_EQ(!refuse(s("seul" + droit).essayer({copier})), copie) << "copie " << droit.toStdString();
            // It deletes them.
            bool deplace = false;
            for (const auto& g : e.guards)
                deplace = deplace || (g.kind == orm::EntityGuard::Kind::Right && g.right == droit && !g.moves.isEmpty());
            EXPECT_EQ(!refuse(s("seul" + droit).essayer({supprimer})), deplace || ecrit({droit}, QStringLiteral("row"), false, false, QString()))
                << "suppression " << droit.toStdString();
        }
        EXPECT_TRUE(refuse(s("aucun").essayer({copier})));
        EXPECT_TRUE(refuse(s("aucun").essayer({supprimer})));
    }
    EXPECT_GT(essais, 200);
}

// Every procedure of the model, called as a login with no right and as a login with each single
// right, with the keys of the computing licence (held) and of the mathematics licence (held by
// none of them): what changed, seen from a fingerprint of every table, is what the table of
// expected answers, written by hand, lets that login write. Deletions come last, so that the other procedures find rows to work on.
TEST_F(DeclarationDroitsServeurTest, ChaqueProcedureNEcritQueCeQueLesDroitsAttendusPermettent)
{
    const orm::Model& model = *orvanel::standardModel();
    const int an = faculty.anneeCourante;
    const QStringList droits = kDroits + QStringList{QStringLiteral("ddipComplements"), QStringLiteral("ddipCharges")};
    for (const QString& droit : droits.mid(kDroits.size()))
        creerLogin(QStringLiteral("seul"), droit, {{faculty.habLicenceInfo1, {droit}}});
    // A student of the mathematics licence.
    const qlonglong idiplMath = proprietaire->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 44}, {"fannKey", an}, {"adrNom", "MATHS"},
                                                                                   {"fspnKey", faculty.speLicenceMath}, {"idiplAnneeSuivie", 1}})
                                    .toLongLong();
    const qlonglong parcoursMath = proprietaire->rows("SELECT MPAR_KEY FROM vrelarite.VREL_MAQUETTE_PARCOURS WHERE MPAR_CODE = 'MAT'").value(0).value(0).toLongLong();
    // The mathematics licence's own block 2, its unit, element, examination and the student's seat.
    const qlonglong sMath = proprietaire->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 2}, {"msemNoteBase", 20}, {"msemNoteObtention", 10}, {"msemPoints", 30}})
                                .toLongLong();
    const qlonglong mrsMath = proprietaire->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", parcoursMath}, {"msemKey", sMath}, {"fannKey", an}}).toLongLong();
    const qlonglong ueMath = proprietaire->insertRow("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UEM"}, {"muePoints", 6}}).toLongLong();
    const qlonglong mrueMath = proprietaire->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", sMath}, {"mueKey", ueMath}, {"fannKey", an}, {"mrueCoefficient", 1}})
                                   .toLongLong();
    const qlonglong ecMath = proprietaire->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "ECM"}, {"mecPoints", 3}}).toLongLong();
    const qlonglong mrecMath = proprietaire->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ueMath}, {"mecKey", ecMath}, {"fannKey", an}, {"mrecCoefficient", 1}})
                                   .toLongLong();
    const qlonglong eentMath = proprietaire->insertRow("VrelExamenEntete", {{"mecKey", ecMath}, {"fannKey", an}, {"eentSemestre", 2}, {"eentSession", 1},
                                                                            {"eentLibelle", "Ecrit"}, {"eentNoteBase", 20}})
                                   .toLongLong();
    proprietaire->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idiplMath}, {"mrsemKey", mrsMath}, {"fannKey", an}});
    const qlonglong ieentMath = proprietaire->insertRow("VrelInscriptionExamen", {{"eentKey", eentMath}, {"idiplNumero", idiplMath}, {"etudNumero", 44},
                                                                                  {"ieentNom", "MATHS"}, {"ieentValidite", "O"}, {"ieentNote", 12}})
                                    .toLongLong();

    // The arguments' values: the same names everywhere name the same keys.
    const auto valeurs = [&](bool tenu, qlonglong dlog) {
        const auto k = [&](qlonglong info, qlonglong maths) { return QVariant(tenu ? info : maths); };
        return QVariantMap{{"fannkey", an}, {"fspnkey", k(faculty.speLicenceInfo, faculty.speLicenceMath)},
                           {"fspnkeyto", k(faculty.speLicenceInfo, faculty.speLicenceMath)}, {"fhabkey", k(faculty.habLicenceInfo1, faculty.habLicenceMath1)},
                           {"fhabniveau", 1}, {"idiplanneesuivie", 1}, {"idiplnumero", k(idipl, idiplMath)}, {"idiplnumeroto", k(idipl, idiplMath)},
                           {"etudnumero", k(42, 44)}, {"ietudnumero", k(42, 44)}, {"mrsemkey", k(mrs1, mrsMath)}, {"msemkey", k(s2, sMath)},
                           {"msemordre", 1}, {"mparkey", k(general, parcoursMath)}, {"meckey", k(ec1, ecMath)}, {"muekey", k(ue1, ueMath)},
                           {"mreckey", k(mrec, mrecMath)}, {"mruekey", k(mrueUe1, mrueMath)}, {"eentkey", k(eent, eentMath)},
                           {"ieentkey", k(ieent, ieentMath)}, {"dlogkey", dlog},
                           {"cpays", "FRA"}, {"clangue", "FRA"}, {"bloksession", "parcours"}, {"etat", 0}, {"imrsemsemestre", 1},
                           {"imrecsemestre", 1}, {"eentsession", 1}, {"eentsemestre", 1}, {"bilsession", 1}, {"xsession", 1}};
    };

    // The fingerprint of every table of the program's schemas, group of columns by group of
    // columns (a group's rows are those that hold something in it), and of the mathematics
    // licence's rows in the tables that name a speciality or a registration.
    Session administrateur(reglages, reglages.user, reglages.password);
    ASSERT_TRUE(administrateur.ouverte());
    QStringList parties;
    QMap<QString, QString> entites; // table -> entity
    for (const QString& nom : model.entityNames()) {
        const orm::Entity& e = model.entityOrThrow(nom);
        if (!e.isView)
            entites.insert((e.nameSpace + QLatin1Char('.') + e.table).toLower(), nom);
    }
    const auto md5 = [](const QString& valeur, const QString& table, const QString& nom, const QString& ou) {
        return QStringLiteral("SELECT '%1', md5(COALESCE(string_agg(%2::text, '/' ORDER BY %2::text), '')) FROM %3 x%4")
            .arg(nom, valeur, table, ou.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ou);
    };
    for (const QString& t : administrateur.lignes("SELECT n.nspname || '.' || lower(c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                  "WHERE c.relkind = 'r' AND n.nspname IN ('vrelarite', 'palst') ORDER BY 1")) {
        const QString nom = entites.value(t);
        if (nom.isEmpty()) {
            parties << md5(QStringLiteral("x"), t, t + QStringLiteral("@row"), {});
        } else {
            const orm::Entity& e = model.entityOrThrow(nom);
            QStringList cles;
            for (const auto* k : e.primaryKeys())
                cles << QStringLiteral("x.") + k->column;
            QStringList groupes{QStringLiteral("row")};
            for (const auto& g : e.columnGroups)
                groupes << g.name;
            for (const QString& groupe : groupes) {
                QStringList colonnes = cles, pleins;
                for (const auto& a : e.attributes) {
                    if (e.groupOf(a.name) != groupe || a.primaryKey)
                        continue;
                    colonnes << QStringLiteral("x.") + a.column;
                    bool inscrit = false;
                    for (const auto& c : e.columnGroups)
                        inscrit = inscrit || c.registered.contains(a.name);
                    const bool nombre = a.type == orm::AttributeType::Integer || a.type == orm::AttributeType::Decimal;
                    if (!inscrit)
                        pleins << (nombre ? QStringLiteral("COALESCE(x.%1, 0) <> 0") : QStringLiteral("COALESCE(x.%1::text, '') <> ''")).arg(a.column);
                }
                parties << md5(QStringLiteral("ROW(%1)").arg(colonnes.join(", ")), t, t + QLatin1Char('@') + groupe,
                               groupe == QLatin1String("row") || pleins.isEmpty() ? QString() : pleins.join(QStringLiteral(" OR ")));
            }
        }
        parties << QStringLiteral("SELECT '%1@n', count(*)::text FROM %1").arg(t);
        const QStringList colonnes = administrateur.lignes(QStringLiteral("SELECT lower(column_name) FROM information_schema.columns WHERE table_schema || '.' || "
                                                                          "lower(table_name) = '%1'").arg(t));
        if (colonnes.contains("fspn_key"))
            parties << md5(QStringLiteral("x"), t, t + QStringLiteral("#maths"), QStringLiteral("x.fspn_key = %1").arg(faculty.speLicenceMath));
        if (colonnes.contains("idipl_numero"))
            parties << md5(QStringLiteral("x"), t, t + QStringLiteral("#maths"), QStringLiteral("x.idipl_numero = %1").arg(idiplMath));
    }
    const QString empreinteSql = parties.join(QStringLiteral(" UNION ALL "));
    const auto empreinte = [&] {
        QMap<QString, QString> m;
        for (const QString& l : administrateur.lignes(empreinteSql))
            m.insert(l.section(QLatin1Char('|'), 0, 0), l.section(QLatin1Char('|'), 1));
        return m;
    };

    // What the table of expected answers lets the login write in a group of a table's columns by
    // one of the operations the change may be (a row more: an addition; a row less: a deletion;
    // otherwise a change, maybe of a key), or a difference on purpose; with the mathematics
    // licence's keys, on another diploma than its own.
    const auto permis = [&](const QString& table, const QString& groupe, const droits_attendus::Qui& q, const QStringList& operations) {
        const QString nom = entites.value(table);
        if (nom.isEmpty())
            return false;
        // A version is moved by the server's save, and a row of the login's own (its lock, its
        // preferences, its exports) names the login the server stamps.
        const orm::Entity& e = model.entityOrThrow(nom);
        bool versions = groupe != QLatin1String("row");
        for (const auto& a : e.attributes)
            versions = versions && (e.groupOf(a.name) != groupe || e.versions.contains(a.name));
        if (versions)
            return true;
        const droits_attendus::Ligne* l = droits_attendus::ligne(nom, groupe);
        const droits_attendus::Ligne* rangee = droits_attendus::ligne(nom, QStringLiteral("row"));
        for (const QString& op : operations) {
            const char* jetons = !l ? nullptr
                                 : op == QLatin1String("ajout")        ? l->ajout
                                 : op == QLatin1String("modification") ? l->modification
                                 : op == QLatin1String("cle")          ? (rangee ? rangee->cle : nullptr)
                                                                       : (rangee ? rangee->suppression : nullptr);
            if (jetons && QString::fromLatin1(jetons).split(QLatin1Char(' ')).contains(QStringLiteral("own")))
                return true;
            if (jetons && droits_attendus::attendu(QLatin1String(jetons), q, op == QLatin1String("ajout")).value_or(true))
                return true;
            if (droits_attendus::ecartVoulu(nom + QLatin1Char('.') + groupe, op == QLatin1String("cle") ? QStringLiteral("modification") : op, q.nom))
                return true;
        }
        return false;
    };

    QStringList procedures = model.procedureNames();
    std::stable_sort(procedures.begin(), procedures.end(), [](const QString& a, const QString& b) { return !a.contains("Del") && b.contains("Del"); });
    QStringList logins{QStringLiteral("aucun")};
    for (const QString& d : droits)
        logins << QStringLiteral("seul") + d;
    std::map<QString, std::unique_ptr<database::Database>> connexions;
    for (const QString& l : logins)
        connexions[l] = l == QLatin1String("aucun") ? connexion("aucun") : connexion("seul", l.mid(4));
    QMap<QString, QString> avant = empreinte();
    int acceptes = 0, appels = 0;
    for (const QString& nom : procedures) {
        for (const QString& login : logins) {
            const QStringList tenus = login == QLatin1String("aucun") ? QStringList{} : QStringList{login.mid(4)};
            const QString qui = login == QLatin1String("aucun") ? login : login.mid(4);
            const qlonglong dlog = login == QLatin1String("aucun") ? cleDe("aucun") : cleDe("seul", login.mid(4));
            for (const bool tenu : {true, false}) {
                database::ProcedureRunner runner(*connexions.at(login), orvanel::standardProcedures());
                // The arguments it takes, those the walk knows.
                QVariantMap arguments;
                const QVariantMap connues = valeurs(tenu, dlog);
                for (const auto& a : model.procedure(nom)->arguments)
                    if (a.mode != orm::ArgumentMode::Out && connues.contains(a.name))
                        arguments.insert(a.name, connues.value(a.name));
                const auto resultat = runner.call(nom, arguments);
                ++appels;
                if (qEnvironmentVariableIsSet("ORVANEL_TRACE_APPELS"))
                    std::cerr << nom.toStdString() << " " << login.toStdString() << " " << tenu << " " << resultat.error.toStdString() << "\n";
                // A refused call rolled back: nothing of it stays.
                if (!resultat.ok)
                    continue;
                ++acceptes;
                const QMap<QString, QString> apres = empreinte();
                for (auto it = apres.begin(); it != apres.end(); ++it) {
                    if (avant.value(it.key()) == it.value() || it.key().endsWith(QLatin1String("@n")))
                        continue;
                    const bool maths = it.key().endsWith(QLatin1String("#maths"));
                    const QString table = it.key().section(QLatin1Char('#'), 0, 0).section(QLatin1Char('@'), 0, 0);
                    const int avantN = avant.value(table + QStringLiteral("@n")).toInt(), apresN = apres.value(table + QStringLiteral("@n")).toInt();
                    const QStringList operations = apresN > avantN   ? QStringList{QStringLiteral("ajout"), QStringLiteral("modification")}
                                                   : apresN < avantN ? QStringList{QStringLiteral("suppression"), QStringLiteral("modification")}
                                                                     : QStringList{QStringLiteral("modification"), QStringLiteral("cle")};
                    const droits_attendus::Qui q{qui, tenus, maths || !tenu ? QStringLiteral("autre") : QStringLiteral("ici"), {}, {}};
                    EXPECT_TRUE(permis(table, maths ? QStringLiteral("row") : it.key().section(QLatin1Char('@'), 1), q, operations))
                        << nom.toStdString() << " comme " << login.toStdString() << (tenu ? " (cles tenues)" : " (cles des maths)")
                        << " a change " << it.key().toStdString();
                }
                avant = apres;
            }
        }
    }
    // The walk does reach rows: some calls of each kind pass.
    EXPECT_GT(appels, 1000);
    EXPECT_GT(acceptes, 50);
}

} // namespace
