// Draws the placeholder logos shipped in resources/ (plain shapes, to be replaced by a site's own
// "Logo" variant). Build and run from the source folder:
//   g++ -std=c++20 -fPIC tools/make_logos.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_logos
//   QT_QPA_PLATFORM=offscreen /tmp/make_logos resources
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

static bool draw(const QString& path, const QColor& fond, const QColor& forme, bool disque)
{
    QImage image(160, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawRoundedRect(QRectF(4, 4, 152, 72), 10, 10);
    p.setBrush(forme);
    if (disque)
        p.drawEllipse(QRectF(50, 10, 60, 60));
    else
        p.drawPolygon(QPolygonF({QPointF(80, 10), QPointF(125, 70), QPointF(35, 70)}));
    p.end();
    QImageWriter writer(path, "tiff");
    writer.setCompression(1); // LZW keeps the files small
    return writer.write(image);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
    const bool ok = draw(folder + QStringLiteral("/Logo.tiff"), QColor(0x1f, 0x4e, 0x79), QColor(0xf2, 0xc1, 0x4e), true)
                    && draw(folder + QStringLiteral("/LogoUniversite.tiff"), QColor(0x6b, 0x1f, 0x3a), Qt::white, false);
    return ok ? 0 : 1;
}
