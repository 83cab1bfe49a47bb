// A session of 200 editors and every registered window saved and loaded back, beside xmllint
// --noout on the same file (parse only; the figure includes starting the program); and a
// perspective switch Standard <-> Debug with every dock window of the system made, beside
// Qt's own QMainWindow::restoreState of as many dock widgets between two layouts.
#include "BenchGuiMain.h"

#include "foundation/UserData.h"
#include "project/SessionManager.h"
#include "project/tests/SessionSupport.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/docking/DefaultLayout.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/docking/tests/DockingFixture.h"

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Prepares a session and two window layouts outside the timed loops, then repeats only the round
// trip or the switch. SessionSetup fills a window and its manager, whose saved file is read back
// by a second manager or by xmllint. Both layout benchmarks take their windows from systemWindows,
// so they handle equally many. Files go to one temporary directory, which lasts until the program
// ends. The perspective benchmark also depends on global pointers that must be set before its
// widgets are made and cleared after they are gone.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The window comes before the manager that holds its address, and is therefore destroyed after it.
// The 19 objects are indexed by the list of names, which must not be longer than that.
struct SessionSetup
{
    dravo::test::FakeSessionWindow window;
    SessionManager manager{&window};
    dravo::test::FakeSessionObject objects[19];
    QString path = workDir().filePath(QStringLiteral("bench.wzs"));

    SessionSetup()
    {
        const QStringList names = dravo::test::sessionObjectNames();
        for (int i = 0; i < names.size(); ++i) {
            // Gives each object 20 strings with characters outside ASCII, so that the saved file
            // also exercises text encoding.
            for (int k = 0; k < 20; ++k)
                objects[i].items << QStringLiteral("%1 expression %2 \u00b5s \u6e29\u5ea6").arg(names[i]).arg(k);
            manager.registerObject(&objects[i], names[i]);
        }
        // Editors of files that exist, so that the load reopens every one.
        for (int i = 0; i < 200; ++i) {
            const QString file = workDir().filePath(QStringLiteral("src/file%1.c").arg(i));
            if (i == 0)
                QDir().mkpath(QFileInfo(file).path());
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            dravo::test::FakeEditor *e = window.add(QStringLiteral("code"), file);
            // The values vary with the index so that the editors differ: editor 100 gets 20, 300
            // and 100.
            e->state = {i % 80, i * 3, i, 0, file, 0};
        }
        // Points into the window's own list, so it is set only after the editors have been added.
        window.current = window.editors.at(17).get();
    }
};

// Loads into a second window with its own objects under the same names, so nothing read back can
// come from the saving side.
void BM_SessionSaveAndLoad(benchmark::State &state)
{
    SessionSetup s;
    dravo::test::FakeSessionWindow reader;
    SessionManager loader(&reader);
    dravo::test::FakeSessionObject targets[19];
    const QStringList names = dravo::test::sessionObjectNames();
    for (int i = 0; i < names.size(); ++i)
        loader.registerObject(&targets[i], names[i]);
    for (auto _ : state) {
        // Empties the reader before each load, so the count taken after the loop belongs to the
        // last load alone; 200 is a complete one.
        reader.editors.clear();
        if (!s.manager.save(s.path) || !loader.load(s.path))
            state.SkipWithError("session save or load failed");
        benchmark::DoNotOptimize(reader.editors.size());
    }
    state.counters["editors"] = double(reader.editors.size());
    state.counters["bytes"] = double(QFileInfo(s.path).size());
}
BENCHMARK(BM_SessionSaveAndLoad)->Unit(benchmark::kMillisecond);

// Saves once before the loop; only starting xmllint and waiting for it is timed.
void BM_XmllintSameSessionFile(benchmark::State &state)
{
    SessionSetup s;
    s.manager.save(s.path);
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), s.path});
        // waitForFinished also returns false when the program cannot be started, so a machine
        // without xmllint reports an error rather than a time.
        if (!p.waitForFinished() || p.exitCode() != 0)
            state.SkipWithError("xmllint failed");
    }
}
BENCHMARK(BM_XmllintSameSessionFile)->Unit(benchmark::kMillisecond);

// The system's dock windows (class, title): one per class, four of the watch, memory and
// register windows.
QList<QPair<QString, QString>> systemWindows()
{
    QList<QPair<QString, QString>> list;
    for (const DefaultLayout::Row &row : DefaultLayout::rows()) {
        const QString cls = QString::fromLatin1(row.windowClass);
        const bool four = cls == QLatin1String("WatchWindow") || cls == QLatin1String("MemoryWindow") ||
                          cls == QLatin1String("RegistersWindow");
        // Dropping the six letters of "Window" turns MemoryWindow into the titles "Memory &1" to
        // "Memory &4"; a class with a single window keeps its class name as title.
        for (int n = 1; n <= (four ? 4 : 1); ++n)
            list.append({cls, four ? QStringLiteral("%1 &%2").arg(cls.chopped(6)).arg(n) : cls});
    }
    return list;
}

void BM_PerspectiveSwitch(benchmark::State &state)
{
    // Redirects the user data before the settings object is made, so that the benchmark works on
    // its own directory.
    setRootUserDataDir(workDir().filePath(QStringLiteral("user")));
    auto settings = std::make_unique<EnvironmentSettings>();
    environment = settings.get();
    dravo::test::FakeDockingServices services;
    auto *main = new QWidget;
    main->setObjectName(QStringLiteral("MainWindow"));
    main->resize(1400, 900);
    services.main = main;
    dockingWindowServices = &services;
    auto *layout = new QVBoxLayout(main);
    auto *columns = new OmbrelSplitter({0.25f, 0.5f, 0.25f}, Qt::Horizontal, main, "Main Splitter");
    layout->addWidget(columns);
    QWidget *parents[3];
    for (QWidget *&p : parents)
        p = new OmbrelSplitter({0.33f, 0.33f, 0.33f}, Qt::Vertical, columns, "Column");
    int i = 0;
    for (const auto &[name, title] : WindowGroup::mainWindowGroups()) {
        // Spreads the groups over the three columns by integer division: 0 to 3 go to the first, 4
        // to 6 to the second, 7 to 9 to the third. An eleventh group would index past the array.
        auto *g = new WindowGroup(parents[i * 3 / 10], name, title);
        static_cast<QSplitter *>(g->parentWidget())->addWidget(g);
        ++i;
    }
    for (const auto &[cls, title] : systemWindows())
        services.windows << new dravo::test::LayoutDockWindow(cls, title, main);
    main->show();
    // Starts in Standard, so the first timed pass goes to Debug and every pass changes the
    // perspective.
    switchPerspective(QStringLiteral("Standard"));
    bool debug = false;
    for (auto _ : state) {
        debug = !debug;
        switchPerspective(debug ? QStringLiteral("Debug") : QStringLiteral("Standard"));
        // Handles the events the switch has posted within the timed pass, so deferred layout and
        // painting count too.
        QApplication::processEvents();
    }
    state.counters["windows"] = double(services.windows.size());
    // The widgets go first, while the services and settings behind the global pointers still
    // exist; the pointers are cleared before those objects are destroyed.
    delete main;
    WindowGroup::forgetSettings();
    dockingWindowServices = nullptr;
    environment = nullptr;
    settings.reset();
}
BENCHMARK(BM_PerspectiveSwitch)->Unit(benchmark::kMillisecond);

void BM_QtDockWidgetsRestoreState(benchmark::State &state)
{
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("centre")));
    window.resize(1400, 900);
    QList<QDockWidget *> docks;
    for (const auto &[cls, title] : systemWindows()) {
        auto *d = new QDockWidget(title, &window);
        // saveState and restoreState identify docks by object name. The numbered titles keep the
        // four windows of one class apart.
        d->setObjectName(title);
        d->setWidget(new QLabel(d->windowTitle()));
        window.addDockWidget(Qt::RightDockWidgetArea, d);
        docks << d;
    }
    window.show();
    const QByteArray standard = window.saveState();
    // Makes the second layout differ in place and visibility: dock 3 goes to the bottom and is
    // shown, dock 4 goes to the left and is hidden.
    for (qsizetype k = 0; k < docks.size(); ++k) {
        window.addDockWidget(k % 2 ? Qt::BottomDockWidgetArea : Qt::LeftDockWidgetArea, docks[k]);
        docks[k]->setVisible(k % 3 == 0);
    }
    const QByteArray debugLayout = window.saveState();
    bool debug = false;
    for (auto _ : state) {
        debug = !debug;
        window.restoreState(debug ? debugLayout : standard);
        QApplication::processEvents();
    }
    state.counters["windows"] = double(docks.size());
}
BENCHMARK(BM_QtDockWidgetsRestoreState)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN();
