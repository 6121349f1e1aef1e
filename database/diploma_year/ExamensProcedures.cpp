// The procedures of the examination headers and their seats that do more than one plain write.
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"
#include "database/core/VerrouPV.h"
#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <QSet>

namespace orvanel {

namespace {

using database::ProcedureContext;

const QString kSeats = QStringLiteral("VrelInscriptionExamen");

// The mark base of an examination, or nothing when it has none; the examination must exist.
std::optional<foundation::Decimal> baseDe(ProcedureContext& c, const QVariant& eentKey)
{
    const auto rows = c.rows(QStringLiteral("SELECT EENT_NOTE_BASE FROM %1 WHERE EENT_KEY = ?").arg(c.table(QStringLiteral("VrelExamenEntete"))),
                             {eentKey});
    if (rows.isEmpty())
        database::noDataFound(QStringLiteral("VREL_EXAMEN_ENTETE"));
    return foundation::Decimal::fromVariant(rows.first().value(0));
}

// The processing state as stored: what the tab loaded may be older than the anonymity, the print
// of labels or the marks read back. The header is changed, and its room booked, only before the
// anonymity or once the marks are back (a room, before the marks only).
void refuserSelonEtatStocke(ProcedureContext& c, const QVariant& eentKey, bool reservation)
{
    const auto rows = c.rows(QStringLiteral("SELECT COALESCE(EENT_TRAITE, 0) FROM %1 WHERE EENT_KEY = ?").arg(c.table(QStringLiteral("VrelExamenEntete"))),
                             {eentKey});
    if (rows.isEmpty())
        database::noDataFound(QStringLiteral("VREL_EXAMEN_ENTETE"));
    const int etat = rows.first().value(0).toInt();
    if (etat == 2)
        c.refuse(20877, QStringLiteral("ANONYMAT DEJA GENERE ! L'examen ne peut plus etre modifie : rechargez-le."));
    if (etat == 3)
        c.refuse(20877, QStringLiteral("ETIQUETTES (ou Feuilles QCM) DEJA EDITEES ! L'examen ne peut plus etre modifie : rechargez-le."));
    if (etat == 4 && reservation)
        c.refuse(20877, QStringLiteral("Les NOTES ont ete RECUPEREES !"));
}

// A mark as typed: digits with an optional decimal part ("," or "."), from 0 to the base. No sign,
// no exponent: what a mark cell may hold and nothing else.
std::optional<foundation::Decimal> noteLue(const QString& texte, const std::optional<foundation::Decimal>& base)
{
    const auto note = foundation::Decimal::parseUnsigned(texte);
    if (!note || (base && *base < *note))
        return std::nullopt;
    return note;
}

// The column keeps two decimals, and each database would cut a third its own way: refused.
void deuxDecimalesAuPlus(ProcedureContext& c, const std::optional<foundation::Decimal>& note, const QString& texte)
{
    if (note && note->rounded(2) != *note)
        c.refuse(20871, QStringLiteral("Une note a au plus deux decimales : %1").arg(texte));
}

QVariant noteStockee(const std::optional<foundation::Decimal>& note) { return note ? note->toVariant() : foundation::null(); }
QVariant noteFormatee(const std::optional<foundation::Decimal>& note) { return note ? QVariant(note->toString(QLatin1Char(','))) : foundation::null(); }

// The students registered to the element in the year and semester parity, exemptions that still
// sit the examination included (the codes the registration pickers list), with or without the
// cumulative registrations (type 1).
QList<QVariantList> etudiantsDeLElement(ProcedureContext& c, bool cumulatifs)
{
    QString union_;
    for (const char* entite : {"VrelInscriptionEc", "VrelInscriptionEcCarte"}) {
        if (!union_.isEmpty())
            union_ += QStringLiteral(" UNION ");
        union_ += QStringLiteral("SELECT r.IDIPL_NUMERO FROM %1 r JOIN %2 p ON p.MREC_KEY = r.MREC_KEY"
                                 " WHERE p.MEC_KEY = ? AND r.FANN_KEY = ? AND (r.IMREC_SEMESTRE IS NULL OR r.IMREC_SEMESTRE = ?)"
                                 " AND COALESCE(r.IMREC_DISPENSE, 0) IN (0, 2, 10, 11)")
                      .arg(c.table(QLatin1String(entite)), c.table(QStringLiteral("VrelMaquetteRepartitionEc")));
    }
    const QVariant mec = c.argument(QStringLiteral("meckey")), annee = c.argument(QStringLiteral("fannkey")),
                   parite = c.argument(QStringLiteral("eentsemestre"));
    return c.rows(QStringLiteral("SELECT i.IDIPL_NUMERO, i.ETUD_NUMERO, i.ADR_NOM, i.ADR_PRENOM FROM %1 i"
                                 " WHERE i.IDIPL_NUMERO IN (%2)%3 ORDER BY i.ADR_NOM, i.ADR_PRENOM, i.IDIPL_NUMERO")
                      .arg(c.table(QStringLiteral("VrelInscriptionEtudiant")), union_,
                           cumulatifs ? QString() : QStringLiteral(" AND COALESCE(i.IDIPL_TYPE_INSCRIPTION, '') <> '1'")),
                  {mec, annee, parite, mec, annee, parite});
}

// Seats the registered students: a student without a seat gets one (at state 3, once the labels
// are printed, a free spare seat with its anonymous code first); a seat whose student is no longer
// registered is set aside ("N") with its mark, and comes back if he is registered again.
void rafraichirSieges(ProcedureContext& c, bool cumulatifs)
{
    const QVariant eent = c.argument(QStringLiteral("eentkey"));
    const auto entete = c.rows(QStringLiteral("SELECT EENT_TRAITE FROM %1 WHERE EENT_KEY = ?").arg(c.table(QStringLiteral("VrelExamenEntete"))), {eent});
    if (entete.isEmpty())
        database::noDataFound(QStringLiteral("VREL_EXAMEN_ENTETE"));
    const int etat = entete.first().value(0).toInt();
    const QString sieges = c.table(kSeats);
    const auto inscrits = etudiantsDeLElement(c, cumulatifs);
    QSet<qlonglong> registered;
    for (const auto& e : inscrits)
        registered.insert(e[0].toLongLong());

    QSet<qlonglong> assis;
    QList<qlonglong> libres;
    for (const auto& s : c.rows(QStringLiteral("SELECT IEENT_KEY, IDIPL_NUMERO, IEENT_VALIDITE FROM %1 WHERE EENT_KEY = ? ORDER BY IEENT_RANG, IEENT_KEY")
                                    .arg(sieges),
                                {eent})) {
        const qlonglong cle = s[0].toLongLong();
        const QString validite = s[2].toString();
        if (foundation::isEmptyValue(s[1])) {
            if (validite == QLatin1String("A"))
                libres << cle;
            continue;
        }
        const qlonglong idipl = s[1].toLongLong();
        const bool inscrit = registered.contains(idipl);
        if (validite == QLatin1String("O") && !inscrit)
            c.update(kSeats, {{QStringLiteral("ieentValidite"), QStringLiteral("N")}}, {{QStringLiteral("ieentKey"), cle}});
        else if (validite == QLatin1String("N") && inscrit && !assis.contains(idipl))
            c.update(kSeats, {{QStringLiteral("ieentValidite"), QStringLiteral("O")}}, {{QStringLiteral("ieentKey"), cle}});
        if (inscrit)
            assis.insert(idipl);
    }
    int rang = c.scalar(QStringLiteral("SELECT COALESCE(MAX(IEENT_RANG), 0) FROM %1 WHERE EENT_KEY = ?").arg(sieges), {eent}).toInt();
    for (const auto& e : inscrits) {
        if (assis.contains(e[0].toLongLong()))
            continue;
        const QVariantMap etudiant = {{QStringLiteral("idiplNumero"), e[0]},
                                      {QStringLiteral("etudNumero"), e[1]},
                                      {QStringLiteral("ieentNom"), e[2]},
                                      {QStringLiteral("ieentPrenom"), e[3]}};
        if (etat == 3 && !libres.isEmpty()) {
            c.update(kSeats, etudiant, {{QStringLiteral("ieentKey"), libres.takeFirst()}});
            continue;
        }
        QVariantMap siege = etudiant;
        siege.insert(QStringLiteral("eentKey"), eent);
        siege.insert(QStringLiteral("ieentValidite"), QStringLiteral("O"));
        siege.insert(QStringLiteral("ieentRang"), ++rang);
        siege.insert(QStringLiteral("ieentAbsence"), 0);
        c.insert(kSeats, siege);
    }
}

} // namespace

void registerExamensProcedures(database::ProcedureRegistry& r)
{
    using database::ProcedureContext;
    // A new examination is valid and not yet anonymous; its key comes back under eentkey.
    r.add(QStringLiteral("pLmdInsEentete"), [](ProcedureContext& c) {
        auto a = [&](const char* n) { return c.argument(QLatin1String(n)); };
        const QVariant key = c.insert(QStringLiteral("VrelExamenEntete"),
                                      {{QStringLiteral("mecKey"), a("meckey")},
                                       {QStringLiteral("eeltCode"), a("eeltcode")},
                                       {QStringLiteral("eentSemestre"), a("eentsemestre")},
                                       {QStringLiteral("persId"), a("persid")},
                                       {QStringLiteral("eentLibelle"), a("eentlibelle")},
                                       {QStringLiteral("eentSession"), a("eentsession")},
                                       {QStringLiteral("eentEpreuve"), a("eentepreuve")},
                                       {QStringLiteral("eentDateDebut"), a("eentdebut")},
                                       {QStringLiteral("eentDateFin"), a("eentfin")},
                                       {QStringLiteral("eentCoefficient"), a("eentcoefficient")},
                                       {QStringLiteral("eentNoteBase"), a("eentbase")},
                                       {QStringLiteral("eentQcm"), a("eentqcm")},
                                       {QStringLiteral("eentPubliable"), a("eentpubliable")},
                                       {QStringLiteral("eentTraite"), 0},
                                       {QStringLiteral("eentValidite"), QStringLiteral("O")},
                                       {QStringLiteral("fannKey"), a("fannkey")}});
        c.setOutput(QStringLiteral("eentkey"), key);
    });
    r.addCheck(QStringLiteral("pLmdUpdEentete"), [](ProcedureContext& c) { refuserSelonEtatStocke(c, c.argument(QStringLiteral("eentkey")), false); });
    // onforce is kept for the callers; the seats, marks included, go with their header. The header
    // as the tab loaded it: once its marks were read back since, the user is asked again about
    // them before they go.
    r.add(QStringLiteral("pLmdDelEentete"), [](ProcedureContext& c) {
        avancerVersionDuPlacement(c, QStringLiteral("VrelExamenEntete"), QStringLiteral("eentVersion"), QStringLiteral("eentKey"), c.argument(QStringLiteral("eentkey")),
                                  20973, QStringLiteral("L'examen « %1 » a été modifié par un autre utilisateur depuis son chargement : rien n'est supprimé. Rechargez-le."),
                                  QStringLiteral("SELECT EENT_LIBELLE FROM %1 WHERE EENT_KEY = ?").arg(c.table(QStringLiteral("VrelExamenEntete"))));
        c.remove(kSeats, {{QStringLiteral("eentKey"), c.argument(QStringLiteral("eentkey"))}});
        if (c.remove(QStringLiteral("VrelExamenEntete"), {{QStringLiteral("eentKey"), c.argument(QStringLiteral("eentkey"))}}) == 0)
            database::noDataFound(QStringLiteral("VREL_EXAMEN_ENTETE"));
    });

    // eentetat ("R") is the callers'; the state of the examination decides.
    r.add(QStringLiteral("pLmdInsIexamen"), [](ProcedureContext& c) { rafraichirSieges(c, false); });
    r.add(QStringLiteral("pLmdInsIexamenPlus"), [](ProcedureContext& c) { rafraichirSieges(c, true); });

    // A spare seat may be given to a student; an empty number keeps the seat's student, so that
    // no mark is left on a seat without one. An absence carries no mark; an incident keeps it.
    r.add(QStringLiteral("pLmdUpdIexamen"), [](ProcedureContext& c) {
        const QVariant cle = c.argument(QStringLiteral("ieentkey"));
        const auto sieges = c.rows(QStringLiteral("SELECT EENT_KEY, IDIPL_NUMERO FROM %1 WHERE IEENT_KEY = ?").arg(c.table(kSeats)), {cle});
        if (sieges.isEmpty())
            database::noDataFound(QStringLiteral("VREL_INSCRIPTION_EXAMEN"));
        const QVariant eent = sieges.first()[0];
        const int absence = c.isEmpty(QStringLiteral("ieentabsence")) ? 0 : int(c.integer(QStringLiteral("ieentabsence")));
        if (absence < 0 || absence > 3)
            c.refuse(20870, QStringLiteral("Code d'absence inconnu : %1").arg(absence));
        std::optional<foundation::Decimal> note;
        if (!c.isEmpty(QStringLiteral("ieentnote")) && absence != 1 && absence != 2) {
            const auto lue = foundation::Decimal::fromVariant(c.argument(QStringLiteral("ieentnote")));
            note = lue ? noteLue(lue->toString(), baseDe(c, eent)) : std::nullopt;
            if (!note)
                c.refuse(20871, QStringLiteral("Note hors bareme"));
            deuxDecimalesAuPlus(c, note, lue->toString(QLatin1Char(',')));
        }
        QVariantMap valeurs = {{QStringLiteral("ieentNoteDefinitive"), noteStockee(note)},
                               {QStringLiteral("ieentNoteFormatee"), noteFormatee(note)},
                               {QStringLiteral("ieentAbsence"), absence}};
        const QVariant idipl = c.argument(QStringLiteral("idiplnumero"));
        if (!foundation::isEmptyValue(idipl) && idipl.toLongLong() != sieges.first()[1].toLongLong()) {
            const auto etudiant = c.rows(QStringLiteral("SELECT ETUD_NUMERO, ADR_NOM, ADR_PRENOM FROM %1 WHERE IDIPL_NUMERO = ?")
                                             .arg(c.table(QStringLiteral("VrelInscriptionEtudiant"))),
                                         {idipl});
            if (etudiant.isEmpty())
                c.refuse(20872, QStringLiteral("Etudiant inconnu"));
            if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EENT_KEY = ? AND IDIPL_NUMERO = ? AND IEENT_VALIDITE <> 'N'").arg(c.table(kSeats)),
                         {eent, idipl})
                    .toInt() > 0)
                c.refuse(20873, QStringLiteral("Cet ETUDIANT a deja une place a cet examen"));
            valeurs.insert(QStringLiteral("idiplNumero"), idipl);
            valeurs.insert(QStringLiteral("etudNumero"), etudiant.first()[0]);
            valeurs.insert(QStringLiteral("ieentNom"), etudiant.first()[1]);
            valeurs.insert(QStringLiteral("ieentPrenom"), etudiant.first()[2]);
        }
        avancerVersionDuSiege(c, cle.toLongLong(), c.integer(QStringLiteral("ieentversion")));
        c.update(kSeats, valeurs, {{QStringLiteral("ieentKey"), cle}});
    });

    // onforce is kept for the callers; the seat goes with its mark.
    r.add(QStringLiteral("pLmdDelIexamen"), [](ProcedureContext& c) {
        if (c.remove(kSeats, {{QStringLiteral("ieentKey"), c.argument(QStringLiteral("ieentkey"))}}) == 0)
            database::noDataFound(QStringLiteral("VREL_INSCRIPTION_EXAMEN"));
    });

    r.add(QStringLiteral("pLmdUpdIexamenSalle"), [](ProcedureContext& c) {
        const QVariant eent = c.argument(QStringLiteral("eentkey"));
        refuserSelonEtatStocke(c, eent, true);
        const QVariant salle = c.argument(QStringLiteral("salnumero"));
        if (foundation::isEmptyValue(salle) ||
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SAL_NUMERO = ?").arg(c.table(QStringLiteral("PalstSalles"))), {salle}).toInt() == 0)
            c.refuse(20874, QStringLiteral("Salle inconnue"));
        // The rooms of the seats go with the header as the tab loaded it: a booking made since by
        // another user is not written over.
        avancerVersionDuPlacement(c, QStringLiteral("VrelExamenEntete"), QStringLiteral("eentVersion"), QStringLiteral("eentKey"), eent, 20973,
                                  QStringLiteral("L'examen « %1 » a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez-le."),
                                  QStringLiteral("SELECT EENT_LIBELLE FROM %1 WHERE EENT_KEY = ?").arg(c.table(QStringLiteral("VrelExamenEntete"))));
        c.exec(QStringLiteral("UPDATE %1 SET SAL_NUMERO = ? WHERE EENT_KEY = ? AND IEENT_VALIDITE <> 'N'").arg(c.table(kSeats)), {salle, eent});
    });

    // Every item is checked before any seat is written: a seat of this examination, a known
    // absence code, and a mark within the base (none with an absence). Typed from the jury
    // minutes, the marks go in only while their lock is still this session's.
    r.add(QStringLiteral("pLmdUpdIexamenSaisie"), [](ProcedureContext& c) {
        verifierVerrouPV(c);
        const QVariant eent = c.argument(QStringLiteral("eentkey"));
        const auto base = baseDe(c, eent);
        const QString chaine = c.text(QStringLiteral("eentchaine"));
        if (!chaine.endsWith(QLatin1Char('$')))
            c.refuse(20875, QStringLiteral("Chaine des notes mal formee"));
        QString corps = chaine.chopped(1);
        QStringList champs;
        if (!corps.isEmpty()) {
            if (!corps.endsWith(QLatin1Char('$')))
                c.refuse(20875, QStringLiteral("Chaine des notes mal formee"));
            champs = corps.chopped(1).split(QLatin1Char('$'));
            if (champs.size() % 3 != 0)
                c.refuse(20875, QStringLiteral("Chaine des notes mal formee"));
        }
        QSet<qlonglong> sieges;
        for (const auto& s : c.rows(QStringLiteral("SELECT IEENT_KEY FROM %1 WHERE EENT_KEY = ? AND IEENT_VALIDITE <> 'N'").arg(c.table(kSeats)), {eent}))
            sieges.insert(s[0].toLongLong());
        struct Ligne {
            qlonglong cle;
            int absence;
            std::optional<foundation::Decimal> note;
        };
        QList<Ligne> lignes;
        for (int i = 0; i < champs.size(); i += 3) {
            bool ok = false;
            const qlonglong cle = champs[i].toLongLong(&ok);
            if (!ok || !sieges.contains(cle))
                c.refuse(20876, QStringLiteral("Place inconnue pour cet examen : %1").arg(champs[i]));
            const int absence = champs[i + 1].toInt(&ok);
            if (!ok || absence < 0 || absence > 3)
                c.refuse(20870, QStringLiteral("Code d'absence inconnu : %1").arg(champs[i + 1]));
            std::optional<foundation::Decimal> note;
            if (absence != 1 && absence != 2 && !champs[i + 2].trimmed().isEmpty()) {
                note = noteLue(champs[i + 2], base);
                if (!note)
                    c.refuse(20871, QStringLiteral("Note hors bareme : %1").arg(champs[i + 2]));
                deuxDecimalesAuPlus(c, note, champs[i + 2]);
            }
            lignes.append({cle, absence, note});
        }
        QList<qlonglong> ecrits;
        for (const auto& l : lignes)
            ecrits << l.cle;
        avancerVersionsDesSieges(c, ecrits);
        for (const auto& l : lignes)
            c.update(kSeats,
                     {{QStringLiteral("ieentNoteDefinitive"), noteStockee(l.note)},
                      {QStringLiteral("ieentNoteFormatee"), noteFormatee(l.note)},
                      {QStringLiteral("ieentAbsence"), l.absence}},
                     {{QStringLiteral("ieentKey"), l.cle}});
    });
}

} // namespace orvanel
