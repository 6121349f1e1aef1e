#include "ui/ScrollLink.h"

#include <QScrollBar>

namespace ui {

void linkScrollBars(QScrollBar* leader, QScrollBar* follower)
{
    if (!leader || !follower || leader == follower)
        return;
    auto takeRange = [leader, follower] {
        if (follower->minimum() != leader->minimum() || follower->maximum() != leader->maximum())
            follower->setRange(leader->minimum(), leader->maximum());
        follower->setValue(leader->value());
    };
    // The follower's own scroll area sets its range again on each resize: put the leader's back.
    QObject::connect(leader, &QScrollBar::rangeChanged, follower, takeRange);
    QObject::connect(follower, &QScrollBar::rangeChanged, leader, takeRange);
    QObject::connect(leader, &QScrollBar::valueChanged, follower, &QScrollBar::setValue);
    QObject::connect(follower, &QScrollBar::valueChanged, leader, &QScrollBar::setValue);
    takeRange();
}

} // namespace ui
