#pragma once
// The transcripts window (menu tag 603): the choice of a semester and a track of the chosen
// diploma year, handed to its two tabs in a swap view, the print of transcripts (tab 0) and their
// extra lines (tab 1). While it is on screen the rest of the application is off; it gives the
// application back when it closes.
#include "FenetreSemestreParcours.h"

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

class OBilanReleves : public FenetreSemestreParcours {
    Q_OBJECT
public:
    explicit OBilanReleves(QObject* parent = nullptr);
    ~OBilanReleves() override;

    void loadNotifications() override;
    void rafraichirElements(const QString& table) override;

    void selectionnerSemestres() override;
    void propagerLaSelection(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun,
                             int semestre) override;
    bool windowShouldClose() override;

    OBReleveEdition* toOBReleveEdition() const { return edition_.get(); }
    OBReleveAutre* toOBReleveAutre() const { return autre_.get(); }

protected:
    QList<QWidget*> vuesDesOnglets() const override;
    void chargerPanneaux() override;
    void activerPanneaux(bool on) override;
    bool peutAfficher() override;
    void montrer() override;

private:
    std::unique_ptr<Ui::OBilanReleves> ui_;
    std::unique_ptr<OBReleveEdition> edition_;
    std::unique_ptr<OBReleveAutre> autre_;
    PanneauGelant* gel_ = nullptr;
};
