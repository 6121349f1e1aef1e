#pragma once
// Identification of an unidentified registration (type 9) of the students tab: the user finds the
// known student's registration of the same diploma year, and the database merges the unidentified
// registration into it.
#include "F1_Reparation.h"

namespace Ui {
class F1_Identifier;
}

class F1_Identifier : public F1_Reparation {
    Q_OBJECT
public:
    explicit F1_Identifier(orm::DisplayGroup* etudiantEOD, QObject* parent = nullptr);
    ~F1_Identifier() override;

    void afficher(QObject* sender = nullptr);
    void afficherInformations();
    void selectionnerRecherche(QObject* sender = nullptr);
    void validerInscription(QObject* sender = nullptr);
    bool executerProcedureValiderInscription();

    Ui::F1_Identifier* ui() const { return ui_.get(); }

private:
    std::unique_ptr<Ui::F1_Identifier> ui_;
    Champs deChamps_{}, versChamps_{};
};
