// The registration sheet: its lists by student and semester with their credit totals, the fields
// each selection fills, the cell rules, the re-selection after a refresh, the frozen application
// and the checks its actions run.
#include "ui_Fiche1.h"
#include "ui_OIPedagogiqueFiche.h"
#include "ui/Matrix.h"
#include "foundation/Value.h"
#include "FicheInscriptionsApp.h"

#include <QAbstractButton>

namespace {

using Fiche = FicheInscriptionsApp;

TEST_F(Fiche, OpensFrozenOnTheStudentsOfTheTabWithNoStudentChosen)
{
    ouvrir();
    // The application is frozen while the sheet's own set stays enabled, so the user can work in
    // the sheet and nowhere else until it closes.
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_TRUE(w->TVSetEnabled);
    EXPECT_EQ(colonne(w->etudiantEOD, "adrNom"), (QStringList{"BERNARD", "DURAND", "MARTIN"}));
    // A key of 0 stands for no student chosen. The unit list depends on the student, so it has to
    // stay empty until one is selected.
    EXPECT_EQ(w->myPrimaryKey.toInt(), 0);
    EXPECT_EQ(w->iueEOD.count(), 0);
    EXPECT_EQ(f().oconstTTitre->text(), "Semestre 1");
    EXPECT_EQ(w->oconstTSemestre()->cellAtRow(0, 1)->text(), "Semestre 2");
    // Semesters count from 1 but matrix cells from 0: cell 0 is semester 1 here, and the cell (0,
    // 1) read above carries "Semestre 2".
    EXPECT_EQ(w->mySemestre, 1);
    // Every exemption code in each combo, and the catalogue of units taken elsewhere.
    EXPECT_EQ(f().dispenseEltCB->count(), w->dispenseEOD.count());
    // Each item starts with the code, then a space, the arrow and the label. The other tests read
    // the code back with section(" ", 0, 0), so the code must stay the first word.
    EXPECT_EQ(f().dispenseUeCB->itemText(0), QStringLiteral("0 ---> ") + w->dispenseEOD.displayedObjects()[0]->valueForKey("cdisLibelle").toString());
    EXPECT_EQ(colonne(w->ailleursEOD, "mueCode"), QStringList{"UEX1"});
    // A second tag while open does nothing; the module cannot open anything else meanwhile.
    gestion->load(211);
    EXPECT_FALSE(gestion->isTVEnabled());

    // However it closes, the application comes back, with the panels closed.
    w->afficherPatrimoine();
    // The secondary panel must really be open at this point; otherwise the later check that
    // closing the sheet also hides it would pass without proving anything.
    ASSERT_TRUE(w->opatrimoinePanel()->isVisible());
    w->oconstPanel()->close();
    EXPECT_FALSE(w->oconstPanel()->isVisible());
    EXPECT_FALSE(w->opatrimoinePanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_TRUE(gestion->isTVEnabled());
}

// What the lists show for a student, a semester and a unit, with their credit totals.
TEST_F(Fiche, ListsAndCreditTotalsByStudentSemesterAndUnit)
{
    ouvrir();
    // One row gives a selection and what each list and total must then show. Totals are strings
    // because they are compared with the text of the fields, so an empty list must read "0" and
    // not blank.
    struct Cas {
        const char* etudiant;
        int cellule;
        const char* unite;
        QStringList unites;
        const char *totalUe, *acquisUe;
        QStringList elements;
        const char *totalEc, *acquisEc;
        QStringList cartes;
        const char *totalCarte, *acquisCarte;
    };
    // UED (code 10) and the unit elsewhere (code 99) count in neither total; the kept unit counts.
    const Cas cas[] = {
        {"MARTIN", 0, "UEA", {"UEA", "UEB", "UED", "UEK", "UEX1"}, "11", "8", {"EC-A1", "EC-A2"}, "6", "6", {"EC-M1"}, "6", "0"},
        {"MARTIN", 0, "UEB", {"UEA", "UEB", "UED", "UEK", "UEX1"}, "11", "8", {"EC-B1"}, "3", "0", {"EC-M1"}, "6", "0"},
        {"MARTIN", 0, "UED", {"UEA", "UEB", "UED", "UEK", "UEX1"}, "11", "8", {"EC-D1"}, "0", "0", {"EC-M1"}, "6", "0"},
        {"MARTIN", 0, "UEK", {"UEA", "UEB", "UED", "UEK", "UEX1"}, "11", "8", {"EC-K1"}, "2", "2", {"EC-M1"}, "6", "0"},
        {"MARTIN", 1, "UEC", {"UEC"}, "4", "0", {"EC-C1"}, "4", "0", {}, "0", "0"},
        {"BERNARD", 0, "UEA", {"UEA"}, "6", "0", {"EC-A1"}, "3", "0", {}, "0", "0"},
        {"DURAND", 0, "UEB", {"UEA", "UEB"}, "9", "0", {}, "0", "0", {}, "0", "0"},
    };
    // MARTIN's first semester adds up as UEA 6 + UEB 3 + UEK 2 = 11, of which UEA and UEK are
    // acquired: 8. The à-la-carte list follows the student and the semester but not the unit:
    // EC-M1 stays through his four units and goes in the second semester.
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.etudiant) + " " + c.unite);
        // Selections go from the outside in, semester, student, then unit, because each one
        // reloads the lists that depend on it. Choosing the unit first would lose it when the
        // student changes.
        semestre(c.cellule);
        etudiant(c.etudiant);
        ue(c.unite);
        EXPECT_EQ(colonne(w->iueEOD, "mueCode"), c.unites);
        EXPECT_EQ(f().creditTUe->text(), c.totalUe);
        EXPECT_EQ(f().creditTIUe->text(), c.acquisUe);
        EXPECT_EQ(colonne(w->iecEOD, "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode"), c.elements);
        EXPECT_EQ(f().creditTEc->text(), c.totalEc);
        EXPECT_EQ(f().creditTIEc->text(), c.acquisEc);
        EXPECT_EQ(colonne(w->icarteEOD, "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode"), c.cartes);
        EXPECT_EQ(f().creditTCarte->text(), c.totalCarte);
        EXPECT_EQ(f().creditTICarte->text(), c.acquisCarte);
    }
}

TEST_F(Fiche, SelectionsFillTheFieldsOfTheirList)
{
    ouvrir();
    etudiant("MARTIN");
    // The remembered key, 0 when the sheet opened, now holds the student's key; refreshes use it
    // to keep him chosen.
    EXPECT_EQ(w->myPrimaryKey.toLongLong(), ins.alice);
    // The student number is repeated on the sheet and on its secondary panels, so one selection
    // has to fill all four fields.
    for (QLineEdit* numero : {f().numeroTEtudiant, f().numeroTAilleurs, f().numeroTPatrimoine, f().numeroTErreur})
        EXPECT_EQ(numero->text(), "1234");
    EXPECT_EQ(f().nomTPatrimoine->text(), "MARTIN");
    EXPECT_EQ(f().oconstTParcours->text(), "Parcours general");
    EXPECT_EQ(f().parcoursTAilleurs->text(), "Parcours general");
    EXPECT_EQ(f().baseTSem->text(), "20");
    EXPECT_EQ(f().creditTISem->text(), "30");
    EXPECT_EQ(f().dispenseSemCB->currentText().section(" ", 0, 0), "0");
    EXPECT_EQ(w->myParcours, ins.semestre1);

    ue("UEA");
    EXPECT_EQ(w->myUeKey.toLongLong(), ins.ueA);
    EXPECT_EQ(f().baseTUe->text(), "20");
    EXPECT_EQ(f().coeffTUe->text(), "1");
    // EC-A2 comes before EC-A1 on purpose: it has no formula of its own, so its field must be
    // empty, and the next selection must then fill that same field.
    ec("EC-A2");
    EXPECT_EQ(f().dispenseEcCB->currentText().section(" ", 0, 0), "4");
    EXPECT_EQ(f().formuleTIEc->text(), "");
    ec("EC-A1");
    EXPECT_EQ(w->myEcKey.toLongLong(), ins.ecA1);
    // Two formulas are shown side by side: formuleTEc has "ECRIT" while formuleTIEc has the
    // registration's own, "ECRIT*0.7+ORAL*0.3". Mixing up the two fields would show here.
    EXPECT_EQ(f().formuleTEc->text(), "ECRIT");
    EXPECT_EQ(f().formuleTIEc->text(), "ECRIT*0.7+ORAL*0.3");
    EXPECT_EQ(f().codeTEc->text(), "EC-A1");
    EXPECT_EQ(f().libelleTEc->text(), "Element EC-A1");
    // Activities (the major lecture first), examination elements registered and offered.
    EXPECT_EQ(colonne(w->iapEOD, "toVrelMaquetteRepartitionAp.toVrelMaquetteAp.mhcoCode"), (QStringList{"CM", "TD"}));
    EXPECT_EQ(colonne(w->ieltEOD, "eeltCode"), (QStringList{"ECRIT", "ORAL"}));
    EXPECT_EQ(colonne(w->eltEOD, "eeltCode"), (QStringList{"ECRIT", "ORAL"}));
    // Choosing an examination element moves its exemption combo to the code of that row, here 4,
    // as the unit, element and semester combos do for their lists.
    choisir(f().ieltTBV, "eeltCode", "ORAL");
    EXPECT_EQ(f().dispenseEltCB->currentText().section(" ", 0, 0), "4");

    // The à-la-carte element's own formula goes to its field; the element's field keeps its own.
    carte("EC-M1");
    EXPECT_EQ(f().formuleTICarte->text(), "ECRIT");
    EXPECT_EQ(f().formuleTIEc->text(), "ECRIT*0.7+ORAL*0.3");
    EXPECT_EQ(f().dispenseCarteCB->currentText().section(" ", 0, 0), "11");
    // Ordinary and à-la-carte elements share myEcKey, so the last one chosen wins. After EC-M1 the
    // key and the offered examination elements are EC-M1's, although the ordinary element's
    // formula field still shows EC-A1's.
    EXPECT_EQ(w->myEcKey.toLongLong(), ins.ecM1);
    EXPECT_EQ(colonne(w->eltEOD, "eeltCode"), QStringList{"ECRIT"});

    // Earlier years' items that may be carried over, and the semester with its justification.
    EXPECT_EQ(colonne(w->iecPatrimoineEOD, "fannKey"), QStringList{"2024"});
    EXPECT_EQ(colonne(w->iuePatrimoineEOD, "fannKey"), QStringList{"2024"});
    semestre(1);
    EXPECT_EQ(f().libelleTISem->text(), "Validation jury 2024");
    EXPECT_EQ(f().dispenseSemCB->currentText().section(" ", 0, 0), "6");
}

TEST_F(Fiche, CellsMarkUnitsOutsideTheTrackAndMajorActivities)
{
    ouvrir();
    etudiant("MARTIN");
    // appearanceForCell takes a position among the displayed columns, so the column is found by
    // its identifier in display order. The assertion stops the test if it is absent, since -1 is
    // no usable column.
    const int piste = f().iueTBV->columnIdentifiersInDisplayOrder().indexOf("imrueParcours");
    ASSERT_GE(piste, 0);
    // The row is looked up by unit code at each call, so the checks do not depend on where a unit
    // stands in the list.
    auto texteUe = [&](const QString& code) {
        const int r = colonne(w->iueEOD, "mueCode").indexOf(code);
        return f().iueTBV->appearanceForCell(r, piste).text;
    };
    // Inside the track semester, or kept: its own value.
    EXPECT_EQ(texteUe("UEA"), "");
    EXPECT_EQ(texteUe("UEX1"), "");
    EXPECT_EQ(texteUe("UEK"), "");
    // Outside it: "-".
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_UE SET MSEM_KEY = ? WHERE MRUE_KEY = ?", {ins.semestre2, ins.mrueB});
    db->exec("UPDATE VREL_INSCRIPTION_UE_X SET MSEM_KEY = ?", {ins.semestre2});
    // The updates above go straight to the database, behind the editing context. Without dropping
    // what it holds, the cells would go on showing the values read earlier. The list itself is not
    // reloaded, so UEB and UEX1 still have their rows.
    app->superEditingContext()->invalidateAll();
    EXPECT_EQ(texteUe("UEB"), "-");
    EXPECT_EQ(texteUe("UEX1"), "-");
    EXPECT_EQ(texteUe("UEA"), "");
    // UEB goes back to the first semester before the next steps; the unit taken elsewhere keeps
    // the second one.
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_UE SET MSEM_KEY = ? WHERE MRUE_KEY = ?", {ins.semestre1, ins.mrueB});
    app->superEditingContext()->invalidateAll();
    // Without a track of his own the student keeps the track semester found last.
    db->exec("UPDATE VREL_MAQUETTE_PARCOURS SET MPAR_ABREVIATION = NULL");
    // Passing through BERNARD makes MARTIN a new selection, so his track is looked up again, this
    // time with no abbreviation to find it by.
    etudiant("BERNARD");
    etudiant("MARTIN");
    EXPECT_EQ(w->myParcours, ins.semestre1);

    ue("UEA");
    ec("EC-A1");
    const int majeur = f().iapTBV->columnIdentifiersInDisplayOrder().indexOf("toVrelMaquetteRepartitionAp.combien");
    // The column has three outcomes: "M" for the major lecture in row 0, nothing for the TD in row
    // 1, and "m" for that same TD once its MRAP_MAJEUR is set to 'N' below.
    EXPECT_EQ(f().iapTBV->appearanceForCell(0, majeur).text, "M");
    EXPECT_EQ(f().iapTBV->appearanceForCell(1, majeur).text, "");
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_AP SET MRAP_MAJEUR = 'N' WHERE MRAP_KEY = ?", {ins.mrapTd});
    app->superEditingContext()->invalidateAll();
    EXPECT_EQ(f().iapTBV->appearanceForCell(1, majeur).text, "m");

    // The selected row has no background of its own; the others take the frame's colour.
    EXPECT_FALSE(f().iueTBV->appearanceForCell(colonne(w->iueEOD, "mueCode").indexOf("UEA"), 0).drawsBackground);
    EXPECT_TRUE(f().iueTBV->appearanceForCell(colonne(w->iueEOD, "mueCode").indexOf("UEB"), 0).drawsBackground);
    // The students keep the shared colours of their status.
    const int bernard = colonne(w->etudiantEOD, "adrNom").indexOf("BERNARD");
    EXPECT_EQ(f().etudiantTBV->appearanceForCell(bernard, 0).backgroundColor, QColor(Qt::cyan));
}

TEST_F(Fiche, TheSameSemesterReloadsNothingAnotherReloadsAll)
{
    ouvrir();
    etudiant("MARTIN");
    ue("UEB");
    // The semester already shown is chosen again. UEB is not the first unit, so a reload that fell
    // back on the first row would be noticed.
    semestre(0);
    EXPECT_EQ(w->iueEOD.selectedObject()->valueForKey("mueCode").toString(), "UEB");
    semestre(1);
    EXPECT_EQ(w->mySemestre, 2);
    EXPECT_EQ(f().oconstTTitre->text(), "Semestre 2");
    EXPECT_EQ(f().semestreTAilleurs->text(), "Semestre 2");
    EXPECT_EQ(colonne(w->iueEOD, "mueCode"), QStringList{"UEC"});
    // The student stays chosen.
    EXPECT_EQ(w->myPrimaryKey.toLongLong(), ins.alice);
}

TEST_F(Fiche, RefreshSelectsTheRememberedRowOrTheFirst)
{
    ouvrir();
    etudiant("MARTIN");
    ue("UEX1");
    // Rows count from 0, so 4 is the fifth and last unit. The remembered row must lie beyond the
    // four units left after the deletion, or the fallback to the first would not be exercised.
    ASSERT_EQ(f().iueTBV->selectedRow(), 4);
    // The fifth unit goes: the first is selected, and its elements shown.
    db->exec("DELETE FROM VREL_INSCRIPTION_UE_X");
    // The argument is the name of the table that changed; it decides which lists are read again.
    w->rafraichirElements("VREL_INSCRIPTION_UE_X");
    EXPECT_EQ(colonne(w->iueEOD, "mueCode"), (QStringList{"UEA", "UEB", "UED", "UEK"}));
    EXPECT_EQ(f().iueTBV->selectedRow(), 0);
    EXPECT_EQ(w->iueEOD.selectedObject()->valueForKey("mueCode").toString(), "UEA");
    EXPECT_EQ(colonne(w->iecEOD, "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode"), (QStringList{"EC-A1", "EC-A2"}));

    // The semester name reloads the whole sheet and keeps the unit's row.
    ue("UEB");
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_ETAT = 1 WHERE MRUE_KEY = ?", {ins.mrueB});
    w->rafraichirElements("VREL_INSCRIPTION_SEMESTRE");
    EXPECT_EQ(w->myPrimaryKey.toLongLong(), ins.alice);
    EXPECT_EQ(w->iueEOD.selectedObject()->valueForKey("mueCode").toString(), "UEB");
    EXPECT_EQ(colonne(w->iecEOD, "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode"), QStringList{"EC-B1"});
    // The acquired credits were 8. With UEB's state set to 1 its 3 credits join them, giving 11,
    // the whole total of the semester.
    EXPECT_EQ(f().creditTIUe->text(), "11");

    // An element name reloads the elements of the unit and keeps the element.
    ue("UEA");
    // The second element is chosen, not the first, so keeping it can be told apart from falling
    // back on row 0.
    ec("EC-A2");
    w->rafraichirElements("VREL_INSCRIPTION_EC");
    EXPECT_EQ(w->iecEOD.selectedObject()->valueForKeyPath("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode").toString(), "EC-A2");
    // A name of another module changes nothing.
    w->rafraichirElements("VREL_INSCRIPTION_ETUDIANT");
    EXPECT_EQ(w->iueEOD.selectedObject()->valueForKey("mueCode").toString(), "UEA");
    // Closed, the sheet leaves its lists until it opens again.
    w->oconstPanel()->close();
    // Deleting the kept unit would bring the list from four units to three if it were read again.
    // The count of 4 below shows that a refresh on a closed sheet is passed over.
    db->exec("DELETE FROM VREL_INSCRIPTION_UE_C");
    w->rafraichirElements("VREL_INSCRIPTION_UE_C");
    EXPECT_EQ(w->iueEOD.count(), 4);
}

TEST_F(Fiche, WithoutTheRightEveryActionButtonIsOffAndEveryActionRefuses)
{
    // The right is withdrawn before the sheet opens, so the buttons are already off when it
    // appears.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_IPEDAGOGIQUES = 'N'");
    ouvrir();
    const QStringList boutons = {"oconstBSemDispenser1", "oconstBSemDispenser2", "oconstBSemModifier", "oconstBUeDispenser1",
                                 "oconstBUeDispenser2", "oconstBUeModifier", "oconstBUeSupprimer", "oconstBEcDispenser1",
                                 "oconstBEcDispenser2", "oconstBEcModifier", "oconstBEcSupprimer", "oconstBEcRefuser",
                                 "oconstBEcRemplacer", "oconstBCarteDispenser1", "oconstBCarteDispenser2", "oconstBCarteModifier",
                                 "oconstBCarteSupprimer", "oconstBAfficherDetail1", "oconstBAfficherDetail2", "oconstBAfficherAilleurs",
                                 "oconstBAfficherPatrimoine", "oconstBImprimerReleve", "oconstBImprimerInscriptions", "oconstBImprimerEchange"};
    // Buttons are found by object name under the sheet's panel, so renaming one in the form means
    // renaming it here too. The name is streamed to tell which button failed.
    for (const QString& b : boutons)
        EXPECT_FALSE(w->oconstPanel()->findChild<QAbstractButton*>(b)->isEnabled()) << b.toStdString();
    etudiant("MARTIN");
    ue("UEB");
    // A call that does not come through a button still checks the right.
    const int avant = audits();
    // One alert is expected for each of the three calls below. The empty dernierAppel() and the
    // unchanged audit count then show that the refusal came before any write.
    for (int i = 0; i < 3; ++i)
        alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    w->dispenserIue(0);
    w->supprimerIue();
    w->inscrireAilleurs();
    EXPECT_TRUE(w->dernierAppel().isEmpty());
    EXPECT_EQ(audits(), avant);
}

// The refusals of a full exemption, in the order they are checked, before anything is written.
TEST_F(Fiche, FullExemptionRefusalsInTheirOrder)
{
    ouvrir();
    struct Cas {
        const char* etudiant;
        const char* unite;
        int code; // -1: no item chosen
        const char* note;
        const char* message;
    };
    // Code 12 needs a mark and is refused without one. A mark typed with code 5 is still held to
    // the range, hence the refusal of -1. DURAND and BERNARD are refused for their situation,
    // before the code and the mark are looked at.
    const Cas cas[] = {
        {"MARTIN", "UEB", -1, "", "Initialisation introuvable !"},
        {"DURAND", "UEA", 5, "", "Situation Etudiant conflictuelle !"},
        {"DURAND", "UEB", 5, "", "Situation Etudiant conflictuelle !"},
        {"BERNARD", "UEA", 5, "", "Etudiant Reoriente !"},
        {"MARTIN", "UEB", 8, "", "Valeur de Dispense non utilisable par ce module !"},
        {"MARTIN", "UEB", 12, "", "Pas de Note saisie !"},
        {"MARTIN", "UEB", 12, "25", "La Note doit etre comprise entre 0 et 20 !"},
        {"MARTIN", "UEB", 5, "-1", "La Note doit etre comprise entre 0 et 20 !"},
    };
    // Each case sets the whole input again, because the form is shared by the loop and the checks
    // stop at the first refusal: a leftover value could bring up another message.
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.etudiant) + " " + c.message);
        etudiant(c.etudiant);
        ue(c.unite);
        // An index of -1 leaves the combo without a current item. This is the one case with no
        // code to read, and it must be refused before the other checks.
        if (c.code < 0)
            f().dispenseUeCB->setCurrentIndex(-1);
        else
            dispense(f().dispenseUeCB, c.code);
        f().noteTIUe->setText(c.note);
        alerts.expect("IMPOSSIBLE...", c.message);
        // The argument 1 asks for the full exemption, which reads the combo and the mark; 0, used
        // further down, asks for the quick one.
        w->dispenserIue(1);
        EXPECT_TRUE(w->dernierAppel().isEmpty());
    }
    // A mark that is not a number stops at the field check.
    dispense(f().dispenseUeCB, 12);
    f().noteTIUe->setText("douze");
    alerts.expect("Attention...");
    w->dispenserIue(1);
    EXPECT_TRUE(w->dernierAppel().isEmpty());
    // The text is removed so that the bad mark does not reach the quick exemptions that follow.
    f().noteTIUe->clear();

    // The quick exemption looks at the current code only.
    etudiant("DURAND");
    ue("UEA");
    alerts.expect("IMPOSSIBLE...", "Situation Etudiant conflictuelle !");
    w->dispenserIue(0);
    etudiant("BERNARD");
    ue("UEA");
    alerts.expect("IMPOSSIBLE...", "Etudiant Reoriente !");
    w->dispenserIue(0);

    // A semester exemption of code 6 needs its justification.
    etudiant("MARTIN");
    dispense(f().dispenseSemCB, 6);
    // The field is cleared explicitly because selecting a semester fills it with the stored
    // justification, which would satisfy the check.
    f().libelleTISem->clear();
    alerts.expect("IMPOSSIBLE...", "Pour une telle dispense, il faut saisir l'information la justifiant !");
    w->dispenserIsemestre(1);
    EXPECT_TRUE(w->dernierAppel().isEmpty());
}

TEST_F(Fiche, EachSelectionFetchesEachKindOfRowOnce)
{
    ouvrir();
    QMap<QString, int> lus;
    DataBusHooks compteur;
    // Fetches are counted through the window title that the data bus announces for each one. A
    // title such as "RECHERCHE : VrelInscriptionUe -> ..." is cut after " : " and before " -> ",
    // which leaves the entity name as the key.
    compteur.setMainWindowTitle = [&lus](const QString& titre) {
        if (titre.contains("RECHERCHE : "))
            ++lus[titre.section(" : ", 1).section(" -> ", 0, 0)];
    };
    // The hooks are set after the sheet has opened, so the fetches of the opening are not counted.
    app->superDataBus()->setHooks(compteur);
    using Lus = QMap<QString, int>;
    etudiant("MARTIN");
    // The units and the carried-over units are two lists of the same records; nothing of an
    // element while none is chosen.
    EXPECT_EQ(lus, (Lus{{"VrelInscriptionSemestre", 1}, {"VrelInscriptionUeX", 1}, {"VrelInscriptionUeConserve", 1}, {"VrelInscriptionUe", 2},
                        {"VVrelInscritsEcCarte", 1}, {"VrelInscriptionEcQuater", 1}}));
    // Emptying the map limits each comparison to one selection. The maps are compared whole, so an
    // extra kind of row fails the test just as a repeated fetch does.
    lus.clear();
    ue("UEA");
    EXPECT_EQ(lus, (Lus{{"VrelInscriptionEc", 1}, {"VVrelInscritsEcRemplaceN", 1}, {"VrelInscriptionEcConserve", 1}}));
    lus.clear();
    ec("EC-A1");
    // An element brings four kinds of rows: its formula, its activities, and the examination
    // elements registered and offered. The units and elements already listed are not read again.
    EXPECT_EQ(lus, (Lus{{"VrelInscriptionEcFormule", 1}, {"VrelInscriptionAp", 1}, {"VrelInscriptionElt", 1}, {"VrelExamenRepartitionElt", 1}}));
}

TEST_F(Fiche, AnExchangeProgrammeOffersItsSignatoryAndKeepsWhatWasTyped)
{
    db->insertRow("Parametres", {{"paramKey", "VREL_ECHANGE_TITRE"}, {"paramValue", "Le Directeur des relations internationales"}});
    db->insertRow("Parametres", {{"paramKey", "VREL_ECHANGE_IDENTITE"}, {"paramValue", "Jean DUPRE"}});
    ouvrir();
    // Both signatory parameters exist already, yet the field stays empty and disabled: being an
    // exchange programme is what makes the sheet offer them.
    EXPECT_FALSE(w->estEnEchange);
    EXPECT_FALSE(f().oconstTResponsabilite2->isEnabled());
    EXPECT_EQ(f().oconstTResponsabilite2->text(), "");
    w->oconstPanel()->close();

    // A row for this programme and year makes it an exchange. It is added while the sheet is
    // closed, and the next opening takes it into account.
    db->insertRow("VrelFormationEchange", {{"fechKey", ins.fspnKey}, {"fannKey", 2025}, {"fechLibelle", "Erasmus"}});
    gestion->load(211);
    EXPECT_TRUE(w->estEnEchange);
    EXPECT_TRUE(f().oconstTResponsabilite2->isEnabled());
    EXPECT_EQ(f().oconstTResponsabilite2->text(), "Le Directeur des relations internationales");
    EXPECT_EQ(f().oconstTResponsable2->text(), "Jean DUPRE");
    EXPECT_TRUE(f().oechangeButton->isEnabled());
    // Only the title is typed over. On reopening it must survive the parameter's value, while the
    // name left untouched still reads as the parameter gave it.
    f().oconstTResponsabilite2->setText("La Vice-presidente");
    w->oconstPanel()->close();
    gestion->load(211);
    EXPECT_EQ(f().oconstTResponsabilite2->text(), "La Vice-presidente");
    EXPECT_EQ(f().oconstTResponsable2->text(), "Jean DUPRE");
}

TEST_F(Fiche, TheErrorsOfAStudentComeForwardOnlyWhenThereAreSome)
{
    ouvrir();
    etudiant("BERNARD");
    w->selectionnerTraitementErreur();
    EXPECT_FALSE(w->oerreurPanel()->isVisible());
    // The error is attached through etudAlice, not through alice, the key that myPrimaryKey holds
    // for the same student. It is inserted before MARTIN is chosen, so that his selection can find
    // it.
    db->insertRow("VrelTraitementErreur", {{"terrObjet", ins.etudAlice}, {"terrTraitement", "RELEVE"}, {"terrMessage", "Note manquante"}});
    etudiant("MARTIN");
    w->selectionnerTraitementErreur();
    EXPECT_TRUE(w->oerreurPanel()->isVisible());
    EXPECT_EQ(colonne(w->erreurEOD, "terrMessage"), QStringList{"Note manquante"});
    EXPECT_EQ(f().nomTErreur->text(), "MARTIN");
}

// These checks are plain functions taking the typed texts, so they run without the fixture, the
// database or the sheet.
TEST(VerificationsFiche, MarksAreNumbersWithinTheBaseWithACommaOrAPoint)
{
    using verificationsFiche::refusDispense;
    // Both bounds are accepted: 0 and 20 pass, 20,01 does not. The base also goes into the
    // message, so 15 out of 10 is refused with "entre 0 et 10". Spaces around a mark are ignored,
    // but a second comma makes it no number at all.
    const struct {
        const char* note;
        double base;
        const char* refus;
    } cas[] = {
        {"", 20, ""},
        {"12,5", 20, ""},
        {"12.5", 20, ""},
        {" 20 ", 20, ""},
        {"0", 20, ""},
        {"20,01", 20, "La Note doit etre comprise entre 0 et 20 !"},
        {"15", 10, "La Note doit etre comprise entre 0 et 10 !"},
        {"-0,5", 20, "La Note doit etre comprise entre 0 et 20 !"},
        {"12,5,1", 20, "La Note saisie n'est pas un nombre !"},
        {"abs", 20, "La Note saisie n'est pas un nombre !"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(refusDispense(0, "5", c.note, c.base), QString::fromUtf8(c.refus)) << c.note;
    // The shared refusals come first.
    EXPECT_EQ(refusDispense(3, "5", "abs", 20), "Situation Etudiant conflictuelle !");
    // The same blank mark passes with code 5 in the table above: whether a mark is required
    // depends on the code.
    EXPECT_EQ(refusDispense(0, "12", "", 20), "Pas de Note saisie !");

    using verificationsFiche::refusAilleurs;
    // One more field is filled at each step, which fixes the order of the refusals: mark, base,
    // then coefficient. An empty string means no refusal.
    EXPECT_EQ(refusAilleurs("", "", ""), "Il faut la NOTE !");
    EXPECT_EQ(refusAilleurs("12", "", ""), "Il faut la BASE !");
    EXPECT_EQ(refusAilleurs("12", "20", ""), "Il faut le COEFFICIENT !");
    EXPECT_EQ(refusAilleurs("12", "20", "1"), "");
}

} // namespace
