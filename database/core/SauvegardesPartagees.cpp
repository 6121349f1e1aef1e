#include "database/core/SauvegardesPartagees.h"
#include "database/core/ChainesProcedures.h"
#include "database/core/NomEtudiant.h"

#include "foundation/Value.h"

#include "access/Model.h"

#include <QHash>

namespace orvanel {

const QList<SauvegardePartagee>& sauvegardesPartagees()
{
    static const QList<SauvegardePartagee> liste = {
        // A student's row of a semester jury: its results, its element detail, its session
        // validated. The row's version is its semester registration's.
        {"pLmdInsBpv", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsBsolo", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsBsession", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsBiec", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsBiecDetail", "VrelInscriptionSemestre", "versionchaine"},
        // A student's row of the diploma jury: the semester results it shows.
        {"pLmdInsBtitreCompensation", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsBtitre", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsBtitreTitre", "VrelInscriptionSemestre", "versionchaine"},
        // Exemptions, from the registration sheet and the prior-experience window: the versions
        // of the student's semester registrations the row lies under (the jury grid's exemptions
        // go with its rows, above).
        {"pLmdUpdIsemestreDispense", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIueDispense", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIuxDispense", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIecDispense", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIapDispense", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIeltDispense", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIdiplomeDispense", "VrelInscriptionSemestre", "versionchaine"},
        // Registrations: the grids' cells (a track's semester, an element), the free elements, the
        // registration sheet's units, elements and examination elements and the student's own
        // scale, coefficient and formula. They change what the student's jury rows stand on, so
        // they carry the same versions, and give back those of the semester registrations they
        // make.
        {"pLmdInsIsemestre", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsIecSpecial", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsIue", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsIec", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsIecCarte", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsIecRemplace", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdDelIecCarte", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIecRefus", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsIux", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdDelIux", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdDelIuec", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdDelIecc", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdInsIelt", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdDelIelt", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIsemestre", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIue", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIuec", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIux", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIec", "VrelInscriptionSemestre", "versionchaine"},
        {"pLmdUpdIecc", "VrelInscriptionSemestre", "versionchaine"},
        // A C2I candidate's results: the competence grid, the candidate's detail, the final grid
        // and the validation of a part by its marks. The version is his record's for the
        // certificate and year; the files of results move it unchecked.
        {"pLmdUpdIc2ICompetence", "VrelInscriptionC2I", "ic2iversion"},
        {"pLmdUpdIc2ICompetenceFine", "VrelInscriptionC2I", "ic2iversion"},
        {"pLmdDelIc2ICompetenceFine", "VrelInscriptionC2I", "ic2iversion"},
        {"pLmdUpdIc2I", "VrelInscriptionC2I", "ic2iversion"},
        {"pLmdInsIc2I", "VrelInscriptionC2I", "versionchaine"},
        // The C2I certificate window: a certificate's form, and in its settings tab the year's
        // settings (0 when it loaded none), a jury and a competence of the tree.
        {"pLmdUpdC2iEntete", "VrelC2IEntete", "c2ieversion"},
        {"pLmdInsC2iConstantes", "VrelC2IConstantes", "c2icversion"},
        {"pLmdUpdC2iJury", "VrelC2IJury", "c2ijversion"},
        {"pLmdUpdC2iCompetence", "VrelC2ICompetence", "c2ioversion"},
        // The jury constants of a semester block.
        {"pLmdUpdMsemestre", "VrelMaquetteSemestre", "msemversion"},
        {"pLmdUpdMsemestreTC", "VrelMaquetteSemestre", "msemversion"},
        // How absences count for an examination element of a speciality's semester: its rows as
        // the jury constants show them together.
        {"pLmdUpdErepartitionElt", "VVrelMaquetteElt", "erelversion"},
        // The jury constants of a unit's and an element's placement.
        {"pLmdUpdMrepartitionUebilan", "VrelMaquetteRepartitionUe", "mrueversion"},
        // A unit's placement in the semesters tab (its order, coefficient and marks).
        {"pLmdUpdMrepartitionUe", "VrelMaquetteRepartitionUe", "mrueversion"},
        // An element's placement in the unit's form.
        {"pLmdUpdMrepartitionEc", "VrelMaquetteRepartitionEc", "mrecversion"},
        {"pLmdUpdMrepartitionEcbilan", "VrelMaquetteRepartitionEc", "mrecversion"},
        // A unit and an element of the curriculum: their forms, and the jury constants above,
        // which write their points and formulas.
        {"pLmdUpdMue", "VrelMaquetteUe", "mueversion"},
        {"pLmdUpdMec", "VrelMaquetteEc", "mecversion"},
        // A mention floor of a speciality and year.
        {"pLmdUpdMmention", "VrelMaquetteMention", "mmenversion"},
        // The compensation rules of a semester block, or of the track's level.
        {"pLmdUpdMcompensation", "VrelMaquetteCompensation", "mcomversion"},
        {"pLmdDelMcompensation", "VrelMaquetteCompensation", "mcomversion"},
        {"pLmdUpdMcompensationTC", "VrelMaquetteCompensation", "mcomversion"},
        {"pLmdDelMcompensationTC", "VrelMaquetteCompensation", "mcomversion"},
        // An examination's header, an examination element's duration in the element's form and
        // its label in the reference tables.
        {"pLmdUpdEentete", "VrelExamenEntete", "eentversion"},
        {"pLmdDelEentete", "VrelExamenEntete", "eentversion"},
        {"pLmdUpdIexamenSalle", "VrelExamenEntete", "eentversion"},
        // A teacher's hours on an activity.
        {"pLmdUpdMchargesAp", "VrelMaquetteChargesAp", "mcapversion"},
        {"pLmdUpdMresponsableEc", "VrelMaquetteResponsableEc", "mbecversion"},
        {"pLmdUpdErepartitionEduree", "VrelExamenRepartitionElt", "erelversion"},
        {"pLmdUpdEelement", "VrelExamenElement", "eeltversion"},
        // A track's form, a unit's elsewhere.
        {"pLmdUpdMparcours", "VrelMaquetteParcours", "mparversion"},
        {"pLmdUpdMux", "VrelMaquetteUeX", "muxversion"},
        // A teaching site with its address, a diploma's intermediate title, an activity's hours
        // in the element's form and its label in the pooling.
        {"pLmdUpdClocalisation", "VrelConstanteLocalisation", "clocversion"},
        {"pLmdUpdFtitre", "VrelFormationTitre", "ftitversion"},
        {"pLmdUpdMrepartitionAp", "VrelMaquetteAp", "mapversion"},
        {"pLmdUpdMmutualisationAp", "VrelMaquetteAp", "mapversion"},
        // A discipline and a budget structure in their panels; the supplement's options of a year
        // (its texts carry textechaine); a diploma with its speciality, through the speciality's
        // version; an element opened as free; a speciality's link; a transcript's extra line.
        {"pLmdUpdFdiscipline", "VrelFormationDiscipline", "fdscversion"},
        {"pLmdUpdCbudget", "VrelConstanteBudget", "cbudversion"},
        {"pLmdUpdCsupplement", "VrelConstanteSupplement", "csupversion"},
        {"pLmdUpdFdiplomeHabilite", "VrelFormationSpecialisation", "fspnversion"},
        {"pLmdUpdMecLibre", "VrelMaquetteEc", "mecversion"},
        {"pLmdUpdFcomplementLink", "VrelFormationComplementLink", "fcolversion"},
        {"pLmdUpdMdivers", "VrelMaquetteDivers", "mdivversion"},
        // Examination marks: the examination's marks sheet, the minutes' examination detail and
        // the marks file import.
        {"pLmdUpdIexamen", "VrelInscriptionExamen", "ieentversion"},
        {"pLmdUpdIexamenSaisie", "VrelInscriptionExamen", "versionchaine"},
        {"pLmdUpdIexamenNotes", "VrelInscriptionExamen", "versionchaine"},
        // The optical reader's forms: a survey's header and its questions (the survey's version),
        // the numbering of its sheets, a reader mask's header, a multiple-choice test's grid and
        // texts (its header's version).
        {"pLmdUpdQentete", "VrelEnqueteEntete", "qentversion"},
        {"pLmdUpdQmatrice", "VrelEnqueteEntete", "qentversion"},
        {"pLmdUpdQedition", "VrelEnqueteEdition", "qediversion"},
        {"pLmdUpdMentete", "VrelMasqueEntete", "mentversion"},
        {"pLmdUpdEqcm", "VrelExamenEntete", "eentversion"},
        {"pLmdUpdEqcmZone", "VrelExamenEntete", "eentversion"},
        {"pLmdUpdEinformations", "VrelExamenEntete", "eentversion"},
    };
    return liste;
}

bool sousLesVersionsDesSemestres(const QString& procedure)
{
    for (const SauvegardePartagee& s : sauvegardesPartagees())
        if (procedure == QLatin1String(s.procedure))
            return QLatin1String(s.entite) == QLatin1String("VrelInscriptionSemestre") && QLatin1String(s.argument) == QLatin1String("versionchaine");
    return false;
}

namespace {
thread_local int appels = 0;
thread_local int sauvegardes = 0;
} // namespace

Imbrication::Imbrication(Mode mode) : mode_(mode) { ++(mode_ == Appel ? appels : sauvegardes); }
Imbrication::~Imbrication() { --(mode_ == Appel ? appels : sauvegardes); }
bool Imbrication::appelImbrique() { return appels > 0; }
bool Imbrication::sousUneSauvegarde() { return sauvegardes > 0; }

void exigerLesVersionsChargees(database::ProcedureRegistry& r)
{
    for (const SauvegardePartagee& s : sauvegardesPartagees()) {
        const database::ProcedureFunction* f = r.find(QLatin1String(s.procedure));
        if (!f)
            continue;
        r.add(QLatin1String(s.procedure), [suite = *f, argument = QString::fromLatin1(s.argument)](database::ProcedureContext& c) {
            // Without what it loaded, a save would write over whatever another has stored since.
            if (c.isEmpty(argument) && !Imbrication::appelImbrique())
                c.refuse(20944, QStringLiteral("Enregistrement sans la version chargee (%1) : rechargez puis enregistrez de nouveau.").arg(argument));
            suite(c);
        });
    }
}

namespace {

// Moves the version of the rows of `entite` that match every condition ("COLUMN op ?" with its
// value) on one; answers how many moved.
int avancerOu(database::ProcedureContext& c, const QString& entite, const QString& colonne, const QStringList& conditions, const QVariantList& binds)
{
    return c.exec(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 WHERE %3").arg(c.table(entite), colonne, conditions.join(QStringLiteral(" AND "))),
                  binds);
}

// "COLUMN = ?" for each attribute of `egal`, its value among the binds.
QStringList egalites(const orm::Entity& e, const QVariantMap& egal, QVariantList& binds)
{
    QStringList conditions;
    for (auto i = egal.cbegin(); i != egal.cend(); ++i) {
        conditions << e.attribute(i.key())->column + QStringLiteral(" = ?");
        binds << i.value();
    }
    return conditions;
}

} // namespace

bool avancerVersion(database::ProcedureContext& c, const QString& entite, const QString& version, const QVariantMap& cle, const QVariant& chargee)
{
    const orm::Entity& e = c.model().entityOrThrow(entite);
    const QString colonne = e.attribute(version)->column;
    QVariantList binds;
    QStringList conditions = egalites(e, cle, binds);
    if (chargee.isValid() && !chargee.isNull()) {
        conditions << QStringLiteral("COALESCE(%1, 0) = ?").arg(colonne);
        binds << chargee.toLongLong();
    }
    return avancerOu(c, entite, colonne, conditions, binds) > 0;
}

void avancerVersionDuPlacement(database::ProcedureContext& c, const QString& entite, const QString& version, const QString& cle, const QVariant& placement,
                               int code, const QString& texte, const QString& codeSql)
{
    if (avancerVersion(c, entite, version, {{cle, placement}}, c.argument(version.toLower())))
        return;
    const auto r = c.rows(codeSql, {placement});
    if (r.isEmpty())
        database::noDataFound(c.model().entityOrThrow(entite).table);
    c.refuse(code, texte.arg(foundation::displayText(r.first().value(0))));
}

void avancerSauf(database::ProcedureContext& c, const QString& entite, const QString& version, const QVariantMap& egal, const QString& sauf,
                 const QVariant& valeurSauf)
{
    const orm::Entity& e = c.model().entityOrThrow(entite);
    QVariantList binds;
    QStringList conditions = egalites(e, egal, binds);
    if (!sauf.isEmpty()) {
        conditions << e.attribute(sauf)->column + QStringLiteral(" <> ?");
        binds << valeurSauf;
    }
    avancerOu(c, entite, e.attribute(version)->column, conditions, binds);
}

namespace {

void avancerLaMaquette(database::ProcedureContext& c, const QString& entite, const QString& cle, const QVariant& valeur, const QString& version,
                       const QString& code, int refus, const QString& texte, const QString& placements, const QString& versionPlacement)
{
    if (!avancerVersion(c, entite, version, {{cle, valeur}}, c.argument(version.toLower()))) {
        const orm::Entity& e = c.model().entityOrThrow(entite);
        const auto r = c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(e.attribute(code)->column, c.table(entite), e.attribute(cle)->column), {valeur});
        if (r.isEmpty())
            database::noDataFound(e.table);
        c.refuse(refus, texte.arg(foundation::displayText(r.first().value(0))));
    }
    avancerSauf(c, placements, versionPlacement, {{cle, valeur}});
}

} // namespace

void avancerLUnite(database::ProcedureContext& c, const QVariant& mueKey)
{
    avancerLaMaquette(c, QStringLiteral("VrelMaquetteUe"), QStringLiteral("mueKey"), mueKey, QStringLiteral("mueVersion"), QStringLiteral("mueCode"), 20969,
                      QStringLiteral("L'U.E. %1 a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                     "Rechargez puis enregistrez de nouveau."),
                      QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("mrueVersion"));
}

void avancerLElement(database::ProcedureContext& c, const QVariant& mecKey)
{
    avancerLaMaquette(c, QStringLiteral("VrelMaquetteEc"), QStringLiteral("mecKey"), mecKey, QStringLiteral("mecVersion"), QStringLiteral("mecCode"), 20972,
                      QStringLiteral("L'E.C. %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                     "Rechargez puis enregistrez de nouveau."),
                      QStringLiteral("VrelMaquetteRepartitionEc"), QStringLiteral("mrecVersion"));
}

void avancerLActivite(database::ProcedureContext& c, const QVariant& mapKey)
{
    avancerVersionDuPlacement(c, QStringLiteral("VrelMaquetteAp"), QStringLiteral("mapVersion"), QStringLiteral("mapKey"), mapKey, 20977,
                              QStringLiteral("L'A.P. %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                             "Rechargez puis enregistrez de nouveau."),
                              QStringLiteral("SELECT MHCO_CODE || ' ' || MHMO_CODE FROM %1 WHERE MAP_KEY = ?")
                                  .arg(c.table(QStringLiteral("VrelMaquetteAp"))));
}

void avancerVersionDuSiege(database::ProcedureContext& c, qlonglong siege, qlonglong chargee)
{
    const QString sieges = c.table(QStringLiteral("VrelInscriptionExamen"));
    if (avancerVersion(c, QStringLiteral("VrelInscriptionExamen"), QStringLiteral("ieentVersion"), {{QStringLiteral("ieentKey"), siege}}, chargee))
        return;
    const auto r = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, IEENT_NOM, IEENT_PRENOM FROM %1 WHERE IEENT_KEY = ?").arg(sieges), {siege});
    if (r.isEmpty())
        database::noDataFound(QStringLiteral("VREL_INSCRIPTION_EXAMEN"));
    const QString qui = foundation::isEmptyValue(r.first().value(0))
                            ? QStringLiteral("%1 %2").arg(foundation::displayText(r.first().value(1)), foundation::displayText(r.first().value(2))).simplified()
                            : nomEtNumero(c, r.first().value(0).toLongLong());
    c.refuse(20943, QStringLiteral("La note de %1 a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                   "Rechargez l'examen.")
                        .arg(qui.isEmpty() ? QStringLiteral("la place %1").arg(siege) : qui));
}

void avancerVersionsDesSieges(database::ProcedureContext& c, const QList<qlonglong>& sieges)
{
    QHash<qlonglong, qlonglong> versions;
    for (const auto& i : lireChaine(c, c.text(QStringLiteral("versionchaine")), 2, 20945, QStringLiteral("Chaine mal formee : versionchaine")))
        versions.insert(i.value(0), i.value(1));
    for (qlonglong s : sieges) {
        if (!versions.contains(s))
            c.refuse(20945, QStringLiteral("Place %1 sans la version chargee : rechargez l'examen.").arg(s));
        avancerVersionDuSiege(c, s, versions.value(s));
    }
}

void avancerSiege(database::ProcedureContext& c, qlonglong siege)
{
    avancerVersion(c, QStringLiteral("VrelInscriptionExamen"), QStringLiteral("ieentVersion"), {{QStringLiteral("ieentKey"), siege}}, QVariant());
}

} // namespace orvanel
