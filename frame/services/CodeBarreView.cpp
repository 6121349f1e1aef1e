/*
 * Holds one code with its caption, width, turn and frame, and renders that state as EPS bytes, as
 * an image or on screen. The two export calls first store their arguments through prendreCode, so
 * a request for data also changes what the widget paints next. An empty stored code leaves the
 * widget white.
 */
#include "CodeBarreView.h"

#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QPainter>

#include <cmath>

CodeBarreView::CodeBarreView(QWidget* parent) : QWidget(parent) {}

void CodeBarreView::setFrameSize(const QSizeF& size)
{
    frame_ = size;
    // The widget needs whole sizes of at least 1, so 72.2 becomes 73, while frame_ keeps the
    // fraction for the drawing.
    resize(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))));
    update();
}

QString CodeBarreView::recupererChaine(const QVariant& v)
{
    if (foundation::isEmptyValue(v))
        return {};
    const QString s = foundation::displayText(v);
    return s == QLatin1String("*nil*") ? QString() : s;
}

bool CodeBarreView::prendreCode(const QVariant& code, float pitch, int position, const QVariant& libelle)
{
    leCode_ = recupererChaine(code);
    leLibelle_ = recupererChaine(libelle);
    lePitch_ = pitch;
    // In C++ -1 % 4 is -1; adding 4 and reducing again gives 3, so a negative turn also lands in 0
    // to 3.
    laPosition_ = ((position % 4) + 4) % 4;
    // Until a frame has been set, the widget's own size serves as one.
    if (frame_.isEmpty())
        frame_ = QSizeF(size());
    update();
    // Refused without an alert, unlike a character that cannot be coded.
    if (leCode_.isEmpty() || lePitch_ <= 0)
        return false;
    const auto enc = documents::code128::encodeB(leCode_);
    if (!enc.ok()) {
        // Cleared before the alert, so a repaint from here on finds no code to draw.
        viderCode();
        ui::Alert::run(QStringLiteral("ERREUR caractere"),
                       QStringLiteral("Le caractere %1 est inconnu.").arg(enc.unknownCharacter), QStringLiteral("OK"));
        return false;
    }
    return true;
}

documents::code128::Drawing CodeBarreView::drawing() const
{
    return {leCode_, leLibelle_, double(lePitch_), laPosition_, frame_};
}

QByteArray CodeBarreView::dataPourCode(const QVariant& code, float pitch, int position, const QVariant& libelle)
{
    if (!prendreCode(code, pitch, position, libelle))
        return {};
    return documents::code128::eps(drawing());
}

QImage CodeBarreView::imagePourCode(const QVariant& code, float pitch, int position, const QVariant& libelle, double scale)
{
    if (!prendreCode(code, pitch, position, libelle))
        return {};
    return documents::code128::image(drawing(), scale);
}

void CodeBarreView::viderCode()
{
    leCode_.clear();
    update();
}

void CodeBarreView::effacerView()
{
    leCode_.clear();
    update();
}

void CodeBarreView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (leCode_.isEmpty())
        return;
    const double ratio = devicePixelRatioF();
    QImage img = documents::code128::image(drawing(), ratio);
    // At a ratio of 2, a 100-point frame is drawn with 200 pixels; marking the image with the
    // ratio brings it back to 100 logical units.
    img.setDevicePixelRatio(ratio);
    p.drawImage(QPointF(0, 0), img);
}
