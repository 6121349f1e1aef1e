#include "SelecteurFiche.h"

#include "ControleurSaisie.h"
#include "Superviseur.h"
#include "foundation/NotificationCenter.h"

#include <QLineEdit>

namespace {

// The frame's pick panel behind the interface the panels know: the owner's fields are given to
// the picker under its own outlet names.
class SelecteurSaisie : public SelecteurFiche {
public:
    SelecteurSaisie(std::unique_ptr<ControleurSaisie> picker, QStringList recherches, QStringList resultats, QObject* parent)
        : SelecteurFiche(parent), picker_(std::move(picker)), recherches_(std::move(recherches)), resultats_(std::move(resultats))
    {
        // The owner listens to its selector: what the picker announces is announced again from here.
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("ChampSuivant"), static_cast<const QObject*>(picker_.get()), [this](const foundation::Notification& n) {
                foundation::NotificationCenter::defaultCenter().post(n.name, static_cast<const QObject*>(this), n.userInfo);
            });
    }
    ~SelecteurSaisie() override { foundation::NotificationCenter::defaultCenter().removeObserver(this); }
    void load() override { picker_->load(); }
    void loadNotifications() override { picker_->loadNotifications(); }
    void brancher(const QList<QLineEdit*>& recherches, const QList<QLineEdit*>& resultats) override
    {
        for (int i = 0; i < recherches.size() && i < recherches_.size(); ++i)
            picker_->setChamp(recherches_[i], recherches[i]);
        for (int i = 0; i < resultats.size() && i < resultats_.size(); ++i)
            picker_->setChamp(resultats_[i], resultats[i]);
    }

private:
    std::unique_ptr<ControleurSaisie> picker_;
    QStringList recherches_, resultats_;
};

} // namespace

FabriqueSelecteur& fabriqueUtilEtablissements()
{
    static FabriqueSelecteur f = [](QObject* proprietaire) -> std::unique_ptr<SelecteurFiche> {
        return std::make_unique<SelecteurSaisie>(std::make_unique<UtilEtablissements>(Superviseur::superviseur()->contexteSaisie()),
                                                 QStringList{QStringLiteral("rechRne"), QStringLiteral("rechLibelle")},
                                                 QStringList{QStringLiteral("etabRne"), QStringLiteral("etabLibelle"),
                                                             QStringLiteral("etabAdresse"), QStringLiteral("etabCp")},
                                                 proprietaire);
    };
    return f;
}

FabriqueSelecteur& fabriqueUtilStructures()
{
    static FabriqueSelecteur f = [](QObject* proprietaire) -> std::unique_ptr<SelecteurFiche> {
        return std::make_unique<SelecteurSaisie>(std::make_unique<UtilStructures>(Superviseur::superviseur()->contexteSaisie()),
                                                 QStringList{QStringLiteral("rechCode"), QStringLiteral("rechLibelle")},
                                                 QStringList{QStringLiteral("structCode"), QStringLiteral("structAbrev"),
                                                             QStringLiteral("structLibelle")},
                                                 proprietaire);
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
