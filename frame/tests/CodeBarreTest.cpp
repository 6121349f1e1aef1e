/*
 * Drives the bar code controller on a bare QWidget: hidden, where the caller sets pitch and
 * position and the view takes the size of the code, or visible, where the size of the view decides
 * both. Labels come out as EPS, read back into a Drawing for comparison, or as an image whose
 * pixels are examined. The init call must precede the settings, because it fixes the mode and
 * gives pitch and position their starting values.
 */
#include "CodeBarreControleur.h"

#include "TestBackends.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace c128 = documents::code128;

namespace {

class CodeBarreTest : public ::testing::Test {
protected:
    void SetUp() override { controleur.contentView = &host; }

    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    // Declared before controleur, so the view that the controller points at is destroyed after it.
    QWidget host;
    CodeBarreControleur controleur;
};

} // namespace

TEST_F(CodeBarreTest, HiddenControllerSizesTheViewToTheCode)
{
    host.resize(300, 100);
    ASSERT_TRUE(controleur.initCodeBarreControleurVisible(false));
    EXPECT_EQ(host.size(), QSize(1, 1));
    EXPECT_FLOAT_EQ(controleur.pitch(), 0.01f);
    EXPECT_EQ(controleur.position(), 0);

    // A text of 10 characters takes 187 modules, so its length is 72 x 187 x 0.02 = 269.28 points,
    // or 134.64 at 0.01. Positions 0 and 2 lay that length along the width, 1 and 3 along the
    // height.
    struct Case {
        float pitch;
        int position;
        QSizeF size;
    } cases[] = {
        {0.02f, 0, {269.28, 90}},
        {0.02f, 3, {90, 269.28}},
        {0.01f, 2, {134.64, 36}}, // a fine pitch gives the low label
        {0.01f, 1, {36, 134.64}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(controleur.setPitch(c.pitch));
        ASSERT_TRUE(controleur.setPosition(c.position));
        const QSizeF size = controleur.defineViewForCode(QStringLiteral("0123456789"));
        EXPECT_NEAR(size.width(), c.size.width(), 1e-3) << c.position;
        EXPECT_NEAR(size.height(), c.size.height(), 1e-3) << c.position;
        EXPECT_EQ(controleur.barCodeView->frameSize(), size);
    }

    controleur.setPitch(0.02f);
    controleur.setPosition(3);
    const QByteArray eps = controleur.dataPourCode(QStringLiteral("000042-001-L1"), QString::fromUtf8("Léa Martin"));
    c128::Drawing drawn;
    ASSERT_TRUE(c128::drawingFromEps(eps, &drawn));
    EXPECT_EQ(drawn.text, "000042-001-L1");
    EXPECT_EQ(drawn.caption, QString::fromUtf8("Léa Martin"));
    EXPECT_EQ(drawn.position, 3);
    // Position 3 puts the length in the height, leaving the 90 points across it as the width.
    EXPECT_NEAR(drawn.frame.height(), 72 * c128::sizedModules(13) * 0.02, 1e-3);
    EXPECT_EQ(drawn.frame.width(), 90);
}

TEST_F(CodeBarreTest, SettingsAreGuarded)
{
    EXPECT_FALSE(CodeBarreControleur().initCodeBarreControleurVisible(false)) << "no content view";

    host.resize(100, 400);
    ASSERT_TRUE(controleur.initCodeBarreControleurVisible(true));
    EXPECT_EQ(controleur.position(), 1) << "a tall view runs the code upwards";
    EXPECT_FALSE(controleur.setPitch(0.02f)) << "visible: the pitch follows the view";
    // A view 400 points high is 400 / 72 inches; the 88 modules of a one-character code share it,
    // giving a pitch of about 0.063.
    EXPECT_FLOAT_EQ(controleur.definePitchForCode(QStringLiteral("A")), float(400.0 / 72.0 / 88.0));

    host.resize(400, 100);
    ASSERT_TRUE(controleur.initCodeBarreControleurVisible(false));
    for (float bad : {0.0f, -0.02f})
        EXPECT_FALSE(controleur.setPitch(bad));
    EXPECT_FLOAT_EQ(controleur.pitch(), 0.01f);
    EXPECT_FALSE(controleur.setPosition(-1));
    // Positions wrap round after four: 6 is accepted and kept as 2, whereas a negative one is
    // refused.
    EXPECT_TRUE(controleur.setPosition(6));
    EXPECT_EQ(controleur.position(), 2);
}

TEST_F(CodeBarreTest, VisibleControllerFitsTheBarsToTheView)
{
    host.resize(400, 100);
    ASSERT_TRUE(controleur.initCodeBarreControleurVisible(true));
    EXPECT_EQ(controleur.position(), 0);
    const QImage img = controleur.imagePourCode(QStringLiteral("123456-789"), QString());
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(400, 100));
    // The code fills the length but its quiet zones: 21 modules of white at each end.
    const double module = 400.0 / c128::sizedModules(10);
    // With 187 modules over 400 pixels a module is about 2.14 pixels wide, so the first dark pixel
    // on the middle row should be near x = 45.
    int first = -1;
    for (int x = 0; x < img.width() && first < 0; ++x)
        if (qGray(img.pixel(x, 50)) < 128)
            first = x;
    EXPECT_NEAR(first, 21 * module, 1.0);
}

TEST_F(CodeBarreTest, TextsThatCannotBeCodedGiveTheAlertAndNoLabel)
{
    host.resize(300, 100);
    ASSERT_TRUE(controleur.initCodeBarreControleurVisible(false));
    controleur.setPitch(0.02f);

    alerts.expect("ERREUR caractere", QString::fromUtf8("Le caractere é est inconnu."));
    EXPECT_TRUE(controleur.dataPourCode(QString::fromUtf8("0042-é"), QStringLiteral("Légende")).isEmpty());
    EXPECT_TRUE(controleur.barCodeView->leCode().isEmpty()) << "nothing left to draw";

    alerts.expect("ERREUR caractere", QStringLiteral("Le caractere \t est inconnu."));
    EXPECT_TRUE(controleur.imagePourCode(QStringLiteral("A\tB"), QString()).isNull());

    // Nothing to code: no label and nothing to tell.
    for (const QVariant& empty : {QVariant(), foundation::null(), QVariant(QString()), QVariant(QStringLiteral("*nil*"))})
        EXPECT_TRUE(controleur.dataPourCode(empty, QStringLiteral("x")).isEmpty());

    EXPECT_FALSE(controleur.dataPourCode(QStringLiteral("OK"), foundation::null()).isEmpty()) << "and it still codes";
}
