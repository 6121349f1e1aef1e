#pragma once
// The transcripts window (menu tag 603): the choice of a semester and a track of the chosen
// diploma year, handed to its two tabs in a swap view, the print of transcripts (tab 0) and their
// extra lines (tab 1). While it is on screen the rest of the application is off; it gives the
// application back when it closes.
#include "OGestionModule.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class PanneauGelant;
class OBReleveAutre;
class OBReleveEdition;
namespace Ui {
class OBilanReleves;
}
namespace ui {
class Matrix;
class TabMatrix;
class ViewSwapper;
} // namespace ui

// A tab of the transcripts window.
class OBilanRelevesOnglet : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void load() {}
    virtual void loadNotifications() {}
    virtual QWidget* view() = 0;
    virtual void setTVEnabled(bool) {}
    virtual void selectionnerEOD(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun, int semestre,
                                 bool semestriel, bool monoSemestre) = 0;
    virtual void rafraichirElements(const QString& table) { Q_UNUSED(table); }
};

class OBilanReleves : public OFenetre {
    Q_OBJECT
public:
    explicit OBilanReleves(QObject* parent = nullptr);
    ~OBilanReleves() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    void afficher() override;
    void rafraichirElements(const QString& table) override;

    void selectionnerSemestres();
    void selectionnerEOD();
    void propagerLaSelection(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun, int semestre);
    void loadOngletBox();
    void semestreWillChange();
    void comboBoxSelectionDidChange();
    // A close asked by the user: answers whether the window may close.
    bool windowShouldClose();

    QWidget* panel() const { return panel_; }
    ui::Matrix* semestres() const { return semestres_; }
    ui::TabMatrix* onglet() const { return onglet_; }
    QComboBox* parcours() const;
    QLineEdit* deliberation() const;
    QLineEdit* titre() const;
    QLabel* libelle() const;
    ui::ViewSwapper* swapView() const;
    OBReleveEdition* toOBReleveEdition() const { return edition_.get(); }
    OBReleveAutre* toOBReleveAutre() const { return autre_.get(); }
    bool isTVEnabled() const { return TVSetEnabled_; }

    int myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0, myCommun = 0;
    bool aDeliberationSemestrielle = true, aApplicationSemestrielle = true;

private:
    std::unique_ptr<Ui::OBilanReleves> ui_;
    QWidget* panel_;
    ui::Matrix* semestres_;
    ui::TabMatrix* onglet_;
    std::unique_ptr<OBReleveEdition> edition_;
    std::unique_ptr<OBReleveAutre> autre_;
    PanneauGelant* gel_ = nullptr;
    bool TVSetEnabled_ = false;
    bool comboDelegue_ = false;

    void propagerItem(int index);
};
