/*
 * Checks the window that hosts the descriptive and compensation panels: when it may open, which
 * semesters and tracks it offers, and how choices and refresh names travel from it to the panels.
 * The diploma's flags and the level give the semester cells; the chosen cell gives the list of
 * tracks and the common trunk, and the window hands the resulting keys and flags down to both
 * panels. The tests therefore compare the window's own state with that of the panels. Rows written
 * directly to the database stay unseen until a cell is clicked or a refresh name is broadcast.
 */
#include "ConstantesFixture.h"

#include "OBilanReleves.h"
#include "OGestionBilans.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

class OBilanConstantesTest : public ConstantesFixture {};

// Gives each semester cell as "text/tag", in cell order, so that one comparison covers the label
// and the number behind it. A cell with no semester reads "/0".
QStringList cellules(OBilanConstantes& f)
{
    QStringList out;
    for (QAbstractButton* c : f.semestres()->cells())
        out << QStringLiteral("%1/%2").arg(c->text()).arg(ui::Matrix::tag(c));
    return out;
}

// Returns the combo's texts in display order, so comparing with a list also catches an extra,
// missing or displaced track.
QStringList items(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

TEST_F(OBilanConstantesTest, TheTagOpensTheWindowOnceWithTheApplicationOff)
{
    auto& s = start();
    // No diploma year chosen: nothing.
    fenetre().afficher();
    EXPECT_FALSE(fenetre().panel()->isVisible());
    // An opening that comes to nothing must leave the application enabled; with no window on
    // screen, there would be nothing to close to get it back.
    EXPECT_TRUE(s.isTVEnabled());

    OBilanConstantes& f = ouvrir();
    ASSERT_TRUE(f.panel()->isVisible());
    // Opening turns the application off and the window on. The two states are separate, and
    // closing the window is what restores the first.
    EXPECT_FALSE(s.isTVEnabled());
    EXPECT_TRUE(f.isTVEnabled());
    EXPECT_EQ(f.deliberation()->text(), "DELIBERATION SEMESTRIELLE");
    EXPECT_EQ(cellules(f), (QStringList{"Semestre 1/1", "Semestre 2/2"}));
    EXPECT_EQ(f.titre()->text(), "Semestre 1");
    EXPECT_EQ(f.libelle()->text(), "Semestre, U.E., E.C. et éléments d'examen");

    // Already on screen: the tag neither reloads nor moves it.
    f.panel()->move(40, 30);
    // The emptied choice serves as a marker: a reload would select a track again. Still finding -1
    // after load(601) proves the tag did not reload, just as the position (40, 30) proves it did
    // not move the window.
    f.parcours()->setCurrentIndex(-1);
    s.toOutils()->load(601);
    EXPECT_EQ(f.panel()->pos(), QPoint(40, 30));
    EXPECT_EQ(f.parcours()->currentIndex(), -1);

    // The tabs swap the panels.
    f.onglet()->cellAtRow(0, 1)->click();
    // The view itself is compared, not just the label, so a tab that changed its caption without
    // swapping the panel would fail.
    EXPECT_EQ(f.swapView()->contentView(), compensation().view());
    EXPECT_EQ(f.libelle()->text(), "Mentions et compensations");
    f.onglet()->cellAtRow(0, 0)->click();
    EXPECT_EQ(f.swapView()->contentView(), descriptif().view());

    // Closing gives the application back.
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
    EXPECT_TRUE(s.isTVEnabled());
}

TEST_F(OBilanConstantesTest, SemesterCellsFollowTheDiplomaFlags)
{
    // Level n covers semesters 2n-1 and 2n, so level 2 offers 3 and 4. With the one-semester flag,
    // position 2 at level 2 gives semester 4 in both cells, while position 3 keeps the pair and
    // gives 3 and 4. Only "N" makes the deliberation annual here; an empty flag counts as
    // semestrial.
    const struct {
        const char *deliberation, *semestrialisation, *mono;
        int position, niveau;
        QStringList cellules;
        const char* titre;
        int semestre;
        bool deliberationSemestrielle, monoSemestre;
    } cas[] = {
        {"N", "O", "O", 2, 2, {"Semestre 4/4", "Semestre 4/4"}, "Semestre 4", 4, false, true},
        {"O", "O", "O", 3, 2, {"Semestre 3/3", "Semestre 4/4"}, "Semestre 3", 3, true, true},
        {"O", "O", "O", 1, 1, {"Semestre 1/1", "Semestre 1/1"}, "Semestre 1", 1, true, true},
        {"N", "N", "N", 0, 1, {"Semestre 1/1", "Semestre 1/1"}, "Semestre 1", 1, false, false},
        // No one-semester flag: a diploma of both semesters, whatever the position says.
        {"", "", nullptr, 2, 1, {"Semestre 1/1", "Semestre 2/2"}, "Semestre 1", 1, true, false},
        // A position that means nothing: no semester rather than the previous diploma's.
        {"O", "O", "O", 7, 2, {"/0", "/0"}, "", 0, true, true},
    };
    auto& s = start();
    OBilanConstantes& f = ouvrir();
    // The diploma record already held by the application is altered in place, so the one open
    // window goes through all the cases. Anything kept from the previous diploma would show up in
    // the next case.
    const orm::RecordPtr diplome = s.diplomeReference()->valueForKeyPath("toVrelFormationDiplome").value<orm::RecordPtr>();
    for (const auto& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.deliberation, c.semestrialisation, c.mono).arg(c.position).toStdString());
        diplome->takeValueForKey(QString::fromLatin1(c.deliberation), "fdipDeliberation");
        diplome->takeValueForKey(QString::fromLatin1(c.semestrialisation), "fdipSemestrialisation");
        // The missing flag is passed as a null QVariant, the form an empty database column takes,
        // and not as an empty string like the other two flags.
        diplome->takeValueForKey(c.mono ? QVariant(QString::fromLatin1(c.mono)) : QVariant(), "fdipMonoSemestre");
        diplome->takeValueForKey(c.position, "fdipMonoPosition");
        f.myLevel = c.niveau;
        // The order matters: the cells and the current semester are worked out first from the
        // flags and myLevel, then the lists are loaded for that semester.
        f.selectionnerSemestres();
        f.selectionnerEOD();
        EXPECT_EQ(cellules(f), c.cellules);
        EXPECT_EQ(f.titre()->text(), c.titre);
        EXPECT_EQ(f.mySemestre, c.semestre);
        EXPECT_EQ(f.deliberation()->text(), c.deliberationSemestrielle ? "DELIBERATION SEMESTRIELLE" : "DELIBERATION ANNUELLE");
        // The panels keep their own copies of these flags and choose which blocks to write from
        // them. A copy left behind would send a save to the wrong semesters.
        EXPECT_EQ(descriptif().myDelibBool, c.deliberationSemestrielle);
        EXPECT_EQ(descriptif().myPositionBool, c.monoSemestre);
        EXPECT_EQ(compensation().myDelibBool, c.deliberationSemestrielle);
    }
    // The last position offered no semester: empty lists everywhere.
    EXPECT_EQ(f.parcours()->count(), 0);
    EXPECT_EQ(descriptif().ueEOD()->count(), 0);
    EXPECT_EQ(compensation().compensationEOD()->count(), 0);
}

TEST_F(OBilanConstantesTest, TracksOfTheSemesterAndTheCommonTrunk)
{
    OBilanConstantes& f = ouvrir();
    // The track without abbreviation is listed; the common trunk only lends its units.
    const QString item = QStringLiteral("%1 ---> %2 ---> %3 ---> Parcours general").arg(mrs1).arg(s1).arg(general);
    EXPECT_EQ(items(f.parcours()), QStringList{item});
    EXPECT_EQ(f.myCommun, mrsTronc);
    EXPECT_EQ(descriptif().myMrsemkey, mrs1);
    EXPECT_EQ(descriptif().myCommun, mrsTronc);
    EXPECT_EQ(compensation().myMsemkey, s1);
    EXPECT_EQ(compensation().myMparkey, general);
    QStringList ues;
    for (const auto& r : descriptif().ueEOD()->displayedObjects())
        ues << r->valueForKey("mueCode").toString();
    // UTC comes from the common trunk although the trunk is not among the tracks listed; the other
    // units belong to the general track.
    EXPECT_EQ(ues, (QStringList{"UE0", "UE1", "UE2", "UTC"}));

    // Semester 2: its block, and no common trunk there.
    f.semestres()->cellAtRow(1, 0)->click();
    EXPECT_EQ(f.mySemestre, 2);
    EXPECT_EQ(f.titre()->text(), "Semestre 2");
    // 0 stands for no common trunk. The value from semester 1 must be dropped, or its units would
    // be added to the single one expected below.
    EXPECT_EQ(f.myCommun, 0);
    EXPECT_EQ(items(f.parcours()), QStringList{QStringLiteral("%1 ---> %2 ---> %3 ---> Parcours general").arg(mrs2).arg(s2).arg(general)});
    ASSERT_EQ(descriptif().ueEOD()->count(), 1);

    // With the general track gone from semester 1, the common trunk is listed.
    db->exec(QStringLiteral("UPDATE %1 SET MPAR_VALIDITE = 'N' WHERE MPAR_KEY = ?").arg(db->tableFor("VrelMaquetteParcours")), {general});
    // Coming back to the cell makes the window query the tracks again, which is how the validity
    // just changed to N is noticed.
    f.semestres()->cellAtRow(0, 0)->click();
    EXPECT_EQ(items(f.parcours()), QStringList{QStringLiteral("%1 ---> %2 ---> %3 ---> Tronc commun").arg(mrsTronc).arg(s1Tronc).arg(tronc)});
}

TEST_F(OBilanConstantesTest, ATrackItemIsCutForItsSessionSuffix)
{
    // 120 characters is more than the room left in any case, so the cut is certain to happen.
    const QString long120(120, QLatin1Char('x'));
    const QString item = OBilanConstantes::itemDeParcours(1234, 56, 789, long120, 2);
    // 100 less the semester key (2), the track-semester key (4) and the suffix (17).
    EXPECT_EQ(item, QStringLiteral("1234 ---> 56 ---> 789 ---> ") + QString(77, QLatin1Char('x')) + " ---> (Session 2)");
    EXPECT_TRUE(OBilanConstantes::itemDeParcours(1, 2, 3, "Court", 1).endsWith("Court ---> (Session 1)"));
    // Session 0 means no session: the item ends with the label and carries no suffix.
    EXPECT_TRUE(OBilanConstantes::itemDeParcours(1, 2, 3, "Court", 0).endsWith("---> Court"));
}

TEST_F(OBilanConstantesTest, RefreshNamesReachTheirPanelsWhileTheWindowIsShown)
{
    auto& s = start();
    OBilanConstantes& f = ouvrir();
    // A unit placed and a floor moved behind the window's back.
    const qlonglong ue = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "UE9"}}).toLongLong();
    db->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", s1}, {"mueKey", ue}, {"fannKey", 2025}, {"mrueComptabilisable", 1}});
    db->insertRow("VrelMaquetteCompensation", {{"msemKey", s1}, {"mcomNiveau", "1"}, {"fannKey", 2025}, {"mcomCode", "C1"}, {"mcomFormule", "UE1"}});
    // Counted after the inserts, yet still the old number: the rows went straight to the database
    // and nothing has told the panel.
    const int ues = descriptif().ueEOD()->count();

    // Hidden, the window hears nothing.
    f.panel()->hide();
    s.mettreAJourLesAutresModules("VREL_MAQUETTE_REPARTITION_UE");
    EXPECT_EQ(descriptif().ueEOD()->count(), ues);
    f.panel()->show();

    // Showing the window again does not make up for the name missed while it was hidden: the unit
    // count is still the old one at this point, and changes only when the unit's own name is sent.
    s.mettreAJourLesAutresModules("VREL_MAQUETTE_COMPENSATION");
    EXPECT_EQ(compensation().compensationEOD()->count(), 1);
    EXPECT_EQ(descriptif().ueEOD()->count(), ues) << "the rules reach the compensation panel alone";
    EXPECT_EQ(compensation().ueEOD()->count(), ues);
    s.mettreAJourLesAutresModules("VREL_MAQUETTE_REPARTITION_UE");
    EXPECT_EQ(descriptif().ueEOD()->count(), ues + 1);
    EXPECT_EQ(compensation().ueEOD()->count(), ues + 1) << "a unit reaches both panels";

    // The manager's routing: the constants window takes these names, the others go elsewhere.
    OGestionModule* m = s.toOutils()->manager("OGestionBilans");
    for (const char* t : {"VREL_MAQUETTE_SEMESTRE", "VREL_EXAMEN_REPARTITION_ELT", "VREL_MAQUETTE_REPARTITION_UE", "VREL_MAQUETTE_REPARTITION_EC",
                          "VREL_MAQUETTE_MENTION", "VREL_MAQUETTE_COMPENSATION", "VREL_MAQUETTE_DIVERS"})
        EXPECT_TRUE(m->afficheTable(t)) << t;
    // The unit's own table is not among the window's names, although the panel displays units; the
    // placement table is the one that counts for it.
    EXPECT_FALSE(m->afficheTable("VREL_MAQUETTE_UE"));
    EXPECT_FALSE(m->afficheTable("VREL_INSCRIPTION_ETUDIANT"));
}

TEST_F(OBilanConstantesTest, TheJuryRightGuardsTheTags)
{
    // Set before start(), so the application comes up with the jury right already refused.
    droits("A", "N");
    auto& s = start();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    ouvrir();
    EXPECT_FALSE(fenetre().panel()->isVisible());
    // One alert is queued for each refused tag, since each attempt raises its own.
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    s.loadOutils(602);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    s.loadOutils(604);
    s.loadOutils(603); // the transcripts need no right
    auto* releves = qobject_cast<OBilanReleves*>(s.toOutils()->manager("OGestionBilans")->fenetre("OBilanReleves"));
    ASSERT_TRUE(releves);
    EXPECT_TRUE(releves->panel()->isVisible());
    // The application is off because the transcripts window opened; the refused tags before it had
    // no window to show.
    EXPECT_FALSE(s.isTVEnabled());
}

} // namespace
