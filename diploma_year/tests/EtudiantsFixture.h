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
                       int annee = 2025, const QVariant& type = QStringLiteral("0"));

    Fiche1& fiche() { return *qobject_cast<Fiche1*>(app->toFiche(0)); }
    ui::TableView* table() { return fiche().ui()->etudiantTBV; }

    // Down the tree to a speciality, then the row of that level in the diploma table.
    void choisir(const QString& grade, const QString& diplome, const QString& specialite, int niveau);
    void choisirLicenceInfo(int niveau) { choisir("L", "Licence Informatique", "Informatique generale", niveau); }

    QStringList noms(const QList<orm::RecordPtr>& records);

    // The row of the tab's list that shows that name, selected as a click does.
    void selectionner(const QString& nom);

    // The audit entries, oldest first: action, table, record.
    QList<QStringList> audits();

    int etudiant = 100;
};
