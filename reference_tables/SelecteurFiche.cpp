#include "SelecteurFiche.h"

#include "Superviseur.h"
#include "foundation/NotificationCenter.h"

#include <QLineEdit>

FabriqueSelecteur& fabriqueUtilEtablissements()
{
    static FabriqueSelecteur f = [](QObject* proprietaire) -> std::unique_ptr<SelecteurFiche> {
        return std::make_unique<SelecteurSimple>(QStringLiteral("PalstRne"),
                                                 QList<SelecteurSimple::Recherche>{{QStringLiteral("cRne"), false}, {QStringLiteral("llRne"), true}},
                                                 QStringList{QStringLiteral("cRne"), QStringLiteral("llRne"), QStringLiteral("adresse"),
                                                             QStringLiteral("codePostal")},
                                                 proprietaire);
    };
    return f;
}

FabriqueSelecteur& fabriqueUtilStructures()
{
    static FabriqueSelecteur f = [](QObject* proprietaire) -> std::unique_ptr<SelecteurFiche> {
        return std::make_unique<SelecteurSimple>(
            QStringLiteral("PalstStructureBve"),
            QList<SelecteurSimple::Recherche>{{QStringLiteral("lcStructure"), false}, {QStringLiteral("llStructure"), true}},
            QStringList{QStringLiteral("cStructure"), QStringLiteral("lcStructure"), QStringLiteral("llStructure")}, proprietaire);
    };
    return f;
}

SelecteurSimple::SelecteurSimple(QString entite, QList<Recherche> recherches, QStringList resultats, QObject* parent)
    : SelecteurFiche(parent), entite_(std::move(entite)), recherches_(std::move(recherches)), attributs_(std::move(resultats))
{
}

void SelecteurSimple::brancher(const QList<QLineEdit*>& recherches, const QList<QLineEdit*>& resultats)
{
    champsRecherche_ = recherches;
    champsResultat_ = resultats;
    for (int i = 0; i < recherches.size() && i < recherches_.size(); ++i)
        connect(recherches[i], &QLineEdit::returnPressed, this, [this, i] { chercher(i); });
}

int SelecteurSimple::chercher(int index)
{
    auto* app = Superviseur::superviseur();
    QLineEdit* champ = champsRecherche_.value(index);
    if (!champ || index >= recherches_.size())
        return 0;
    const Recherche& r = recherches_[index];
    const QString texte = champ->text().toUpper();
    // The typed text is a bound value, never part of the qualifier's text.
    const auto qualifier = orm::Qualifier::parse(r.attribut + QStringLiteral(" like %@"),
                                                 {r.partout ? QStringLiteral("*%1*").arg(texte) : texte + QLatin1Char('*')});
    const auto rows = app->superDataBus()->fetchEntityName(entite_, qualifier, {});
    if (rows.size() == 1) {
        for (int i = 0; i < champsResultat_.size() && i < attributs_.size(); ++i)
            champsResultat_[i]->setText(app->recupererChaine(rows.first()->valueForKey(attributs_[i])));
        foundation::NotificationCenter::defaultCenter().post(QStringLiteral("ChampSuivant"), static_cast<const QObject*>(this));
    } else if (rows.isEmpty()) {
        champ->selectAll();
    }
    return int(rows.size());
}
