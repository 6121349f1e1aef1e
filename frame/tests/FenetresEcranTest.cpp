// Every window of the program fits a 1366x768 laptop screen with room left for a window frame and a
// task bar: its size and the smallest size its layout allows (on each of its tabs, with the lists
// filled as a first start fills them), and once made that small nothing in it is squeezed
// below its own smallest size (which is where fields come to overlap).
#include "FacultyApp.h"
#include "OGestionModule.h"
#include "Outils.h"

#include "database/core/ReferenceData.h"
#include "ui/Matrix.h"
#include "ui/WindowPlacement.h"
#include "ui_Diplomes.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

namespace {

const QSize kEcran(1300, 720);

// With the countries and languages of a first start, whose longest names widen the lists.
class FenetresEcranTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        ASSERT_GT(orvanel::seedCountriesAndLanguages(*db), 0);
    }
};

QString nomDe(const QWidget* w)
{
    return QStringLiteral("%1 \"%2\"").arg(w->objectName(), w->windowTitle());
}

// The smallest size a layout may give the widget: its own minimum where one is set, else its hint.
QString ecrase(QWidget* w)
{
    const QSize hint = w->minimumSizeHint(), fixe = w->minimumSize();
    const QSize min(fixe.width() > 0 ? fixe.width() : hint.width(), fixe.height() > 0 ? fixe.height() : hint.height());
    const QSizePolicy p = w->sizePolicy();
    const bool hauteur = w->height() < min.height() && p.verticalPolicy() != QSizePolicy::Ignored;
    const bool largeur = w->width() < min.width() && p.horizontalPolicy() != QSizePolicy::Ignored;
    if (!hauteur && !largeur)
        return {};
    return QStringLiteral("%1 %2x%3 < %4x%5").arg(w->objectName()).arg(w->width()).arg(w->height()).arg(min.width()).arg(min.height());
}

// Widgets made smaller than their smallest size by a layout, or by a scroll area that should
// have let them scroll.
QStringList ecrases(QWidget* parent)
{
    QStringList out;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || !w->isVisible())
            continue;
        if (parent->layout() && parent->layout()->indexOf(w) >= 0)
            out << ecrase(w);
        if (auto* zone = qobject_cast<QScrollArea*>(w); zone && zone->widget()) {
            out << ecrase(zone->widget()) << ecrases(zone->widget());
            continue;
        }
        out << ecrases(w);
    }
    out.removeAll(QString());
    return out;
}

// Combo boxes whose chosen item does not fit the room they have for its text (lists of countries
// and languages have names longer than any field: their list shows them whole).
QStringList combosCoupes(QWidget* fenetre)
{
    QStringList out;
    for (QComboBox* c : fenetre->findChildren<QComboBox*>()) {
        if (!c->isVisible())
            continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const int place = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        if (QFontMetrics(c->font()).horizontalAdvance(c->currentText()) > place)
            out << QStringLiteral("%1 \"%2\" in %3 px").arg(c->objectName(), c->currentText()).arg(place);
    }
    return out;
}

TEST_F(FenetresEcranTest, EveryWindowFitsALaptopScreen)
{
    // The diploma year chosen below is the access diploma's option A, so that its window opens too.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_MORVA_DAEU_A'");
    db->insertRow("Parametres", {{"paramKey", "VREL_MORVA_DAEU_A"}, {"paramValue", QString::number(faculty.speLicenceInfo)}});
    auto& s = start();
    // The main window with a diploma year chosen, so that its tabs are there.
    s.superWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.superWindow()));
    Diplomes* box = s.toDiplomes();
    ui::Browser* tree = box->toUtilArbre()->browser();
    for (int colonne = 0; colonne < 3; ++colonne)
        tree->clickRow(0, colonne);
    box->ui()->diplomeTBV->selectRow(1, false);
    ASSERT_TRUE(s.diplomeReference());
    // A level that awards a title, so that the attestations open too.
    db->insertRow("VrelFormationTitre", {{"fdipCode", s.diplomeReference()->valueForKeyPath("toVrelFormationDiplome.fdipCode")},
                                         {"fhabNiveau", s.diplomeReference()->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau")},
                                         {"ftitLibelle", "Licence"}});

    // Every window the managers open; the panels and choosers they own come with them.
    int ouvertes = 0;
    for (const auto& m : s.toOutils()->managers())
        for (const auto& e : m->menu())
            // The access diploma's convocations have no window: they print at once.
            if (m->connaitTag(e.tag) && e.classe != QLatin1String("OEditionDaeuConvocation")) {
                s.loadOutils(e.tag);
                // A window that switches the rest of the application off lets the next ones open.
                s.setTVEnabled(true);
                ++ouvertes;
            }
    EXPECT_GE(ouvertes, 20);

    int fenetres = 0;
    // The widest windows seen so far must be among those measured: the diplomas (their tracks tab
    // lists countries and languages), the elements, the registration sheet and the jury grid
    // (hidden until minutes are opened: only its sizes are measured).
    QStringList vues;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        SCOPED_TRACE(nomDe(w).toStdString());
        ++fenetres;
        vues << (w->findChild<QWidget*>("diplomeMatrix") && w->findChild<QWidget*>("choixMatrix") ? QStringLiteral("grille") : w->windowTitle());
        const QSize min = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_TRUE(kEcran.expandedTo(w->size()) == kEcran) << w->width() << "x" << w->height();
        EXPECT_TRUE(kEcran.expandedTo(min) == kEcran) << "smallest " << min.width() << "x" << min.height();
        if (!w->isVisible())
            continue;
        // On the screen with its frame, its title whole in the title bar, and every item of its
        // combo boxes whole.
        const QRect cadre = w->geometry().marginsAdded(ui::WindowPlacement::frameMargins(w));
        EXPECT_TRUE(ui::WindowPlacement::availableArea(w).contains(cadre))
            << "frame " << cadre.x() << "," << cadre.y() << " " << cadre.width() << "x" << cadre.height();
        if (w->maximumWidth() >= ui::WindowPlacement::titleWidth(w))
            EXPECT_GE(cadre.width(), ui::WindowPlacement::titleWidth(w)) << "title";
        const QStringList coupes = combosCoupes(w);
        EXPECT_TRUE(coupes.isEmpty()) << coupes.join(", ").toStdString();
        // Made as small as it may be, the window keeps every field at its own smallest size, on
        // each of its tabs.
        const auto onglets = w->findChildren<ui::TabMatrix*>("oconstOnglet");
        for (int colonne = 0; colonne < (onglets.isEmpty() ? 1 : onglets.first()->numberOfColumns()); ++colonne) {
            if (!onglets.isEmpty() && onglets.first()->cellAtRow(0, colonne)->isEnabled())
                onglets.first()->cellAtRow(0, colonne)->click();
            QTest::qWait(20); // layouts pass their new sizes up, one level per turn of the loop
            const QSize minOnglet = w->minimumSizeHint().expandedTo(w->minimumSize());
            EXPECT_TRUE(kEcran.expandedTo(minOnglet) == kEcran) << "tab " << colonne << ": smallest " << minOnglet.width() << "x" << minOnglet.height();
            w->resize(minOnglet);
            QTest::qWait(20);
            const QStringList trop = ecrases(w);
            EXPECT_TRUE(trop.isEmpty()) << "tab " << colonne << ": " << trop.join(", ").toStdString();
        }
    }
    EXPECT_GE(fenetres, 40);
    for (const char* titre : {"Maquettes : Diplômes", "Maquettes : Eléments constitutifs (E.C.)", "Fiche d'inscription pédagogique", "grille"})
        EXPECT_TRUE(vues.contains(QString::fromUtf8(titre))) << titre;
}

} // namespace
