// Who may write each table of the shared database, tried with psql by members of staff with a
// login of their own, against the table of expected answers written by hand from what the windows
// check: each right alone on the row's diploma year, every right on the same diploma another year,
// at another level and on another diploma, persons responsible or only team members, and each list
// of logins of the parameters. The tables tried are every table the model lets a login write.
#include "DroitsAttendus.h"
#include "BaseDroitsServeur.h"
#include "LignesDeTables.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace {

const QString kRefus = QStringLiteral("ORA-20100: Vous n'avez pas les droits !");

// Refused by the guards, or by the privileges of the logins' group (the audit is only added to).
bool refuse(const QString& erreur) { return erreur.contains(kRefus) || erreur.contains(QLatin1String("permission denied")); }
const QStringList kDrapeaux = {QStringLiteral("ddipMaquettes"), QStringLiteral("ddipComplements"), QStringLiteral("ddipCharges"),
                               QStringLiteral("ddipIpedagogiques"), QStringLiteral("ddipExamens"), QStringLiteral("ddipBilan")};
const QStringList kListes = {QStringLiteral("VREL_HABILITATION"), QStringLiteral("VREL_C2I"), QStringLiteral("VREL_MORVA_VAE"),
                             QStringLiteral("VREL_SUPPLEMENT"), QStringLiteral("VREL_MORVA_AUTORISATION")};
const QStringList kPersonnes = {QStringLiteral("R:ue"), QStringLiteral("R:ec"), QStringLiteral("R:parcours"), QStringLiteral("R:diplome"),
                                QStringLiteral("resp:examen"), QStringLiteral("equipe")};

// A login of the walk and what it holds.
struct Qui {
    QString nom;
    QStringList drapeaux; // its flags ("ddipBilan"...)
    QString ou;           // where it holds them: "ici" (the row's diploma year), "avant" (the year before), "niveau2", "autre" (another diploma)
    QString personne;     // the person its account names: one of kPersonnes
    QString liste;        // the parameter's list it is on
};

// Whether the login may write by one of the tokens of a line; empty when the table leaves it open
// (a right on "one of" the diploma years of a row whose level the walk cannot tell).
std::optional<bool> attendu(const QString& jetons, const Qui& q, bool ajout)
{
    bool incertain = false;
    for (const QString& jeton : jetons.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (jeton == QLatin1String("tous") || (jeton == QLatin1String("audit") && ajout))
            return true;
        if (jeton == QLatin1String("own") && q.nom == QLatin1String("aucun"))
            return true;
        if (jeton.startsWith(QLatin1String("param:")) && jeton.mid(6) == q.liste)
            return true;
        if ((jeton.startsWith(QLatin1String("R:")) || jeton == QLatin1String("resp:examen")) && jeton == q.personne)
            return true;
        const QString drapeau = QStringLiteral("ddip") + jeton.section(QLatin1Char(':'), 0, 0).left(1).toUpper() + jeton.section(QLatin1Char(':'), 0, 0).mid(1);
        if (!q.drapeaux.contains(drapeau))
            continue;
        const QString portee = jeton.section(QLatin1Char(':'), 1);
        if (q.ou == QLatin1String("ici"))
            return true;
        if (portee == QLatin1String("annee") && (q.ou == QLatin1String("niveau2") || q.ou == QLatin1String("autre")))
            return true;
        if (portee == QLatin1String("une") && q.ou == QLatin1String("niveau2"))
            incertain = true;
    }
    if (incertain)
        return std::nullopt;
    return false;
}

class DroitsAttendusServeurTest : public BaseDroitsServeur {
protected:
    // The login, its rights on that diploma year, its account naming that person, its list.
    void creerLogin(const Qui& q, qlonglong hab, qlonglong persId)
    {
        const QString login = (q.nom.left(12).remove(QLatin1Char(':')) + jeton).toLower();
        std::map<qlonglong, QStringList> droits;
        if (hab)
            droits[hab] = q.drapeaux;
        BaseDroitsServeur::creerLogin(q.nom, login, droits, persId, q.liste);
        logins << q;
    }

    void marcher(int quart);

    QList<Qui> logins;
};

// Where the server and the table differ on purpose: a write the table does not expect that the
// server lets through, or the reverse, with why.
struct Ecart {
    const char* entite;
    const char* groupe;
    const char* operations; // among "ajout", "modification", "suppression"
    const char* login;
    const char* pourquoi;
};
const char* const kSansDroitNomme = "a write of shared data that the window asks no right for stays behind the right of the module it belongs to: "
                                    "with no check, any login of the application would rewrite it";
const char* const kOperationNonOfferte = "the login holds the right over the row; that no window offers this operation on it is no right of its own";
const char* const kIdentification = "identification deletes the unidentified registration's duplicate rows and moves the others onto the student";
const Ecart kEcarts[] = {
    // Stricter than the windows, with why.
    {"PalstAdresse", "row", "ajout modification suppression", "*", "a teaching site's address: the sites are the habilitation list's reference table"},
    {"VrelConstanteLocalisation", "row", "ajout modification suppression", "*", kSansDroitNomme},
    {"PalstPersonne", "row", "ajout", "*", "persons are added by the pickers of the curriculum, charges, examinations and C2I windows: a login with none of those rights has no picker"},
    {"PalstIndividu", "row", "ajout", "*", "persons are added by the pickers of the curriculum, charges, examinations and C2I windows: a login with none of those rights has no picker"},
    {"PalstXmlRepartitionDomaine", "row", "ajout suppression", "*", kSansDroitNomme},
    {"VrelFormationDisciplinaire", "row", "ajout modification suppression", "*", kSansDroitNomme},
    {"VrelEnqueteEntete", "row", "ajout modification suppression", "*", kSansDroitNomme},
    {"VrelEnqueteMatrice", "row", "ajout modification", "*", kSansDroitNomme},
    {"VrelEnqueteMatrice", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelEnqueteEdition", "row", "ajout modification", "*", kSansDroitNomme},
    {"VrelEnqueteEdition", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelEnqueteRecuperation", "row", "ajout suppression", "*", kSansDroitNomme},
    {"VrelEnqueteRecuperation", "row", "modification", "*", kOperationNonOfferte},
    {"VrelFormationResponsabilite", "row", "ajout modification suppression", "*", "a login naming itself responsible would write the texts the responsible writes"},
    {"VrelMaquetteResponsablePar", "row", "ajout modification suppression", "*", "a login naming itself responsible would write the texts the responsible writes"},
    {"VrelMaquetteResponsableUe", "row", "ajout modification suppression", "*", "a login naming itself responsible would write the texts the responsible writes"},
    {"VrelMaquetteUeX", "row", "ajout modification suppression", "*", kSansDroitNomme},
    {"VrelMaquetteUeXLangues", "row", "ajout suppression", "*", kSansDroitNomme},
    {"VrelMaquettePrevisionnelAp", "row", "ajout modification", "*", kSansDroitNomme},
    {"VrelInscriptionAp", "row", "ajout", "*", "a student is registered by the registrations right of his diploma year, baskets and free elements too"},
    {"VrelInscriptionEc", "row", "ajout", "*", "a student is registered by the registrations right of his diploma year, baskets and free elements too"},
    {"VrelInscriptionEcCarte", "row", "ajout suppression", "*", "a student is registered by the registrations right of his diploma year, baskets and free elements too"},
    {"VrelInscriptionElt", "row", "ajout", "*", "a student is registered by the registrations right of his diploma year, baskets and free elements too"},
    {"VrelInscriptionUe", "row", "ajout", "*", "a student is registered by the registrations right of his diploma year, baskets and free elements too"},
    // The registrations right moves and deletes a student's rows.
    {"VrelInscriptionCompensation", "row", "suppression", "ddipIpedagogiques", kIdentification},
    {"VrelInscriptionDivers", "row", "suppression", "ddipIpedagogiques", kIdentification},
    {"VrelInscriptionEcFormule", "row", "suppression", "ddipIpedagogiques", kIdentification},
    {"VrelInscriptionEtudiant", "row", "suppression", "ddipIpedagogiques", kIdentification},
    {"VrelInscriptionExamen", "row", "suppression", "ddipIpedagogiques", kIdentification},
    {"VrelInscriptionEtudiant", "row", "modification", "ddipIpedagogiques", "the take-over moves a registration to the diploma year it stands for: its speciality, level, grade, domain and abbreviation"},
    {"VrelInscriptionEcPatrimoine", "row", "suppression", "ddipIpedagogiques", "the registration sheet gives back an element carried from an earlier year"},
    {"VrelInscriptionEcRemplace", "row", "modification suppression", "ddipIpedagogiques", "the registration sheet changes or gives back the replacement of an element"},
    {"VrelTraitementErreur", "row", "suppression", "ddipIpedagogiques", "a transcript's errors are added as it is made, never taken back by a login"},
    // Operations no window offers, on rows whose right the login holds.
    {"VrelBilanCalcul", "row", "suppression", "ddipBilan", kOperationNonOfferte},
    {"VrelBilanTitre", "row", "suppression", "ddipBilan", kOperationNonOfferte},
    {"VrelInscriptionCompensation", "row", "suppression", "ddipBilan", kOperationNonOfferte},
    {"VrelInscriptionEcFormule", "row", "suppression", "ddipBilan", kOperationNonOfferte},
    {"VrelInscriptionTitreAttente", "row", "modification suppression", "ddipBilan", kOperationNonOfferte},
    {"VrelC2IConstantes", "row", "suppression", "VREL_C2I", kOperationNonOfferte},
    {"VrelInscriptionC2I", "row", "suppression", "VREL_C2I", kOperationNonOfferte},
    {"VrelInscriptionC2IExternes", "row", "suppression", "VREL_C2I", kOperationNonOfferte},
    {"VrelConstanteSupplement", "row", "ajout suppression", "VREL_HABILITATION", kOperationNonOfferte},
    {"VrelFormationAdmission", "row", "ajout suppression", "VREL_HABILITATION", kOperationNonOfferte},
    {"VrelFormationDiplome", "row", "suppression", "VREL_HABILITATION", kOperationNonOfferte},
    {"VrelFormationDoctorat", "row", "suppression", "VREL_HABILITATION", kOperationNonOfferte},
    {"VrelFormationProgression", "row", "modification", "VREL_HABILITATION", kOperationNonOfferte},
    {"VrelFormationRepartitionCnu", "row", "modification", "VREL_HABILITATION", kOperationNonOfferte},
    {"VrelFormationSpecialisation", "row", "suppression", "VREL_HABILITATION", kOperationNonOfferte},
    {"VrelFormationSupplement", "row", "ajout suppression", "VREL_SUPPLEMENT", kOperationNonOfferte},
    {"VrelDroitLock", "row", "suppression", "aucun", kOperationNonOfferte},
    {"VrelDroitPreference", "row", "suppression", "aucun", kOperationNonOfferte},
    {"VrelExamenInformations", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelExamenRepartitionElt", "row", "suppression", "*", "an element's examination elements go with the element the curriculum right deletes"},
    {"VrelFormationComplementHabi", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelFormationTraductionHabi", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelMaquetteComplementPar", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelMaquetteComplementUe", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelMaquetteComplementEc", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelMaquetteTraductionUe", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelMaquetteTraductionEc", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelMaquettePrevisionnelAp", "row", "suppression", "ddipCharges", kOperationNonOfferte},
    {"VrelMaquetteReportEc", "row", "modification", "ddipIpedagogiques", kOperationNonOfferte},
    {"VrelMaquetteReportUe", "row", "modification", "ddipIpedagogiques", kOperationNonOfferte},
    {"VrelMaquetteReportJournal", "row", "modification", "ddipIpedagogiques", kOperationNonOfferte},
    {"VrelMasqueAnonyme", "row", "suppression", "*", kOperationNonOfferte},
    {"VrelMasqueEdition", "row", "suppression", "ddipIpedagogiques", kOperationNonOfferte},
    {"VrelMasqueInformation", "row", "modification suppression", "ddipIpedagogiques", kOperationNonOfferte},
    // The program's procedures run as the login that saves: what the server would make is made by it.
    {"VrelMaquetteOrganisationEc", "row", "ajout modification suppression", "*", "an element's semesters are written by the element's save, as its login"},
    {"VrelMaquetteRepartitionGrp", "row", "ajout suppression", "*", "an element's groups are written by the element's save, as its login"},
    {"VrelMaquetteSemestre", "row", "ajout modification suppression", "ddipMaquettes", "a block is made and removed by the placement of its units, as the curriculum login"},
    {"VrelMaquetteMention", "row", "ajout", "*", "a diploma year opened gets the usual floors, added by the habilitation list or the jury"},
    {"VrelMaquetteMention", "row", "suppression", "*", "a diploma year's floors go with it"},
    {"VrelMaquetteMention", "row", "modification", "VREL_HABILITATION", "the habilitation list sets the floors of the diploma years it opens"},
    {"VrelMaquetteParcours", "row", "ajout modification suppression", "avant", "a track has no year: the curriculum right on its speciality in any year"},
    {"VrelMaquetteRepartitionSem", "row", "modification", "ddipMaquettes", "the session a grid last computed is kept in the jury's own table; the column is the placement's, written with it"},
    {"VrelMaquetteRepartitionSem", "row", "modification", "ddipBilan", "the session a grid last computed is kept in the jury's own table; the column is the placement's, written with it"},
    {"VrelBilanLock", "row", "modification suppression", "ddipBilan", "the jury of the minutes takes over a lock whose program has stopped"},
    {"VrelBilanLock", "row", "suppression", "aucun", "a lock is released with the jury right it was taken with"},
    {"PalstTexteMultilingue", "row", "ajout modification", "*", "the walk's text is named by no row: a text no row names is nobody's"},
};

// The walk over the tables of one quarter of the model (by their order), so that each quarter
// runs within a test's time.
void DroitsAttendusServeurTest::marcher(int quart)
{
    const orm::Model& model = *orvanel::standardModel();
    const int an = faculty.anneeCourante;
    const qlonglong idipl = inscrireAuSemestre1(*proprietaire, faculty, 42, "NEVEU");

    // The persons: one responsible "R" of each kind, the examination's, and a team member "E" of all.
    std::map<QString, qlonglong> personnes;
    qlonglong prochaine = 6001;
    for (const QString& p : kPersonnes) {
        personnes[p] = prochaine++;
        proprietaire->insertRow("PalstPersonne", {{"persId", personnes[p]}, {"persLibelle", p.toUpper()}});
    }
    const Bloc2 b = bloc2(personnes["resp:examen"]);
    // A person of the unit, the element, the track or the diploma, with its type.
    const std::map<QString, std::function<void(qlonglong, const char*)>> equipes = {
        {"R:ue", [&](qlonglong p, const char* t) { proprietaire->insertRow("VrelMaquetteResponsableUe", {{"mueKey", ue3}, {"fannKey", an}, {"persId", p}, {"mbueType", t}}); }},
        {"R:ec", [&](qlonglong p, const char* t) { proprietaire->insertRow("VrelMaquetteResponsableEc", {{"mecKey", b.ec}, {"fannKey", an}, {"persId", p}, {"mbecType", t}}); }},
        {"R:parcours",
         [&](qlonglong p, const char* t) { proprietaire->insertRow("VrelMaquetteResponsablePar", {{"mparKey", general}, {"fannKey", an}, {"persId", p}, {"mbparType", t}}); }},
        {"R:diplome", [&](qlonglong p, const char* t) {
             proprietaire->insertRow("VrelFormationResponsabilite", {{"fspnKey", faculty.speLicenceInfo}, {"fannKey", an}, {"persId", p}, {"fresType", t}});
         }}};
    for (const auto& [personne, equipe] : equipes) {
        equipe(personnes[personne], "R");
        equipe(personnes["equipe"], "E");
    }

    // The logins.
    for (const QString& d : kDrapeaux)
        creerLogin({d, {d}, QStringLiteral("ici"), {}, {}}, faculty.habLicenceInfo1, 0);
    creerLogin({QStringLiteral("avant"), kDrapeaux, QStringLiteral("avant"), {}, {}}, habilitation(faculty.speLicenceInfo, faculty.anneePrecedente, 1), 0);
    creerLogin({QStringLiteral("niveau2"), kDrapeaux, QStringLiteral("niveau2"), {}, {}}, faculty.habLicenceInfo2, 0);
    creerLogin({QStringLiteral("autre"), kDrapeaux, QStringLiteral("autre"), {}, {}}, faculty.habLicenceMath1, 0);
    for (const QString& p : kPersonnes)
        creerLogin({p, {}, {}, p, {}}, 0, personnes[p]);
    for (const QString& l : kListes)
        creerLogin({l, {}, {}, {}, l}, 0, 0);
    creerLogin({QStringLiteral("aucun"), {}, {}, {}, {}}, 0, 0);

    LignesDeTables lignes(*proprietaire, an, connus(b, idipl, cles["aucun"], personnes["R:ue"]), valeursDuNiveau1());

    // What the server did that the table does not expect, "entity.group operation login", and
    // whether the table lets the login write.
    std::map<std::string, bool> differences;
    QStringList sansLigne;
    int essais = 0;
    const auto essayer = [&](const QString& nom, const QString& groupe, const char* operation, const QString& jetons, const QString& sql) {
        for (const Qui& q : logins) {
            const std::optional<bool> a = attendu(jetons, q, QLatin1String(operation) == QLatin1String("ajout"));
            const QString erreur = sessions.at(q.nom)->essayer({sql});
            ++essais;
            if (a && *a == refuse(erreur))
                differences[QStringLiteral("%1.%2 %3 %4").arg(nom, groupe, QLatin1String(operation), q.nom).toStdString()] = *a;
        }
    };
    for (int i = 0; i < int(model.entityNames().size()); ++i) {
        const QString nom = model.entityNames().at(i);
        if (i % 4 != quart)
            continue;
        const orm::Entity& e = model.entityOrThrow(nom);
        bool ecrite = false;
        for (const auto& g : e.guards)
            ecrite = ecrite || g.kind != orm::EntityGuard::Kind::Read;
        if (e.isView || !ecrite)
            continue;
        SCOPED_TRACE(nom.toStdString());
        std::map<QString, const droits_attendus::Ligne*> parGroupe;
        for (const auto& l : droits_attendus::kLignes)
            if (nom == QLatin1String(l.entite))
                parGroupe[QLatin1String(l.groupe)] = &l;
        QStringList groupes{QStringLiteral("row")};
        for (const auto& g : e.columnGroups)
            groupes << g.name;
        for (const QString& g : groupes)
            if (!parGroupe.count(g))
                sansLigne << nom + QLatin1Char('.') + g;
        if (!parGroupe.count(QStringLiteral("row")))
            continue;
        const QVariantMap cle = lignes.ligneDe(nom);
        if (cle.isEmpty())
            continue;
        const QVariantMap ligne = lignes.lire(nom, cle);
        const QString table = e.nameSpace + QLatin1Char('.') + e.table;
        const QString where = lignes.ou(nom, cle);
        const QStringList jointures = lignes.jointures(nom);
        QStringList remplis{QStringLiteral("row")}; // the groups a copy of the row fills
        for (const QString& groupe : groupes) {
            QString attribut;
            for (const auto& a : e.attributes) {
                const bool vide = foundation::isEmptyValue(ligne.value(a.name)) || ligne.value(a.name).toString() == QLatin1String("0");
                if (e.groupOf(a.name) == groupe && !vide)
                    remplis << groupe;
                // A plain column: none that names the row's place, its author, a text or a version.
                if (attribut.isEmpty() && e.groupOf(a.name) == groupe && !a.primaryKey && !jointures.contains(a.name) && !e.texts.contains(a.name)
                    && !lignes.nommeUnConnu(a.name) && a.name != e.author && !e.versions.contains(a.name) && a.name != e.exemptionCode
                    && a.type != orm::AttributeType::Date && a.type != orm::AttributeType::DateTime && a.type != orm::AttributeType::Data)
                    attribut = a.name;
            }
            if (attribut.isEmpty() || !parGroupe.count(groupe))
                continue;
            const orm::Attribute& a = *e.attribute(attribut);
            const QString valeur = a.type == orm::AttributeType::Text ? QStringLiteral("CASE WHEN %1 = 'x' THEN 'y' ELSE 'x' END").arg(a.column)
                                                                       : QStringLiteral("CASE WHEN COALESCE(%1, 0) = 4 THEN 5 ELSE 4 END").arg(a.column);
            // The exemption's marks go with its code.
            const QString code = !e.exemptionCode.isEmpty() && e.groupOf(e.exemptionCode) == groupe
                                     ? QStringLiteral(", %1 = 4").arg(e.attribute(e.exemptionCode)->column)
                                     : QString();
            essayer(nom, groupe, "modification", QLatin1String(parGroupe[groupe]->modification),
                    QStringLiteral("UPDATE %1 SET %2 = %3%4 WHERE %5").arg(table, a.column, valeur, code, where));
        }
        // A copy of the row: refused by its key once the guards let it through; those who add a
        // row filling each of the groups it fills.
        remplis.removeDuplicates();
        QStringList ajout;
        for (const QString& groupe : remplis)
            if (parGroupe.count(groupe))
                ajout << QLatin1String(parGroupe[groupe]->ajout);
        for (const Qui& q : logins) {
            bool tous = true, incertain = false;
            for (const QString& jetons : ajout) {
                const auto a = attendu(jetons, q, true);
                incertain = incertain || !a;
                tous = tous && a.value_or(true);
            }
            const QString erreur = sessions.at(q.nom)->essayer({QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE %2").arg(table, where)});
            ++essais;
            if (!incertain && tous == refuse(erreur))
                differences[QStringLiteral("%1.row ajout %2").arg(nom, q.nom).toStdString()] = tous;
        }
        essayer(nom, QStringLiteral("row"), "suppression", QLatin1String(parGroupe["row"]->suppression), QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where));
    }
    EXPECT_TRUE(sansLigne.isEmpty()) << "tables without their expected answers: " << sansLigne.join(", ").toStdString();
    // A difference on purpose: for one login, or for every login ("*").
    const auto couvre = [](const Ecart& e, const std::string& d) {
        const QString x = QString::fromStdString(d);
        return x.section(QLatin1Char(' '), 0, 0) == QStringLiteral("%1.%2").arg(QLatin1String(e.entite), QLatin1String(e.groupe))
               && QString::fromLatin1(e.operations).split(QLatin1Char(' ')).contains(x.section(QLatin1Char(' '), 1, 1))
               && (QLatin1String(e.login) == QLatin1String("*") || x.section(QLatin1Char(' '), 2) == QLatin1String(e.login));
    };
    const auto ecart = [&](const std::string& d) {
        for (const Ecart& e : kEcarts)
            if (couvre(e, d))
                return true;
        return false;
    };
    for (const auto& [d, permis] : differences)
        EXPECT_TRUE(ecart(d)) << "the server " << (permis ? "refuses" : "lets through") << ": " << d;
    // A difference said on purpose that the walk no longer sees is no longer one.
    for (const Ecart& e : kEcarts) {
        if (int(model.entityNames().indexOf(QLatin1String(e.entite))) % 4 != quart)
            continue;
        for (const QString& operation : QString::fromLatin1(e.operations).split(QLatin1Char(' '))) {
            bool vue = false;
            for (const auto& [d, permis] : differences)
                vue = vue || (couvre(e, d) && QString::fromStdString(d).section(QLatin1Char(' '), 1, 1) == operation);
            EXPECT_TRUE(vue) << "no longer differs: " << e.entite << "." << e.groupe << " " << operation.toStdString() << " " << e.login;
        }
    }
    EXPECT_GT(essais, 1000);
}

TEST_F(DroitsAttendusServeurTest, PremierQuartDesTables) { marcher(0); }
TEST_F(DroitsAttendusServeurTest, DeuxiemeQuartDesTables) { marcher(1); }
TEST_F(DroitsAttendusServeurTest, TroisiemeQuartDesTables) { marcher(2); }
TEST_F(DroitsAttendusServeurTest, QuatriemeQuartDesTables) { marcher(3); }

} // namespace
