// A test host for the IDE main window: builds it the way the IDE's start-up does, over an
// installation root and a user directory given on the command line, so that the window can be
// looked at on a real X server and rendered to pictures without the IDE program.
//
//   dravo_mainwindow_host -root <installation root> -rootuserdir <dir> [-save-settings-off]
//       [-set-setting key=value]... [-report <file>] [-splash-ready <file> -splash-go <file>]
//       [-render <directory>] [solution.wzp]
//
// -report writes "name=value" lines about the shown window once it is up (and the pictures the
// screenshot oracle compares regions with, beside the report); -splash-ready/-splash-go write
// the first file once the splash is on screen and wait until the second exists; -render paints
// the window in its main states, and the splash, to PNG files and ends.
#include "foundation/QTxHost.h"
#include "foundation/ServiceScope.h"
#include "foundation/UserData.h"
#include "foundation/images/ImageGetters.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/help/HelpView.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/Splash.h"
#include "ide/mainwindow/WindowServices.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyClass.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

struct Options
{
    QString root;
    QString userDir;
    bool saveSettings = true;
    QList<QPair<QString, QString>> settings;
    QString report;
    QString splashReady;
    QString splashGo;
    QString render;
    QString solution;
};

int usage(const char *why)
{
    std::fprintf(stderr, "dravo_mainwindow_host: %s\n", why);
    return 2;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect globalRect(QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Waits on the event loop until the file exists (at most ten seconds).
void waitForFile(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(path) && clock.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void writeReport(const Options &o, ARMDravoOmbrelWindow &window)
{
    QFile file(o.report + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << "title=" << window.windowTitle() << "\n";
    out << "geometry=" << rectText(window.geometry()) << "\n";
    out << "perspective=" << window.perspectiveCombo()->currentText() << "\n";
    out << "perspectiveComboVisible=" << (window.perspectiveCombo()->isVisible() ? "yes" : "no") << "\n";
    out << "perspectiveComboRect=" << rectText(globalRect(window.perspectiveCombo())) << "\n";
    out << "perspectiveComboParent=" << window.perspectiveCombo()->parentWidget()->metaObject()->className() << "\n";
    QStringList menus;
    for (QAction *a : window.menuBar()->actions())
        if (!a->text().isEmpty())
            menus << a->text();
    out << "menus=" << menus.join(QLatin1Char('|')) << "\n";
    const bool bar = window.ombrelStatusBar()->isVisible();
    out << "statusBar=" << (bar ? "yes" : "no") << "\n";
    if (bar) {
        out << "target=" << window.targetIndicator()->text(0) << "\n";
        out << "targetRect=" << rectText(globalRect(window.targetIndicator())) << "\n";
        out << "build=" << window.buildIndicator()->text(0) << "\n";
        out << "buildRect=" << rectText(globalRect(window.buildIndicator())) << "\n";
        out << "insert=" << window.insertIndicator()->text() << "\n";
        out << "insertRect=" << rectText(globalRect(window.insertIndicator())) << "\n";
        out << "readOnly=" << window.readOnlyIndicator()->text() << "\n";
        out << "readOnlyRect=" << rectText(globalRect(window.readOnlyIndicator())) << "\n";
        out << "caret=" << window.caretIndicator()->text(0) << "\n";
        out << "caretRect=" << rectText(globalRect(window.caretIndicator())) << "\n";
        out << "clock=" << window.clockIndicator()->text() << "\n";
        out << "clockRect=" << rectText(globalRect(window.clockIndicator())) << "\n";
    }
    out << "updateIcons=" << int(bool(window.releaseUpdateIcon())) + int(bool(window.packageUpdateIcon())) << "\n";
    QStringList configurations;
    for (int i = 0; i < window.buildConfigurationCombo()->count(); ++i)
        configurations << window.buildConfigurationCombo()->itemText(i);
    out << "configurations=" << configurations.join(QLatin1Char('|')) << "\n";
    out.flush();
    file.close();
    // The pictures the oracle finds on the screen: the LED and the build field's arrow.
    const QString dir = QFileInfo(o.report).absolutePath();
    getLedWhitePixmap()->save(dir + QStringLiteral("/led-white.png"));
    getSmallGreenRightArrowPixmap()->save(dir + QStringLiteral("/green-arrow.png"));
    QFile::remove(o.report);
    QFile::rename(o.report + QStringLiteral(".part"), o.report);
}

// Navigation and browsing: a location with its diagnostic, a message band, the cannot-find
// notice, search results, a help page in the help view and the browser's context menu.
void renderNavigation(const Options &o, ARMDravoOmbrelWindow &window, const QString &suffix)
{
    const auto save = [&](QWidget *w, const char *name) {
        QApplication::processEvents();
        w->grab().save(QStringLiteral("%1/%2%3.png").arg(o.render, QString::fromLatin1(name), suffix));
    };
    // The sources of one run: the runs at each scale go side by side, and a document whose file
    // another run rewrote would ask whether to reload it.
    const QString sources = QDir(o.render).filePath(QStringLiteral("sources") + suffix);
    QDir().mkpath(sources);
    const QString source = QDir(sources).filePath(QStringLiteral("uart.c"));
    {
        QFile f(source);
        if (f.open(QIODevice::WriteOnly))
            f.write("#include <stdint.h>\n\nvoid uart_send(uint8_t byte);\n\nint main(void)\n{\n"
                    "    int count;\n    uart_send('A');\n    return 0;\n}\n");
    }
    window.locateBookmark(Bookmark(source, 7, 9, QStringLiteral("unused variable 'count' [-Wunused-variable]"),
                                   Bookmark::Warning, GradientFill::NoFill, 0, QString(), 5));
    save(&window, "mainwindow-diagnostic");
    if (QWidget *popup = CodeEdit::diagnosticPopup(); popup && popup->isVisible())
        save(popup, "diagnostic-popup");
    CodeEdit::clearDiagnostic();
    window.locateBookmark(Bookmark(QString(), 0, 0, QStringLiteral("No previous waypoints"), Bookmark::Warning));
    save(&window, "mainwindow-warning-band");
    window.ombrelStatusBar()->removeMessage();
    window.goToHeader();
    save(&window, "mainwindow-no-header");

    window.searchBox()->setEditText(QStringLiteral("uart"));
    window.searchOmbrel();
    save(&window, "mainwindow-search");

    // The help part's browser; its view shown as a document.
    helpBrowser = new HelpBrowser(&window);
    HelpView *view = helpBrowser->helpView();
    view->setWindowTitle(QStringLiteral("Help"));
    window.addWindow(view);
    const QString page = QDir(sources).filePath(QStringLiteral("page.html"));
    {
        QFile f(page);
        if (f.open(QIODevice::WriteOnly))
            f.write("<html><body><h1>UART driver</h1><p>The driver sends one byte with "
                    "<a href=\"uart.c\">uart_send</a>.</p></body></html>\n");
    }
    window.focusURL(page);
    save(&window, "mainwindow-help-page");

    OmbrelPopupMenu menu(&window);
    if (guiBuilder)
        guiBuilder->populate(&menu, QStringLiteral("BrowserContextMenu"));
    menu.removeAccelerators();
    menu.adjustSize();
    save(&menu, "browser-context-menu");
}

// The chrome: large icons, full-screen mode, the status bar's menu, the
// dock menu and a perspective tool button.
void renderChrome(const Options &o, ARMDravoOmbrelWindow &window, const QString &suffix)
{
    const auto save = [&](QWidget *w, const char *name) {
        QApplication::processEvents();
        w->grab().save(QStringLiteral("%1/%2%3.png").arg(o.render, QString::fromLatin1(name), suffix));
    };
    environment->largeIcons->setValue(true);
    save(&window, "mainwindow-large-icons");
    environment->largeIcons->setValue(false);
    window.viewFullScreenToggled(true);
    save(&window, "mainwindow-fullscreen");
    window.exitFullScreenMode();
    window.resize(900, 600);
    for (const char *definition : {"StatusBarMenu", "ViewMenu"}) {
        OmbrelPopupMenu menu(&window);
        if (guiBuilder)
            guiBuilder->populate(&menu, QString::fromLatin1(definition));
        menu.removeAccelerators();
        menu.adjustSize();
        save(&menu, qstrcmp(definition, "StatusBarMenu") == 0 ? "status-bar-menu" : "dock-menu");
    }
    QWidget strip;
    auto *layout = new QHBoxLayout(&strip);
    for (const char *name : {"Standard", "Debug", "Browse"}) {
        QToolButton *b = window.createPerspectiveToolButton(&strip, QIcon(*getStartPageIconPixmap()), QString::fromLatin1(name));
        layout->addWidget(b);
    }
    window.perspectiveToolButtons().value(QStringLiteral("Debug"))->setChecked(true);
    strip.adjustSize();
    save(&strip, "perspective-buttons");
}

// The window in its main states, and the splash, as PNG files of the directory.
void render(const Options &o, ARMDravoOmbrelWindow &window, const QString &suffix)
{
    QDir().mkpath(o.render);
    // The pictures show the whole window, whatever the size of the offscreen screen.
    window.resize(900, 600);
    const auto shot = [&](const char *name) {
        QApplication::processEvents();
        window.grab().save(QStringLiteral("%1/mainwindow-%2%3.png").arg(o.render, QString::fromLatin1(name), suffix));
    };
    shot("idle");
    window.setBuildErrorCounts(3, 12, 1);
    window.setState(Building);
    shot("building");
    window.setBuildErrorCounts(0, 0, 0);
    window.setState(Running);
    shot("running");
    window.setState(Stopped);
    shot("stopped");
    window.setState(Idle);
    auto *edit = new CodeEdit(nullptr, Path(QDir(o.render).filePath(QStringLiteral("main.c"))));
    edit->setWindowTitle(QStringLiteral("main.c"));
    window.addWindow(edit);
    edit->setFocus();
    window.updateGUI(edit);
    shot("editor");
    environment->statusBar->setValue(false);
    shot("nostatusbar");
    environment->statusBar->setValue(true);
    Splash s(nullptr, *getSplashScreenPixmap(), 0, QString(), false);
    s.setStatus(QStringLiteral("Creating Breakpoints..."));
    s.grab().save(QStringLiteral("%1/splash%2.png").arg(o.render, suffix));
    renderNavigation(o, window, suffix);
    renderChrome(o, window, suffix);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The lower layers' hosts over the window, as the start-up installs them.
    ServiceScope hosts;
    mainwindow::installWindowHosts(hosts);
    mainwindow::installTargetHosts(hosts);
    Options o;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const auto next = [&]() -> QString { return i + 1 < args.size() ? args.at(++i) : QString(); };
        if (a == QLatin1String("-root"))
            o.root = next();
        else if (a == QLatin1String("-rootuserdir"))
            o.userDir = next();
        else if (a == QLatin1String("-save-settings-off"))
            o.saveSettings = false;
        else if (a == QLatin1String("-set-setting")) {
            const QString kv = next();
            const int eq = kv.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return usage("-set-setting needs key=value");
            o.settings.append({kv.left(eq), kv.mid(eq + 1)});
        } else if (a == QLatin1String("-report"))
            o.report = next();
        else if (a == QLatin1String("-splash-ready"))
            o.splashReady = next();
        else if (a == QLatin1String("-splash-go"))
            o.splashGo = next();
        else if (a == QLatin1String("-render"))
            o.render = next();
        else if (a.startsWith(QLatin1Char('-')))
            return usage(qPrintable(QStringLiteral("unknown option ") + a));
        else
            o.solution = a;
    }
    if (o.root.isEmpty() || o.userDir.isEmpty())
        return usage("-root and -rootuserdir are needed");

    QTx::setApplicationPath(QDir(o.root).filePath(QStringLiteral("bin/dravoombrel")).toUtf8().constData(), 1);
    setRootUserDataDir(o.userDir);
    GUIBuilder builder;
    guiBuilder = &builder;
    if (builder.loadAtStartup(QTx::rootDirectory(),
                              [](const QString &error) { std::fprintf(stderr, "%s\n", qPrintable(error)); }))
        return 1;
    DravoOmbrelEnvironmentSettings settings;
    environment = &settings;
    dravoOmbrelEnvironmentSettings = &settings;
    QObject::connect(&settings, &EnvironmentSettings::settingChanged, &builder, &GUIBuilder::environmentSettingChanged);
    settings.createEntries();
    settings.setSaveSettings(o.saveSettings);
    for (const auto &[key, value] : std::as_const(o.settings)) {
        // A choice may be given by its number, as the oracle's command lines do.
        QString text = value;
        bool number = false;
        const int index = value.toInt(&number);
        if (PropertyValue *setting = EnvironmentSettings::findProperty(key))
            if (number && setting->propertyClass()->isChoice() && index >= 0 &&
                index < setting->propertyClass()->enumerates().size())
                text = setting->propertyClass()->enumerates().at(index);
        settings.writeOmbrelSetting(key, text);
    }

    ProjectSystem projects;
    projectSystem = &projects;

    if (settings.splashScreen->toInt() > 0 && o.render.isEmpty()) {
        splash = new Splash(nullptr, *getSplashScreenPixmap(), 1000, QString(), false);
        if (!o.splashReady.isEmpty()) {
            QFile ready(o.splashReady);
            if (ready.open(QIODevice::WriteOnly))
                QTextStream(&ready) << "geometry=" << rectText(splash->geometry()) << "\n";
            ready.close();
            waitForFile(o.splashGo);
        }
    }

    auto window = std::make_unique<ARMDravoOmbrelWindow>();
    app.installEventFilter(window.get());
    // The project explorer, as start-up makes it: the active project and the configuration
    // combo box follow the solution it shows.
    window->createProjectWindow();
    QObject::connect(projectWindow, &ProjectWindow::activeProjectChanged, window.get(), &OmbrelWindow::activeProjectChanged);
    window->loadGUIConfiguration();
    window->makeConnections();
    window->setDisplayEnabled(true);
    if (!o.solution.isEmpty()) {
        window->openSolution(QFileInfo(o.solution).absoluteFilePath());
        if (!projects.haveSolution()) {
            std::fprintf(stderr, "dravo_mainwindow_host: cannot load %s\n", qPrintable(o.solution));
            return 1;
        }
    }
    window->setPerspective(projects.haveSolution() ? QStringLiteral("Standard") : QStringLiteral("Welcome"));
    window->refreshState();
    window->restoreWindow();
    delete splash;
    std::fprintf(stderr, "geometry %s\n", qPrintable(rectText(window->geometry())));

    if (!o.render.isEmpty()) {
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
        render(o, *window, scale.isEmpty() || scale == QLatin1String("1") ? QString() : QStringLiteral("-%1x").arg(scale));
        return 0;
    }
    if (!o.report.isEmpty())
        QTimer::singleShot(800, window.get(), [&] { writeReport(o, *window); });
    const int status = app.exec();
    window->removeEventFilter(window.get());
    return status;
}
