#include "ui/FormScrollArea.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

namespace ui {

FormScrollArea::FormScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

int FormScrollArea::largeurDuFormulaire(int largeur) const
{
    return largeur + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

QSize FormScrollArea::minimumSizeHint() const
{
    QSize s = QScrollArea::minimumSizeHint();
    if (const QWidget* w = widget())
        s.setWidth(std::max(s.width(), largeurDuFormulaire(w->minimumSizeHint().expandedTo(w->minimumSize()).width())));
    return s;
}

QSize FormScrollArea::sizeHint() const
{
    QSize s = QScrollArea::sizeHint();
    if (const QWidget* w = widget())
        s.setWidth(std::max(s.width(), largeurDuFormulaire(w->sizeHint().width())));
    return s;
}

bool FormScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // A form whose layout changed (another view shown) may need another size: the window's
    // layout asks again and the scroll bars follow.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace ui
