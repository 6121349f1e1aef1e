#include "database/core/DroitsAnnee.h"
#include "database/core/NomEtudiant.h"
#include "database/core/PorteursInscription.h"
#include "database/core/Schema.h"

#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <optional>

namespace orvanel {

namespace {

// A column of a table that carries a registration number, with the items that a registration
// holds at most once in that table (each a list of columns).
struct ColonneInscription {
    QString entite;
    QString colonne;
    QList<QStringList> items;
};

// A table of this program that its logins write: the administrative application's tables and
// the read-only ones are not the identification's to change.
bool tableDuProgramme(const orm::Entity& e)
{
    if (e.isView || e.nameSpace == QLatin1String("palst"))
        return false;
    for (const auto& g : e.guards)
        if (g.kind == orm::EntityGuard::Kind::Read)
            return false;
    return true;
}

// Read from the model, so that a new table carrying the registration number is taken along. The
// registrations themselves (the number is their whole key) are not rows hanging on one.
QList<ColonneInscription> colonnesInscription(const orm::Model& modele)
{
    // One seat per student and examination, though spare seats keep the table from saying so.
    const QHash<QString, QStringList> itemsImplicites = {{QStringLiteral("VrelInscriptionExamen"), {QStringLiteral("eentKey")}}};
    QList<ColonneInscription> colonnes;
    for (const QString& nom : modele.entityNames()) {
        const orm::Entity& e = modele.entityOrThrow(nom);
        if (!tableDuProgramme(e))
            continue;
        const auto cles = e.primaryKeys();
        const QStringList porteurs = porteursDInscription(e);
        for (const QString& porteur : porteurs) {
            const orm::Attribute* a = e.attribute(porteur);
            if (!a)
                continue;
            ColonneInscription ci{e.name, a->column, {}};
            // A table keyed by the registration number alone holds one row at most per registration.
            if (cles.size() == 1 && cles.first() == a)
                ci.items << QStringList{};
            QList<QStringList> groupes = e.uniqueGroups;
            if (itemsImplicites.contains(e.name))
                groupes << (QStringList{porteur} + itemsImplicites.value(e.name));
            for (const QStringList& groupe : groupes) {
                // A unique key that names the student by his number (the C2I certificate's)
                // rather than by his registration: the two registrations' rows meet there too.
                const bool parNumero = !groupe.contains(porteur) && groupe.contains(QStringLiteral("etudNumero"));
                if (!groupe.contains(porteur) && !parNumero)
                    continue;
                QStringList item;
                for (const QString& autre : groupe)
                    if (autre != porteur && autre != QLatin1String("etudNumero"))
                        item << e.attribute(autre)->column;
                if (parNumero && item.isEmpty())
                    continue;
                ci.items << item;
            }
            colonnes << ci;
        }
    }
    return colonnes;
}

// What a table's rows hold, for the merge of two of them: the results the model declares (its
// groups of columns, the exemption code and the validated columns), apart from the values the
// registration fills when the row is made, which decide nothing. A registration holds its own
// result (the validation of prior experience), not what says who or what it is.
struct Resultats {
    QStringList tenus;
    QStringList inscrits;
    QStringList valides;
};

Resultats resultatsDe(const orm::Entity& e)
{
    QStringList attributs = e.resultAttributes();
    if (!e.exemptionCode.isEmpty())
        attributs << e.exemptionCode;
    attributs << e.validated;
    QStringList inscrits;
    for (const auto& g : e.columnGroups)
        inscrits << g.registered << g.registeredFrom.keys();
    const bool inscription = e.name == QLatin1String("VrelInscriptionEtudiant");
    Resultats r;
    for (const QString& nom : attributs) {
        const orm::Attribute* a = e.attribute(nom);
        if (!a || r.tenus.contains(a->column) || r.inscrits.contains(a->column))
            continue;
        if (inscription && e.groupOf(nom) != QLatin1String("resultat"))
            continue;
        (inscrits.contains(nom) ? r.inscrits : r.tenus) << a->column;
    }
    for (const QString& nom : e.validated)
        if (const orm::Attribute* a = e.attribute(nom))
            r.valides << a->column;
    return r;
}

// An empty result: no value, a blank text, or 0 for a code, a state or an absence (for a value the
// registration fills, 0 is what it filled).
bool vide(const orm::Attribute& a, const QVariant& v, bool zero)
{
    if (foundation::isEmptyValue(v))
        return true;
    if (a.type == orm::AttributeType::Text)
        return v.toString().trimmed().isEmpty();
    return zero && a.type == orm::AttributeType::Integer && v.toLongLong() == 0;
}

bool memeValeur(const orm::Attribute& a, const QVariant& x, const QVariant& y)
{
    const bool vx = vide(a, x, false), vy = vide(a, y, false);
    if (vx || vy)
        return vx == vy;
    switch (a.type) {
    case orm::AttributeType::Decimal: {
        const auto dx = foundation::Decimal::fromVariant(x), dy = foundation::Decimal::fromVariant(y);
        return dx && dy ? *dx == *dy : x.toString() == y.toString();
    }
    case orm::AttributeType::Integer: return x.toLongLong() == y.toLongLong();
    case orm::AttributeType::Date: return x.toDate() == y.toDate();
    case orm::AttributeType::DateTime: return x.toDateTime() == y.toDateTime();
    case orm::AttributeType::Text: return x.toString().trimmed() == y.toString().trimmed();
    default: return x == y;
    }
}

QString texteValeur(const orm::Attribute& a, const QVariant& v)
{
    if (vide(a, v, false))
        return QStringLiteral("vide");
    if (a.type == orm::AttributeType::Decimal)
        if (const auto d = foundation::Decimal::fromVariant(v))
            return d->toString(QLatin1Char(','));
    // The embedded file answers a date as its text.
    if (a.type == orm::AttributeType::Date && v.toDate().isValid())
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return foundation::displayText(v).trimmed();
}

// The name of a result column in a refusal: its meaning after the table's prefix, the part of a
// certificate it belongs to last ("IC2I_SESSION1_N2").
QString libelleColonne(const QString& colonne)
{
    static const QHash<QString, QString> libelles = {
        {QStringLiteral("SESSION1"), QStringLiteral("note de session 1")}, {QStringLiteral("SESSION2"), QStringLiteral("note de session 2")},
        {QStringLiteral("SESSION3"), QStringLiteral("note de session 3")}, {QStringLiteral("SESSION"), QStringLiteral("note")},
        {QStringLiteral("POINTS"), QStringLiteral("credits")}, {QStringLiteral("ETAT"), QStringLiteral("etat")},
        {QStringLiteral("DISPENSE"), QStringLiteral("dispense")}, {QStringLiteral("OBTENTION"), QStringLiteral("obtention")},
        {QStringLiteral("ABSENCE1"), QStringLiteral("absence de session 1")}, {QStringLiteral("ABSENCE2"), QStringLiteral("absence de session 2")},
        {QStringLiteral("ABSENCE"), QStringLiteral("absence")}, {QStringLiteral("POINT_JURY"), QStringLiteral("points de jury")},
        {QStringLiteral("BONIFICATION"), QStringLiteral("bonification")}, {QStringLiteral("BLOCAGE"), QStringLiteral("blocage")},
        {QStringLiteral("NOTE"), QStringLiteral("note")}, {QStringLiteral("NOTE_DEFINITIVE"), QStringLiteral("note definitive")},
        {QStringLiteral("NOTE_FORMATEE"), QStringLiteral("note affichee")}, {QStringLiteral("MOYENNE"), QStringLiteral("moyenne")},
        {QStringLiteral("MOYENNE1"), QStringLiteral("moyenne")}, {QStringLiteral("RESULTAT"), QStringLiteral("resultat")},
        {QStringLiteral("DATE_JURY"), QStringLiteral("date du jury")}, {QStringLiteral("FINALE"), QStringLiteral("note finale")},
        {QStringLiteral("NOTE1"), QStringLiteral("note de session 1")}, {QStringLiteral("NOTE2"), QStringLiteral("note de session 2")},
        {QStringLiteral("RESULTAT1"), QStringLiteral("resultat de session 1")}, {QStringLiteral("RESULTAT2"), QStringLiteral("resultat de session 2")},
        {QStringLiteral("MENTION1"), QStringLiteral("mention de session 1")}, {QStringLiteral("MENTION2"), QStringLiteral("mention de session 2")},
    };
    QString reste = colonne.section(QLatin1Char('_'), 1);
    QString partie;
    static const QRegularExpression numeroDePartie(QStringLiteral("_N([0-9])$"));
    if (const auto m = numeroDePartie.match(reste); m.hasMatch()) {
        partie = QStringLiteral(" de la partie %1").arg(m.captured(1));
        reste.chop(3);
    }
    return libelles.value(reste, colonne.toLower()) + partie;
}

// A certificate obtained or a competence acquired is never lost to a side that has not obtained
// it: its decision goes whole, with its date, and its marks win. Nothing else decides so.
struct Decision {
    QString etat;             // a state above 0: obtained
    QString resultat, obtenu; // or this result
    QStringList colonnes;     // what goes with the decision
};

std::optional<Decision> decisionDe(const orm::Entity& e)
{
    if (e.name == QLatin1String("VrelInscriptionC2I"))
        return Decision{QStringLiteral("IC2I_ETAT"), QStringLiteral("IC2I_RESULTAT"), QStringLiteral("OBTIENT"),
                        {QStringLiteral("IC2I_ETAT"), QStringLiteral("IC2I_RESULTAT"), QStringLiteral("IC2I_DATE_JURY")}};
    if (e.name == QLatin1String("VrelInscriptionCcompetence"))
        return Decision{QString(), QStringLiteral("IC2IC_RESULTAT"), QStringLiteral("O"), {QStringLiteral("IC2IC_RESULTAT"), QStringLiteral("IC2IC_DATE_JURY")}};
    return std::nullopt;
}

// How a refusal names the item two rows hold: the element, unit, semester, examination,
// certificate or competence by its code.
QString nommerItem(database::ProcedureContext& c, const orm::Entity& e, const QStringList& item, const QVariantList& valeurs)
{
    const auto valeur = [&](const char* colonne) { return valeurs.value(item.indexOf(QLatin1String(colonne))); };
    const auto code = [&](const QString& sql, const QVariantList& binds, const QVariant& defaut) {
        const auto r = c.rows(sql, binds);
        const QString texte = r.isEmpty() ? QString() : foundation::displayText(r.first().value(0)).trimmed();
        return texte.isEmpty() ? foundation::displayText(defaut) : texte;
    };
    const auto codeEc = [&](const QVariant& mrec) {
        return code(QStringLiteral("SELECT COALESCE(e.MEC_CODE, e.MEC_LIBELLE) FROM %1 r JOIN %2 e ON e.MEC_KEY = r.MEC_KEY WHERE r.MREC_KEY = ?")
                        .arg(c.table("VrelMaquetteRepartitionEc"), c.table("VrelMaquetteEc")),
                    {mrec}, mrec);
    };
    const auto ordreSemestre = [&](const QVariant& mrsem) {
        return code(QStringLiteral("SELECT s.MSEM_ORDRE FROM %1 r JOIN %2 s ON s.MSEM_KEY = r.MSEM_KEY WHERE r.MRSEM_KEY = ?")
                        .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre")),
                    {mrsem}, mrsem);
    };
    const QString n = e.name;
    if (n == QLatin1String("VrelInscriptionEc") || n == QLatin1String("VrelInscriptionEcConserve") || n == QLatin1String("VrelInscriptionEcCarte"))
        return QStringLiteral("l'E.C. %1").arg(codeEc(valeur("MREC_KEY")));
    if (n == QLatin1String("VrelInscriptionUe") || n == QLatin1String("VrelInscriptionUeConserve"))
        return QStringLiteral("l'U.E. %1")
            .arg(code(QStringLiteral("SELECT COALESCE(u.MUE_CODE, u.MUE_LIBELLE) FROM %1 r JOIN %2 u ON u.MUE_KEY = r.MUE_KEY WHERE r.MRUE_KEY = ?")
                          .arg(c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteUe")),
                      {valeur("MRUE_KEY")}, valeur("MRUE_KEY")));
    if (n == QLatin1String("VrelInscriptionUeX"))
        return QStringLiteral("l'U.E. exterieure %1")
            .arg(code(QStringLiteral("SELECT COALESCE(MUE_CODE, MUE_LIBELLE) FROM %1 WHERE MUX_KEY = ?").arg(c.table("VrelMaquetteUeX")), {valeur("MUX_KEY")},
                      valeur("MUX_KEY")));
    if (n == QLatin1String("VrelInscriptionSemestre"))
        return QStringLiteral("le semestre %1").arg(ordreSemestre(valeur("MRSEM_KEY")));
    if (n == QLatin1String("VrelInscriptionCompensation"))
        return QStringLiteral("la compensation %1 du semestre %2").arg(foundation::displayText(valeur("MCOM_NIVEAU")), ordreSemestre(valeur("MRSEM_KEY")));
    if (n == QLatin1String("VrelInscriptionElt"))
        return QStringLiteral("l'element d'examen %1 de l'E.C. %2")
            .arg(foundation::displayText(valeur("EELT_CODE")),
                 code(QStringLiteral("SELECT COALESCE(MEC_CODE, MEC_LIBELLE) FROM %1 WHERE MEC_KEY = ?").arg(c.table("VrelMaquetteEc")), {valeur("MEC_KEY")},
                      valeur("MEC_KEY")));
    if (n == QLatin1String("VrelInscriptionExamen")) {
        const auto r = c.rows(QStringLiteral("SELECT COALESCE(h.EENT_LIBELLE, h.EELT_CODE), e.MEC_CODE FROM %1 h LEFT JOIN %2 e ON e.MEC_KEY = h.MEC_KEY WHERE h.EENT_KEY = ?")
                                  .arg(c.table("VrelExamenEntete"), c.table("VrelMaquetteEc")),
                              {valeur("EENT_KEY")});
        if (r.isEmpty())
            return QStringLiteral("l'epreuve %1").arg(foundation::displayText(valeur("EENT_KEY")));
        return QStringLiteral("l'epreuve %1 de l'E.C. %2").arg(foundation::displayText(r.first().value(0)), foundation::displayText(r.first().value(1)));
    }
    if (n == QLatin1String("VrelInscriptionC2I"))
        return QStringLiteral("le C2I %1")
            .arg(code(QStringLiteral("SELECT C2IE_CODE FROM %1 WHERE C2IE_KEY = ?").arg(c.table("VrelC2IEntete")), {valeur("C2IE_KEY")}, valeur("C2IE_KEY")));
    if (n == QLatin1String("VrelInscriptionCcompetence"))
        return QStringLiteral("la competence %1 du C2I")
            .arg(code(QStringLiteral("SELECT C2IO_CODE FROM %1 WHERE C2IO_KEY = ?").arg(c.table("VrelC2ICompetence")), {valeur("C2IO_KEY")}, valeur("C2IO_KEY")));
    if (n == QLatin1String("VrelBilanTitre"))
        return QStringLiteral("le resultat du diplome");
    if (n == QLatin1String("VrelInscriptionEtudiant"))
        return QStringLiteral("le resultat du diplome par validation des acquis");
    QStringList cles;
    for (qsizetype i = 0; i < item.size(); ++i)
        cles << QStringLiteral("%1 %2").arg(item[i], foundation::displayText(valeurs.value(i)));
    return QStringLiteral("la ligne de %1%2").arg(e.table, cles.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cles.join(QStringLiteral(", "))));
}

// What a table holds, in the refusal of a move.
QString contenuDe(const orm::Entity& e)
{
    if (e.name == QLatin1String("VrelBilanTitre") || e.name == QLatin1String("VrelInscriptionTitre") || e.name == QLatin1String("VrelInscriptionTitreAttente"))
        return QStringLiteral("des resultats du jury de diplome");
    if (e.name == QLatin1String("VrelInscriptionC2I") || e.name == QLatin1String("VrelInscriptionCcompetence"))
        return QStringLiteral("des resultats du C2I");
    return QStringLiteral("des lignes de %1").arg(e.table);
}

// Who and where the identification is, for its refusals.
struct Identification {
    QString etudiant; // the known student, "NAME Firstname (number)"
    QString inconnu;  // the unidentified student's number
    QString diplome;  // the diploma year, "L 2 - LINF"
};

// The right that writes a group of a table, in words: the one a login lacks when the table's own
// answer says no.
QString droitQuiEcrit(const orm::Entity& e, const QString& groupe, const Identification& id)
{
    const orm::EntityGuard* choisi = nullptr;
    for (const auto& g : e.guards) {
        if ((g.kind != orm::EntityGuard::Kind::Right && g.kind != orm::EntityGuard::Kind::Parameter) || g.addOnly || !g.moves.isEmpty() || !g.writesGroup(groupe))
            continue;
        if (!choisi || (choisi->exempts && !g.exempts))
            choisi = &g;
    }
    if (!choisi)
        return QStringLiteral("le droit d'ecrire %1").arg(e.table);
    if (choisi->kind == orm::EntityGuard::Kind::Parameter)
        return QStringLiteral("etre le login du parametre %1").arg(choisi->right);
    static const QHash<QString, QString> droits = {{QStringLiteral("ddipBilan"), QStringLiteral("le droit du jury (bilan)")},
                                                   {QStringLiteral("ddipIpedagogiques"), QStringLiteral("le droit des inscriptions pedagogiques")},
                                                   {QStringLiteral("ddipExamens"), QStringLiteral("le droit des examens")},
                                                   {QStringLiteral("ddipMaquettes"), QStringLiteral("le droit des maquettes")}};
    return QStringLiteral("%1 sur %2").arg(droits.value(choisi->right, QStringLiteral("le droit %1").arg(choisi->right)), id.diplome);
}

// The columns a row of the table holds, all of them, in the model's order.
QStringList toutesLesColonnes(const orm::Entity& e)
{
    QStringList colonnes;
    for (const auto& a : e.attributes)
        colonnes << a.column;
    return colonnes;
}

// One item held by both sides: the known row and the unidentified one (every column of each),
// merged column by column over the results. A value on one side only is kept, the same value on
// both once; two values refuse the identification, but for an obtained certificate or an acquired
// competence against one that is not. The row that holds a result gives what the registration
// filled (its credits) and its other columns; the known one when both or neither hold one, the
// validated one when only one is. Of the two rows the one already as merged is kept (the known
// one first) and the other deleted, so that a login writes results only where the merge needs
// them; a registration (`garderLaConnue`) is only completed.
void fusionnerDeuxLignes(database::ProcedureContext& c, const orm::Entity& e, const QString& porteur, const QStringList& item, const QVariantList& valeursItem,
                         const QString& ou, const QVariantList& bindsOu, const QVariant& cible, const QVariant& source, const QVariantList& connue,
                         const QVariantList& inconnue, const Identification& id, bool garderLaConnue = false)
{
    const QStringList colonnes = toutesLesColonnes(e);
    const Resultats r = resultatsDe(e);
    const auto attribut = [&](qsizetype i) -> const orm::Attribute& { return e.attributes[size_t(i)]; };
    const auto tient = [&](const QVariantList& ligne, const QStringList& quoi) {
        for (const QString& col : quoi)
            if (const qsizetype i = colonnes.indexOf(col); i >= 0 && !vide(attribut(i), ligne.value(i), true))
                return true;
        return false;
    };
    const auto decision = decisionDe(e);
    const auto obtenu = [&](const QVariantList& ligne) {
        if (!decision)
            return false;
        const qsizetype etat = colonnes.indexOf(decision->etat), resultat = colonnes.indexOf(decision->resultat);
        return (etat >= 0 && ligne.value(etat).toLongLong() > 0)
            || (resultat >= 0 && ligne.value(resultat).toString().trimmed().compare(decision->obtenu, Qt::CaseInsensitive) == 0);
    };
    const bool obtenuConnu = obtenu(connue), obtenuInconnu = obtenu(inconnue);
    const bool tientConnue = tient(connue, r.tenus), tientInconnue = tient(inconnue, r.tenus);
    bool depuisInconnue = false;
    if (obtenuConnu != obtenuInconnu)
        depuisInconnue = obtenuInconnu;
    else if (tientConnue != tientInconnue)
        depuisInconnue = tientInconnue;
    else
        depuisInconnue = tientConnue && tient(inconnue, r.valides) && !tient(connue, r.valides);
    if (garderLaConnue)
        depuisInconnue = false;
    const QVariantList& base = depuisInconnue ? inconnue : connue;
    const QVariantList& autre = depuisInconnue ? connue : inconnue;
    QVariantList fusion = base;
    for (const QString& col : r.tenus) {
        const qsizetype i = colonnes.indexOf(col);
        const orm::Attribute& a = attribut(i);
        if (vide(a, autre.value(i), true) || memeValeur(a, base.value(i), autre.value(i)))
            continue;
        // The obtained side is the base: its decision whole, its marks over the others.
        if (obtenuConnu != obtenuInconnu && (decision->colonnes.contains(col) || !vide(a, base.value(i), true)))
            continue;
        if (vide(a, base.value(i), true)) {
            fusion[i] = autre.value(i);
            continue;
        }
        c.refuse(20073, QStringLiteral("Identification impossible : %1 a deux resultats differents pour %2 (%3 : %4 sur son inscription, %5 sur "
                                       "l'inscription inconnue). Corrigez l'un des deux avant d'identifier.")
                            .arg(id.etudiant, nommerItem(c, e, item, valeursItem), libelleColonne(col), texteValeur(a, connue.value(i)),
                                 texteValeur(a, inconnue.value(i))));
    }
    // What the registration filled goes with the result; with none on either side, or on both, it
    // is kept where one side only has it.
    if (tientConnue == tientInconnue)
        for (const QString& col : r.inscrits) {
            const qsizetype i = colonnes.indexOf(col);
            if (vide(attribut(i), fusion.value(i), false))
                fusion[i] = autre.value(i);
        }
    // A certificate kept from the side that names no registration takes the other's.
    for (const QString& lien : porteursDInscription(e))
        if (const qsizetype i = colonnes.indexOf(e.attribute(lien)->column); i >= 0 && colonnes[i] != porteur && foundation::isEmptyValue(fusion.value(i)))
            fusion[i] = autre.value(i);
    // Compared, the columns a move does not write: keys, the item, versions and the student's
    // number and name copied beside the registration.
    QList<qsizetype> comparees;
    static const QStringList copies = {QStringLiteral("ETUD_NUMERO"), QStringLiteral("ADR_NOM"), QStringLiteral("ADR_PRENOM"), QStringLiteral("IEENT_NOM"),
                                       QStringLiteral("IEENT_PRENOM")};
    for (qsizetype i = 0; i < colonnes.size(); ++i) {
        const orm::Attribute& a = attribut(i);
        if (a.primaryKey || colonnes[i] == porteur || item.contains(colonnes[i]) || e.versions.contains(a.name) || copies.contains(colonnes[i]))
            continue;
        if (garderLaConnue && !r.tenus.contains(colonnes[i]))
            continue;
        comparees << i;
    }
    const auto commeFusion = [&](const QVariantList& ligne) {
        for (qsizetype i : comparees)
            if (!memeValeur(attribut(i), ligne.value(i), fusion.value(i)))
                return false;
        return true;
    };
    const bool garderInconnue = !garderLaConnue && !commeFusion(connue) && (commeFusion(inconnue) || depuisInconnue);
    const QVariantList& gardee = garderInconnue ? inconnue : connue;
    QStringList affectations;
    QVariantList binds;
    QSet<QString> groupes;
    for (qsizetype i : comparees)
        if (!memeValeur(attribut(i), gardee.value(i), fusion.value(i))) {
            affectations << colonnes[i] + QLatin1String(" = ?");
            binds << fusion.value(i);
            groupes << e.groupOf(attribut(i).name);
        }
    // Where the row kept takes results from the other, the login needs the right that writes them
    // there; said before anything is written.
    if (!affectations.isEmpty()) {
        QVariantMap ligne;
        for (qsizetype i = 0; i < colonnes.size(); ++i)
            ligne.insert(attribut(i).name, colonnes[i] == porteur ? cible : fusion.value(i));
        for (const QString& groupe : groupes)
            if (!peutEcrire(c, e.name, ligne, groupe))
                c.refuse(20074, QStringLiteral("L'identification reunit sur %1 les resultats des deux inscriptions de %2 : il faut %3.")
                                    .arg(nommerItem(c, e, item, valeursItem), id.etudiant, droitQuiEcrit(e, groupe, id)));
    }
    const QString table = c.table(e.name);
    if (!garderLaConnue)
        c.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, ou), QVariantList{garderInconnue ? cible : source} + bindsOu);
    if (!affectations.isEmpty())
        c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, affectations.join(QLatin1String(", ")), ou),
               binds + QVariantList{garderInconnue ? source : cible} + bindsOu);
}

// The rows of one registration (or of one student's number) that the other holds too, item by
// item, merged pair by pair. Only the model's table and column names are put into the
// statements; every value is bound.
void fusionnerLesItems(database::ProcedureContext& c, const orm::Entity& e, const QString& colonne, const QList<QStringList>& items,
                       const QVariant& source, const QVariant& cible, const QString& restriction, const QVariantList& bindsRestriction,
                       const Identification& id)
{
    const QString table = c.table(e.name);
    const QString toutes = toutesLesColonnes(e).join(QLatin1Char(','));
    for (const QStringList& item : items) {
        // An empty item: the table holds one row at most per registration.
        const QString egalites = (item.isEmpty() ? QStringLiteral("1 = 1") : item.join(QLatin1String(" = ? AND ")) + QLatin1String(" = ?")) + restriction;
        const QString ou = QStringLiteral("%1 = ? AND %2").arg(colonne, egalites);
        QList<QVariantList> tenus = c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                                               .arg(item.isEmpty() ? QStringLiteral("1") : item.join(QLatin1Char(',')), table, colonne, restriction),
                                           QVariantList{cible} + bindsRestriction);
        if (item.isEmpty() && !tenus.isEmpty())
            tenus = {QVariantList{}};
        const QString selection = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(toutes, table, ou);
        for (const QVariantList& deja : tenus) {
            const QVariantList bindsOu = deja + bindsRestriction;
            const auto inconnue = c.rows(selection, QVariantList{source} + bindsOu);
            if (inconnue.isEmpty())
                continue;
            const auto connue = c.rows(selection, QVariantList{cible} + bindsOu);
            if (connue.isEmpty())
                continue;
            fusionnerDeuxLignes(c, e, colonne, item, deja, ou, bindsOu, cible, source, connue.first(), inconnue.first(), id);
        }
    }
}

// A row that identification moves onto the known registration (or number) is written by the
// table's guards: a login without the right that writes it there is told which one he lacks
// before anything moves. Tables whose guards let the registrations right move their rows are
// the server's to check.
void exigerLeDroitDeDeplacer(database::ProcedureContext& c, const orm::Entity& e, const QString& colonne, const QVariant& source, const QVariant& cible,
                             const QString& restriction, const QVariantList& bindsRestriction, const Identification& id)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    for (const auto& g : e.guards)
        if (!g.moves.isEmpty())
            return;
    const auto lignes = c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4").arg(toutesLesColonnes(e).join(QLatin1Char(',')), c.table(e.name), colonne, restriction),
                               QVariantList{source} + bindsRestriction);
    for (const QVariantList& valeurs : lignes) {
        QVariantMap ligne;
        for (size_t i = 0; i < e.attributes.size(); ++i)
            ligne.insert(e.attributes[i].name, e.attributes[i].column == colonne ? cible : valeurs.value(qsizetype(i)));
        if (!peutEcrire(c, e.name, ligne))
            c.refuse(20075, QStringLiteral("L'identification deplace %1 de l'etudiant inconnu %2 : il faut %3.").arg(contenuDe(e), id.inconnu, droitQuiEcrit(e, QStringLiteral("row"), id)));
    }
}

// The tables that name the student by his number and hold items of their own (the C2I
// competences), each with the items a student holds at most once there.
QList<ColonneInscription> colonnesNumero(const orm::Model& modele)
{
    QList<ColonneInscription> colonnes;
    for (const QString& nom : modele.entityNames()) {
        const orm::Entity& e = modele.entityOrThrow(nom);
        const orm::Attribute* numero = e.attribute(QStringLiteral("etudNumero"));
        if (!tableDuProgramme(e) || !numero || e.name == QLatin1String("VrelInscriptionEtudiant"))
            continue;
        ColonneInscription ci{e.name, numero->column, {}};
        QList<QStringList> groupes = e.uniqueGroups;
        QStringList cles;
        for (const orm::Attribute* a : e.primaryKeys())
            cles << a->name;
        groupes << cles;
        for (const QStringList& groupe : groupes) {
            if (!groupe.contains(QStringLiteral("etudNumero")))
                continue;
            QStringList item;
            for (const QString& autre : groupe)
                if (autre != QLatin1String("etudNumero"))
                    item << e.attribute(autre)->column;
            if (!item.isEmpty() && !ci.items.contains(item))
                ci.items << item;
        }
        colonnes << ci;
    }
    return colonnes;
}

} // namespace

// The user's export rows are replaced by those of the chained students: each item of the chain
// is a student number and a history number, both "$"-terminated, and one more "$" closes it.
void registerFicheEtudiantsProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsXdossier"), [](database::ProcedureContext& c) {
        if (c.isEmpty(QStringLiteral("dlogkey")))
            c.refuse(20061, QStringLiteral("Exportation sans utilisateur"));
        const qlonglong dlogKey = c.integer(QStringLiteral("dlogkey"));
        const QString chaine = c.text(QStringLiteral("etudchaine"));
        if (!chaine.isEmpty() && !chaine.endsWith(QLatin1String("$$")) && chaine != QLatin1String("$"))
            c.refuse(20062, QStringLiteral("Liste d'etudiants mal formee"));
        QStringList champs = chaine.split(QLatin1Char('$'));
        // "a$b$$" splits into a, b, "", "": the last two are the closing marks.
        while (!champs.isEmpty() && champs.last().isEmpty())
            champs.removeLast();
        if (champs.size() % 2 != 0)
            c.refuse(20062, QStringLiteral("Liste d'etudiants mal formee"));

        const auto& source = c.model().entityOrThrow(QStringLiteral("VrelInscriptionEtudiant"));
        const auto& cible = c.model().entityOrThrow(QStringLiteral("VrelExportationDossier"));
        const QString tableSource = c.database().qualifierFor(source.nameSpace) + QLatin1Char('.') + source.table;
        const QString tableCible = c.database().qualifierFor(cible.nameSpace) + QLatin1Char('.') + cible.table;
        c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ?").arg(tableCible), {dlogKey});
        for (qsizetype i = 0; i + 1 < champs.size(); i += 2) {
            const auto rows = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, ADR_NOM, ADR_PRENOM, RES_CODE, IDIPL_TYPE_INSCRIPTION, "
                                                    "IDIPL_ANNEE_SUIVIE, FGRA_CODE, FDIP_ABREVIATION, FSPN_KEY FROM %1 "
                                                    "WHERE FANN_KEY = ? AND ETUD_NUMERO = ? AND HIST_NUMERO = ?")
                                         .arg(tableSource),
                                     {c.integer(QStringLiteral("fannkey")), champs[i].toLongLong(), champs[i + 1].toLongLong()});
            for (const QVariantList& row : rows)
                c.insert(QStringLiteral("VrelExportationDossier"),
                         {{QStringLiteral("dlogKey"), dlogKey},
                          {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))},
                          {QStringLiteral("fspnKey"), row.value(8)},
                          {QStringLiteral("idiplAnnee"), c.argument(QStringLiteral("idiplannee"))},
                          {QStringLiteral("idiplNumero"), row.value(0)},
                          {QStringLiteral("etudNumero"), champs[i].toLongLong()},
                          {QStringLiteral("histNumero"), champs[i + 1].toLongLong()},
                          {QStringLiteral("adrNom"), row.value(1)},
                          {QStringLiteral("adrPrenom"), row.value(2)},
                          {QStringLiteral("resCode"), row.value(3)},
                          {QStringLiteral("idiplTypeInscription"), row.value(4)},
                          {QStringLiteral("idiplAnneeSuivie"), row.value(5)},
                          {QStringLiteral("fgraCode"), row.value(6)},
                          {QStringLiteral("fdipAbreviation"), row.value(7)}});
        }
    });

    r.add(QStringLiteral("pLmdUpdIetudiant"), [](database::ProcedureContext& c) {
        for (const char* a : {"etudnumero", "idiplnumero", "ietudnumero", "fannkey"})
            if (c.isEmpty(QLatin1String(a)))
                c.refuse(20063, QStringLiteral("Identification incomplete"));
        const qlonglong etudNumero = c.integer(QStringLiteral("etudnumero")), idiplNumero = c.integer(QStringLiteral("idiplnumero"));
        const qlonglong inconnu = c.integer(QStringLiteral("ietudnumero")), annee = c.integer(QStringLiteral("fannkey"));
        const QString inscriptions = c.table(QStringLiteral("VrelInscriptionEtudiant"));
        const auto connue = c.rows(QStringLiteral("SELECT ETUD_NUMERO, FSPN_KEY, IDIPL_ANNEE_SUIVIE, IDIPL_TYPE_INSCRIPTION FROM %1 "
                                                  "WHERE IDIPL_NUMERO = ? AND FANN_KEY = ?")
                                       .arg(inscriptions),
                                   {idiplNumero, annee});
        if (connue.isEmpty() || connue.first().value(0).toLongLong() != etudNumero)
            c.refuse(20064, QStringLiteral("Inscription de l'etudiant connu introuvable"));
        // Two unidentified registrations would merge into one that nobody knows either.
        if (connue.first().value(3).toString().trimmed() == QLatin1String("9"))
            c.refuse(20065, QStringLiteral("L'inscription choisie n'est pas identifiee"));
        if (etudNumero == inconnu)
            c.refuse(20066, QStringLiteral("L'etudiant inconnu ne peut etre identifie a lui-meme"));
        const auto inconnues = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, FSPN_KEY, IDIPL_ANNEE_SUIVIE FROM %1 "
                                                     "WHERE ETUD_NUMERO = ? AND FANN_KEY = ? AND IDIPL_TYPE_INSCRIPTION = '9'")
                                          .arg(inscriptions),
                                      {inconnu, annee});
        if (inconnues.isEmpty())
            c.refuse(20067, QStringLiteral("Aucune inscription inconnue pour ce numero"));
        for (const QVariantList& i : inconnues)
            if (i.value(1).toLongLong() != connue.first().value(1).toLongLong() || i.value(2).toLongLong() != connue.first().value(2).toLongLong())
                c.refuse(20068, QStringLiteral("Les inscriptions ne sont pas du meme grade"));

        // Who and where, as the refusals name them.
        const auto diplome = c.rows(QStringLiteral("SELECT COALESCE(i.FGRA_CODE, d.FGRA_CODE), i.IDIPL_ANNEE_SUIVIE, COALESCE(i.FDIP_ABREVIATION, d.FDIP_ABREVIATION) "
                                                   "FROM %1 i LEFT JOIN %2 s ON s.FSPN_KEY = i.FSPN_KEY LEFT JOIN %3 d ON d.FDIP_CODE = s.FDIP_CODE "
                                                   "WHERE i.IDIPL_NUMERO = ?")
                                        .arg(inscriptions, c.table(QStringLiteral("VrelFormationSpecialisation")), c.table(QStringLiteral("VrelFormationDiplome"))),
                                    {idiplNumero});
        const QString abreviation = foundation::displayText(diplome.first().value(2)).trimmed();
        const Identification id{nomEtNumero(c, idiplNumero), QString::number(inconnu),
                                QStringLiteral("%1 %2").arg(foundation::displayText(diplome.first().value(0)), foundation::displayText(diplome.first().value(1))).simplified()
                                    + (abreviation.isEmpty() ? QString() : QStringLiteral(" - ") + abreviation)};
        const QList<ColonneInscription> parInscription = colonnesInscription(c.model());
        const QList<ColonneInscription> parNumero = colonnesNumero(c.model());
        // What names the student by his number is his for this year only.
        const auto annuel = [&](const orm::Entity& e) {
            const orm::Attribute* an = e.attribute(QStringLiteral("fannKey"));
            return std::pair{an ? QStringLiteral(" AND %1 = ?").arg(an->column) : QString(), an ? QVariantList{annee} : QVariantList{}};
        };
        for (const QVariantList& i : inconnues)
            for (const ColonneInscription& ci : parInscription)
                exigerLeDroitDeDeplacer(c, c.model().entityOrThrow(ci.entite), ci.colonne, i.value(0), idiplNumero, QString(), {}, id);
        for (const ColonneInscription& ci : parNumero) {
            const orm::Entity& e = c.model().entityOrThrow(ci.entite);
            const auto [restriction, bindsRestriction] = annuel(e);
            exigerLeDroitDeDeplacer(c, e, ci.colonne, inconnu, etudNumero, restriction, bindsRestriction, id);
        }

        // Every row that carries the unidentified registration's number goes to the known one,
        // whatever its table: a table forgotten here would keep marks, seats or deliberation
        // results on a registration that no longer exists. Where both registrations hold the same
        // item (a unique key of the table), the two rows are merged into one, column by column:
        // marks entered before the student was identified are not lost, and two different
        // results of one item are not chosen between here.
        const orm::Entity& inscription = c.model().entityOrThrow(QStringLiteral("VrelInscriptionEtudiant"));
        const QString selectionInscription = QStringLiteral("SELECT %1 FROM %2 WHERE IDIPL_NUMERO = ?").arg(toutesLesColonnes(inscription).join(QLatin1Char(',')), inscriptions);
        const auto copies = c.rows(QStringLiteral("SELECT ETUD_NUMERO, ADR_NOM, ADR_PRENOM FROM %1 WHERE IDIPL_NUMERO = ?").arg(inscriptions), {idiplNumero});
        for (const QVariantList& i : inconnues) {
            const QVariant source = i.value(0);
            // The registration's own result goes to the known one.
            fusionnerDeuxLignes(c, inscription, QStringLiteral("IDIPL_NUMERO"), {}, {}, QStringLiteral("IDIPL_NUMERO = ?"), {}, idiplNumero, source,
                                c.rows(selectionInscription, {idiplNumero}).first(), c.rows(selectionInscription, {source}).first(), id, true);
            for (const ColonneInscription& ci : parInscription) {
                const orm::Entity& e = c.model().entityOrThrow(ci.entite);
                const QString table = c.table(ci.entite);
                fusionnerLesItems(c, e, ci.colonne, ci.items, source, idiplNumero, QString(), {}, id);
                // The student's number and name copied beside the registration number follow it.
                QStringList affectations{ci.colonne + QLatin1String(" = ?")};
                QVariantList binds{idiplNumero};
                if (ci.colonne == QLatin1String("IDIPL_NUMERO") && !copies.isEmpty())
                    for (const auto& [colonne, origine] : {std::pair{"ETUD_NUMERO", 0}, std::pair{"ADR_NOM", 1}, std::pair{"ADR_PRENOM", 2},
                                                          std::pair{"IEENT_NOM", 1}, std::pair{"IEENT_PRENOM", 2}})
                        for (const auto& a : e.attributes)
                            if (a.column == QLatin1String(colonne)) {
                                affectations << a.column + QLatin1String(" = ?");
                                binds << copies.first().value(origine);
                            }
                c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, affectations.join(QLatin1String(", ")), ci.colonne), binds + QVariantList{source});
            }
            c.exec(QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = ?").arg(inscriptions), {source});
        }
        // What names the unidentified student by his number alone (the C2I competences, a
        // certificate of no registration) is his too, for this year: merged item by item, then
        // moved to his number.
        for (const ColonneInscription& ci : parNumero) {
            const orm::Entity& e = c.model().entityOrThrow(ci.entite);
            const auto [restriction, bindsRestriction] = annuel(e);
            fusionnerLesItems(c, e, ci.colonne, ci.items, inconnu, etudNumero, restriction, bindsRestriction, id);
            c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?%3").arg(c.table(ci.entite), ci.colonne, restriction),
                   QVariantList{etudNumero, inconnu} + bindsRestriction);
        }
        // Every row of the known registration may hold what the unidentified one brought: a
        // window loaded before saves it no more.
        for (const ColonneInscription& ci : parInscription) {
            const orm::Entity& e = c.model().entityOrThrow(ci.entite);
            for (const QString& v : e.versions)
                c.exec(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 WHERE %3 = ?").arg(c.table(ci.entite), e.attribute(v)->column, ci.colonne),
                       {idiplNumero});
        }
    });

    r.add(QStringLiteral("pLmdUpdIetudiantSwap"), [](database::ProcedureContext& c) {
        for (const char* a : {"idiplnumero", "fspnkeyfrom", "idiplniveaufrom", "fspnkeyto", "idiplniveauto", "fannkey"})
            if (c.isEmpty(QLatin1String(a)))
                c.refuse(20069, QStringLiteral("Recuperation incomplete"));
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        const QVariant speFrom = c.argument(QStringLiteral("fspnkeyfrom")), niveauFrom = c.argument(QStringLiteral("idiplniveaufrom"));
        const QVariant speTo = c.argument(QStringLiteral("fspnkeyto")), niveauTo = c.argument(QStringLiteral("idiplniveauto"));
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FANN_KEY = ? AND FSPN_KEY_FROM = ? AND FHAB_NIVEAU_FROM = ? "
                                    "AND FSPN_KEY_TO = ? AND FHAB_NIVEAU_TO = ?")
                         .arg(c.table(QStringLiteral("VrelMaquetteSubstitution"))),
                     {annee, speFrom, niveauFrom, speTo, niveauTo})
                .toLongLong()
            == 0)
            c.refuse(20070, QStringLiteral("Aucune substitution entre ces diplomes cette annee"));
        const QString inscriptions = c.table(QStringLiteral("VrelInscriptionEtudiant"));
        const QVariant idiplNumero = c.argument(QStringLiteral("idiplnumero"));
        if (c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ? AND FANN_KEY = ? AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = ?").arg(inscriptions),
                   {idiplNumero, annee, speTo, niveauTo})
                .isEmpty())
            c.refuse(20071, QStringLiteral("Inscription introuvable dans le diplome de substitution"));
        // The registration carries its diploma's grade, domain and abbreviation.
        const auto diplome = c.rows(QStringLiteral("SELECT d.FGRA_CODE, d.FDOM_CODE, d.FDIP_ABREVIATION FROM %1 s JOIN %2 d ON d.FDIP_CODE = s.FDIP_CODE "
                                                   "WHERE s.FSPN_KEY = ?")
                                        .arg(c.table(QStringLiteral("VrelFormationSpecialisation")), c.table(QStringLiteral("VrelFormationDiplome"))),
                                    {speFrom});
        if (diplome.isEmpty())
            c.refuse(20072, QStringLiteral("Diplome de destination inconnu"));
        c.exec(QStringLiteral("UPDATE %1 SET FSPN_KEY = ?, IDIPL_ANNEE_SUIVIE = ?, FGRA_CODE = ?, FDOM_CODE = ?, FDIP_ABREVIATION = ? WHERE IDIPL_NUMERO = ?")
                   .arg(inscriptions),
               {speFrom, niveauFrom, diplome.first().value(0), diplome.first().value(1), diplome.first().value(2), idiplNumero});
    });
}

} // namespace orvanel
