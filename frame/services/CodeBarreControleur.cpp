/*
 * Keeps the module width of a bar code and the frame of its view in step, in one of two
 * directions. With a visible host, the width is worked out from the frame for each code; with a
 * hidden one, the frame is worked out from the width that was set. Data and image requests both go
 * through pitchPourCode and come back empty until a bar-code view is there.
 */
#include "CodeBarreControleur.h"

CodeBarreControleur::CodeBarreControleur(QObject* parent) : QObject(parent) {}

bool CodeBarreControleur::initCodeBarreControleurVisible(bool visible)
{
    if (!contentView)
        return false;
    if (!barCodeView)
        barCodeView = new CodeBarreView(contentView);
    contentViewIsVisible_ = visible;
    pitch_ = 0.01f;
    position_ = 0;
    barCodeView->setParent(contentView);
    barCodeView->move(0, 0);
    // The frame takes the host's size here, before the hidden case shrinks the host to 1 by 1.
    barCodeView->setFrameSize(QSizeF(contentView->size()));
    if (visible) {
        pitch_ = -1.0f; // fitted to the view at each code
        // A host 100 wide and 300 high gives position 1, so the bars run along its longer side.
        position_ = contentView->height() > contentView->width() ? 1 : 0;
    } else {
        contentView->resize(1, 1);
    }
    barCodeView->update();
    return true;
}

bool CodeBarreControleur::setPitch(float pitch)
{
    // Written as a negation so that a NaN is refused too.
    if (contentViewIsVisible_ || !(pitch > 0))
        return false;
    pitch_ = pitch;
    return true;
}

bool CodeBarreControleur::setPosition(int position)
{
    if (position < 0)
        return false;
    position_ = position % 4;
    return true;
}

float CodeBarreControleur::definePitchForCode(const QVariant& code) const
{
    if (!barCodeView)
        return 0;
    const int n = int(CodeBarreView::recupererChaine(code).size());
    const QSizeF f = barCodeView->frameSize();
    const double length = (position_ == 0 || position_ == 2) ? f.width() : f.height();
    // 72 points make an inch: a 144-point length over 100 modules gives 0.02 inch each.
    return float(length / 72.0 / documents::code128::sizedModules(n));
}

QSizeF CodeBarreControleur::defineViewForCode(const QVariant& code)
{
    const int n = int(CodeBarreView::recupererChaine(code).size());
    const double length = 72.0 * documents::code128::sizedModules(n) * double(pitch_);
    const double thickness = pitch_ > 0.016f ? 90.0 : 36.0;
    const QSizeF size = (position_ == 0 || position_ == 2) ? QSizeF(length, thickness) : QSizeF(thickness, length);
    if (barCodeView)
        barCodeView->setFrameSize(size);
    return size;
}

float CodeBarreControleur::pitchPourCode(const QVariant& code)
{
    if (contentViewIsVisible_)
        return definePitchForCode(code);
    // Called for its effect on the frame; the size it returns is not needed here.
    defineViewForCode(code);
    return pitch_;
}

QByteArray CodeBarreControleur::dataPourCode(const QVariant& code, const QVariant& libelle)
{
    if (!barCodeView)
        return {};
    // The pitch argument is evaluated before the view's method runs, so a hidden view already has
    // its new frame when it draws.
    return barCodeView->dataPourCode(code, pitchPourCode(code), position_, libelle);
}

QImage CodeBarreControleur::imagePourCode(const QVariant& code, const QVariant& libelle, double scale)
{
    if (!barCodeView)
        return {};
    return barCodeView->imagePourCode(code, pitchPourCode(code), position_, libelle, scale);
}
