#pragma once
// The report generator: a template, the rows and a dictionary of named values give PDF data or
// EPS data, drawn once by cairo for both. A report of several pages in EPS form is written as
// multi-page PostScript, since an EPS file holds one page.
#include "documents/ReportTemplate.h"
#include "documents/RowSource.h"

#include <QVariantMap>

namespace documents {

enum class ReportFormat { Pdf, Eps };

struct ReportOutput {
    QByteArray data;
    int pages = 0;
    QString error;
    bool ok() const { return error.isEmpty() && !data.isEmpty(); }
};

ReportOutput renderReport(const ReportTemplate& tpl, const RowSource& rows, const QVariantMap& values, ReportFormat format);

// Several reports in one document, the pages of each after those of the one before; each keeps
// its page size and numbers its own pages.
struct ReportPart {
    const ReportTemplate& tpl;
    const RowSource& rows;
    const QVariantMap& values;
};
ReportOutput renderReports(const QList<ReportPart>& parts, ReportFormat format);

// Text of a value as an element shows it (number and date formats; empty for no value or null).
QString formatValue(const QVariant& value, const ReportElement& element);

} // namespace documents
