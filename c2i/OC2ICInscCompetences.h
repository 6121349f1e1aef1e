/*
 * Puts four level sub-views behind a single tab that chooses which one is shown. Each OC2IICPartie
 * owns a grid and passes it the certificate, level and parity; OC2ICInscCompetences owns the
 * sub-views and keeps the current choice. load() must run before the sub-views are used, since
 * they and their grids are created there.
 */
#pragma once
// The tab of the C2I certificate window for the certificates validated by competences: a grid per
// part and one for the final level, one shown at a time, for the chosen certificate and, for the
// parts, the chosen semester parity.
#include "OC2IOnglet.h"

#include <QPointer>

#include <array>
#include <memory>

class OC2IICMatrice;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class Superviseur;

// A level's sub-view: its own grid, the level it passes and the parity (always 1 at the final level).
class OC2IICPartie : public QObject {
    Q_OBJECT
public:
    // niveau runs from 1 to 4; 4 is the final level, for which selectionnerEOD fixes the parity.
    explicit OC2IICPartie(int niveau, QObject* parent = nullptr);
    ~OC2IICPartie() override;
    void load();
    // Empty because load() already calls the grid's own loadNotifications().
    void loadNotifications() {}
    QWidget* view() const;
    void setTVEnabled(bool on);
    void selectionnerEOD(const QString& code, int cle, int parite);
    void valider();
    void imprimer() {}
    // Null until load(); the sub-view keeps ownership.
    OC2IICMatrice* toOC2IICMatrice() const { return matrice_.get(); }
    int niveau() const { return niveau_; }
    int myEntete = 0;
    int myParite = 1;

private:
    int niveau_;
    std::unique_ptr<OC2IICMatrice> matrice_;
};

class OC2IICPartie1 : public OC2IICPartie {
public:
    explicit OC2IICPartie1(QObject* parent = nullptr) : OC2IICPartie(1, parent) {}
};
class OC2IICPartie2 : public OC2IICPartie {
public:
    explicit OC2IICPartie2(QObject* parent = nullptr) : OC2IICPartie(2, parent) {}
};
class OC2IICPartie3 : public OC2IICPartie {
public:
    explicit OC2IICPartie3(QObject* parent = nullptr) : OC2IICPartie(3, parent) {}
};
class OC2IICPartieFinale : public OC2IICPartie {
public:
    explicit OC2IICPartieFinale(QObject* parent = nullptr) : OC2IICPartie(4, parent) {}
};

class OC2ICInscCompetences : public OC2IOnglet {
    Q_OBJECT
public:
    explicit OC2ICInscCompetences(QObject* parent = nullptr);
    ~OC2ICInscCompetences() override;

    void load() override;
    void loadNotifications() override {}
    QWidget* view() const override { return oconstView_; }
    void setTVEnabled(bool on) override;
    void selectionnerEOD(const QVariant& c2ieKey) override;
    void rafraichirElements(const QString& table) override;
    bool fermerFenetre() override;

    void loadOngletBox(int tag);
    void semestreWillChange(int parite);
    void valider();
    void imprimer() {}

    // niveau must be 1 to 4, as the index is not tested; the result is null before load().
    OC2IICPartie* partie(int niveau) const { return parties_[niveau - 1].get(); }
    QPushButton* goButton(int tag) const { return go_[tag - 1]; }
    QRadioButton* semestreButton(int parite) const { return parite == 1 ? impair_ : pair_; }
    QPushButton* validerButton = nullptr;
    QPushButton *exporterButton = nullptr, *importerButton = nullptr, *imprimerButton = nullptr, *impQcmButton = nullptr, *impDataButton = nullptr;

    // Key of the chosen certificate, 0 for none.
    int myEntete = 0;
    QString myCertificat;
    // Number of parts the certificate has, 0 when it has no settings.
    int myNiveau = 0;
    // 1 for validation by competences; 0 is also the value when no settings were found.
    int myType = 0;
    // Level shown, 1 to 4; go_ and parties_ are indexed by it minus one.
    int myAction = 1;
    // 1 for the odd semester, 0 for the even one.
    int mySemestre = 1;

private:
    Superviseur* app() const;
    void construireVue();
    void appliquerBoutons();
    OC2IICMatrice* matriceCourante() const;

    QPointer<QWidget> oconstView_;
    QStackedWidget* oconstSwapView_ = nullptr;
    QLabel *oconstTTitre_ = nullptr, *oconstTCombien_ = nullptr;
    std::array<QPushButton*, 4> go_{};
    QRadioButton *impair_ = nullptr, *pair_ = nullptr;
    std::array<std::unique_ptr<OC2IICPartie>, 4> parties_;
    // Last state given to setTVEnabled, combined with the certificate's settings to enable the
    // buttons.
    bool actif_ = true;
};
