// The debug terminal's input queue as the debug I/O server reads it, its echo and the pending
// input kept below new output, and the colour setting in the painted cells; offscreen.
#include "properties/EnvironmentSettings.h"
#include "target/gui/TargetIOServerTerminal.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

void press(QWidget *w, int key, const QString &text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &event);
}

void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c == u'\n')
            press(w, Qt::Key_Return, QStringLiteral("\r"));
        else
            press(w, c.toUpper().unicode(), QString(c));
    }
}

TEST(Terminal, TypedLinesAndCharactersAsTheServerReadsThem)
{
    TargetIOServerTerminal t;
    type(&t, "ab\nc");
    EXPECT_EQ(t.inputLines(), 1);
    EXPECT_EQ(t.getInputLine(), "ab");
    EXPECT_EQ(t.inputLines(), 0);
    EXPECT_TRUE(t.getInputLine().isNull()); // c is still being typed

    // Characters reach a character reader before Return.
    EXPECT_EQ(t.getInputChar(), QChar('c'));
    EXPECT_EQ(t.getInputChar(), QChar(0));
    EXPECT_FALSE(t.inputCharAvailable());

    // An empty line is an empty, non-null string, or a line end for the character reader.
    type(&t, "\n\n");
    const QString empty = t.getInputLine();
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(t.inputCharAvailable());
    EXPECT_EQ(t.getInputChar(), QChar(10));
    EXPECT_FALSE(t.inputCharAvailable());

    // Keys without a printable character add nothing; Backspace edits only the open line.
    for (int key : {int(Qt::Key_Left), int(Qt::Key_F1), int(Qt::Key_Tab), int(Qt::Key_Delete), int(Qt::Key_Shift)})
        press(&t, key, key == Qt::Key_Tab ? QStringLiteral("\t") : QString());
    press(&t, Qt::Key_unknown, QStringLiteral("\u00e9"));
    EXPECT_EQ(t.inputQueue(), QStringList{""});
    type(&t, "xy\n");
    press(&t, Qt::Key_Backspace);
    EXPECT_EQ(t.inputQueue(), (QStringList{"xy", ""}));
    type(&t, "zw");
    press(&t, Qt::Key_Backspace);
    EXPECT_EQ(t.inputQueue(), (QStringList{"xy", "z"}));
    EXPECT_EQ(t.text(t.lines() - 1), "z");
    EXPECT_EQ(t.text(t.lines() - 2), "xy");
}

TEST(Terminal, PastedTextQueuesCompleteLinesAndTheRest)
{
    TargetIOServerTerminal t;
    t.input(QStringLiteral("one\ntwo"));
    EXPECT_EQ(t.inputQueue(), (QStringList{"one", "two"}));
    EXPECT_EQ(t.text(), "one\ntwo");
}

// Output arriving while a line is typed goes above the pending input, which stays at the end.
TEST(Terminal, OutputGoesAbovePendingInput)
{
    const struct {
        const char *typed;
        const char *output;
        const char *shown;
    } cases[] = {
        {"", "hello\n", "hello\n"},
        {"ab", "out\n", "out\nab"},
        {"ab\ncd", "x\ny\n", "x\ny\nab\ncd"},
        {"ab\n", "partial", "partialab\n"},
        {"\n", "o\n", "o\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        TargetIOServerTerminal t;
        t.input(QLatin1String(c.typed));
        t.addOutput(QLatin1String(c.output));
        EXPECT_EQ(t.text(), QLatin1String(c.shown));
    }
    // Output after earlier output continues its line; the input is still pending.
    TargetIOServerTerminal t;
    t.addOutput("prompt> ");
    t.input(QStringLiteral("12"));
    t.addOutput("\nmore\n");
    EXPECT_EQ(t.text(), "prompt> \nmore\n12");
    EXPECT_EQ(t.inputQueue(), QStringList{"12"});
    t.clear();
    EXPECT_EQ(t.inputQueue(), QStringList{""});
    EXPECT_EQ(t.text(), "");
}

TEST(Terminal, SystemColoursReplaceAnsiBlackAndWhite)
{
    TargetIOServerTerminal t;
    t.resize(300, 120);
    QPalette palette = t.palette();
    palette.setColor(QPalette::Base, QColor(250, 240, 200));
    palette.setColor(QPalette::Text, QColor(20, 40, 120));
    t.setPalette(palette);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        t.colorSetting()->setValue(on);
        t.settingChanged();
        const QColor black = on ? palette.color(QPalette::Base) : QColor(Qt::black);
        const QColor white = on ? palette.color(QPalette::Text) : QColor(Qt::white);
        EXPECT_EQ(t.paletteColor(0, false), black);
        EXPECT_EQ(t.paletteColor(7, true), white);
        t.clear();
        t.addOutput(QStringLiteral("\x1b[40m      \x1b[0m\n"));
        QImage image(t.size(), QImage::Format_ARGB32);
        t.render(&image);
        // The middle of the second cell of the first line: a blank on ANSI black.
        const QPoint p(t.characterWidth() * 3 / 2 + t.contentsRect().left(), t.lineSpacing() / 2 + t.contentsRect().top());
        EXPECT_EQ(QColor(image.pixel(p)), black) << QColor(image.pixel(p)).name().toStdString();
    }
}

// Carriage return, backspace and bell as a terminal shows them: progress lines overwrite one
// another, a backspace moves back one character (over attribute changes), a bell shows nothing;
// typed input still follows the output.
TEST(Terminal, CarriageReturnBackspaceAndBellActAsOnATerminal)
{
    const struct {
        std::vector<const char *> outputs;
        const char *typed;
        const char *shown;
    } cases[] = {
        {{"10%\r", "20%\r", "100%\n"}, "", "100%\n"},
        {{"abcdef\rXY"}, "", "XYcdef"},
        {{"Loading... \r", "Done        \n"}, "", "Done        \n"},
        {{"ab\bc"}, "", "ac"},
        {{"abc\b\b\bxyz!"}, "", "xyz!"},
        {{"\b\bok"}, "", "ok"},
        {{"\x1b[31mred\x1b[0m\b\bXY"}, "", "\x1b[31mrXY\x1b[0m"},
        {{"ding\a dong\a\n"}, "", "ding dong\n"},
        {{"one\r\ntwo\n"}, "", "one\ntwo\n"},
        {{"50%\r", "60%\r"}, "ab", "60%ab"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        TargetIOServerTerminal t;
        t.input(QLatin1String(c.typed));
        for (const char *output : c.outputs)
            t.addOutput(QLatin1String(output));
        EXPECT_EQ(t.text(), QLatin1String(c.shown));
    }
}

TEST(Terminal, DockWindowPlaceAndRender)
{
    TargetIOServerWindow window("&Debug Terminal", QPixmap(), "DebugTerminalWindow", nullptr, "DebugTerminalWindow");
    EXPECT_EQ(window.dockSite("Debug"), "*DockBottom");
    EXPECT_EQ(window.dockSite("Edit"), "DockBottom");
    EXPECT_EQ(window.focusProxy(), window.terminal());
    window.resize(480, 200);
    window.show();
    window.terminal()->addOutput("Hello from the target\n\x1b[31mred\x1b[0m and \x1b[1mbold\x1b[0m\nEnter a number: ");
    window.terminal()->input(QStringLiteral("42"));
    QApplication::processEvents();
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/target/gui/renders");
    QDir().mkpath(dir);
    QImage image(window.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    window.render(&image);
    EXPECT_TRUE(image.save(dir + "/debug-terminal.png"));
}

} // namespace
