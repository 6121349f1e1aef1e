#pragma once
// The mention a mark earns before a jury, and the code stored for it: one rule for the jury grid,
// its detail windows and export, the transcripts and the diploma jury. Marks are exact decimals.
#include "foundation/Decimal.h"

#include <QList>
#include <QString>

// A mention floor of a speciality for a year: the lowest mark, on 20, that earns the mention.
struct PlancherMention {
    foundation::Decimal plancher;
    qlonglong cmenKey = 0;
    QString cmenCode;
};

struct Mention {
    QString code;   // the floor's mention code, "RC", "Aj", or "" (no floor to give)
    int codeStocke; // what the results keep: the floor's cmenKey, 5 for "RC", 6 for "Aj", else 0
    bool operator==(const Mention&) const = default;
};

// Marks, factors and averages are compared and written with two decimals, a half away from zero.
foundation::Decimal arrondiDeuxDecimales(const foundation::Decimal& valeur);

// The mention of a mark on a base (its scale), with the pass mark on that same scale and the
// floors in ascending order. Below the pass mark: "RC" when compensated, else "Aj". From it: the
// highest of the second to fourth floors whose floor brought to the base the mark reaches, else
// the lowest floor. Floors past the fourth are never reached.
Mention mentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                      const QList<PlancherMention>& planchers, bool compense);

// The code stored for a mention code: the key of the first floor of that mention, else 5 for "RC",
// 6 for "Aj", 0 for anything else.
int codeDeMention(const QString& code, const QList<PlancherMention>& planchers);
