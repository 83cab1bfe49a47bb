// The code editor on large texts, offscreen, each beside its anchor:
// - a key press at the start and at the end of a 200,000-line C file with colouring on (the
//   key's handling and the repaint it causes), and the full re-colouring after "/*" is typed
//   at line 1 (anchor: 16 ms a key, 1 s a re-colouring);
// - opening a 10 MB file to its first paint beside QPlainTextEdit::setPlainText on the same
//   text and its first paint;
// - caret and mouse conversions on a 1,000-character line in a proportional font (anchor 1 ms);
// - 1,000,000 typed characters in the "Individual Characters" undo mode: the resident set
//   (anchor 200 MB).
#include "ide/editor/CodeEdit.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <unistd.h>

namespace {

// C block comments and keywords, enough to make colouring state spread over lines.
class CParser : public CodeEditParser
{
public:
    void parse(const ushort *p, ushort *out, int &) override
    {
        int style = -1;
        auto set = [&](int s) {
            if (s != style) {
                *out++ = SwitchMark;
                *out++ = ushort(s);
                style = s;
            }
        };
        while (*p) {
            if (m_state == 1) {
                set(Comment);
                if (p[0] == '*' && p[1] == '/') {
                    *out++ = *p++;
                    m_state = 0;
                }
                *out++ = *p++;
                continue;
            }
            if (p[0] == '/' && p[1] == '*') {
                m_state = 1;
                continue;
            }
            if ((p[0] == 'i' && p[1] == 'n' && p[2] == 't' && p[3] == ' ')
                || (p[0] == 'f' && p[1] == 'o' && p[2] == 'r' && p[3] == ' ')) {
                set(Keyword);
                for (int i = 0; i < 3; ++i)
                    *out++ = *p++;
                continue;
            }
            set(*p >= '0' && *p <= '9' ? Literal : Text);
            *out++ = *p++;
        }
        *out = 0;
    }
};

QStringList cFile(int lines)
{
    QStringList out;
    out.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        switch (i % 5) {
        case 0: out.append(QStringLiteral("static int table_%1[4] = {1, 2, 3, %1};").arg(i)); break;
        case 1: out.append(QStringLiteral("int function_%1(int a, int b)").arg(i)); break;
        case 2: out.append(QStringLiteral("{")); break;
        case 3: out.append(QStringLiteral("    for (int k = 0; k < %1; ++k) a += b * k; return a;").arg(i % 977)); break;
        default: out.append(QStringLiteral("}")); break;
        }
    }
    return out;
}

struct Shown {
    CParser parser;
    CodeEdit edit;
    explicit Shown(const QStringList &text)
    {
        edit.resize(900, 700);
        edit.setText(text);
        edit.setParser(&parser);
        edit.show();
        edit.setFocus();
        edit.repaint();
        QApplication::processEvents();
    }
};

void keyPress(benchmark::State &state, bool atEnd)
{
    Shown s(cFile(200000));
    if (atEnd)
        s.edit.documentEnd();
    s.edit.repaint();
    for (auto _ : state) {
        QTest::keyClick(&s.edit, Qt::Key_X);
        QTest::keyClick(&s.edit, Qt::Key_Backspace);
        s.edit.repaint();
    }
    state.counters["ms_per_key"] = benchmark::Counter(double(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_KeyPressAtStartOf200kLines(benchmark::State &state)
{
    keyPress(state, false);
}
BENCHMARK(BM_KeyPressAtStartOf200kLines)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_KeyPressAtEndOf200kLines(benchmark::State &state)
{
    keyPress(state, true);
}
BENCHMARK(BM_KeyPressAtEndOf200kLines)->Unit(benchmark::kMillisecond)->Iterations(100);

// Typing "/*" at the start of line 1 (the second line) turns every later line into comment; the repaint after
// the key re-colours the whole text. Then it is taken away again (a second full re-colouring).
void BM_RecolourAfterOpeningACommentAtLine1(benchmark::State &state)
{
    Shown s(cFile(200000));
    s.edit.setCaret({1, 0}, false);
    const quint64 before = s.edit.buffer().parsedLineCount();
    for (auto _ : state) {
        s.edit.insertText(QStringLiteral("/*"));
        s.edit.repaint();
        s.edit.undo();
        s.edit.repaint();
    }
    state.counters["lines_parsed_per_recolour"] = double(s.edit.buffer().parsedLineCount() - before) / double(state.iterations() * 2);
}
BENCHMARK(BM_RecolourAfterOpeningACommentAtLine1)->Unit(benchmark::kMillisecond)->Iterations(5);

// About 10 MB of C text.
const QString &tenMegabytes()
{
    static const QString text = [] {
        QStringList lines = cFile(250000);
        QString t = lines.join(QLatin1Char('\n'));
        while (t.size() < 10'000'000)
            t += QLatin1Char('\n') + t.left(10'000'000 - int(t.size()));
        return t;
    }();
    return text;
}

// A shown widget of the editor's size gets the text and paints it once.
template <typename Widget, typename Open>
void openToFirstPaint(benchmark::State &state, Open open)
{
    const QString &text = tenMegabytes();
    for (auto _ : state) {
        Widget edit;
        edit.resize(900, 700);
        edit.show();
        open(edit, text);
    }
    state.counters["bytes"] = double(text.size());
}

void BM_Open10MBToFirstPaint(benchmark::State &state)
{
    openToFirstPaint<CodeEdit>(state, [](CodeEdit &e, const QString &text) {
        e.setText(text);
        e.repaint();
    });
}
BENCHMARK(BM_Open10MBToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Open10MBToFirstPaint_QPlainTextEdit(benchmark::State &state)
{
    openToFirstPaint<QPlainTextEdit>(state, [](QPlainTextEdit &e, const QString &text) {
        e.setPlainText(text);
        e.viewport()->repaint();
    });
}
BENCHMARK(BM_Open10MBToFirstPaint_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProportionalConversionsOn1000Characters(benchmark::State &state)
{
    QString line;
    for (int i = 0; i < 100; ++i)
        line += QStringLiteral("int word%1 ").arg(i % 10);
    line = line.left(1000);
    CParser parser;
    CodeEdit edit;
    edit.resize(900, 700);
    edit.setText(QStringList{line});
    edit.setParser(&parser);
    QFont f(QStringLiteral("DejaVu Sans"), 10);
    edit.setFont(f);
    edit.show();
    int column = 0;
    for (auto _ : state) {
        column = (column + 37) % 1000;
        benchmark::DoNotOptimize(edit.screenPositionToPointX({0, column}));
        benchmark::DoNotOptimize(edit.pointToCursorPosition(QPoint(40 + column * 6, 5)));
    }
    state.counters["fixed_pitch"] = edit.fixedPitch() ? 1 : 0;
    state.counters["conversions"] = double(state.iterations() * 2);
}
BENCHMARK(BM_ProportionalConversionsOn1000Characters)->Unit(benchmark::kMicrosecond);

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Typed keys go through the key handler's typing path (as QTest would, without the repaints
// of a million frames); a line break every 60 characters.
void BM_MillionTypedCharactersIndividualUndo(benchmark::State &state)
{
    for (auto _ : state) {
        const double before = residentMegabytes();
        CodeEditCore::setUndoMode(CodeEditSettings::IndividualCharacters);
        CodeEdit edit;
        edit.resize(900, 700);
        const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz ;(){}");
        for (int i = 0; i < 1'000'000; ++i) {
            if (i % 60 == 59)
                edit.enter();
            else
                edit.typeKey(QString(alphabet.at(i % alphabet.size())), false);
        }
        state.counters["undo_steps"] = double(edit.undoActions().size());
        state.counters["rss_MB"] = residentMegabytes();
        state.counters["rss_growth_MB"] = residentMegabytes() - before;
    }
}
BENCHMARK(BM_MillionTypedCharactersIndividualUndo)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
