// The quick-open popup over a directory of its own: narrowing by typed text, badges,
// preselection, keys, places and choosing entries; rendered to quick-open.png.
#include "ide/navigation/gui/QuickOpenDialog.h"

#include "foundation/QTxHost.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <ostream>

// Lies in the global namespace, like QString, because googletest finds it by argument-dependent
// lookup. With it a failed comparison prints readable text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Takes the place of the main window and records requests instead of carrying them out: opened
// holds "path state" strings, projectDialogs the place each project dialog was asked for.
class Opener : public NavigationMainWindow
{
public:
    void openFile(const QString &path, int state) override { opened << QStringLiteral("%1 %2").arg(path).arg(state); }
    void runProjectOpenDialog(QWidget *, int place) override { projectDialogs << place; }
    QStringList opened;
    QList<int> projectDialogs;
};

class QuickOpenDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The names mix capitals and small letters to test ordering and matching, Board.h occurs
        // in two folders, and .hidden is there to be left out of the lists.
        for (const char *name : {"src/main.c", "src/Makefile", "src/Board.h", "src/board.c", "src/drivers/uart.c",
                                 "src/drivers/Board.h", "src/.hidden"})
            makeFile(QString::fromLatin1(name));
        setNavigationMainWindow(&opener);
    }
    void TearDown() override { setNavigationMainWindow(nullptr); }
    // Makes the missing folders and an empty file. A failed assertion leaves only this helper, not
    // the test that called it.
    void makeFile(const QString &relative)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Writes the list as shown: "*" before the current row and the badge in brackets after the
    // text, as in "*Board.h [a]". Selection, order and badges can so be checked in one comparison.
    static QStringList rows(const QuickOpenDialog &dialog)
    {
        QStringList out;
        OmbrelListBox *list = dialog.matchList();
        for (int i = 0; i < list->count(); ++i) {
            QString text = list->item(i)->text();
            const QString badge = list->item(i)->data(QuickOpenDialog::BadgeRole).toString();
            if (!badge.isEmpty())
                text += " [" + badge + "]";
            if (i == list->currentRow())
                text = "*" + text;
            out << text;
        }
        return out;
    }
    static void key(QWidget *widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent straight to the widget, so it needs no focus or visible window, and handled before
        // sendEvent returns. sendEvent does not take ownership, so the event may live on the
        // stack.
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(widget, &press);
    }

    QTemporaryDir root;
    Opener opener;
};

TEST_F(QuickOpenDialogTest, TypedTextNarrowsTheListLowerCasedAndSimplified)
{
    QuickOpenDialog dialog(Where(QDir(root.filePath("src"))));
    // The folder comes first, then the files ordered without regard to case, so board.c stands
    // before Board.h and main.c before Makefile. The first row is preselected while nothing is
    // typed.
    EXPECT_EQ(rows(dialog), (QStringList{"*drivers", "board.c", "Board.h", "main.c", "Makefile"}));
    EXPECT_EQ(dialog.searchLine()->description(), QStringLiteral("src"));

    // start is the place of the typed text in the first row's name: "ar" is found at 2 in
    // "board.c" and "in." at 2 in "main.c", so a match need not be at the beginning.
    struct Case { const char *typed; QStringList rows; int start; };
    const Case cases[] = {
        {"  MA   ", {"*main.c", "Makefile"}, 0},
        {"AR", {"*board.c", "Board.h"}, 2}, // no name begins with it: the first row
        // A capital first letter is preselected as well as a small one.
        {"b", {"*board.c", "Board.h"}, 0},
        {"make", {"*Makefile"}, 0},
        {"in.", {"*main.c"}, 2},
    };
    for (const Case &c : cases) {
        dialog.searchLine()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(rows(dialog), c.rows) << c.typed;
        // A row's number is not its entry's number once the list is narrowed; EntryRole leads from
        // the row back to the entry in matches().
        const int entry = dialog.matchList()->item(0)->data(QuickOpenDialog::EntryRole).toInt();
        EXPECT_EQ(dialog.virtualStore().matches().at(entry).start, c.start) << c.typed;
    }
    dialog.searchLine()->setText(QStringLiteral("  Ma ke"));
    // Outer spaces go and letters become small, but the single space inside stays. No name
    // contains "ma ke", so the list is hidden.
    EXPECT_EQ(dialog.currentFilter(), QStringLiteral("ma ke"));
    EXPECT_TRUE(dialog.matchList()->isHidden());
    EXPECT_EQ(dialog.searchLine()->status(), QStringLiteral("No match"));
    // With no rows there is nothing to move to, but the key still clears the "No match" status.
    key(dialog.searchLine(), Qt::Key_Down);
    EXPECT_TRUE(dialog.searchLine()->status().isEmpty());
    key(dialog.searchLine(), Qt::Key_Return); // no rows: nothing
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(QuickOpenDialogTest, NeighboursOfTheSameNameShowTheirFolders)
{
    makeFile("flat/a/Board.h");
    makeFile("flat/b/Board.h");
    makeFile("flat/c/Other.h");
    Opener opener;
    VirtualStore store;
    QuickOpenDialog dialog(Where(QDir(root.filePath("flat"))));
    // A single folder cannot list the same name twice, so the entries are replaced by hand-made
    // ones. The list shows them only after refreshMatches.
    dialog.virtualStore().matches().clear();
    auto add = [&](const char *text, const QString &path) {
        PlaceEntry entry;
        entry.text = text;
        entry.path = path;
        dialog.virtualStore().matches().append(entry);
    };
    add("Board.h", root.filePath("flat/a/Board.h"));
    add("Board.h", root.filePath("flat/b/Board.h"));
    add("Other.h", root.filePath("flat/c/Other.h"));
    // Separated from its namesakes by Other.h. Badges go only to equal names in adjacent rows, so
    // this one gets none although the name occurs three times. No such file was made in that
    // folder, and the row is shown all the same.
    add("Board.h", root.filePath("flat/c/Board.h"));
    dialog.refreshMatches();
    EXPECT_EQ(rows(dialog), (QStringList{"*Board.h [a]", "Board.h [b]", "Other.h", "Board.h"}));
}

// A name that starts with a capital letter is preselected by a filter typed in small letters
// (the filter is lower-cased, so the name is compared lower-cased too).
TEST_F(QuickOpenDialogTest, CapitalisedNamesArePreselected)
{
    QuickOpenDialog dialog(Where(QDir(root.filePath("src"))));
    QList<PlaceEntry> &entries = dialog.virtualStore().matches();
    entries.clear();
    // The order matters: "amain.c" contains "ma" but does not begin with it, so it is the first
    // row and not the selected one. Main.h stands before main.c, so a comparison that respected
    // case would select the wrong row.
    for (const char *name : {"amain.c", "Main.h", "main.c"}) {
        PlaceEntry entry;
        entry.text = QString::fromLatin1(name);
        entry.path = root.filePath(entry.text);
        entries.append(entry);
    }
    dialog.searchLine()->setText(QStringLiteral("Ma"));
    EXPECT_EQ(rows(dialog), (QStringList{"amain.c", "*Main.h", "main.c"}));
}

TEST_F(QuickOpenDialogTest, KeysMoveWrapAndClose)
{
    QuickOpenDialog dialog(Where(QDir(root.filePath("src"))));
    QLineEdit *line = dialog.searchLine();
    const int last = dialog.matchList()->count() - 1;
    struct Case { int key; Qt::KeyboardModifiers modifiers; int from; int to; };
    // Five rows, so last is 4. Tab and Backtab wrap round from either end while Down and Up stop
    // there; between the ends Tab and Down do the same.
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, last, 0},      {Qt::Key_Down, Qt::NoModifier, last, last},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0, last}, {Qt::Key_Up, Qt::NoModifier, 0, 0},
        {Qt::Key_Down, Qt::NoModifier, 1, 2},        {Qt::Key_Tab, Qt::NoModifier, 1, 2},
    };
    for (const Case &c : cases) {
        dialog.matchList()->setCurrentRow(c.from);
        key(line, c.key, c.modifiers);
        EXPECT_EQ(dialog.matchList()->currentRow(), c.to) << c.key << " from " << c.from;
    }
    // Control+Shift+O is typed; Control+O hands over to the project-open dialog.
    dialog.show();
    // The popup was shown just before because the checks on isVisible would mean nothing for a
    // dialog that was never open.
    key(line, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(opener.projectDialogs.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    key(line, Qt::Key_O, Qt::ControlModifier);
    // The place is recorded as an int, so the enumerator is converted for the comparison. The
    // popup must also close as it hands over.
    EXPECT_EQ(opener.projectDialogs, QList<int>{int(Where::SolutionFiles)});
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    key(line, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(QuickOpenDialogTest, ChoosingEntriesAndPlaces)
{
    QuickOpenDialog dialog(Where(QDir(root.filePath("src"))));
    dialog.show();
    // A directory steps in and clears the text; Up leads back.
    dialog.searchLine()->setText(QStringLiteral("driv"));
    // "driv" leaves one row, the drivers folder, which is preselected, so Return acts on it
    // without an arrow key.
    key(dialog.searchLine(), Qt::Key_Return);
    EXPECT_EQ(dialog.virtualStore().front().dir().path(), root.filePath("src/drivers"));
    EXPECT_TRUE(dialog.searchLine()->text().isEmpty());
    EXPECT_EQ(rows(dialog), (QStringList{"*Board.h", "uart.c"}));
    // Stepping in adds to the history: there is a place to go back to and, as this is the newest
    // one, nothing forward.
    EXPECT_TRUE(dialog.back()->isEnabled());
    EXPECT_FALSE(dialog.forward()->isEnabled());
    EXPECT_TRUE(dialog.up()->isEnabled());
    dialog.up()->activate();
    EXPECT_EQ(dialog.virtualStore().front().dir().path(), root.filePath("src"));

    // "~" alone goes home with an empty text; a longer text is a filter.
    dialog.searchLine()->setText(QStringLiteral("~"));
    // The place changes as soon as the text is set, with no Return, and the text is cleared so
    // that it does not filter the new place.
    EXPECT_EQ(dialog.virtualStore().front().place(), Where::Home);
    EXPECT_TRUE(dialog.searchLine()->text().isEmpty());
    dialog.searchLine()->setText(QStringLiteral("$"));
    EXPECT_EQ(dialog.virtualStore().front().place(), Where::Macros);
    EXPECT_FALSE(dialog.up()->isEnabled()); // a collection
    dialog.searchLine()->setText(QStringLiteral("~x"));
    // Still Macros from the "$" before, which shows that "~" followed by more text does not go
    // home.
    EXPECT_EQ(dialog.virtualStore().front().place(), Where::Macros);

    dialog.placeAction(Where::Computer)->activate();
    EXPECT_EQ(dialog.virtualStore().front().place(), Where::Computer);
    // Not every place has an action in the dialog; the result is null for one without, so callers
    // must check it before they use it.
    EXPECT_EQ(dialog.placeAction(Where::Desktop), nullptr);

    // The root directory's Up leads to Computer.
    dialog.virtualStore().forward(QDir(QStringLiteral("/")));
    dialog.up()->activate();
    EXPECT_EQ(dialog.virtualStore().front().place(), Where::Computer);

    // A file closes the popup and is opened; an entry that is gone is ignored.
    dialog.virtualStore().forward(QDir(root.filePath("src")));
    dialog.searchLine()->setText(QStringLiteral("main"));
    // Removed after the list was filled, so the row is still there when Return is pressed. The
    // missing file must be noticed at that moment, with nothing opened and the popup left open.
    QFile::remove(root.filePath("src/main.c"));
    key(dialog.searchLine(), Qt::Key_Return);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    dialog.searchLine()->setText(QStringLiteral("uart"));
    dialog.virtualStore().forward(QDir(root.filePath("src/drivers")));
    dialog.searchLine()->setText(QStringLiteral("uart"));
    key(dialog.searchLine(), Qt::Key_Return);
    // The recorded string is the path followed by the state passed to openFile, here 0.
    EXPECT_EQ(opener.opened, QStringList{root.filePath("src/drivers/uart.c") + " 0"});
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(QuickOpenDialogTest, OpenFilesHasNoToolStrip)
{
    QuickOpenDialog dialog{Where(Where::OpenFiles)};
    // isHidden is true only for a widget that was hidden itself. The dialog is never shown in this
    // test, so isVisible would be false for the strip in either case.
    EXPECT_TRUE(dialog.toolStrip()->isHidden());
    EXPECT_EQ(dialog.searchLine()->description(), QStringLiteral("Open Files"));
}

// The popup over a folder, rendered to quick-open.png (all rows) and quick-open-filtered.png
// (typed "bo", two rows with their ranges) in the build tree.
TEST_F(QuickOpenDialogTest, RendersListAndFilteredList)
{
    QuickOpenDialog dialog(Where(QDir(root.filePath("src"))));
    dialog.resize(320, dialog.height());
    dialog.show();
    dialog.grab().toImage().save(QStringLiteral(DRAVO_BINARY_DIR "/quick-open.png"));
    // Taken with all five rows listed, to show below that the popup shrinks when two remain.
    const int fullHeight = dialog.height();
    dialog.searchLine()->setText(QStringLiteral("bo"));
    const QImage filtered = dialog.grab().toImage();
    filtered.save(QStringLiteral(DRAVO_BINARY_DIR "/quick-open-filtered.png"));
    EXPECT_LT(dialog.height(), fullHeight);
    // The list shows every row: its height is the rows' height plus one.
    const int rowHeight = dialog.matchList()->sizeHintForRow(0);
    // "bo" leaves board.c and Board.h, hence two rows.
    EXPECT_EQ(dialog.matchList()->height(), 2 * rowHeight + 1);
    // The matched range of the second (not current) row paints in the link colour, the rest
    // of its text does not.
    const QColor link = dialog.matchList()->palette().color(QPalette::Link);
    const QImage list = dialog.matchList()->viewport()->grab().toImage();
    const QRect row = dialog.matchList()->visualItemRect(dialog.matchList()->item(1));
    // Counts the pixels close to the link colour between two columns of the second row, x1 not
    // included. Up to 39 steps off per colour channel still counts, since smoothed letter edges
    // are blended with the background.
    auto linkInk = [&](int x0, int x1) {
        int n = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = x0; x < x1; ++x) {
                const QColor c = list.pixelColor(x, y);
                n += std::abs(c.red() - link.red()) < 40 && std::abs(c.green() - link.green()) < 40
                    && std::abs(c.blue() - link.blue()) < 40;
            }
        return n;
    };
    const QFontMetrics metrics(dialog.matchList()->font());
    QFont bold = dialog.matchList()->font();
    bold.setBold(true);
    // The text is taken to begin 24 pixels into the row. The matched part is measured in bold and
    // as "Bo", the way the row's name Board.h spells it, because a plain or small-letter measure
    // would put the end in a different column.
    const int rangeEnd = row.left() + 24 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Bo"));
    EXPECT_GT(linkInk(row.left() + 24, rangeEnd), 5);
    // One column after the range is skipped, as a letter's edge may reach into it.
    EXPECT_EQ(linkInk(rangeEnd + 1, row.right()), 0);
    // Only saved as a picture of the empty result, with no check on its content.
    dialog.searchLine()->setText(QStringLiteral("zzz"));
    dialog.grab().toImage().save(QStringLiteral(DRAVO_BINARY_DIR "/quick-open-nomatch.png"));
}

} // namespace
