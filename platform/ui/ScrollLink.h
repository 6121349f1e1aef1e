#pragma once
// Two scroll bars moving as one: scrolling either moves the other. The follower takes the leader's
// range, so that a header whose scroll area is a scroll bar taller than the centre's still lines up
// at the very end.
class QScrollBar;

namespace ui {

void linkScrollBars(QScrollBar* leader, QScrollBar* follower);

} // namespace ui
