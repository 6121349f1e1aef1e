#pragma once
// The diploma chooser: a panel over the whole diploma tree of a given year, in which a module
// window picks one open diploma year; "utilDiplomesIsSelected" {Diplome} announces the choice.
#include "CoquilleDiplomes.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class UtilDiplomes;
}

class UtilDiplomes : public CoquilleDiplomes {
    Q_OBJECT
public:
    explicit UtilDiplomes(QObject* parent = nullptr);
    ~UtilDiplomes() override;

    void load();
    void initialiserAnnee(int annee) { fdipAnnee_ = annee; }
    int annee() const { return fdipAnnee_; }
    // Brings the panel forward; the first also builds the tree when the panel was not on screen.
    void afficher();
    void afficherSimplement();
    void initialiserArbre() override;
    void executerNotification(const foundation::Notification& n) override;
    void selectionnerEOD(int fspnKey);
    void valider();
    void quitter();

    void tableViewSelectionDidChange(ui::TableView* table) override;

    QDialog* oconstPanel();
    Ui::UtilDiplomes* ui();
    ui::Matrix* diplomeType();

private:
    std::unique_ptr<Ui::UtilDiplomes> ui_;
    QPointer<QDialog> panel_;
    int fdipAnnee_ = 0;

    void ensurePanel();
};
