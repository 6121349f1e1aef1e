// A diploma with its speciality and the habilitations of the years typed; its intermediate title.
#include "database/core/DroitsProprietaire.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"
#include "database/curriculum/MaquetteCalculs.h"

#include "foundation/Value.h"

#include <QRegularExpression>

namespace orvanel {

namespace {

using database::ProcedureContext;


// The attributes of the diploma that both procedures write, by argument.
QVariantMap valeursDiplome(ProcedureContext& c)
{
    static const QList<QPair<const char*, const char*>> attributs = {
        {"fdipCodeSise", "fdipcodesise"},
        {"fgraCode", "fgracode"},
        {"fdomCode", "fdomcode"},
        {"fvocCode", "fvoccode"},
        {"fdipMention", "fdipmention"},
        {"fdipSpecialite", "fdipspecialite"},
        {"fdipLibelle", "fdiplibelle"},
        {"fdipAbreviation", "fdipabreviation"},
        {"fdipDepart", "fdipdepart"},
        {"fdipArrivee", "fdiparrivee"},
        {"etabCode", "etabcode"},
        {"compCode", "compcode"},
        {"fdipModele", "fdipmodele"},
        {"fdipTypeDroit", "fdiptypedroit"},
        {"sremoCode", "sremocode"},
        {"fdipType", "fdiptype"},
        {"fdipSemestrialisation", "fdipsemestrialisation"},
        {"fdipDeliberation", "fdipdeliberation"},
        {"fdipMonoSemestre", "fdipmonosemestre"},
        {"fdipMonoPosition", "fdipmonoposition"},
    };
    QVariantMap valeurs;
    for (const auto& [attribut, argument] : attributs)
        valeurs.insert(QString::fromLatin1(attribut), c.argument(QString::fromLatin1(argument)));
    return valeurs;
}

// A code for a diploma typed without one: its grade's letters and the first free number.
QString nouveauCode(ProcedureContext& c)
{
    QString prefixe = c.text(QStringLiteral("fgracode")).toUpper().remove(QRegularExpression(QStringLiteral("[^A-Z0-9]"))).left(3);
    if (prefixe.isEmpty())
        prefixe = QStringLiteral("D");
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FDIP_CODE = ?").arg(c.table(QStringLiteral("VrelFormationDiplome")));
    for (int n = 1; n < 10000; ++n) {
        const QString code = prefixe + QString::number(n).rightJustified(4, QLatin1Char('0'));
        if (c.scalar(sql, {code}).toLongLong() == 0)
            return code;
    }
    c.refuse(20111, QStringLiteral("Plus de code libre pour le grade %1").arg(prefixe));
}

// The keys of the years typed, first to last: none without a first year, the first alone without a last.
QList<QVariant> anneesTapees(ProcedureContext& c)
{
    if (c.isEmpty(QStringLiteral("fanndebut")))
        return {};
    const qlonglong debut = c.integer(QStringLiteral("fanndebut"));
    const qlonglong fin = c.isEmpty(QStringLiteral("fannfin")) ? debut : c.integer(QStringLiteral("fannfin"));
    if (fin < debut)
        c.refuse(20112, QStringLiteral("La derniere annee precede la premiere"));
    const QString sql = QStringLiteral("SELECT FANN_KEY FROM %1 WHERE FANN_DEBUT = ?").arg(c.table(QStringLiteral("VrelFormationAnnee")));
    QList<QVariant> cles;
    for (qlonglong annee = debut; annee <= fin; ++annee) {
        const QVariant cle = c.scalar(sql, {annee});
        if (foundation::isEmptyValue(cle))
            c.refuse(20113, QStringLiteral("Annee inconnue : %1").arg(annee));
        cles << cle;
    }
    return cles;
}

// Levels of the diploma typed.
int niveauxTapes(ProcedureContext& c)
{
    if (c.isEmpty(QStringLiteral("fdipdepart")) || c.isEmpty(QStringLiteral("fdiparrivee")))
        return 1;
    const qlonglong depart = c.integer(QStringLiteral("fdipdepart")), arrivee = c.integer(QStringLiteral("fdiparrivee"));
    // Reversed levels would open one level and keep levels no one meant.
    if (arrivee < depart)
        c.refuse(20115, QStringLiteral("Le niveau d'arrivée (%1) précède le niveau de départ (%2)").arg(arrivee).arg(depart));
    return nombreDeNiveaux(depart, arrivee);
}

// Opens each level of the speciality for each year typed; those that exist stay as they are.
QList<QVariant> habiliter(ProcedureContext& c, const QVariant& fspnKey)
{
    const QList<QVariant> annees = anneesTapees(c);
    const int niveaux = niveauxTapes(c);
    const QString existe = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FSPN_KEY = ? AND FANN_KEY = ? AND FHAB_NIVEAU = ?")
                               .arg(c.table(QStringLiteral("VrelFormationHabilitation")));
    for (const QVariant& annee : annees)
        for (int niveau = 1; niveau <= niveaux; ++niveau)
            if (c.scalar(existe, {fspnKey, annee, niveau}).toLongLong() == 0)
                c.insert(QStringLiteral("VrelFormationHabilitation"), {{QStringLiteral("fspnKey"), fspnKey},
                                                                       {QStringLiteral("fannKey"), annee},
                                                                       {QStringLiteral("fhabNiveau"), niveau},
                                                                       {QStringLiteral("fhabOuvert"), QStringLiteral("O")}});
    // Each year opened gets the mention floors the jury needs, from the mentions' defaults.
    const QString planchers = c.table(QStringLiteral("VrelMaquetteMention"));
    for (const QVariant& annee : annees)
        c.exec(QStringLiteral("INSERT INTO %1 (FSPN_KEY, FANN_KEY, CMEN_KEY, MMEN_PLANCHER) "
                              "SELECT ?, ?, m.CMEN_KEY, m.CMEN_PLANCHER_DEFAUT FROM %2 m WHERE m.CMEN_PLANCHER_DEFAUT IS NOT NULL "
                              "AND NOT EXISTS (SELECT 1 FROM %1 x WHERE x.FSPN_KEY = ? AND x.FANN_KEY = ?)")
                   .arg(planchers, c.table(QStringLiteral("VrelConstanteMention"))),
               {fspnKey, annee, fspnKey, annee});
    // The owner sees the new diploma years at once: on a shared database the server gives them, as
    // its logins may not write rights.
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        accorderDroitsProprietaire(c.database());
    return annees;
}

} // namespace

void registerDiplomeProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsFdiplomeHabilite"), [](ProcedureContext& c) {
        // A diploma without a year is shown nowhere and could no longer be deleted.
        if (c.isEmpty(QStringLiteral("fanndebut")))
            c.refuse(20114, QStringLiteral("Un diplome se cree avec ses annees d'habilitation : premiere annee manquante"));
        const QString code = c.isEmpty(QStringLiteral("fdipcode")) ? nouveauCode(c) : c.text(QStringLiteral("fdipcode"));
        QVariantMap diplome = valeursDiplome(c);
        diplome.insert(QStringLiteral("fdipCode"), code);
        c.insert(QStringLiteral("VrelFormationDiplome"), diplome);
        const QVariant fspnKey = c.insert(QStringLiteral("VrelFormationSpecialisation"),
                                          {{QStringLiteral("fdipCode"), code},
                                           {QStringLiteral("fspnLibelle"), c.argument(QStringLiteral("fspnlibelle"))},
                                           {QStringLiteral("fspnAbreviation"), c.argument(QStringLiteral("fspnabreviation"))}});
        const QList<QVariant> annees = habiliter(c, fspnKey);
        // The doctoral school chosen at creation, for each year opened.
        if (!c.isEmpty(QStringLiteral("edoccode")))
            for (const QVariant& annee : annees)
                c.insert(QStringLiteral("VrelFormationDoctorat"), {{QStringLiteral("fspnKey"), fspnKey},
                                                                   {QStringLiteral("fannKey"), annee},
                                                                   {QStringLiteral("edocCode"), c.argument(QStringLiteral("edoccode"))}});
        c.setOutput(QStringLiteral("fdipcode"), code);
        c.setOutput(QStringLiteral("fspnkey"), fspnKey);
    });

    r.add(QStringLiteral("pLmdUpdFdiplomeHabilite"), [](ProcedureContext& c) {
        const QVariant code = c.argument(QStringLiteral("fdipcode"));
        // The record shows the diploma through one of its specialities: that speciality's version
        // stands for both. The diploma's other specialities move on too, so that a record loaded
        // on one of them no longer writes the diploma over.
        const QVariant fspnKey = c.argument(QStringLiteral("fspnkey"));
        avancerVersionDuPlacement(c, QStringLiteral("VrelFormationSpecialisation"), QStringLiteral("fspnVersion"), QStringLiteral("fspnKey"), fspnKey, 20993,
                                  QStringLiteral("Le diplôme %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT FDIP_CODE FROM %1 WHERE FSPN_KEY = ?").arg(c.table(QStringLiteral("VrelFormationSpecialisation"))));
        avancerSauf(c, QStringLiteral("VrelFormationSpecialisation"), QStringLiteral("fspnVersion"), {{QStringLiteral("fdipCode"), code}},
                    QStringLiteral("fspnKey"), fspnKey);
        if (c.update(QStringLiteral("VrelFormationDiplome"), valeursDiplome(c), {{QStringLiteral("fdipCode"), code}}) == 0)
            database::noDataFound(QStringLiteral("VREL_FORMATION_DIPLOME"));
        // The speciality must be one of that diploma. Its abbreviation is not shown in the
        // record, so an empty one keeps what it was.
        QVariantMap specialite{{QStringLiteral("fspnLibelle"), c.argument(QStringLiteral("fspnlibelle"))}};
        if (!c.isEmpty(QStringLiteral("fspnabreviation")))
            specialite.insert(QStringLiteral("fspnAbreviation"), c.argument(QStringLiteral("fspnabreviation")));
        if (c.update(QStringLiteral("VrelFormationSpecialisation"), specialite,
                     {{QStringLiteral("fspnKey"), fspnKey}, {QStringLiteral("fdipCode"), code}})
            == 0)
            database::noDataFound(QStringLiteral("VREL_FORMATION_SPECIALISATION"));
        habiliter(c, fspnKey);
    });

    r.add(QStringLiteral("pLmdUpdFtitre"), [](ProcedureContext& c) {
        const QVariantMap valeurs{{QStringLiteral("ftitCode"), c.argument(QStringLiteral("ftitcode"))},
                                  {QStringLiteral("fdipCode"), c.argument(QStringLiteral("fdipcode"))},
                                  {QStringLiteral("fhabNiveau"), c.argument(QStringLiteral("fhabniveau"))},
                                  {QStringLiteral("fgraCode"), c.argument(QStringLiteral("fgracode"))},
                                  {QStringLiteral("ftitLibelle"), c.argument(QStringLiteral("ftitlibelle"))},
                                  {QStringLiteral("ftitTerme"), c.argument(QStringLiteral("ftitterme"))},
                                  {QStringLiteral("ftitType"), c.argument(QStringLiteral("ftittype"))}};
        // Key 0: a new title.
        if (c.isEmpty(QStringLiteral("ftitkey")) || c.integer(QStringLiteral("ftitkey")) == 0) {
            c.setOutput(QStringLiteral("ftitkey"), c.insert(QStringLiteral("VrelFormationTitre"), valeurs));
            c.setOutput(QStringLiteral("ftitversion"), 0);
            return;
        }
        // The title as the tab loaded it: what another user saved since is not written over.
        const QVariant cle = c.argument(QStringLiteral("ftitkey"));
        avancerVersionDuPlacement(c, QStringLiteral("VrelFormationTitre"), QStringLiteral("ftitVersion"), QStringLiteral("ftitKey"), cle, 20976,
                                  QStringLiteral("Le titre intermédiaire %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                                 "enregistré. Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT FTIT_CODE FROM %1 WHERE FTIT_KEY = ?").arg(c.table(QStringLiteral("VrelFormationTitre"))));
        c.update(QStringLiteral("VrelFormationTitre"), valeurs, {{QStringLiteral("ftitKey"), cle}});
        c.setOutput(QStringLiteral("ftitkey"), cle);
        c.setOutput(QStringLiteral("ftitversion"), c.integer(QStringLiteral("ftitversion")) + 1);
    });
}

} // namespace orvanel
