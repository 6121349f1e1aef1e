#pragma once
// A printed PDF read back as text, through pdftotext (poppler-utils) when it is installed.
#include <QString>

// Whether pdftotext is missing: a test that reads a PDF's text skips then.
bool sansPdftotext();
// The text of a PDF as pdftotext lays its pages out, or of that page only (from 1); empty
// without the tool.
QString textePdf(const QString& fichier, int page = 0);
// The words of a text found in a page with any spacing between them.
bool contientLesMots(const QString& page, const QString& texte);
