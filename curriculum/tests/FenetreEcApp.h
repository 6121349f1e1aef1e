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
    void SetUp() override
    {
        FacultyApp::SetUp();
        e = testing_support::chargerElements(*db);
        db->exec("UPDATE PARAMETRES SET PARAM_VALUE = '6' WHERE PARAM_KEY = 'VREL_CONSTANTE_SEMESTRE'");
        avantDemarrage();
        auto env = testing_support::testEnvironment(dir.path(), db.get());
        env.temporaryFolder = temporaire.path();
        env.resourceFolders << QStringLiteral(":/resources");
        app = std::make_unique<Superviseur>(env);
        ASSERT_TRUE(app->openAdaptor());
        gestion = app->toOutils()->manager("OGestionMaquettes");
        fenetre = dynamic_cast<OMaquetteEc*>(gestion->fenetre("OMaquetteEc"));
        ASSERT_TRUE(fenetre);
        descriptif = dynamic_cast<OMaquetteEcDescriptif*>(fenetre->onglet(0));
        ASSERT_TRUE(descriptif);
    }

    // Rows a test needs before the windows read their reference lists at start-up.
    virtual void avantDemarrage() {}
    QStringList codes() const
    {
        QStringList out;
        for (const auto& r : fenetre->oconstEOD()->displayedObjects())
            out << r->valueForKey("mecCode").toString();
        return out;
    }
    QString selection() const
    {
        const auto r = fenetre->oconstEOD()->selectedObject();
        return r ? r->valueForKey("mecCode").toString() : QString();
    }
    QComboBox* filtre(int i) const { return fenetre->filtres()[i]; }
    void choisir(int i, int item)
    {
        filtre(i)->setCurrentIndex(item);
        emit filtre(i)->activated(item);
    }
    int itemDe(int i, const QString& code) const
    {
        for (int k = 0; k < filtre(i)->count(); ++k)
            if (filtre(i)->itemText(k).section(" ---> ", 0, 0) == code)
                return k;
        return -1;
    }
    orm::RecordPtr element(qlonglong cle) { return app->superDataBus()->fetchObject("VrelMaquetteEc", "mecKey = %@", {cle}); }
    void rediriger(qlonglong cle)
    {
        foundation::NotificationCenter::defaultCenter().post("byFiche2ToOMaquetteEc", this,
                                                                          {{"monObjet", orm::variantFromRecord(element(cle))}});
    }
    QString champ(const char* nom) const { return descriptif->outlet<QLineEdit>(nom)->text(); }
    // Runs the panel's action once its modal session has started.
    void pendantLaSession(std::function<void()> action)
    {
        QTimer::singleShot(0, [action = std::move(action)] {
            if (!ui::ModalSessions::instance().isRunningModal()) {
                ADD_FAILURE() << "no panel";
                return;
            }
            action();
        });
    }

    QTemporaryDir temporaire;
    testing_support::Elements e;
    OGestionModule* gestion = nullptr;
    OMaquetteEc* fenetre = nullptr;
    OMaquetteEcDescriptif* descriptif = nullptr;
};
