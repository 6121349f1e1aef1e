/*
 * Computes the mask grid's layout and the meaning of stored assignments and clicks, without
 * keeping any state. disposerColonnes fixes the column order and the separator's index;
 * colonnesDeAffectation later searches that layout by kind and tag, while interpreterClic needs
 * only the index to tell tracks from elements. The codes "PA" and "EC" therefore have to agree
 * between typeColonne, which produces them for a click, and colonnesDeAffectation, which matches
 * them on the way back.
 */
#include "ReglesMasque.h"

#include "ControlHelpers.h"
#include "foundation/Value.h"

namespace masques {

std::optional<CellulesSemestre> cellulesSemestre(const QString& fdipMonoSemestre, int fdipMonoPosition,
                                                 const QString& fdipSemestrialisation, int niveau)
{
    const auto n = ControlHelpers::semestresDuNiveau(fdipMonoSemestre, fdipMonoPosition, fdipSemestrialisation, niveau);
    // No pair of semesters is passed on as nothing, which is how the caller knows to leave its
    // cells as they are.
    if (!n)
        return std::nullopt;
    return CellulesSemestre{n->first, n->second};
}

QString titreSemestre(int semestre) { return QStringLiteral("Semestre %1").arg(semestre); }

QString titreParcours(const ColonneParcours& p)
{
    return QStringLiteral("%1\n---\n%2\n(%3 - %4)\n").arg(p.mparCode, p.mparLibelle, QString::number(p.mparKey), QString::number(p.mrsemKey));
}

QString titreElement(const ColonneElement& e)
{
    return QStringLiteral("%1\n---\n%2\n%3\n(C%4 - %5)").arg(e.mparCode, e.mecCode, e.mecLibelle, QString::number(e.mrecOrdre), e.mueCode);
}

Disposition disposerColonnes(const QList<ColonneParcours>& parcours, const QList<ColonneElement>& elements)
{
    Disposition d;
    // Tracks: black only starts the cycle, then blue and red alternate.
    Couleur couleur = Couleur::Noir;
    for (qsizetype i = 0; i < parcours.size(); ++i) {
        // Only the neighbour on the left is compared: keys 5, 5, 7, 5 give black, black, blue,
        // red, so a key that returns later does not get its first colour back.
        if (i > 0 && parcours[i].mrsemKey != parcours[i - 1].mrsemKey)
            couleur = couleur == Couleur::Bleu ? Couleur::Rouge : Couleur::Bleu;
        d.colonnes << Colonne{GenreColonne::Parcours, titreParcours(parcours[i]), parcours[i].mrsemKey, couleur, false};
    }
    // Taken before the separator is appended, so the count of tracks is also the separator's
    // index.
    d.separation = int(parcours.size());
    d.colonnes << Colonne{GenreColonne::Separateur, QString(), 0, Couleur::Noir, true};
    // Elements: black, blue, red, then black again.
    couleur = Couleur::Noir;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        // A change of either value moves the colour on, so two orders within the same mueKey are
        // told apart.
        if (i > 0 && (elements[i].mueKey != elements[i - 1].mueKey || elements[i].mrecOrdre != elements[i - 1].mrecOrdre))
            couleur = couleur == Couleur::Noir ? Couleur::Bleu : couleur == Couleur::Bleu ? Couleur::Rouge : Couleur::Noir;
        d.colonnes << Colonne{GenreColonne::Element, titreElement(elements[i]), elements[i].mrecKey, couleur, false};
    }
    return d;
}

QString titreZone(int zone) { return QStringLiteral("  Zone %1").arg(zone, 2, 10, QLatin1Char('0')); }

std::optional<int> ligneDeZone(int mmatLigne)
{
    // Zone 1 is row 0 and zone 60 is row 59; 0 and 61 give nothing.
    if (mmatLigne < 1 || mmatLigne > nombreZones)
        return std::nullopt;
    return mmatLigne - 1;
}

QList<int> colonnesDeAffectation(const Disposition& d, qlonglong mmatValeur, const QString& mmatType)
{
    QList<int> out;
    for (int c = 0; c < d.colonnes.size(); ++c) {
        const Colonne& col = d.colonnes[c];
        // Track and element keys may be equal numbers, so the type has to match as well as the
        // tag. The separator looks at the value alone.
        const bool va = col.genre == GenreColonne::Separateur ? mmatValeur == 0
                        : col.genre == GenreColonne::Parcours ? col.tag == mmatValeur && mmatType == QLatin1String("PA")
                                                               : col.tag == mmatValeur && mmatType == QLatin1String("EC");
        if (va)
            out << c;
    }
    return out;
}

QList<ValeurPalette> palette()
{
    QList<ValeurPalette> p;
    for (int v = 1; v <= 4; ++v)
        p << ValeurPalette{v, QString::number(v)};
    return p;
}

QString typeColonne(int colonne, int separation)
{
    if (colonne == separation)
        return {};
    return colonne < separation ? QStringLiteral("PA") : QStringLiteral("EC");
}

Clic interpreterClic(int colonne, int separation, int etatApresClic, int tagPalette, int tagCellule)
{
    Clic c;
    c.etat = etatApresClic ? 1 : 0;
    c.action = c.etat ? QStringLiteral("AJOUTER") : QStringLiteral("SUPPRIMER");
    // A removal sends the mark the cell carried, since the palette may have moved to another value
    // in the meantime.
    c.valeur = c.etat ? tagPalette : tagCellule;
    c.type = typeColonne(colonne, separation);
    c.refuse = c.type.isEmpty();
    return c;
}

QString cleMouchard(qlonglong mentKey, int zone, int valeur, qlonglong colonneTag)
{
    // Mask 12, zone 5, value 3 and column tag 40 give "12-5-3-40".
    return QStringLiteral("%1-%2-%3-%4").arg(mentKey).arg(zone).arg(valeur).arg(colonneTag);
}

QString libellePropose(int semestre, const QVariant& fgraCode, int niveau, const QVariant& fdipAbreviation)
{
    const auto texte = [](const QVariant& v) { return foundation::isEmptyValue(v) ? QString() : foundation::displayText(v); };
    return QStringLiteral("Semestre %1 - %2%3 %4").arg(semestre).arg(texte(fgraCode)).arg(niveau).arg(texte(fdipAbreviation));
}

} // namespace masques
