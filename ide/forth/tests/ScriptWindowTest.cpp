// The script console window and its ECMAScript console: answers to typed lines, the context kept
// from line to line and dropped on a new target (also while a line runs), "Stop" from the event
// loop, lines of the script corpus against node evaluating the same lines, the page selector,
// and pictures of the window.
#include "ide/forth/ScriptWindow.h"

#include "ide/forth/FSConsole.h"
#include "ide/forth/ScriptConsoleServices.h"
#include "script/tests/PrintFunction.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/tests/RenderSupport.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

class TestServices : public ScriptConsoleServices
{
public:
    TestServices() { setScriptConsoleServices(this); }
    ~TestServices() override { setScriptConsoleServices(nullptr); }
    void installScriptObjects(ESContext *context, std::vector<std::unique_ptr<ESClass>> &classes) override
    {
        ++contexts;
        auto print = std::make_unique<PrintFunction>([this](const QString &line) { printed << line; });
        print->install(context);
        classes.push_back(std::move(print));
    }
    int contexts = 0;
    QStringList printed;
};

// The text the console appended for a line: what follows the typed line, up to the next prompt.
QString enter(JavaScriptConsole &console, const QString &line)
{
    const int before = console.lines();
    QTest::keyClicks(&console, line);
    QTest::keyClick(&console, Qt::Key_Return);
    QStringList answer;
    for (int i = before; i < console.lines() - 1; ++i)
        answer << console.text(i);
    return answer.join(QLatin1Char('\n'));
}

// Tab in a console beside another input completes the word and keeps the keyboard in the
// console: the keys typed next still go to the console, none to its neighbour.
TEST(Consoles, TabCompletesAndKeepsTheFocusBesideOtherInputs)
{
    TestServices services;
    struct Case {
        const char *name;
        std::function<ConsoleWidget *(QWidget *)> make;
        QString typed;
        QString completed;
    };
    const Case cases[] = {
        {"JavaScript", [](QWidget *parent) { return new JavaScriptConsole(parent); }, QStringLiteral("Math.fl"),
         QStringLiteral("Math.floor ")},
        {"JavaScript, a global", [](QWidget *parent) { return new JavaScriptConsole(parent); }, QStringLiteral("1 + parseI"),
         QStringLiteral("1 + parseInt ")},
        {"Forth", [](QWidget *parent) { return new FSConsole(parent); }, QStringLiteral("1 DEBUGG"),
         QStringLiteral("1 DEBUGGING? ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        ConsoleWidget *console = c.make(&window);
        auto *after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(console);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        console->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(console->hasFocus());
        QTest::keyClicks(console, c.typed);
        QTest::keyClick(console, Qt::Key_Tab);
        EXPECT_EQ(console->inputString(), c.completed);
        EXPECT_TRUE(console->hasFocus()) << "Tab moved the focus out of the console";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(console->hasFocus()) << "Shift+Tab moved the focus out of the console";
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        EXPECT_EQ(console->inputString(), c.completed + QStringLiteral("x"));
        EXPECT_TRUE(before->text().isEmpty() && after->text().isEmpty());
    }
}

TEST(JavaScriptConsole, AnswersShowTheValueTheErrorMessageOrNothing)
{
    TestServices services;
    JavaScriptConsole console;
    struct Case {
        QString line;
        QString answer;
    };
    const Case cases[] = {
        {QStringLiteral("1+2"), QStringLiteral("3")},
        {QStringLiteral("var v = 4"), QString()},
        {QStringLiteral("v * 10"), QStringLiteral("40")},
        {QStringLiteral("throw new Error('broken')"), QStringLiteral("broken")},
        {QStringLiteral("throw new TypeError('kind')"), QStringLiteral("kind")},
        {QStringLiteral("throw 5"), QStringLiteral("Uncaught exception: 5")},
        {QStringLiteral("throw 'text'"), QStringLiteral("Uncaught exception: text")},
        {QStringLiteral("({ toString: function () { throw 'inner'; } })"), QStringLiteral("Uncaught exception: inner")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(enter(console, c.line), c.answer);
        EXPECT_EQ(console.text(console.lines() - 1), QStringLiteral(">"));
    }
    EXPECT_EQ(services.contexts, 1) << "one context for all lines";

    // A new target: the next line runs in a fresh context without the earlier variables.
    console.deleteContext();
    EXPECT_EQ(enter(console, QStringLiteral("typeof v")), QStringLiteral("undefined"));
    EXPECT_EQ(services.contexts, 2);
}

TEST(JavaScriptConsole, ContextDroppedWhileALineRunsGoesWhenTheLineEnds)
{
    TestServices services;
    JavaScriptConsole console;
    enter(console, QStringLiteral("var kept = 1"));
    bool stopOffered = false;
    QTimer::singleShot(30, &console, [&] {
        // What connecting a target does in the middle of a script: the line goes on safely.
        console.deleteContext();
        ASSERT_TRUE(console.context());
        std::unique_ptr<OmbrelPopupMenu> menu(console.buildContextMenu());
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String("Stop")) {
                stopOffered = true;
                a->trigger();
            }
    });
    const QString answer = enter(console, QStringLiteral("var n = 0; while (true) { n = n + kept; } n"));
    EXPECT_TRUE(stopOffered);
    EXPECT_EQ(console.context(), nullptr) << "dropped once the line ended";
    EXPECT_EQ(enter(console, QStringLiteral("typeof kept")), QStringLiteral("undefined"));
    std::unique_ptr<OmbrelPopupMenu> idle(console.buildContextMenu());
    for (QAction *a : idle->actions())
        EXPECT_NE(a->text(), QStringLiteral("Stop"));
}

// Lines of the script corpus, each evaluated on its own in one context, here and in node: the
// same value, the same printed lines, no answer for undefined, the same message for an error the
// script throws itself. Errors the engines raise only have to be errors on both sides (their
// wording differs).
TEST(JavaScriptConsole, CorpusLinesAnswerAsNodeDoes)
{
    const QString corpus = QStringLiteral(DRAVO_SOURCE_DIR "/script/tests/data/corpus/");
    const QStringList files{dravo::test::dataPath(QStringLiteral("console-lines.js")), corpus + QStringLiteral("operators.js"),
                            corpus + QStringLiteral("globals.js")};
    int compared = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const dravo::test::ToolResult node = dravo::test::runTool(
            QStringLiteral("node"), {dravo::test::dataPath(QStringLiteral("console-driver.js")), file});
        ASSERT_EQ(node.exitCode, 0) << node.err.toStdString();
        const QJsonArray records = QJsonDocument::fromJson(node.out).array();
        const QStringList lines = QString::fromLatin1(dravo::test::readFile(file)).split(QLatin1Char('\n'));
        ASSERT_EQ(records.size(), lines.size());
        TestServices services;
        JavaScriptConsole console;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject r = records.at(i).toObject();
            const QString kind = r.value(QStringLiteral("kind")).toString();
            if (kind == QLatin1String("skip"))
                continue;
            SCOPED_TRACE(QStringLiteral("line %1: %2").arg(i + 1).arg(lines[i]).toStdString());
            services.printed.clear();
            const QString line = QString(lines[i]).replace(QLatin1Char('\t'), QLatin1Char(' '));
            const QString answer = enter(console, line);
            QStringList printed;
            for (const QJsonValue &p : r.value(QStringLiteral("printed")).toArray())
                printed << p.toString();
            EXPECT_EQ(services.printed, printed);
            if (kind == QLatin1String("none"))
                EXPECT_EQ(answer, QString());
            else if (kind == QLatin1String("value"))
                EXPECT_EQ(answer, r.value(QStringLiteral("text")).toString());
            else if (r.value(QStringLiteral("thrown")).toBool())
                EXPECT_EQ(answer, r.value(QStringLiteral("text")).toString());
            else
                EXPECT_FALSE(answer.isEmpty());
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// A name nothing defines reads as undefined in this engine (every mentioned name becomes a
// global): the console reports it with node's reason ("x is not defined") where node raises a
// ReferenceError, and keeps quiet where node does (typeof, declared names, strings, parameters).
TEST(JavaScriptConsole, NamesNothingDefinesAreReported)
{
    struct Case {
        const char *line;
        const char *answer;
    };
    const Case cases[] = {
        {"nosuchname", "line 1: nosuchname is not defined"},
        {"nosuchname", "line 1: nosuchname is not defined"},
        {"words-unknown-xyz", "line 1: words is not defined"},
        {"1 + missing", "line 1: missing is not defined"},
        {"typeof other", "undefined"},
        {"var declared; declared", ""},
        {"declared", ""},
        {"assigned = 3", "3"},
        {"assigned - 1", "2"},
        {"'nosuchname'", "nosuchname"},
        {"function f(p, q) { return q; } f(1)", ""},
        {"undefined", ""},
        {"Math.floor(2.5)", "2"},
    };
    TestServices services;
    JavaScriptConsole console;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(enter(console, QString::fromLatin1(c.line)), QString::fromLatin1(c.answer));
    }
}

TEST(ScriptWindow, PagesAreChosenInTheToolBarAndTakeTheFocus)
{
    TestServices services;
    ScriptWindow window(QStringLiteral("&Script Console"), QPixmap(), QStringLiteral("$ide_script_console_window"),
                        nullptr, QStringLiteral("ScriptWindow"));
    auto *forth = new FSConsole(&window);
    window.addWidget(QStringLiteral("Razaz&Orodoz"), forth);
    EXPECT_EQ(javaScriptConsole, window.javaScriptConsole());
    EXPECT_EQ(window.dockSite(QStringLiteral("Standard")), QStringLiteral("DockBottom"));
    ASSERT_EQ(window.pageCombo()->count(), 2);
    EXPECT_EQ(window.pageCombo()->itemText(0), QStringLiteral("JavaScript"));
    EXPECT_EQ(window.pageCombo()->itemText(1), QStringLiteral("RazazOrodoz"));
    EXPECT_EQ(window.pageCombo()->objectName(), QStringLiteral("script-combo:flat"));
    EXPECT_EQ(window.pageCombo()->minimumWidth(), 150);
    EXPECT_EQ(window.pages()->currentWidget(), window.javaScriptConsole());
    EXPECT_EQ(ScriptWindow::removeAmpersands(QStringLiteral("&a&&b&")), QStringLiteral("ab"));

    window.resize(520, 220);
    window.show();
    QApplication::processEvents();
    emit window.pageCombo()->activated(1);
    EXPECT_EQ(window.pages()->currentWidget(), forth);
    EXPECT_EQ(window.pageCombo()->currentIndex(), 1);

    QTest::keyClicks(forth, QStringLiteral(": HI .\" hello\" ; HI"));
    QTest::keyClick(forth, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dravo::test::saveRender(&window, QStringLiteral("script-window-forth")));
    emit window.pageCombo()->activated(0);
    QTest::keyClicks(window.javaScriptConsole(), QStringLiteral("[1, 2, 3].join('+')"));
    QTest::keyClick(window.javaScriptConsole(), Qt::Key_Return);
    QTest::keyClicks(window.javaScriptConsole(), QStringLiteral("throw new Error('no target')"));
    QTest::keyClick(window.javaScriptConsole(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dravo::test::saveRender(&window, QStringLiteral("script-window-javascript")));
    window.close();
}

} // namespace
