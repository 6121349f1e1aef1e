/*
 * Saves texts that exist per country and language, together with the rows that refer to them by
 * number. A save finds the row by its key, keeps the text numbers it holds or draws new ones,
 * writes the row, then writes the texts. When the procedure declares textechaine, only the texts
 * named there are written, each after its stored version is compared with the fingerprint of the
 * one loaded. TextesCharges::chaine builds that string and textesChanges reads it back, so the two
 * must agree on its format. Links are saved apart, under a version number instead of fingerprints.
 */
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"
#include "database/core/TextesMultilingues.h"

#include "foundation/Value.h"

#include <QCryptographicHash>

namespace orvanel {

namespace {

using database::ProcedureContext;
using Textes = QList<QPair<QString, QString>>;

// Holds one row per number (tmuOrdre), country and language. The translations of a text share its
// number, which is what the other entities store.
const QString kTextes = QStringLiteral("PalstTexteMultilingue");


// Translates a model attribute into its column name. The result is pasted into SQL, so names have
// to pass through here rather than be written by hand. An unknown attribute raises the error that
// Oracle gives for an unknown column.
QString colonne(ProcedureContext& c, const QString& entite, const QString& attribut)
{
    const auto* a = c.model().entityOrThrow(entite).attribute(attribut);
    if (!a)
        throw database::DatabaseError(QStringLiteral("ORA-00904: %1: invalid identifier").arg(attribut));
    return a->column;
}

// Both values are part of a text's key, so nothing can be read or written without them. When both
// are missing, the country is the one reported.
void refuserSansPaysNiLangue(ProcedureContext& c)
{
    if (c.isEmpty(QStringLiteral("cpays")))
        c.refuse(20301, QStringLiteral("Il faut choisir un PAYS !"));
    if (c.isEmpty(QStringLiteral("clangue")))
        c.refuse(20302, QStringLiteral("Il faut choisir une LANGUE !"));
}

// Updates first and inserts only when no row matched. If text 40 exists in one language, the first
// save in another adds a second row numbered 40, and later saves update it.
void ecrireTexte(ProcedureContext& c, qlonglong numero, const QVariant& pays, const QVariant& langue, const QVariant& texte)
{
    // Used twice: as the condition of the update, then as the base of the inserted row.
    const QVariantMap cle{{QStringLiteral("tmuOrdre"), numero}, {QStringLiteral("cPays"), pays}, {QStringLiteral("cLangue"), langue}};
    if (c.update(kTextes, {{QStringLiteral("tmuTexte"), texte}}, cle) == 0) {
        QVariantMap ligne = cle;
        ligne.insert(QStringLiteral("tmuTexte"), texte);
        c.insert(kTextes, ligne);
    }
}

// 0 or nothing: no site.
QVariant cleOuNull(ProcedureContext& c, const QString& argument)
{
    // The emptiness test comes first, so that an empty argument is not converted to a number.
    return c.isEmpty(argument) || c.integer(argument) == 0 ? foundation::null() : QVariant(c.integer(argument));
}

} // namespace

// Blanks at either end do not count, so "abc" and "abc " have the same fingerprint. The result is
// hexadecimal and never contains the "$" that separates the items of textechaine. The side that
// builds the string and the side that checks it both rely on this function; a change to the
// trimming or the hash makes fingerprints already sent fail the comparison.
QString empreinteDeTexte(const QString& texte)
{
    // A text never written, written empty or shown as the blank of an empty field are one.
    return QString::fromLatin1(QCryptographicHash::hash(texte.trimmed().toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Returns one more than the highest number found in the text table or in any text column of any
// entity. If the highest stored text is 120 but a row still names 125, the answer is 126. The
// number is not reserved: a second call before anything is written gives the same one.
qlonglong nouveauNumeroDeTexte(ProcedureContext& c)
{
    // A number some row names whose texts were all removed stays that row's.
    QStringList maxima{QStringLiteral("SELECT MAX(%1) AS N FROM %2").arg(colonne(c, kTextes, QStringLiteral("tmuOrdre")), c.table(kTextes))};
    // The entity's texts member lists the attributes that hold text numbers. An attribute missing
    // from it would not be counted, and its numbers could be given out again.
    for (const QString& nom : c.model().entityNames())
        for (const QString& a : c.model().entityOrThrow(nom).texts)
            maxima << QStringLiteral("SELECT MAX(%1) AS N FROM %2").arg(colonne(c, nom, a), c.table(nom));
    // SQL's MAX ignores nulls, so empty tables do not disturb the result. It is null only when no
    // number exists anywhere, and numbering then starts at 1.
    const QVariant max = c.scalar(QStringLiteral("SELECT MAX(N) FROM (%1) m").arg(maxima.join(QStringLiteral(" UNION ALL "))));
    return foundation::isEmptyValue(max) ? 1 : max.toLongLong() + 1;
}

namespace {

// "COLUMN = ? AND ..." naming the row by its key, the key's values added to the binds.
QString ouLaCle(ProcedureContext& c, const QString& entite, const QVariantMap& cle, QVariantList& binds)
{
    // The map is walked once for both lists, so each "?" lines up with its value. Binds are
    // appended, so placeholders that stand earlier in the statement must have theirs added before
    // the call. An empty key would leave nothing after WHERE.
    QStringList conditions;
    for (auto it = cle.begin(); it != cle.end(); ++it) {
        conditions << colonne(c, entite, it.key()) + QStringLiteral(" = ?");
        binds << it.value();
    }
    return conditions.join(QStringLiteral(" AND "));
}

} // namespace

// Each pair of textes is the attribute holding the number, then the argument holding the text.
// autres are plain columns saved with the row, even when no text has changed. The list of texts
// must not be empty, since it makes up the SELECT.
void ecrireTextesMultilingues(ProcedureContext& c, const QString& entite, const QVariantMap& cle, const Textes& textes,
                              const QVariantMap& autres)
{
    refuserSansPaysNiLangue(c);
    QStringList colonnes;
    QVariantList binds;
    // Selected in the order of textes, so that value(i) below is the number of textes[i].
    for (const auto& t : textes)
        colonnes << colonne(c, entite, t.first);
    const QString ou = ouLaCle(c, entite, cle, binds);
    const auto lignes = c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(colonnes.join(QStringLiteral(", ")), c.table(entite), ou), binds);
    const bool existe = !lignes.isEmpty();
    const QVariant pays = c.argument(QStringLiteral("cpays"));
    const QVariant langue = c.argument(QStringLiteral("clangue"));
    // The texts the window changed, each with the fingerprint of the text it loaded; the others
    // are left as they are, whoever wrote them since.
    const bool filtre = declareLesTextesChanges(c);
    // Without the argument the map stays empty and is not consulted: every text is then written
    // with no comparison.
    const QHash<QString, QString> changes = filtre ? textesChanges(c) : QHash<QString, QString>{};
    // The row names its new numbers before their texts are written: on a shared database a text
    // is written through the row that names it.
    QVariantMap valeurs = autres;
    QList<qlonglong> numeros;
    // 0 means that no new number has been drawn yet. The database is asked once and the count goes
    // on from there, because the numbers given in this loop are not stored yet and a second query
    // would return the same one. With 125 as the highest and three texts of which the second
    // already has 30, the numbers are 126, 30, 127.
    qlonglong suivant = 0;
    for (int i = 0; i < textes.size(); ++i) {
        const QVariant ancien = existe ? lignes.first().value(i) : QVariant();
        // A missing row and a row with an empty column are treated alike: the text gets a new
        // number. This happens even for a text the window did not change, so a row may name a
        // number that has no text yet.
        if (foundation::isEmptyValue(ancien))
            numeros << (suivant = suivant == 0 ? nouveauNumeroDeTexte(c) : suivant + 1);
        else
            numeros << ancien.toLongLong();
        valeurs.insert(textes[i].first, numeros.last());
    }
    if (existe) {
        c.update(entite, valeurs, cle);
    } else {
        // A new row needs its key columns as well, which the update above takes as its condition
        // instead.
        QVariantMap ligne = cle;
        ligne.insert(valeurs);
        c.insert(entite, ligne);
    }
    for (int i = 0; i < textes.size(); ++i) {
        if (filtre) {
            if (!changes.contains(textes[i].second))
                continue;
            // Must come before ecrireTexte, which replaces the very text being compared. A number
            // just drawn has nothing stored and compares as an empty text, so it passes only if
            // the window had loaded none.
            exigerTexteCharge(c, numeros[i], pays, langue, textes[i].first, changes.value(textes[i].second));
        }
        ecrireTexte(c, numeros[i], pays, langue, c.argument(textes[i].second));
    }
}

// Refuses the save when the stored text is no longer the one the window loaded. An empty number, a
// missing row and a null text all compare as the empty string. nom serves only the message.
void exigerTexteCharge(ProcedureContext& c, const QVariant& numero, const QVariant& pays, const QVariant& langue, const QString& nom, const QString& empreinte)
{
    const QVariant tenu = foundation::isEmptyValue(numero)
                              ? QVariant()
                              : c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? AND %5 = ?")
                                             .arg(colonne(c, kTextes, QStringLiteral("tmuTexte")), c.table(kTextes), colonne(c, kTextes, QStringLiteral("tmuOrdre")),
                                                  colonne(c, kTextes, QStringLiteral("cPays")), colonne(c, kTextes, QStringLiteral("cLangue"))),
                                         {numero, pays, langue});
    if (empreinteDeTexte(foundation::isEmptyValue(tenu) ? QString() : tenu.toString()) != empreinte)
        c.refuse(20973, QStringLiteral("Le texte « %1 » a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                       "Rechargez puis enregistrez de nouveau.")
                            .arg(nom));
}

// Lists the arguments whose shown text differs from the loaded one, as "name$fingerprint$"
// repeated and closed by one more "$". The fingerprint is that of the loaded text, not of the new
// one, since the server compares it with what is stored. An argument that was never loaded is
// always listed, with the fingerprint of an empty text.
QString TextesCharges::chaine(const QList<QPair<QString, QString>>& affiches) const
{
    QString out;
    for (const auto& [argument, affiche] : affiches) {
        const auto charge = textes_.constFind(argument);
        if (charge == textes_.constEnd() || charge->second != affiche)
            out += argument + QLatin1Char('$') + empreinteDeTexte(charge == textes_.constEnd() ? QString() : charge->first) + QLatin1Char('$');
    }
    // With no change the result is "$" rather than an empty string, which textesChanges would
    // refuse as a missing argument.
    return out + QLatin1Char('$');
}

// Looks at the procedure's declaration, not at the value sent. A call that leaves a declared
// textechaine empty is thus refused by textesChanges instead of being taken for a save without
// comparison.
bool declareLesTextesChanges(ProcedureContext& c)
{
    for (const auto& a : c.procedure().arguments)
        if (a.name == QLatin1String("textechaine"))
            return true;
    return false;
}

// Returns the loaded fingerprint by argument name. "a$H1$b$H2$$" gives a with H1 and b with H2,
// and "$" gives an empty map, for which no text is written.
QHash<QString, QString> textesChanges(ProcedureContext& c)
{
    // Without it the save would write every text as the window showed it.
    if (c.isEmpty(QStringLiteral("textechaine")))
        c.refuse(20944, QStringLiteral("Enregistrement sans la version chargee (textechaine) : rechargez puis enregistrez de nouveau."));
    QHash<QString, QString> out;
    QStringList champs = c.text(QStringLiteral("textechaine")).split(QLatin1Char('$'));
    // Removes the empty pieces that the closing "$$" leaves at the end. Empty pieces elsewhere are
    // kept, so that names and fingerprints do not slip out of step.
    while (!champs.isEmpty() && champs.last().isEmpty())
        champs.removeLast();
    // An odd count means a name without its fingerprint. A last fingerprint sent empty is caught
    // here too, as the loop above has removed it.
    if (champs.size() % 2 != 0)
        c.refuse(20945, QStringLiteral("Chaine mal formee : textechaine"));
    // A name listed twice keeps its last fingerprint.
    for (int i = 0; i < champs.size(); i += 2)
        out.insert(champs[i], champs[i + 1]);
    return out;
}

namespace {

// Attribute and argument of each text, in the order of the procedure.
Textes textesDiplome()
{
    static const char* const attributs[] = {
        "fcomPolOrigine",    "fcomPolRecrutement", "fcomPolRecommandations", "fcomPolPrerequis",   "fcomObjConnaissances",
        "fcomObjCompetences", "fcomObjPoursuites", "fcomObjMetiers",         "fcomObjNiveauEmploi", "fcomObjActivites",
        "fcomObjSituation",  "fcomPosDescriptif",  "fcomOrgDescriptif",      "fcomOrgPasserelles", "fcomOrgEvaluation",
        "fcomOrgProgression", "fcomOrgReglement",  "fcomDacDispositif",      "fcomDacDescriptif",  "fcomDacAides",
        "fcomDacLangues",    "fcomDacTicTice",     "fcomDacAutoformation",   "fcomDacFoad",        "fcomDacPublics",
        "fcomInsDescriptif", "fcomInsAutres",      "fcomForDescriptif",      "fcomOuvDescriptif",  "fcomDevDescriptif",
        "fcomDevDispositifs", "fcomImpDescriptif"};
    Textes t;
    // The argument is the attribute in lower case: fcomPolOrigine reads fcompolorigine. An
    // attribute whose argument is named otherwise cannot go in this list.
    for (const char* a : attributs)
        t << qMakePair(QString::fromLatin1(a), QString::fromLatin1(a).toLower());
    return t;
}

// Units and elements keep the same eleven texts under their own prefix.
Textes textesMaquette(const QString& prefixe)
{
    // Written as pairs because two arguments are not the attribute in lower case: AdmissionDesc
    // reads admission and BesoinsParticuliers reads besoins. With the prefix mcue, the first
    // becomes mcueAdmissionDesc and mcueadmission.
    static const char* const textes[][2] = {
        {"Objectifs", "objectifs"},         {"Contenu", "contenu"},           {"Recommandations", "recommandations"},
        {"Prerequis", "prerequis"},         {"Organisation", "organisation"}, {"Evaluation", "evaluation"},
        {"Bibliographie", "bibliographie"}, {"AidesEtud", "aidesetud"},       {"AdmissionDesc", "admission"},
        {"PublicCible", "publiccible"},     {"BesoinsParticuliers", "besoins"}};
    Textes t;
    for (const auto& x : textes)
        t << qMakePair(prefixe + QLatin1String(x[0]), prefixe.toLower() + QLatin1String(x[1]));
    return t;
}

} // namespace

void registerTextesProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdFcomplementHabi"), [](ProcedureContext& c) {
        const QVariantMap cle{{QStringLiteral("fspnKey"), c.argument(QStringLiteral("fspnkey"))},
                              {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}};
        ecrireTextesMultilingues(c, QStringLiteral("VrelFormationComplementHabi"), cle, textesDiplome());
        // A second row under the same key, in another entity. It is saved after the first, so a
        // number drawn here already takes into account those just written. Names in textechaine
        // that belong to the other call are ignored.
        ecrireTextesMultilingues(c, QStringLiteral("VrelFormationTraductionHabi"), cle,
                                 {{QStringLiteral("fdhaLibelle"), QStringLiteral("fdhalibelle")}});
    });
    r.add(QStringLiteral("pLmdUpdMcomplementUe"), [](ProcedureContext& c) {
        const QVariantMap cle{{QStringLiteral("mueKey"), c.argument(QStringLiteral("muekey"))}};
        // The last map holds ordinary columns, written at each save whichever texts have changed.
        ecrireTextesMultilingues(c, QStringLiteral("VrelMaquetteComplementUe"), cle, textesMaquette(QStringLiteral("mcue")),
                                 {{QStringLiteral("clocKey"), cleOuNull(c, QStringLiteral("clockey"))},
                                  {QStringLiteral("compCode"), c.argument(QStringLiteral("compcode"))},
                                  {QStringLiteral("mcueSemestres"), c.argument(QStringLiteral("mcuesemestres"))}});
        ecrireTextesMultilingues(c, QStringLiteral("VrelMaquetteTraductionUe"), cle,
                                 {{QStringLiteral("mdueLibelle"), QStringLiteral("mduelibelle")}});
    });
    r.add(QStringLiteral("pLmdUpdMcomplementEc"), [](ProcedureContext& c) {
        const QVariantMap cle{{QStringLiteral("mecKey"), c.argument(QStringLiteral("meckey"))}};
        ecrireTextesMultilingues(c, QStringLiteral("VrelMaquetteComplementEc"), cle, textesMaquette(QStringLiteral("mcec")));
        ecrireTextesMultilingues(c, QStringLiteral("VrelMaquetteTraductionEc"), cle,
                                 {{QStringLiteral("mdecLibelle"), QStringLiteral("mdeclibelle")}});
    });

    r.add(QStringLiteral("pLmdUpdFcomplementLink"), [](ProcedureContext& c) {
        refuserSansPaysNiLangue(c);
        if (c.isEmpty(QStringLiteral("fcolrang")))
            c.refuse(20303, QStringLiteral("Il faut un RANG !"));
        // Country and language are part of the row's own key here, so a link is stored directly
        // and uses no text number.
        const QVariantMap cle{{QStringLiteral("fspnKey"), c.argument(QStringLiteral("fspnkey"))},
                              {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))},
                              {QStringLiteral("cPays"), c.argument(QStringLiteral("cpays"))},
                              {QStringLiteral("cLangue"), c.argument(QStringLiteral("clangue"))},
                              {QStringLiteral("fcolRang"), c.argument(QStringLiteral("fcolrang"))}};
        const QVariantMap textes{{QStringLiteral("fcolUrlDescriptif"), c.argument(QStringLiteral("fcolurldescriptif"))},
                                 {QStringLiteral("fcolUrlReference"), c.argument(QStringLiteral("fcolurlreference"))}};
        // The link of that rank as the tab listed it (0: none): one another user made, changed or
        // deleted since is not written over.
        const qlonglong chargee = c.integer(QStringLiteral("fcolversion"));
        // Advances the version only if the row is still at the one loaded; the link is then
        // written and the work is done. A false result does not tell a changed row from a missing
        // one, hence the query below.
        if (avancerVersion(c, QStringLiteral("VrelFormationComplementLink"), QStringLiteral("fcolVersion"), cle, chargee)) {
            c.update(QStringLiteral("VrelFormationComplementLink"), textes, cle);
            return;
        }
        QVariantList binds;
        const QString ou = ouLaCle(c, QStringLiteral("VrelFormationComplementLink"), cle, binds);
        const bool existe = !c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(c.table(QStringLiteral("VrelFormationComplementLink")), ou), binds).isEmpty();
        // Only a tab that listed no link (0) and still finds none goes on to the insert. Loaded 0
        // with a row present means another user created it; loaded 3 with no row means it was
        // deleted.
        if (existe || chargee != 0)
            c.refuse(20995, QStringLiteral("Le lien de rang %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                           "Rechargez puis enregistrez de nouveau.")
                                .arg(c.integer(QStringLiteral("fcolrang"))));
        // A link made starts at 1: a tab that listed none of its rank sends 0.
        QVariantMap ligne = cle;
        ligne.insert(textes);
        ligne.insert(QStringLiteral("fcolVersion"), 1);
        c.insert(QStringLiteral("VrelFormationComplementLink"), ligne);
    });

    r.add(QStringLiteral("pLmdDelMux"), [](ProcedureContext& c) {
        const QVariant cle = c.argument(QStringLiteral("muxkey"));
        // The language rows carry the parent's key and go first. Their count is not tested, since
        // there may be none; the parent's count below decides whether the key existed.
        c.remove(QStringLiteral("VrelMaquetteUeXLangues"), {{QStringLiteral("muxKey"), cle}});
        if (c.remove(QStringLiteral("VrelMaquetteUeX"), {{QStringLiteral("muxKey"), cle}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_UE_X"));
    });
}

} // namespace orvanel
