#pragma once
// The module host: the ten module managers, the dispatch of tools-menu tags by hundreds and the
// routing of changed tables to the managers that show them.
#include "Onglets.h"

#include <QObject>

#include <memory>
#include <vector>

class Outils : public QObject {
    Q_OBJECT
public:
    explicit Outils(QObject* parent = nullptr);
    ~Outils() override;
    // Creates the managers, then load to each, then loadNotifications to each, in their order.
    void load();
    void loadNotifications() {}
    void setTVEnabled(bool on);
    bool isTVEnabled() const { return TVSetEnabled_; }
    // A menu tag: the manager of its hundreds receives the whole tag.
    void load(int tag);
    void rafraichirElements(const QString& table);
    // Whether some manager passes on changes of the table.
    bool afficheTable(const QString& table) const;
    bool lePvBilansEstOuvert() const;
    bool lePvDiplomesEstOuvert() const;
    // The mention services, answered by the results manager.
    QVariantList recupererComptagePourEc(int ligne, int colonne);
    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base, bool compense);
    int construireMention(const QString& code);

    const std::vector<std::unique_ptr<OGestionModule>>& managers() const { return managers_; }
    // The manager of a class name ("OGestionBilans"), or nullptr.
    OGestionModule* manager(const QString& nom) const;
    // The manager of a tag's hundreds, or nullptr (tags outside 0..999 have none).
    OGestionModule* managerFor(int tag) const;

private:
    std::vector<std::unique_ptr<OGestionModule>> managers_;
    bool TVSetEnabled_ = false;
};
