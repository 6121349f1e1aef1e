#pragma once
// Tab 1 of the computation constants window: the mention floors of the speciality for the year,
// and the compensation rules of the semester, each a basket of countable units picked one by one.
#include "OBilanPanneau.h"

class OBilanConstanteCompensation : public OBilanPanneau {
    Q_OBJECT
public:
    explicit OBilanConstanteCompensation(QObject* parent = nullptr);

    void load();
    void loadNotifications() {}
    void awakeFromNib();

    void selectionnerEOD(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun,
                         bool deliberationSemestrielle, bool monoSemestre);
    void selectionnerMentions(int fspnKey, int fannKey);
    void selectionnerUe(int fspnKey, int fannKey, int niveau, int mrsemKey, int commun, bool deliberationSemestrielle, bool monoSemestre);
    void selectionnerCompensations(int msemKey, int fannKey);
    void rafraichirElements(const QString& table);

    // Every field of the panel against the model; the rule's fields may be empty for a floor.
    bool verifierConstantes(bool pourUneRegle = true);
    void modifierMention();
    void mettreCompensationDansPanier();
    void viderPanier();
    void ajouterCompensation();
    void modifierCompensation();
    void supprimerCompensation();

    void tableViewSelectionDidChange(ui::TableView* table) override;

    orm::DisplayGroup* mentionEOD() const { return mentionEOD_; }
    orm::DisplayGroup* ueEOD() const { return ueEOD_; }
    orm::DisplayGroup* compensationEOD() const { return compensationEOD_; }
    ui::TableView* mentionTBV() const;
    ui::TableView* ueTBV() const;
    ui::TableView* compensationTBV() const;

    int myKey = 0, myYear = 0, myLevel = 0, myMrsemkey = 0, myMsemkey = 0, myMparkey = 0, myCommun = 0;
    bool myDelibBool = true, myPositionBool = true;

private:
    orm::DisplayGroup* mentionEOD_;
    orm::DisplayGroup* ueEOD_;
    orm::DisplayGroup* compensationEOD_;

    bool peutEcrire();
    // The selected rule for a change or a deletion, with its audit key and shown code; nothing
    // after the refusal when the right or the selection is missing.
    orm::RecordPtr regleChoisie();
    void reprendreApresRefus();
    // Deliberated once a year over both semesters: the rules go to both semesters of the level.
    bool tc() const { return !myDelibBool && !myPositionBool; }
    // The floor keeps the order of the list: above the floor before it, below the one after it.
    bool verifierOrdreDesPlanchers(const orm::RecordPtr& ligne);
    QVariantMap valeursCompensation() const;
    bool executerCompensation(const QString& procedure, QVariantMap arguments);
    QVariant annee() const;
};
