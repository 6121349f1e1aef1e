/*
 * Writes the deliberation grid as tab-separated text, two header lines and then one line per
 * student. exporterMatricesAvecFormat stores the semesters, the session and the mark label, then
 * hands the spreadsheet helper a callback that runs construireDonnees, which joins header, rows
 * and footer. Header and rows walk the columns separately, switching on the kind held in the tag
 * of header row 0, so for one kind and one layout both must put out the same number of tabs. In
 * the Deliberer layout the header also fills myEltArray, which the rows read by position, so the
 * header has to be built first.
 */
#include "OBPVExportation.h"

#include "HackedMatrix.h"
#include "KVAConversions.h"
#include "KVADataBusOC.h"
#include "GrilleDeliberation.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "ExportationTableur.h"
#include "GrilleJuryBase.h"
#include "foundation/Decimal.h"

using orm::Qualifier;
using orm::RecordPtr;

namespace {

// Built at the first call and then shared, so the helpers below pay for no new converter on each
// cell.
const KVAConversions& conversions()
{
    static const KVAConversions c;
    return c;
}
QString chaine(const QVariant& v) { return conversions().recupererChaine(v); }
// Numbers go out as the database takes them: "12,5".
QString pourBase(const QString& texte) { return conversions().recupererNotePourBase(texte); }
// Header cells pack several values as lines of one text. With "1.50\n10.00\n20.00", n = 1 gives
// "10.00"; a line that does not exist gives an empty string, not an error.
QString ligneDe(const QString& texte, int n) { return texte.split(QLatin1Char('\n')).value(n); }
foundation::Decimal nombre(const QString& texte)
{
    // Only the first line is parsed, so a text that carries further constants below the number can
    // be passed as it is. A text that is no number, an absence code for instance, gives the
    // default Decimal.
    return foundation::Decimal::parse(ligneDe(texte, 0)).value_or(foundation::Decimal());
}
// An empty mention counts like "Aj": both are blanked in the result columns, and both leave a unit
// open to retake in the Preparer layout.
bool estAjourne(const QString& mention) { return mention.isEmpty() || mention == QLatin1String("Aj"); }

} // namespace

// Only a reference is kept: the grid must outlive this object, and each export reads the matrices
// as they stand at that moment.
OBPVExportation::OBPVExportation(GrilleDeliberation& grille) : g_(grille) {}

KVADataBusOC* OBPVExportation::bus() const
{
    Superviseur* s = Superviseur::superviseur();
    return s ? s->superDataBus() : nullptr;
}

// The year of the application's reference comes first; the grid's own year serves when there is no
// Superviseur.
QVariant OBPVExportation::annee() const
{
    Superviseur* s = Superviseur::superviseur();
    return s ? s->anneeReference() : g_.myYear;
}

// Without a data bus the answer is an empty list, so an export still runs, with blank labels and
// complements.
QList<RecordPtr> OBPVExportation::chercher(const QString& entite, const QString& format, const QVariantList& arguments)
{
    KVADataBusOC* b = bus();
    return b ? b->fetchSansMessageEntityName(entite, Qualifier::parse(format, arguments), {}) : QList<RecordPtr>();
}

int OBPVExportation::numeroDeModele(int format)
{
    // The limits are tested in rising order, so each test needs only its upper bound: 11 fails the
    // first and gives 2. A number is given even for a format that construireDonnees refuses, such
    // as 25, which gives 3.
    if (format < 10)
        return 1;
    if (format < 20)
        return 2;
    return format < 30 ? 3 : 4;
}

QString OBPVExportation::exporterMatricesAvecFormat(int format, int semestre, int semestre2, int session, int base)
{
    // These fields are set before the call below: the file name reads the two semesters, and the
    // callback reads the session and the label too.
    mySemestre = semestre;
    mySemestre2 = semestre2;
    mySession = session;
    // A base above 20 is labelled as a total: 100 gives "Total", while 20 itself still gives
    // "Moyenne".
    myLibelle = base > 20 ? QStringLiteral("Total") : QStringLiteral("Moyenne");
    return exportation_tableur::exporter(QStringLiteral("Bilan_%1_S%2").arg(construireDiplome()).arg(semestre),
                                         QStringLiteral("Feuille_Bilan_%1").arg(numeroDeModele(format)),
                                         [this, format] { return construireDonnees(format); });
}

QString OBPVExportation::construireDiplome() const
{
    Superviseur* s = Superviseur::superviseur();
    const RecordPtr d = s ? s->diplomeReference() : nullptr;
    const int niveau = d ? d->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt() : 0;
    QString texte = exportation_tableur::partieDiplomeChoisi();
    // The suffix is added only when both semesters have the same parity. At level 2, semesters 3
    // and 3 give "_Semestre3" and 4 and 4 give "_Semestre4"; a grid over 3 and 4 gets no suffix.
    if (mySemestre % 2 == 1 && mySemestre2 % 2 == 1)
        texte += QStringLiteral("_Semestre%1").arg(2 * niveau - 1);
    else if (mySemestre % 2 == 0 && mySemestre2 % 2 == 0)
        texte += QStringLiteral("_Semestre%1").arg(2 * niveau);
    return texte;
}

QByteArray OBPVExportation::construireDonnees(int format)
{
    Disposition d;
    switch (format) {
    case 0:
    case 1: d = Afficher; break;
    case 10:
    case 11: d = Deliberer; break;
    case 20: d = Visualiser; break;
    case 30: d = Preparer; break;
    default: return {};
    }
    // The complement choice is stored for the layouts that print marks. Formats 20 and 30 leave
    // the former value in place, which has no effect, as their branches in ligne never look for a
    // complement.
    if (format == 0 || format == 1 || format == 10 || format == 11)
        myReport = format;
    QByteArray octets = exportation_tableur::latin1(construireDonneesEntete(d));
    // Built by blocks of 20 rows.
    const int lignes = g_.ligneMatrix()->numberOfRows();
    // The last turn takes the remainder. With 45 rows the blocks are 0 to 20, 20 to 40 and 40 to
    // 45; with 40 rows the third block is empty and adds nothing.
    for (int b = 0; b <= lignes / 20; ++b)
        octets += exportation_tableur::latin1(construireDonneesCorps(d, 20 * b, std::min(20 * b + 20, lignes)));
    return octets + exportation_tableur::latin1(construireDonneesPied());
}

// Builds both lines side by side: l1 has the titles, l2 the coefficient under each mark column.
// Every branch adds as many tabs to one as to the other, otherwise the coefficients would slide
// under the wrong title.
QString OBPVExportation::construireDonneesEntete(Disposition d)
{
    HackedMatrix* e = g_.colonneMatrix();
    const auto texte = [e](int r, int c) { return e->cellAt(r, c).text(); };
    // The fixed part holds nine tabs, the same number as the start of l2 and the start of each
    // line built by ligne.
    QString l1 = construireDiplome() + QStringLiteral("\t\tPond.Dip.\tPond.UE") + QStringLiteral("\t\tResultat\tCredits\t%1\tJury\t").arg(myLibelle);
    QString l2 = QStringLiteral("Coeff.") + QString(9, QLatin1Char('\t'));
    // Pairs left from an earlier export would shift the positions that ligne counts on.
    if (d == Deliberer)
        myEltArray.clear();
    const int n = e->numberOfColumns();
    for (int c = 0; c < n; ++c) {
        switch (e->cellAt(0, c).tag()) {
        case GrilleDeliberation::Separateur:
            l1 += QLatin1Char('\t');
            l2 += QLatin1Char('\t');
            break;
        case GrilleDeliberation::ColonneUe: {
            // Row 2 of a unit's first column reads "Credits\n6.00"; its second line is the number
            // wanted.
            const QString credits = QStringLiteral("\tCredits - (%1 credits)").arg(ligneDe(texte(2, c), 1));
            // The third column of the block holds the unit's constants, the coefficient on the
            // first line.
            const QString coefficient = pourBase(ligneDe(texte(1, c + 2), 0));
            if (d == Preparer) {
                l1 += credits + QStringLiteral("\t%1\tJury").arg(myLibelle);
                l2 += QStringLiteral("\t\t%1\t").arg(coefficient);
            } else {
                l1 += QStringLiteral("\t%1 - %2").arg(texte(0, c), chercherLibelleUePourCle(texte(0, c + 2).toInt())) + credits
                    + QStringLiteral("\t%1\tJury").arg(myLibelle);
                l2 += QStringLiteral("\t\t\t%1\t").arg(coefficient);
            }
            // A unit takes four columns and has just been written whole; with the loop's own step
            // this lands on the column after the block.
            c += 3;
            break;
        }
        case GrilleDeliberation::ColonneEc: {
            const int mrecKey = ligneDe(texte(0, c), 1).toInt();
            l1 += QStringLiteral("\t%1 - (%2 credits) - %3").arg(ligneDe(texte(0, c), 0), ligneDe(texte(2, c), 1), chercherLibelleEcPourCle(mrecKey));
            l2 += QLatin1Char('\t') + pourBase(ligneDe(texte(1, c).section(QStringLiteral(" * "), 1), 1));
            if (d == Deliberer) {
                // Each distinct pair becomes one extra column after the element. The same pair can
                // come back on several rows, and a repeat would add a column that shows the same
                // mark twice.
                QList<QPair<int, QString>> paires;
                for (const RecordPtr& r : chercherElementsPourEc(mrecKey)) {
                    const QPair<int, QString> p{r->valueForKey(QStringLiteral("mecKey")).toInt(), chaine(r->valueForKey(QStringLiteral("leType")))};
                    if (!paires.contains(p))
                        paires << p;
                }
                for (const auto& p : paires) {
                    l1 += QLatin1Char('\t') + p.second;
                    l2 += QLatin1Char('\t');
                }
                // Appended even when the element has no pairs: the position in this list is the
                // rank of the element column, and a gap would give later columns the pairs of
                // their neighbour.
                myEltArray << qMakePair(mrecKey, paires);
            }
            break;
        }
        case GrilleDeliberation::CompensationResultat:
            l1 += QLatin1Char('\t') + texte(0, c);
            l2 += QLatin1Char('\t');
            break;
        case GrilleDeliberation::CompensationNote:
            l1 += QStringLiteral("\tPoints");
            l2 += QLatin1Char('\t');
            break;
        default:
            break;
        }
    }
    return l1 + QLatin1Char('\n') + l2 + QLatin1Char('\n');
}

// A student left out by Afficher leaves no blank line. Blocks may be cut anywhere, since each row
// is built on its own once the header has been made.
QString OBPVExportation::construireDonneesCorps(Disposition d, int debut, int fin)
{
    QString texte;
    for (int r = debut; r < fin; ++r) {
        // Afficher leaves out the students whose semester is exempted with code 20.
        if (d == Afficher && g_.ligneMatrix()->cellAt(r, 0).background() == GrilleJuryBase::fondViolet())
            continue;
        texte += ligne(r, d);
    }
    return texte;
}

QString OBPVExportation::mentionDUnite(int r, int a) const
{
    const ui::MatrixCell cellA = g_.choixMatrix()->cellAt(r, a);
    const QString mention = g_.choixMatrix()->cellAt(r, a + 1).text();
    // An orange cell is an exemption and shows its mention as stored, even "Aj"; elsewhere a
    // mention that is empty or "Aj" is blanked.
    if (cellA.background() == GrilleDeliberation::orange())
        return mention;
    return estAjourne(mention) ? QString() : mention;
}

// Builds one student's line in the column order of the header. Semester values come from their own
// matrices, unit and element values from the central one, and the header's tags say how to read
// each column.
QString OBPVExportation::ligne(int r, Disposition d)
{
    HackedMatrix* e = g_.colonneMatrix();
    HackedMatrix* m = g_.choixMatrix();
    HackedMatrix* semestre = g_.diplomeMatrix();
    const int idipl = g_.comptageTagMatrix()->cellAt(r, 0).tag();
    const bool complements = myReport == 1 || myReport == 11;
    const auto cellule = [m, r](int c) { return m->cellAt(r, c); };
    const auto valeur = [&](int c) { return pourBase(cellule(c).text()); };
    // The complement is joined to the mark in the same field, so the number of columns does not
    // change: "12,5" with complement "X1" gives "12,5<###>X1".
    const auto avecComplement = [](const QString& note, const QString& complement) {
        return complement.isEmpty() ? note : note + QStringLiteral("<###>") + complement;
    };
    const QString mention = semestre->cellAt(r, 1).text();
    QString t = g_.ligneMatrix()->cellAt(r, 0).text()
              + QStringLiteral("\t\t%1\t%2").arg(pourBase(g_.bonificationMatrix()->cellAt(r, 0).text()), pourBase(g_.bonificationMatrix()->cellAt(r, 1).text()))
              + QStringLiteral("\t\t%1\t%2\t%3\t%4\t")
                    .arg(estAjourne(mention) ? QString() : mention, pourBase(semestre->cellAt(r, 0).text()),
                         pourBase(semestre->cellAt(r, 2).text()), pourBase(semestre->cellAt(r, 3).text()));
    QList<RecordPtr> notesElements;
    // One query per student, made only for the layout that shows these marks; the loops below then
    // search the list in memory.
    if (d == Deliberer)
        notesElements = chercherNotesDElementsPourEtudiant(idipl);
    int colonneEc = 0;
    // Set by each unit and read by the elements that follow it. It starts true, so an element
    // standing before any unit would read "X".
    bool sansRattrapage = true;
    const int n = qMin(e->numberOfColumns(), m->numberOfColumns());
    for (int c = 0; c < n; ++c) {
        switch (e->cellAt(0, c).tag()) {
        case GrilleDeliberation::Separateur: t += QLatin1Char('\t'); break;
        case GrilleDeliberation::ColonneUe: {
            const ui::MatrixCell a = cellule(c);
            const bool inscrit = a.tag() != 0;
            const bool exempte = a.background() == GrilleDeliberation::orange() || a.background() == GrilleDeliberation::marron();
            if (d == Preparer) {
                // A unit needs no retake when the student is not registered in it, is exempted, or
                // holds a mention other than "Aj". Only the remaining case prints "#" with the
                // mark and the jury points.
                sansRattrapage = !inscrit || exempte || !estAjourne(cellule(c + 1).text());
                t += sansRattrapage ? QStringLiteral("\tX\tX\tX") : QStringLiteral("\t#\t%1\t%2").arg(valeur(c + 2), valeur(c + 3));
            } else if (d == Visualiser) {
                t += QLatin1Char('\t') + mentionDUnite(r, c) + (inscrit ? QStringLiteral("\t#\t#\t#") : QStringLiteral("\tX\tX\tX"));
            } else if (!inscrit) {
                t += QStringLiteral("\tX\tX\tX\tX");
            } else {
                const QString complement = complements ? chercherComplementUe(ligneDe(e->cellAt(0, c + 2).text(), 0).toInt(), idipl) : QString();
                t += QStringLiteral("\t%1\t%2\t%3\t%4").arg(mentionDUnite(r, c), valeur(c), avecComplement(valeur(c + 2), complement), valeur(c + 3));
            }
            c += 3;
            break;
        }
        case GrilleDeliberation::ColonneEc: {
            const bool inscrit = cellule(c).tag() != 0;
            if (d == Preparer) {
                // A unit that is not to be retaken settles all its elements with "X"; otherwise
                // each element is judged by its own mark.
                t += QLatin1Char('\t') + (sansRattrapage ? QStringLiteral("X") : construireSessionUvPourRow(r, c, false));
            } else if (!inscrit) {
                t += QStringLiteral("\tX");
            } else if (d == Visualiser) {
                t += QStringLiteral("\t#");
            } else {
                const QString complement =
                    complements ? chercherComplementEc(ligneDe(e->cellAt(0, c).text(), 1).toInt(), idipl) : QString();
                t += QLatin1Char('\t') + avecComplement(valeur(c), complement);
            }
            if (d == Deliberer) {
                for (const auto& p : myEltArray.value(colonneEc).second) {
                    // "X" stays when the student is not registered in the element or no row
                    // matches the pair. The search does not stop at a match, so the last matching
                    // row gives the value.
                    QString v = QStringLiteral("X");
                    if (inscrit)
                        for (const RecordPtr& note : notesElements) {
                            if (note->valueForKey(QStringLiteral("lUnite1")).toInt() != p.first
                                || chaine(note->valueForKey(QStringLiteral("lUnite2"))) != p.second)
                                continue;
                            const int absence = note->valueForKey(QStringLiteral("lAbsence")).toInt();
                            Superviseur* s = Superviseur::superviseur();
                            if (absence == 1)
                                v = s ? s->abreviationAbsence() : QStringLiteral("ABI");
                            else if (absence == 2)
                                v = s ? s->abreviationAbsenceJustifiee() : QStringLiteral("ABJ");
                            else
                                v = pourBase(chaine(note->valueForKey(QStringLiteral("laNote"))));
                        }
                    t += QLatin1Char('\t') + v;
                }
            }
            // Counted in every layout and for unregistered students as well, to stay level with
            // myEltArray.
            ++colonneEc;
            break;
        }
        case GrilleDeliberation::CompensationResultat: t += QLatin1Char('\t') + cellule(c).text(); break;
        case GrilleDeliberation::CompensationNote: t += QLatin1Char('\t') + valeur(c); break;
        default: break;
        }
    }
    return t + QLatin1Char('\n');
}

QString OBPVExportation::construireSessionUvPourRow(int ligne, int colonne, bool aRepasser)
{
    // The tests go from the surest to the finest: an exempted or unfollowed element is never
    // retaken, a missing mark or an absence always is, and only a real mark is compared with its
    // pass mark.
    const ui::MatrixCell cellule = g_.choixMatrix()->cellAt(ligne, colonne);
    if (cellule.background() == GrilleDeliberation::orange() || cellule.background() == GrilleDeliberation::marron())
        return QStringLiteral("X");
    Superviseur* s = Superviseur::superviseur();
    const QString absence = s ? s->abreviationAbsence() : QStringLiteral("ABI");
    if (aRepasser || cellule.text().isEmpty() || cellule.text() == absence)
        return QStringLiteral("#");
    // The student's own pass mark and base when he has them, else the element's.
    QVariantList comptage = g_.recupererComptagePourEc(ligne, colonne);
    // The substitute list keeps the positions used just below, 1 for the base and 4 for the pass
    // mark. From "10.00\n1.50\n20.00\n-1.00" it takes 20.00 and 10.00.
    if (comptage.isEmpty()) {
        const QStringList k = g_.colonneMatrix()->cellAt(1, colonne).text().section(QStringLiteral(" * "), 1).split(QLatin1Char('\n'));
        comptage = {QVariant(), k.value(2), QVariant(), QVariant(), k.value(0)};
    }
    const QString mention = g_.recupererMentionDeNote(nombre(cellule.text()), nombre(comptage.value(4).toString()),
                                                      nombre(comptage.value(1).toString()), false);
    // Mention codes 0 and 6 mean the element is still to be passed; any other code settles it.
    const int code = g_.construireMention(mention);
    return code == 0 || code == 6 ? QStringLiteral("#") : QStringLiteral("X");
}

// Entities are tried in the given order and the first one that has a row decides, even when the
// text in that row is empty.
QString OBPVExportation::premierTexte(const QStringList& entites, const QString& cle, const QString& format, const QVariantList& arguments)
{
    for (const QString& entite : entites) {
        const auto r = chercher(entite, format, arguments);
        if (!r.isEmpty())
            return chaine(r.first()->valueForKeyPath(cle));
    }
    return {};
}

QString OBPVExportation::chercherLibelleUePourCle(int mrueKey)
{
    // The label is looked for from the narrowest source to the widest: the placement of this year,
    // the same key in any year, then the entity with its own key name. A query is made only if the
    // one before gave an empty text.
    const QString cle = QStringLiteral("toVrelMaquetteUe.mueLibelle");
    QString l = premierTexte({QStringLiteral("VrelMaquetteRepartitionUe")}, cle, QStringLiteral("mrueKey = %d and fannKey = %@"), {mrueKey, annee()});
    if (l.isEmpty())
        l = premierTexte({QStringLiteral("VrelMaquetteRepartitionUe")}, cle, QStringLiteral("mrueKey = %d"), {mrueKey});
    if (l.isEmpty())
        l = premierTexte({QStringLiteral("VrelMaquetteRepartitionUeX")}, cle, QStringLiteral("mruxKey = %d"), {mrueKey});
    return l;
}

QString OBPVExportation::chercherLibelleEcPourCle(int mrecKey)
{
    // The same widening as for units, in two steps: this year first, then any year.
    const QString cle = QStringLiteral("toVrelMaquetteEc.mecLibelle");
    const QString l = premierTexte({QStringLiteral("VrelMaquetteRepartitionEc")}, cle, QStringLiteral("mrecKey = %d and fannKey = %@"), {mrecKey, annee()});
    return l.isEmpty() ? premierTexte({QStringLiteral("VrelMaquetteRepartitionEc")}, cle, QStringLiteral("mrecKey = %d"), {mrecKey}) : l;
}

QString OBPVExportation::chercherComplementUe(int mrueKey, int idiplNumero)
{
    // The three kinds of unit registration are searched in turn for this student and year; no row
    // in any of them means no complement.
    return premierTexte({QStringLiteral("VrelInscriptionUe"), QStringLiteral("VrelInscriptionUeConserve"), QStringLiteral("VrelInscriptionUeX")},
                        QStringLiteral("imrueObtention"), QStringLiteral("fannKey = %@ and idiplNumero = %d and mrueKey = %d"),
                        {annee(), idiplNumero, mrueKey});
}

QString OBPVExportation::chercherComplementEc(int mrecKey, int idiplNumero)
{
    return premierTexte({QStringLiteral("VrelInscriptionEc"), QStringLiteral("VrelInscriptionEcConserve")}, QStringLiteral("imrecObtention"),
                        QStringLiteral("fannKey = %@ and idiplNumero = %d and mrecKey = %d"), {annee(), idiplNumero, mrecKey});
}

QList<RecordPtr> OBPVExportation::chercherElementsPourEc(int mrecKey)
{
    // Semesters are compared by parity, so 3 and 4 are sent as 1 and 0. The session test is "up
    // to": an export of session 2 also lists the elements of session 1.
    return chercher(QStringLiteral("VVrelEcElement"),
                    QStringLiteral("mrecKey = %d and fannKey = %@ and (leSemestre = %d or leSemestre = %d) and laSession <= %d"),
                    {mrecKey, annee(), mySemestre % 2, mySemestre2 % 2, mySession});
}

QList<RecordPtr> OBPVExportation::chercherNotesDElementsPourEtudiant(int idiplNumero)
{
    // Here laClef is matched with the student's diploma registration. Rows are not limited by
    // session; ligne picks them by their pair.
    return chercher(QStringLiteral("VVrelBilanMatriceElt"), QStringLiteral("fannKey = %@ and laClef = %d and (leSemestre = %d or leSemestre = %d)"),
                    {annee(), idiplNumero, mySemestre % 2, mySemestre2 % 2});
}
