#pragma once
// The examination marks sheet as the examinations tab knows it: the results subsystem registers a
// maker of sheets, and the tab owns the sheet it makes, which it hands an examination directly.
#include "foundation/NotificationCenter.h"

#include <functional>
#include <memory>

class QDialog;

class FeuilleNotesExamen {
public:
    virtual ~FeuilleNotesExamen() = default;
    virtual void load() = 0;
    virtual void loadNotifications() = 0;
    virtual void executerNotification(const foundation::Notification& n) = 0;
    virtual QDialog* odetailPanel() const = 0;
};

using FabriqueFeuilleNotes = std::function<std::unique_ptr<FeuilleNotesExamen>()>;
// Empty until the results subsystem has registered its sheet.
inline FabriqueFeuilleNotes& fabriqueFeuilleNotesExamen()
{
    static FabriqueFeuilleNotes fabrique;
    return fabrique;
}
