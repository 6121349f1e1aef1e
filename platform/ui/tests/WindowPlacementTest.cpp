// Windows open inside the screen's available area, their frame included, and wide enough for
// their title; the alert panel shows its title and message whole.
#include "ui/AlertPanel.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// geometry() leaves the title bar and borders out, so the margins are added to get the outer
// rectangle that must fit in the screen's area.
QRect cadre(const QWidget& w) { return w.geometry().marginsAdded(ui::WindowPlacement::frameMargins(&w)); }

QString texte(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before the tests show their windows, which call nothing else to be placed. The
        // margins are then read from a widget that is never shown.
        ui::WindowPlacement::install();
        area = QGuiApplication::primaryScreen()->availableGeometry();
        marges = ui::WindowPlacement::frameMargins(&sonde);
    }
    QWidget sonde;
    QRect area;
    QMargins marges;
};

TEST_F(WindowPlacementTest, TallWindowsOpenWithTheirFrameOnTheScreen)
{
    // As tall as the screen less 10 pixels: with a title bar it fits only where it is put.
    const int haut = area.height() - 10 - qMax(marges.top() + marges.bottom(), 20);
    // On an area 1000 high with margins of 30 and 5, haut is 1000 - 10 - 35 = 955; with no known
    // margins 20 is taken off instead, giving 970. The other rows go past the bottom, top or right
    // edge, or ask for more than the area holds.
    const struct {
        const char* cas;
        QPoint place; // (-1, -1): none of its own
        int hauteur;
    } cas[] = {
        {"no place of its own", {-1, -1}, haut},
        {"put where its bottom falls off", {area.left() + 50, area.top() + 60}, haut},
        {"put where its title bar is above the screen", {area.left() + 50, area.top() - 10}, 300},
        {"put right of the screen", {area.right() - 100, area.top() + 40}, 300},
        {"taller than the screen", {-1, -1}, area.height() + 200},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        QWidget fenetre;
        fenetre.setWindowTitle(QStringLiteral("Fenêtre"));
        fenetre.resize(500, c.hauteur);
        // Without a call to move() the window has no position of its own, which is a separate case
        // from a bad position and must be tested as such.
        if (c.place.x() >= 0)
            fenetre.move(c.place);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        QTest::qWait(500); // a window manager frames it
        EXPECT_TRUE(area.contains(cadre(fenetre))) << texte(cadre(fenetre)).toStdString() << " in " << texte(area).toStdString() << " client " << texte(fenetre.geometry()).toStdString();
        EXPECT_EQ(fenetre.width(), 500);
        // Read again now that the window is framed, since the real margins may differ from those
        // of the widget never shown.
        const QMargins m = ui::WindowPlacement::frameMargins(&fenetre);
        EXPECT_LE(fenetre.height(), area.height() - m.top() - m.bottom());
        // On an area 1000 high, a window asked at 300 must keep at least 300, while those asked at
        // 955 or 1200 must keep at least 950. This catches a placement that would shrink more than
        // the frame requires.
        EXPECT_GE(fenetre.height(), qMin(c.hauteur, area.height() - 50)) << "made smaller only when it must";
    }
}

TEST_F(WindowPlacementTest, AWindowOnTheScreenKeepsItsPlaceAndOneThatCannotShrinkStaysWhole)
{
    QWidget fenetre;
    fenetre.setWindowTitle(QStringLiteral("Fenêtre"));
    fenetre.setGeometry(area.left() + 100, area.top() + 120, 400, 300);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    EXPECT_EQ(fenetre.geometry(), QRect(area.left() + 100, area.top() + 120, 400, 300));
    // Shown again after the user moved it: still there.
    fenetre.hide();
    fenetre.move(area.left() + 200, area.top() + 150);
    // Read while the window is hidden, after the move, so the comparison covers what the second
    // show() does to a position already chosen.
    const QRect avant = fenetre.geometry();
    fenetre.show();
    EXPECT_EQ(fenetre.geometry(), avant);

    // A window whose smallest size is taller than the screen is not squeezed below it.
    QWidget grande;
    // The minimum height wins over the screen: the window runs 50 pixels past the area rather than
    // cut its contents.
    grande.setMinimumSize(300, area.height() + 50);
    grande.show();
    EXPECT_EQ(grande.height(), area.height() + 50);
}

TEST_F(WindowPlacementTest, ADialogIsWideEnoughForItsTitle)
{
    QWidget principale;
    principale.setGeometry(area.left() + 100, area.top() + 100, 600, 400);
    principale.show();
    QDialog panneau(&principale);
    panneau.setWindowTitle(QStringLiteral("Ordre de Chargement des étudiants du P.V. de jury"));
    auto* l = new QVBoxLayout(&panneau);
    // The content is kept very short so that the layout alone would give a narrow dialog; the
    // width checked below has to come from the title.
    l->addWidget(new QLabel(QStringLiteral("Oui ?")));
    panneau.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panneau));
    EXPECT_GE(panneau.frameGeometry().width(), ui::WindowPlacement::titleWidth(&panneau));
    EXPECT_TRUE(area.contains(cadre(panneau)));
    // Over the window it belongs to.
    EXPECT_TRUE(principale.frameGeometry().contains(panneau.geometry().center()));

    // A panel that may not be widened keeps its width.
    QDialog fixe(&principale);
    fixe.setWindowTitle(panneau.windowTitle());
    // A fixed size sets minimum and maximum alike, so the long title, the same as the panel's
    // above, cannot widen it.
    fixe.setFixedSize(200, 100);
    fixe.show();
    EXPECT_EQ(fixe.width(), 200);
}

TEST_F(WindowPlacementTest, TheAlertPanelShowsItsTitleAndMessageWhole)
{
    const struct {
        const char *cas, *titre, *message;
    } cas[] = {
        {"short message, long title", "CONFIRMATION DE LA SUPPRESSION", "Vous etes VRAIMENT sur ?"},
        {"a short title", "Date non valide", "Date au format jj/mm/aaaa HH:MM"},
        {"a long message wraps",
         "ATTENTION ...",
         "Des ETIQUETTES (ou Feuilles QCM) de cet Examen ont deja ete IMPRIMEES sans que l'EDITION ait pu etre enregistree ! "
         "Voulez-vous les imprimer de nouveau, et marquer l'examen comme EDITE, ou garder celles qui sont deja imprimees ?"},
        {"several lines", "Attention !!!", "1 - 9100 - ARNAUD Jean\nFormule Incomplete - Il faut saisir une Formule Specifique"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        ui::AlertPanel panneau({QString::fromUtf8(c.titre), QString::fromUtf8(c.message), "OUI", "NON", "Ne Plus Quitter"});
        panneau.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panneau));
        const QLabel* titre = panneau.titleLabel();
        EXPECT_GE(titre->width(), QFontMetrics(titre->font()).horizontalAdvance(titre->text())) << "the title in the panel";
        EXPECT_GE(panneau.frameGeometry().width(), ui::WindowPlacement::titleWidth(&panneau)) << "the title in its bar";
        const QLabel* message = panneau.messageLabel();
        // A wrapped label needs more height as it gets narrower. Comparing with the height needed
        // at the actual width shows that no line is cut off.
        EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "every line of the message";
        // Lines below a third of the area's width must fit without wrapping: on an area 1920 wide,
        // those under 640 pixels. Longer ones may wrap and are covered by the height check above.
        for (const QString& ligne : message->text().split('\n'))
            if (QFontMetrics(message->font()).horizontalAdvance(ligne) < area.width() / 3)
                EXPECT_GE(message->width(), QFontMetrics(message->font()).horizontalAdvance(ligne)) << "a short line is not wrapped";
        for (const QPushButton* b : panneau.buttons())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        // The limit is half the area's width but not less than 360, so that a small screen still
        // leaves the panel a usable width.
        EXPECT_LE(panneau.width(), qMax(360, area.width() / 2)) << "a long message wraps";
        EXPECT_TRUE(area.contains(cadre(panneau)));
    }
}

TEST_F(WindowPlacementTest, TheAlertPanelAnswersWhichButton)
{
    // The first element is written as std::pair to give the list its type; the bare braces after
    // it are converted to that type. The number is the button's place in buttons(), in the order
    // the labels were given.
    for (const auto& [bouton, reponse] : {std::pair{0, ui::AlertAnswer::Default}, {1, ui::AlertAnswer::Alternate}, {2, ui::AlertAnswer::Other}}) {
        ui::AlertPanel panneau({"CONFIRMATION", "Voulez-vous Enregistrer les Changements avant de Quitter ?", "OUI", "NON", "Ne Plus Quitter"});
        panneau.show();
        ASSERT_EQ(panneau.buttons().size(), 3);
        // A click both records the answer and closes the panel, without an event loop running for
        // it.
        panneau.buttons()[bouton]->click();
        EXPECT_EQ(panneau.answer(), reponse) << bouton;
        EXPECT_FALSE(panneau.isVisible());
    }
    ui::AlertPanel ferme({"CONFIRMATION", "Quitter ?", "OUI", "NON", {}});
    ferme.show();
    ferme.buttons()[1]->click();
    ferme.show();
    // The panel has already answered Alternate once. Shown again and closed without a button, it
    // must give Default, not the answer left from the first time.
    ferme.reject(); // the window's close button or Escape
    EXPECT_EQ(ferme.answer(), ui::AlertAnswer::Default);
}

} // namespace
