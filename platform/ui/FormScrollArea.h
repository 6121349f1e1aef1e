#pragma once
// A scroll area for a form taller than a small screen: the form scrolls up and down, while the
// area stays as wide as the form needs, so that it never scrolls sideways instead of widening.
#include <QScrollArea>

namespace ui {

class FormScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FormScrollArea(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The form's width with the vertical scroll bar and the frame beside it.
    int largeurDuFormulaire(int largeur) const;
};

} // namespace ui
