#pragma once
// The mark an exemption sends from a window's mark field. The field shows the selected record's
// mark; left as it showed it, it gives back the stored mark, so that an exemption never writes
// over a mark the user did not touch.
#include <QString>
#include <QVariant>

namespace inscriptions {

// The text a mark field shows for a record's mark: empty for none.
QString texteDeNote(const QVariant& note);

// `saisi`: the field's text; `montree`: the record's value the field was filled from; `stockee`:
// the value the procedure writes (a semester shows its latest session's mark and writes its
// first session's). An untouched field gives `stockee`, any other text its leading decimal, an
// empty one the null value.
QVariant noteEnvoyee(const QString& saisi, const QVariant& montree, const QVariant& stockee);

} // namespace inscriptions
