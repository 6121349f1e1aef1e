/*
 * Compares the typed text with the text rendered from the shown mark, so display and comparison
 * must use the same conversion for an untouched field to be recognised.
 */
#include "NotesDispense.h"

#include "KVAConversions.h"

namespace inscriptions {

namespace {

const KVAConversions& conversions()
{
    static const KVAConversions c;
    return c;
}

} // namespace

QString texteDeNote(const QVariant& note) { return conversions().recupererChaine(note); }

QVariant noteEnvoyee(const QString& saisi, const QVariant& montree, const QVariant& stockee)
{
    if (saisi == texteDeNote(montree))
        return stockee;
    return conversions().recupererDecimal(saisi);
}

} // namespace inscriptions
