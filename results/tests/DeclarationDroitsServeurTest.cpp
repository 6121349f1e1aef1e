// Who may write what on a shared database, tried as members of staff would with psql: for each
// group of columns of the registrations, the seats and the curriculum, a login holding only the
// right that writes it, a login holding every other right, and a login holding that right on
// another diploma only; then the roads seen to slip past a right.
#include "MaquetteBilan.h"
#include "SessionServeur.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kRefus = QStringLiteral("ORA-20100: Vous n'avez pas les droits !");
const QStringList kDroits = {QStringLiteral("ddipIpedagogiques"), QStringLiteral("ddipExamens"), QStringLiteral("ddipBilan"),
                             QStringLiteral("ddipMaquettes")};

bool refuse(const QString& erreur) { return erreur.contains(kRefus); }

class DeclarationDroitsServeurTest : public ::testing::Test, public MaquetteBilan {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        jeton = QUuid::createUuid().toString(QUuid::Id128).left(6);
        reglages = *database::settingsFromAddress(testing_support::emptyPostgresAddress(orvanel::standardModel()), qEnvironmentVariable("PGPASSWORD"));
        proprietaire = std::make_unique<database::Database>(reglages, orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*proprietaire, QStringLiteral("tous") + jeton);
        charger(*proprietaire, faculty);
        orvanel::preparerDroitsServeur(*proprietaire);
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
        const QString login = (sorte + droit.mid(4, 3) + jeton).toLower();
        const QVariant cle = proprietaire->insertRow("VrelDroitLogin", {{"dlogLogin", login}, {"dlogValide", "O"}});
        for (const auto& [hab, accordes] : droits) {
            QVariantMap ligne{{"dlogKey", cle}, {"fannKey", faculty.anneeCourante}, {"fhabKey", hab}};
            for (const QString& d : kDroits + QStringList{QStringLiteral("ddipComplements"), QStringLiteral("ddipCharges"), QStringLiteral("ddipStatistiques")})
                ligne.insert(d, accordes.contains(d) ? "A" : "N");
            proprietaire->insertRow("VrelDroitDiplome", ligne);
        }
        orvanel::creerLoginServeur(*proprietaire, login);
        QByteArray motDePasse = ("mdp-" + login).toUtf8();
        orvanel::definirMotDePasseServeur(*proprietaire, login, motDePasse);
        sessions[sorte + droit] = std::make_unique<Session>(reglages, login, "mdp-" + login);
        ASSERT_TRUE(sessions[sorte + droit]->ouverte()) << sessions[sorte + droit]->erreur().toStdString();
    }

    Session& s(const QString& nom) { return *sessions.at(nom); }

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

    QString jeton;
    database::ConnectionSettings reglages;
    std::unique_ptr<database::Database> proprietaire;
    testing_support::Faculty faculty;
    qlonglong idipl = 0, idiplValide = 0, mrec = 0, eent = 0, ieent = 0, ecSeul = 0, eentSeul = 0;
    std::map<QString, std::unique_ptr<Session>> sessions;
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
    const std::map<QString, qlonglong> cles = {{"VrelInscriptionSemestre", 0}, {"VrelInscriptionUe", 0}, {"VrelInscriptionEc", 0},
                                               {"VrelInscriptionExamen", ieent}, {"VrelInscriptionEtudiant", idipl}};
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
                for (const auto& g : e.guards)
                    if (g.kind == orm::EntityGuard::Kind::Right && g.right == droit && g.writesGroup(groupe)) {
                        declare = true;
                        partout = partout || g.path.endsWith(QLatin1String("mecKey")) || g.path.endsWith(QLatin1String("fannKey"));
                    }
                const QString quoi = QStringLiteral("%1.%2 (%3)").arg(nom, groupe, droit);
                // The registrations' rows name the diploma year; an element's seat, every diploma year using it.
                EXPECT_EQ(!refuse(s("seul" + droit).essayer({changer})), declare) << quoi.toStdString() << " seul";
                EXPECT_EQ(!refuse(s("autre" + droit).essayer({changer})), declare && partout) << quoi.toStdString() << " autre";
                bool parUnAutre = false;
                for (const auto& g : e.guards)
                    parUnAutre = parUnAutre || (g.kind == orm::EntityGuard::Kind::Right && g.right != droit && g.writesGroup(groupe));
                EXPECT_EQ(!refuse(s("sauf" + droit).essayer({changer})), parUnAutre) << quoi.toStdString() << " sauf";
                ++essais;
            }
            EXPECT_TRUE(refuse(s("aucun").essayer({changer}))) << nom.toStdString() << "." << groupe.toStdString();
        }
        // A copy of the row (refused by its key once the guards let it through) and its deletion.
        const QString copier = QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE %2 = %3").arg(table, colonneCle).arg(cle);
        const QString supprimer = QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(table, colonneCle).arg(cle);
        for (const QString& droit : kDroits) {
            bool ecritLaLigne = false;
            for (const auto& g : e.guards)
                ecritLaLigne = ecritLaLigne || (g.kind == orm::EntityGuard::Kind::Right && g.right == droit && g.writesGroup(QStringLiteral("row")));
            // The seat holds its mark: made and deleted only by those who write marks.
            const bool marque = nom == QLatin1String("VrelInscriptionExamen") && droit == QLatin1String("ddipIpedagogiques");
            EXPECT_EQ(!refuse(s("seul" + droit).essayer({copier})), ecritLaLigne && !marque) << nom.toStdString() << " copie " << droit.toStdString();
            EXPECT_EQ(!refuse(s("seul" + droit).essayer({supprimer})), ecritLaLigne && !marque) << nom.toStdString() << " suppression " << droit.toStdString();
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
        // A result of session 1 given up: the state alone, back from 1 to 0.
        {"session 1 rendue", "seulddipIpedagogiques", {sem("IMRSEM_ETAT = 0", idiplValide)}, true},
        {"session 1 rendue avec sa note", "seulddipIpedagogiques", {sem("IMRSEM_ETAT = 0, IMRSEM_SESSION1 = 9", idiplValide)}, false},
        {"la jury change un semestre valide", "seulddipBilan", {sem("IMRSEM_SESSION1 = 15", idiplValide)}, true},
        // A seat's mark is the examinations' or the jury's.
        {"note d'un siege", "seulddipIpedagogiques", {siege.arg("IEENT_NOTE_DEFINITIVE = 19").arg(ieent)}, false},
        {"siege supprime avec sa note", "seulddipIpedagogiques", {QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = %1").arg(ieent)}, false},
        {"place d'un siege", "seulddipIpedagogiques", {siege.arg("IEENT_RANG = 3").arg(ieent)}, true},
        {"note par les examens", "seulddipExamens", {siege.arg("IEENT_NOTE_DEFINITIVE = 19").arg(ieent)}, true},
        {"note par la jury", "seulddipBilan", {siege.arg("IEENT_NOTE_DEFINITIVE = 19").arg(ieent)}, true},
        // The diploma-level result is the prior experience's.
        {"resultat du diplome",
         "seulddipIpedagogiques",
         {QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_ETUDIANT SET IETUD_MOYENNE1 = 18, IETUD_DISPENSE = 4 WHERE IDIPL_NUMERO = %1").arg(idipl)},
         false},
        {"code de resultat", "seulddipIpedagogiques", {QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_ETUDIANT SET RES_CODE = 'D' WHERE IDIPL_NUMERO = %1").arg(idipl)}, false},
        {"nom corrige", "seulddipIpedagogiques", {QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_ETUDIANT SET ADR_PRENOM = 'Jeanne' WHERE IDIPL_NUMERO = %1").arg(idipl)}, true},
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
        {"credits d'un element par le jury", "seulddipBilan", {QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_EC SET MEC_POINTS = 4 WHERE MEC_KEY = %1").arg(ec1)}, true},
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
    // Written by hand with the holder's key, a lock row still names its writer.
    EXPECT_EQ(s("deux").essayer({QStringLiteral("UPDATE vrelarite.VREL_BILAN_LOCK SET DLOG_KEY = %1, BLOK_SESSION = 'session-b'").arg(cleDe("seul", "ddipBilan")),
                                 QStringLiteral("DO $$ BEGIN IF (SELECT DLOG_KEY FROM vrelarite.VREL_BILAN_LOCK) <> %1 THEN "
                                                "RAISE EXCEPTION 'ORA-20999: le verrou ne nomme pas son auteur'; END IF; END $$")
                                     .arg(cleDe("deux"))}),
              "");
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
    const auto refus = a.call("pLmdUpdMrepartitionUe", emprunte);
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.contains("LMAT")) << refus.error.toStdString();
    auto deux = connexion("deux");
    database::ProcedureRunner b(*deux, orvanel::standardProcedures());
    const auto accepte = b.call("pLmdUpdMrepartitionUe", emprunte);
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT MRUE_COEFFICIENT FROM vrelarite.VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = ?", {mrueUe1}).value(0).value(0).toDouble(), 9.0);
}

} // namespace
