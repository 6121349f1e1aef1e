#pragma once
// The diploma jury minutes (menu tag 701): the choice of a track-semester placement of the level's
// last semester (of either semester when the diploma is not organised in semesters); opening
// takes the placement's lock and starts the diploma jury grid, whose loading steps the numbered
// buttons run; the grid's quit, or "close", releases the lock.
#include "FenetrePVJury.h"
#include "OGestionDiplomes.h"

#include <memory>

class ODPVMatrice;
namespace Ui {
class ODiplomePV;
}

class ODiplomePV : public FenetrePVJury, public ODiplomePVJury {
    Q_OBJECT
public:
    explicit ODiplomePV(QObject* parent = nullptr);
    ~ODiplomePV() override;

    void load() override;
    void loadNotifications() override;
    bool lePvEstOuvert() const override { return FenetrePVJury::lePvEstOuvert(); }

    // The placements of the chosen diploma year in the list, the first chosen.
    void remplirParcours();

    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                   bool avecBool) override;
    int construireMention(const QString& mention) override;

    QWidget* oconstPanel() const { return panel(); }
    QComboBox* oconstTParcours() const { return parcours(); }
    ODPVMatrice* toODPVMatrice() const { return grille_.get(); }

    bool aOrganisationSemestrielle = true;

protected:
    void preparerChoix(const orm::RecordPtr& diplome) override;
    QString sansParcours() const override;
    void initialiserGrille() override;
    bool etapeDeLaGrille(int numero) override;
    void nettoyerGrille() override;
    bool grillePeutEtreAbandonnee() override;

private:
    std::unique_ptr<Ui::ODiplomePV> ui_;
    QWidget* panel_;
    std::unique_ptr<ODPVMatrice> grille_;
};
