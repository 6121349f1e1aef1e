/*
 * Answers, for one login, whether the table of expected rights lets it write a row, and says which
 * disagreements with the server are accepted. A caller finds the line of an entity's group with
 * ligne, then hands tokens and a Qui to attendu, which gives yes, no or undecided. When the server
 * answers otherwise, ecartVoulu looks for the case in kEcarts, by way of the patterns that
 * ecartsVoulus builds from it. The functions keep no state between calls and read only constant
 * tables, so they can be called in any order.
 */
#include "OracleDroits.h"

namespace droits_attendus {

namespace {

// Where the server and the table differ on purpose: a write the table does not expect that the
// server lets through, or the reverse, with why.
struct Ecart {
    // Joined to a group by a dot and then compared whole and case-sensitively, so a row for
    // VrelInscriptionEc says nothing of VrelInscriptionEcCarte.
    const char* entite;
    // Split on each space with empty parts kept: two spaces in a row would make a pattern with an
    // empty group, such as "VrelInscriptionUe.", which matches no real group.
    const char* groupes;    // one group, or several apart by spaces
    // Split the same way, and each word must be spelled exactly as the walks name the operation.
    const char* operations; // among "ajout", "modification", "suppression"
    // One login name, or "*" for all of them. Unlike the two fields above it is not split, so a
    // second login needs a row of its own.
    const char* login;
    // For the reader of the table only: it is not copied into EcartVoulu and has no effect on what
    // a row covers.
    const char* pourquoi;
};
// Shared by the rows that have the same reason, so that its wording is changed in one place.
const char* const kSansDroitNomme = "a write of shared data that the window asks no right for stays behind the right of the module it belongs to: "
                                    "with no check, any login of the application would rewrite it";
const char* const kOperationNonOfferte = "the login holds the right over the row; that no window offers this operation on it is no right of its own";
// Given for deletions only. The change of a registration by the same login has a separate row with
// its own reason, since it comes from the take-over.
const char* const kIdentification = "identification deletes the unidentified registration's duplicate rows and moves the others onto the student";
// Its rows all name the login "autre", so the same writes by another login still count as a
// disagreement unless another row covers them.
const char* const kSubstitution = "the jury of a diploma year saves the students of the diploma years it takes over by substitution";
// A row does not say which side is the stricter: it excuses a write refused against the table as
// well as one let through. Keep each row as narrow as its reason, since "*" or an extra operation
// would also hide an unintended difference. An entity may have several rows when the reason or the
// login changes with the operation: VrelMaquetteMention has "*" for adding and deleting, but only
// VREL_HABILITATION for modifying. The order of the rows does not matter, as one match is enough.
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
    // The small faculty's year has LMAT 1 take LINF 1 over: its jury deliberates LINF 1's students.
    {"VrelInscriptionSemestre", "exemption results", "modification", "autre", kSubstitution},
    {"VrelInscriptionUe", "exemption results", "modification", "autre", kSubstitution},
    {"VrelInscriptionUeConserve", "exemption results", "modification", "autre", kSubstitution},
    {"VrelInscriptionUeX", "exemption results", "modification", "autre", kSubstitution},
    {"VrelInscriptionEc", "exemption results", "modification", "autre", kSubstitution},
    {"VrelInscriptionEcConserve", "exemption results", "modification", "autre", kSubstitution},
    {"VrelInscriptionEcCarte", "exemption results", "modification", "autre", kSubstitution},
    {"VrelInscriptionCompensation", "row", "ajout modification suppression", "autre", kSubstitution},
    {"VrelInscriptionCompensation", "results", "modification", "autre", kSubstitution},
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

} // namespace

// The tokens are alternatives: one that certainly grants the write settles the answer, whatever
// the others say. An empty list of tokens gives false. The caller must test for the empty optional
// before reading the value, because "undecided" is not a refusal.
std::optional<bool> attendu(const QString& jetons, const Qui& q, bool ajout)
{
    // Remembered instead of returned at once, because a later token may still give a certain yes.
    // With "maquettes:une bilan:annee" and a login holding both flags at "niveau2", the first
    // token is undecided and the second returns true.
    bool incertain = false;
    for (const QString& jeton : jetons.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "audit" grants additions only. For a modification or a deletion it goes on to the flag
        // test below, where it would need a flag called "ddipAudit".
        if (jeton == QLatin1String("tous") || (jeton == QLatin1String("audit") && ajout))
            return true;
        // Tied to the login named "aucun", whatever flags or place the Qui holds.
        if (jeton == QLatin1String("own") && q.nom == QLatin1String("aucun"))
            return true;
        // The prefix "param:" is six characters long, so mid(6) leaves the name of the list, which
        // must equal the login's list exactly.
        if (jeton.startsWith(QLatin1String("param:")) && jeton.mid(6) == q.liste)
            return true;
        // The whole token is compared, prefix included: "R:ue" needs a person given as "R:ue". The
        // test on the token's shape keeps other words from matching, so a person given as "equipe"
        // gains nothing here.
        if ((jeton.startsWith(QLatin1String("R:")) || jeton == QLatin1String("resp:examen")) && jeton == q.personne)
            return true;
        // The part before the first colon, with a capital, names the flag: "bilan:annee" gives
        // "ddipBilan" and "ipedagogiques" gives "ddipIpedagogiques".
        const QString drapeau = QStringLiteral("ddip") + jeton.section(QLatin1Char(':'), 0, 0).left(1).toUpper() + jeton.section(QLatin1Char(':'), 0, 0).mid(1);
        // From here on the login holds the flag, and only the place where it holds it remains to
        // be judged.
        if (!q.drapeaux.contains(drapeau))
            continue;
        // Empty when the token has no colon; such a token is then granted only by a flag held at
        // "ici".
        const QString portee = jeton.section(QLatin1Char(':'), 1);
        // A flag held on the row's own diploma year is enough for every scope, so this comes
        // before the scope is looked at.
        if (q.ou == QLatin1String("ici"))
            return true;
        // "avant" is absent on purpose of the scope: a flag held the year before does not satisfy
        // "annee", while one held in another level or diploma does.
        if (portee == QLatin1String("annee") && (q.ou == QLatin1String("niveau2") || q.ou == QLatin1String("autre")))
            return true;
        // Only "niveau2" leaves doubt. With "une", a flag held at "autre" or "avant" adds nothing,
        // and the answer stays false unless another token grants the write.
        if (portee == QLatin1String("une") && q.ou == QLatin1String("niveau2"))
            incertain = true;
    }
    // Reached only when no token gave a certain yes, so doubt outweighs a plain refusal but never
    // a grant.
    if (incertain)
        return std::nullopt;
    return false;
}


// Both names must match exactly. The result points into kLignes: the caller does not own it and
// must check it for null before use.
const Ligne* ligne(const QString& entite, const QString& groupe)
{
    // Taken by reference because the address of the element is returned; the address of a copy
    // would dangle once the loop moved on.
    for (const auto& l : kLignes)
        if (entite == QLatin1String(l.entite) && groupe == QLatin1String(l.groupe))
            return &l;
    return nullptr;
}

// The three conditions must hold together. The operation is one word looked up as a whole item of
// the list, so "ajout suppression" passed as a single string matches nothing, even for a row that
// lists both.
bool EcartVoulu::couvre(const QString& entiteGroupeVu, const QString& operation, const QString& loginVu) const
{
    return entiteGroupeVu == entiteGroupe && operations.contains(operation) && (login == QLatin1String("*") || loginVu == login);
}

// Gives one pattern per group of each row: VrelInscriptionSemestre with "exemption results"
// becomes "VrelInscriptionSemestre.exemption" and "VrelInscriptionSemestre.results", each with the
// row's operations and login. A walk can thus notice that one group's difference is gone while the
// other's remains.
QList<EcartVoulu> ecartsVoulus()
{
    QList<EcartVoulu> l;
    for (const Ecart& e : kEcarts)
        for (const QString& groupe : QString::fromLatin1(e.groupes).split(QLatin1Char(' ')))
            l << EcartVoulu{QStringLiteral("%1.%2").arg(QLatin1String(e.entite), groupe), QString::fromLatin1(e.operations).split(QLatin1Char(' ')),
                            QLatin1String(e.login)};
    return l;
}

// Says only that a listed difference covers the case, not that the server and the table do differ
// there: the caller compares the two first. The patterns are built anew at each call, so a walk
// asking very often may prefer to keep the list from ecartsVoulus and call couvre itself.
bool ecartVoulu(const QString& entiteGroupe, const QString& operation, const QString& login)
{
    for (const EcartVoulu& e : ecartsVoulus())
        if (e.couvre(entiteGroupe, operation, login))
            return true;
    return false;
}

} // namespace droits_attendus
