// Going to locations: header/source switching on real files, waypoints, messages without a
// place, pages and files, the caret on the identifier a real compiler's diagnostic quotes, and
// the IDE-wide search box.
#include "buildsystem/GCCDiagnosticParser.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/help/HelpView.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

namespace {

// Gives each test a main window over a scratch src directory, plus its own waypoint and favourites
// stores. The fixture owns both stores and hands out only raw pointers to them, so they have to
// outlive whatever reads them. The helpers build paths as src + '/' + name, and current() is
// compared against exactly that form.
class Navigation : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
        src = dir.filePath(QStringLiteral("src"));
        ASSERT_TRUE(QDir().mkpath(src));
        waypoints = std::make_unique<HistoryManager>(QString(), HistoryManager::UrlAndTitleModel,
                                                     HistoryManager::KeepOldRecords);
        favorites = std::make_unique<HistoryManager>(QString(), HistoryManager::UrlAndTitleModel,
                                                     HistoryManager::KeepOldRecords);
        waypointWindow = new HistoryWindow(waypoints.get(), QStringLiteral("Waypoints"), QPixmap(), "WaypointsWindow",
                                           window.get(), "$ide_waypoint_window");
        // The stores are registered by name as plain pointers; ownership stays with the unique_ptr
        // members.
        ide::history::setStore("waypointHistory", waypoints.get());
        ide::history::setWaypointWindow(waypointWindow);
        ide::history::setStore("favoritesHistory", favorites.get());
    }
    void TearDown() override
    {
        // The window goes first: waypointWindow was built on it and holds a raw pointer into the
        // waypoint store, so the stores are freed only afterwards.
        window.reset();
        waypoints.reset();
        favorites.reset();
        MainWindowFixture::TearDown();
    }

    // Returns the full path of the new file. The QFile closes on return, so the text is on disk
    // before a caller opens it. A failed open is reported with EXPECT because a function that
    // returns a value cannot use ASSERT.
    QString write(const QString &name, const QByteArray &text = "int x;\n")
    {
        const QString path = src + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Gives an empty string when there is no editor, so a comparison with a real path fails
    // instead of dereferencing null.
    QString current() const
    {
        CodeEdit *e = window->currentCodeEditor(1);
        return e ? e->filePath().osPathQString() : QString();
    }
    QString status() const { return window->ombrelStatusBar()->currentMessage(); }

    QString src;
    std::unique_ptr<HistoryManager> waypoints;
    std::unique_ptr<HistoryManager> favorites;
    HistoryWindow *waypointWindow = nullptr;
};

TEST_F(Navigation, HeaderAndSourceCounterparts)
{
    struct Case {
        QStringList files;  // made in an empty directory; the first is opened
        const char *expect; // the file then current; null: the cannot-find message
    };
    // The second case has two candidates for main.h, and main.c wins although main.cpp is written
    // first. MAIN.C shows that an upper-case extension still counts as a source. notes.txt has a
    // header of the same base name next to it but gets the message, so the extension of the open
    // file decides too.
    const Case cases[] = {
        {{"main.c", "main.h"}, "main.h"},
        {{"main.h", "main.cpp", "main.c"}, "main.c"},
        {{"start.s", "start.hpp"}, "start.hpp"},
        {{"MAIN.C", "MAIN.h"}, "MAIN.h"},
        {{"notes.txt", "notes.h"}, nullptr},
        {{"lonely.c"}, nullptr},
    };
    for (const Case &c : cases) {
        // Files left from an earlier case could be taken for a counterpart. Removing the tree also
        // removes src itself, so it has to be made again.
        ASSERT_TRUE(QDir(src).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(src));
        for (const QString &f : c.files)
            write(f);
        const QString first = src + QLatin1Char('/') + c.files.first();
        ASSERT_TRUE(window->openTextFile(Path(first), Edit::Writable, QString(), QPixmap())) << first.toStdString();
        // Clears what earlier steps left, so the status checked below can only come from
        // goToHeader().
        window->ombrelStatusBar()->clearMessage();
        window->goToHeader();
        if (c.expect) {
            EXPECT_EQ(current(), src + QLatin1Char('/') + QLatin1String(c.expect)) << first.toStdString();
        } else {
            EXPECT_EQ(current(), first);
            EXPECT_EQ(status(), guiBuilder->message(QStringLiteral("messages.ombrel.cant_find_header.text"))
                                    .arg(c.files.first()));
            // If the message lookup gave an empty text, both sides of the comparison above would
            // be empty and equal; this catches that.
            EXPECT_FALSE(status().isEmpty());
        }
        // A deleted document drops out of the window's list, so the next case starts with none
        // open, and the call after the loop really has no editor.
        for (QWidget *w : window->documentWindows())
            delete w;
    }
    window->goToHeader(); // no editor at all
    EXPECT_EQ(status(), guiBuilder->message(QStringLiteral("messages.ombrel.cant_find_header.text"))
                            .arg(QStringLiteral("the current document")));
}

TEST_F(Navigation, WaypointsCutAndMove)
{
    const QString a = write(QStringLiteral("a.c"), "one\ntwo\nthree\nfour\n");
    const QString b = write(QStringLiteral("b.c"), "alpha\nbeta\n");

    window->waypointBack();
    EXPECT_EQ(status(), QStringLiteral("No previous waypoints"));
    // No editor: no waypoint, but the jump is made.
    window->goToBookmarkWithSnapback(Bookmark(a, 3, 1, QStringLiteral("three")));
    EXPECT_EQ(waypoints->count(), 0);
    EXPECT_EQ(current(), a);
    EXPECT_EQ(window->currentCodeEditor(1)->caret().line, 2);

    window->goToBookmarkWithSnapback(Bookmark(b, 2, 1, QStringLiteral("beta")));
    ASSERT_EQ(waypoints->count(), 1);
    const Bookmark first = waypointWindow->selectedBookmark();
    EXPECT_TRUE(first.pinned());
    // Both sides go through Bookmark, so the same path-to-URL conversion applies to each.
    EXPECT_EQ(first.url(), Bookmark(Path(a)).url());
    EXPECT_EQ(first.line(), 3);
    EXPECT_EQ(current(), b);

    // The editor's position follows as the current, unpinned waypoint (the caret tracking).
    waypointWindow->replaceWaypoint(window->currentCodeEditor(1)->bookmark());
    ASSERT_EQ(waypoints->count(), 2);
    window->waypointBack(); // to a:3
    EXPECT_EQ(current(), a);
    EXPECT_EQ(window->currentCodeEditor(1)->caret().line, 2);
    EXPECT_EQ(waypoints->count(), 2) << "moving back records nothing";
    // The same message was already expected at the start of this test, so a stale one must not
    // satisfy the next check.
    window->ombrelStatusBar()->clearMessage();
    window->waypointBack();
    EXPECT_EQ(status(), QStringLiteral("No previous waypoints"));
    EXPECT_EQ(current(), a);
    window->waypointForward(); // to b:2
    EXPECT_EQ(current(), b);
    EXPECT_EQ(window->currentCodeEditor(1)->caret().line, 1);
    window->waypointForward();
    EXPECT_EQ(status(), QStringLiteral("No more waypoints"));
    // A snap point at the oldest waypoint cuts it and the later ones, then records the position.
    window->waypointBack();
    window->waypointSnapPoint();
    EXPECT_EQ(waypoints->count(), 1);
    EXPECT_TRUE(waypointWindow->selectedBookmark().pinned());
}

TEST_F(Navigation, MessagesPagesAndFiles)
{
    // With no file to go to, the bookmark's title becomes the status text and its level the kind.
    // The line and column given here are ignored, and no document opens.
    window->locateBookmark(Bookmark(QString(), 4, 2, QStringLiteral("just a warning"), Bookmark::Warning));
    EXPECT_EQ(window->ombrelStatusBar()->shownText(), QStringLiteral("just a warning"));
    EXPECT_EQ(window->ombrelStatusBar()->shownKind(), int(OmbrelStatusBar::Warning));
    EXPECT_TRUE(window->documentWindows().isEmpty());

    makeHelpBrowser();
    const QString page = write(QStringLiteral("doc.html"), "<html><body><p>Hello</p>\n<p>there</p></body></html>\n");
    window->locateBookmark(Bookmark(page, 0, 0));
    EXPECT_EQ(window->browserPage(), page);
    EXPECT_TRUE(window->documentWindows().isEmpty()) << "line 0: the page, not its source";
    // The same file with a line number above 0 opens as text in an editor instead of as a page.
    window->locateBookmark(Bookmark(page, 2, 0));
    EXPECT_EQ(current(), page);
}

// Runs the whole path: compile a faulty file, turn each line of the compiler's output into a
// bookmark, then jump to it and compare the caret with the position of the quoted identifier.
TEST_F(Navigation, CaretOnTheIdentifierTheCompilerQuotes)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    dravo::test::WarningCapture platform; // the diagnostic popup asks the offscreen platform to raise it
    const QByteArray source = "void send_byte(int value);\n"
                              "int f(void)\n"
                              "{\n"
                              "    int x = 1\n"
                              "    return x;\n"
                              "}\n"
                              "int g(const char *buffer)\n"
                              "{\n"
                              "    send_byte(buffer);\n"
                              "    return foo;\n"
                              "}\n";
    const QString file = write(QStringLiteral("main.c"), source);
    QProcess gcc;
    gcc.setWorkingDirectory(src);
    // The plain output option leaves out source excerpts and colours, which suits a parser that is
    // fed one line at a time. The object file is discarded.
    gcc.start(QStringLiteral("arm-none-eabi-gcc"),
              {QStringLiteral("-c"), QStringLiteral("-Wall"), QStringLiteral("-fdiagnostics-plain-output"),
               QStringLiteral("main.c"), QStringLiteral("-o"), QStringLiteral("/dev/null")});
    // Only completion is asserted, not the exit code, since the source has errors and the compile
    // is meant to fail.
    ASSERT_TRUE(gcc.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(gcc.readAllStandardError()).split(QLatin1Char('\n'));

    GCCDiagnosticParser parser;
    QList<Bookmark> diagnostics;
    for (const QString &line : lines) {
        // A fresh bookmark for each line keeps fields of an earlier diagnostic from leaking into
        // the next.
        Bookmark b;
        if (!parser.filterOut(src, QStringLiteral("arm-none-eabi-gcc"), line) &&
            parser.parse(src, QStringLiteral("arm-none-eabi-gcc"), line, b, true))
            diagnostics << b;
    }
    const QStringList text = QString::fromLatin1(source).split(QLatin1Char('\n'));
    struct Expect {
        const char *fragment; // of the compiler's message
        const char *identifier;
        int line; // 1-based
    };
    const Expect expects[] = {
        {"before 'return'", "return", 5},
        {"passing argument 1 of 'send_byte'", "send_byte", 9},
        {"'foo' undeclared", "foo", 10},
    };
    for (const Expect &e : expects) {
        // Looks the diagnostic up by its wording, so extra messages or a different order do not
        // matter.
        const auto it = std::find_if(diagnostics.begin(), diagnostics.end(), [&](const Bookmark &b) {
            return b.title().contains(QString::fromLatin1(e.fragment));
        });
        // Has to stop the test here, because the iterator is dereferenced right after.
        ASSERT_NE(it, diagnostics.end()) << "the compiler said no " << e.fragment << ":\n"
                                         << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_GE(int(it->level()), int(Bookmark::Note));
        window->locateBookmark(*it);
        CodeEdit *editor = window->currentCodeEditor(1);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->filePath().osPathQString(), file);
        EXPECT_EQ(editor->caret().line, e.line - 1) << e.fragment;
        EXPECT_EQ(editor->caret().column, int(text.at(e.line - 1).indexOf(QString::fromLatin1(e.identifier))))
            << e.fragment << " reported at column " << it->column();
    }
}

TEST_F(Navigation, SearchBoxSimplifiesAndClears)
{
    const QString file = write(QStringLiteral("a b.c"), "x\n");
    ASSERT_TRUE(window->openTextFile(Path(file), Edit::Writable, QString(), QPixmap()));
    OmbrelComboBox *box = window->searchBox();
    ASSERT_TRUE(box);
    // The outer blanks are dropped and the inner run shrinks to one, giving "a b". The raw text,
    // with three blanks in the middle, does not occur in the file name.
    box->setEditText(QStringLiteral("  a   b "));
    window->searchOmbrel();
    HistoryListView *results = nullptr;
    for (QWidget *w : window->documentWindows())
        if (auto *view = qobject_cast<HistoryListView *>(w))
            results = view;
    ASSERT_TRUE(results);
    EXPECT_EQ(results->objectName(), QStringLiteral("Search"));
    ASSERT_TRUE(results->store());
    EXPECT_EQ(results->store()->count(), 1) << "the editor of 'a b.c' matches 'a b'";
    EXPECT_TRUE(box->currentText().isEmpty());

    // Counted after the first search, so its result view is included; a search for blanks alone
    // must not add another document, yet the box is still emptied.
    const int documents = window->documentWindows().size();
    box->setEditText(QStringLiteral("   "));
    window->searchOmbrel();
    EXPECT_EQ(window->documentWindows().size(), documents) << "nothing searched";
    EXPECT_TRUE(box->currentText().isEmpty());
}

TEST_F(Navigation, FavouritesRecordTheDocument)
{
    const QString file = write(QStringLiteral("fav.c"), "a\nb\n");
    ASSERT_TRUE(window->openTextFile(Path(file), Edit::Writable, QString(), QPixmap()));
    window->currentCodeEditor(1)->setFocus();
    window->addToFavorites();
    // Adding the same document again raises the visit count of its record to 2 instead of making a
    // second record.
    window->addToFavorites();
    ASSERT_EQ(favorites->count(), 1);
    const QList<Bookmark> all = favorites->history(Bookmark::Rating, 10);
    EXPECT_EQ(all.first().url(), Bookmark(Path(file)).url());
    EXPECT_EQ(all.first().visitCount(), 2);
}

} // namespace
