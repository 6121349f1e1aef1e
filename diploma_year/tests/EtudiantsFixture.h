#pragma once
// The students tab on the small faculty: registrations written before the program starts, and the
// user's way through the diploma box to a diploma year.
#include "FacultyApp.h"

#include "Fiche1.h"
#include "UtilArbre.h"
#include "ui/Browser.h"

class EtudiantsFixture : public FacultyApp {
public:
    qlonglong inscrire(const QString& nom, const QString& prenom, qlonglong fspnKey, int niveau, const QVariant& resCode = {},
                       int annee = 2025, const QVariant& type = QStringLiteral("0"))
    {
        ++etudiant;
        return db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", etudiant},
                                                         {"histNumero", etudiant + 500},
                                                         {"fannKey", annee},
                                                         {"fspnKey", fspnKey},
                                                         {"idiplAnneeSuivie", niveau},
                                                         {"adrNom", nom},
                                                         {"adrPrenom", prenom},
                                                         {"adrPatronymie", nom + " " + prenom},
                                                         {"resCode", resCode},
                                                         {"idiplTypeInscription", type}})
            .toLongLong();
    }

    Fiche1& fiche() { return *qobject_cast<Fiche1*>(app->toFiche(0)); }
    ui::TableView* table() { return fiche().ui()->etudiantTBV; }

    // Down the tree to a speciality, then the row of that level in the diploma table.
    void choisir(const QString& grade, const QString& diplome, const QString& specialite, int niveau)
    {
        ui::Browser* tree = app->toDiplomes()->toUtilArbre()->browser();
        auto cliquer = [tree](int colonne, const QString& texte) {
            for (int r = 0; r < tree->numberOfRowsInColumn(colonne); ++r)
                if (tree->textAt(colonne, r) == texte)
                    return tree->clickRow(r, colonne);
            ADD_FAILURE() << "no " << texte.toStdString();
        };
        cliquer(0, grade);
        cliquer(1, diplome);
        cliquer(2, specialite);
        const auto& lignes = app->toDiplomes()->diplomeEOD().displayedObjects();
        for (int r = 0; r < lignes.size(); ++r)
            if (lignes[r]->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau").toInt() == niveau)
                return app->toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV")->selectRow(r, false);
        ADD_FAILURE() << "no level " << niveau;
    }
    void choisirLicenceInfo(int niveau) { choisir("L", "Licence Informatique", "Informatique generale", niveau); }

    QStringList noms(const QList<orm::RecordPtr>& records)
    {
        QStringList out;
        for (const auto& r : records)
            out << r->valueForKey("adrNom").toString();
        return out;
    }

    // The row of the tab's list that shows that name, selected as a click does.
    void selectionner(const QString& nom)
    {
        const int row = int(noms(fiche().etudiantsReference()).indexOf(nom));
        ASSERT_GE(row, 0) << nom.toStdString();
        table()->selectRow(row, false);
    }

    // The audit entries, oldest first: action, table, record.
    QList<QStringList> audits()
    {
        QList<QStringList> out;
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
            out << QStringList{r[0].toString(), r[1].toString(), r[2].toString()};
        return out;
    }

    int etudiant = 100;
};
