#include "database/core/PorteursInscription.h"
#include "database/core/Schema.h"

#include <QStringList>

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

// Whether a row holds a result: a column of the table's results (a seat's mark or absence) that
// is set, a number other than 0 for a state or an absence. A table that declares no results holds
// none: its keys, semester numbers and copies of the student's number are no result.
bool tientUnResultat(const orm::Entity& e, const QStringList& colonnes, const QVariantList& valeurs)
{
    static const QHash<QString, QStringList> resultatsImplicites = {
        {QStringLiteral("VrelInscriptionExamen"), {QStringLiteral("IEENT_NOTE"), QStringLiteral("IEENT_NOTE_DEFINITIVE"), QStringLiteral("IEENT_ABSENCE")}}};
    QStringList resultats = resultatsImplicites.value(e.name);
    for (const QString& r : e.resultAttributes())
        if (const orm::Attribute* a = e.attribute(r))
            resultats << a->column;
    for (qsizetype k = 0; k < colonnes.size(); ++k) {
        if (!resultats.contains(colonnes[k]))
            continue;
        const QVariant& v = valeurs.value(k);
        if (v.isNull() || v.toString().trimmed().isEmpty())
            continue;
        const orm::Attribute* a = nullptr;
        for (const auto& x : e.attributes)
            if (x.column == colonnes[k])
                a = &x;
        if (a && a->type == orm::AttributeType::Integer && v.toLongLong() == 0)
            continue;
        return true;
    }
    return false;
}

// The rows of one registration (or of one student's number) that the other holds too, item by
// item: the known row stays whole when it holds a result, else the unidentified row takes its
// place whole, never a mix of two. Of each pair one row is deleted and no result is written:
// the row kept is moved afterwards with the others, as a login with the registrations right may.
// Only the model's table and column names are put into the statements; every value is bound.
void fusionnerLesItems(database::ProcedureContext& c, const orm::Entity& e, const QString& colonne, const QList<QStringList>& items,
                       const QVariant& source, const QVariant& cible, const QString& restriction, const QVariantList& bindsRestriction)
{
    const QString table = c.table(e.name);
    for (const QStringList& item : items) {
        // An empty item: the table holds one row at most per registration.
        const QString egalites = (item.isEmpty() ? QStringLiteral("1 = 1") : item.join(QLatin1String(" = ? AND ")) + QLatin1String(" = ?")) + restriction;
        QStringList valeurs; // the columns that hold the item's data
        for (const auto& a : e.attributes)
            if (!a.primaryKey && a.column != colonne && !item.contains(a.column))
                valeurs << a.column;
        QList<QVariantList> tenus = c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                                               .arg(item.isEmpty() ? QStringLiteral("1") : item.join(QLatin1Char(',')), table, colonne, restriction),
                                           QVariantList{cible} + bindsRestriction);
        if (item.isEmpty() && !tenus.isEmpty())
            tenus = {QVariantList{}};
        const QString selection = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4")
                                      .arg(valeurs.isEmpty() ? QStringLiteral("1") : valeurs.join(QLatin1Char(',')), table, colonne, egalites);
        for (const QVariantList& deja : tenus) {
            const auto autre = c.rows(selection, QVariantList{source} + deja + bindsRestriction);
            if (autre.isEmpty())
                continue;
            const auto garde = c.rows(selection, QVariantList{cible} + deja + bindsRestriction);
            if (garde.isEmpty())
                continue;
            const bool remplacer = !tientUnResultat(e, valeurs, garde.first()) && tientUnResultat(e, valeurs, autre.first());
            c.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3").arg(table, colonne, egalites),
                   QVariantList{remplacer ? cible : source} + deja + bindsRestriction);
        }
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

        // Every row that carries the unidentified registration's number goes to the known one,
        // whatever its table: a table forgotten here would keep marks, seats or deliberation
        // results on a registration that no longer exists. Where both registrations hold the same
        // item (a unique key of the table), the known row stays and takes the unidentified row's
        // values where its own are empty: marks entered before the student was identified are
        // not lost.
        const auto copies = c.rows(QStringLiteral("SELECT ETUD_NUMERO, ADR_NOM, ADR_PRENOM FROM %1 WHERE IDIPL_NUMERO = ?").arg(inscriptions), {idiplNumero});
        for (const QVariantList& i : inconnues) {
            const QVariant source = i.value(0);
            for (const ColonneInscription& ci : colonnesInscription(c.model())) {
                const orm::Entity& e = c.model().entityOrThrow(ci.entite);
                const QString table = c.table(ci.entite);
                fusionnerLesItems(c, e, ci.colonne, ci.items, source, idiplNumero, QString(), {});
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
        for (const ColonneInscription& ci : colonnesNumero(c.model())) {
            const orm::Entity& e = c.model().entityOrThrow(ci.entite);
            const orm::Attribute* an = e.attribute(QStringLiteral("fannKey"));
            const QString restriction = an ? QStringLiteral(" AND %1 = ?").arg(an->column) : QString();
            const QVariantList bindsRestriction = an ? QVariantList{annee} : QVariantList{};
            fusionnerLesItems(c, e, ci.colonne, ci.items, inconnu, etudNumero, restriction, bindsRestriction);
            c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?%3").arg(c.table(ci.entite), ci.colonne, restriction),
                   QVariantList{etudNumero, inconnu} + bindsRestriction);
        }
        // Every row of the known registration may hold what the unidentified one brought: a
        // window loaded before saves it no more.
        for (const ColonneInscription& ci : colonnesInscription(c.model())) {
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
