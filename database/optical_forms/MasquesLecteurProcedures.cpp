// The registration-wish masks: their headers and the meaning of each marked value of a zone.
#include "database/core/SauvegardesPartagees.h"
#include "database/core/DroitsAnnee.h"
#include "database/core/Schema.h"

#include "access/SqlBuilder.h"
#include "foundation/Value.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace orvanel {

namespace {

using database::ProcedureContext;

// Bounds the zone both when a meaning is assigned and when a sheet is loaded, so the two accept
// the same zones.
constexpr int kZones = 60;

bool vide(const QVariant& v) { return foundation::isEmptyValue(v); }

// Two semesters make a level: 1 and 2 give 1, 3 and 4 give 2. Semester 0 gives level 0, so callers
// that take the semester from outside must test it first.
int niveauDuSemestre(const QVariant& semestre) { return (semestre.toInt() + 1) / 2; }

// What a mask of that semester's own guards answer, as the call runs.
void verifierDroit(ProcedureContext& c, const QVariant& fspn, const QVariant& annee, const QVariant& semestre)
{
    verifierEcriture(c, QStringLiteral("VrelMasqueEntete"),
                     {{QStringLiteral("fspnKey"), fspn}, {QStringLiteral("fannKey"), annee}, {QStringLiteral("msemOrdre"), semestre}});
}

// The valid mask of the key, on a diploma year whose right the login holds; refused when it is
// absent or deleted.
void masqueValide(ProcedureContext& c, const QVariant& cle)
{
    // An empty, zero or negative key skips the query and ends in the same refusal as a key that is
    // not found.
    const auto r = vide(cle) || cle.toLongLong() <= 0
                       ? QList<QVariantList>{}
                       : c.rows(QStringLiteral("SELECT FSPN_KEY, FANN_KEY, MSEM_ORDRE FROM %1 WHERE MENT_KEY = ? AND MENT_VALIDITE = 'O'")
                                    .arg(c.table("VrelMasqueEntete")),
                                {cle});
    // The call must end here: the next statement reads the first row, which an empty list does not
    // have.
    if (r.isEmpty())
        c.refuse(20620, QStringLiteral("Masque inconnu"));
    // The right is checked on the diploma, year and semester stored with the mask, not on what the
    // caller says they are.
    verifierDroit(c, r.first().value(0), r.first().value(1), r.first().value(2));
}

// Trimming serves only to detect a blank label. The length is measured on the text as given, outer
// spaces included: 200 characters pass, 201 do not.
void libelleRequis(ProcedureContext& c)
{
    const QString libelle = c.text(QStringLiteral("mentlibelle"));
    if (libelle.trimmed().isEmpty())
        c.refuse(20621, QStringLiteral("Libelle du masque obligatoire"));
    if (libelle.size() > 200)
        c.refuse(20629, QStringLiteral("Libelle du masque trop long (200 caracteres au plus)"));
}

void insMentete(ProcedureContext& c)
{
    const QVariant fspn = c.argument(QStringLiteral("fspnkey"));
    const QVariant annee = c.argument(QStringLiteral("fannkey"));
    const QVariant semestre = c.argument(QStringLiteral("msemordre"));
    libelleRequis(c);
    if (vide(fspn) || vide(annee) || vide(semestre))
        c.refuse(20622, QStringLiteral("Formation, annee ou semestre manquant"));
    // The semester must be one of a level of the diploma year.
    const int niveau = niveauDuSemestre(semestre);
    // The test on the semester comes first, so a zero, negative or unreadable one is refused
    // without a query. Semester 4 needs a row for level 2 of this diploma and year.
    if (semestre.toInt() < 1
        || c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FSPN_KEY = ? AND FANN_KEY = ? AND FHAB_NIVEAU = ?").arg(c.table("VrelFormationHabilitation")),
                    {fspn, annee, niveau})
                   .toLongLong()
               == 0)
        c.refuse(20623, QStringLiteral("Semestre inconnu pour cette formation"));
    verifierDroit(c, fspn, annee, semestre);
    // Written as valid ("O") from the start, since masqueValide finds no other mask.
    const QVariant cle = c.insert(QStringLiteral("VrelMasqueEntete"), {{QStringLiteral("fannKey"), annee},
                                                                       {QStringLiteral("fspnKey"), fspn},
                                                                       {QStringLiteral("msemOrdre"), semestre},
                                                                       {QStringLiteral("mentLibelle"), c.argument(QStringLiteral("mentlibelle"))},
                                                                       {QStringLiteral("mentDate"), c.argument(QStringLiteral("mentdate"))},
                                                                       {QStringLiteral("persId"), c.argument(QStringLiteral("persid"))},
                                                                       {QStringLiteral("mentValidite"), QStringLiteral("O")}});
    c.setOutput(QStringLiteral("mentkey"), cle);
}

// The mask and its right, then the label, then the version: the header is written once the three
// have passed. Diploma, year and semester are not among the values updated, so the right just
// checked still fits the mask afterwards.
void updMentete(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("mentkey"));
    masqueValide(c, cle);
    libelleRequis(c);
    // The header as its panel loaded it: what another user saved since is not written over.
    avancerVersionDuPlacement(c, QStringLiteral("VrelMasqueEntete"), QStringLiteral("mentVersion"), QStringLiteral("mentKey"), cle, 20987,
                              QStringLiteral("Le masque %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                             "Rechargez puis enregistrez de nouveau."),
                              QStringLiteral("SELECT MENT_LIBELLE FROM %1 WHERE MENT_KEY = ?").arg(c.table("VrelMasqueEntete")));
    c.update(QStringLiteral("VrelMasqueEntete"),
             {{QStringLiteral("mentLibelle"), c.argument(QStringLiteral("mentlibelle"))},
              {QStringLiteral("mentDate"), c.argument(QStringLiteral("mentdate"))},
              {QStringLiteral("persId"), c.argument(QStringLiteral("persid"))}},
             {{QStringLiteral("mentKey"), cle}});
}

// The mask stays, out of the lists: its printed sheets and import messages still name it.
void delMentete(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("mentkey"));
    masqueValide(c, cle);
    // Once this is written masqueValide no longer finds the mask, so a second deletion, a change
    // or a load is refused as for an unknown mask.
    c.update(QStringLiteral("VrelMasqueEntete"), {{QStringLiteral("mentValidite"), QStringLiteral("N")}}, {{QStringLiteral("mentKey"), cle}});
}

// Assigns a meaning to one marked value of one zone, or withdraws it when "etat" is 0.
// chargerVoeux later looks these rows up by zone and marked value to turn a mark into a track or
// an element.
void updMmatrice(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("mentkey"));
    masqueValide(c, cle);
    const qlonglong zone = c.integer(QStringLiteral("mmatligne"));
    const qlonglong valeurMarque = c.integer(QStringLiteral("mmatcolonne"));
    const qlonglong sens = c.integer(QStringLiteral("mmatvaleur"));
    const QString type = c.text(QStringLiteral("mmattype"));
    if (zone < 1 || zone > kZones)
        c.refuse(20624, QStringLiteral("Zone hors de la fiche : %1").arg(zone));
    // Zero cannot be assigned here, so a mark "0" finds no meaning through a row written by this
    // procedure.
    if (valeurMarque <= 0)
        c.refuse(20625, QStringLiteral("Pas de valeur choisie pour la zone"));
    // chargerVoeux registers from these two types alone: "PA" stands for a track, "EC" for an
    // element, and the value is the key of the one meant.
    if ((type != QLatin1String("PA") && type != QLatin1String("EC")) || sens <= 0)
        c.refuse(20626, QStringLiteral("Colonne interdite"));
    const QString table = c.table("VrelMasqueMatrice");
    const QVariantList ligne{cle, zone, valeurMarque};
    if (c.integer(QStringLiteral("etat")) == 0) {
        // The meaning and its type are part of the match. If the value was given another meaning
        // in between, nothing is deleted and the call is refused, rather than removing an
        // assignment the caller did not name.
        if (c.exec(QStringLiteral("DELETE FROM %1 WHERE MENT_KEY = ? AND MMAT_LIGNE = ? AND MMAT_COLONNE = ? AND MMAT_VALEUR = ? AND MMAT_TYPE = ?").arg(table),
                   {cle, zone, valeurMarque, sens, type})
            == 0)
            c.refuse(20627, QStringLiteral("Affectation inconnue"));
        return;
    }
    // One meaning per marked value of a zone: the reader's mark must lead to one wish.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MENT_KEY = ? AND MMAT_LIGNE = ? AND MMAT_COLONNE = ?").arg(table), ligne).toLongLong() > 0)
        c.refuse(20628, QStringLiteral("La valeur %1 de la zone %2 est deja affectee").arg(valeurMarque).arg(zone));
    // The count above keeps zone and value unique within the mask; to change a meaning, the old
    // one is withdrawn first and the new one added by a second call.
    c.insert(QStringLiteral("VrelMasqueMatrice"), {{QStringLiteral("mentKey"), cle},
                                                  {QStringLiteral("mmatLigne"), zone},
                                                  {QStringLiteral("mmatColonne"), valeurMarque},
                                                  {QStringLiteral("mmatValeur"), sens},
                                                  {QStringLiteral("mmatType"), type}});
}

// ---- The reader's sheets loaded against a mask ---------------------------------------------

struct Voeu {
    qlonglong etudiant = 0; // the number of the sheet's code
    int zone = 0;
    QChar marque;
    // Pads to six digits as on the sheet: 123 reads "000123". A longer number is kept whole.
    QString numero() const { return QStringLiteral("%1").arg(etudiant, 6, 10, QLatin1Char('0')); }
};

// Ten digits are at most 9999999999, well within the 64 bits in which the number is built.
constexpr int kChiffresEtudiant = 10;

// "etudiant$zone$marque$...$": anything else is refused whole, before any write.
QList<Voeu> lireChaine(ProcedureContext& c)
{
    const QString chaine = c.text(QStringLiteral("mrcpchaine"));
    const auto refuser = [&] { c.refuse(20640, QStringLiteral("Chaine de lecture mal formee")); };
    const auto chiffre = [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); };
    // Also refuses an empty text, so there is a last character to cut off below.
    if (!chaine.endsWith(QLatin1Char('$')))
        refuser();
    // Each wish ends with its own "$" and the chain adds one more, which is dropped here.
    // "000123$4$2$$" leaves the eleven characters "000123$4$2$", one wish. A lone "$" leaves
    // nothing and gives an empty list, not a refusal.
    const QStringView corps = QStringView(chaine).chopped(1);
    QList<Voeu> voeux;
    // A usual wish such as "000123$12$3$" takes 12 characters. This is only a size hint: the list
    // grows if the wishes are shorter.
    voeux.reserve(corps.size() / 12);
    qsizetype i = 0;
    while (i < corps.size()) {
        // The student's number as the sheet prints it ("%06d": 1 to 10 digits) "$", a zone of 1 or
        // 2 digits without leading zero "$", one character "$".
        Voeu v;
        // A missing "$" gives -1 and an empty number gives i itself; the first comparison catches
        // both.
        const qsizetype finEtudiant = corps.indexOf(QLatin1Char('$'), i);
        if (finEtudiant <= i || finEtudiant - i > kChiffresEtudiant)
            refuser();
        // Digits are tested one by one against 0 to 9, so a sign, a space or a digit of another
        // script is refused.
        for (qsizetype k = i; k < finEtudiant; ++k) {
            if (!chiffre(corps.at(k)))
                refuser();
            v.etudiant = v.etudiant * 10 + corps.at(k).digitValue();
        }
        i = finEtudiant + 1;
        const qsizetype finZone = corps.indexOf(QLatin1Char('$'), i);
        // The leading zero test refuses "0" as well as "04", so a zone read here is at least 1;
        // the upper bound is tested once the number is built.
        if (finZone < 0 || finZone == i || finZone - i > 2 || corps.at(i) == QLatin1Char('0'))
            refuser();
        for (qsizetype k = i; k < finZone; ++k) {
            if (!chiffre(corps.at(k)))
                refuser();
            v.zone = v.zone * 10 + corps.at(k).digitValue();
        }
        i = finZone + 1;
        // The length is tested before the character is read. The mark must be a single UTF-16 unit
        // followed by "$": in "000123$4$2$" it stands at 9 and its "$" at 10.
        if (v.zone > kZones || i + 1 >= corps.size() || corps.at(i + 1) != QLatin1Char('$'))
            refuser();
        v.marque = corps.at(i);
        // A "$" would be confused with the separator, and control characters are kept out of the
        // wishes and messages.
        if (v.marque == QLatin1Char('_') || v.marque == QLatin1Char('$') || v.marque.unicode() < 0x20)
            refuser();
        // Steps over the mark and its "$" to the next student's number. In the example i becomes
        // 11, the length, and the loop ends.
        i += 2;
        voeux.append(v);
    }
    return voeux;
}

// How far a load goes. Voeux stops once the wishes are stored; Inscriptions goes on to register
// the tracks of the mask's semester, then the elements; Parcours registers the tracks in that
// semester and the next, without the elements.
enum class Cible { Voeux, Inscriptions, Parcours };

// A text as a JSON string: the marks are whatever the reader wrote.
QString texteJson(QStringView t)
{
    QString r = QStringLiteral("\"");
    for (const QChar ch : t) {
        // Inside a JSON string a bare quote would end the text and a bare backslash would start an
        // escape, so both get a backslash before them. Left as they are, one such mark would make
        // the whole array unreadable.
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            r += QLatin1Char('\\') + QString(ch);
        else if (ch.unicode() < 0x20)
            r += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
        else
            r += ch;
    }
    return r + QLatin1Char('"');
}

// Runs another registered procedure from within this one, on the same database and with its own
// arguments. It takes both the model's description and the registered function; if either is
// missing the caller's context refuses.
void appeler(ProcedureContext& c, const QString& procedure, const QVariantMap& arguments)
{
    const orm::Procedure* p = c.model().procedure(procedure);
    const database::ProcedureFunction* f = standardProcedures().find(procedure);
    if (!p || !f)
        c.refuse(20730, QStringLiteral("Procedure introuvable : %1").arg(procedure));
    ProcedureContext appel(c.database(), *p, arguments);
    // The object needs a name: it must live until the end of the function to cover the call below,
    // where a temporary would be gone at once.
    const Imbrication imbrique(Imbrication::Appel);
    (*f)(appel);
}

// Loads a chain of sheets against a mask. The chain is parsed whole, the students and meanings are
// read into tables, the wishes are sorted out and stored in bulk, and then, depending on the
// target, tracks and elements are registered through their own procedures. A problem with one wish
// leaves a message on the mask and the load goes on; a refusal ends the call.
void chargerVoeux(ProcedureContext& c, Cible cible)
{
    const QVariant cle = c.argument(QStringLiteral("mentkey"));
    masqueValide(c, cle);
    const QList<Voeu> voeux = lireChaine(c);
    // masqueValide has just found this mask, so there is a first row to take.
    const QVariantList m = c.rows(QStringLiteral("SELECT FSPN_KEY, FANN_KEY, MSEM_ORDRE FROM %1 WHERE MENT_KEY = ?").arg(c.table("VrelMasqueEntete")), {cle}).first();
    const QVariant fspn = m.value(0), annee = m.value(1);
    const int semestre = m.value(2).toInt();

    // Everything is read before the first write: once a statement has failed, PostgreSQL reads nothing more.
    struct Etudiant {
        QVariant idipl, nom, prenom;
    };
    // Registrations of the mask's diploma year, by student number, at the level of its semester: a
    // mask of semester 3 knows the students of level 2 only. Any other number counts as not
    // registered.
    QHash<qlonglong, Etudiant> inscrits;
    for (const QVariantList& r : c.rows(QStringLiteral("SELECT ETUD_NUMERO, IDIPL_NUMERO, ADR_NOM, ADR_PRENOM FROM %1 "
                                                       "WHERE FANN_KEY = ? AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = ?")
                                            .arg(c.table("VrelInscriptionEtudiant")),
                                        {annee, fspn, niveauDuSemestre(semestre)}))
        inscrits.insert(r.value(0).toLongLong(), Etudiant{r.value(1), r.value(2), r.value(3)});
    // From (zone, marked value) to (type, key of what is meant). updMmatrice refuses a second
    // meaning for the same pair, so one entry per pair is enough.
    QHash<QPair<int, int>, QPair<QString, QVariant>> sens;
    for (const QVariantList& r : c.rows(QStringLiteral("SELECT MMAT_LIGNE, MMAT_COLONNE, MMAT_TYPE, MMAT_VALEUR FROM %1 WHERE MENT_KEY = ?")
                                            .arg(c.table("VrelMasqueMatrice")),
                                        {cle}))
        sens.insert({r.value(0).toInt(), r.value(1).toInt()}, {r.value(2).toString(), r.value(3)});

    const QDateTime maintenant = QDateTime::currentDateTime();
    // Records a problem against the sheet's number and zone. The student's names stay null when no
    // registration is passed.
    const auto message = [&](const Voeu& v, const Etudiant* e, const QString& texte) {
        c.insert(QStringLiteral("VrelMasqueInformation"), {{QStringLiteral("mentKey"), cle},
                                                          {QStringLiteral("etudNumero"), v.etudiant},
                                                          {QStringLiteral("adrNom"), e ? e->nom : QVariant()},
                                                          {QStringLiteral("adrPrenom"), e ? e->prenom : QVariant()},
                                                          {QStringLiteral("merrLigne"), v.zone},
                                                          {QStringLiteral("merrMessage"), texte},
                                                          {QStringLiteral("merrDate"), maintenant}});
    };

    // A student's sheet read again replaces his earlier wishes on the mask.
    QList<qlonglong> remplaces;
    // The first holds the students already listed for replacement, the second the wishes already
    // taken, so that neither a registration nor a wish is listed twice.
    QSet<qlonglong> vus, doublons;
    // The rows as JSON text, one array per wish: [idipl, etudiant, zone, marque, type, valeur].
    QString json = QStringLiteral("[");
    json.reserve(voeux.size() * 32 + 2);
    // Counts the rows put in the text; it also tells whether a comma is due before the next one
    // and whether there is anything to insert.
    int lignes = 0;
    // The pointers aim into "voeux", which is const and outlives both lists. Changing that list
    // after this point would leave them dangling.
    QList<QPair<const Voeu*, QVariant>> parcours, elements; // wish, and the placement it stands for
    for (const Voeu& v : voeux) {
        const qlonglong numero = v.etudiant;
        // Without a registration there is nothing to attach the wish to: it leaves a message and
        // is not stored. Such a student's earlier wishes are not touched either.
        const auto e = inscrits.constFind(numero);
        if (e == inscrits.constEnd()) {
            message(v, nullptr, QStringLiteral("Etudiant non inscrit dans cette formation : %1").arg(v.numero()));
            continue;
        }
        const qlonglong idipl = e->idipl.toLongLong();
        // Listed at the first wish, whatever its mark means: a sheet whose marks all lack a
        // meaning still replaces the earlier one.
        if (!vus.contains(numero)) {
            vus.insert(numero);
            remplaces << idipl;
        }
        // Packs registration, zone and mark into one number without overlap, as a zone is at most
        // 60 (under 64) and a mark is under 65536. Registration 5, zone 4, mark "2" (code 50)
        // gives (5 * 64 + 4) * 65536 + 50 = 21233714. Two different marks in one zone give two
        // numbers, and both are kept.
        const qlonglong doublon = (idipl * 64 + v.zone) * 65536 + v.marque.unicode();
        if (doublons.contains(doublon))
            continue;
        doublons.insert(doublon);
        // Only the digits 0 to 9 are values of a zone: "²" or another script's digit is a mark of no meaning.
        const int valeur = v.marque >= QLatin1Char('0') && v.marque <= QLatin1Char('9') ? v.marque.unicode() - '0' : -1;
        const auto s = sens.constFind({v.zone, valeur});
        const bool affecte = s != sens.constEnd();
        // The message does not drop the wish: it is still stored below, with a null type and
        // value.
        if (!affecte)
            message(v, &*e, QStringLiteral("Zone %1 : la marque %2 n'est affectee a rien").arg(v.zone).arg(v.marque));
        json += lignes++ ? QLatin1String(",[") : QLatin1String("[");
        json += QString::number(idipl);
        json += QLatin1Char(',');
        json += QString::number(numero);
        json += QLatin1Char(',');
        json += QString::number(v.zone);
        json += QLatin1Char(',');
        json += texteJson(QStringView(&v.marque, 1));
        json += QLatin1Char(',');
        // Registration 5, student 123, zone 4, mark "2" meaning track 17 gives
        // [5,123,4,"2","PA",17]. The insert further down reads these six by position, so the order
        // here must match it.
        if (affecte) {
            json += texteJson(s->first);
            json += QLatin1Char(',');
            json += QString::number(s->second.toLongLong());
        } else {
            json += QLatin1String("null,null");
        }
        json += QLatin1Char(']');
        if (affecte && s->first == QLatin1String("PA"))
            parcours.append({&v, s->second});
        else if (affecte && s->first == QLatin1String("EC"))
            elements.append({&v, s->second});
    }
    json += QLatin1Char(']');
    // A sheet that names two tracks of the semester, in one zone or in two, registers the student
    // in neither: which one was meant is for the student to say, and the import messages tell
    // which sheet and zones.
    const auto nomFeuille = [&](qlonglong etudiant) {
        // The sheet's code as used in the messages: student 123, diploma 7, semester 3 gives
        // "000123-007-3".
        return QStringLiteral("%1-%2-%3").arg(etudiant, 6, 10, QLatin1Char('0')).arg(fspn.toLongLong(), 3, 10, QLatin1Char('0')).arg(semestre);
    };
    // The wishes are already in the JSON text, so this sorting affects registrations only: a sheet
    // with two tracks still has its marks stored.
    if (cible != Cible::Voeux) {
        QHash<qlonglong, QSet<qlonglong>> parcoursDeFeuille;
        QHash<qlonglong, QList<int>> zonesDeFeuille;
        // Tracks are gathered as a set, so the same track marked in two zones counts as one and is
        // no conflict. Each zone is noted once per student, for the message.
        for (const auto& [v, mrsem] : parcours) {
            parcoursDeFeuille[v->etudiant].insert(mrsem.toLongLong());
            if (!zonesDeFeuille[v->etudiant].contains(v->zone))
                zonesDeFeuille[v->etudiant].append(v->zone);
        }
        QList<QPair<const Voeu*, QVariant>> retenus;
        QSet<QPair<qlonglong, qlonglong>> pris; // one track marked twice is registered once
        QSet<qlonglong> signales;
        for (const auto& p : parcours) {
            const qlonglong etudiant = p.first->etudiant;
            // One track only: its first wish is kept and repeats are dropped. Track 17 marked in
            // zones 4 and 9 leaves the wish of zone 4 if that one was read first.
            if (parcoursDeFeuille.value(etudiant).size() < 2) {
                if (!pris.contains({etudiant, p.second.toLongLong()}))
                    retenus << p;
                pris.insert({etudiant, p.second.toLongLong()});
                continue;
            }
            // One message per student is enough: it names the zones together, and is filed under
            // the zone of the first wish met.
            if (signales.contains(etudiant))
                continue;
            signales.insert(etudiant);
            QList<int> zones = zonesDeFeuille.value(etudiant);
            // Zones come in reading order; sorted, 9, 4 and 12 read "zones 4, 9 et 12". A single
            // zone is possible too, when two of its values are marked.
            std::sort(zones.begin(), zones.end());
            QString ou = QStringLiteral("zone %1").arg(zones.first());
            if (zones.size() > 1) {
                QStringList autres;
                for (qsizetype k = 0; k + 1 < zones.size(); ++k)
                    autres << QString::number(zones[k]);
                ou = QStringLiteral("zones %1 et %2").arg(autres.join(QStringLiteral(", "))).arg(zones.last());
            }
            const Etudiant e = inscrits.value(etudiant);
            message(*p.first, &e,
                    QStringLiteral("Feuille %1, %2 : deux parcours du semestre sont marqués, l'étudiant n'est inscrit à aucun").arg(nomFeuille(etudiant), ou));
        }
        // From here a student has at most one track in the list, which the registration loop
        // relies on. The elements of a student set aside stay in their own list.
        parcours = retenus;
    }
    // The tracks each student already follows in the semester and the next: a sheet never adds
    // a track beside another of the same semester.
    QHash<QPair<qlonglong, int>, QSet<qlonglong>> suivis; // (registration, semester) -> tracks
    // Read once and not refreshed while registering. That holds because each student has at most
    // one track left, so no registration below can conflict with an earlier one for the same
    // student.
    if (cible != Cible::Voeux && !parcours.isEmpty())
        for (const QVariantList& r : c.rows(QStringLiteral("SELECT i.IDIPL_NUMERO, i.MRSEM_KEY, s.MSEM_ORDRE FROM %1 i "
                                                           "JOIN %2 rs ON rs.MRSEM_KEY = i.MRSEM_KEY JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                                           "JOIN %4 e ON e.IDIPL_NUMERO = i.IDIPL_NUMERO "
                                                           "WHERE e.FANN_KEY = ? AND e.FSPN_KEY = ? AND e.IDIPL_ANNEE_SUIVIE = ? AND s.MSEM_ORDRE IN (?, ?)")
                                                .arg(c.table("VrelInscriptionSemestre"), c.table("VrelMaquetteRepartitionSem"),
                                                     c.table("VrelMaquetteSemestre"), c.table("VrelInscriptionEtudiant")),
                                            {annee, fspn, niveauDuSemestre(semestre), semestre, semestre + 1}))
            suivis[{r.value(0).toLongLong(), r.value(2).toInt()}].insert(r.value(1).toLongLong());
    // True when the student follows something in that semester and this track is not part of it.
    // With none followed, or with 17 followed and 17 asked, it is false and the registration goes
    // ahead; with 17 followed and 21 asked it is true.
    const auto autreParcours = [&](qlonglong idipl, int ordre, qlonglong mrsem) {
        const QSet<qlonglong> deja = suivis.value({idipl, ordre});
        return !deja.isEmpty() && !deja.contains(mrsem);
    };
    // The rows go as one JSON text bound to one statement: a file holds thousands of sheets.
    const QString tableVoeux = c.table("VrelMasqueVoeux");
    // The two dialects differ in how they unpack a JSON array; the values bound are the same for
    // both.
    const bool pg = c.database().dialect() == orm::SqlDialect::PostgreSQL;
    if (!remplaces.isEmpty()) {
        QStringList numeros;
        for (qlonglong n : remplaces)
            numeros << QString::number(n);
        // The registrations travel as one text such as "[5,8]" and one parameter, however many
        // there are. The mask's key is in the condition, so wishes on other masks stay. This must
        // come before the insert, or the new wishes would go with the old.
        c.exec(QStringLiteral("DELETE FROM %1 WHERE MENT_KEY = ? AND IDIPL_NUMERO IN (%2)")
                   .arg(tableVoeux, pg ? QStringLiteral("SELECT (jsonb_array_elements_text(CAST(? AS jsonb)))::bigint")
                                       : QStringLiteral("SELECT value FROM json_each(?)")),
               {cle, QLatin1Char('[') + numeros.join(QLatin1Char(',')) + QLatin1Char(']')});
    }
    // Nothing to insert when no student of the chain is registered.
    if (lignes > 0) {
        // Positions 0 to 5 follow the arrays built above and the columns of the insert, from
        // IDIPL_NUMERO to MMAT_VALEUR; changing the order in one place means changing all three. A
        // JSON null comes out as a null type and value.
        const QString champs = pg ? QStringLiteral("(e->>0)::bigint, (e->>1)::bigint, (e->>2)::integer, e->>3, e->>4, (e->>5)::bigint")
                                  : QStringLiteral("json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), "
                                                   "json_extract(value, '$[3]'), json_extract(value, '$[4]'), json_extract(value, '$[5]')");
        const QString source = pg ? QStringLiteral("jsonb_array_elements(CAST(? AS jsonb)) e") : QStringLiteral("json_each(?)");
        const orm::Entity& entite = c.model().entityOrThrow(QStringLiteral("VrelMasqueVoeux"));
        // The parameters go in the order their marks appear once the text is assembled: the mask's
        // key, the date, then the JSON inside the source. The date is converted by hand for the
        // column's type and the dialect.
        c.exec(QStringLiteral("INSERT INTO %1 (MENT_KEY, IDIPL_NUMERO, ETUD_NUMERO, MVOE_ZONE, MVOE_MARQUE, MMAT_TYPE, MMAT_VALEUR, MVOE_DATE) "
                              "SELECT ?, %2, ? FROM %3")
                   .arg(tableVoeux, champs, source),
               {cle, orm::bindValue(maintenant, entite.attribute(QStringLiteral("mvoeDate"))->type, c.database().dialect()), json});
    }
    if (cible == Cible::Voeux)
        return;

    // Tracks first: an element is registered within the track the student now follows.
    for (const auto& [v, mrsem] : parcours) {
        const QVariant idipl = inscrits.value(v->etudiant).idipl;
        // Skipping here also leaves out the next semester: a student kept out of this one is not
        // registered in the following one by this sheet.
        if (autreParcours(idipl.toLongLong(), semestre, mrsem.toLongLong())) {
            const Etudiant e = inscrits.value(v->etudiant);
            message(*v, &e,
                    QStringLiteral("Feuille %1, zone %2 : l'étudiant suit déjà un autre parcours du semestre %3, il n'est pas inscrit à celui-ci")
                        .arg(nomFeuille(v->etudiant))
                        .arg(v->zone)
                        .arg(semestre));
            continue;
        }
        appeler(c, QStringLiteral("pLmdInsIsemestre"), {{QStringLiteral("idiplnumero"), idipl}, {QStringLiteral("mrsemkey"), mrsem},
                                                        {QStringLiteral("msemordre"), semestre}, {QStringLiteral("fannkey"), annee},
                                                        {QStringLiteral("etat"), 1}});
        if (cible != Cible::Parcours)
            continue;
        // The same track's next semester, found as the duplication of a track does.
        const auto suivant = c.rows(QStringLiteral("SELECT rs2.MRSEM_KEY FROM %1 rs JOIN %1 rs2 ON rs2.MPAR_KEY = rs.MPAR_KEY AND rs2.FANN_KEY = rs.FANN_KEY "
                                                   "JOIN %2 s2 ON s2.MSEM_KEY = rs2.MSEM_KEY WHERE rs.MRSEM_KEY = ? AND s2.MSEM_ORDRE = ?")
                                        .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre")),
                                    {mrsem, semestre + 1});
        // The registration in the current semester, made just above, stands; only the next one is
        // missing, and the message says so.
        if (suivant.isEmpty()) {
            message(*v, nullptr, QStringLiteral("Le parcours n'a pas de semestre %1").arg(semestre + 1));
            continue;
        }
        // The next semester is checked on its own. Another track there blocks that semester alone,
        // and the one already registered is kept.
        if (autreParcours(idipl.toLongLong(), semestre + 1, suivant.first().value(0).toLongLong())) {
            const Etudiant e = inscrits.value(v->etudiant);
            message(*v, &e,
                    QStringLiteral("Feuille %1, zone %2 : l'étudiant suit déjà un autre parcours du semestre %3, il n'y est pas inscrit")
                        .arg(nomFeuille(v->etudiant))
                        .arg(v->zone)
                        .arg(semestre + 1));
            continue;
        }
        appeler(c, QStringLiteral("pLmdInsIsemestre"), {{QStringLiteral("idiplnumero"), idipl}, {QStringLiteral("mrsemkey"), suivant.first().value(0)},
                                                        {QStringLiteral("msemordre"), semestre + 1}, {QStringLiteral("fannkey"), annee},
                                                        {QStringLiteral("etat"), 1}});
    }
    // Tracks alone were asked for: the elements marked on the sheets remain stored as wishes.
    if (cible != Cible::Inscriptions)
        return;
    for (const auto& [v, mrec] : elements) {
        const Etudiant e = inscrits.value(v->etudiant);
        // Looks for the element among the tracks the student follows in this semester, including
        // one registered by the loop above. The element may be reached through several tracks or
        // units; the ordering then makes the lowest keys win each time.
        const auto place = c.rows(QStringLiteral("SELECT rs.MRSEM_KEY, ru.MRUE_KEY FROM %1 i JOIN %2 rs ON rs.MRSEM_KEY = i.MRSEM_KEY "
                                                 "JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                                 "JOIN %4 ru ON ru.MSEM_KEY = rs.MSEM_KEY AND ru.FANN_KEY = rs.FANN_KEY "
                                                 "JOIN %5 re ON re.MUE_KEY = ru.MUE_KEY AND re.FANN_KEY = ru.FANN_KEY "
                                                 "WHERE i.IDIPL_NUMERO = ? AND i.FANN_KEY = ? AND s.MSEM_ORDRE = ? AND re.MREC_KEY = ? "
                                                 "ORDER BY rs.MRSEM_KEY, ru.MRUE_KEY")
                                      .arg(c.table("VrelInscriptionSemestre"), c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre"),
                                           c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteRepartitionEc")),
                                  {e.idipl, annee, semestre, mrec});
        // Also the outcome for a student with no track in the semester, for example one whose
        // sheet named two and who followed none before.
        if (place.isEmpty()) {
            message(*v, &e, QStringLiteral("Zone %1 : E.C. hors du parcours de l'etudiant").arg(v->zone));
            continue;
        }
        appeler(c, QStringLiteral("pLmdInsIecSpecial"), {{QStringLiteral("idiplnumero"), e.idipl}, {QStringLiteral("mrsemkey"), place.first().value(0)},
                                                         {QStringLiteral("mruekey"), place.first().value(1)}, {QStringLiteral("mreckey"), mrec},
                                                         {QStringLiteral("msemordre"), semestre}, {QStringLiteral("imrecdispense"), 0},
                                                         {QStringLiteral("fannkey"), annee}, {QStringLiteral("etat"), 1}});
    }
}

} // namespace

// The three load procedures share chargerVoeux and differ only in the target passed, so a change
// to the parsing or the storing of wishes reaches all three.
void registerMasquesLecteurProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsMentete"), insMentete);
    r.add(QStringLiteral("pLmdUpdMentete"), updMentete);
    r.add(QStringLiteral("pLmdDelMentete"), delMentete);
    r.add(QStringLiteral("pLmdUpdMmatrice"), updMmatrice);
    r.add(QStringLiteral("pLmdInsMrecuperation"), [](ProcedureContext& c) { chargerVoeux(c, Cible::Inscriptions); });
    r.add(QStringLiteral("pLmdInsMvoeux"), [](ProcedureContext& c) { chargerVoeux(c, Cible::Voeux); });
    r.add(QStringLiteral("pLmdInsMrecuperationL1St2"), [](ProcedureContext& c) { chargerVoeux(c, Cible::Parcours); });
}

} // namespace orvanel
