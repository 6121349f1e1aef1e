/*
 * Writes a one-page A4 PDF with a title, the two paths it was given and the current time, as a
 * trial of PDF output. The arguments are checked first; after that Cairo keeps any error inside
 * its objects, and a single status check at the end covers creation, drawing and writing.
 */
#include "services/TestImpression.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cairo-pdf.h>
#include <cairo.h>

namespace services {

void TestImpression::ouvrirImpression(const QString& dossierRessources, const QString& cheminPdf)
{
    if (dossierRessources.isEmpty() || !QFileInfo(dossierRessources).isDir())
        throw ComponentException(QStringLiteral("impression/DossierIntrouvable"),
                                 QStringLiteral("dossier des ressources introuvable : %1").arg(dossierRessources));
    if (cheminPdf.isEmpty())
        throw ComponentException(QStringLiteral("impression/EcritureImpossible"), QStringLiteral("aucun fichier PDF"));

    // A4 in points.
    cairo_surface_t* surface = cairo_pdf_surface_create(QFile::encodeName(cheminPdf).constData(), 595.0, 842.0);
    // If the surface could not be created, Cairo still returns a usable object in an error state
    // and drawing on it does nothing, so no test is needed here.
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 18);
    cairo_move_to(cr, 56, 80);
    cairo_show_text(cr, "Test d'impression");
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    const QByteArray lignes[] = {
        QStringLiteral("Ressources : %1").arg(QDir::toNativeSeparators(dossierRessources)).toUtf8(),
        QStringLiteral("Fichier : %1").arg(QDir::toNativeSeparators(cheminPdf)).toUtf8(),
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")).toUtf8(),
    };
    double y = 120;
    for (const QByteArray& l : lignes) {
        cairo_move_to(cr, 56, y);
        cairo_show_text(cr, l.constData());
        y += 16;
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the status has to be read after this call to
    // include write errors, and before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw ComponentException(QStringLiteral("impression/EcritureImpossible"),
                                 QStringLiteral("écriture impossible de %1 : %2")
                                     .arg(cheminPdf, QString::fromUtf8(cairo_status_to_string(status))));
}

} // namespace services
