// The procedures of the papers of an examination: anonymity, printed papers, and the marks that
// come back in the marks exchange file.
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"
#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <QHash>
#include <QSet>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace orvanel {

namespace {

using database::ProcedureContext;

const QString kSeats = QStringLiteral("VrelInscriptionExamen");
const QString kHeaders = QStringLiteral("VrelExamenEntete");

// The seat code starts with the examination key on six digits, which the optical reader reads
// back: a longer key could not be told from the rest of the code.
constexpr qlonglong kPlusGrandeCle = 999999;

struct Entete {
    int etat = 0;
    QVariant base;
};

Entete enteteDe(ProcedureContext& c, const QVariant& eent)
{
    const auto rows = c.rows(QStringLiteral("SELECT EENT_TRAITE, EENT_NOTE_BASE FROM %1 WHERE EENT_KEY = ?").arg(c.table(kHeaders)), {eent});
    if (rows.isEmpty())
        database::noDataFound(QStringLiteral("VREL_EXAMEN_ENTETE"));
    return {rows.first().value(0).toInt(), rows.first().value(1)};
}

void changerEtat(ProcedureContext& c, const QVariant& eent, int etat)
{
    c.update(kHeaders, {{QStringLiteral("eentTraite"), etat}}, {{QStringLiteral("eentKey"), eent}});
    // A tab loaded in the state before saves the header no more.
    avancerVersion(c, kHeaders, QStringLiteral("eentVersion"), {{QStringLiteral("eentKey"), eent}}, QVariant());
}

// Makes the anonymity again from the seats as they are: the free spare seats are replaced by the
// number asked for (a spare seat already given to a student stays his), the students are placed
// in the order of their names, then the spare seats; the anonymous numbers are drawn at random,
// so that neither the labels nor the codes follow the names.
void anonymer(ProcedureContext& c)
{
    const QVariant eent = c.argument(QStringLiteral("eentkey"));
    const Entete e = enteteDe(c, eent);
    const qlonglong cle = eent.toLongLong();
    if (cle < 0 || cle > kPlusGrandeCle)
        c.refuse(20880, QStringLiteral("La cle de l'examen (%1) depasse six chiffres : ses codes ne pourraient pas etre relus").arg(cle));
    if (e.etat == 3)
        c.refuse(20881, QStringLiteral("Les ETIQUETTES ont ete EDITEES !"));
    if (e.etat == 4)
        c.refuse(20881, QStringLiteral("Les NOTES ont ete RECUPEREES !"));
    const qlonglong enPlus = c.isEmpty(QStringLiteral("nbenplus")) ? 0 : c.integer(QStringLiteral("nbenplus"));
    if (enPlus < 0 || enPlus > kMaxPlacesSupplementaires)
        c.refuse(20882, QStringLiteral("Le nombre de places supplementaires doit etre compris entre 0 et %1").arg(kMaxPlacesSupplementaires));

    const QString sieges = c.table(kSeats);
    c.exec(QStringLiteral("DELETE FROM %1 WHERE EENT_KEY = ? AND IEENT_VALIDITE = 'A' AND IDIPL_NUMERO IS NULL").arg(sieges), {eent});
    for (qlonglong i = 0; i < enPlus; ++i)
        c.insert(kSeats, {{QStringLiteral("eentKey"), eent}, {QStringLiteral("ieentValidite"), QStringLiteral("A")},
                          {QStringLiteral("ieentAbsence"), 0}});
    QList<qlonglong> ordre;
    for (const auto& s : c.rows(QStringLiteral("SELECT IEENT_KEY FROM %1 WHERE EENT_KEY = ? AND IEENT_VALIDITE <> 'N'"
                                               " ORDER BY CASE WHEN IDIPL_NUMERO IS NULL THEN 1 ELSE 0 END, IEENT_NOM, IEENT_PRENOM, IEENT_KEY")
                                    .arg(sieges),
                                {eent}))
        ordre << s[0].toLongLong();
    QList<int> numeros(ordre.size());
    std::iota(numeros.begin(), numeros.end(), 1);
    std::shuffle(numeros.begin(), numeros.end(), *QRandomGenerator::global());
    for (int i = 0; i < ordre.size(); ++i) {
        const QString numero = QStringLiteral("%1").arg(numeros[i], 4, 10, QLatin1Char('0'));
        c.update(kSeats,
                 {{QStringLiteral("ieentPlace"), i + 1},
                  {QStringLiteral("ieentRang"), numeros[i]},
                  {QStringLiteral("ieentAnonymat"), numero},
                  {QStringLiteral("ieentCode"), QStringLiteral("%1").arg(cle, 6, 10, QLatin1Char('0')) + numero}},
                 {{QStringLiteral("ieentKey"), ordre[i]}});
    }
    changerEtat(c, eent, 2);
}

void positionner(ProcedureContext& c)
{
    const QVariant eent = c.argument(QStringLiteral("eentkey"));
    const Entete e = enteteDe(c, eent);
    if (c.isEmpty(QStringLiteral("eenttraite")) || c.integer(QStringLiteral("eenttraite")) != 3)
        c.refuse(20883, QStringLiteral("Etat d'edition inconnu : %1").arg(c.text(QStringLiteral("eenttraite"))));
    if (e.etat < 2)
        c.refuse(20883, QStringLiteral("L'Examen n'est pas ANONYME !"));
    if (e.etat == 3)
        c.refuse(20883, QStringLiteral("EDITION deja EFFECTUEE !"));
    if (e.etat == 4)
        c.refuse(20883, QStringLiteral("Les NOTES ont ete RECUPEREES !"));
    changerEtat(c, eent, 3);
}

// Every item of the chain is checked before any seat is written. The ids are seat keys when the
// file was written anonymous (at state 3), else student numbers, and a student's every seat takes
// his mark; the caller says which, since after a first import the state no longer tells. One id
// twice, a second mark, or a mark of more than two decimals is refused: the file would not be
// stored as it reads. An incident stays on its seat, with its mark, unless the file gives one.
void recupererNotes(ProcedureContext& c)
{
    const QVariant eent = c.argument(QStringLiteral("eentkey"));
    const Entete e = enteteDe(c, eent);
    const auto base = foundation::Decimal::fromVariant(e.base);
    const bool anonyme = c.isEmpty(QStringLiteral("eentanonyme")) ? e.etat == 3 : c.integer(QStringLiteral("eentanonyme")) == 1;
    const bool remplacer = !c.isEmpty(QStringLiteral("eentstatus")) && c.integer(QStringLiteral("eentstatus")) == 1;
    const QString chaine = c.text(QStringLiteral("eentchaine"));
    if (!chaine.endsWith(QLatin1String("$$")) && chaine != QLatin1String("$"))
        c.refuse(20884, QStringLiteral("Chaine des notes mal formee"));
    QStringList champs;
    if (chaine != QLatin1String("$"))
        champs = chaine.chopped(2).split(QLatin1Char('$'));
    if (champs.size() % 3 != 0)
        c.refuse(20884, QStringLiteral("Chaine des notes mal formee"));

    const QString sieges = c.table(kSeats);
    QHash<qlonglong, QList<qlonglong>> places;
    QList<qlonglong> toutes;
    QSet<qlonglong> incidents;
    for (const auto& s : c.rows(QStringLiteral("SELECT IEENT_KEY, ETUD_NUMERO, IEENT_ABSENCE FROM %1 WHERE EENT_KEY = ? AND IEENT_VALIDITE <> 'N'").arg(sieges),
                                {eent})) {
        const qlonglong cle = s[0].toLongLong();
        toutes << cle;
        if (s[2].toInt() == 3)
            incidents.insert(cle);
        if (anonyme)
            places[cle] << cle;
        else if (!foundation::isEmptyValue(s[1]))
            places[s[1].toLongLong()] << cle;
    }
    struct Note {
        qlonglong siege;
        int absence;
        std::optional<foundation::Decimal> note;
    };
    QList<Note> notes;
    QHash<qlonglong, int> vus;
    const QString quoi = anonyme ? QStringLiteral("place") : QStringLiteral("etudiant");
    for (int i = 0; i < champs.size(); i += 3) {
        const int item = i / 3 + 1;
        const QString id = champs[i].trimmed(), texte = champs[i + 1].trimmed();
        if (id.isEmpty() && texte.isEmpty() && champs[i + 2].trimmed().isEmpty())
            continue; // an empty line of the file
        bool ok = false;
        const qlonglong cle = id.toLongLong(&ok);
        if (!ok || !places.contains(cle))
            c.refuse(20885, QStringLiteral("Element %1 : %2 inconnu pour cet examen : %3").arg(item).arg(quoi, champs[i]));
        if (vus.contains(cle))
            c.refuse(20887, QStringLiteral("Element %1 : %2 %3 deja note a l'element %4").arg(item).arg(quoi, id).arg(vus.value(cle)));
        vus.insert(cle, item);
        if (!champs[i + 2].trimmed().isEmpty())
            c.refuse(20888, QStringLiteral("Element %1 : une seule note par ligne : %2").arg(item).arg(champs[i + 2]));
        int absence = 0;
        std::optional<foundation::Decimal> note;
        if (texte == QLatin1String("Absent"))
            absence = 1;
        else if (texte == QLatin1String("Justifie"))
            absence = 2;
        else if (!texte.isEmpty()) {
            note = foundation::Decimal::parseUnsigned(texte);
            if (!note || (base && *base < *note))
                c.refuse(20886, QStringLiteral("Element %1 : note invalide : %2").arg(item).arg(texte));
            if (note->rounded(2) != *note)
                c.refuse(20886, QStringLiteral("Element %1 : une note a au plus deux decimales : %2").arg(item).arg(texte));
        } else if (!remplacer) {
            continue; // nothing in the file: the seat keeps its mark
        }
        for (qlonglong s : places.value(cle)) {
            const bool incident = incidents.contains(s);
            if (incident && absence == 0 && !note)
                continue; // the file carries nothing for an incident: it stays
            notes.append({s, incident && absence == 0 ? 3 : absence, note});
        }
    }
    // A chain of no line of marks would clear every mark of the examination (replace) or write
    // nothing and still call the marks recovered.
    if (vus.isEmpty())
        c.refuse(20889, QStringLiteral("Aucune ligne de notes : rien à importer"));
    // Every seat written is as the window loaded it.
    QSet<qlonglong> ecrits;
    if (remplacer)
        for (qlonglong s : toutes)
            if (!incidents.contains(s))
                ecrits.insert(s);
    for (const auto& n : notes)
        ecrits.insert(n.siege);
    avancerVersionsDesSieges(c, ecrits.values());
    if (remplacer)
        for (qlonglong s : toutes)
            if (!incidents.contains(s))
                c.update(kSeats,
                         {{QStringLiteral("ieentNoteDefinitive"), foundation::null()},
                          {QStringLiteral("ieentNoteFormatee"), foundation::null()},
                          {QStringLiteral("ieentAbsence"), 0}},
                         {{QStringLiteral("ieentKey"), s}});
    for (const auto& n : notes)
        c.update(kSeats,
                 {{QStringLiteral("ieentNoteDefinitive"), n.note ? n.note->toVariant() : foundation::null()},
                  {QStringLiteral("ieentNoteFormatee"), n.note ? QVariant(n.note->toString(QLatin1Char(','))) : foundation::null()},
                  {QStringLiteral("ieentAbsence"), n.absence}},
                 {{QStringLiteral("ieentKey"), n.siege}});
    changerEtat(c, eent, 4);
}

} // namespace

void registerEditionsExamensProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsEanonymat"), anonymer);
    r.add(QStringLiteral("pLmdInsEedition"), positionner);
    r.add(QStringLiteral("pLmdUpdIexamenNotes"), recupererNotes);
}

} // namespace orvanel
