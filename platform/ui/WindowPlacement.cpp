#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace ui {

namespace {

// A usual title bar and border (some window managers add a handle at the bottom), until a
// window on the screen shows the real ones.
const QMargins kCadreHabituel(4, 30, 4, 8);
// Beside the title: the window menu, minimise, maximise and close buttons and their padding.
const int kBoutonsDuTitre = 140;

std::optional<QMargins>& cadreConnu()
{
    static std::optional<QMargins> cadre;
    return cadre;
}

WindowPlacement* instance = nullptr;

bool aPlacer(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default:
        return false; // menus, pop-ups, tooltips, splash screens
    }
    if (w->windowFlags() & Qt::X11BypassWindowManagerHint)
        return false;
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QMargins cadreMesure(const QWidget* w)
{
    const QRect f = w->frameGeometry(), g = w->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// Size and place, keeping the window's own wish to be sized again at its next showing when its
// size did not change.
void appliquer(QWidget* w, const QRect& g)
{
    const bool redimensionnee = w->testAttribute(Qt::WA_Resized);
    const bool memeTaille = g.size() == w->size();
    w->setGeometry(g);
    if (!redimensionnee && memeTaille)
        w->setAttribute(Qt::WA_Resized, false);
}

} // namespace

void WindowPlacement::install()
{
    if (instance || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    instance = new WindowPlacement;
    instance->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(instance);
}

QRect WindowPlacement::availableArea(const QWidget* window)
{
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* ecran = parent && parent->isVisible() ? parent->screen() : window->screen();
    if (!ecran)
        ecran = QGuiApplication::primaryScreen();
    return ecran ? ecran->availableGeometry() : QRect();
}

QMargins WindowPlacement::frameMargins(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (window->isVisible() && window->frameGeometry() != window->geometry())
        return cadreMesure(window);
    // Before it is framed, a window will have the frame the others have.
    if (!cadreConnu())
        for (const QWidget* autre : QApplication::topLevelWidgets())
            if (autre != window && autre->isVisible() && aPlacer(autre) && !(autre->windowFlags() & Qt::FramelessWindowHint)
                && autre->frameGeometry() != autre->geometry()) {
                cadreConnu() = cadreMesure(autre);
                break;
            }
    return cadreConnu().value_or(kCadreHabituel);
}

int WindowPlacement::titleWidth(const QWidget* window)
{
    QString titre = window->windowTitle();
    titre.remove(QLatin1String("[*]"));
    if (titre.trimmed().isEmpty())
        return 0;
    // Title bars write in bold, often a little larger than the windows' own text.
    QFont police = QApplication::font();
    police.setBold(true);
    if (police.pointSizeF() > 0)
        police.setPointSizeF(police.pointSizeF() * 1.1);
    return QFontMetrics(police).horizontalAdvance(titre) + kBoutonsDuTitre;
}

QRect WindowPlacement::fit(const QWidget* window, const QRect& area, const QMargins& frame, const QPoint& centre)
{
    const QRect place = area.marginsRemoved(frame);
    QSize taille = window->size();
    const int titre = titleWidth(window) - frame.left() - frame.right();
    if (taille.width() < titre)
        taille.setWidth(qMin(titre, window->maximumWidth()));
    // Never beyond the screen, unless the window cannot be made that small.
    taille = taille.boundedTo(place.size()).expandedTo(window->minimumSize());
    QPoint coin = window->testAttribute(Qt::WA_Moved) ? window->geometry().topLeft()
                                                      : centre - QPoint(taille.width() / 2, taille.height() / 2);
    coin.setX(qMax(place.left(), qMin(coin.x(), place.right() + 1 - taille.width())));
    coin.setY(qMax(place.top(), qMin(coin.y(), place.bottom() + 1 - taille.height())));
    return {coin, taille};
}

void WindowPlacement::place(QWidget* window)
{
    if (!aPlacer(window))
        return;
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A window without a place of its own opens over the window it belongs to.
    const QPoint centre = parent && parent->isVisible() && parent != window ? parent->frameGeometry().center() : area.center();
    appliquer(window, fit(window, area, frameMargins(window), centre));
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (aPlacer(w)) {
            place(w);
            // Once the window manager has framed it, its real frame is known: place it again if
            // that frame is not the one foreseen.
            QTimer::singleShot(300, w, [fenetre = QPointer<QWidget>(w)] {
                if (!fenetre || !fenetre->isVisible() || fenetre->frameGeometry() == fenetre->geometry())
                    return;
                cadreConnu() = cadreMesure(fenetre);
                const QRect area = availableArea(fenetre);
                if (!area.isEmpty() && !area.contains(fenetre->frameGeometry()) && aPlacer(fenetre))
                    appliquer(fenetre, fit(fenetre, area, *cadreConnu(), area.center()));
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
