// Typing at the end of a 200,000-line (10 MB) C file in the IDE editor as the IDE ships it
// (code completion on, the real clang library, colouring by the C parser of the editor's
// language settings), beside a plain QPlainTextEdit on the same file and the same keys, offscreen.
// The keys come at a typist's pace (one every 60 ms) after the first completion has parsed the
// file. Each key is followed by the event loop's own work, the repaint the key asked for
// included, as in the IDE (no forced repaint of the whole widget). Figures per key:
// - key_gui_ms: GUI-thread CPU time of the key's handling up to its repaint (goal 2 ms);
// - key_e2e_ms: wall time from the key to the repainted editor (goal 16 ms);
// - paints_per_key, painted_kpx_per_key: paint events of the widget and its children per key
//   and the thousands of pixels they covered (a key that repainted nothing would make the
//   two figures above meaningless);
// - gui_ms: all GUI-thread CPU time of the typing, the waits between keys included, per key;
// - cpu_ms: the process's CPU time (the completion worker included) from the first key until
//   the completion after the last key has ended, per key; cpu_typing_ms: the same up to the
//   last key;
// - rss_typing_growth_MB: resident memory after the last key less before the first (goal: flat);
//   rss_growth_MB: the same once the completion after the last key has ended.
// The same editor with completion off shows the editor's own share; short lines ended by line
// feeds (each scrolling the window at its bottom) show the scrolling keys.
#include "foundation/UserData.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/clang/CodeCompletionThread.h"
#include "ide/langs/CodeEditLanguages.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int keyInterval = 60; // ms between keys
const QString typed = QStringLiteral("int value_a = table_5[1] + function_6(2, 3) * table_10[2] - "
                                     "function_11(table_15[3], 7) + table_20[0] / 5;");
// Short lines ended by line feeds: at the bottom of the window each line feed scrolls it.
const QString typedLines = QStringLiteral("int a = table_5[1];\nint b = a * 2;\nint c = b - a;\nint d = c / 3;\n"
                                          "int e = d + 1;\nint f = e;\n");

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// 200,000 lines of valid C, about 52 bytes each: 10 MB.
const QString &bigFile()
{
    static const QString path = [] {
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
        const QString p = scratch().filePath(QStringLiteral("big.c"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return p;
    }();
    return path;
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

struct Figures {
    double keyGui = 0, keyGuiMax = 0, keyE2e = 0, keyE2eMax = 0, gui = 0, cpu = 0, cpuTyping = 0, rssBefore = 0, rssTyping = 0,
           rssGrowth = 0, paints = 0, paintedPixels = 0;
};

// Counts the paint events of a widget and its children and the pixels they cover.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget &w)
    {
        w.installEventFilter(this);
        for (QWidget *child : w.findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                pixels += double(r.width()) * r.height();
        }
        return false;
    }
    double paints = 0, pixels = 0;
};

// Types the keys into the widget at the pace; settle() returns once the work the keys started
// has ended.
Figures typeKeys(QWidget &w, const QString &keys, const std::function<void()> &settle)
{
    Figures f;
    PaintCounter painted(w);
    f.rssBefore = residentMegabytes();
    const double gui0 = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID), cpu0 = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    for (const QChar c : keys) {
        QElapsedTimer wall;
        wall.start();
        const double g = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        const double paints0 = painted.paints, pixels0 = painted.pixels;
        if (c == QLatin1Char('\n'))
            QTest::keyClick(&w, Qt::Key_Return);
        else
            QTest::keyClick(&w, c.toLatin1());
        QCoreApplication::processEvents();
        // The repaint requests the handling posted, delivered as the event loop delivers them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const double keyGui = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - g;
        const double e2e = double(wall.nsecsElapsed()) / 1e6;
        f.paints += painted.paints - paints0;
        f.paintedPixels += painted.pixels - pixels0;
        f.keyGui += keyGui;
        f.keyE2e += e2e;
        f.keyGuiMax = std::max(f.keyGuiMax, keyGui);
        f.keyE2eMax = std::max(f.keyE2eMax, e2e);
        QTest::qWait(std::max(0, keyInterval - int(wall.elapsed())));
    }
    f.rssTyping = residentMegabytes() - f.rssBefore;
    f.paints /= double(keys.size());
    f.paintedPixels /= double(keys.size()) * 1e3;
    f.cpuTyping = (cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / double(keys.size());
    settle();
    const double n = double(keys.size());
    f.gui = (cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - gui0) / n;
    f.cpu = (cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / n;
    f.keyGui /= n;
    f.keyE2e /= n;
    f.rssGrowth = residentMegabytes() - f.rssBefore;
    return f;
}

void report(benchmark::State &state, const Figures &f)
{
    state.counters["key_gui_ms"] = f.keyGui;
    state.counters["key_gui_max_ms"] = f.keyGuiMax;
    state.counters["key_e2e_ms"] = f.keyE2e;
    state.counters["key_e2e_max_ms"] = f.keyE2eMax;
    state.counters["gui_ms"] = f.gui;
    state.counters["cpu_ms"] = f.cpu;
    state.counters["cpu_typing_ms"] = f.cpuTyping;
    state.counters["rss_MB"] = f.rssBefore;
    state.counters["rss_typing_growth_MB"] = f.rssTyping;
    state.counters["rss_growth_MB"] = f.rssGrowth;
    state.counters["paints_per_key"] = f.paints;
    state.counters["painted_kpx_per_key"] = f.paintedPixels;
}

struct Environment {
    Environment()
    {
        setRootUserDataDir(root.path());
        environment = &settings;
        settings.setSaveSettings(false);
        settings.createEntries();
        settings.textEditorCodeCompletion->setValue(true);
        OmbrelCodeEdit::init();
        // The parsers, checkers and spelling dictionary the main window registers at start-up:
        // without them a .c file would be shown without colours.
        static const bool registered = [] {
            registerCodeEditLanguages();
            return true;
        }();
        (void)registered;
    }
    ~Environment() { environment = nullptr; }
    QTemporaryDir root;
    EnvironmentSettings settings;
};

void typeInIdeEditor(benchmark::State &state, bool completion, const QString &keys = typed)
{
    Environment env;
    env.settings.textEditorCodeCompletion->setValue(completion);
    for (auto _ : state) {
        OmbrelCodeEdit edit(nullptr, "editor", Qt::WindowFlags(), OmbrelCodeEdit::Text);
        edit.setFilename(Path(bigFile()), true);
        edit.load(Path(bigFile()));
        edit.resize(900, 700);
        edit.show();
        edit.setFocus();
        edit.documentEnd();
        edit.repaint();
        // The first completion parses the file; typing starts once it has ended.
        auto settle = [&] {
            for (int i = 0; i < 600; ++i) {
                QTest::qWait(1000);
                CodeCompletionThread *t = edit.completionThread();
                if (!(t && t->isRunning()) && !edit.suggestionTimer().isActive())
                    break;
            }
            edit.waitForIndexThread();
            QCoreApplication::processEvents();
        };
        QElapsedTimer first;
        first.start();
        // The load starts the worker (with no index yet it returns at once); a request made
        // while it still runs is dropped, so the request is made again until clang has run.
        for (int i = 0; i < 10; ++i) {
            edit.findSuggestions();
            settle();
            const CodeCompletionThread *t = edit.completionThread();
            if (!completion || (t && t->lastClangMilliseconds() >= 0))
                break;
        }
        state.counters["first_parse_s"] = double(first.elapsed()) / 1e3;
        report(state, typeKeys(edit, keys, settle));
        CodeEdit::clearSuggestion(true);
    }
}

void BM_TypingAtEndOf10MB_IdeEditorWithCompletion(benchmark::State &state)
{
    typeInIdeEditor(state, true);
}
BENCHMARK(BM_TypingAtEndOf10MB_IdeEditorWithCompletion)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same editor with the setting "Text Editor/Code Completion" off: the editor's own share.
void BM_TypingAtEndOf10MB_IdeEditorWithoutCompletion(benchmark::State &state)
{
    typeInIdeEditor(state, false);
}
BENCHMARK(BM_TypingAtEndOf10MB_IdeEditorWithoutCompletion)->Unit(benchmark::kMillisecond)->Iterations(1);

void typeInPlainTextEdit(benchmark::State &state, const QString &keys)
{
    QFile file(bigFile());
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromLatin1(file.readAll());
    for (auto _ : state) {
        QPlainTextEdit edit;
        edit.setPlainText(text);
        edit.resize(900, 700);
        edit.show();
        edit.setFocus();
        edit.moveCursor(QTextCursor::End);
        edit.repaint();
        QCoreApplication::processEvents();
        report(state, typeKeys(edit, keys, [] { QTest::qWait(1000); }));
    }
}

void BM_TypingAtEndOf10MB_QPlainTextEdit(benchmark::State &state)
{
    typeInPlainTextEdit(state, typed);
}
BENCHMARK(BM_TypingAtEndOf10MB_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(1);

// Lines with line feeds, each of which scrolls the window by a line.
void BM_TypingLinesAtEndOf10MB_IdeEditorWithCompletion(benchmark::State &state)
{
    typeInIdeEditor(state, true, typedLines);
}
BENCHMARK(BM_TypingLinesAtEndOf10MB_IdeEditorWithCompletion)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TypingLinesAtEndOf10MB_QPlainTextEdit(benchmark::State &state)
{
    typeInPlainTextEdit(state, typedLines);
}
BENCHMARK(BM_TypingLinesAtEndOf10MB_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
