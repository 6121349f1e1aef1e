#pragma once
// The manager of the results module (tags 600 to 699): computation constants, jury minutes and
// transcripts; it also answers whether jury minutes are open and the mention services.
#include "OBilanPVJury.h"
#include "OGestionModule.h"

class OGestionBilans : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {6}; }
    QString titre() const override { return QStringLiteral("Bilans"); }
    QList<EntreeMenu> menu() const override;
    QList<Routage> routages() const override;
    // Registers the results windows that exist by their class names.
    static void enregistrerFenetres();

    bool lePvEstOuvert() const override;
    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                   bool compense) override;
    int construireMention(const QString& code) override;
    QVariantList recupererComptagePourEc(int ligne, int colonne) override;

protected:
    bool autoriser(int tag) override;

private:
    OBilanPVJury* jury() const;
};
