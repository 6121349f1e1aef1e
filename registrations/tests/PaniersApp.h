#pragma once
// The program started on the registration fixture, for the windows that register students of any
// diploma of the reference year: an optional element type, EC-A2 and EC-B1 optional, and two
// students not yet registered to anything, one of the computing licence and one of the
// mathematics licence (on which the user has no registration right).
#include "ChoixLigne.h"
#include "FacultyApp.h"
#include "InscriptionsFixture.h"
#include "foundation/Value.h"

class PaniersApp : public FacultyApp {
public:
    void SetUp() override;
    void TearDown() override;

    qlonglong etudiant(const char* nom, const char* prenom, qlonglong fspnKey, const char* abreviation, const QVariant& res);

    // Starts the program and opens the window of that tag.
    template <class Fenetre>
    Fenetre* ouvrir(int tag, const char* classe)
    {
        start();
        OGestionModule* gestion = app->toOutils()->manager("OGestionIPedagogiques");
        EXPECT_TRUE(gestion);
        auto* w = gestion ? dynamic_cast<Fenetre*>(gestion->fenetre(QLatin1String(classe))) : nullptr;
        EXPECT_TRUE(w);
        if (w)
            gestion->load(tag);
        return w;
    }

    static QStringList colonne(const orm::DisplayGroup& g, const char* cle);
    QStringList lignes(const QString& sql, const QVariantList& binds = {});

    testing_support::Inscriptions ins;
    qlonglong nina = 0, marc = 0;
    qlonglong numero = 9000;
};
