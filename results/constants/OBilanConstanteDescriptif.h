#pragma once
// Tab 0 of the computation constants window: the constants of the chosen track-semester, of its
// units and elements, and how an absence counts for its examination elements. Every save checks
// all sections first, then runs its procedure, audits and broadcasts.
#include "OBilanPanneau.h"

#include <memory>

class UtilFormules;
class QAbstractButton;

class OBilanConstanteDescriptif : public OBilanPanneau {
    Q_OBJECT
public:
    explicit OBilanConstanteDescriptif(QObject* parent = nullptr);
    ~OBilanConstanteDescriptif() override;

    void load();
    void loadNotifications() {}
    void awakeFromNib();
    void initialiserConstantes();
    void configurerConstantes();

    void selectionnerEOD(int fspnKey, int fannKey, int mrsemKey, int commun, int semestre, bool deliberationSemestrielle,
                         bool monoSemestre);
    void selectionnerSemestre(int fannKey, int mrsemKey);
    void selectionnerElt(int fspnKey, int fannKey, int semestre);
    void selectionnerUe(int fspnKey, int fannKey, int mrsemKey, int commun);
    void selectionnerEc(int fspnKey, int fannKey, int mrsemKey, int commun);
    void rafraichirElements(const QString& table);

    bool verifierConstantes();
    void modifierConstanteSemestre();
    void modifierConstanteElt();
    void modifierConstanteUe();
    void modifierConstanteEc();

    void tableViewSelectionDidChange(ui::TableView* table) override;

    orm::DisplayGroup* semestreEOD() const { return semestreEOD_; }
    orm::DisplayGroup* eltEOD() const { return eltEOD_; }
    orm::DisplayGroup* ueEOD() const { return ueEOD_; }
    orm::DisplayGroup* ecEOD() const { return ecEOD_; }
    ui::TableView* eltTBV() const;
    ui::TableView* ueTBV() const;
    ui::TableView* ecTBV() const;
    QAbstractButton* calcul() const;

    int myKey = 0, myYear = 0, mySemestre = 0, myMrsemkey = 0, myCommun = 0;
    bool myDelibBool = true, myPositionBool = true;

private:
    orm::DisplayGroup* semestreEOD_;
    orm::DisplayGroup* eltEOD_;
    orm::DisplayGroup* ueEOD_;
    orm::DisplayGroup* ecEOD_;
    std::unique_ptr<UtilFormules> myFormules;

    bool peutEcrire();
    // A unit or element save up to its procedure: right, selection, question, checks. The row, or
    // nothing when the save stops.
    orm::RecordPtr preparerModification(orm::DisplayGroup* group, const QString& cle, const QString& code);
    // Base above pass mark above elimination mark, each rule only when both texts are given.
    bool verifierOrdre(const QString& obtention, const QString& base, const QString& elimination);
    bool verifierSection(const QStringList& champs, const QStringList& attributs, const QString& prefixe);
    // Marks the records of the listed rows stale, so that the next fetch reads them again.
    void oublier(orm::DisplayGroup* group, const QStringList& relations);
    void reprendreApresRefus(orm::DisplayGroup* group, const QStringList& relations, const QString& table);
    QVariant annee() const;
};
