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
    void SetUp() override
    {
        FacultyApp::SetUp();
        ins = testing_support::chargerInscriptions(*db, faculty);
        db->insertRow("VrelMaquetteTypeEc", {{"mtecCode", "OPT"}, {"mtecLibelle", "Option"}, {"mtecChoix", "O"}, {"mtecValidite", "O"}});
        db->exec("UPDATE VREL_MAQUETTE_REPARTITION_EC SET MTEC_CODE = 'OPT' WHERE MREC_KEY IN (?, ?)", {ins.mrecA2, ins.mrecB1});
        nina = etudiant("NOUVEAU", "Nina", faculty.speLicenceInfo, "LINF", QVariant());
        marc = etudiant("MATHIEU", "Marc", faculty.speLicenceMath, "LMAT", QVariant());
    }
    void TearDown() override
    {
        alerts.verify();
        FacultyApp::TearDown();
    }

    qlonglong etudiant(const char* nom, const char* prenom, qlonglong fspnKey, const char* abreviation, const QVariant& res)
    {
        return db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", ++numero}, {"fannKey", ins.annee}, {"adrNom", nom}, {"adrPrenom", prenom},
                                                         {"adrPatronymie", QStringLiteral("%1 %2").arg(nom, prenom)},
                                                         {"idiplTypeInscription", "1"}, {"resCode", res}, {"fgraCode", "L"},
                                                         {"idiplAnneeSuivie", 1}, {"fdipAbreviation", abreviation}, {"fspnKey", fspnKey}})
            .toLongLong();
    }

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

    static QStringList colonne(const orm::DisplayGroup& g, const char* cle)
    {
        QStringList out;
        for (const auto& r : g.displayedObjects())
            out << foundation::displayText(r->valueForKeyPath(QLatin1String(cle)));
        return out;
    }
    QStringList lignes(const QString& sql, const QVariantList& binds = {})
    {
        QStringList out;
        for (const auto& r : db->rows(sql, binds)) {
            QStringList champs;
            for (const QVariant& v : r)
                champs << foundation::displayText(v);
            out << champs.join("|");
        }
        return out;
    }

    testing_support::Inscriptions ins;
    qlonglong nina = 0, marc = 0;
    qlonglong numero = 9000;
};
