// The find user interface offscreen: the Find/Replace dialog's rules, the incremental find bar
// (counts against an overlapping case-insensitive count by Python, positions by grep), the
// narrowing chooser and the method chooser; regular-expression find through the dialog compared
// with perl; and every window painted to PNG (build directory, ide/langs/find-*.png) with the
// badge colours probed.
#include "ide/editor/CodeEdit.h"
#include "ide/langs/MethodMatcher.h"
#include "ide/langs/gui/ChoiceNarrowingWidget.h"
#include "ide/langs/gui/CodeEditFindDialog.h"
#include "ide/langs/gui/CodeEditFindIncrementalDialog.h"
#include "ide/langs/gui/CodeEditFindMethodDialog.h"
#include "ide/langs/gui/CodeEditFindService.h"
#include "ide/langs/gui/FindHistoryComboBox.h"
#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using dravo::test::runTool;

namespace {

// A settings store of its own for each test.
struct Environment
{
    // The members are built before this body runs, so the settings object already exists; its user
    // data directory is set before createEntries() is called. Saving is switched off, so values
    // set by a test stay in memory.
    Environment()
    {
        setRootUserDataDir(root.path());
        environment = &settings;
        settings.createEntries();
        settings.setSaveSettings(false);
    }
    // The global pointer is cleared before the members are destroyed, so it never points at a dead
    // settings object. Members go in reverse order: the settings first, then the temporary
    // directory.
    ~Environment() { environment = nullptr; }
    QTemporaryDir root;
    EnvironmentSettings settings;
};

// Owns a shown, parentless CodeEdit for the length of a test. Tests declare it after Environment
// and before any dialog that works on it, so on leaving the scope the dialogs go first, then the
// edit, then the settings.
struct Editor
{
    explicit Editor(const QString &text, QSize size = QSize(520, 260))
    {
        // Nothing here writes a file at this path; the text comes from setText() below.
        edit = new CodeEdit(nullptr, Path(QStringLiteral("/tmp/find-sample.c")));
        // A text with n newlines gives n + 1 lines, so a closing newline would add an empty last
        // line. The sample texts therefore have none.
        edit->setText(text.split(QLatin1Char('\n')));
        edit->resize(size);
        edit->show();
    }
    ~Editor() { delete edit; }
    CodeEdit *edit;
};

// Selects from a to b and leaves the caret at b. Lines and columns count from zero and b is
// exclusive: {1, 1} to {1, 5} in "gamma delta" selects "amma".
void select(CodeEdit *e, CodeBufferPosition a, CodeBufferPosition b)
{
    e->setAnchor(0, a);
    e->setAnchor(1, b);
    e->setCaret(b, false);
}

// Gives the full path for a picture and creates the directory if it is not there yet.
QString outPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(DRAVO_BINARY_DIR "/ide/langs"));
    // At another scale the pictures get a suffix of their own, so both sets stay.
    QString file = name;
    // The suffix goes in front of the extension: with "-2x" set, "find-dialog.png" becomes
    // "find-dialog-2x.png". An unset variable gives an empty string and leaves the name as it is.
    // The name has to contain a dot.
    file.insert(file.lastIndexOf(QLatin1Char('.')), qEnvironmentVariable("DRAVO_PICTURE_SUFFIX"));
    return QStringLiteral(DRAVO_BINARY_DIR "/ide/langs/") + file;
}

// Fits the widget to its size hint, lets pending layout and paint events run, then grabs it;
// without the event pass the picture could show the old layout. The image is returned so that a
// test can probe its pixels as well.
QImage shot(QWidget *w, const QString &name)
{
    w->adjustSize();
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    image.save(outPath(name));
    return image;
}

// Compares channel by channel, limit included: with tolerance 24, red 200 and 224 are near, 200
// and 225 are not. Alpha is ignored.
bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Counts the pixels of the area that are near the colour. The area is first clipped to the image,
// so pixel() is never asked for a point outside; an area wholly outside gives 0.
int countNear(const QImage &image, QRect area, QColor c, int tolerance)
{
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += near(QColor(image.pixel(x, y)), c, tolerance);
    return n;
}

// Holds "ab" six times when case is ignored: at {0, 4}, {0, 15}, {3, 4}, {3, 6}, {3, 9} and {5,
// 13}. The incremental find tests rely on this number and order, so a change here changes their "n
// of 6" texts.
const char *const sampleText = "int ab = 1; // AB\nvoid f(void)\n{\n    abab(ab);\n}\nstatic char xaBc;";

} // namespace

// ---------------------------------------------------------------------------------------------
// Find/Replace dialog

TEST(FindDialog, ButtonsCaptionAndPrefill)
{
    Environment env;
    Editor ed(QStringLiteral("alpha beta\ngamma delta\nepsilon\nzeta\neta theta\niota\nkappa\nlambda"));
    struct Row
    {
        // Shown by SCOPED_TRACE, so a failure inside the loop tells which row it belongs to.
        const char *name;
        bool replace;
        int selection; // 0 none (caret in a word), 1 one line, 2 lines 3 to 7, 3 caret in blanks
        bool readOnly;
        const char *caption;
        const char *prefill; // null: the history's head stays
        // Whether the dialog has the "in selection" box at all: expected only for Replace with a
        // selection over several lines.
        bool inSelectionBox;
    } rows[] = {
        {"find, caret in a word", false, 0, false, "Find", "beta", false},
        {"find, one-line selection", false, 1, false, "Find", "amma", false},
        {"find, selection over lines", false, 2, false, "Find", nullptr, false},
        {"find, caret in blanks", false, 3, false, "Find", nullptr, false},
        {"replace, one-line selection", true, 1, false, "Replace", "amma", false},
        {"replace, selection over lines", true, 2, false, "Replace in Selection", nullptr, true},
        {"replace, locked", true, 0, true, "Replace", "beta", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CodeEdit *e = ed.edit;
        // Each row starts from fresh text. Here "eta  theta" has two blanks, so the caret at {4,
        // 4} stands between blanks; with a single blank it would touch the start of "theta" and
        // count as being at a word.
        e->setText(QStringLiteral("alpha beta\ngamma delta\nepsilon\nzeta\neta  theta\niota\nkappa\nlambda").split('\n'));
        // The state lasts until the next row sets its own, so a row's setText() runs under the
        // state of the row before. The one locked row stands last.
        e->setModState(r.readOnly ? Edit::Locked : Edit::Writable, true);
        e->deselect();
        if (r.selection == 0)
            e->setCaret({0, 7}, false);
        else if (r.selection == 1)
            select(e, {1, 1}, {1, 5});
        else if (r.selection == 2)
            select(e, {2, 0}, {6, 3});
        else
            e->setCaret({4, 4}, false);
        // Puts a known string at the head of the history, which is what the find field must show
        // when the editor offers no text to prefill.
        env.settings.textEditorFindHistory->setValue(QStringList{QStringLiteral("previous")});
        // Built only now, since caption, prefill and the selection box are checked straight after
        // construction: selection, lock state and history have to be in place before.
        CodeEditFindDialog d(e, r.replace, e, "find-dialog", true);
        EXPECT_EQ(d.windowTitle(), QString::fromLatin1(r.caption));
        EXPECT_EQ(d.findString(), r.prefill ? QString::fromLatin1(r.prefill) : QStringLiteral("previous"));
        EXPECT_EQ(d.inSelectionBox() != nullptr, r.inSelectionBox);
        EXPECT_EQ(d.replaceButton() != nullptr, r.replace);
        EXPECT_EQ(d.markAllButton() != nullptr, !r.replace);

        // Empty text: everything off; a typed character switches on what the state allows.
        d.findCombo()->setEditText(QString());
        // The list holds null for buttons this form of the dialog lacks, Replace and Replace All
        // in Find, Mark All in Replace, hence the test before each use.
        for (QPushButton *b : {d.findNextButton(), d.findPrevButton(), d.replaceButton(), d.replaceAllButton(), d.markAllButton()})
            if (b)
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        d.findCombo()->setEditText(QStringLiteral("a"));
        const bool editable = !r.readOnly;
        const bool inSel = d.useSelection();
        // While the search is limited to the selection, stepping and single replacing are off and
        // only Replace All remains.
        EXPECT_EQ(d.findNextButton()->isEnabled(), !inSel);
        EXPECT_EQ(d.findPrevButton()->isEnabled(), !inSel);
        if (d.replaceButton())
            EXPECT_EQ(d.replaceButton()->isEnabled(), editable && !inSel);
        // Replace All depends on the lock alone, not on the selection: in the locked row it stays
        // off although Find Next is on.
        if (d.replaceAllButton())
            EXPECT_EQ(d.replaceAllButton()->isEnabled(), editable);
        if (d.markAllButton())
            EXPECT_TRUE(d.markAllButton()->isEnabled());
        // Enter must trigger Replace All here, because Find Next is disabled. Clearing the box has
        // to bring the other buttons back at once, with no new typing in the find field.
        if (inSel) {
            EXPECT_TRUE(d.replaceAllButton()->isDefault());
            d.inSelectionBox()->setChecked(false);
            EXPECT_TRUE(d.findNextButton()->isEnabled());
            EXPECT_TRUE(d.replaceButton()->isEnabled());
        } else {
            EXPECT_TRUE(d.findNextButton()->isDefault());
        }
    }
}

// Reads the history and the shared find settings from inside the signal handlers. Looking only
// after click() had returned would not show whether they were written before the signal or after
// it.
TEST(FindDialog, StringsReachHistoryBeforeTheEditorActs)
{
    Environment env;
    Editor ed(QString::fromLatin1(sampleText));
    CodeEditFindDialog d(ed.edit, false, ed.edit, "find-dialog", true);
    QStringList seenHistory;
    QString seenFind;
    auto look = [&] {
        seenHistory = env.settings.textEditorFindHistory->toStringList(false);
        seenFind = CodeEditCore::findSettings().findText;
    };
    // A connection to a plain lambda runs directly within the emit, so look() sees the state
    // exactly as a receiver such as the editor would.
    QObject::connect(&d, &CodeEditFindDialog::findNext, look);
    QObject::connect(&d, &CodeEditFindDialog::markAll, look);
    d.findCombo()->setEditText(QStringLiteral("abab"));
    d.findNextButton()->click();
    // Also fails if findNext was never emitted, and keeps first() from being called on an empty
    // list.
    ASSERT_FALSE(seenHistory.isEmpty());
    EXPECT_EQ(seenHistory.first(), QStringLiteral("abab"));
    EXPECT_EQ(seenFind, QStringLiteral("abab"));
    d.findCombo()->setEditText(QStringLiteral("xabc"));
    d.markAllButton()->click();
    EXPECT_EQ(seenHistory.first(), QStringLiteral("xabc"));
    EXPECT_EQ(seenFind, QStringLiteral("xabc"));
    // The newest string comes first and the earlier one is kept behind it.
    EXPECT_EQ(env.settings.textEditorFindHistory->toStringList(false),
              (QStringList{QStringLiteral("xabc"), QStringLiteral("abab")}));
}

TEST(FindDialog, OptionsTitleFollowsThePanel)
{
    Environment env;
    Editor ed(QString::fromLatin1(sampleText));
    CodeEditFindDialog d(ed.edit, false, ed.edit, "find-dialog", true);
    DisclosureWidget *title = d.extension()->titleWidget();
    // With the panel closed and no option set, the text ends in a blank after the colon; with the
    // panel open, it ends at the colon. The ampersand marks the shortcut letter.
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options: "));
    // The title shows that it opens the options: its arrow stays without the pointer over it,
    // and its tool tip says what a click does.
    EXPECT_TRUE(title->showAlways());
    EXPECT_EQ(title->discloseButton()->toolTip(), QStringLiteral("Show Options"));
    env.settings.textEditorFindMatchCase->setValue(true);
    env.settings.textEditorFindUseRegExp->setValue(true);
    // Lets any queued update caused by the two settings run before the title is read.
    QApplication::processEvents();
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options: match case, regexp"));
    EXPECT_TRUE(d.matchCase());
    EXPECT_TRUE(d.useRegExp());
    // With the panel open the check boxes show the options themselves, so the title drops its
    // list; concealing the panel brings the list back.
    title->setConcealed(false);
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options:"));
    EXPECT_EQ(title->discloseButton()->toolTip(), QStringLiteral("Hide Options"));
    title->setConcealed(true);
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options: match case, regexp"));
    // A tick in the panel writes the setting at once.
    title->setConcealed(false);
    // findChildren() returns the boxes in child order, so this relies on the whole-word box being
    // the first check box in the dialog.
    d.findChildren<QCheckBox *>().first()->setChecked(true);
    EXPECT_TRUE(env.settings.textEditorFindMatchWholeWord->toBool());
}

// Next through the dialog with "Regular expression" set visits the matches perl finds, in
// order, and wraps back to the first. The editor's search expressions are non-greedy, so perl is
// given the same expression with its quantifier made lazy.
TEST(FindDialog, RegularExpressionFindAgreesWithPerl)
{
    Environment env;
    QTemporaryDir dir;
    // Holds near misses beside the four matches: "UART3" differs in case and "uart_7" has no digit
    // after "uart". The empty line checks that line numbers stay in step.
    const QString text = QStringLiteral("uart0_init(9600);\nint uart12 = UART3;\nfoo(uart_7, uart88x)\n\nend uart5");
    const QString file = dir.filePath(QStringLiteral("f.txt"));
    dravo::test::writeFile(file, text.toUtf8() + '\n');
    // The perl call below appends one "?" to this string, which makes only the last quantifier
    // lazy. The expression therefore has to end in its only quantifier.
    const QString expression = QStringLiteral("uart[0-9]+");
    // Prints line, start column and end column for each match. Perl counts lines from 1, so 1 is
    // taken off to match the editor. The second line gives "1 4 9": lazily, "uart12" matches as
    // "uart1", columns 4 to 9.
    const auto perl = runTool(QStringLiteral("perl"),
                              {QStringLiteral("-ne"),
                               QStringLiteral("while (/%1?/g) { print $. - 1, \" \", $-[0], \" \", $+[0], \"\\n\" }").arg(expression), file});
    ASSERT_EQ(perl.exitCode, 0) << perl.err.constData();
    QList<QList<int>> expected;
    for (const QByteArray &row : perl.out.split('\n'))
        if (!row.isEmpty()) {
            const QList<QByteArray> v = row.split(' ');
            expected.append({v[0].toInt(), v[1].toInt(), v[2].toInt()});
        }
    // Guards the sample itself: the loop below needs four matches, and the fifth step is the one
    // that wraps.
    ASSERT_EQ(expected.size(), 4);

    // Answers every message box with OK, so that no modal box waits for a click while the test
    // runs.
    OmbrelMessageBox::setHandler([](const OmbrelMessageBox::Request &) { return int(OmbrelDialog::Ok); });
    Editor ed(text);
    ed.edit->setCaret({0, 0}, false);
    env.settings.textEditorFindUseRegExp->setValue(true);
    env.settings.textEditorFindMatchCase->setValue(true);
    installCodeEditFindService();
    QList<QList<int>> visited;
    // The runner is handed the dialog that findDialog() opens and drives it from code. It runs
    // within that call, so visited is filled by the time findDialog() returns.
    CodeEditFindService::setRunner([&](CodeEditFindDialog *d) {
        d->findCombo()->setEditText(expression);
        // Five steps for four matches. The caret starts at {0, 0}, where the first match begins,
        // so the first step has to find the match at the caret and not skip it.
        for (int i = 0; i < 5; ++i) {
            d->findNextButton()->click();
            const CodeEditSelection s = ed.edit->selection();
            visited.append({s.start().line, s.start().column, s.end().column});
        }
    });
    ed.edit->findDialog();
    // These hooks are static and outlive the test, while the runner refers to local variables;
    // they are reset before those variables go.
    CodeEditFindService::setRunner({});
    OmbrelMessageBox::setHandler({});
    CodeEdit::setFindDialogs(nullptr);
    ASSERT_EQ(visited.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(visited[i], expected[i]) << i;
    EXPECT_EQ(visited[4], expected[0]); // wrapped
}

// ---------------------------------------------------------------------------------------------
// Incremental find

namespace {

// Counts occurrences that may overlap, ignoring case. The needle stands in a lookahead, which
// consumes nothing, so the search moves on by one character: "aa" is found twice in "aaa".
// re.escape() makes it count as plain text.
int pythonCount(const QString &file, const QString &needle)
{
    const auto r = runTool(QStringLiteral("python3"),
                           {QStringLiteral("-c"),
                            QStringLiteral("import re,sys;s=open(sys.argv[1]).read();"
                                           "print(len(re.findall('(?=%s)'%re.escape(sys.argv[2]),s,re.I)))"),
                            file, needle});
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns an
    // int. If python3 fails, its empty output gives 0.
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r.out.trimmed().toInt();
}

} // namespace

TEST(IncrementalFind, CountsStatusAndSteps)
{
    Environment env;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.txt"));
    // The file holds the same text as the editor, so that python3 and grep judge what the bar
    // searches.
    dravo::test::writeFile(file, QByteArray(sampleText) + '\n');
    Editor ed(QString::fromLatin1(sampleText));
    ed.edit->setCaret({0, 0}, false);
    CodeEditFindIncrementalDialog bar(ed.edit, nullptr, nullptr, Qt::Widget);
    bar.resize(350, bar.sizeHint().height());
    bar.show();

    // Counts of every typed prefix equal the overlapping, case-insensitive count.
    for (const QString &needle : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("aba"), QStringLiteral("abab")}) {
        // Setting the text searches at once; the count is read with no event loop run in between.
        bar.lineEdit()->setText(needle);
        EXPECT_EQ(bar.matchCount(), pythonCount(file, needle)) << needle.toStdString();
    }
    // Lines holding "ab" as grep sees them, against the lines the steps visit.
    const auto grep = runTool(QStringLiteral("grep"), {QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("-F"),
                                                       QStringLiteral("ab"), file});
    // grep numbers lines from 1, so the set is 1, 4 and 6. The editor's lines count from 0, and
    // one is added before the two are compared.
    QSet<int> grepLines;
    for (const QByteArray &row : grep.out.split('\n'))
        if (!row.isEmpty())
            grepLines.insert(row.left(row.indexOf(':')).toInt());

    bar.lineEdit()->setText(QStringLiteral("ab"));
    const int n = pythonCount(file, QStringLiteral("ab"));
    // The "n of 6" texts below are written out and hold only for this count.
    ASSERT_EQ(n, 6);
    EXPECT_EQ(bar.lineEdit()->status(), QStringLiteral("1 of 6"));
    EXPECT_EQ(ed.edit->selection().start(), (CodeBufferPosition{0, 4}));
    QSet<int> visitedLines{1};
    for (int k = 2; k <= 6; ++k) {
        QTest::keyClick(bar.lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(bar.lineEdit()->status(), QStringLiteral("%1 of 6").arg(k));
        visitedLines.insert(ed.edit->selection().start().line + 1);
    }
    EXPECT_EQ(visitedLines, grepLines);
    QTest::keyClick(bar.lineEdit(), Qt::Key_Tab); // past the last: wraps
    EXPECT_EQ(bar.lineEdit()->status(), QStringLiteral("1 of 6"));
    QTest::keyClick(bar.lineEdit(), Qt::Key_Backtab); // back before the first: wraps to the last
    EXPECT_EQ(bar.lineEdit()->status(), QStringLiteral("6 of 6"));
    // Shift+F3 steps back like Backtab, from the sixth occurrence to the fifth.
    QTest::keyClick(bar.lineEdit(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(bar.lineEdit()->status(), QStringLiteral("5 of 6"));

    // No occurrence: red badge, no highlight, caret back where the search started.
    const CodeBufferPosition start = bar.start();
    bar.lineEdit()->setText(QStringLiteral("zzq"));
    EXPECT_EQ(bar.lineEdit()->status(), QStringLiteral("No match"));
    EXPECT_TRUE(CodeEditCore::highlightFindExpression().pattern().isEmpty());
    EXPECT_FALSE(ed.edit->selecting());
    EXPECT_EQ(ed.edit->caret(), start);
    // Empty: no status, no selection, caret at the start.
    bar.lineEdit()->setText(QString());
    // An empty field is not a failed search: the status is empty, not "No match".
    EXPECT_TRUE(bar.lineEdit()->status().isEmpty());
    EXPECT_FALSE(ed.edit->selecting());
    EXPECT_EQ(ed.edit->caret(), start);
}

TEST(IncrementalFind, PresetTextClosingKeysAndHistory)
{
    Environment env;
    Editor ed(QString::fromLatin1(sampleText));
    select(ed.edit, {3, 4}, {3, 6}); // "ab" of abab
    CodeEditFindIncrementalDialog bar(ed.edit, nullptr, nullptr, Qt::Widget);
    bar.show();
    // Unlike typing, setting the find string leaves the editor's selection alone. The status still
    // gives the place of the selected occurrence: {3, 4} is the third of six.
    bar.setFindString(QStringLiteral("ab"));
    EXPECT_EQ(bar.lineEdit()->selectedText(), QStringLiteral("ab"));
    EXPECT_EQ(bar.lineEdit()->status(), QStringLiteral("3 of 6"));
    EXPECT_EQ(ed.edit->selection().start(), (CodeBufferPosition{3, 4})); // nothing searched yet

    // Before a step Left moves inside the text; after one it closes and keeps the occurrence.
    QTest::keyClick(bar.lineEdit(), Qt::Key_Left);
    EXPECT_TRUE(bar.isVisible());
    QTest::keyClick(bar.lineEdit(), Qt::Key_Tab);
    // Kept to compare after closing: the bar must leave the selection on the occurrence last
    // stepped to.
    const CodeEditSelection found = ed.edit->selection();
    QTest::keyClick(bar.lineEdit(), Qt::Key_Left);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(ed.edit->selection().start(), found.start());
    // Closing stores the text in the history. value(0) gives an empty string for an empty list, so
    // a missing entry fails the comparison instead of stopping the program.
    EXPECT_EQ(env.settings.textEditorFindHistory->toStringList(false).value(0), QStringLiteral("ab"));

    // Escape with an empty text leaves the history alone; Alt tapped alone closes, Alt+X not.
    env.settings.textEditorFindHistory->setValue(QStringList());
    CodeEditFindIncrementalDialog bar2(ed.edit, nullptr, nullptr, Qt::Widget);
    bar2.show();
    QTest::keyClick(bar2.lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(bar2.isVisible());
    EXPECT_TRUE(env.settings.textEditorFindHistory->toStringList(false).isEmpty());
    CodeEditFindIncrementalDialog bar3(ed.edit, nullptr, nullptr, Qt::Widget);
    bar3.show();
    // Alt counts as tapped only if no other key comes between its press and its release. The X in
    // between cancels the tap, so this release must leave the bar open.
    QTest::keyPress(bar3.lineEdit(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(bar3.lineEdit(), Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(bar3.lineEdit(), Qt::Key_Alt);
    EXPECT_TRUE(bar3.isVisible());
    QTest::keyPress(bar3.lineEdit(), Qt::Key_Alt);
    QTest::keyRelease(bar3.lineEdit(), Qt::Key_Alt);
    EXPECT_FALSE(bar3.isVisible());
}

// ---------------------------------------------------------------------------------------------
// Narrowing chooser

namespace {

// Candidates containing the filter, in the order given; records the filters asked for.
class ListMatches : public MatchIterator
{
public:
    // The asked list is borrowed, not owned: it may be null, and otherwise has to outlive this
    // object.
    ListMatches(QStringList items, QStringList *asked) : m_items(std::move(items)), m_asked(asked) {}
    // The test is case-sensitive, and start marks the first occurrence only: "ab" in "xab" gives
    // start 1 and length 2. An empty filter matches every item, with start 0 and length 0.
    QList<MatchData> matches(const QString &filter) override
    {
        if (m_asked)
            m_asked->append(filter);
        QList<MatchData> r;
        for (const QString &s : m_items)
            if (s.contains(filter)) {
                MatchData d;
                d.text = s;
                d.start = int(s.indexOf(filter));
                d.length = int(filter.size());
                r.append(d);
            }
        return r;
    }

private:
    QStringList m_items;
    QStringList *m_asked;
};

} // namespace

TEST(ChoiceNarrowing, FilterRowsCurrentAndKeys)
{
    QStringList asked;
    QStringList many;
    // Pads with zeros to two digits, "item 00" to "item 34", which makes 35 rows, more than the
    // list shows at once.
    for (int i = 0; i < 35; ++i)
        many << QStringLiteral("item %1").arg(i, 2, 10, QLatin1Char('0'));
    many << QStringLiteral("xabc") << QStringLiteral("abc") << QStringLiteral("xab") << QStringLiteral("yab")
         << QStringLiteral("two words") << QStringLiteral("two words");
    ChoiceNarrowingWidget w(new ListMatches(many, &asked), nullptr, nullptr, Qt::Widget, true);
    w.resize(350, 100);
    w.show();
    // Shown until matches have been fetched for the first time.
    EXPECT_EQ(w.lineEdit()->status(), QStringLiteral("Working"));

    // The filter reaches the iterator trimmed, with runs of blanks reduced to one and in lower
    // case, so an iterator can compare it as it stands.
    w.lineEdit()->setText(QStringLiteral("  Two   Words "));
    EXPECT_EQ(asked.last(), QStringLiteral("two words"));
    EXPECT_EQ(w.listBox()->count(), 2); // kept duplicates
    // The argument says whether equal rows are kept: with false the two "two words" rows become
    // one.
    w.refreshMatches(false);
    EXPECT_EQ(w.listBox()->count(), 1);

    w.lineEdit()->setText(QStringLiteral("item"));
    EXPECT_EQ(w.listBox()->count(), 35);
    const int rowHeight = w.listBox()->sizeHintForRow(0);
    // The list grows with its rows up to 20 and then scrolls: 35 rows still give 20 row heights
    // plus one pixel, and the four rows further down give 4 row heights plus one.
    EXPECT_EQ(w.listBox()->height(), 20 * rowHeight + 1);
    const int tall = w.height();

    w.lineEdit()->setText(QStringLiteral("ab"));
    ASSERT_EQ(w.listBox()->count(), 4);
    EXPECT_EQ(w.selectedMatch().text, QStringLiteral("abc")); // the first starting with the filter
    EXPECT_LT(w.height(), tall);
    EXPECT_EQ(w.listBox()->height(), 4 * rowHeight + 1);

    // Narrowing to "yab" first moves the selection away from "abc". For "xa" the rows are "xabc"
    // and "xab", and the first of them is selected.
    w.lineEdit()->setText(QStringLiteral("yab"));
    w.lineEdit()->setText(QStringLiteral("xa"));
    EXPECT_EQ(w.selectedMatch().text, QStringLiteral("xabc")); // none starts with it: the first
    w.lineEdit()->setText(QStringLiteral("ab"));
    w.setSelection(QStringLiteral("yab"));
    EXPECT_EQ(w.listBox()->currentRow(), 3);
    // Tab and Backtab wrap round the ends, row 3 to 0 and back to 3, while Down stops at the last
    // row. The keys go to the line edit, which keeps the focus while the list moves.
    QTest::keyClick(w.lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(w.listBox()->currentRow(), 0);
    QTest::keyClick(w.lineEdit(), Qt::Key_Backtab);
    EXPECT_EQ(w.listBox()->currentRow(), 3);
    QTest::keyClick(w.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(w.listBox()->currentRow(), 3);
    QTest::keyClick(w.lineEdit(), Qt::Key_Up);
    EXPECT_EQ(w.listBox()->currentRow(), 2);

    w.lineEdit()->setText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(w.listBox()->isHidden());
    EXPECT_EQ(w.lineEdit()->status(), QStringLiteral("No match"));
    // The selection is worked out afresh when rows come back: it is "abc" again, not the row
    // chosen with the arrow keys before.
    w.lineEdit()->setText(QStringLiteral("ab"));
    EXPECT_FALSE(w.listBox()->isHidden());
    EXPECT_TRUE(w.lineEdit()->status().isEmpty());
    EXPECT_EQ(w.selectedMatch().text, QStringLiteral("abc"));

    QTest::keyClick(w.lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());

    // Embedded: Escape and Alt close nothing.
    ChoiceNarrowingWidget embedded(new ListMatches(many, nullptr), nullptr, nullptr, Qt::Widget, false);
    embedded.show();
    embedded.refreshMatches(true);
    QTest::keyClick(embedded.lineEdit(), Qt::Key_Escape);
    // A press and release of Alt alone, which closes the incremental find bar, must do nothing in
    // the embedded form.
    QTest::keyClick(embedded.lineEdit(), Qt::Key_Alt);
    EXPECT_TRUE(embedded.isVisible());
    // The default start of -1 differs from a match at the beginning of the text, which is 0.
    EXPECT_EQ(MatchData().start, -1);
}

TEST(FindMethodChooser, PreviewGoAndMissingInclude)
{
    Environment env;
    // Replaces the parser by fixed events, so the test does not depend on how code is scanned. The
    // line numbers count from 0 and have to agree with the editor text below, where the chooser
    // selects the name.
    MethodMatcher::setScanner([](const Path &, MethodMatcherEvents *r) {
        r->preprocessorLine(QStringLiteral("#include \"no-such-board.h\""), 0);
        r->declareObject(1, QStringLiteral("counter"), QStringLiteral("counter"), 1);
        r->declareContainer(2, QStringLiteral("paint"), QStringLiteral("paint"), QStringLiteral("Widget"), 2);
        r->declareObject(1, QStringLiteral("local"), QStringLiteral("local"), 3);
        r->endContainer();
        return true;
    });
    Editor ed(QStringLiteral("#include \"no-such-board.h\"\nstatic int counter;\nvoid Widget::paint()\n{ int local; }"));
    CodeEditFindMethodDialog methods(true, ed.edit, nullptr, nullptr, Qt::Widget);
    methods.show();
    methods.refreshMatches(true);
    EXPECT_EQ(methods.lineEdit()->description(), QStringLiteral("Search Methods"));
    // Only "counter" and "paint" are listed. "local" is declared between declareContainer() and
    // endContainer(), so it belongs to the body of "paint" and is left out.
    ASSERT_EQ(methods.listBox()->count(), 2);
    // Stepping already previews the entry: the editor selects the name and moves its caret there
    // before Return is pressed.
    QTest::keyClick(methods.lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(methods.lineEdit()->status(), QStringLiteral("2 of 2"));
    EXPECT_EQ(ed.edit->getSelectedText(), QStringLiteral("paint"));
    EXPECT_EQ(ed.edit->caret().line, 2);

    QList<Bookmark> went;
    // Records the jump instead of carrying it out, so the test can count jumps and look at their
    // target.
    CodeEditFindMethodDialog::setNavigator([&](const Bookmark &b, const QString &) { went.append(b); });
    QTest::keyClick(methods.lineEdit(), Qt::Key_Tab);
    QTest::keyClick(methods.lineEdit(), Qt::Key_Return);
    ASSERT_EQ(went.size(), 1);
    EXPECT_EQ(went[0].line(), 2);

    QStringList warnings;
    // Joins both texts of the box with a bar, so that one comparison covers the whole warning, and
    // answers OK.
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        warnings << r.text + QLatin1Char('|') + r.informativeText;
        return int(OmbrelDialog::Ok);
    });
    CodeEditFindMethodDialog includes(false, ed.edit, nullptr, nullptr, Qt::Widget);
    includes.show();
    includes.refreshMatches(false);
    EXPECT_EQ(includes.lineEdit()->description(), QStringLiteral("Search Includes"));
    ASSERT_EQ(includes.listBox()->count(), 1);
    QTest::keyClick(includes.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(warnings, QStringList{QStringLiteral(
                            "Can't find include file|Can't find the file 'no-such-board.h' for reading in any directory.")});
    // The count is still 1 from the earlier jump: a missing include gives the warning and no
    // navigation.
    EXPECT_EQ(went.size(), 1);
    // Handler and navigator refer to local lists and the hooks are static, so all three are reset
    // before the test returns.
    OmbrelMessageBox::setHandler({});
    CodeEditFindMethodDialog::setNavigator({});
    MethodMatcher::setScanner({});
}

// ---------------------------------------------------------------------------------------------
// Pictures

TEST(FindRender, EveryWindowToPng)
{
    Environment env;
    Editor ed(QStringLiteral("alpha beta\ngamma delta\nepsilon\nzeta\neta theta"));
    // A selection over several lines is what gives the Replace dialog below its "in selection"
    // form.
    select(ed.edit, {0, 0}, {3, 2});
    {
        CodeEditFindDialog find(ed.edit, false, nullptr, "find-dialog", false);
        find.findCombo()->setEditText(QStringLiteral("delta"));
        find.show();
        shot(&find, QStringLiteral("find-dialog.png"));
        // Opening the options changes the size hint; shot() adjusts the size again, so the second
        // picture shows the whole panel.
        find.extension()->titleWidget()->setConcealed(false);
        shot(&find, QStringLiteral("find-dialog-options.png"));
    }
    {
        CodeEditFindDialog replace(ed.edit, true, nullptr, "find-dialog", false);
        replace.findCombo()->setEditText(QStringLiteral("eta"));
        replace.extension()->titleWidget()->setConcealed(false);
        replace.show();
        shot(&replace, QStringLiteral("replace-in-selection-dialog.png"));
    }
    // Clears the selection used for the dialogs, so that the bar starts its search at the top of
    // the text.
    ed.edit->deselect();
    ed.edit->setCaret({0, 0}, false);
    {
        CodeEditFindIncrementalDialog bar(ed.edit, nullptr, nullptr, Qt::Widget);
        // shot() calls adjustSize(), which would otherwise set the width from the size hint; a
        // fixed width survives it.
        bar.setFixedWidth(350);
        bar.show();
        bar.lineEdit()->setText(QStringLiteral("eta"));
        const QImage found = shot(&bar, QStringLiteral("incremental-find.png"));
        bar.lineEdit()->setText(QStringLiteral("omega"));
        const QImage none = shot(&bar, QStringLiteral("incremental-find-no-match.png"));
        // The red badge: the gradient's own stop colours appear only with "No match".
        const OmbrelLinearGradient red(0xF01);
        ASSERT_FALSE(red.stops().isEmpty());
        const QColor redStop = red.stops().first();
        // Only the right half, where the status badge stands, is probed. The area is worked out
        // from the grabbed image and not from the widget, so it also fits at another scale.
        const QRect right(none.width() / 2, 0, none.width() / 2, none.height());
        EXPECT_GT(countNear(none, right, redStop, 24), 10);
        // The counter-check: with a match the same area has no such pixel, so the red counted
        // above comes from the "No match" badge and not from the bar's normal look.
        EXPECT_EQ(countNear(found, right, redStop, 24), 0);
    }
    {
        MethodMatcher::setScanner([](const Path &, MethodMatcherEvents *r) {
            r->declareObject(1, QStringLiteral("counter"), QStringLiteral("counter"), 1);
            r->fixmeComment(QStringLiteral("FIXME: paint the border"), 3);
            r->declareContainer(2, QStringLiteral("paint"), QStringLiteral("paint"), QStringLiteral("Widget"), 2);
            r->endContainer();
            // An entry with an empty class name, so the picture shows a plain function beside a
            // member of a class.
            r->declareContainer(2, QStringLiteral("uart_init"), QStringLiteral("uart_init"), QString(), 6);
            r->endContainer();
            return true;
        });
        CodeEditFindMethodDialog chooser(true, ed.edit, nullptr, nullptr, Qt::Widget);
        chooser.setFixedWidth(350);
        chooser.show();
        chooser.refreshMatches(true);
        shot(&chooser, QStringLiteral("find-method-chooser.png"));
        chooser.lineEdit()->setText(QStringLiteral("nothing"));
        shot(&chooser, QStringLiteral("find-method-chooser-no-match.png"));
        MethodMatcher::setScanner({});
    }
}

// The chooser inside the editor's menus (includes written twice show once), closed with its
// menu by Escape; Ctrl+F in the find bar closes it and opens the Find dialog instead.
TEST(FindService, MenuFormAndCtrlFFromTheBar)
{
    dravo::test::WarningCapture offscreenPopups; // raise and keyboard grabs are not offered offscreen
    Environment env;
    MethodMatcher::setScanner([](const Path &, MethodMatcherEvents *r) {
        r->preprocessorLine(QStringLiteral("#include \"board.h\""), 0);
        r->preprocessorLine(QStringLiteral("#include \"board.h\""), 4);
        r->preprocessorLine(QStringLiteral("#include <stdio.h>"), 5);
        return true;
    });
    Editor ed(QString::fromLatin1(sampleText));
    QMenu menu;
    CodeEditFindService::fillMenu(&menu, ed.edit, false);
    auto *chooser = menu.findChild<CodeEditFindMethodDialog *>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->listBox()->count(), 2);
    EXPECT_GE(chooser->minimumWidth(), 350);
    CodeEditFindService::fillMenu(&menu, ed.edit, false); // refilled, not added to
    EXPECT_EQ(menu.actions().size(), 1);
    menu.popup(QPoint(0, 0));
    // Looked up again, since refilling the menu replaces its contents and the earlier pointer may
    // no longer be valid.
    chooser = menu.findChild<CodeEditFindMethodDialog *>();
    QTest::keyClick(chooser->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    MethodMatcher::setScanner({});

    CodeEditFindService *service = installCodeEditFindService();
    int runs = 0;
    // Runs while the dialog is open, so openDialog() must return this very dialog. Once it has
    // closed, the same call gives null, as checked at the end.
    CodeEditFindService::setRunner([&](CodeEditFindDialog *d) {
        ++runs;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Find"));
        EXPECT_EQ(service->openDialog(ed.edit), d);
    });
    ed.edit->setCaret({3, 0}, false);
    ed.edit->findIncremental();
    auto *bar = ed.edit->findChild<CodeEditFindIncrementalDialog *>();
    ASSERT_TRUE(bar);
    // Becomes null when the bar is destroyed, which lets the test check for deletion without
    // touching the old pointer.
    QPointer<CodeEditFindIncrementalDialog> guard(bar);
    QTest::keyClick(bar->lineEdit(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    // Deferred deletions are carried out only when their event is delivered. Sending them here
    // destroys the bar now instead of at some later turn of an event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(service->openDialog(ed.edit), nullptr);
    CodeEditFindService::setRunner({});
    CodeEdit::setFindDialogs(nullptr);
}

// Replace All with "Replace in selection" ticked changes the selected lines only, as sed's
// ranged substitution does; unticked it changes the whole text as sed's global one.
TEST(FindDialog, ReplaceAllInSelectionAgreesWithSed)
{
    Environment env;
    QTemporaryDir dir;
    QStringList lines;
    for (int i = 1; i <= 9; ++i)
        lines << QStringLiteral("beta %1 zeta theta").arg(i);
    const QString file = dir.filePath(QStringLiteral("f.txt"));
    dravo::test::writeFile(file, (lines.join('\n') + '\n').toUtf8());
    OmbrelMessageBox::setHandler([](const OmbrelMessageBox::Request &) { return int(OmbrelDialog::Ok); });
    installCodeEditFindService();
    // The selection is the same in both turns, so the box is offered both times; only its tick
    // decides how far the replacement reaches.
    for (const bool inSelection : {true, false}) {
        SCOPED_TRACE(inSelection ? "in selection" : "whole text");
        Editor ed(lines.join('\n'));
        select(ed.edit, {2, 0}, {6, 3}); // lines 3 to 7, into line 7
        // Set anew in each turn because it refers to this turn's editor and flag. The ASSERT
        // inside returns from the lambda only, and the test then goes on to the comparison.
        CodeEditFindService::setRunner([&](CodeEditFindDialog *d) {
            ASSERT_TRUE(d->inSelectionBox());
            d->inSelectionBox()->setChecked(inSelection);
            d->findCombo()->setEditText(QStringLiteral("eta"));
            d->replaceCombo()->setEditText(QStringLiteral("ETA"));
            d->replaceAllButton()->click();
        });
        ed.edit->replace();
        const auto sed = runTool(QStringLiteral("sed"),
                                 {inSelection ? QStringLiteral("3,7s/eta/ETA/g") : QStringLiteral("s/eta/ETA/g"), file});
        ASSERT_EQ(sed.exitCode, 0);
        QByteArray expected = sed.out;
        // sed's output ends in a newline, while the editor's joined lines do not.
        expected.chop(1);
        if (inSelection) {
            // The selection ends at column 3 of line 7: sed's range takes the whole line, the
            // editor the selected part only, so line 7 keeps its text past column 3.
            QList<QByteArray> rows = expected.split('\n');
            // In "beta 7 zeta theta" the first "eta" covers columns 1 to 3, so a selection ending
            // before column 3 cuts it short. No whole match lies inside, and the line stays as it
            // was.
            rows[6] = lines[6].toUtf8();
            expected = rows.join('\n');
        }
        EXPECT_EQ(ed.edit->lines().join('\n').toUtf8(), expected);
    }
    CodeEditFindService::setRunner({});
    OmbrelMessageBox::setHandler({});
    CodeEdit::setFindDialogs(nullptr);
}
