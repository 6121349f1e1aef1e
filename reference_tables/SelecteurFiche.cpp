/*
 * Adapts the frame's record pickers to the small interface used by the reference-table panels. A
 * factory builds the picker with the supervisor's entry context and wraps it with two lists of
 * outlet names; the panel then loads it and hands over its own line edits, which are matched to
 * those names by position. When the picker announces the next field, the wrapper posts the same
 * notification under its own identity.
 */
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
    // The body must use picker_, since the parameter is empty once moved from.
    SelecteurSaisie(std::unique_ptr<ControleurSaisie> picker, QStringList recherches, QStringList resultats, QObject* parent)
        : SelecteurFiche(parent), picker_(std::move(picker)), recherches_(std::move(recherches)), resultats_(std::move(resultats))
    {
        // The owner listens to its selector: what the picker announces is announced again from here.
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("ChampSuivant"), static_cast<const QObject*>(picker_.get()), [this](const foundation::Notification& n) {
                // The panel observes the selector and knows nothing of the inner picker, so the
                // object of the notification is replaced while its name and user info are kept.
                foundation::NotificationCenter::defaultCenter().post(n.name, static_cast<const QObject*>(this), n.userInfo);
            });
    }
    // The registered callback captures this, so it has to be withdrawn before the object goes.
    ~SelecteurSaisie() override { foundation::NotificationCenter::defaultCenter().removeObserver(this); }
    void load() override { picker_->load(); }
    void loadNotifications() override { picker_->loadNotifications(); }
    void brancher(const QList<QLineEdit*>& recherches, const QList<QLineEdit*>& resultats) override
    {
        // Matching is by position and stops at the shorter list: with two search fields, the first
        // takes rechRne and the second rechLibelle. Reordering either list fills the wrong fields.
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
    // The supervisor is asked for its context when the factory is called, not when it is fetched.
    // The static is returned by reference, so assigning to it replaces the picker for later
    // callers.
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
