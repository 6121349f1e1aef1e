// The students tab's form, whose list the fixture reads.
#include "ui_Fiche1.h"
#include "EtudiantsFixture.h"

// The student number is raised before the insert, so with the counter at 100 the first call writes
// student 101 with histNumero 601 and later calls never reuse a number. The answer is what
// insertRow gives for the new row, not the student number.
qlonglong EtudiantsFixture::inscrire(const QString& nom, const QString& prenom, qlonglong fspnKey, int niveau, const QVariant& resCode, int annee,
                                     const QVariant& type)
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

// Clicks grade, diploma and speciality from left to right, since each column is searched only once
// the choice before it is made. A text that is not found records a failure without stopping the
// walk, so later failures may only follow from the first one.
void EtudiantsFixture::choisir(const QString& grade, const QString& diplome, const QString& specialite, int niveau)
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
    // The position in the displayed objects serves directly as the table row, so both must keep
    // the same order. The first row of the wanted level wins.
    for (int r = 0; r < lignes.size(); ++r)
        if (lignes[r]->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau").toInt() == niveau)
            return app->toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV")->selectRow(r, false);
    ADD_FAILURE() << "no level " << niveau;
}

QStringList EtudiantsFixture::noms(const QList<orm::RecordPtr>& records)
{
    QStringList out;
    for (const auto& r : records)
        out << r->valueForKey("adrNom").toString();
    return out;
}

// The index in the tab's list is also the table row. An unknown name gives -1 and the assertion
// leaves this helper only: the calling test goes on with its former selection.
void EtudiantsFixture::selectionner(const QString& nom)
{
    const int row = int(noms(fiche().etudiantsReference()).indexOf(nom));
    ASSERT_GE(row, 0) << nom.toStdString();
    table()->selectRow(row, false);
}

QList<QStringList> EtudiantsFixture::audits()
{
    QList<QStringList> out;
    // Each value becomes text, so a numeric record key is compared as a string.
    for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
        out << QStringList{r[0].toString(), r[1].toString(), r[2].toString()};
    return out;
}
