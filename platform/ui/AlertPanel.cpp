/*
 * Builds a modal dialog from a request and sizes it in the constructor, so the caller need only
 * run it and read answer(). A button stores its own answer before closing the dialog with
 * accept(), while Escape or the window's close box passes through reject(). The width is worked
 * out first, without the layout's margins, and the height then follows from the wrapped text.
 */
#include "ui/AlertPanel.h"

#include "ui/WindowPlacement.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

AlertPanel::AlertPanel(const AlertRequest& request, QWidget* parent)
    : QDialog(parent), title_(new QLabel(request.title, this)), message_(new QLabel(request.message, this))
{
    setObjectName(QStringLiteral("alertPanel"));
    setWindowTitle(request.title);
    setModal(true);
    QFont gras = title_->font();
    gras.setBold(true);
    gras.setPointSizeF(gras.pointSizeF() * 1.15);
    title_->setFont(gras);
    title_->setObjectName(QStringLiteral("alertTitle"));
    title_->setVisible(!request.title.trimmed().isEmpty());
    message_->setObjectName(QStringLiteral("alertMessage"));
    // Shown as written: a message with angle brackets is not read as rich text, as a label would
    // otherwise guess.
    message_->setTextFormat(Qt::PlainText);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* boutons = new QHBoxLayout;
    const auto bouton = [this](const QString& texte, AlertAnswer reponse) {
        auto* b = new QPushButton(texte, this);
        // In a dialog a push button is auto-default from the start and would take Enter once
        // focused; this leaves Enter to the one default button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, reponse] {
            answer_ = reponse;
            accept();
        });
        buttons_ << b;
        return b;
    };
    QPushButton* defaut = bouton(request.defaultButton.isEmpty() ? QStringLiteral("OK") : request.defaultButton, AlertAnswer::Default);
    defaut->setDefault(true);
    QPushButton* alternatif = request.alternateButton.isEmpty() ? nullptr : bouton(request.alternateButton, AlertAnswer::Alternate);
    QPushButton* autre = request.otherButton.isEmpty() ? nullptr : bouton(request.otherButton, AlertAnswer::Other);
    // The other button stands apart on the left, the default one on the right.
    if (autre)
        boutons->addWidget(autre);
    boutons->addStretch(1);
    if (alternatif)
        boutons->addWidget(alternatif);
    boutons->addWidget(defaut);

    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(title_);
    colonne->addWidget(message_);
    colonne->addSpacing(6);
    colonne->addLayout(boutons);

    // As wide as the title, in the panel and in the title bar, and the buttons need; a long
    // message wraps rather than widen the panel past half the screen.
    const QMargins marges = colonne->contentsMargins();
    const int bords = marges.left() + marges.right();
    const QScreen* ecran = screen();
    const int plafond = ecran ? qMax(360, ecran->availableGeometry().width() / 2) : 640;
    int largeur = qMax(boutons->sizeHint().width(), 300);
    largeur = qMax(largeur, QFontMetrics(gras).horizontalAdvance(request.title) + 2);
    largeur = qMax(largeur, WindowPlacement::titleWidth(this) - bords);
    int ligne = 0;
    for (const QString& l : request.message.split(QLatin1Char('\n')))
        ligne = qMax(ligne, QFontMetrics(message_->font()).horizontalAdvance(l) + 2);
    // The longest message line widens the panel only up to the limit. With 1920 pixels available
    // the limit is 960; with side margins of 22 in all, a 2000 pixel line gives 938.
    largeur = qMax(largeur, qMin(ligne, plafond - bords));
    // A title longer than the screen allows wraps too.
    title_->setWordWrap(largeur + bords > plafond);
    message_->setWordWrap(true);
    // The title may have gone past the limit above, so the width is cut back here, though not
    // below what the buttons need side by side.
    largeur = qMin(largeur, qMax(plafond - bords, boutons->sizeHint().width()));
    title_->setMinimumWidth(qMin(largeur, QFontMetrics(gras).horizontalAdvance(request.title) + 2));
    message_->setMinimumWidth(largeur);
    colonne->activate();
    // heightForWidth() gives -1 when the layout's height does not depend on its width; the size
    // hint then stands in.
    resize(largeur + bords, heightForWidth(largeur + bords) > 0 ? heightForWidth(largeur + bords) : sizeHint().height());
}

void AlertPanel::reject()
{
    // Closing the panel, or Escape, answers the default.
    answer_ = AlertAnswer::Default;
    QDialog::reject();
}

} // namespace ui
