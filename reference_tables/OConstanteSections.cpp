/*
 * Describes the sections table as data and turns the general panel into a read-only one. The
 * description names no procedure, check or argument, so its fields can only show a row. It goes to
 * the base constructor, and the window step takes the base's form and strips the three edit
 * buttons from it.
 */
#include "OConstanteSections.h"

#include <QAbstractButton>

namespace {

DescriptionPanneau sections()
{
    using orm::SortOrdering;
    DescriptionPanneau d;
    d.titre = QStringLiteral("Sections");
    d.entite = QStringLiteral("PalstCnu");
    d.notification = QStringLiteral("sectionIsSelected");
    d.cle = QStringLiteral("noCnu");
    d.notificationTexte = false;
    d.validite = QStringLiteral("temValide");
    // Descending order puts the letter "O" before "N", so valid sections come first, then section,
    // sub-section and label decide.
    d.tri = {SortOrdering::descending(QStringLiteral("temValide")), SortOrdering::ascending(QStringLiteral("cSectionCnu")),
             SortOrdering::ascending(QStringLiteral("cSousSectionCnu")), SortOrdering::ascending(QStringLiteral("llSectionCnu"))};
    d.colonnes = {{QStringLiteral("cSectionCnu"), QStringLiteral("Section"), {}, Qt::AlignLeft | Qt::AlignVCenter, 70},
                  {QStringLiteral("cSousSectionCnu"), QStringLiteral("Sous-section"), {}, Qt::AlignLeft | Qt::AlignVCenter, 90},
                  {QStringLiteral("llSectionCnu"), QStringLiteral("Libellé"), {}, Qt::AlignLeft | Qt::AlignVCenter, 0}};
    // Derives both outlets from one suffix: "Code" gives oconstTCode and orechTCode.
    auto champ = [](const QString& nom, const QString& titre, const QString& attribut) {
        ChampConstante c;
        c.outlet = QStringLiteral("oconstT") + nom;
        c.outletChoix = QStringLiteral("orechT") + nom;
        c.titre = titre;
        c.attribut = attribut;
        return c;
    };
    d.champs = {champ(QStringLiteral("Code"), QStringLiteral("Section"), QStringLiteral("cSectionCnu")),
                champ(QStringLiteral("SousCode"), QStringLiteral("Sous-section"), QStringLiteral("cSousSectionCnu")),
                champ(QStringLiteral("Abrev"), QStringLiteral("Libellé court"), QStringLiteral("lcSectionCnu")),
                champ(QStringLiteral("Libelle"), QStringLiteral("Libellé"), QStringLiteral("llSectionCnu"))};
    return d;
}

} // namespace

OConstanteSections::OConstanteSections(QObject* parent) : OConstantePanneau(sections(), parent) {}

QWidget* OConstanteSections::construireInterface(Fenetres& f)
{
    QWidget* holder = OConstantePanneau::construireInterface(f);
    // Nothing is written here: the edit window has no button.
    for (QAbstractButton** b : {&f.oconstBAjouter, &f.oconstBModifier, &f.oconstBSupprimer}) {
        // The pointer is cleared through f, which the caller shares, so no accessor can return a
        // deleted button. Deleting a null pointer does nothing.
        delete *b;
        *b = nullptr;
    }
    return holder;
}
