/*
 * Reads from the database the row versions and text fingerprints that a save expects, so that a
 * test can call it as if the rows had just been loaded. avecVersions is the general entry: it
 * looks the procedure up in sauvegardesPartagees() and adds each version argument the caller left
 * out, by way of avecVersionsC2I, a table of single-row entities or a walk over the semester rows.
 * The other functions build one kind of value each, for tests that compose their arguments
 * themselves. Chains are "$"-separated and end with one more "$"; a null version counts as 0. The
 * values are those of the moment of the call, so a write made in between leaves them out of date.
 */
#pragma once
// The versions of the rows a save writes, as a window that has just loaded them sends them.
#include "database/Database.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/TextesMultilingues.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace testing_support {

// "seat$version$...$$": every seat of the examination.
inline QString versionsDesSieges(database::Database& db, qlonglong eent)
{
    // Seats 12 at version 3 and 15 with a null version give "12$3$15$0$$"; an examination without
    // seats gives "$". The query sets no order, so a test should not rely on the order of the
    // items.
    QString chaine;
    for (const auto& r : db.rows(QStringLiteral("SELECT IEENT_KEY, COALESCE(IEENT_VERSION, 0) FROM %1 WHERE EENT_KEY = ?")
                                     .arg(db.tableFor(QStringLiteral("VrelInscriptionExamen"))),
                                 {eent}))
        chaine += QStringLiteral("%1$%2$").arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong());
    return chaine + QLatin1Char('$');
}

// What a texts window sends when every text among `arguments` changed from what is stored now
// ("argument$fingerprint$...$$"), the texts of the rows of `entites` keyed by `cle`.
inline QString textesCharges(database::Database& db, const QStringList& entites, const QVariantMap& cle, const QVariant& pays, const QVariant& langue,
                             const QVariantMap& arguments)
{
    // The texts live in a table of their own: a row of the entity holds a number per text, and
    // that number with the country and the language finds the text here.
    const orm::Entity& textes = db.model().entityOrThrow(QStringLiteral("PalstTexteMultilingue"));
    QString chaine;
    for (const QString& nom : entites) {
        const orm::Entity& e = db.model().entityOrThrow(nom);
        QStringList colonnes, egalites;
        QVariantList binds;
        // The columns are selected in the order of e.texts, which lets ligne.value(i) below stand
        // for e.texts[i].
        for (const QString& a : e.texts)
            colonnes << e.attribute(a)->column;
        // The same key filters every entity of the list, so each of them must have the attributes
        // that `cle` names. Conditions and binds grow together and keep the same order.
        for (auto it = cle.cbegin(); it != cle.cend(); ++it) {
            egalites << e.attribute(it.key())->column + QStringLiteral(" = ?");
            binds << it.value();
        }
        // Only the first row is used, so `cle` has to identify one row. When none matches, the
        // line is empty and its texts count as null.
        const QVariantList ligne =
            db.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(colonnes.join(QLatin1Char(',')), db.tableFor(nom), egalites.join(QStringLiteral(" AND "))), binds)
                .value(0);
        for (int i = 0; i < e.texts.size(); ++i) {
            // Arguments carry the attribute's name in lower case; a text the caller does not send
            // is left out of the chain.
            const QString argument = e.texts[i].toLower();
            if (!arguments.contains(argument))
                continue;
            // A null number means that no text was ever stored, and the second query is skipped. A
            // number without a text in this country and language also ends as a null value.
            const QVariant texte = ligne.value(i).isNull() ? QVariant()
                                                           : db.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? AND %5 = ?")
                                                                         .arg(textes.attribute(QStringLiteral("tmuTexte"))->column, db.tableFor(textes.name),
                                                                              textes.attribute(QStringLiteral("tmuOrdre"))->column,
                                                                              textes.attribute(QStringLiteral("cPays"))->column,
                                                                              textes.attribute(QStringLiteral("cLangue"))->column),
                                                                     {ligne.value(i), pays, langue})
                                                                 .value(0)
                                                                 .value(0);
            // An absent text is fingerprinted as an empty one, so each argument sent still has its
            // pair in the chain.
            chaine += argument + QLatin1Char('$') + orvanel::empreinteDeTexte(texte.isNull() ? QString() : texte.toString()) + QLatin1Char('$');
        }
    }
    // With no text among the arguments, the result is "$" alone.
    return chaine + QLatin1Char('$');
}

inline qlonglong versionDuSiege(database::Database& db, qlonglong siege)
{
    // A seat that does not exist answers 0, like one whose version is null: value(0) on an empty
    // result gives an empty value, which converts to 0. A test that needs the difference must
    // check the row itself.
    return db.rows(QStringLiteral("SELECT COALESCE(IEENT_VERSION, 0) FROM %1 WHERE IEENT_KEY = ?").arg(db.tableFor(QStringLiteral("VrelInscriptionExamen"))),
                   {siege})
        .value(0)
        .value(0)
        .toLongLong();
}

// The arguments of a listed save with what its window would have loaded, when they do not say
// it themselves: every semester row, as the jury grids send them ("idipl$mrsem$version$" items,
// "imrsem$version$" for the diploma jury).
// The version of a C2I candidate's record (internal: by student number) for a certificate and year.
inline qlonglong versionDuCandidatC2I(database::Database& db, bool interne, const QVariant& candidat, const QVariant& certificat, const QVariant& annee)
{
    // `interne` picks the version column, the table and the candidate's column together: a student
    // number goes with the internal table, a person's identifier with the external one. Mixing
    // them would look for one kind of number among the other. A candidate without a record for
    // this certificate and year gives 0.
    return db.rows(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE C2IE_KEY = ? AND FANN_KEY = ? AND %3 = ?")
                       .arg(interne ? QStringLiteral("IC2I_VERSION") : QStringLiteral("IC2IX_VERSION"),
                            db.tableFor(interne ? QStringLiteral("VrelInscriptionC2I") : QStringLiteral("VrelInscriptionC2IExternes")),
                            interne ? QStringLiteral("ETUD_NUMERO") : QStringLiteral("PERS_ID")),
                   {certificat, annee, candidat})
        .value(0)
        .value(0)
        .toLongLong();
}

// What the C2I windows send of the candidates' records they write.
inline void avecVersionsC2I(database::Database& db, const QString& procedure, QVariantMap& a)
{
    // Both are read before anything is added to `a`; the last branch uses its own year instead of
    // this one.
    const QVariant certificat = a.value(QStringLiteral("c2iekey")), annee = a.value(QStringLiteral("fannkey"));
    if (procedure == QLatin1String("pLmdInsIc2I")) {
        QString chaine;
        // Skipping the empty parts drops those left by the closing "$" signs: "501$502$$" gives
        // the two registrations 501 and 502.
        for (const QString& idipl : a.value(QStringLiteral("idiplchaine")).toString().split(QLatin1Char('$'), Qt::SkipEmptyParts)) {
            // The save lists registrations, but the records are kept by student, so each
            // registration is first turned into its student's number.
            const QVariant etud = db.rows(QStringLiteral("SELECT ETUD_NUMERO FROM %1 WHERE IDIPL_NUMERO = ?").arg(db.tableFor(QStringLiteral("VrelInscriptionEtudiant"))),
                                          {idipl.toLongLong()})
                                      .value(0)
                                      .value(0);
            // The chain repeats the registration, not the student: with versions 2 and 0 the
            // example above becomes "501$2$502$0$$".
            chaine += QStringLiteral("%1$%2$").arg(idipl).arg(versionDuCandidatC2I(db, true, etud, certificat, annee));
        }
        a.insert(QStringLiteral("versionchaine"), chaine + QLatin1Char('$'));
    } else if (procedure == QLatin1String("pLmdUpdIc2ICompetence")) {
        // Empty parts are kept here because the fields are read by position: the first is the
        // candidate's type, the second his number. "I$21001234$..." is thus the internal candidate
        // 21001234, and another letter means an external one.
        const QStringList champs = a.value(QStringLiteral("ic2iccchaine")).toString().split(QLatin1Char('$'));
        a.insert(QStringLiteral("ic2iversion"), versionDuCandidatC2I(db, champs.value(0) == QLatin1String("I"), champs.value(1).toLongLong(), certificat, annee));
    } else if (procedure == QLatin1String("pLmdUpdIc2I")) {
        // The type is not sent by this save: a student number that is present and not null makes
        // the candidate internal, otherwise persid is used.
        const bool interne = !a.value(QStringLiteral("etudnumero")).isNull() && a.value(QStringLiteral("etudnumero")).isValid();
        a.insert(QStringLiteral("ic2iversion"),
                 versionDuCandidatC2I(db, interne, a.value(interne ? QStringLiteral("etudnumero") : QStringLiteral("persid")), certificat, annee));
    } else {
        // The candidate's detail: the record of the competence's own year.
        const bool interne = a.value(QStringLiteral("c2ietype")).toString() == QLatin1String("I");
        const QVariant candidat = a.value(QStringLiteral("c2iecandidat"));
        // The year comes from the stored competence row, not from the fannkey argument, since the
        // two may differ and the record is found by year. The table and the candidate's column
        // again depend on the type.
        const QVariant anneeCompetence =
            db.rows(QStringLiteral("SELECT FANN_KEY FROM %1 WHERE %2 = ? AND C2IO_KEY = ?")
                        .arg(db.tableFor(interne ? QStringLiteral("VrelInscriptionCcompetence") : QStringLiteral("VrelInscriptionCcompetenceX")),
                             interne ? QStringLiteral("ETUD_NUMERO") : QStringLiteral("PERS_ID")),
                    {candidat, a.value(QStringLiteral("c2iokey"))})
                .value(0)
                .value(0);
        a.insert(QStringLiteral("ic2iversion"), versionDuCandidatC2I(db, interne, candidat, certificat, anneeCompetence));
    }
}

// The listed saves of a student's registrations (the registration grids and sheet): their own walk
// covers them, the jury's walk the others.
inline const QStringList& sauvegardesDesInscriptions()
{
    // The function is inline, so the program has a single list, built at the first call. Entries
    // are whole procedure names, to be compared exactly, not as prefixes.
    static const QStringList liste{"pLmdInsIsemestre", "pLmdInsIecSpecial", "pLmdInsIue",      "pLmdInsIec",  "pLmdInsIecCarte",
                                   "pLmdInsIecRemplace", "pLmdDelIecCarte", "pLmdUpdIecRefus", "pLmdInsIux",  "pLmdDelIux",
                                   "pLmdDelIuec",       "pLmdDelIecc",     "pLmdInsIelt",     "pLmdDelIelt", "pLmdUpdIsemestre",
                                   "pLmdUpdIue",        "pLmdUpdIuec",     "pLmdUpdIux",      "pLmdUpdIec",  "pLmdUpdIecc"};
    return liste;
}

// Works on its own copy of the arguments and returns it completed. A version the caller has
// already given is kept, which lets a test send a stale one on purpose. A procedure that is not
// among the shared saves gets its arguments back as they were.
inline QVariantMap avecVersions(database::Database& db, const QString& procedure, QVariantMap arguments)
{
    // The keys of the rows the save writes: an activity's link names its activity.
    QVariantMap cles = arguments;
    // When only the link is given, its activity is looked up and put in `cles`, not in
    // `arguments`: it serves to find the row below, and the save does not receive an argument it
    // was not sent.
    if (!cles.contains(QStringLiteral("mapkey")) && cles.contains(QStringLiteral("mrapkey")))
        cles.insert(QStringLiteral("mapkey"), db.rows(QStringLiteral("SELECT MAP_KEY FROM %1 WHERE MRAP_KEY = ?").arg(db.tableFor(QStringLiteral("VrelMaquetteRepartitionAp"))),
                                                      {cles.value(QStringLiteral("mrapkey"))})
                                                  .value(0)
                                                  .value(0));
    // The walk does not stop at the first entry of the procedure, so a save listed with several
    // version arguments gets each one that can be found. The test on the argument's name is
    // repeated at each stage, because an earlier one may have just filled it.
    for (const auto& s : orvanel::sauvegardesPartagees()) {
        // The helper chooses the name of the argument it fills from the procedure, not from this
        // entry.
        if (procedure == QLatin1String(s.procedure) && !arguments.contains(QLatin1String(s.argument))
            && QLatin1String(s.entite) == QLatin1String("VrelInscriptionC2I"))
            avecVersionsC2I(db, procedure, arguments);
        // A row of the constants: a semester block, a unit's or an element's placement, an
        // examination's header, a mention floor, a compensation rule ("COLUMN=argument" of each key).
        struct Constantes {
            // The entity's name in the model, compared with the one of the shared save.
            const char* entite;
            // The column that holds the row's version.
            const char* version;
            // The parts of the key, each as the database column, "=", and the lower-case argument
            // that carries its value; together they must single out one row.
            QStringList cle;
        };
        // An entity kept by single rows needs its line here to have its version filled in; without
        // one, this loop leaves the argument out. The compensation rule has its level in its key,
        // and an update may change that level: the stored row is then found by oldniveau, while
        // the other procedures name it by mcomniveau. That choice depends on the procedure, so the
        // list cannot be a constant.
        for (const Constantes& u : {Constantes{"VrelMaquetteSemestre", "MSEM_VERSION", {"MSEM_KEY=msemkey"}},
                                    Constantes{"VrelMaquetteUe", "MUE_VERSION", {"MUE_KEY=muekey"}},
                                    Constantes{"VrelMaquetteEc", "MEC_VERSION", {"MEC_KEY=meckey"}},
                                    Constantes{"VrelMaquetteRepartitionUe", "MRUE_VERSION", {"MRUE_KEY=mruekey"}},
                                    Constantes{"VrelMaquetteRepartitionEc", "MREC_VERSION", {"MREC_KEY=mreckey"}},
                                    Constantes{"VrelExamenEntete", "EENT_VERSION", {"EENT_KEY=eentkey"}},
                                    Constantes{"VrelExamenRepartitionElt", "EREL_VERSION", {"MEC_KEY=meckey", "EELT_CODE=eeltcode", "FANN_KEY=fannkey"}},
                                    Constantes{"VrelExamenElement", "EELT_VERSION", {"EELT_CODE=eeltcode"}},
                                    Constantes{"VrelMaquetteParcours", "MPAR_VERSION", {"MPAR_KEY=mparkey"}},
                                    Constantes{"VrelMaquetteUeX", "MUX_VERSION", {"MUX_KEY=muxkey"}},
                                    Constantes{"VrelConstanteLocalisation", "CLOC_VERSION", {"CLOC_KEY=clockey"}},
                                    Constantes{"VrelFormationDiscipline", "FDSC_VERSION", {"FDSC_KEY=fdsckey"}},
                                    Constantes{"VrelConstanteBudget", "CBUD_VERSION", {"CBUD_KEY=cbudkey"}},
                                    Constantes{"VrelConstanteSupplement", "CSUP_VERSION", {"FANN_KEY=fannkey"}},
                                    Constantes{"VrelFormationSpecialisation", "FSPN_VERSION", {"FSPN_KEY=fspnkey"}},
                                    Constantes{"VrelFormationComplementLink", "FCOL_VERSION",
                                               {"FSPN_KEY=fspnkey", "FANN_KEY=fannkey", "C_PAYS=cpays", "C_LANGUE=clangue", "FCOL_RANG=fcolrang"}},
                                    Constantes{"VrelMaquetteDivers", "MDIV_VERSION", {"MDIV_KEY=mdivkey"}},
                                    Constantes{"VrelC2IEntete", "C2IE_VERSION", {"C2IE_KEY=c2iekey"}},
                                    Constantes{"VrelC2IConstantes", "C2IC_VERSION", {"C2IE_KEY=c2iekey", "FANN_KEY=fannkey"}},
                                    Constantes{"VrelC2IJury", "C2IJ_VERSION", {"C2IJ_KEY=c2ijkey"}},
                                    Constantes{"VrelC2ICompetence", "C2IO_VERSION", {"C2IO_KEY=c2iokey"}},
                                    Constantes{"VrelEnqueteEntete", "QENT_VERSION", {"QENT_KEY=qentkey"}},
                                    Constantes{"VrelEnqueteEdition", "QEDI_VERSION", {"QENT_KEY=qentkey"}},
                                    Constantes{"VrelMasqueEntete", "MENT_VERSION", {"MENT_KEY=mentkey"}},
                                    Constantes{"VrelFormationTitre", "FTIT_VERSION", {"FTIT_KEY=ftitkey"}},
                                    Constantes{"VrelMaquetteAp", "MAP_VERSION", {"MAP_KEY=mapkey"}},
                                    Constantes{"VrelMaquetteChargesAp", "MCAP_VERSION", {"MAP_KEY=mapkey", "PERS_ID=persid"}},
                                    Constantes{"VVrelMaquetteElt", "EREL_VERSION",
                                               {"FSPN_KEY=fspnkey", "MSEM_ORDRE=msemordre", "FANN_KEY=fannkey", "EELT_CODE=eeltcode"}},
                                    Constantes{"VrelMaquetteMention", "MMEN_VERSION", {"FSPN_KEY=fspnkey", "CMEN_KEY=cmenkey", "FANN_KEY=fannkey"}},
                                    Constantes{"VrelMaquetteCompensation", "MCOM_VERSION",
                                               {"MSEM_KEY=msemkey", procedure.startsWith(QLatin1String("pLmdUpd")) ? "MCOM_NIVEAU=oldniveau" : "MCOM_NIVEAU=mcomniveau"}}}) {
            // Three conditions must hold: the entry is for this procedure, its argument is still
            // absent, and this line describes its entity.
            if (procedure != QLatin1String(s.procedure) || arguments.contains(QLatin1String(s.argument)) || QLatin1String(s.entite) != QLatin1String(u.entite))
                continue;
            // For the keys "MAP_KEY=mapkey" and "PERS_ID=persid" the condition becomes "MAP_KEY =
            // ? AND PERS_ID = ?", bound to the values of mapkey and persid in that order.
            QStringList egalites;
            QVariantList binds;
            for (const QString& k : u.cle) {
                egalites << k.section(QLatin1Char('='), 0, 0) + QStringLiteral(" = ?");
                // Read from `cles`, where an activity found through its link is present too.
                binds << cles.value(k.section(QLatin1Char('='), 1));
            }
            // An SQLite connection's views are its own temporary ones, named bare.
            const orm::Entity& lue = db.model().entityOrThrow(QLatin1String(u.entite));
            const QString table = lue.isView && db.dialect() == orm::SqlDialect::SQLite ? lue.table : db.tableFor(QLatin1String(u.entite));
            // A single number, not a chain. A row that does not exist gives 0, the same as a null
            // version.
            arguments.insert(QLatin1String(s.argument), db.rows(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3")
                                                                    .arg(QLatin1String(u.version), table,
                                                                         egalites.join(QStringLiteral(" AND "))),
                                                                binds)
                                                            .value(0)
                                                            .value(0)
                                                            .toLongLong());
        }
        // What remains is the semester results, sent as a chain of several rows; entries for other
        // entities end here.
        if (procedure != QLatin1String(s.procedure) || arguments.contains(QLatin1String(s.argument))
            || QLatin1String(s.entite) != QLatin1String("VrelInscriptionSemestre"))
            continue;
        // The diploma jury's row: the semester results of the student of the registration.
        const bool titre = procedure.startsWith(QLatin1String("pLmdInsBtitre"));
        const QString etudiants = db.tableFor(QStringLiteral("VrelInscriptionEtudiant"));
        // Goes from the registration to its student, then to the semester rows of that student's
        // registrations. If 501 and 502 belong to the same student, idiplnumero 501 brings the
        // rows of both. The other case adds just the alias s, which the selected columns need, and
        // no condition.
        const QString filtre = titre ? QStringLiteral(" s JOIN %1 i ON i.IDIPL_NUMERO = s.IDIPL_NUMERO WHERE i.ETUD_NUMERO IN "
                                                      "(SELECT ETUD_NUMERO FROM %1 WHERE IDIPL_NUMERO = ?)")
                                           .arg(etudiants)
                                     : QStringLiteral(" s");
        QString chaine;
        // The four columns serve both forms: registration, semester, version and the row's own
        // key. A row with key 77, registration 501, semester 9 and version 4 gives "77$4$" for the
        // diploma jury and "501$9$4$" for the grids.
        for (const auto& r : db.rows(QStringLiteral("SELECT s.IDIPL_NUMERO, s.MRSEM_KEY, COALESCE(s.IMRSEM_VERSION, 0), s.IMRSEM_KEY FROM %1")
                                             .arg(db.tableFor(QStringLiteral("VrelInscriptionSemestre")))
                                         + filtre,
                                     titre ? QVariantList{arguments.value(QStringLiteral("idiplnumero"))} : QVariantList{}))
            chaine += titre ? QStringLiteral("%1$%2$").arg(r.value(3).toLongLong()).arg(r.value(2).toLongLong())
                            : QStringLiteral("%1$%2$%3$").arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong()).arg(r.value(2).toLongLong());
        // The closing "$" is added even when no row was found, so the save receives "$" and not an
        // empty text.
        arguments.insert(QLatin1String(s.argument), chaine + QLatin1Char('$'));
    }
    return arguments;
}

} // namespace testing_support
