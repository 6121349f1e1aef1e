/*
 * Gives a login its rights on the levels of a diploma for one year. The arguments are read into a
 * request without touching the database, gathering errors instead of stopping at the first. The
 * request is then checked against the database, and the login, its server role, its account and
 * its rights rows are written in one transaction. One table of words and attributes drives the
 * parsing, the values written and the report. Errors and report lines come back in the result,
 * which the command prints and turns into an exit code.
 */
#include "database/core/AccorderDroits.h"
#include "database/core/ReferenceData.h"
#include "database/core/RolesServeur.h"

#include "database/core/CommandeAdministration.h"
#include "database/core/DelaisServeur.h"
#include "foundation/Value.h"

#include <QRegularExpression>

namespace orvanel {

namespace {

const QString kCommande = QStringLiteral("orvanel --grant");

// The rights on a diploma year, by the word the command takes.
const QList<QPair<QString, QString>>& droitsConnus()
{
    // The order here is the order of the rights in messages. Each attribute must exist in
    // VrelDroitDiplome, because the update dereferences its lookup. A right added here is at once
    // covered by "tous", but the usage text lists the words by hand.
    static const QList<QPair<QString, QString>> d = {
        {"maquettes", "ddipMaquettes"}, {"complements", "ddipComplements"}, {"charges", "ddipCharges"},
        {"ipedagogiques", "ddipIpedagogiques"}, {"examens", "ddipExamens"}, {"bilan", "ddipBilan"},
        {"statistiques", "ddipStatistiques"},
    };
    return d;
}

QString motDuDroit(const QString& attribut)
{
    for (const auto& [mot, a] : droitsConnus())
        if (a == attribut)
            return mot;
    return attribut;
}

QString usage()
{
    return QStringLiteral("Usage : orvanel --grant LOGIN --diploma CODE [--level N] [--year AAAA] --rights DROITS "
                          "[--url postgresql://UTILISATEUR@HÔTE/BASE | --url sqlite:FICHIER]\n"
                          "  DROITS : maquettes,complements,charges,ipedagogiques,examens,bilan,statistiques, ou tous, ou aucun");
}

} // namespace

// The request is meant for use only when erreurs is empty: a refused login or diploma code is
// still copied into it.
LectureDemande lireDemandeDroits(const QStringList& args)
{
    LectureDemande l;
    auto erreur = [&](const QString& m) { l.erreurs << m; };
    // "--url" is listed so that it is not refused as unknown; its value plays no part in the
    // request.
    static const QStringList options = {"--grant", "--diploma", "--level", "--year", "--rights", "--url"};
    // Starting at 1 gives each word examined a predecessor, which tells whether it is the value of
    // an option or a stray word.
    for (qsizetype i = 1; i < args.size(); ++i)
        if (args[i].startsWith(QLatin1String("--"))) {
            if (!options.contains(args[i]))
                erreur(QStringLiteral("option inconnue : %1").arg(args[i]));
            else if (args.count(args[i]) > 1 && args.indexOf(args[i]) < i)
                erreur(QStringLiteral("option donnée deux fois : %1").arg(args[i]));
        } else if (!args[i - 1].startsWith(QLatin1String("--"))) {
            // "--grant jean dupont", "--rights bilan, examens": a word no option takes is refused,
            // not dropped.
            erreur(QStringLiteral("mot en trop : %1 (les droits se séparent par des virgules, sans espace)").arg(args[i]));
        }
    // An optional option left out gives an empty string and no error; present with an empty value,
    // it is refused like a required one.
    auto valeur = [&](const char* option, bool requise) -> QString {
        const QString o = QLatin1String(option);
        const QString v = argumentApres(args, o);
        if (v.isEmpty() && (requise || args.contains(o)))
            erreur(QStringLiteral("%1 sans valeur").arg(o));
        return v;
    };

    // A login is stored and later typed in the login panel: a plain name only.
    static const QRegularExpression simple(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,49}$"));
    // Lowered before the test because the pattern takes small letters only: BILAN01 is accepted
    // and kept as bilan01.
    const QString login = valeur("--grant", true).toLower();
    // The server keeps names starting with "pg_" for its own roles.
    if (!login.isEmpty() && (!simple.match(login).hasMatch() || login.startsWith(QLatin1String("pg_"))))
        erreur(QStringLiteral("login non valable : %1").arg(login));
    l.demande.login = login;

    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9._-]{1,8}$"));
    const QString diplome = valeur("--diploma", true);
    if (!diplome.isEmpty() && !code.match(diplome).hasMatch())
        erreur(QStringLiteral("code de diplôme non valable : %1").arg(diplome));
    // Put in capitals because accorderDroits compares it with UPPER(FDIP_CODE).
    l.demande.diplome = diplome.toUpper();

    static const QRegularExpression niveau(QStringLiteral("^[0-9]{1,2}$"));
    const QString n = valeur("--level", false);
    // Left out, the level stays unset, which accorderDroits takes as all levels. "07" is read as
    // 7, while "0" and "00" are refused.
    if (!n.isEmpty()) {
        if (!niveau.match(n).hasMatch() || n.toInt() == 0)
            erreur(QStringLiteral("niveau non valable : %1").arg(n));
        else
            l.demande.niveau = n.toInt();
    }
    static const QRegularExpression annee(QStringLiteral("^[0-9]{4}$"));
    const QString a = valeur("--year", false);
    if (!a.isEmpty()) {
        if (!annee.match(a).hasMatch())
            erreur(QStringLiteral("année non valable : %1").arg(a));
        else
            l.demande.annee = a.toInt();
    }

    const QString liste = valeur("--rights", true);
    for (const QString& brut : liste.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString mot = brut.trimmed().toLower();
        // The attribute's own name is taken too: ddipBilan is lowered to ddipbilan, then cut to
        // bilan.
        if (mot.startsWith(QLatin1String("ddip")))
            mot = mot.mid(4);
        if (mot == QLatin1String("tous")) {
            for (const auto& d : droitsConnus())
                if (!l.demande.droits.contains(d.second))
                    l.demande.droits << d.second;
            continue;
        }
        // "aucun" adds nothing but cancels nothing either: alone it leaves the list empty, so the
        // rights are all written as N, while "aucun,bilan" still grants bilan.
        if (mot == QLatin1String("aucun"))
            continue;
        bool connu = false;
        for (const auto& d : droitsConnus())
            if (d.first == mot) {
                connu = true;
                if (!l.demande.droits.contains(d.second))
                    l.demande.droits << d.second;
            }
        if (!connu)
            erreur(QStringLiteral("droit inconnu : %1").arg(brut.trimmed()));
    }
    // A value such as "," holds no word and would otherwise pass for "aucun", withdrawing the
    // rights without being asked to.
    if (!liste.isEmpty() && liste.split(QLatin1Char(','), Qt::SkipEmptyParts).isEmpty())
        erreur(QStringLiteral("--rights sans droit"));
    return l;
}

// Checks come first and return their errors before the transaction opens. A DatabaseError during
// the checks goes out to the caller; one raised during the writes is rolled back and returned as
// an error of the result.
BilanDroits accorderDroits(database::Database& db, const DemandeDroits& d)
{
    BilanDroits b;
    auto table = [&](const char* entite) { return db.tableFor(QLatin1String(entite)); };

    QVariant annee;
    if (d.annee) {
        if (db.rows(QStringLiteral("SELECT 1 FROM %1 WHERE FANN_KEY = ?").arg(table("VrelFormationAnnee")), {*d.annee}).isEmpty())
            b.erreurs << QStringLiteral("année inconnue : %1").arg(*d.annee);
        else
            annee = *d.annee;
    } else {
        annee = anneeCouranteSeule(db);
        if (!annee.isValid())
            b.erreurs << QStringLiteral("la base n'a pas une année courante, et une seule : donnez --year");
    }
    const auto diplomes = db.rows(QStringLiteral("SELECT FDIP_CODE FROM %1 WHERE UPPER(FDIP_CODE) = ?").arg(table("VrelFormationDiplome")), {d.diplome});
    if (diplomes.isEmpty())
        b.erreurs << QStringLiteral("diplôme inconnu : %1").arg(d.diplome);
    // Year and diploma are both checked before leaving, so one run shows both errors. Below this
    // line the year is set and diplomes has a first row.
    if (!b.erreurs.isEmpty())
        return b;
    const QVariant fdipCode = diplomes.first().value(0);

    const auto habilitations = db.rows(QStringLiteral("SELECT h.FHAB_KEY, h.FHAB_NIVEAU, s.FSPN_LIBELLE FROM %1 h JOIN %2 s ON s.FSPN_KEY = h.FSPN_KEY "
                                                      "WHERE s.FDIP_CODE = ? AND h.FANN_KEY = ? ORDER BY h.FHAB_NIVEAU, s.FSPN_KEY")
                                           .arg(table("VrelFormationHabilitation"), table("VrelFormationSpecialisation")),
                                       {fdipCode, annee});
    QList<QVariantList> visees;
    QStringList niveaux;
    // Levels are noted from all the rows, wanted or not, so that a refusal can name those that are
    // open. A level with two specialities has two rows: it is listed once, but both rows receive
    // the rights.
    for (const auto& h : habilitations) {
        if (!niveaux.contains(h[1].toString()))
            niveaux << h[1].toString();
        if (!d.niveau || h[1].toInt() == *d.niveau)
            visees << h;
    }
    if (habilitations.isEmpty()) {
        b.erreurs << QStringLiteral("le diplôme %1 n'est pas ouvert en %2").arg(d.diplome, annee.toString());
        return b;
    }
    if (visees.isEmpty()) {
        // Reached only when a level was asked for, since without one each row is kept; the
        // fallback 0 is never shown.
        b.erreurs << QStringLiteral("le diplôme %1 n'a pas de niveau %2 en %3 (niveaux : %4)")
                         .arg(d.diplome)
                         .arg(d.niveau.value_or(0))
                         .arg(annee.toString(), niveaux.join(QLatin1String(", ")));
        return b;
    }
    const auto logins = db.rows(QStringLiteral("SELECT DLOG_KEY, DLOG_VALIDE FROM %1 WHERE DLOG_LOGIN = ?").arg(table("VrelDroitLogin")), {d.login});
    // Rights hang on DLOG_KEY, so two rows for one login leave no single key to attach them to.
    if (logins.size() > 1) {
        b.erreurs << QStringLiteral("le login %1 a plusieurs lignes dans les droits").arg(d.login);
        return b;
    }

    QStringList accordes;
    // Going through the known rights instead of the request fixes the order: "bilan,examens" is
    // reported as "examens, bilan".
    for (const auto& [mot, attribut] : droitsConnus())
        if (d.droits.contains(attribut))
            accordes << mot;
    const QString texteDroits = accordes.isEmpty() ? QStringLiteral("aucun droit") : accordes.join(QLatin1String(", "));
    db.beginTransaction();
    try {
        QVariant dlogKey;
        if (logins.isEmpty()) {
            dlogKey = db.insertRow(QStringLiteral("VrelDroitLogin"), {{QStringLiteral("dlogLogin"), d.login}, {QStringLiteral("dlogValide"), QStringLiteral("O")}});
            b.loginCree = true;
            b.lignes << QStringLiteral("Login %1 créé.").arg(d.login);
        } else {
            dlogKey = logins.first().value(0);
            // Anything but O, null included, is set back to O: a grant revives a disabled login,
            // even a grant of "aucun".
            if (logins.first().value(1).toString() != QLatin1String("O")) {
                db.exec(QStringLiteral("UPDATE %1 SET DLOG_VALIDE = 'O' WHERE DLOG_KEY = ?").arg(table("VrelDroitLogin")), {dlogKey});
                b.lignes << QStringLiteral("Login %1 de nouveau valide.").arg(d.login);
            }
        }
        // On a shared database the login is a role of the server, made in the same transaction.
        if (db.dialect() == orm::SqlDialect::PostgreSQL) {
            // Must be read before the role is made; afterwards it would be found in both cases and
            // the reminder about the password would be lost.
            const bool existait = !db.rows(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {d.login}).isEmpty();
            creerLoginServeur(db, d.login);
            // Every session of the login, the program's or psql's, waits and runs within the limits.
            reglerDelaisServeur(db, d.login);
            if (!existait)
                b.lignes << QStringLiteral("Rôle %1 créé sur le serveur : donnez-lui un mot de passe avec orvanel --set-password %1.").arg(d.login);
        }
        // The account the authentication service checks the password of.
        if (db.rows(QStringLiteral("SELECT 1 FROM %1 WHERE CPT_LOGIN = ?").arg(table("PalstCompte")), {d.login}).isEmpty()) {
            db.insertRow(QStringLiteral("PalstCompte"), {{QStringLiteral("cptLogin"), d.login}});
            b.lignes << QStringLiteral("Compte %1 créé : donnez-lui un mot de passe avec orvanel --set-password %1.").arg(d.login);
        }
        const QString tDroits = table("VrelDroitDiplome");
        for (const auto& h : visees) {
            QVariantMap valeurs;
            // Each known right gets a value, A when asked for and N otherwise, so a grant replaces
            // the row's rights and does not add to them: after "examens", a run with "bilan"
            // leaves bilan as the only A.
            for (const auto& droit : droitsConnus())
                valeurs.insert(droit.second, d.droits.contains(droit.second) ? QStringLiteral("A") : QStringLiteral("N"));
            const auto existant = db.rows(QStringLiteral("SELECT DDIP_KEY FROM %1 WHERE DLOG_KEY = ? AND FHAB_KEY = ?").arg(tDroits), {dlogKey, h[0]});
            if (existant.isEmpty()) {
                valeurs.insert(QStringLiteral("dlogKey"), dlogKey);
                valeurs.insert(QStringLiteral("fannKey"), annee);
                valeurs.insert(QStringLiteral("fhabKey"), h[0]);
                db.insertRow(QStringLiteral("VrelDroitDiplome"), valeurs);
                ++b.accordes;
            } else {
                QStringList affectations;
                QVariantList binds;
                const orm::Entity& entite = db.model().entityOrThrow(QStringLiteral("VrelDroitDiplome"));
                // Columns and binds grow in the same pass, so each question mark meets its own
                // value; the row's key must be appended last, for the WHERE.
                for (auto it = valeurs.begin(); it != valeurs.end(); ++it) {
                    affectations << entite.attribute(it.key())->column + QLatin1String(" = ?");
                    binds << it.value();
                }
                db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE DDIP_KEY = ?").arg(tDroits, affectations.join(QLatin1String(", "))),
                        binds << existant.first().value(0));
                ++b.modifies;
            }
            // The speciality in parentheses, when it has a name.
            const QString specialite = foundation::displayText(h[2]).trimmed();
            b.lignes << QStringLiteral("%1 niveau %2%3 en %4 : %5.")
                            .arg(fdipCode.toString(), h[1].toString(), specialite.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(specialite),
                                 annee.toString(), texteDroits);
        }
        // Called before the commit, so a DatabaseError raised here undoes the rights as well.
        auditerCommande(db, kCommande, QStringLiteral("DROITS"), QStringLiteral("VREL_DROIT_DIPLOME"),
                        QStringLiteral("%1 %2 %3 : %4").arg(d.login, fdipCode.toString(), d.niveau ? QString::number(*d.niveau) : QStringLiteral("tous niveaux"),
                                                             texteDroits));
        db.commitTransaction();
    } catch (const database::DatabaseError& e) {
        db.rollbackTransaction();
        b.erreurs << texteDeLEchec(e.text());
        // The lines and counts describe writes that the rollback has just undone, so they are
        // emptied and only the error is left to report.
        b.lignes.clear();
        b.loginCree = false;
        b.accordes = b.modifies = 0;
    }
    return b;
}

// Reads the arguments itself, so it can be called directly with an open database. Errors in the
// arguments, the checks or the writes all print the same way and return 1; success returns 0.
int runGrant(const QStringList& args, QTextStream& messages, database::Database& db)
{
    const LectureDemande l = lireDemandeDroits(args);
    BilanDroits b;
    b.erreurs = l.erreurs;
    if (b.erreurs.isEmpty()) {
        // Catches what accorderDroits lets out, such as a query failing before its transaction
        // starts.
        try {
            b = accorderDroits(db, l.demande);
        } catch (const database::DatabaseError& e) {
            b.erreurs << texteDeLEchec(e.text());
        }
    }
    if (!b.erreurs.isEmpty()) {
        for (const QString& e : b.erreurs)
            messages << e << Qt::endl;
        messages << QStringLiteral("Rien n'est écrit.") << Qt::endl;
        return 1;
    }
    for (const QString& ligne : b.lignes)
        messages << ligne << Qt::endl;
    // A row already there counts as modified even when its rights come out the same.
    messages << QStringLiteral("Droits de %1 : %2 année(s) de diplôme accordée(s), %3 modifiée(s).").arg(l.demande.login).arg(b.accordes).arg(b.modifies)
             << Qt::endl;
    return 0;
}

// Reads the arguments before opening the database, so a badly written command returns 2 with the
// usage and needs no connection. A database that does not open returns 1.
int runGrant(const QStringList& args, QTextStream& messages)
{
    const LectureDemande l = lireDemandeDroits(args);
    if (!l.erreurs.isEmpty()) {
        for (const QString& e : l.erreurs)
            messages << e << Qt::endl;
        messages << usage() << Qt::endl;
        return 2;
    }
    const auto db = ouvrirBaseAdministration(args, messages);
    if (!db)
        return 1;
    return runGrant(args, messages, *db);
}

} // namespace orvanel
