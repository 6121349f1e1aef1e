#pragma once
// Hosts a CodeBarreView in a content view and sizes either the view to the code (hidden: a
// fixed module width) or the bars to the view (visible: the module width fitted to the view).
#include "CodeBarreView.h"

#include <QObject>
#include <QPointer>

class CodeBarreControleur : public QObject {
    Q_OBJECT
public:
    explicit CodeBarreControleur(QObject* parent = nullptr);

    // Outlets: the host view, and the bar-code view (made in the host when not given).
    QPointer<QWidget> contentView;
    QPointer<CodeBarreView> barCodeView;

    // False when no content view is connected.
    bool initCodeBarreControleurVisible(bool visible);

    // False while visible (the pitch is then fitted) or for a pitch not above 0.
    bool setPitch(float pitch);
    float pitch() const { return pitch_; }
    // False for a negative value; else kept modulo 4.
    bool setPosition(int position);
    int position() const { return position_; }
    bool contentViewIsVisible() const { return contentViewIsVisible_; }

    // The module width in inches that fills the view's length with the code and its quiet zones.
    float definePitchForCode(const QVariant& code) const;
    // Sizes the bar-code view to the code at the current pitch and answers the size in points.
    QSizeF defineViewForCode(const QVariant& code);

    QByteArray dataPourCode(const QVariant& code, const QVariant& libelle);
    QImage imagePourCode(const QVariant& code, const QVariant& libelle, double scale = 1.0);

private:
    float pitchPourCode(const QVariant& code);

    float pitch_ = 0.01f;
    int position_ = 0;
    bool contentViewIsVisible_ = false;
};
