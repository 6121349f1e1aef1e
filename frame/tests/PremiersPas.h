#pragma once
// A new user's first steps, through the windows' own actions only: from a new embedded database
// to a curriculum. Every question is answered "OUI"; any other alert fails the walk.
#include "ControlHelpers.h"
#include "Diplomes.h"
#include "Fiche2.h"
#include "Modules.h"
#include "OConstantePanneau.h"
#include "OGestionMaquettes.h"
#include "OMaquetteDiplome.h"
#include "OMaquetteDiplomeDescriptif.h"
#include "OMaquetteEc.h"
#include "OMaquetteOnglet.h"
#include "OMaquetteUe.h"
#include "OMaquetteUeDescriptif.h"
#include "Superviseur.h"
#include "TextePdf.h"
#include "UtilArbre.h"
#include "UtilMaquette.h"
#include "database/core/ReferenceData.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"
#include "ui/ScriptedAlerts.h"
#include "ui/TableView.h"
#include "ui_Superviseur.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

class PremiersPas : public ::testing::Test {
public:
    PremiersPas();
    ~PremiersPas() override;
    using AlertAnswer = ui::AlertAnswer;

    void SetUp() override;
    void TearDown() override { app.reset(); }

    // The program as it starts for a new user: its built-in resources, an empty data folder, no
    // database given: its own first start makes and fills the file.
    virtual Superviseur& demarrer();

    OGestionModule* gestion(const char* nom) { return app->toOutils()->manager(nom); }

    template <class W>
    static W* dans(QObject* o, const char* nom)
    {
        W* w = nullptr;
        if (auto* onglet = qobject_cast<OMaquetteOnglet*>(o))
            w = onglet->view()->findChild<W*>(nom);
        else if (auto* p = qobject_cast<OConstantePanneau*>(o))
            w = p->oconstPanel()->findChild<W*>(nom);
        EXPECT_TRUE(w) << nom;
        return w;
    }
    static void saisir(QObject* o, const char* nom, const QString& texte);
    // Chooses the item of that code, as a click in the list does.
    static void choisir(QObject* o, const char* nom, const QString& code);
    static void cliquer(QObject* o, const char* nom);
    // The only grade, diploma and speciality of a diploma tree, in turn.
    static void choisirLeDiplome(ui::Browser* arbre);
    // The only row a finder lists, chosen, then the finder closed.
    static void choisirLeSeul(UtilMaquette* chercheur);
    // A question of the window, answered by its button "OUI", whichever place the window gives it.
    void oui(const QString& titre, const QString& message, AlertAnswer bouton, const std::function<void()>& action);

    // What happens between the diploma's creation and its choice: nothing on the embedded database,
    // whose user is given every new diploma year.
    virtual void apresLeDiplome() {}

    // From a new database to a track whose first semester holds a unit with its element, made in
    // the curriculum windows; the diploma's first level this year is chosen in the main window.
    void maquetteParLesFenetres();

    // The first level's title, "Premiere annee de Licence  Informatique" (the speciality's
    // intermediate title at level 1), given in the diploma tab of the curriculum window open on
    // the diploma.
    void titreDuPremierNiveau(OMaquetteOnglet* descriptif);
    // The diploma listed anew in the main window and its first level chosen again.
    void rechoisirLePremierNiveau();

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir donnees, temporaire;
    std::unique_ptr<Superviseur> app;
    const int annee = orvanel::academicYearOf(QDate::currentDate());
};
