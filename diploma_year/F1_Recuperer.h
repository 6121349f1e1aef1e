#pragma once
// Take-over of a student from a substitution diploma: when the chosen diploma year is the source
// of substitution links, the students of the year registered in the links' targets are listed, and
// the one chosen is registered in the chosen diploma year by the database.
#include "F1_Reparation.h"

namespace Ui {
class F1_Recuperer;
}

class F1_Recuperer : public F1_Reparation {
    Q_OBJECT
public:
    explicit F1_Recuperer(orm::DisplayGroup* etudiantEOD, QObject* parent = nullptr);
    ~F1_Recuperer() override;

    void afficher(QObject* sender = nullptr);
    // False with the reason when there is nobody to take over.
    bool selectionnerDossiers(QString* pourquoi = nullptr);
    void validerInscription(QObject* sender = nullptr);
    bool executerProcedureValiderInscription();

    Ui::F1_Recuperer* ui() const { return ui_.get(); }

private:
    std::unique_ptr<Ui::F1_Recuperer> ui_;
};
