// The walk clicks through the main window's tabs.
#include "ui_Superviseur.h"
#include "PremiersExamens.h"

// Works the application's windows as a user would, from a new examination element to saved marks,
// checking the screen, the database and the audit entries on the way. The order matters:
// elementDExamenParLesFenetres creates the ECR element that examenAvecSieges looks for in the
// tab's tree, and examenAvecSieges sets onglet, which notesParLaFeuille needs to open the marks
// sheet. The static helpers stop on fatal assertions, but these leave only the helper itself, so
// callers that must stop too wrap the call in ASSERT_NO_FATAL_FAILURE.
void PremiersExamens::choisirCode(QComboBox* c, const QString& code)
{
    // The separator is part of the search, so that code "1" cannot match an item whose code is
    // "10". When nothing matches, findText gives -1, which the next line reports.
    c->setCurrentIndex(c->findText(code + ControlHelpers::itemSeparator(), Qt::MatchStartsWith));
    ASSERT_GE(c->currentIndex(), 0) << c->objectName().toStdString() << " offers no " << code.toStdString();
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so slots waiting on it
    // need this emit.
    emit c->activated(c->currentIndex());
}

void PremiersExamens::cliquer(QAbstractButton* b)
{
    ASSERT_TRUE(b);
    // Qt ignores click() on a disabled button; without this check the walk would go on as if the
    // action had run.
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString() << " is disabled";
    b->click();
}

void PremiersExamens::elementDExamenParLesFenetres()
{
    auto* elements = qobject_cast<OConstantePanneau*>(gestion("OGestionConstantes")->fenetre("OConstanteElements"));
    ASSERT_TRUE(elements);
    app->toOutils()->load(11);
    saisir(elements, "oconstTCode", "ECR");
    saisir(elements, "oconstTLibelle", "Ecrit");
    cliquer(elements, "oconstBAjouter");
    alerts.verify();
    ASSERT_EQ(elements->oconstEOD()->count(), 1);

    app->loadOutils(601);
    auto* constantes = qobject_cast<OBilanConstantes*>(gestion("OGestionBilans")->fenetre("OBilanConstantes"));
    ASSERT_TRUE(constantes);
    ASSERT_TRUE(constantes->panel()->isVisible());
    OBilanConstanteDescriptif& descriptif = *constantes->toOCsteDescriptif();
    ASSERT_EQ(descriptif.ueEOD()->count(), 1);
    descriptif.ueTBV()->selectRow(0, false);
    ASSERT_EQ(descriptif.ecEOD()->count(), 1);
    descriptif.ecTBV()->selectRow(0, false);
    // Typed in lower case on purpose for the check below, which expects the element stored under
    // the code 'ECR'.
    descriptif.outlet<QLineEdit>(QStringLiteral("oecTSession1"))->setText("ecr");
    oui("MODIFICATION", "Confirmez-vous la Modification de  : EC1 ?", AlertAnswer::Other,
        [&] { cliquer(descriptif.outlet<QPushButton>(QStringLiteral("oecBModifier"))); });
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_EXAMEN_REPARTITION_ELT WHERE EELT_CODE = 'ECR'"), 1);
    constantes->panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

void PremiersExamens::examenAvecSieges(qlonglong& eent)
{
    app->ui()->onglet2->click();
    onglet = qobject_cast<Fiche3*>(app->toFiche(2));
    ASSERT_TRUE(onglet);
    ASSERT_EQ(app->ui()->myView2->currentWidget(), onglet->view());
    EXPECT_EQ(onglet->oconstTTitre->text(), "Semestre 1");
    ui::Browser* arbre = onglet->toUtilArbre()->browser();
    ASSERT_EQ(arbre->numberOfRowsInColumn(0), 1);
    EXPECT_TRUE(arbre->textAt(0, 0).startsWith("EC1 - ")) << arbre->textAt(0, 0).toStdString();
    arbre->clickRow(0, 0);
    ASSERT_EQ(arbre->numberOfRowsInColumn(1), 1);
    EXPECT_EQ(arbre->textAt(1, 0), "ECR - Ecrit");
    // clickRow takes the row then the column, while textAt takes the column then the row: this is
    // row 0 of column 1, the ECR line, and its examinations would fill column 2.
    arbre->clickRow(0, 1);
    EXPECT_EQ(arbre->numberOfRowsInColumn(2), 0);

    // The start, once validated, is also the end.
    const auto avant = audits().size();
    const QString jour = QDate(annee + 1, 1, 12).toString("dd/MM/yyyy");
    onglet->oconstTLibelle->setText("Partiel");
    onglet->oconstTSession->setText("1");
    onglet->oconstTOrdre->setText("1");
    onglet->oconstTDebut->setText(jour + " 09:00");
    // setText alone does not count as finishing the entry; the Return key validates the start,
    // which then fills the end.
    QTest::keyClick(onglet->oconstTDebut, Qt::Key_Return);
    EXPECT_EQ(onglet->oconstTFin->text(), jour + " 09:00");
    // Typed only now, because validating the start has just put 09:00 here.
    onglet->oconstTFin->setText(jour + " 11:00");
    onglet->oconstTCoefficient->setText("1");
    onglet->oconstTBase->setText("20");
    ASSERT_NO_FATAL_FAILURE(choisirCode(onglet->oconstTType, "N"));
    ASSERT_NO_FATAL_FAILURE(choisirCode(onglet->oconstTPubliable, "O"));
    oui("AJOUT", "Confirmez-vous l'ajout de l'Examen ?", AlertAnswer::Alternate, [&] { cliquer(onglet->oconstBAjouter); });
    EXPECT_EQ(audits().mid(avant), QStringList{"AJOUTER VREL_EXAMEN_ENTETE"});
    // The tab lists it under its examination element; chosen, it shows its header.
    ASSERT_EQ(arbre->numberOfRowsInColumn(2), 1);
    // The title is built from the fields typed above: session 1, order 1 and the label.
    EXPECT_EQ(arbre->textAt(2, 0), "Session 1 - Epreuve 1 : Partiel");
    arbre->clickRow(0, 2);
    ASSERT_EQ(onglet->examenEOD().displayedObjects().size(), 1);
    // toLongLong gives 0 for an empty or non-numeric text, so the next check also catches a header
    // that was not shown.
    eent = onglet->oconstTNumero->text().toLongLong();
    ASSERT_GT(eent, 0);
    EXPECT_EQ(onglet->oconstTDebut->text(), jour + " 09:00");
    EXPECT_EQ(onglet->oconstTFin->text(), jour + " 11:00");
    EXPECT_EQ(onglet->oconstTType->currentText(), "N" + ControlHelpers::itemSeparator() + "Examen");
    EXPECT_EQ(onglet->oconstTPubliable->currentText(), "O" + ControlHelpers::itemSeparator() + "Publiable");
    // No state was typed: a new examination starts at 0.
    EXPECT_EQ(onglet->oconstTEtat->currentText(), "0" + ControlHelpers::itemSeparator() + "Cree");

    // Its seats, from the element registrations.
    alerts.expect("CONFIRMATION", "Vous etes VRAIMENT sur ?", AlertAnswer::Alternate);
    alerts.expect("COMPLEMENT", "Voulez-vous y inclure les ETUDIANTS CUMULATIFS ?", AlertAnswer::Default);
    // Both answers are queued before this click, in the order the questions come.
    cliquer(onglet->oconstBInscRafraichir);
    alerts.verify();
    QStringList listes;
    for (const auto& s : onglet->toInscriptions()->eoDisplayGroup()->displayedObjects())
        listes << s->valueForKey("ieentNom").toString() + "/" + s->valueForKey("ieentValidite").toString();
    EXPECT_EQ(listes, QStringList({"ALPHA/O", "BRAVO/O"}));
    EXPECT_EQ(onglet->inscritTBV()->numberOfRows(), 2);
}

void PremiersExamens::notesParLaFeuille(const QString& alpha, const QString& bravo, bool anonyme)
{
    cliquer(onglet->oconstBSaisir);
    auto* feuille = dynamic_cast<OBPVDetailExamen*>(onglet->toOBPVDetailExamen());
    ASSERT_TRUE(feuille);
    ASSERT_TRUE(feuille->odetailPanel()->isVisible());
    ASSERT_EQ(feuille->noteMatrix()->numberOfRows(), 2);
    if (!anonyme)
        EXPECT_TRUE(feuille->ligneMatrix()->cellAt(0, 0).text().contains("ALPHA")) << feuille->ligneMatrix()->cellAt(0, 0).text().toStdString();
    ASSERT_NO_FATAL_FAILURE(taperDansCellule(feuille->noteMatrix(), 0, 0, alpha));
    ASSERT_NO_FATAL_FAILURE(taperDansCellule(feuille->noteMatrix(), 1, 0, bravo));
    oui("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?", AlertAnswer::Default, [&] { cliquer(feuille->sauverButton()); });
    // The marks are already saved, so no question is expected on quitting and no answer is queued
    // for one.
    cliquer(feuille->quitterButton());
    alerts.verify();
    EXPECT_FALSE(feuille->odetailPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}
