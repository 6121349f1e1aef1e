#pragma once
// A view that draws a text as a Code 128 bar code (code set B, with its check character), turned
// by 0 to 3 quarter turns, with a caption under it; hands the drawing out as EPS data for the
// report templates or as an image for windows.
#include "documents/Code128.h"

#include <QImage>
#include <QSizeF>
#include <QVariant>
#include <QWidget>

class CodeBarreView : public QWidget {
    Q_OBJECT
public:
    explicit CodeBarreView(QWidget* parent = nullptr);

    // The frame in points (fractional: the widget itself is sized to the points rounded up).
    QSizeF frameSize() const { return frame_; }
    void setFrameSize(const QSizeF& size);

    // EPS data of the view, or nothing (empty) for an empty text or one that cannot be coded
    // (after the alert "ERREUR caractere"): a label is never printed blank.
    QByteArray dataPourCode(const QVariant& code, float pitch, int position, const QVariant& libelle);
    // The same as an image, scale pixels per point; a null image for nothing.
    QImage imagePourCode(const QVariant& code, float pitch, int position, const QVariant& libelle, double scale = 1.0);

    // Nothing more is drawn.
    void viderCode();
    // Blank view.
    void effacerView();

    const QString& leCode() const { return leCode_; }
    const QString& leLibelle() const { return leLibelle_; }
    float lePitch() const { return lePitch_; }
    int laPosition() const { return laPosition_; }

    // No value, the null value, "*nil*": the empty text.
    static QString recupererChaine(const QVariant& v);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool prendreCode(const QVariant& code, float pitch, int position, const QVariant& libelle);
    documents::code128::Drawing drawing() const;

    QString leCode_;
    QString leLibelle_;
    float lePitch_ = 0.01f;
    int laPosition_ = 0;
    QSizeF frame_;
};
