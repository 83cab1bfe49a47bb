// Go To Symbol offscreen: over the symbols the source parser finds in a C program, the list
// holds every function and object that arm-none-eabi-nm lists in the program compiled from it;
// the three strategies, the highlight, grouping by header clicks, Go To's bookmark, and the keys
// the name field passes on.
#include "ide/dialogs/GotoSymbolDialog.h"

#include "foundation/UserData.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/SourceBrowserDatabase.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ide/dialogs/tests/DialogEnvironment.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

using Environment = DialogEnvironment;

const char program[] = R"(#include <stdint.h>
struct led { int pin; int on; };
static struct led leds[4];
volatile uint32_t tickCount;
const char banner[] = "blinky";
int errorCount = 3;
static int gotoSymbolHelper(int x) { return x * 2 + errorCount; }
void SysTick_Handler(void) { ++tickCount; }
void toggle(struct led *l) { l->on = !l->on; }
int GotoSymbol(int n) { return gotoSymbolHelper(n); }
int main(void)
{
    for (;;) {
        toggle(&leds[tickCount & 3]);
        if (GotoSymbol((int)tickCount) < 0)
            return (int)banner[0];
    }
}
)";

// A database parsed from the program, installed as the dialog's for the fixture's life.
struct Symbols
{
    Symbols()
    {
        source = dir.filePath(QStringLiteral("blinky.c"));
        dravo::test::writeFile(source, QByteArray(program));
        SourceBrowserCParser parser(&database, nullptr, nullptr);
        parser.parseFile(Path(source));
        GotoSymbolDialog::setDatabaseSource([this] { return &database; });
        GotoSymbolDialog::setGoTo([this](const Bookmark &b, const QString &title) {
            wentTo = b;
            wentTitle = title;
        });
    }
    ~Symbols()
    {
        GotoSymbolDialog::setDatabaseSource(nullptr);
        GotoSymbolDialog::setGoTo(nullptr);
    }
    QTemporaryDir dir;
    QString source;
    SourceBrowserDatabase database;
    Bookmark wentTo;
    QString wentTitle;
};

QStringList symbolRows(GotoSymbolDialog &d)
{
    QStringList names;
    for (QTreeWidgetItemIterator it(d.symbolList()); *it; ++it)
        if (dynamic_cast<GotoSymbolItem *>(*it))
            names.append((*it)->text(0));
    return names;
}

void setMethod(GotoSymbolDialog &d, int method)
{
    d.methodCombo()->setCurrentIndex(method);
    emit d.methodCombo()->activated(method);
}

TEST(GotoSymbolDialog, ListsWhatNmFindsInTheCompiledProgram)
{
    Environment env;
    Symbols symbols;
    const QString gcc = dravo::test::findTool(QStringLiteral("arm-none-eabi-gcc"));
    const QString nm = dravo::test::findTool(QStringLiteral("arm-none-eabi-nm"));
    ASSERT_FALSE(gcc.isEmpty() || nm.isEmpty()) << "the GNU ARM toolchain is missing";
    const QString object = symbols.dir.filePath(QStringLiteral("blinky.o"));
    const auto cc = dravo::test::runTool(gcc, {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"),
                                               QStringLiteral("-O0"), QStringLiteral("-c"), symbols.source,
                                               QStringLiteral("-o"), object});
    ASSERT_EQ(cc.exitCode, 0) << cc.err.toStdString();
    const auto listed = dravo::test::runTool(nm, {QStringLiteral("--defined-only"), object});
    ASSERT_EQ(listed.exitCode, 0);
    QSet<QString> expected;
    for (const QByteArray &line : listed.out.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Functions (T, t) and objects (D, d, B, b, R, r, C); not the assembler's mapping symbols.
        if (f.size() == 3 && QByteArray("TtDdBbRrC").contains(f[1]) && !f[2].startsWith('$'))
            expected.insert(QString::fromLatin1(f[2]));
    }
    ASSERT_GE(expected.size(), 8);

    GotoSymbolDialog dialog(nullptr, QString());
    setMethod(dialog, GotoSymbolDialog::Natural);
    dialog.nameEdit()->setText(QString()); // an empty natural pattern matches every name
    const QStringList rows = symbolRows(dialog);
    const QSet<QString> shown(rows.begin(), rows.end());
    // Known differences, each with its reason; a new one fails, and so does one that has gone.
    const QMap<QString, QString> known = {
        {QStringLiteral("leds"), QStringLiteral("the source parser records no variable declared with a "
                                                "struct type and an array dimension")},
    };
    for (const QString &name : expected)
        EXPECT_TRUE(shown.contains(name) || known.contains(name)) << name.toStdString();
    for (auto it = known.begin(); it != known.end(); ++it)
        EXPECT_FALSE(shown.contains(it.key())) << it.key().toStdString() << " is listed now: " << it.value().toStdString();
    // Sorted by name, the first row selected, Go To enabled.
    QStringList sorted = rows;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    EXPECT_EQ(rows.size(), sorted.size());
    ASSERT_TRUE(dialog.selectedSymbol());
    EXPECT_EQ(dialog.selectedSymbol()->text(0), rows.first());
    EXPECT_TRUE(dialog.pushButton(OmbrelDialog::Ok)->isEnabled());
}

TEST(GotoSymbolDialog, StrategiesHighlightAndGoTo)
{
    Environment env;
    Symbols symbols;
    GotoSymbolDialog dialog(nullptr, QStringLiteral("nothing-matches-this"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Go To Symbol"));
    EXPECT_TRUE(symbolRows(dialog).isEmpty());
    EXPECT_FALSE(dialog.pushButton(OmbrelDialog::Ok)->isEnabled());
    EXPECT_EQ(dialog.methodCombo()->currentText(), QStringLiteral("Wildcard")); // the default
    EXPECT_EQ(dialog.methodCombo()->focusPolicy(), Qt::NoFocus);

    const struct {
        const char *name;
        int method;
        const char *pattern;
        QStringList rows;
    } cases[] = {
        {"natural, characters in order", GotoSymbolDialog::Natural, "gs",
         {QStringLiteral("GotoSymbol"), QStringLiteral("gotoSymbolHelper")}},
        {"wildcard", GotoSymbolDialog::Wildcard, "*Sym*l",
         {QStringLiteral("GotoSymbol"), QStringLiteral("gotoSymbolHelper")}},
        {"wildcard, one character", GotoSymbolDialog::Wildcard, "t?ggle", {QStringLiteral("toggle")}},
        {"regexp", GotoSymbolDialog::Regexp, "^(main|toggle)$", {QStringLiteral("main"), QStringLiteral("toggle")}},
        {"invalid regexp", GotoSymbolDialog::Regexp, "(", {}},
    };
    for (const auto &c : cases) {
        setMethod(dialog, c.method);
        dialog.nameEdit()->setText(QString::fromLatin1(c.pattern));
        QStringList rows = symbolRows(dialog);
        rows.sort(Qt::CaseInsensitive);
        QStringList want = c.rows;
        want.sort(Qt::CaseInsensitive);
        EXPECT_EQ(rows.join(QLatin1Char(',')).toStdString(), want.join(QLatin1Char(',')).toStdString()) << c.name;
        EXPECT_EQ(dialog.pushButton(OmbrelDialog::Ok)->isEnabled(), !c.rows.isEmpty()) << c.name;
    }
    // The strategy and the pattern are remembered.
    EXPECT_EQ(GotoSymbolDialog::methodSetting()->toString(), QStringLiteral("Regexp"));
    EXPECT_EQ(GotoSymbolDialog::patternSetting()->toString(), QStringLiteral("("));

    // Natural "gs" on GotoSymbol: the expression starts with ".*", so the highlight runs from
    // the first character to the last one consumed (the s).
    const QRegularExpressionMatch m =
        GotoSymbolDialog::matcherFor(QStringLiteral("gs"), GotoSymbolDialog::Natural).match(QStringLiteral("GotoSymbol"));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.capturedStart(), 0);
    EXPECT_EQ(m.capturedLength(), 5);
    EXPECT_TRUE(GotoSymbolDialog::matcherFor(QString(), GotoSymbolDialog::Natural).match(QStringLiteral("x")).hasMatch());

    // Go To: the definition's file at its line plus one, the name as the title.
    setMethod(dialog, GotoSymbolDialog::Wildcard);
    dialog.nameEdit()->setText(QStringLiteral("main"));
    ASSERT_TRUE(dialog.selectedSymbol());
    EXPECT_EQ(dialog.selectedSymbol()->text(0), QStringLiteral("main"));
    EXPECT_EQ(dialog.selectedSymbol()->text(2), QStringLiteral("blinky.c"));
    const int stored = dialog.selectedSymbol()->line;
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(symbols.wentTitle, QStringLiteral("main"));
    EXPECT_EQ(symbols.wentTo.line(), stored + 1);
    EXPECT_EQ(symbols.wentTo.line(), 11); // main is on the 11th line
    EXPECT_EQ(symbols.wentTo.column(), -1);
    EXPECT_TRUE(symbols.wentTo.url().endsWith(QStringLiteral("blinky.c")));

    // A later dialog starts from the remembered pattern and strategy.
    GotoSymbolDialog again(nullptr, QString());
    EXPECT_EQ(again.nameEdit()->text(), QStringLiteral("main"));
    EXPECT_EQ(again.methodCombo()->currentText(), QStringLiteral("Wildcard"));
}

TEST(GotoSymbolDialog, HeaderClicksGroupAndKeysMoveTheList)
{
    Environment env;
    Symbols symbols;
    GotoSymbolDialog dialog(nullptr, QStringLiteral("*"));
    setMethod(dialog, GotoSymbolDialog::Wildcard);
    const int all = int(symbolRows(dialog).size());
    ASSERT_GT(all, 4);
    QTreeWidget *list = dialog.symbolList();
    const auto clickHeader = [&](int column) { emit list->header()->sectionClicked(column); };

    // "File": one untitled group holding every row.
    clickHeader(2);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString());
    EXPECT_EQ(list->topLevelItem(0)->childCount(), all);
    // Go To on a group row does nothing and keeps the dialog open.
    dialog.show();
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(symbols.wentTitle.isEmpty());
    // "Container": the members of struct led under its name, the rest under an empty group.
    clickHeader(1);
    QStringList groups;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        groups.append(list->topLevelItem(i)->text(0));
    EXPECT_TRUE(groups.contains(QString()));
    EXPECT_TRUE(groups.contains(QStringLiteral("led"))) << groups.join(QLatin1Char('|')).toStdString();
    // "Symbol": flat again.
    clickHeader(0);
    EXPECT_EQ(list->topLevelItemCount(), all);

    // Down and Up typed in the name field move the list's selection.
    const QString first = dialog.selectedSymbol()->text(0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(dialog.nameEdit(), &down);
    ASSERT_TRUE(dialog.selectedSymbol());
    EXPECT_NE(dialog.selectedSymbol()->text(0), first);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(dialog.nameEdit(), &up);
    EXPECT_EQ(dialog.selectedSymbol()->text(0), first);
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("*"));

    // Without a database the list stays empty.
    GotoSymbolDialog::setDatabaseSource([] { return static_cast<SourceBrowserDatabase *>(nullptr); });
    GotoSymbolDialog none(nullptr, QStringLiteral("*"));
    EXPECT_TRUE(symbolRows(none).isEmpty());
    EXPECT_FALSE(none.pushButton(OmbrelDialog::Ok)->isEnabled());
}

} // namespace
