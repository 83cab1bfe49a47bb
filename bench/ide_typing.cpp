// Typing at the end of a 200,000-line (10 MB) C file in the IDE's main window as the user has it:
// the whole IDE built as the program builds it (settings, parts, tool windows, the ARM project
// system), a solution whose project holds the file, the file opened in the window's editor,
// code completion on as shipped, on a real X display (the benchmark starts a virtual one with a
// window manager when there is none). Beside it, in the same run and on the same display, a
// plain QPlainTextEdit on the same file and the same keys: the anchor.
//
// The keys come at a typist's pace (one every 60 ms) in six runs, each followed by a pause in
// which the user waits for the completion popup: the first keys right after the file opened
// (the completion's first parse of the file starts there), then the popup filtered as the user
// types on. Figures:
// - key_gui_median_ms, key_gui_max_ms, key_gui_mean_ms: GUI-thread CPU time of each key's
//   handling up to its repaint (goal: at most 1.5x the anchor's median);
//   key_gui_system_mean_ms: of it, the time in the kernel (mostly the display's connection);
// - stall_max_ms: the longest time the GUI thread did not get back to its event loop, over the
//   whole session (keys and pauses, the popup's opening included; goal 16 ms), measured by a
//   1 ms heartbeat timer; pause_stall_max_ms: the same within the pauses only; stall_cpu_ms,
//   pause_stall_cpu_ms: the GUI thread's CPU time within those longest gaps (what is left of
//   them is time the thread waited for a processor on a loaded machine); cpu_stall_max_ms,
//   pause_cpu_stall_max_ms: the most CPU time the GUI thread spent in any one gap (of it in the
//   kernel: cpu_stall_max_system_ms), the
//   program's own longest stall whatever the load (the figure to judge the 16 ms goal by on a
//   shared machine; the wall-clock one holds the scheduler's waits too);
// - popup_rows: the rows the popup offered at the last pause (0 for the anchor);
// - first_parse_s: from the first key until the first popup was shown;
// - rss_MB: resident memory before the first key; rss_after_first_parse_MB: growth up to the
//   end of the first pause; rss_typing_growth_MB: growth from then to the end (goal: flat);
//   rss_growth_after_first_reparse_MB: growth from the end of the second pause (clang's first
//   reparse, which makes its completion caches) to the end; rss_at_key_100_MB: resident after the
//   100th key, rss_first_parse_to_key_100_MB its growth since the end of the first pause;
// - heap_after_first_parse_MB, heap_typing_growth_MB, heap_growth_after_first_reparse_MB,
//   heap_first_parse_to_key_100_MB: the
//   same points read off the C library's heap (its blocks in use, mapped ones included), which
//   tells memory in use from pages the heap keeps. With DRAVO_BENCH_MALLOC_INFO=PREFIX each
//   point also writes the heap's own report (malloc_info) to PREFIXn.xml.
// BM_TypingAtEndOf10MB_WindowAndAnchorInTurn runs the two in turn, five sessions each, in one
// run, so that both meet the same load (see there).
// With DRAVO_BENCH_SCREENSHOT=PREFIX the screen is saved after the second pause (the popup open
// over the line being typed) as PREFIX-<width>x<height>.png (the screen: DRAVO_XVFB_SCREEN).
// The grab and its encoding run on the GUI thread within the pause: the stall figures of such a
// run hold them (46 ms at 1600x1000).
// With DRAVO_BENCH_PAINT_LOG set, each key's paint events are written to the standard error (the
// widget, its parents and the rectangle), with DRAVO_BENCH_EVENT_LOG also every other event a
// widget gets while the key is handled: what a key makes the window do besides its line.
// With DRAVO_BENCH_CHILDREN set, the main window's own children are counted by class once it is
// up (the toolkit walks them at every repaint in the window).
//
//     bench_ide_typing [--benchmark_filter=...]
#include "foundation/QTxHost.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/clang/CodeCompletionThread.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/startup/IdeStartup.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int keyInterval = 60; // ms between keys
// What the user types, each run followed by a pause for the popup.
const QStringList typedRuns = {
    QStringLiteral("int value_a = tab"),
    QStringLiteral("le_5[1] + func"),
    QStringLiteral("tion_6(2, 3) * table_10[2] - function_11(table_15[3], 7) + table_20[0] / 5;\nint b = fun"),
    QStringLiteral("ction_1(1, 2);\nint c = tab"),
    QStringLiteral("le_5[1] + func"),
    QStringLiteral("tion_6(2, 3);\nint d = fun"),
};

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// 200,000 lines of valid C, about 52 bytes each: 10 MB, 40,000 functions.
QByteArray bigText()
{
    QByteArray text;
    text.reserve(10'600'000);
    for (int i = 0; i < 200000; ++i) {
        switch (i % 5) {
        case 0: text += "static int table_" + QByteArray::number(i) + "[4] = {1, 2, 3, 4}; /* row data */\n"; break;
        case 1: text += "int function_" + QByteArray::number(i) + "(int a, int b) /* two ints in */\n"; break;
        case 2: text += "{   /* the body adds the table and the arguments */\n"; break;
        case 3: text += "    return a + b * table_" + QByteArray::number(i - 3) + "[a & 3]; /* sum */\n"; break;
        default: text += "}   /* end of the function body, then a blank */\n"; break;
        }
    }
    return text;
}

double cpuMilliseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The C library's heap in use (its arenas' allocated blocks and its mapped blocks), in MB.
double heapMegabytes()
{
    const struct mallinfo2 m = mallinfo2();
    if (const char *dump = getenv("DRAVO_BENCH_MALLOC_INFO")) {
        static int n = 0;
        if (FILE *f = fopen((QByteArray(dump) + QByteArray::number(n++) + ".xml").constData(), "w")) {
            malloc_info(0, f);
            fclose(f);
        }
    }
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The longest time between two turns of the event loop: a 1 ms timer notes the gaps between its
// timeouts.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            const double cpu = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestCpu = cpu - m_lastCpu;
            }
            const double system = systemMilliseconds();
            if (cpu - m_lastCpu > m_mostCpu) {
                m_mostCpu = cpu - m_lastCpu;
                m_mostCpuSystem = system - m_lastSystem;
            }
            m_last = now;
            m_lastCpu = cpu;
            m_lastSystem = system;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_lastCpu = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        m_longestCpu = 0;
        m_mostCpu = 0;
        m_mostCpuSystem = 0;
        m_lastSystem = systemMilliseconds();
        m_timer.start();
    }
    // The longest gap since start (the one still open included), less the timer's own interval.
    double longest() const
    {
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        return std::max(0.0, std::max(m_longest, now - m_last) - 1.0);
    }
    // The GUI thread's own CPU time in that gap: the gap less the time the thread waited for a
    // processor (on a loaded machine the longest gaps can be the scheduler's, not the program's).
    double longestCpu() const
    {
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        return now - m_last > m_longest ? cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - m_lastCpu : m_longestCpu;
    }
    // The most CPU time the GUI thread spent in any one gap (the one still open included): the
    // program's own longest stall, whatever the scheduler added to the gaps.
    double mostCpu() const { return std::max(m_mostCpu, cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - m_lastCpu); }
    // Of that gap's CPU time, the time in the kernel (page faults, the display's connection, files).
    double mostCpuSystem() const
    {
        return cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - m_lastCpu > m_mostCpu ? systemMilliseconds() - m_lastSystem
                                                                                 : m_mostCpuSystem;
    }
    static double systemMilliseconds()
    {
        rusage r{};
        getrusage(RUSAGE_THREAD, &r);
        return double(r.ru_stime.tv_sec) * 1e3 + double(r.ru_stime.tv_usec) / 1e3;
    }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0, m_longest = 0, m_lastCpu = 0, m_longestCpu = 0, m_mostCpu = 0, m_mostCpuSystem = 0,
           m_lastSystem = 0;
};

struct Figures {
    std::vector<double> keyGui;
    std::vector<double> keySystem; // of keyGui, the time in the kernel
    double stallMax = 0, pauseStallMax = 0, stallCpu = 0, pauseStallCpu = 0, cpuStallMax = 0, pauseCpuStallMax = 0,
           cpuStallSystem = 0,
           firstParse = -1, rssBefore = 0,
           rssAfterFirstParse = 0, rssAfterFirstReparse = 0, rssEnd = 0, heapAfterFirstParse = 0, heapAfterFirstReparse = 0, heapEnd = 0,
           rssAt100Keys = 0, heapAt100Keys = 0;
    int popupRows = 0;
};

// Runs the event loop for ms milliseconds as the program's own loop runs it: it blocks until an
// event or a timer is due. (QTest::qWait polls with sleeps of up to 10 ms in between, which the
// heartbeat would count as the GUI thread's stalls.)
void runEventLoop(int ms)
{
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every widget painted while a key is handled (DRAVO_BENCH_PAINT_LOG), written to the standard
// error: its class, its name and its parents', and the painted rectangle; with
// DRAVO_BENCH_EVENT_LOG the widgets' other events too, by type.
class PaintLog : public QObject
{
public:
    static PaintLog *instance()
    {
        static PaintLog *log = qEnvironmentVariableIsSet("DRAVO_BENCH_PAINT_LOG") ? new PaintLog : nullptr;
        return log;
    }
    bool on = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (on && e->type() == QEvent::Paint) {
            QString path;
            for (QObject *p = o; p; p = p->parent())
                path += QStringLiteral("%1(%2)/").arg(QString::fromLatin1(p->metaObject()->className()), p->objectName());
            const QRect r = static_cast<QPaintEvent *>(e)->rect();
            fprintf(stderr, "paint %dx%d+%d+%d %s\n", r.width(), r.height(), r.x(), r.y(), qPrintable(path));
        } else if (on && qEnvironmentVariableIsSet("DRAVO_BENCH_EVENT_LOG") && o->isWidgetType())
            fprintf(stderr, "event %d %s(%s)\n", int(e->type()), o->metaObject()->className(), qPrintable(o->objectName()));
        return false;
    }

private:
    PaintLog() { qApp->installEventFilter(this); }
};

// Told when a key's handling starts (true) and ends (false), while set.
std::function<void(bool)> s_keyWatch;

// One key and the work it asks of the event loop, its repaint included (a function of its own,
// so that a profiler can be told to look at it alone).
[[gnu::noinline]] void handleKey(QWidget &w, QChar c)
{
    if (s_keyWatch)
        s_keyWatch(true);
    PaintLog *log = PaintLog::instance();
    if (log) {
        log->on = true;
        fprintf(stderr, "key '%c'\n", c.toLatin1());
    }
    if (c == QLatin1Char('\n'))
        QTest::keyClick(&w, Qt::Key_Return);
    else
        QTest::keyClick(&w, c.toLatin1());
    QCoreApplication::processEvents();
    // The repaint requests the handling posted, delivered as the event loop delivers them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    if (log)
        log->on = false;
    if (s_keyWatch)
        s_keyWatch(false);
}

// Types the runs into the widget at the pace; after each, pause() runs the event loop as long as
// the user waits.
Figures typeRuns(QWidget &w, const std::function<void(Figures &, int)> &pause)
{
    Figures f;
    f.rssBefore = residentMegabytes();
    Heartbeat beat;
    for (int run = 0; run < typedRuns.size(); ++run) {
        for (const QChar c : typedRuns.at(run)) {
            QElapsedTimer wall;
            wall.start();
            beat.start();
            const double g = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
            rusage r0{}, r1{};
            getrusage(RUSAGE_THREAD, &r0);
            handleKey(w, c);
            f.keyGui.push_back(cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - g);
            getrusage(RUSAGE_THREAD, &r1);
            f.keySystem.push_back(double(r1.ru_stime.tv_sec - r0.ru_stime.tv_sec) * 1e3 +
                                  double(r1.ru_stime.tv_usec - r0.ru_stime.tv_usec) / 1e3);
            if (f.keyGui.size() == 100) {
                f.rssAt100Keys = residentMegabytes();
                f.heapAt100Keys = heapMegabytes();
            }
            runEventLoop(keyInterval - int(wall.elapsed()));
            if (beat.longest() > f.stallMax) {
                f.stallMax = beat.longest();
                f.stallCpu = beat.longestCpu();
            }
            if (beat.mostCpu() > f.cpuStallMax) {
                f.cpuStallMax = beat.mostCpu();
                f.cpuStallSystem = beat.mostCpuSystem();
            }
        }
        beat.start();
        pause(f, run);
        const double paused = beat.longest();
        f.pauseCpuStallMax = std::max(f.pauseCpuStallMax, beat.mostCpu());
        if (beat.mostCpu() > f.cpuStallMax) {
            f.cpuStallMax = beat.mostCpu();
            f.cpuStallSystem = beat.mostCpuSystem();
        }
        if (paused > f.pauseStallMax) {
            f.pauseStallMax = paused;
            f.pauseStallCpu = beat.longestCpu();
        }
        if (paused > f.stallMax) {
            f.stallMax = paused;
            f.stallCpu = f.pauseStallCpu;
        }
        if (run == 0) {
            f.rssAfterFirstParse = residentMegabytes();
            f.heapAfterFirstParse = heapMegabytes();
        }
        if (run == 1) {
            f.rssAfterFirstReparse = residentMegabytes();
            f.heapAfterFirstReparse = heapMegabytes();
        }
    }
    beat.stop();
    f.rssEnd = residentMegabytes();
    f.heapEnd = heapMegabytes();
    return f;
}

void report(benchmark::State &state, Figures f)
{
    std::vector<double> keys = f.keyGui;
    std::sort(keys.begin(), keys.end());
    double sum = 0;
    for (double k : keys)
        sum += k;
    state.counters["keys"] = double(keys.size());
    state.counters["key_gui_median_ms"] = keys.empty() ? 0 : keys[keys.size() / 2];
    state.counters["key_gui_max_ms"] = keys.empty() ? 0 : keys.back();
    state.counters["key_gui_mean_ms"] = keys.empty() ? 0 : sum / double(keys.size());
    double system = 0;
    for (double k : f.keySystem)
        system += k;
    state.counters["key_gui_system_mean_ms"] = f.keySystem.empty() ? 0 : system / double(f.keySystem.size());
    state.counters["stall_max_ms"] = f.stallMax;
    state.counters["pause_stall_max_ms"] = f.pauseStallMax;
    state.counters["stall_cpu_ms"] = f.stallCpu;
    state.counters["pause_stall_cpu_ms"] = f.pauseStallCpu;
    state.counters["cpu_stall_max_ms"] = f.cpuStallMax;
    state.counters["cpu_stall_max_system_ms"] = f.cpuStallSystem;
    state.counters["pause_cpu_stall_max_ms"] = f.pauseCpuStallMax;
    state.counters["popup_rows"] = f.popupRows;
    if (f.firstParse >= 0)
        state.counters["first_parse_s"] = f.firstParse;
    state.counters["rss_MB"] = f.rssBefore;
    state.counters["rss_after_first_parse_MB"] = f.rssAfterFirstParse - f.rssBefore;
    state.counters["rss_typing_growth_MB"] = f.rssEnd - f.rssAfterFirstParse;
    state.counters["rss_growth_after_first_reparse_MB"] = f.rssEnd - f.rssAfterFirstReparse;
    state.counters["rss_at_key_100_MB"] = f.rssAt100Keys;
    state.counters["rss_first_parse_to_key_100_MB"] = f.rssAt100Keys - f.rssAfterFirstParse;
    state.counters["heap_after_first_parse_MB"] = f.heapAfterFirstParse;
    state.counters["heap_typing_growth_MB"] = f.heapEnd - f.heapAfterFirstParse;
    state.counters["heap_growth_after_first_reparse_MB"] = f.heapEnd - f.heapAfterFirstReparse;
    state.counters["heap_first_parse_to_key_100_MB"] = f.heapAt100Keys - f.heapAfterFirstParse;
}

// The IDE as the program builds it, once for the process, with a solution whose project holds
// the files the benchmarks type in.
struct Ide {
    Ide()
    {
        const QString project = scratch().filePath(QStringLiteral("typing"));
        QDir().mkpath(project);
        QByteArray files;
        for (int i = 0; i < 4; ++i)
            files += "<file file_name=\"big" + QByteArray::number(i) + ".c\"/>";
        QFile wzp(project + QStringLiteral("/typing.wzp"));
        wzp.open(QIODevice::WriteOnly);
        wzp.write("<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"typing\" target=\"8\" version=\"2\">\n"
                  "  <configuration Name=\"THUMB Debug\"/>\n  <project Name=\"typing\">\n"
                  "    <configuration Name=\"Common\" arm_architecture=\"v7M\" arm_core_type=\"Cortex-M3\" "
                  "project_type=\"Executable\"/>\n    "
                  + files + "\n  </project>\n</solution>\n");
        wzp.close();
        const QByteArray text = bigText();
        for (int i = 0; i < 4; ++i) {
            QFile f(project + QStringLiteral("/big%1.c").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write(text);
        }
        QTx::setApplicationPath(DRAVO_BINARY_DIR "/bin/dravoombrel", 1);
        static QByteArray words[] = {"dravoombrel", "-rootuserdir", scratch().filePath(QStringLiteral("user")).toLocal8Bit(),
                                     "-save-settings-off", "-set-setting", "Environment/Splash Screen=0", "-set-setting",
                                     "Environment/Internet/Check Updates=No", "-set-setting",
                                     "Environment/Internet/Check Packages=No",
                                     (project + QStringLiteral("/typing.wzp")).toLocal8Bit()};
        static char *argv[std::size(words)];
        for (size_t i = 0; i < std::size(words); ++i)
            argv[i] = words[i].data();
        startup = new IdeStartup(*qApp);
        if (startup->configure(int(std::size(words)), argv) >= 0 || startup->handOff(nullptr) >= 0)
            qFatal("the IDE did not configure");
        startup->build();
        window = startup->window();
        (void)QTest::qWaitForWindowExposed(window);
        QTest::qWait(500);
        directory = project;
        if (qEnvironmentVariableIsSet("DRAVO_BENCH_CHILDREN")) {
            const QObjectList kids = window->children();
            int widgets = 0;
            for (QObject *k : kids)
                widgets += k->isWidgetType();
            fprintf(stderr, "children %d widgets %d central at %d status bar at %d\n", int(kids.size()), widgets,
                    int(kids.indexOf(window->centralWidget())), int(kids.indexOf(reinterpret_cast<QObject *>(window->statusBar()))));
            QHash<QByteArray, int> classes;
            for (QObject *k : kids)
                ++classes[k->metaObject()->className()];
            for (auto it = classes.begin(); it != classes.end(); ++it)
                fprintf(stderr, "  %s %d\n", it.key().constData(), it.value());
        }
    }
    IdeStartup *startup = nullptr;
    OmbrelWindow *window = nullptr;
    QString directory;
    int used = 0;
};

Ide &ide()
{
    static Ide i;
    return i;
}

bool completionBusy(OmbrelCodeEdit *edit)
{
    const CodeCompletionThread *t = edit->completionThread();
    return (t && t->isRunning()) || edit->suggestionTimer().isActive() || edit->completionWaitsForPause();
}

// One session in the window: a file of the project opened (each of the four in turn, so that
// every session starts with the completion's first parse), typed in at the end, closed.
Figures typeInMainWindowOnce(Ide &i, bool completion, bool *opened)
{
    const QString file = i.directory + QStringLiteral("/big%1.c").arg(i.used++ % 4);
    auto *edit = dynamic_cast<OmbrelCodeEdit *>(i.window->openTextFile(Path(file), Edit::Writable));
    *opened = edit != nullptr;
    if (!edit)
        return Figures();
    i.window->raise();
    i.window->activateWindow();
    (void)QTest::qWaitForWindowActive(i.window, 2000);
    edit->setFocus();
    edit->documentEnd();
    QTest::qWait(300);
    QElapsedTimer sinceFirstKey;
    sinceFirstKey.start();
    Figures f = typeRuns(*edit, [&](Figures &figures, int run) {
        // The user waits for the popup: until no completion is under way (at most 5 minutes),
        // then a little more, as a reader of the popup would.
        QElapsedTimer waited;
        waited.start();
        int quiet = 0;
        while (waited.elapsed() < 300'000 && quiet < 3) {
            runEventLoop(50);
            quiet = completion && completionBusy(edit) ? 0 : quiet + 1;
        }
        if (figures.firstParse < 0 && completion)
            figures.firstParse = double(sinceFirstKey.elapsed()) / 1e3;
        runEventLoop(500);
        // DRAVO_BENCH_SCREENSHOT=PREFIX: the screen as the user sees it after the second
        // pause (the popup open over the typed line), as PREFIX-<width>x<height>.png.
        if (const QByteArray shot = qgetenv("DRAVO_BENCH_SCREENSHOT"); !shot.isEmpty() && run == 1)
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(QString::fromLocal8Bit(shot) + QStringLiteral("-%1x%2.png")
                                                                          .arg(screen->size().width())
                                                                          .arg(screen->size().height()));
        figures.popupRows = 0;
        if (QWidget *popup = CodeEdit::suggestionPopup(); popup && popup->isVisible())
            for (const QAbstractItemView *list : popup->findChildren<QAbstractItemView *>())
                if (list->isVisible() && list->model())
                    figures.popupRows = std::max(figures.popupRows, list->model()->rowCount());
    });
    CodeEdit::clearSuggestion(true);
    edit->resetModified();
    OmbrelWindow::closeDocument(edit);
    QTest::qWait(200);
    return f;
}

void typeInMainWindow(benchmark::State &state, bool completion)
{
    Ide &i = ide();
    environment->textEditorCodeCompletion->setValue(completion);
    for (auto _ : state) {
        bool opened = false;
        Figures f = typeInMainWindowOnce(i, completion, &opened);
        if (!opened) {
            state.SkipWithError("the file did not open");
            return;
        }
        report(state, f);
    }
}

// Events delivered to widgets of other windows while the anchor's keys are handled (the IDE's
// own work, once it is made, that would be counted in the anchor's time).
class ForeignEvents : public QObject
{
public:
    explicit ForeignEvents(const QWidget *own) : m_own(own) { qApp->installEventFilter(this); }
    ~ForeignEvents() override { qApp->removeEventFilter(this); }
    bool on = false;
    int count = 0;

protected:
    bool eventFilter(QObject *o, QEvent *) override
    {
        if (on && o->isWidgetType() && static_cast<QWidget *>(o)->window() != m_own)
            ++count;
        return false;
    }

private:
    const QWidget *m_own;
};

// One session in the anchor: a plain QPlainTextEdit of its own window on the same file, typed
// in with the same keys and a pause of a second after each run.
Figures typeInAnchorOnce(const QString &text, int *foreignEvents = nullptr)
{
    QPlainTextEdit edit;
    edit.setPlainText(text);
    edit.resize(900, 700);
    edit.show();
    edit.raise();
    (void)QTest::qWaitForWindowExposed(&edit);
    edit.activateWindow();
    (void)QTest::qWaitForWindowActive(&edit, 2000);
    edit.setFocus();
    edit.moveCursor(QTextCursor::End);
    QTest::qWait(300);
    // Counted only when asked for (the filter sees every event of the application).
    std::optional<ForeignEvents> foreign;
    if (foreignEvents) {
        foreign.emplace(&edit);
        s_keyWatch = [&](bool on) { foreign->on = on; };
    }
    Figures f = typeRuns(edit, [](Figures &, int) { runEventLoop(1000); });
    s_keyWatch = nullptr;
    if (foreignEvents)
        *foreignEvents = foreign->count;
    return f;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The anchor runs first, before the IDE is made: once made, the IDE's timers and repaints would
// run in the anchor's keys too (the keys' handling turns the event loop).
void BM_TypingAtEndOf10MB_QPlainTextEdit(benchmark::State &state)
{
    const QString text = QString::fromLatin1(bigText());
    for (auto _ : state)
        report(state, typeInAnchorOnce(text));
}
BENCHMARK(BM_TypingAtEndOf10MB_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TypingAtEndOf10MB_MainWindowWithCompletion(benchmark::State &state)
{
    typeInMainWindow(state, true);
}
BENCHMARK(BM_TypingAtEndOf10MB_MainWindowWithCompletion)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same window with the setting "Text Editor/Code Completion" off: the editor's own share.
void BM_TypingAtEndOf10MB_MainWindowWithoutCompletion(benchmark::State &state)
{
    typeInMainWindow(state, false);
}
BENCHMARK(BM_TypingAtEndOf10MB_MainWindowWithoutCompletion)->Unit(benchmark::kMillisecond)->Iterations(1);

// The window and the anchor in turn, five sessions of each (anchor, window, anchor, ...) in one
// run (DRAVO_BENCH_SESSIONS sets another number): the two then meet the same load, which moves on
// a shared machine within a run's minute (one anchor alone before the window once ran at half its
// usual time). The anchor's sessions after the first run beside the IDE made (its window shown
// behind); anchor_foreign_events counts the events the IDE's widgets got during the anchor's keys.
// Figures: each side's median over all its keys and the ratio of the two (goal: at most 1.5);
// each session's median (anchor_n_ms, window_n_ms); the ratio of each pair of sessions, as their
// median (the figure to judge by: one slow session on either side moves it least) with the lowest
// and highest; the spread of each side's session medians (highest over lowest); the window's
// longest stall (goal 16 ms) with the GUI thread's CPU time in it; and the window's memory in its
// first session: resident before the first key, after the first parse (the end of the first
// pause), after the 100th key and at the end (goal: flat after the first parse).
void BM_TypingAtEndOf10MB_WindowAndAnchorInTurn(benchmark::State &state)
{
    const int sessions = std::max(1, qEnvironmentVariableIntValue("DRAVO_BENCH_SESSIONS") > 0
                                         ? qEnvironmentVariableIntValue("DRAVO_BENCH_SESSIONS")
                                         : 5);
    const QString text = QString::fromLatin1(bigText());
    for (auto _ : state) {
        std::vector<double> anchorKeys, windowKeys, pairRatios, anchorMedians, windowMedians;
        double stall = 0, pauseStall = 0, stallCpu = 0, pauseStallCpu = 0, cpuStall = 0, pauseCpuStall = 0;
        int foreign = 0;
        for (int n = 0; n < sessions; ++n) {
            int foreignNow = 0;
            const Figures a = typeInAnchorOnce(text, &foreignNow);
            foreign += foreignNow;
            Ide &i = ide();
            environment->textEditorCodeCompletion->setValue(true);
            bool opened = false;
            const Figures w = typeInMainWindowOnce(i, true, &opened);
            if (!opened) {
                state.SkipWithError("the file did not open");
                return;
            }
            anchorKeys.insert(anchorKeys.end(), a.keyGui.begin(), a.keyGui.end());
            windowKeys.insert(windowKeys.end(), w.keyGui.begin(), w.keyGui.end());
            anchorMedians.push_back(median(a.keyGui));
            windowMedians.push_back(median(w.keyGui));
            state.counters["anchor_" + std::to_string(n + 1) + "_ms"] = median(a.keyGui);
            state.counters["window_" + std::to_string(n + 1) + "_ms"] = median(w.keyGui);
            pairRatios.push_back(median(w.keyGui) / std::max(1e-9, median(a.keyGui)));
            if (w.stallMax > stall) {
                stall = w.stallMax;
                stallCpu = w.stallCpu;
            }
            cpuStall = std::max(cpuStall, w.cpuStallMax);
            pauseCpuStall = std::max(pauseCpuStall, w.pauseCpuStallMax);
            if (w.pauseStallMax > pauseStall) {
                pauseStall = w.pauseStallMax;
                pauseStallCpu = w.pauseStallCpu;
            }
            if (n == 0) {
                state.counters["rss_before_first_key_MB"] = w.rssBefore;
                state.counters["rss_after_first_parse_MB"] = w.rssAfterFirstParse;
                state.counters["rss_at_key_100_MB"] = w.rssAt100Keys;
                state.counters["rss_end_MB"] = w.rssEnd;
            }
        }
        const auto spread = [](const std::vector<double> &v) {
            return *std::max_element(v.begin(), v.end()) / std::max(1e-9, *std::min_element(v.begin(), v.end()));
        };
        const double anchor = median(anchorKeys), window = median(windowKeys);
        state.counters["anchor_key_median_ms"] = anchor;
        state.counters["window_key_median_ms"] = window;
        state.counters["ratio"] = window / std::max(1e-9, anchor);
        state.counters["pair_ratio_median"] = median(pairRatios);
        state.counters["pair_ratio_min"] = *std::min_element(pairRatios.begin(), pairRatios.end());
        state.counters["pair_ratio_max"] = *std::max_element(pairRatios.begin(), pairRatios.end());
        state.counters["anchor_session_spread"] = spread(anchorMedians);
        state.counters["window_session_spread"] = spread(windowMedians);
        state.counters["stall_max_ms"] = stall;
        state.counters["pause_stall_max_ms"] = pauseStall;
        state.counters["stall_cpu_ms"] = stallCpu;
        state.counters["pause_stall_cpu_ms"] = pauseStallCpu;
        state.counters["cpu_stall_max_ms"] = cpuStall;
        state.counters["pause_cpu_stall_max_ms"] = pauseCpuStall;
        state.counters["anchor_foreign_events"] = foreign;
        state.counters["keys"] = double(windowKeys.size());
        state.counters["sessions"] = sessions;
    }
}
BENCHMARK(BM_TypingAtEndOf10MB_WindowAndAnchorInTurn)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// On the current X display, or on a virtual one with a window manager of its own when there is
// none (the toolkit's display runner starts Xvfb and openbox).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::vector<char *> args;
        static char runner[] = DRAVO_SOURCE_DIR "/ui/toolkit/tests/display/with-window-manager.sh";
        args.push_back(runner);
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(runner, args.data());
        perror("with-window-manager.sh");
        return 1;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The IDE's windows and services are left to the process's end, as the program leaves them;
    // the files the benchmark wrote go now.
    scratch().remove();
    _exit(0);
}
