#pragma once
// The application started on the small faculty with its elements, the element window found in
// the curriculum manager with its record tab; documents go to a folder of the test.
#include "ElementsFixture.h"
#include "FacultyApp.h"
#include "OMaquetteEc.h"
#include "OMaquetteEcDescriptif.h"
#include "ui/ModalSession.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

class FenetreEcTest : public FacultyApp {
public:
    FenetreEcTest();
    ~FenetreEcTest() override;
    void SetUp() override;

    // Rows a test needs before the windows read their reference lists at start-up.
    virtual void avantDemarrage() {}
    QStringList codes() const;
    QString selection() const;
    QComboBox* filtre(int i) const { return fenetre->filtres()[i]; }
    void choisir(int i, int item);
    int itemDe(int i, const QString& code) const;
    orm::RecordPtr element(qlonglong cle) { return app->superDataBus()->fetchObject("VrelMaquetteEc", "mecKey = %@", {cle}); }
    void rediriger(qlonglong cle);
    QString champ(const char* nom) const { return descriptif->outlet<QLineEdit>(nom)->text(); }
    // Runs the panel's action once its modal session has started.
    void pendantLaSession(std::function<void()> action);

    QTemporaryDir temporaire;
    testing_support::Elements e;
    OGestionModule* gestion = nullptr;
    OMaquetteEc* fenetre = nullptr;
    OMaquetteEcDescriptif* descriptif = nullptr;
};
