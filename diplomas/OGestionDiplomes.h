#pragma once
// The manager of the diploma juries and documents (tags 700 to 799): the jury minutes (701), the
// success attestations (702) and the diploma supplements (703). It answers whether the minutes are
// on screen and passes the mention services to the jury grid through the minutes.
#include "OGestionModule.h"

// What the manager asks of its jury-minutes window (the window forwards to its grid).
class ODiplomePVJury {
public:
    virtual ~ODiplomePVJury() = default;
    virtual bool lePvEstOuvert() const = 0;
    virtual QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil,
                                           const foundation::Decimal& base, bool avecBool) = 0;
    virtual int construireMention(const QString& mention) = 0;
};

class OGestionDiplomes : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {7}; }
    QString titre() const override { return QStringLiteral("Diplômes"); }
    // A window whose class has no factory yet leaves its item disabled.
    QList<EntreeMenu> menu() const override
    {
        return {
            {701, "ODiplomePV", "Procès-verbaux de diplôme"},
            {702, "ODiplomeAttestations", "Attestations de réussite"},
            {703, "ODiplomeSupplements", "Suppléments au diplôme"},
        };
    }
    QList<Routage> routages() const override { return {{{"VREL_FORMATION_SUPPLEMENT"}, "ODiplomeSupplements", false}}; }
    // Registers the diploma windows that exist by their class names.
    static void enregistrerFenetres();

    bool lePvEstOuvert() const override;
    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                   bool avecBool) override;
    int construireMention(const QString& mention) override;

protected:
    bool autoriser(int tag) override;

private:
    ODiplomePVJury* jury() const;
};
