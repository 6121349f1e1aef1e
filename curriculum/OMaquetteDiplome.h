#pragma once
#include "RegistreOnglets.h"
// The diploma window of the curriculum: the tree of the year's whole teaching offer, filtered by a
// diploma type, and seven tabs that describe the speciality chosen in the tree. The tabs are
// created by class name, in column order; a tab whose class has no factory is absent.
#include "OGestionModule.h"
#include "OMaquetteOnglet.h"
#include "UtilArbre.h"
#include "foundation/NotificationCenter.h"

#include <QHash>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class OMaquetteDiplome;
}
namespace ui {
class Matrix;
class TabMatrix;
class ViewSwapper;
} // namespace ui
class QLineEdit;

using FabriqueOnglet = std::function<std::unique_ptr<OMaquetteOnglet>(QObject* parent)>;

class OMaquetteDiplome : public OFenetre, public RegistreOnglets<OMaquetteDiplome, FabriqueOnglet> {
    Q_OBJECT
public:
    static constexpr int nombreOnglets = 7;
    // Which key of the tree's choice a tab is scoped by.
    enum class CleOnglet { Key, KeyBis, LesDeux };
    struct Onglet {
        QString classe;
        CleOnglet cle;
    };
    // The tabs by column of the tab matrix.
    static const std::array<Onglet, nombreOnglets>& onglets();
    // Tab factories by class name.

    explicit OMaquetteDiplome(QObject* parent = nullptr);
    ~OMaquetteDiplome() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    void afficher() override;
    void rafraichirElements(const QString& table) override;

    // Actions of the form.
    void dipTypeWillChange();
    void loadOngletBox();
    void loadChercher() { TVSetEnabled_ = true; }
    // Rebuilds the tree for the type and the reference year.
    void selectionnerEOD();
    void executerNotification(const foundation::Notification& n);

    QWidget* oconstPanel() const { return panel_; }
    ui::Matrix* oconstType() const { return type_; }
    ui::TabMatrix* oconstOnglet() const { return onglet_; }
    ui::ViewSwapper* oconstSwapView() const;
    QLineEdit* oconstTTitre() const;
    UtilArbre* toUtilArbre() { return &toUtilArbre_; }
    // The tab of a column, nullptr when absent.
    OMaquetteOnglet* onglet(int colonne) const;
    int fdipType() const { return fdipType_; }
    bool isTVEnabled() const { return TVSetEnabled_; }

private:
    std::unique_ptr<Ui::OMaquetteDiplome> ui_;
    QPointer<QWidget> panel_;
    ui::Matrix* type_ = nullptr;
    ui::TabMatrix* onglet_ = nullptr;
    UtilArbre toUtilArbre_;
    std::array<std::unique_ptr<OMaquetteOnglet>, nombreOnglets> onglets_;
    bool TVSetEnabled_ = false;
    int fdipType_ = 0;

    QLineEdit* titre(int colonne) const;
};
