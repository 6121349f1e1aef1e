/*
 * Adds two students to a curriculum that is already built, then registers both to its track
 * through the grid window. The students are inserted straight into the database and the main
 * window's level is picked again afterwards; the grid then shows them as its lines. So the
 * curriculum comes first, the students second and the grid last, all on the one running
 * application the fixture holds.
 */
#include "PremiersInscrits.h"

QStringList PremiersInscrits::audits()
{
    QStringList out;
    for (const auto& r : app->superAdaptor()->rows("SELECT DMOU_OPERATION, DMOU_TABLE FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
        out << r[0].toString() + QLatin1Char(' ') + r[1].toString();
    return out;
}

void PremiersInscrits::etudiantsAdministratifs()
{
    database::Database& db = *app->superAdaptor();
    // With no speciality row the value is invalid, and the assertion then leaves only this method,
    // so a caller that must stop too needs ASSERT_NO_FATAL_FAILURE.
    const QVariant specialite = db.rows("SELECT FSPN_KEY FROM VREL_FORMATION_SPECIALISATION").value(0).value(0);
    ASSERT_TRUE(specialite.isValid());
    // The administrative registrations come from the administrative-registration application: no window makes them.
    // It gives them the diploma's grade, as the import does.
    int numero = 100;
    for (const char* nom : {"ALPHA", "BRAVO"}) {
        // ALPHA gets 101 as etudNumero and 601 as histNumero, BRAVO 102 and 602.
        ++numero;
        etudiants << db.insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero},
                                                              {"histNumero", numero + 500},
                                                              {"fannKey", annee},
                                                              {"fspnKey", specialite},
                                                              {"idiplAnneeSuivie", 1},
                                                              {"fgraCode", "L"},
                                                              {"adrNom", nom},
                                                              {"adrPrenom", "Prenom"},
                                                              {"adrPatronymie", QString::fromLatin1(nom) + " Prenom"},
                                                              {"idiplTypeInscription", "0"}})
                          .toLongLong();
    }
    // The diploma year chosen again, so that the students tab lists them.
    auto* niveaux = app->toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV");
    // Row 0 is the one the curriculum walk left chosen, so row 1 is taken first to make the return
    // to row 0 a change of selection.
    niveaux->selectRow(1, false);
    niveaux->selectRow(0, false);
}

void PremiersInscrits::auParcoursDuPremierSemestre()
{
    app->loadOutils(201);
    auto* parcours = grille<OIPedagogiqueParcours>("OIPedagogiqueParcours");
    ASSERT_TRUE(parcours);
    ASSERT_TRUE(parcours->oconstPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(parcours->oconstTTitre()->text(), "Semestre 1");
    ASSERT_EQ(parcours->ligneMatrix()->numberOfRows(), 2);
    ASSERT_EQ(parcours->colonneMatrix()->numberOfColumns(), 1);
    parcours->ouvrirButton()->click();
    // The answer is scripted before the click, since the question comes up while click() runs.
    alerts.expect("CONFIRMATION", QString::fromUtf8("Voulez-vous VRAIMENT inscrire tous les etudiants au PARCOURS : Génie logiciel ?"),
                  AlertAnswer::Alternate);
    parcours->inscrireButton()->click();
    alerts.verify();
    EXPECT_EQ(parcours->compteur(0), 2);
    parcours->fermerButton()->click();
    parcours->oconstPanel()->close();
    EXPECT_FALSE(parcours->oconstPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}
