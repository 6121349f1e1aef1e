#pragma once
// The mention a mark earns before a jury, and the code stored for it: one rule for the jury grid,
// its detail windows and export, the transcripts and the diploma jury. Marks are exact decimals.
#include "foundation/Decimal.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <array>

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

// The same rule on floors brought once to each base they are asked on: a jury grid asks the
// mention of thousands of marks on a handful of bases.
class EchelleMentions {
public:
    explicit EchelleMentions(const QList<PlancherMention>& planchers = {});
    Mention mention(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                    bool compense) const;
    // Whether it was made from this very list: it holds the list, so a list changed since is
    // another one (a copy made on the change).
    bool faiteDe(const QList<PlancherMention>& planchers) const
    {
        return planchers.constData() == planchers_.constData() && planchers.size() == planchers_.size();
    }

private:
    struct Echelle {
        foundation::Decimal base;
        std::array<foundation::Decimal, 3> planchers; // the second to fourth floors on that base
    };
    const Echelle& echelle(const foundation::Decimal& base) const;

    QList<PlancherMention> planchers_;
    std::array<int, 4> codes_{}; // the stored code of the first four floors
    int codeRC_ = 5, codeAj_ = 6;
    mutable QVarLengthArray<Echelle, 4> echelles_;
};

// The code stored for a mention code: the key of the first floor of that mention, else 5 for "RC",
// 6 for "Aj", 0 for anything else.
int codeDeMention(const QString& code, const QList<PlancherMention>& planchers);
