#pragma once
// The computation constants window (menu tag 601): the choice of a semester and a track of the
// chosen diploma year, and two panels in a swap view, the constants (tab 0) and the mention floors
// and compensation rules (tab 1). The window writes nothing; it tells the panels what is chosen
// and passes the refreshes on. While it is on screen the rest of the application is off.
#include "FenetreSemestreParcours.h"
#include "access/Record.h"

#include <memory>

class OBilanConstanteCompensation;
class OBilanConstanteDescriptif;
class QComboBox;
class QLineEdit;
class QLabel;
namespace Ui {
class OBilanConstantes;
}
namespace ui {
class Matrix;
class TabMatrix;
class ViewSwapper;
} // namespace ui

class OBilanConstantes : public FenetreSemestreParcours {
    Q_OBJECT
public:
    explicit OBilanConstantes(QObject* parent = nullptr);
    ~OBilanConstantes() override;

    void load() override;
    void loadNotifications() override {}
    void rafraichirElements(const QString& table) override;

    void selectionnerSemestres() override;
    void propagerLaSelection(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun,
                             int semestre) override;
    // Closing the window switches the application on again.
    bool windowShouldClose() override;

    // The item of a track-semester in the track list.
    static QString itemDeParcours(const QVariant& mrsemKey, const QVariant& msemKey, const QVariant& mparKey, const QString& libelle,
                                  int etatCalcul);
    // The track items of a semester of a speciality and year: the tracks without abbreviation, or
    // those with one when there is none; commun: the first track-semester of a track with an
    // abbreviation (nothing when none).
    static QStringList itemsDeParcours(int fspnKey, int semestre, int fannKey, orm::RecordPtr* commun);

    OBilanConstanteDescriptif* toOCsteDescriptif() const { return descriptif_.get(); }
    OBilanConstanteCompensation* toOCsteCompensation() const { return compensation_.get(); }

    bool aOrganisationSemestrielle = true;

protected:
    QList<QWidget*> vuesDesOnglets() const override;
    void chargerPanneaux() override;
    void activerPanneaux(bool on) override;
    void geler() override;

private:
    std::unique_ptr<Ui::OBilanConstantes> ui_;
    std::unique_ptr<OBilanConstanteDescriptif> descriptif_;
    std::unique_ptr<OBilanConstanteCompensation> compensation_;
};
