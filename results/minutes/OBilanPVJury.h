#pragma once
#include "foundation/Decimal.h"

#include <QString>
#include <QVariantList>

// What the manager asks of its jury-minutes window (the window forwards to its grid).
class OBilanPVJury {
public:
    virtual ~OBilanPVJury() = default;
    virtual bool lePvEstOuvert() const = 0;
    virtual QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil,
                                           const foundation::Decimal& base, bool compense) = 0;
    virtual int construireMention(const QString& code) = 0;
    virtual QVariantList recupererComptagePourEc(int ligne, int colonne) = 0;
};
