#include "DataBusWindowHooks.h"
#include "TestBackends.h"
#include "TestModel.h"
#include "ui/ScriptedAlerts.h"

#include <QEvent>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Every title the window shows.
struct TitleLog : QObject {
    QStringList titles;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            titles << static_cast<QWidget*>(watched)->windowTitle();
        return false;
    }
};

TEST(DataBusWindowHooks, AFetchShowsItsMessageInTheMainWindowThenTheApplicationTitle)
{
    ui::ScriptedAlerts alerts([](const QString& failure) { ADD_FAILURE() << failure.toStdString(); });
    auto db = testing_support::freshDatabase("sqlite", testing_support::testModel());
    testing_support::loadFixture(*db);
    KVADataBusOC bus;
    bus.initDataBusWithModel(db.get(), &testing_support::testProcedures());

    QMainWindow window;
    window.setWindowTitle("Initialisation");
    TitleLog log;
    window.installEventFilter(&log);
    QString superTitle = "ORVANEL - (Base : 3 ; Source : 4)";
    bus.setHooks(dataBusWindowHooks(&window, [&] { return superTitle; }));

    const auto rows = bus.fetchEntityName("Diplome", orm::Qualifier::parse("dipCode = %@", {"L1"}), {});
    EXPECT_EQ(rows.size(), 1);
    ASSERT_EQ(log.titles.size(), 2);
    EXPECT_TRUE(log.titles[0].startsWith("Veuillez Patienter, RECHERCHE : Diplome -> ")) << log.titles[0].toStdString();
    EXPECT_EQ(log.titles[1], superTitle);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the arrow is back";

    // The hooks outlive a closed window without harm.
    auto* gone = new QMainWindow;
    bus.setHooks(dataBusWindowHooks(gone, [&] { return superTitle; }));
    delete gone;
    EXPECT_EQ(bus.fetchEntityName("Diplome", nullptr, {}).size(), 4);
}

} // namespace
