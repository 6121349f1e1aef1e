// The registration-wish masks window on the registration grids' curriculum (first level of the
// computing licence: tracks A and B in semester 1, the optional elements E2 and E3 of U1 at the
// same order and E4 of U2): the grid of a mask, clicks saved or put back, the header panel's add,
// change and delete, the window's close and the panels of other pieces.
#include "GrillesApp.h"
#include "HackedMatrix.h"
#include "OIPLecteurMasque.h"
#include "OIPLecteurMatrice.h"
#include "OIPedagogiqueLecteur.h"
#include "UtilResponsables.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"
#include "ui_OIPLecteurMasque.h"
#include "ui_OIPedagogiqueLecteur.h"

#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace {

using ui::AlertAnswer;

// The tests call demarrer(), then ouvrir(), and keep its result in w. The helpers grille(), f()
// and panneau() go through w, so they can be used only after that assignment. masque() writes
// straight to the database and can also be called before the window exists.
class Lecteur : public GrillesApp {
public:
    // Panels are registered on the class, not on a window, so they would outlive the test. The
    // factory of one test captures local variables by reference and must not be called by a later
    // one, hence the registry is emptied before the base class tears down.
    void TearDown() override
    {
        OIPedagogiqueLecteur::oublierPanneaux();
        GrillesApp::TearDown();
    }
    // A mask of semester 1 written before the window opens, with its zones {zone, value, meaning, type}.
    qlonglong masque(const QString& libelle, const QDate& date, const QList<QVariantList>& zones = {})
    {
        // The key returned by the insert links the zones to their header. In a zone, mmatColonne
        // holds the value 1 to 4 and not a column of the grid: {5, 3, m.mrecE4, "EC"} says that
        // value 3 of zone 5 means element E4, and the grid finds the column from the meaning.
        const qlonglong k = db->insertRow("VrelMasqueEntete", {{"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo}, {"msemOrdre", 1},
                                                               {"mentLibelle", libelle}, {"mentDate", date}, {"mentValidite", "O"}})
                                .toLongLong();
        for (const QVariantList& z : zones)
            db->insertRow("VrelMasqueMatrice", {{"mentKey", k}, {"mmatLigne", z[0]}, {"mmatColonne", z[1]}, {"mmatValeur", z[2]}, {"mmatType", z[3]}});
        return k;
    }
    // Returns the window without storing it, so the caller sets w. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value; a null result is reported here and
    // the test then carries on with it.
    OIPedagogiqueLecteur* ouvrir()
    {
        app->loadOutils(210);
        auto* w = dynamic_cast<OIPedagogiqueLecteur*>(app->toOutils()->manager("OGestionIPedagogiques")->fenetre("OIPedagogiqueLecteur"));
        EXPECT_TRUE(w && w->oconstPanel()->isVisible());
        return w;
    }
    OIPLecteurMatrice* grille() { return w->toOIPLecteurMatrice(); }
    Ui::OIPedagogiqueLecteur& f() { return *w->ui(); }
    Ui::OIPLecteurMasque& panneau() { return *w->toOIPLecteurMasque()->ui(); }
    // Sends a real mouse event to the viewport, so a disabled grid ignores it as it would for a
    // user. The cell is scrolled into view first, because with 60 rows the centre of its frame may
    // otherwise lie outside the visible area.
    void cliquer(int r, int c)
    {
        HackedMatrix* m = grille()->choixMatrix();
        m->scrollCellToVisible(r, c);
        QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, m->cellFrame(r, c).center());
    }
    // Looks the value up by the tag of the cell, so the tests do not depend on the order in which
    // the four values are laid out. A value that no tag bears leaves the selection as it was.
    void valeur(int v)
    {
        for (int j = 0; j < 4; ++j)
            if (ui::Matrix::tag(grille()->tagMatrix()->cellAtRow(0, j)) == v)
                grille()->tagMatrix()->selectCellAtRow(0, j);
    }
    // {state, tag, text} of a central cell.
    QVariantList cellule(int r, int c)
    {
        ui::MatrixCell x = grille()->choixMatrix()->cellAt(r, c);
        return {x.state(), x.tag(), x.text()};
    }
    // Sorted by zone and then value, so an expected list does not depend on the order of the
    // clicks that saved the rows.
    QList<QVariantList> zones(qlonglong m)
    {
        return db->rows("SELECT MMAT_LIGNE, MMAT_COLONNE, MMAT_VALEUR, MMAT_TYPE FROM VREL_MASQUE_MATRICE WHERE MENT_KEY = ? "
                        "ORDER BY MMAT_LIGNE, MMAT_COLONNE",
                        {m});
    }
    QStringList libelles() { return PaniersAppColonne(w->oconstEOD, "mentLibelle"); }
    static QStringList PaniersAppColonne(const orm::DisplayGroup& g, const char* cle)
    {
        QStringList out;
        for (const auto& r : g.displayedObjects())
            out << foundation::displayText(r->valueForKey(QLatin1String(cle)));
        return out;
    }
    // The update bypasses the application, whose editing context may still hold the rights it has
    // read. Invalidating it makes the next check see the withdrawn right. There is no WHERE
    // clause, so the registration right goes for all the rows of the table.
    void revoquer()
    {
        db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_IPEDAGOGIQUES = 'N'");
        app->superEditingContext()->invalidateAll();
    }

    OIPedagogiqueLecteur* w = nullptr;
};

TEST_F(Lecteur, GridShowsTracksSeparatorAndOptionalElementsWithTheirColoursAndTheMasksZones)
{
    demarrer();
    // Five zones of which three can be shown. {2, 1, B1} goes to row 1, column 1; {5, 3, E4} to
    // row 4, column 5; {7, 2, 0} to row 6 in the separator, whose tag is 0. Zone 61 has no row,
    // and {9, 4, E4, "PA"} looks for an element's key among the tracks and finds none.
    const qlonglong k = masque("Mon masque", QDate(2025, 9, 1),
                               {{2, 1, m.mrsemB1, "PA"}, {5, 3, m.mrecE4, "EC"}, {61, 1, m.mrsemA1, "PA"}, {7, 2, 0, "PA"}, {9, 4, m.mrecE4, "PA"}});
    w = ouvrir();
    EXPECT_EQ(w->oconstTSemestre()->cellAtRow(0, 0)->text(), "Semestre 1");
    EXPECT_EQ(w->oconstTSemestre()->cellAtRow(0, 1)->text(), "Semestre 2");
    EXPECT_EQ(f().oconstTTitre->text(), "Semestre 1");
    EXPECT_EQ(libelles(), QStringList{"Mon masque"});
    EXPECT_EQ(w->myPrimaryKey.toLongLong(), k);
    EXPECT_EQ(grille()->myMask.toLongLong(), k);

    HackedMatrix* lignes = grille()->ligneMatrix();
    ASSERT_EQ(lignes->numberOfRows(), 60);
    // The row index is the zone number less one, while the tag carries the zone number itself: row
    // 59 is zone 60.
    EXPECT_EQ(lignes->cellAt(0, 0).text(), "  Zone 01");
    EXPECT_EQ(lignes->cellAt(59, 0).text(), "  Zone 60");
    EXPECT_EQ(lignes->cellAt(59, 0).tag(), 60);

    // Tracks A and B (the invalid track C is not offered), the separator, E2, E3 and E4.
    HackedMatrix* entetes = grille()->colonneMatrix();
    // Two tracks, one separator and three elements make six columns. The separator's index, 2,
    // equals the number of tracks, since the tracks come first.
    ASSERT_EQ(entetes->numberOfColumns(), 6);
    ASSERT_EQ(grille()->choixMatrix()->numberOfColumns(), 6);
    EXPECT_EQ(grille()->mySeparation, 2);
    struct Attendu {
        QString texte;
        qlonglong tag;
        QColor couleur, fond;
    };
    // The tag of a header is the key saved as the meaning when a cell below it is clicked. E2 and
    // E3 share the order C2 of U1 and so the same colour, while E4 of U2 takes the other one. The
    // separator has no text, a tag of 0 and a black background.
    const QList<Attendu> attendus{
        {QStringLiteral("PA\n---\nParcours A\n(%1 - %2)\n").arg(m.parA).arg(m.mrsemA1), m.mrsemA1, Qt::black, QColor()},
        {QStringLiteral("PB\n---\nParcours B\n(%1 - %2)\n").arg(m.parB).arg(m.mrsemB1), m.mrsemB1, Qt::blue, QColor()},
        {QString(), 0, Qt::black, Qt::black},
        {QStringLiteral("PA\n---\nE2\nElement E2\n(C2 - U1)"), m.mrecE2, Qt::black, QColor()},
        {QStringLiteral("PA\n---\nE3\nElement E3\n(C2 - U1)"), m.mrecE3, Qt::black, QColor()},
        {QStringLiteral("PA\n---\nE4\nElement E4\n(C1 - U2)"), m.mrecE4, Qt::blue, QColor()},
    };
    for (int j = 0; j < attendus.size(); ++j) {
        ui::MatrixCell c = entetes->cellAt(0, j);
        EXPECT_EQ(c.text(), attendus[j].texte) << j;
        EXPECT_EQ(c.tag(), attendus[j].tag) << j;
        EXPECT_EQ(c.textColor(), attendus[j].couleur) << j;
        EXPECT_EQ(c.background(), attendus[j].fond) << j;
    }

    // The mask's zones: zone 61 is not on the sheet; a meaning 0 shows in the separator; a track
    // meaning is not looked for among the elements.
    EXPECT_EQ(cellule(1, 1), (QVariantList{1, 1, "1"}));
    EXPECT_EQ(cellule(4, 5), (QVariantList{1, 3, "3"}));
    EXPECT_EQ(cellule(6, 2), (QVariantList{1, 2, "2"}));
    EXPECT_EQ(cellule(8, 5), (QVariantList{0, 0, ""}));
    // Adding up the states of all 360 cells also catches a zone drawn in a second place, which the
    // checks of single cells would not see. Zones that were only loaded have no border.
    int assignees = 0;
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 6; ++c) {
            assignees += grille()->choixMatrix()->cellAt(r, c).state();
            EXPECT_FALSE(grille()->estBordee(r, c));
        }
    EXPECT_EQ(assignees, 3);
    EXPECT_FALSE(grille()->choixMatrix()->isEnabled());
}

TEST_F(Lecteur, ClicksSaveAtOnceAndACellNotSavedIsPutBack)
{
    demarrer();
    const qlonglong k = masque("Masque", QDate(2025, 9, 1));
    w = ouvrir();
    // Closed, the grid takes no click.
    cliquer(0, 0);
    EXPECT_EQ(cellule(0, 0), (QVariantList{0, 0, ""}));
    // Opening the grid freezes what could change the mask under it, such as the add button and the
    // semester choice. The button that closes the grid stays available, as it is the way out.
    f().ouvrirButton->click();
    ASSERT_TRUE(grille()->estOuverte());
    EXPECT_FALSE(f().oconstBAjouter->isEnabled());
    EXPECT_FALSE(w->oconstTSemestre()->isEnabled());
    EXPECT_TRUE(f().fermerButton->isEnabled());

    // Value 2 in cell (0, 0) means zone 1, track A. The click must fill the cell, frame it, and
    // select its row and column in the two header matrices.
    valeur(2);
    cliquer(0, 0);
    EXPECT_EQ(cellule(0, 0), (QVariantList{1, 2, "2"}));
    EXPECT_TRUE(grille()->estBordee(0, 0));
    EXPECT_EQ(grille()->ligneMatrix()->selectedRow(), 0);
    EXPECT_EQ(grille()->colonneMatrix()->selectedColumn(), 0);
    // The same value 2 is accepted here because a value must be unique within its zone only, and
    // this is zone 4. Column 5 lies after the separator, so the row is saved with type EC instead
    // of PA.
    cliquer(3, 5);
    EXPECT_EQ(zones(k), (QList<QVariantList>{{1, 2, m.mrsemA1, "PA"}, {4, 2, m.mrecE4, "EC"}}));

    // The value 2 of zone 1 means track A already: refused, the cell goes back to empty.
    alerts.expect("ERREUR...", "La valeur 2 de la zone 1 est deja affectee");
    cliquer(0, 1);
    alerts.verify();
    EXPECT_EQ(cellule(0, 1), (QVariantList{0, 0, ""}));

    // The separator: refused, nothing saved, the cell stays empty.
    alerts.expect("Attention...", "Cette COLONNE est INTERDITE");
    cliquer(0, 2);
    alerts.verify();
    EXPECT_EQ(cellule(0, 2), (QVariantList{0, 0, ""}));

    // Taking a value off sends the cell's old value.
    valeur(4);
    // Value 4 is selected now, but the cell holds 2. The row to delete is the one with value 2, as
    // the audit line ending in 4-2 and the key of E4 confirms; a delete built from the selected
    // value would match no row.
    cliquer(3, 5);
    EXPECT_EQ(cellule(3, 5), (QVariantList{0, 0, ""}));
    EXPECT_FALSE(grille()->estBordee(3, 5));
    EXPECT_EQ(zones(k), (QList<QVariantList>{{1, 2, m.mrsemA1, "PA"}}));

    // The right has gone: refused when the click comes, the cell stays as the database has it.
    revoquer();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    cliquer(0, 0);
    alerts.verify();
    // With the right still there, this click on a filled cell would have taken the value off. The
    // cell and the single remaining row show that neither the screen nor the table moved.
    EXPECT_EQ(cellule(0, 0), (QVariantList{1, 2, "2"}));
    EXPECT_EQ(zones(k).size(), 1);

    // Each audit line gives the mask key, zone, value and meaning joined by dashes. There are
    // three lines for the two additions and the removal: the duplicate, the separator and the
    // click without the right leave no trace.
    EXPECT_EQ(vus(), (QStringList{QStringLiteral("AJOUTER VREL_MASQUE_MATRICE %1-1-2-%2").arg(k).arg(m.mrsemA1),
                                  QStringLiteral("AJOUTER VREL_MASQUE_MATRICE %1-4-2-%2").arg(k).arg(m.mrecE4),
                                  QStringLiteral("SUPPRIMER VREL_MASQUE_MATRICE %1-4-2-%2").arg(k).arg(m.mrecE4)}));

    // Open, the window does not close.
    EXPECT_FALSE(w->oconstPanel()->close());
    // Closing the grid gives the buttons back and lets the window close; the same close() was
    // refused just before.
    f().fermerButton->click();
    EXPECT_TRUE(f().oconstBAjouter->isEnabled());
    EXPECT_FALSE(grille()->choixMatrix()->isEnabled());
    EXPECT_TRUE(w->oconstPanel()->close());
}

TEST_F(Lecteur, HeaderPanelAddsChangesAndDeletesWithAuditAndBroadcast)
{
    // Persons the picker offers.
    db->exec("UPDATE palst.PALST_PERSONNE SET PERS_TYPE = 'IND', TEM_VALIDE = 'O'");
    demarrer();
    w = ouvrir();
    EXPECT_TRUE(libelles().isEmpty());
    // The list is empty, so there is no mask whose grid could open, and the button answers with an
    // alert.
    alerts.expect("IMPOSSIBLE...", "Pas de Masque de selectionne !");
    f().ouvrirButton->click();
    alerts.verify();

    f().oconstBAjouter->click();
    ASSERT_TRUE(w->toOIPLecteurMasque()->oconstPanel()->isVisible());
    EXPECT_FALSE(f().oconstBAjouter->isEnabled());
    EXPECT_FALSE(w->oconstTSemestre()->isEnabled());
    // An added mask starts with a proposed label, made of the semester and the diploma, and with
    // today's date. Both can be overwritten before validating.
    EXPECT_EQ(panneau().oconstTLibelle->text(), "Semestre 1 - L1 LINF");
    EXPECT_EQ(panneau().oconstTDate->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_FALSE(w->oconstPanel()->close()) << "not while the header panel is open";
    // A wrong date is said before anything is written, and the panel stays.
    panneau().oconstTDate->setText("31/02/2025");
    // 31/02/2025 has the right shape but is no calendar day, so checking the format alone would
    // let it through. The panel stays open for the correction and the header table is still empty.
    alerts.expect("Attention...", "Date incorrecte : 31/02/2025 (jj/mm/aaaa)");
    panneau().oconstBValider->click();
    alerts.verify();
    EXPECT_TRUE(w->toOIPLecteurMasque()->oconstPanel()->isVisible());
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_MASQUE_ENTETE")[0][0].toInt(), 0);
    panneau().oconstTDate->setText("01/09/2025");
    // The responsible person chosen in the panel's own picker.
    panneau().adrNom->setText("DURAND");
    // The search starts from the surname typed and fills in the first name. The person found is
    // what validation saves, as the PERS_ID read back below shows.
    w->toOIPLecteurMasque()->toUtilResponsables()->chercher(panneau().adrNom);
    EXPECT_EQ(panneau().adrPrenom->text(), "pierre");
    panneau().oconstBValider->click();
    EXPECT_FALSE(w->toOIPLecteurMasque()->oconstPanel()->isVisible());
    EXPECT_TRUE(f().oconstBAjouter->isEnabled());
    // The broadcast refreshed the list, which shows the new mask and its grid.
    ASSERT_EQ(libelles(), QStringList{"Semestre 1 - L1 LINF"});
    const auto rows = db->rows("SELECT MENT_KEY, MSEM_ORDRE, MENT_DATE FROM VREL_MASQUE_ENTETE");
    ASSERT_EQ(rows.size(), 1);
    const qlonglong k = rows[0][0].toLongLong();
    EXPECT_EQ(rows[0][2].toDate(), QDate(2025, 9, 1));
    // The refreshed list also selects the new mask, so the grid already works on its key without a
    // click in the table.
    EXPECT_EQ(grille()->myMask.toLongLong(), k);
    EXPECT_EQ(db->rows("SELECT PERS_ID FROM VREL_MASQUE_ENTETE")[0][0].toLongLong(), faculty.persDurand);

    // The panel shows the mask as it is, its responsible person included.
    panneau().adrNom->clear();
    // Both name fields are emptied so that DURAND, seen after the change button, can come only
    // from the stored mask and not from text left over from the addition.
    panneau().adrPrenom->clear();
    f().oconstBModifier->click();
    EXPECT_EQ(panneau().oconstTDate->text(), "01/09/2025");
    EXPECT_EQ(panneau().adrNom->text(), "DURAND");
    panneau().oconstTLibelle->setText("Voeux S1");
    panneau().oconstBValider->click();
    EXPECT_EQ(libelles(), QStringList{"Voeux S1"});

    // The default answer to this question is NON and the alternate one deletes. Both are tried in
    // turn, and the first must leave the list as it was.
    alerts.expect("ANNULATION", "Est-ce bien le Masque : Voeux S1 ?", AlertAnswer::Default);
    f().oconstBSupprimer->click();
    alerts.verify();
    EXPECT_EQ(libelles(), QStringList{"Voeux S1"}) << "NON keeps it";
    alerts.expect("ANNULATION", "Est-ce bien le Masque : Voeux S1 ?", AlertAnswer::Alternate);
    f().oconstBSupprimer->click();
    alerts.verify();
    EXPECT_TRUE(libelles().isEmpty());
    // Once the last mask has gone, the grid's key falls back to 0. The delete button remains
    // enabled and a click on it just raises the alert.
    EXPECT_EQ(grille()->myMask.toLongLong(), 0);
    EXPECT_TRUE(f().oconstBSupprimer->isEnabled());
    alerts.expect("IMPOSSIBLE...", "Pas de Masque de sélectionné !");
    f().oconstBSupprimer->click();
    alerts.verify();

    // One audit line for each write that took place. The wrong date, the NON and the click without
    // a mask add none.
    const QString n = QString::number(k);
    EXPECT_EQ(vus(), (QStringList{"AJOUTER VREL_MASQUE_ENTETE " + n, "MODIFIER VREL_MASQUE_ENTETE " + n, "SUPPRIMER VREL_MASQUE_ENTETE " + n}));
}

TEST_F(Lecteur, HeaderWriteRefusedNeitherAuditsNorBroadcasts)
{
    demarrer();
    w = ouvrir();
    // Another user's mask, which only a refresh of the list would show.
    masque("D'un autre", QDate(2025, 9, 2));

    f().oconstBAjouter->click();
    panneau().oconstTLibelle->clear();
    alerts.expect("ERREUR...", "Libelle du masque obligatoire");
    panneau().oconstBValider->click();
    alerts.verify();
    // An empty label closes the panel, unlike a wrong date, which leaves it open for correction.
    // The buttons of the window must come back with it.
    EXPECT_FALSE(w->toOIPLecteurMasque()->oconstPanel()->isVisible());
    EXPECT_TRUE(f().oconstBAjouter->isEnabled());
    EXPECT_TRUE(libelles().isEmpty()) << "a refused write is not broadcast";

    // The right has gone while the panel was open: asked again when the write runs.
    w->rafraichirElements("VREL_MASQUE_ENTETE");
    // Calling the refresh by hand does what a broadcast would have done, and the other user's mask
    // appears. This shows that its absence just above came from the refused write and not from a
    // list unable to show it.
    ASSERT_EQ(libelles(), QStringList{"D'un autre"});
    f().oconstBModifier->click();
    revoquer();
    panneau().oconstTLibelle->setText("Change");
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    panneau().oconstBValider->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT MENT_LIBELLE FROM VREL_MASQUE_ENTETE")[0][0].toString(), "D'un autre");
    EXPECT_TRUE(vus().isEmpty());
}

TEST_F(Lecteur, AMaskAnotherUserChangedSinceItWasLoadedIsRefusedThenShownAsStored)
{
    const qlonglong k = masque("Voeux S1", QDate(2025, 9, 1));
    demarrer();
    w = ouvrir();
    ASSERT_EQ(libelles(), QStringList{"Voeux S1"});
    // Writes as another session would: the label changes and the version goes up by one, while the
    // window keeps the version it loaded. COALESCE lets the step work on a row whose version is
    // still null, since null plus one would stay null.
    db->exec("UPDATE VREL_MASQUE_ENTETE SET MENT_LIBELLE = 'Voeux du S1', MENT_VERSION = COALESCE(MENT_VERSION, 0) + 1 WHERE MENT_KEY = ?", {k});

    f().oconstBModifier->click();
    panneau().oconstTLibelle->setText("Mes voeux");
    // The alert quotes the label now stored, Voeux du S1, and neither the one that was loaded nor
    // the one being typed.
    alerts.expect("ERREUR...", QString::fromUtf8("Le masque Voeux du S1 a été modifié par un autre utilisateur depuis son chargement : "
                                                 "rien n'est enregistré. Rechargez puis enregistrez de nouveau."));
    panneau().oconstBValider->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT MENT_LIBELLE FROM VREL_MASQUE_ENTETE")[0][0].toString(), "Voeux du S1");
    EXPECT_TRUE(vus().isEmpty());
    EXPECT_EQ(libelles(), QStringList{"Voeux du S1"}) << "shown as stored";

    // The refusal has reloaded the mask with its new version, so the same change typed again goes
    // through. It leaves the only audit line of the test.
    f().oconstBModifier->click();
    EXPECT_EQ(panneau().oconstTLibelle->text(), "Voeux du S1");
    panneau().oconstTLibelle->setText("Mes voeux");
    panneau().oconstBValider->click();
    EXPECT_EQ(libelles(), QStringList{"Mes voeux"});
    EXPECT_EQ(vus(), QStringList{"MODIFIER VREL_MASQUE_ENTETE " + QString::number(k)});
}

TEST_F(Lecteur, AChangedMaskWithoutAResponsibleDoesNotTakeThePersonShownBefore)
{
    db->exec("UPDATE palst.PALST_PERSONNE SET PERS_TYPE = 'IND', TEM_VALIDE = 'O'");
    const qlonglong avec = masque("Avec responsable", QDate(2025, 9, 2));
    const qlonglong sans = masque("Sans responsable", QDate(2025, 9, 1));
    db->exec("UPDATE VREL_MASQUE_ENTETE SET PERS_ID = ? WHERE MENT_KEY = ?", {faculty.persDurand, avec});
    demarrer();
    w = ouvrir();
    // Fixes the order that the row numbers below rely on: the mask with a person is row 0 and
    // selected at first, the one without is row 1.
    ASSERT_EQ(libelles(), (QStringList{"Avec responsable", "Sans responsable"}));
    f().oconstBModifier->click();
    EXPECT_EQ(panneau().adrNom->text(), "DURAND");
    // Leaving without saving keeps DURAND as the last person the panel has shown. The next opening
    // must clear it, or the second mask would be saved with a person it never had.
    panneau().oconstBQuitter->click();

    f().oconstTBV->selectRow(1, false);
    f().oconstBModifier->click();
    EXPECT_TRUE(panneau().adrNom->text().isEmpty());
    panneau().oconstTLibelle->setText("Sans responsable, renomme");
    panneau().oconstBValider->click();
    alerts.verify();
    const auto r = db->rows("SELECT MENT_LIBELLE, PERS_ID FROM VREL_MASQUE_ENTETE WHERE MENT_KEY = ?", {sans});
    EXPECT_EQ(r[0][0].toString(), "Sans responsable, renomme");
    // The new label proves that the write took place, so the empty PERS_ID is a result of that
    // write and not of a refusal.
    EXPECT_TRUE(foundation::isEmptyValue(r[0][1])) << r[0][1].toLongLong();
}

TEST_F(Lecteur, PanelsOfOtherPiecesAreHostedWhenRegisteredAndTheirButtonsDisabledOtherwise)
{
    int affichages = 0;
    QStringList rafraichis;
    // The factory is registered before the window is created. What it returns stands in for a real
    // panel: a plain QObject as controller and two callbacks that count the displays and record
    // the tables refreshed.
    OIPedagogiqueLecteur::enregistrerPanneau("OIPLecteurEdition", [&](OIPedagogiqueLecteur&) {
        OIPedagogiqueLecteur::PanneauHeberge p;
        p.controleur = std::make_unique<QObject>();
        p.afficher = [&] { ++affichages; };
        p.rafraichirElements = [&](const QString& t) { rafraichis << t; };
        return p;
    });
    demarrer();
    w = ouvrir();
    EXPECT_TRUE(w->toOIPLecteurEdition());
    EXPECT_TRUE(w->toOIPLecteurImport()); // the program's own loader of the reader's files
    EXPECT_TRUE(f().oconstBImprimer->isEnabled());
    EXPECT_TRUE(f().oconstBImporter->isEnabled());
    EXPECT_TRUE(f().oconstBInformation->isEnabled()); // the program's own import messages
    // No panel is registered under this button, so it is disabled, in contrast to the three above.
    EXPECT_FALSE(f().oconstBCorriger->isEnabled());
    f().oconstBImprimer->click();
    EXPECT_EQ(affichages, 1);
    // The broadcast goes through the application, not through the window, and must reach the
    // hosted panel once, with the name of the table.
    app->mettreAJourLesAutresModules("VREL_MASQUE_EDITION");
    EXPECT_EQ(rafraichis, QStringList{"VREL_MASQUE_EDITION"});
    // While the header panel is open, the hosted panels' buttons are frozen too.
    f().oconstBAjouter->click();
    EXPECT_FALSE(f().oconstBImprimer->isEnabled());
    panneau().oconstBQuitter->click();
    EXPECT_TRUE(f().oconstBImprimer->isEnabled());
}

TEST_F(Lecteur, SingleSemesterDiplomaOffersItsSemesterTwiceAndReadOnlyUsersAreRefused)
{
    demarrer("O", 2);
    w = ouvrir();
    EXPECT_EQ(w->oconstTSemestre()->cellAtRow(0, 0)->text(), "Semestre 2");
    EXPECT_EQ(w->oconstTSemestre()->cellAtRow(0, 1)->text(), "Semestre 2");
    // With a single semester, both cells of the choice carry it and the current semester is 2, not
    // the default first one.
    EXPECT_EQ(w->mySemestre, 2);
    // Semester 2 has track A only and no optional element: the separator is the last column.
    EXPECT_EQ(grille()->colonneMatrix()->numberOfColumns(), 1) << "no mask shown yet: the grid is not built";
    ASSERT_TRUE(w->oconstPanel()->close());

    // However the window goes, the tools menu comes back: open again and hidden by the program.
    app->loadOutils(210);
    ASSERT_TRUE(w->oconstPanel()->isVisible());
    EXPECT_FALSE(app->toOutils()->manager("OGestionIPedagogiques")->isTVEnabled());
    // hide() does not go through close(), yet the menu must be given back in this case too;
    // otherwise it would stay disabled with no window on screen.
    w->oconstPanel()->hide();
    EXPECT_TRUE(app->toOutils()->manager("OGestionIPedagogiques")->isTVEnabled());

    revoquer();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    app->loadOutils(210);
    alerts.verify();
    // w is still the window opened earlier, since it was hidden and not destroyed. Without the
    // right, the tool raises its alert and leaves it hidden.
    EXPECT_FALSE(w->oconstPanel()->isVisible());
}

} // namespace
