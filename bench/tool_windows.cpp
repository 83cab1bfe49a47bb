// The auxiliary tool windows on large inputs: the line difference engine on two files of
// 100,000 and of 1,000,000 distinct lines with 1 % of their lines changed (ten times the lines
// should take about ten times as long) and on a file of equal lines, beside GNU diff --minimal
// on the same files; the hex editor opening, paging through and inserting at the front of a
// 256 MiB file, beside `xxd file | tail -1`; the terminal taking 1 MiB that a pseudo-terminal
// peer writes at full speed, beside a plain read loop on the same pair; the datasheet painting
// a band of a group of 1000 registers.
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DatasheetView.h"
#include "ide/toolwindows/TerminalWidget.h"
#include "ide/toolwindows/core/Diff.h"
#include "ide/toolwindows/core/FileBinaryEdit.h"
#include "ide/toolwindows/core/SerialTerminalWidgetIOImplementation.h"
#include "project/MemoryMap.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <poll.h>
#include <termios.h>
#include <pty.h>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

struct LinePair
{
    QStringList left, right;
    QTemporaryDir dir;
    QString a, b;
    LinePair(bool equalLines, int count)
    {
        std::mt19937 random(117);
        for (int i = 0; i < count; ++i)
            left << (equalLines ? QStringLiteral("    nop") : QStringLiteral("line %1 %2").arg(i).arg(random() % 1000));
        right = left;
        if (equalLines) {
            left.prepend(QStringLiteral("head a"));
            right.prepend(QStringLiteral("head b"));
            left.append(QStringLiteral("tail a"));
            right.append(QStringLiteral("tail b"));
            right.removeAt(count / 2);
        } else {
            for (int i = 0; i < count / 100; ++i)
                right[int(random() % right.size())] = QStringLiteral("changed %1").arg(i);
        }
        a = dir.filePath(QStringLiteral("a.txt"));
        b = dir.filePath(QStringLiteral("b.txt"));
        write(a, left);
        write(b, right);
    }
    static void write(const QString &name, const QStringList &lines)
    {
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
};

// The pair of the benchmark's size (its argument), made once for both programs.
LinePair &linePair(bool equalLines, int count)
{
    static std::map<std::pair<bool, int>, std::unique_ptr<LinePair>> pairs;
    auto &p = pairs[{equalLines, count}];
    if (!p)
        p = std::make_unique<LinePair>(equalLines, count);
    return *p;
}

void runDiff(benchmark::State &state, bool equalLines)
{
    LinePair &p = linePair(equalLines, int(state.range(0)));
    Diff engine;
    qsizetype entries = 0;
    for (auto _ : state)
        entries = engine.diff(p.left, p.right).size();
    state.counters["Entries"] = double(entries);
}

void runGnuDiff(benchmark::State &state, bool equalLines)
{
    LinePair &p = linePair(equalLines, int(state.range(0)));
    for (auto _ : state) {
        QProcess diff;
        diff.start(QStringLiteral("diff"), {QStringLiteral("--minimal"), p.a, p.b});
        diff.waitForFinished(-1);
        benchmark::DoNotOptimize(diff.readAllStandardOutput().size());
    }
}

void BM_DiffOnePercentChanged(benchmark::State &state) { runDiff(state, false); }
void BM_GnuDiffMinimalOnePercentChanged(benchmark::State &state) { runGnuDiff(state, false); }
void BM_DiffEqualLines(benchmark::State &state) { runDiff(state, true); }
void BM_GnuDiffMinimalEqualLines(benchmark::State &state) { runGnuDiff(state, true); }
BENCHMARK(BM_DiffOnePercentChanged)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GnuDiffMinimalOnePercentChanged)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffEqualLines)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GnuDiffMinimalEqualLines)->Arg(100000)->Unit(benchmark::kMillisecond);

struct BigFile
{
    QTemporaryDir dir;
    QString name;
    BigFile()
    {
        name = dir.filePath(QStringLiteral("big.bin"));
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, '\0');
        std::mt19937 random(5);
        for (char &c : chunk)
            c = char(random());
        for (int i = 0; i < 256; ++i)
            f.write(chunk);
    }
};

BigFile &bigFile()
{
    static BigFile file;
    return file;
}

void BM_HexOpen256MiB(benchmark::State &state)
{
    for (auto _ : state) {
        BinaryEdit edit(nullptr, nullptr, {}, Path(bigFile().name));
        benchmark::DoNotOptimize(edit.store()->length());
    }
}
BENCHMARK(BM_HexOpen256MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XxdTail256MiB(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess shell;
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xxd \"$0\" | tail -1"), bigFile().name});
        shell.waitForFinished(-1);
    }
}
BENCHMARK(BM_XxdTail256MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HexPageDownAndPaint(benchmark::State &state)
{
    BinaryEdit edit(nullptr, nullptr, {}, Path(bigFile().name));
    edit.resize(900, 700);
    edit.show();
    QImage image(edit.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        edit.pageDown();
        QPainter p(&image);
        edit.render(&p);
    }
}
BENCHMARK(BM_HexPageDownAndPaint)->Unit(benchmark::kMicrosecond);

void BM_HexInsertAtFront256MiB(benchmark::State &state)
{
    BinaryEdit::m_overwrite = true;
    BinaryEdit edit(nullptr, nullptr, {}, Path(bigFile().name));
    edit.setSelection(0);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&edit, &press);
    }
    BinaryEdit::m_overwrite = false;
}
BENCHMARK(BM_HexInsertAtFront256MiB)->Unit(benchmark::kMillisecond)->Iterations(10);

struct PtyPair
{
    int master = -1, slave = -1;
    QString name;
    PtyPair()
    {
        char buffer[128] = {};
        openpty(&master, &slave, buffer, nullptr, nullptr);
        name = QString::fromLocal8Bit(buffer);
    }
    ~PtyPair()
    {
        ::close(master);
        ::close(slave);
    }
};

constexpr int megabyte = 1 << 20;

void BM_TerminalReceives1MiB(benchmark::State &state)
{
    for (auto _ : state) {
        PtyPair pty;
        SerialTerminalWidgetIOImplementation io;
        io.m_port = pty.name;
        io.m_baudRate = 115200;
        TerminalWidget terminal;
        terminal.setMaximumLines(500);
        terminal.setDevice(&io);
        terminal.deviceOpen(3);
        std::thread writer([&] {
            QByteArray line(79, 'x');
            line.append('\n');
            for (int sent = 0; sent < megabyte;)
                sent += int(::write(pty.master, line.constData(), size_t(line.size())));
        });
        qint64 received = 0;
        QElapsedTimer timer;
        timer.start();
        // The widget's own tick runs the poll; count what reaches the log.
        QObject::connect(terminal.senseTimer(), &QTimer::timeout, &terminal, [&] {});
        while (timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const QByteArray rest = io.getAvailable(TerminalWidget::maximumBytesPerPoll);
            if (!rest.isEmpty())
                terminal.echoBytes(rest);
            received += rest.size();
            if (!writer.joinable())
                break;
            pollfd p{pty.slave, POLLIN, 0};
            if (poll(&p, 1, 0) == 0 && received >= megabyte)
                break;
            if (received >= megabyte)
                break;
        }
        writer.join();
        state.counters["Bytes"] = double(received);
    }
}
BENCHMARK(BM_TerminalReceives1MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PtyReadLoopAnchor(benchmark::State &state)
{
    for (auto _ : state) {
        PtyPair pty;
        // Raw as the terminal's link makes it: no echo back to the writer, no line editing.
        termios t{};
        tcgetattr(pty.slave, &t);
        cfmakeraw(&t);
        tcsetattr(pty.slave, TCSANOW, &t);
        std::thread writer([&] {
            QByteArray line(80, 'x');
            for (int sent = 0; sent < megabyte;)
                sent += int(::write(pty.master, line.constData(), size_t(line.size())));
        });
        int received = 0;
        char buffer[4096];
        while (received < megabyte) {
            const ssize_t n = ::read(pty.slave, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received += int(n);
        }
        writer.join();
    }
}
BENCHMARK(BM_PtyReadLoopAnchor)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DatasheetBandOf1000Registers(benchmark::State &state)
{
    QByteArray text = "<Root><RegisterGroup name=\"BIG\" start=\"0x50000000\" size=\"0x1000\">";
    for (int i = 0; i < 1000; ++i)
        text += "<Register name=\"R" + QByteArray::number(i) + "\" start=\"+" + QByteArray::number(i * 4)
            + "\" size=\"4\"><BitField name=\"FIELD\" start=\"3\" size=\"2\"/></Register>";
    text += "</RegisterGroup></Root>";
    MemoryMap map;
    map.loadFromString(text.constData());
    DatasheetView view;
    view.resize(1200, 700);
    view.load(Path(QStringLiteral("big.xml")), &map);
    view.list()->setCurrentItem(view.list()->topLevelItem(0));
    QImage image(1000, 700, QImage::Format_RGB32);
    int y = 0;
    for (auto _ : state) {
        QPainter p(&image);
        p.translate(0, -y);
        view.pane()->drawContents(&p, 0, y, 1000, 700);
        y = (y + 350) % 100000;
    }
}
BENCHMARK(BM_DatasheetBandOf1000Registers)->Unit(benchmark::kMicrosecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
