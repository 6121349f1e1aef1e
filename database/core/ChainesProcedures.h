#pragma once
// The "$" chains the bulk procedures receive: every field of every item followed by "$", one more
// "$" closing the list ("12$3$15$3$$"; "$" is the empty list).
#include "database/Procedures.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvanel {

// The items of a chain of integers of `champs` fields each; a chain that does not read so is
// refused with that code and message.
inline QList<QList<qlonglong>> lireChaine(database::ProcedureContext& c, const QString& chaine, int champs, int code, const QString& refus)
{
    if (!chaine.endsWith(QLatin1Char('$')))
        c.refuse(code, refus);
    const QStringList textes = chaine.left(chaine.size() - 1).split(QLatin1Char('$'));
    if (textes.last() != QString() || (textes.size() - 1) % champs != 0)
        c.refuse(code, refus);
    QList<QList<qlonglong>> items;
    for (int i = 0; i + 1 < textes.size(); i += champs) {
        QList<qlonglong> item;
        for (int k = 0; k < champs; ++k) {
            bool ok = false;
            item << textes[i + k].trimmed().toLongLong(&ok);
            if (!ok)
                c.refuse(code, refus);
        }
        items << item;
    }
    return items;
}

} // namespace orvanel
