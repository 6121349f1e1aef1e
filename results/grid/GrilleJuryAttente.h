#pragma once
// The deliberation grid until the real one is there: it keeps the constants it is given, refuses
// step 0 without mention floors for the year as the grid does, and otherwise shows nothing.
#include "GrilleJury.h"

class GrilleJuryAttente : public GrilleJury {
public:
    void load() override {}
    void loadNotifications() override {}
    ui::ViewSwapper* swapViewGauche() const override { return nullptr; }
    ui::ViewSwapper* swapViewDroite() const override { return nullptr; }
    void initialiserConstantes(const ConstantesJury& constantes) override;
    bool validerEtape0() override;
    void validerEtape1() override { ++etapes; }
    void validerEtape2() override { ++etapes; }
    void validerEtape3() override { ++etapes; }
    void validerEtape4() override { ++etapes; }
    void validerEtape5() override { ++etapes; }
    void validerEtape6() override { ++etapes; }
    void validerEtape7() override { ++etapes; }
    void nettoyerConstantes() override;
    bool estAffichee() const override { return false; }
    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                   bool compense) override;
    int construireMention(const QString& code) override;
    QVariantList recupererComptagePourEc(int, int) override { return {}; }

    ConstantesJury constantes;
    int fspnKey = 0, fannKey = 0, niveau = 0;
    int etapes = 0; // the steps run since step 0
};
