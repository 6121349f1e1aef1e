// A new user's multiple-choice test, through the windows' own actions only: from a new embedded
// database to an examination with its seats, made a multiple-choice test and made anonymous in
// the examinations tab; its scoring grid made in the multiple-choice masks window; an answer file
// of the reader imported there; the marks shown back in the examinations tab.
// The walk clicks through the main window's tabs.
#include "ui_Superviseur.h"
#include "PremiersExamens.h"

#include "F3_Editions.h"
#include "HackedMatrix.h"
#include "OMasqueQcm.h"
#include "OMasqueQcmImport.h"
#include "OMasqueQcmMatrice.h"
#include "ui/Matrix.h"
#include "ui_OMasqueQcm.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class ParcoursQcm : public PremiersExamens {};

TEST_F(ParcoursQcm, DeLaBaseNeuveAuxNotesDuQcm)
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(elementDExamenParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());
    qlonglong eent = 0;
    ASSERT_NO_FATAL_FAILURE(examenAvecSieges(eent));

    // The examination becomes a multiple-choice test, then anonymous: its seats get their codes.
    ASSERT_NO_FATAL_FAILURE(choisirCode(onglet->oconstTType, "O"));
    oui("CONFIRMATION", "Vous etes VRAIMENT sur ?", AlertAnswer::Alternate, [&] { cliquer(onglet->oconstBModifier); });
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ? AND EENT_QCM = 'O'", {eent}), 1);
    // The tab has reloaded its tree: the examination chosen again.
    ui::Browser* arbre = onglet->toUtilArbre()->browser();
    arbre->clickRow(0, 0);
    arbre->clickRow(0, 1);
    ASSERT_EQ(arbre->numberOfRowsInColumn(2), 1);
    arbre->clickRow(0, 2);
    ASSERT_EQ(onglet->oconstTNumero->text().toLongLong(), eent);
    F3_Editions& editions = *onglet->toEditions();
    cliquer(editions.oconstB1);
    editions.oconstTAnonymes->setText("0");
    cliquer(editions.oconstBCalculer);
    cliquer(editions.oconstBAnonymer);
    alerts.verify();
    QHash<QString, QString> codes;
    for (const auto& r : app->superAdaptor()->rows("SELECT IEENT_NOM, IEENT_CODE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ?", {eent}))
        codes.insert(r[0].toString(), r[1].toString());
    ASSERT_EQ(codes.size(), 2);

    // The tools menu's multiple-choice masks: the test is the year's only one.
    app->loadOutils(501);
    auto* w = dynamic_cast<OMasqueQcm*>(gestion("OGestionMasques")->fenetre("OMasqueQcm"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->oconstPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    ASSERT_EQ(w->oconstEOD.displayedObjects().size(), 1);
    EXPECT_EQ(w->myPrimaryKey.toLongLong(), eent);
    Ui::OMasqueQcm& f = *w->ui();
    EXPECT_FALSE(f.oconstBImporter->isEnabled());
    cliquer(f.oconstBOuvrir);

    // Ten questions of one point a box, half a point left blank; then box 2 of question 1 taken off.
    const auto avant = audits().size();
    f.oconstTValue->setText("1");
    f.oconstTDebut->setText("1");
    f.oconstTFin->setText("10");
    cliquer(f.oconstBRemplir);
    f.oconstTValue->setText("0,5");
    w->toOMasqueQcmMatrice()->matriceMatrix()->selectCellAtRow(1, 0);
    cliquer(f.oconstBRemplir);
    HackedMatrix* cases = w->toOMasqueQcmMatrice()->choixMatrix();
    QTest::mouseClick(cases->viewport(), Qt::LeftButton, {}, cases->cellFrame(0, 1).center());
    alerts.verify();
    EXPECT_EQ(audits().mid(avant), (QStringList{"AJOUTER VREL_EXAMEN_MATRICE", "AJOUTER VREL_EXAMEN_MATRICE", "SUPPRIMER VREL_EXAMEN_MATRICE"}));
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_EXAMEN_MATRICE WHERE EENT_KEY = ?", {eent}), 10);
    EXPECT_EQ(f.oconstTPoints->text(), "39.00");

    // The reader's file of the two sheets: ALPHA marks box 1 of every question, BRAVO box 2 of
    // question 1 (no answer box) and nothing else; a trailing empty line.
    QTemporaryDir lecteur;
    const QString chemin = lecteur.filePath("LOT1.DAT");
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write((codes.value("ALPHA") + '\t' + QString("X___").repeated(10) + QString("____").repeated(5) + "\n").toLatin1());
    fichier.write((codes.value("BRAVO") + '\t' + "_X__" + QString("____").repeated(14) + "\n\n").toLatin1());
    fichier.close();
    w->toOMasqueQcmImport()->panneauOuverture = [&](const QString&, const QString& type) {
        EXPECT_EQ(type, "DAT");
        return chemin;
    };
    cliquer(f.oconstBImporter);
    alerts.verify();
    EXPECT_EQ(audits().mid(avant + 3), QStringList{"INTEGRER VREL_INSCRIPTION_EXAMEN"});
    cliquer(f.oconstBFermer);
    w->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());

    // The examinations tab shows the marks: ALPHA 10, BRAVO 9 times half a point.
    QStringList notes;
    for (const auto& s : onglet->toInscriptions()->eoDisplayGroup()->displayedObjects())
        notes << s->valueForKey("ieentNom").toString() + "/" + s->valueForKey("ieentNoteFormatee").toString();
    notes.sort();
    EXPECT_EQ(notes, (QStringList{"ALPHA/10", "BRAVO/4,5"}));
}

} // namespace
