/*
 * Prepares a PostgreSQL database with the faculty, the curriculum and the server's rights, then
 * creates logins on it and opens a session for each. SetUp has to run first, since the other
 * methods work through the owner's connection and the keys it loads. creerLesLogins passes each
 * profile to creerLogin, which writes the application's rows as the owner before it connects as
 * the new login. bloc2 adds more rows as the owner, and connus gathers their keys with those of
 * the fixture.
 */
#include "BaseDroitsServeur.h"

#include "TestBackends.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"

#include <QUuid>

void BaseDroitsServeur::SetUp()
{
    // GTEST_SKIP returns from SetUp and the test's body does not run, so nothing uses the pointers
    // left empty here.
    if (!testing_support::postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server configured";
    // PostgreSQL roles belong to the whole server, not to one database, so this random part keeps
    // the logins of different tests apart.
    jeton = QUuid::createUuid().toString(QUuid::Id128).left(6);
    reglages = *database::settingsFromAddress(testing_support::emptyPostgresAddress(orvanel::standardModel()), qEnvironmentVariable("PGPASSWORD"));
    proprietaire = std::make_unique<database::Database>(reglages, orvanel::standardModel());
    faculty = testing_support::loadFacultyFixture(*proprietaire, QStringLiteral("tous") + jeton);
    charger(*proprietaire, faculty);
    orvanel::preparerDroitsServeur(*proprietaire);
}

// Gives 0 when no row matches, since value(0) of an empty list is empty. creerLesLogins takes a
// key of 0 as "no diploma right".
qlonglong BaseDroitsServeur::habilitation(qlonglong spe, int annee, int niveau)
{
    return proprietaire->rows("SELECT FHAB_KEY FROM vrelarite.VREL_FORMATION_HABILITATION WHERE FSPN_KEY = ? AND FANN_KEY = ? AND FHAB_NIVEAU = ?", {spe, annee, niveau})
        .value(0).value(0).toLongLong();
}

Session& BaseDroitsServeur::creerLogin(const QString& nom, const QString& login, const std::map<qlonglong, QStringList>& droits, qlonglong persId,
                                       const QString& liste)
{
    static const QStringList drapeaux = {QStringLiteral("ddipMaquettes"), QStringLiteral("ddipComplements"), QStringLiteral("ddipCharges"),
                                         QStringLiteral("ddipIpedagogiques"), QStringLiteral("ddipExamens"), QStringLiteral("ddipBilan"),
                                         QStringLiteral("ddipStatistiques")};
    cles[nom] = proprietaire->insertRow("VrelDroitLogin", {{"dlogLogin", login}, {"dlogValide", "O"}}).toLongLong();
    for (const auto& [hab, accordes] : droits) {
        // The year is read from the habilitation itself, so a right on last year's habilitation
        // carries last year.
        QVariantMap ligne{{"dlogKey", cles[nom]}, {"fhabKey", hab},
                          {"fannKey", proprietaire->rows("SELECT FANN_KEY FROM vrelarite.VREL_FORMATION_HABILITATION WHERE FHAB_KEY = ?", {hab}).value(0).value(0)}};
        // Each flag gets a value: {"ddipExamens"} writes A there and N in the six others. A name
        // missing from drapeaux is ignored.
        for (const QString& d : drapeaux)
            ligne.insert(d, accordes.contains(d) ? "A" : "N");
        proprietaire->insertRow("VrelDroitDiplome", ligne);
    }
    if (persId)
        proprietaire->insertRow("PalstCompte", {{"cptLogin", login}, {"persId", persId}});
    if (!liste.isEmpty())
        proprietaire->insertRow("Parametres", {{"paramKey", liste}, {"paramValue", login}});
    // The role has to exist before it can be given a password.
    orvanel::creerLoginServeur(*proprietaire, login);
    QByteArray motDePasse = ("mdp-" + login).toUtf8();
    orvanel::definirMotDePasseServeur(*proprietaire, login, motDePasse);
    // Must spell the same password as motDePasse above.
    sessions[nom] = std::make_unique<Session>(reglages, login, "mdp-" + login);
    // An ASSERT cannot be used in a function that returns a value, so a refused connection fails
    // the test but still returns the session.
    EXPECT_TRUE(sessions[nom]->ouverte()) << sessions[nom]->erreur().toStdString();
    // The reference lasts until the same `nom` is created again, which replaces the session.
    return *sessions[nom];
}

const QStringList BaseDroitsServeur::kPersonnes = {QStringLiteral("R:ue"), QStringLiteral("R:ec"), QStringLiteral("R:parcours"), QStringLiteral("R:diplome"),
                                                   QStringLiteral("resp:examen"), QStringLiteral("equipe")};

// `personnes` needs an entry for each name of kPersonnes: at() throws on a missing one.
void BaseDroitsServeur::creerLesLogins(const std::map<QString, qlonglong>& personnes)
{
    // ddipStatistiques is not in this list, so creerLogin writes N for it even on the logins given
    // all of these.
    static const QStringList drapeaux = {QStringLiteral("ddipMaquettes"), QStringLiteral("ddipComplements"), QStringLiteral("ddipCharges"),
                                         QStringLiteral("ddipIpedagogiques"), QStringLiteral("ddipExamens"), QStringLiteral("ddipBilan")};
    static const QStringList listes = {QStringLiteral("VREL_HABILITATION"), QStringLiteral("VREL_C2I"), QStringLiteral("VREL_MORVA_VAE"),
                                       QStringLiteral("VREL_SUPPLEMENT"), QStringLiteral("VREL_MORVA_AUTORISATION")};
    const auto creer = [&](const droits_attendus::Qui& q, qlonglong hab, qlonglong persId) {
        // "R:parcours" with the token 3fa2b1 gives rparcours3fa2b1. Twelve characters are just
        // enough to tell VREL_MORVA_VAE from VREL_MORVA_AUTORISATION, which differ at the twelfth.
        const QString login = (q.nom.left(12).remove(QLatin1Char(':')) + jeton).toLower();
        std::map<qlonglong, QStringList> droits;
        if (hab)
            droits[hab] = q.drapeaux;
        creerLogin(q.nom, login, droits, persId, q.liste);
        logins << q;
    };
    for (const QString& d : drapeaux)
        creer({d, {d}, QStringLiteral("ici"), {}, {}}, faculty.habLicenceInfo1, 0);
    creer({QStringLiteral("avant"), drapeaux, QStringLiteral("avant"), {}, {}}, habilitation(faculty.speLicenceInfo, faculty.anneePrecedente, 1), 0);
    creer({QStringLiteral("niveau2"), drapeaux, QStringLiteral("niveau2"), {}, {}}, faculty.habLicenceInfo2, 0);
    creer({QStringLiteral("autre"), drapeaux, QStringLiteral("autre"), {}, {}}, faculty.habLicenceMath1, 0);
    for (const QString& p : kPersonnes)
        creer({p, {}, {}, p, {}}, 0, personnes.at(p));
    for (const QString& l : listes)
        creer({l, {}, {}, {}, l}, 0, 0);
    creer({QStringLiteral("aucun"), {}, {}, {}, {}}, 0, 0);
}

// The element is inserted before its placement and its examination because both take its key.
// Without `responsable` the examination's person stays null.
BaseDroitsServeur::Bloc2 BaseDroitsServeur::bloc2(const QVariant& responsable)
{
    const int an = faculty.anneeCourante;
    // The diploma's SISE code, which its portal domains name.
    proprietaire->exec("UPDATE vrelarite.VREL_FORMATION_DIPLOME SET FDIP_CODE_SISE = 'SISEINF' WHERE FDIP_CODE = 'LINF'");
    Bloc2 b;
    b.mrueUe3 = proprietaire->rows("SELECT MRUE_KEY FROM vrelarite.VREL_MAQUETTE_REPARTITION_UE WHERE MUE_KEY = ?", {ue3}).value(0).value(0).toLongLong();
    b.ec = proprietaire->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "ECS2"}, {"mecPoints", 3}}).toLongLong();
    b.mrec = proprietaire->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue3}, {"mecKey", b.ec}, {"fannKey", an}, {"mrecCoefficient", 1}}).toLongLong();
    b.eent = proprietaire->insertRow("VrelExamenEntete", {{"mecKey", b.ec}, {"fannKey", an}, {"eentSemestre", 2}, {"eentSession", 1}, {"eentLibelle", "Ecrit"},
                                                          {"eentNoteBase", 20}, {"persId", responsable}})
                 .toLongLong();
    return b;
}

// Four of the keys come from bloc2, which therefore has to run before this.
std::map<QString, QVariantMap> BaseDroitsServeur::connus(const Bloc2& b, qlonglong idipl, qlonglong dlogKey, qlonglong persId) const
{
    return {
        {"VrelFormationAnnee", {{"fannKey", faculty.anneeCourante}}},
        {"VrelFormationSpecialisation", {{"fspnKey", faculty.speLicenceInfo}}},
        {"VrelFormationHabilitation", {{"fhabKey", faculty.habLicenceInfo1}}},
        {"VrelMaquetteParcours", {{"mparKey", general}}},
        {"VrelMaquetteSemestre", {{"msemKey", s2}}},
        {"VrelMaquetteRepartitionSem", {{"mrsemKey", mrs2}}},
        {"VrelMaquetteUe", {{"mueKey", ue3}}},
        {"VrelMaquetteRepartitionUe", {{"mrueKey", b.mrueUe3}}},
        {"VrelMaquetteEc", {{"mecKey", b.ec}}},
        {"VrelMaquetteRepartitionEc", {{"mrecKey", b.mrec}}},
        {"VrelExamenEntete", {{"eentKey", b.eent}}},
        {"VrelInscriptionEtudiant", {{"idiplNumero", idipl}}},
        {"VrelDroitLogin", {{"dlogKey", dlogKey}}},
        {"VrelFormationDiplome", {{"fdipCode", "LINF"}}},
        {"PalstPersonne", {{"persId", persId}}},
    };
}
