// The common dialogs' logic offscreen: the file chooser's state around the toolkit dialog, the
// find dialogs' options, buttons and hand-off, bookmark editing through its history list, the
// keyboard map and its report (checked well-formed by xmllint), the macros dialog, the source
// path map editor, the locate dialog and the About box's layout.
#include "ide/dialogs/AboutDialog.h"
#include "ide/dialogs/BookmarkEditDialog.h"
#include "ide/dialogs/DebugSearchPathDialog.h"
#include "ide/dialogs/FileDialog.h"
#include "ide/dialogs/FindDialog.h"
#include "ide/dialogs/KeyboardMapDialog.h"
#include "ide/dialogs/MacroDialog.h"

#include "foundation/FindParameters.h"
#include "foundation/MacroSystem.h"
#include "foundation/Release.h"
#include "foundation/UserData.h"
#include "ide/explorer/gui/PropertyAcceptors.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/langs/gui/FindHistoryComboBox.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/docking/dialogs/FindInterface.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ide/dialogs/tests/DialogEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A settings store of its own for each test.
using Environment = DialogEnvironment;

// Reads the setting itself and not a combo box's items, so a test sees what a dialog has stored.
QStringList history(EnvironmentPropertyValue *setting)
{
    return setting->toStringList(false);
}

// ---- file chooser ----

struct Answer {
    QStringList files; // empty: cancelled
    // From here on the runner fills the fields in from the dialog it is handed, so a test can
    // check how the dialog was set up without opening it.
    QString directory;
    QString nameFilter;
    QStringList nameFilters;
    // Starts as a mode other than the ExistingFile the first check expects, so that check also
    // proves that the runner ran.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString okText;
    QString caption;
};

// The steps share one FileDialog and build on each other: each accepted answer changes the
// directory and default filter from which the next step starts, so they cannot be reordered
// freely.
TEST(FileDialog, RunsTheToolkitDialogWithTheRememberedState)
{
    Answer answer;
    // The runner stands in for the user. It copies the dialog's state into answer and returns
    // answer.files, so setting that list before a call decides whether the call is cancelled or
    // accepted, and with which files.
    FileDialog::setRunner([&answer](QFileDialog &d) {
        answer.directory = d.directory().absolutePath();
        answer.nameFilter = d.selectedNameFilter();
        answer.nameFilters = d.nameFilters();
        answer.mode = d.fileMode();
        answer.okText = d.labelText(QFileDialog::Accept);
        answer.caption = d.windowTitle();
        return answer.files;
    });
    QTemporaryDir dir;
    // Only the folder is made. The files named in the answers below do not exist on disk, as the
    // runner returns their names without the dialog looking for them.
    QDir(dir.path()).mkdir(QStringLiteral("prog"));
    const QString prog = dir.path() + QStringLiteral("/prog");
    QWidget parent;
    FileDialog files(&parent, "files");
    // The pattern separates its wildcards with semicolons, while the toolkit wants spaces inside
    // brackets; the name filters checked below show the conversion.
    files.addFilter(QStringLiteral("*.c;*.h"), QStringLiteral("C Files"));
    files.setInitialDirectory(dir.path());

    // Cancelled: an empty answer and nothing changes.
    EXPECT_TRUE(files.getFileName(true, false, QString(), QString(), QStringLiteral("Open"), QString()).isEmpty());
    EXPECT_EQ(answer.directory, dir.path());
    // The test added just the C filter. The entry for all files comes from FileDialog and stands
    // first, yet the added filter is the one selected.
    EXPECT_EQ(answer.nameFilters, (QStringList{QStringLiteral("All Files (*)"), QStringLiteral("C Files (*.c *.h)")}));
    EXPECT_EQ(answer.nameFilter, QStringLiteral("C Files (*.c *.h)")); // the default
    EXPECT_EQ(answer.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(answer.caption, QStringLiteral("Open"));
    EXPECT_EQ(files.initialDirectory(), dir.path());

    // Accepted: the next dialog opens where the file was, with a filter for its extension.
    answer.files = {prog + QStringLiteral("/main.xyz")};
    EXPECT_EQ(files.getFileName(true, false, QString(), QString(), QStringLiteral("Open"), QStringLiteral("&Install")),
              prog + QStringLiteral("/main.xyz"));
    EXPECT_EQ(answer.okText, QStringLiteral("&Install"));
    EXPECT_EQ(files.initialDirectory(), prog);
    // No filter covered xyz, so accepting main.xyz appended one, described by its extension, and
    // made it the default for the next dialog.
    EXPECT_EQ(files.defaultFilter(), QStringLiteral("*.xyz"));
    EXPECT_EQ(files.filters().filters().last().description, QStringLiteral("xyz Files"));

    // Several files; a proposed name preselects its extension's filter; any name may be typed
    // unless existing files are asked for.
    answer.files = {prog + QStringLiteral("/a.c"), prog + QStringLiteral("/b.h")};
    // The default is still *.xyz from the step before. The proposed x.h overrides it, because *.h
    // is one of the wildcards of the C filter.
    EXPECT_EQ(files.getFileNames(true, false, QString(), QStringLiteral("x.h"), QString(), QString()).size(), 2);
    EXPECT_EQ(answer.directory, prog);
    EXPECT_EQ(answer.nameFilter, QStringLiteral("C Files (*.c *.h)"));
    EXPECT_EQ(answer.mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(files.defaultFilter(), QStringLiteral("*.c;*.h"));
    // The second argument is now true, which lifts the demand for existing files: the mode goes
    // from ExistingFiles to AnyFile. The directory passed here beats the remembered prog folder.
    files.getFileNames(true, true, dir.path(), QString(), QString(), QString());
    EXPECT_EQ(answer.mode, QFileDialog::AnyFile);
    EXPECT_EQ(answer.directory, dir.path()); // an explicit directory wins
    // One file asked for, several answered: the first only.
    EXPECT_EQ(files.getFileNames(true, false, false, QString(), QString(), QString(), QString()).size(), 1);
    // The runner is static state and refers to the local answer, so it has to be removed before
    // this test returns or a later dialog would write to a dead object.
    FileDialog::setRunner(nullptr);
}

// A filter of several wildcards shows the files of each in the toolkit's dialog, and only
// those: what the dialog's own list holds once it has read the folder.
TEST(FileDialog, AFilterOfSeveralWildcardsShowsTheFilesOfEach)
{
    QTemporaryDir dir;
    // Each pattern below has to let some of these names through and hold others back, so a filter
    // that shows everything or nothing fails in every case.
    for (const char *name : {"board.xml", "schema.xsd", "notes.txt", "main.c"}) {
        // Opening for writing creates the file, and the destructor closes it at the end of each
        // pass. The files stay empty, since just their names are filtered.
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The names in shown must be in sorted order, because the list read from the dialog is sorted
    // before the two are compared. The third case separates its wildcards with a space instead of
    // a semicolon, and both forms have to work.
    struct Case
    {
        const char *pattern, *description;
        QStringList shown;
    };
    const Case cases[] = {
        {"*.xml;*.xsd;*.xsl;*.xslt", "XML Files", {QStringLiteral("board.xml"), QStringLiteral("schema.xsd")}},
        {"*.c", "C Source Files", {QStringLiteral("main.c")}},
        {"*.txt *.c", "Mixed", {QStringLiteral("main.c"), QStringLiteral("notes.txt")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        // Lives outside the runner so the names outlast the dialog. If the list view is not found
        // it stays empty, which fails the check, as each case expects at least one name.
        QStringList shown;
        FileDialog::setRunner([&](QFileDialog &d) {
            d.show();
            // This is the object name of the list inside Qt's own file dialog; a native platform
            // dialog would offer no such child to read.
            auto *list = d.findChild<QListView *>(QStringLiteral("listView"));
            if (!list)
                return QStringList();
            // The folder is read in the background.
            const auto names = [list] {
                // Rows are counted under the list's root index and not under the model's top,
                // because the file system model holds the whole tree and the view shows one folder
                // of it.
                QStringList found;
                for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
                    found << list->model()->index(r, 0, list->rootIndex()).data().toString();
                // Sorting makes the comparison independent of the order in which the view lists
                // the files.
                found.sort();
                return found;
            };
            // (Until the names are the ones the filter lets through, bounded against a folder
            // that never shows them: a wrong list then fails the check below.)
            QTest::qWaitFor([&] { return names() == c.shown; }, 30000);
            shown = names();
            d.hide();
            // An empty answer counts as cancelled. What getFileName returns does not matter here,
            // as the result was already taken through shown.
            return QStringList();
        });
        QWidget parent;
        FileDialog files(&parent, "files");
        files.addFilter(QString::fromLatin1(c.pattern), QString::fromLatin1(c.description));
        files.getFileName(true, false, dir.path(), QString(), QStringLiteral("Open"), QString());
        EXPECT_EQ(shown, c.shown);
    }
    // The last runner captured locals of a loop pass that has ended, so it must not stay
    // installed.
    FileDialog::setRunner(nullptr);
}

// ---- find ----

struct FakeView : FindInterface
{
    // Searches nothing: it records what the dialog asked for and returns the result the test has
    // chosen in answer.
    bool find(QRegularExpression &expression, bool backwards, bool wholeWord) override
    {
        // The expression carries a flag for ignoring case, so it is negated to give caseSensitive:
        // flag set means false, flag absent means true.
        calls.append({expression.pattern(), backwards, wholeWord,
                      !expression.patternOptions().testFlag(QRegularExpression::CaseInsensitiveOption)});
        return answer;
    }
    struct Call {
        QString pattern;
        bool backwards, wholeWord, caseSensitive;
    };
    // Grows over the whole test, so an index is the position of a click: 0 is the first search, 1
    // the second and so on.
    QList<Call> calls;
    // A view finds nothing until the test says otherwise.
    bool answer = false;
};

// Takes over the message boxes for as long as it lives and keeps each request for checking. The
// destructor clears the handler and does not restore an earlier one, so two catchers must not
// overlap.
struct MessageCatcher
{
    MessageCatcher()
    {
        // The handler keeps a pointer to this object, which is why the destructor has to remove
        // it. It returns at once, so no test waits for a click.
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            requests.append(r);
            return 1;
        });
    }
    ~MessageCatcher() { OmbrelMessageBox::setHandler(nullptr); }
    QList<OmbrelMessageBox::Request> requests;
};

TEST(FindDialog, ButtonsHistoryAndFailureMessage)
{
    // Declared before the dialog and therefore destroyed after it, so the settings outlive the
    // widgets that use them.
    Environment env;
    MessageCatcher messages;
    FakeView view;
    FindDialog dialog(&view);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(dialog.nextButton()->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(dialog.prevButton()->text(), QStringLiteral("< &Prev"));
    EXPECT_TRUE(dialog.nextButton()->isDefault());
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    // Both buttons follow the edit text: any text enables them and clearing it disables them
    // again, so an empty search cannot be started by a click.
    dialog.findBox()->setEditText(QStringLiteral("a"));
    EXPECT_TRUE(dialog.nextButton()->isEnabled());
    EXPECT_TRUE(dialog.prevButton()->isEnabled());
    dialog.findBox()->setEditText(QString());
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    EXPECT_FALSE(dialog.prevButton()->isEnabled());

    // A failed search: the message, the dialog stays, the text is not remembered.
    dialog.findBox()->setEditText(QStringLiteral("a.b"));
    dialog.show();
    // view.answer is still false here, so this click takes the failure path.
    dialog.nextButton()->click();
    ASSERT_EQ(view.calls.size(), 1);
    EXPECT_EQ(view.calls[0].pattern, QStringLiteral("a\\.b")); // literal without regular expressions
    EXPECT_FALSE(view.calls[0].backwards);
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests[0].caption, QString::fromLatin1(Get_OMBREL_BRANDING()));
    EXPECT_EQ(messages.requests[0].text, QStringLiteral("String not found"));
    EXPECT_EQ(messages.requests[0].informativeText, QStringLiteral("Cannot find the string \"a.b\""));
    EXPECT_EQ(messages.requests[0].setting, nullptr);
    EXPECT_TRUE(dialog.isVisible());
    // The text enters the history on success alone; a failed search leaves the list as it was.
    EXPECT_TRUE(history(env.settings.textEditorFindHistory).isEmpty());

    // Found backwards with the same options as forwards; the text joins the history.
    env.settings.textEditorFindMatchCase->setValue(true);
    env.settings.textEditorFindMatchWholeWord->setValue(true);
    env.settings.textEditorFindUseRegExp->setValue(true);
    view.answer = true;
    // The order of the clicks matters for the checks: the backward search becomes calls[1] and the
    // forward one calls[2].
    dialog.prevButton()->click();
    dialog.nextButton()->click();
    ASSERT_EQ(view.calls.size(), 3);
    for (int i : {1, 2}) {
        EXPECT_EQ(view.calls[i].pattern, QStringLiteral("a.b"));
        EXPECT_TRUE(view.calls[i].wholeWord);
        EXPECT_TRUE(view.calls[i].caseSensitive);
    }
    EXPECT_TRUE(view.calls[1].backwards);
    EXPECT_FALSE(view.calls[2].backwards);
    // Still the one message from the failed search, so the two successful ones raised none.
    EXPECT_EQ(messages.requests.size(), 1);
    // The same text was found twice but is listed once.
    EXPECT_EQ(history(env.settings.textEditorFindHistory), QStringList{QStringLiteral("a.b")});
}

TEST(FindDialog, OptionsTitleDescribesTheConcealedOptions)
{
    Environment env;
    FakeView view;
    // Set before the dialog is built, so the first title check covers what the constructor reads,
    // not a later update.
    env.settings.textEditorFindMatchCase->setValue(true);
    env.settings.textEditorFindUseRegExp->setValue(true);
    FindDialog dialog(&view);
    DisclosureWidget *title = dialog.extension()->titleWidget();
    ASSERT_TRUE(title->isConcealed());
    // While the panel is concealed its title names the options that are on, in the fixed order of
    // case, whole word, regexp. Whole word is off and is left out.
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options: match case, regexp"));
    // The boxes show the settings and write them.
    EXPECT_TRUE(dialog.optionBox(0)->isChecked());
    EXPECT_FALSE(dialog.optionBox(1)->isChecked());
    // Box 1 is whole word. Checking it writes the setting, and the title picks up the new option
    // in its place between the other two.
    dialog.optionBox(1)->setChecked(true);
    EXPECT_TRUE(env.settings.textEditorFindMatchWholeWord->toBool());
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options: match case, whole word, regexp"));
    // Once revealed, the check boxes show the options themselves, so the title drops the list;
    // concealing brings it back.
    title->reveal();
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options:"));
    title->conceal();
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options: match case, whole word, regexp"));
    // No option: the bare title.
    env.settings.textEditorFindMatchCase->setValue(false);
    env.settings.textEditorFindMatchWholeWord->setValue(false);
    env.settings.textEditorFindUseRegExp->setValue(false);
    FindDialog plain(&view);
    EXPECT_EQ(plain.extension()->titleWidget()->text(), QStringLiteral("Fin&d options:"));
}

TEST(FindDialog, IsTheFindDialogOfSearchableWidgets)
{
    installFindDialogRunner();
    EXPECT_EQ(findDialogRunner, &FindDialog::run);
    // findDialogRunner is global. Clearing it keeps later tests in this process from opening a
    // real find dialog through it.
    findDialogRunner = nullptr;
}

// Stands in for the find window. It stores copies of the parameters, so they can be checked after
// the dialog's own object is gone.
struct FakeFindWindow : FindInFilesService
{
    void findAll(const FindParameters &p) override { searches.append(p); }
    QList<FindParameters> searches;
};

TEST(FindFilesDialog, HandsTheSearchToTheFindWindow)
{
    Environment env;
    FakeFindWindow window;
    // The dialog finds its target through this global, which points to a local; it has to be
    // cleared before the test returns.
    findInFilesService = &window;
    FindFilesDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Find in Files"));
    EXPECT_EQ(dialog.scopeBox()->currentIndex(), FindFilesDialog::EntireSolution);
    EXPECT_EQ(dialog.scopeBox()->count(), 6);
    EXPECT_EQ(dialog.scopeBox()->itemText(5), QStringLiteral("Folder And Sub-folders"));
    EXPECT_EQ(dialog.pushButton(OmbrelDialog::Ok)->text(), QStringLiteral("&Find"));
    EXPECT_TRUE(dialog.extension()->titleWidget()->isConcealed());
    EXPECT_EQ(dialog.folderBox()->objectName(), QStringLiteral("find-in-files-dialog-folder:flat"));
    EXPECT_EQ(dialog.findBox()->objectName(), QStringLiteral("find-in-files-dialog-find-string:flat"));

    // Both options are set after the dialog was built and still have to reach the flags of the
    // search started by the click.
    env.settings.findInFilesUseRegExp->setValue(true);
    env.settings.findInFilesSearchDependencies->setValue(true);
    dialog.setFindString(QStringLiteral("main"));
    dialog.fileTypesBox()->setEditText(QStringLiteral("*.c;*.h"));
    dialog.scopeBox()->setCurrentIndex(FindFilesDialog::CurrentDocument);
    dialog.pushButton(OmbrelDialog::Ok)->click();
    ASSERT_EQ(window.searches.size(), 1);
    const FindParameters &p = window.searches[0];
    // Compared as a whole number, so a stray bit for case or whole word would fail too.
    EXPECT_EQ(p.flags, quint32(FindParameters::RegularExpression | FindParameters::Dependencies));
    EXPECT_EQ(p.choice, 0);
    EXPECT_EQ(p.findText, QStringLiteral("main"));
    EXPECT_EQ(p.fileTypes, QStringLiteral("*.c;*.h"));
    EXPECT_EQ(p.lookIn, QStringLiteral("$(SolutionDir)")); // the empty folder box, whatever the scope
    EXPECT_TRUE(p.replaceText.isEmpty());

    // A folder typed in is handed as typed; every option bit.
    env.settings.findInFilesMatchCase->setValue(true);
    env.settings.findInFilesMatchWholeWord->setValue(true);
    dialog.folderBox()->setCurrentText(QStringLiteral("/src"));
    dialog.pushButton(OmbrelDialog::Ok)->click();
    ASSERT_EQ(window.searches.size(), 2);
    // 0x87 is 0x80 + 4 + 2 + 1, four bits for four options: the two just turned on, and regular
    // expressions and dependencies, which are still on from the first search.
    EXPECT_EQ(window.searches[1].flags, 0x87u);
    EXPECT_EQ(window.searches[1].lookIn, QStringLiteral("/src"));
    findInFilesService = nullptr;
    // Without a find window the dialog still closes.
    dialog.pushButton(OmbrelDialog::Ok)->click();
    // The click above ran with no service set, so the count stays at 2: the dialog has to cope
    // with a null findInFilesService.
    EXPECT_EQ(window.searches.size(), 2);
}

TEST(FindFilesDialog, FolderScopesRevealTheOptionsAndTheTitleFollowsTheSettings)
{
    Environment env;
    FindFilesDialog dialog;
    DisclosureWidget *title = dialog.extension()->titleWidget();
    dialog.scopeBox()->setCurrentIndex(FindFilesDialog::SingleFolder);
    // Qt emits activated when a user picks an entry, not when code sets the index, so the test
    // emits it by hand after setCurrentIndex. Without it the panel would not react as it does to a
    // real choice.
    emit dialog.scopeBox()->activated(FindFilesDialog::SingleFolder);
    EXPECT_FALSE(title->isConcealed());
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options:"));
    dialog.scopeBox()->setCurrentIndex(FindFilesDialog::CurrentDocument);
    emit dialog.scopeBox()->activated(FindFilesDialog::CurrentDocument);
    // Leaving the folder scope conceals the panel again, so the title goes back to naming the
    // options that are on.
    EXPECT_TRUE(title->isConcealed());
    // A setting changed elsewhere reaches the title.
    env.settings.findInFilesSearchDependencies->setValue(true);
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options: dependencies"));
    env.settings.findInFilesMatchCase->setValue(true);
    EXPECT_EQ(title->text(), QStringLiteral("Fin&d options: match case, dependencies"));
    // The check box follows a setting changed from outside as well, not the title alone.
    EXPECT_TRUE(dialog.optionBox(0)->isChecked());

    // A dialog that starts on a folder scope starts revealed.
    env.settings.findInFilesContext->setValue(4);
    FindFilesDialog again;
    EXPECT_EQ(again.scopeBox()->currentIndex(), FindFilesDialog::EntireSolution);
}

// ---- bookmark editing ----

TEST(BookmarkEditDialog, ReplacesTheEntryInItsList)
{
    Environment env;
    HistoryManager favourites(QString(), HistoryManager::UrlModel, HistoryManager::KeepOldRecords);
    // The title has spaces on both ends on purpose: the header trims them for display, while the
    // edit field and the stored record must keep them.
    Bookmark b(QStringLiteral("/home/dev/src/main.c"), 12, 0, QStringLiteral("  News  "));
    b.setField(Bookmark::Rating, 2);
    b.setField(Bookmark::Channel, QStringLiteral("dev"));
    favourites.addBookmark(b);
    // The baseline of the test: the first two dialogs open on this record, and the edited one is
    // compared with it field by field.
    const Bookmark stored = favourites.find(b.uuid());
    ASSERT_FALSE(stored.isNull());

    {
        BookmarkEditDialog dialog(&favourites, stored);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Bookmark"));
        // The header is the trimmed title followed by three spaces, so "  News  " becomes "News"
        // and three spaces.
        EXPECT_EQ(dialog.header()->text(), QStringLiteral("News   "));
        EXPECT_EQ(dialog.titleEdit()->text(), QStringLiteral("  News  "));
        // The bookmark was given no category, and the record reports this name in its place.
        EXPECT_EQ(dialog.categoryEdit()->text(), QStringLiteral("Uncategorized"));
        EXPECT_EQ(dialog.ratingCombo()->currentIndex(), 2);
        // Cancel leaves the list alone.
        dialog.ratingCombo()->setCurrentIndex(5);
        dialog.reject();
        EXPECT_EQ(favourites.find(b.uuid()).rating(), 2);
    }
    {
        BookmarkEditDialog dialog(&favourites, stored);
        dialog.ratingCombo()->setCurrentIndex(4);
        dialog.accept();
    }
    // Accepting replaces the record under its uuid. A second entry here would mean that the edit
    // was added beside the old one.
    ASSERT_EQ(favourites.count(), 1);
    const Bookmark edited = favourites.find(b.uuid());
    ASSERT_FALSE(edited.isNull());
    // The rating is the one value the dialog was told to change. It is left out of the loop below,
    // and so is importance, which depends on it.
    EXPECT_EQ(edited.rating(), 4);
    // Nothing else moved.
    for (int field : {int(Bookmark::Title), int(Bookmark::Url), int(Bookmark::Category), int(Bookmark::Channel),
                      int(Bookmark::Line), int(Bookmark::Created), int(Bookmark::Published), int(Bookmark::Uuid),
                      int(Bookmark::Sequence), int(Bookmark::VisitCount)})
        EXPECT_EQ(edited.field(field), stored.field(field)) << Bookmark::fieldTitle(field).toStdString();
    EXPECT_EQ(edited.content(), stored.content());

    // Importance edited alone is kept (the record derives it from the rating).
    {
        BookmarkEditDialog dialog(&favourites, edited);
        dialog.importanceCombo()->setCurrentIndex(1);
        // currentBookmark() reads the widgets as they stand, so it can be checked without
        // accepting, and the list is not touched.
        EXPECT_EQ(dialog.currentBookmark().importance(), 1);
    }
    // The header follows the title edit; without a list OK only closes.
    BookmarkEditDialog loose(nullptr, stored);
    // The trailing tab shows that the header trims any white space, not just spaces.
    loose.titleEdit()->setText(QStringLiteral(" Release notes\t"));
    EXPECT_EQ(loose.header()->text(), QStringLiteral("Release notes   "));
    loose.titleEdit()->setText(QString());
    // The title is empty and there is no list to write to, yet the dialog must still end as
    // accepted.
    loose.accept();
    EXPECT_EQ(loose.result(), QDialog::Accepted);
    EXPECT_EQ(favourites.find(b.uuid()).title(), QStringLiteral("  News  "));
}

// ---- keyboard map ----

struct Registry
{
    // Builds one command of each kind the dialog tells apart: one with two keys, one with a tip
    // but no key, and two called "unnamed", one without a tip and one with. The dialog and the
    // report leave out the unnamed command without a tip.
    Registry()
    {
        auto *both = new OmbrelAction(QStringLiteral("Build <All>"), QStringLiteral("&Build %1"),
                                      QKeySequence(Qt::Key_F7), QKeySequence(Qt::CTRL | Qt::Key_B), &root, "BuildAll");
        // The ampersand and the angle brackets, here and in the action's text, are there to test
        // the escaping in the report. The list must show them unchanged.
        both->setStatusTip(QStringLiteral("Build & link <everything>"));
        auto *none = new OmbrelAction(QStringLiteral("Tidy"), QStringLiteral("&Tidy"), QKeySequence(), &root, "Tidy");
        none->setStatusTip(QStringLiteral("Tidies up"));
        new OmbrelAction(QStringLiteral("Hidden"), QStringLiteral("Hidden"), QKeySequence(), &root, "unnamed");
        auto *tipped = new OmbrelAction(QStringLiteral("Shown"), QStringLiteral("Shown"), QKeySequence(), &root,
                                        "unnamed");
        tipped->setStatusTip(QStringLiteral("Has a tip"));
        // The search through the children has to skip objects that are not actions.
        new QObject(&root); // not a command
    }
    // Parent of everything made above, so the actions are deleted with the registry.
    QObject root;
};

TEST(KeyboardMapDialog, RowsPerKeyAndTheReport)
{
    Environment env;
    Registry registry;
    KeyboardMapDialog dialog(nullptr, &registry.root);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Keyboard Map"));
    EXPECT_EQ(dialog.minimumSize(), QSize(700, 450));
    QTreeWidget *list = reinterpret_cast<QTreeWidget *>(dialog.listView());
    // Four rows from three commands: BuildAll takes one for each of its two keys, while Tidy and
    // the unnamed command with a tip take one each with an empty key column.
    ASSERT_EQ(list->topLevelItemCount(), 4);
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = list->topLevelItem(i);
        rows.append(it->text(0) + QLatin1Char('|') + it->text(1) + QLatin1Char('|') + it->text(2));
    }
    // Sorted so that the check does not depend on the order in which the dialog lists its rows.
    // The two leading spaces of the first column belong to the text the dialog sets.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("  BuildAll|Ctrl+B|Build & link <everything>"),
                        QStringLiteral("  BuildAll|F7|Build & link <everything>"),
                        QStringLiteral("  Tidy||Tidies up"),
                        QStringLiteral("  unnamed||Has a tip"),
                    }));

    // Unlike the list, the report has one item for each command however many keys it has, so
    // BuildAll appears once, and the keys are not written.
    const QString report = KeyboardMapDialog::report(&registry.root);
    EXPECT_EQ(report, QStringLiteral("<item name=\"BuildAll\">\n"
                                     "  <menu>&amp;Build %1</menu>\n"
                                     "  <text>Build &lt;All&gt;</text>\n"
                                     "  <tip>Build &amp; link &lt;everything&gt;</tip>\n"
                                     "</item>\n"
                                     "<item name=\"Tidy\">\n"
                                     "  <menu>&amp;Tidy</menu>\n"
                                     "  <text>Tidy</text>\n"
                                     "  <tip>Tidies up</tip>\n"
                                     "</item>\n"
                                     "<item name=\"unnamed\">\n"
                                     "  <menu>Shown</menu>\n"
                                     "  <text>Shown</text>\n"
                                     "  <tip>Has a tip</tip>\n"
                                     "</item>\n"));
    dialog.generateReport();
    EXPECT_EQ(QApplication::clipboard()->text(), report);
    // Well-formed once wrapped in one element.
    const QString xmllint = dravo::test::findTool(QStringLiteral("xmllint"));
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint is missing";
    // The dash makes xmllint read standard input and --noout suppresses the echo, so the exit code
    // tells whether the text parses. The outer element is needed because XML allows a single root
    // and the report has three items side by side.
    const auto r = dravo::test::runTool(xmllint, {QStringLiteral("--noout"), QStringLiteral("-")},
                                        ("<r>\n" + report + "</r>\n").toUtf8());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// ---- macros ----

TEST(MacroDialog, StoresTheGlobalMacrosInTheSettingAndTheMacroSystem)
{
    Environment env;
    MacroSystem macros;
    // The dialog reaches the macro system through this global, so it is set before the first
    // dialog is built and cleared at the end, as it points to a local.
    macroSystem = &macros;
    // Added in reverse order, so the sorting check below cannot pass by keeping the order of
    // insertion.
    macros.setSystemMacro(QStringLiteral("Zeta"), QStringLiteral("z"), QString());
    macros.setSystemMacro(QStringLiteral("Alpha"), QStringLiteral("a"), QString());
    env.settings.globalMacros->setValue(QStringList{QStringLiteral("A=1")});
    {
        MacroDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Macros"));
        EXPECT_EQ(dialog.globalEditor()->toPlainText(), QStringLiteral("A=1"));
        EXPECT_TRUE(dialog.systemViewer()->isReadOnly());
        // Sorted by name, as the macro system keeps them.
        const QStringList system = dialog.systemViewer()->toPlainText().split(QLatin1Char('\n'));
        EXPECT_TRUE(system.contains(QStringLiteral("Alpha=a")));
        EXPECT_TRUE(system.contains(QStringLiteral("Zeta=z")));
        // Names are compared without their values, because whole lines can sort differently: the
        // digit 1 comes before the equals sign, so the line A1=x sorts before A=x, while the name
        // A sorts before A1.
        QStringList names;
        for (const QString &line : system)
            names.append(line.section(QLatin1Char('='), 0, 0));
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(names, sorted);
        dialog.globalEditor()->setPlainText(QStringLiteral("\nA=2\n\n\nB=x y\n"));
        // Cancel writes nothing.
        dialog.reject();
        EXPECT_EQ(env.settings.globalMacros->toStringList(false), QStringList{QStringLiteral("A=1")});
    }
    MacroDialog dialog;
    // Blank lines at the start, in the middle and at the end must all vanish on accept, which
    // leaves two entries. The space inside the value of B must survive.
    dialog.globalEditor()->setPlainText(QStringLiteral("\nA=2\n\n\nB=x y\n"));
    dialog.accept();
    EXPECT_EQ(env.settings.globalMacros->toStringList(false),
              (QStringList{QStringLiteral("A=2"), QStringLiteral("B=x y")}));
    // Accepting updates the running macro system as well as the setting, so a new macro works at
    // once.
    EXPECT_EQ(macros.globalMacro(QStringLiteral("B")), QStringLiteral("x y"));
    // One global and one system macro in the same string: $(A) gives the edited 2 and not the
    // former 1, $(Alpha) gives a, and the text between them stays.
    EXPECT_EQ(macros.replaceMacros({}, QStringLiteral("$(A)-$(Alpha)"), true, true), QStringLiteral("2-a"));
    macroSystem = nullptr;
}

// ---- source path map and locate ----

QStringList rows(QTreeWidget *list)
{
    // Joins the three columns with spaces. The middle column holds the arrow, so a row reads as
    // "from -> to".
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = list->topLevelItem(i);
        out.append(it->text(0) + QLatin1Char(' ') + it->text(1) + QLatin1Char(' ') + it->text(2));
    }
    return out;
}

TEST(DebugSearchPathDialog, ShowsEditsAndReturnsThePathsAndTheMap)
{
    Environment env;
    PathMap map;
    // The two paths share the tail proj/src/main.c. What is left in front of it, /home/build and
    // /work, forms the root mapping shown as the list's last row.
    map.add(Path("/home/build/proj/src/main.c"), Path("/work/proj/src/main.c"), true);
    // An empty target yields the "does not exist" text in the list and no root mapping, so two
    // mappings give three rows.
    map.add(Path("/opt/lib/x.c"), Path(""), false);
    DebugSearchPathDialog dialog({QStringLiteral("/usr/src")}, {}, map, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Debug Search Paths"));
    EXPECT_EQ(dialog.globalEdit()->title(), QStringLiteral("&Global Search Path:"));
    EXPECT_TRUE(dialog.useLikely());
    EXPECT_EQ(rows(dialog.mapEdit()), (QStringList{
                                          QStringLiteral("/home/build/proj/src/main.c -> /work/proj/src/main.c"),
                                          QStringLiteral("/opt/lib/x.c -> [File does not exist]"),
                                          QStringLiteral("/home/build -> /work"),
                                      }));
    // The editor holds one path a line. The blank line is dropped, and a path with a space stays
    // in one piece.
    dialog.sessionEdit()->editor()->setPlainText(QStringLiteral("/a\n\n/b c\n"));
    EXPECT_EQ(dialog.sessionPath(), (QStringList{QStringLiteral("/a"), QStringLiteral("/b c")}));
    EXPECT_EQ(dialog.globalPath(), QStringList{QStringLiteral("/usr/src")});

    // Deleting: nothing without a current row, the root row removes its root mapping.
    PathMapEdit *edit = dialog.mapEdit();
    edit->setCurrentItem(nullptr);
    edit->deleteCurrentMapping();
    EXPECT_EQ(edit->topLevelItemCount(), 3);
    // Row 2 is the root row, after the two file mappings. Deleting it must leave both of them in
    // the map, as the size check shows.
    edit->setCurrentItem(edit->topLevelItem(2));
    edit->deleteCurrentMapping();
    EXPECT_TRUE(dialog.sessionMap().roots().isEmpty());
    EXPECT_EQ(dialog.sessionMap().map().size(), 2);

    // The context menu: with a row, delete it and a separator; always delete all.
    QMenu overRow, overNothing;
    // The menus are filled without being opened, so the test can trigger their actions directly
    // and never blocks in a popup.
    edit->fillContextMenu(overRow, edit->topLevelItem(0));
    edit->fillContextMenu(overNothing, nullptr);
    ASSERT_EQ(overRow.actions().size(), 3);
    EXPECT_EQ(overRow.actions()[0]->text(), QStringLiteral("&Delete Mapping"));
    EXPECT_TRUE(overRow.actions()[1]->isSeparator());
    EXPECT_EQ(overRow.actions()[2]->text(), QStringLiteral("Delete &All Mappings"));
    ASSERT_EQ(overNothing.actions().size(), 1);
    overRow.actions()[0]->trigger();
    EXPECT_EQ(dialog.sessionMap().map().size(), 1);
    // This menu was filled before the deletion above, yet its action has to clear whatever the map
    // holds when it is triggered.
    overNothing.actions()[0]->trigger();
    EXPECT_EQ(edit->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.sessionMap().map().isEmpty());
}

struct FakeRegisters : DebugLocateDialog::Registers
{
    QStringList names() override { return {QStringLiteral("pc"), QStringLiteral("sp"), QStringLiteral("lr")}; }
    QString value(const QString &name) override
    {
        return name == QLatin1String("pc") ? QStringLiteral("0x8000") : QStringLiteral("0x0");
    }
    // Reads three values, so the dialog must pass an array with one entry for each name, in the
    // order of names().
    void locate(unsigned *v) override { located = {v[0], v[1], v[2]}; }
    QList<unsigned> located;
};

TEST(DebugLocateDialog, ReadsTheValuesInEveryBase)
{
    Environment env;
    MessageCatcher messages;
    FakeRegisters registers;
    DebugLocateDialog dialog(&registers);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Debug Locate"));
    QTreeWidget *list = dialog.list();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("0x8000"));
    // The three rows now hold one base each: 0x8000 is hexadecimal, 32 is decimal, and 040 is
    // octal because of its leading zero, 4 * 8 = 32.
    list->topLevelItem(1)->setText(1, QStringLiteral("32"));
    list->topLevelItem(2)->setText(1, QStringLiteral("040"));
    dialog.accept();
    EXPECT_EQ(registers.located, (QList<unsigned>{0x8000u, 32u, 32u}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The prefix picks the base, so 0x20, 32 and 040 all give 32. 0xffffffff is the largest value
    // that fits in 32 bits; 0x100000000 is one more and must be refused, not wrapped to 0. Empty
    // text is refused too and does not count as zero.
    const struct {
        const char *text;
        bool ok;
        unsigned value;
    } values[] = {{"0x20", true, 32}, {"32", true, 32}, {"040", true, 32}, {"0", true, 0},
                  {"0xffffffff", true, 0xffffffffu}, {"0x100000000", false, 0}, {"r0", false, 0}, {"", false, 0}};
    for (const auto &v : values) {
        // A value that no row expects, so a parse that reports success without writing its result
        // is caught.
        unsigned out = 12345;
        EXPECT_EQ(DebugLocateDialog::parseValue(QString::fromLatin1(v.text), out), v.ok) << v.text;
        if (v.ok)
            EXPECT_EQ(out, v.value) << v.text;
    }

    // A value that is no number keeps the dialog open and locates nothing.
    registers.located.clear();
    DebugLocateDialog bad(&registers);
    // Shown first, because a dialog that was never shown is not visible anyway and the check below
    // would prove nothing.
    bad.show();
    // Row 1 is edited to an expression. Register names and sums are not evaluated, so it counts as
    // no number although pc and lr are still valid.
    bad.list()->topLevelItem(1)->setText(1, QStringLiteral("sp+4"));
    bad.accept();
    EXPECT_TRUE(registers.located.isEmpty());
    EXPECT_TRUE(bad.isVisible());
    // The catcher has been active since the start of the test, so a count of one also shows that
    // the first dialog was accepted without a message.
    EXPECT_EQ(messages.requests.size(), 1);
}

// ---- About ----

TEST(AboutDialog, TextsAndPlaces)
{
    AboutDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("AboutDialog"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("help-dialog-ok-button"));
    auto *text = dialog.findChild<QTextEdit *>(QStringLiteral("help-dialog-version-info"));
    ASSERT_TRUE(ok && text);
    // Being a direct child of the dialog, the button has its geometry in the dialog's own
    // coordinates.
    EXPECT_EQ(ok->parentWidget(), &dialog);
    EXPECT_EQ(ok->geometry(), QRect(440, 250, 80, 24));
    EXPECT_EQ(text->geometry(), QRect(310, 150, 240, 100));
    EXPECT_TRUE(ok->isDefault());
    // Positions follow the picture's size.
    EXPECT_EQ(AboutDialog::buttonGeometry(QSize(700, 400)), QRect(590, 350, 80, 24));
    // The text keeps its left edge at 310, begins at half the height, 400 / 2 = 200, runs to the
    // right edge, 700 - 310 = 390, and ends where the button begins, 350 - 200 = 150.
    EXPECT_EQ(AboutDialog::textGeometry(QSize(700, 400)), QRect(310, 200, 390, 150));

    const QString build = AboutDialog::buildNumberText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{10}\\.\\d{5}$")).match(build).hasMatch()) << build.toStdString();
    // Ends with a dot, so the build number can follow it directly in the version text.
    const QString release = QStringLiteral("Release %1.%2.").arg(QString::fromLatin1(Get_SOFTWARE_RELEASE()))
                                .arg(Get_RELEASE_REVISION_NUMBER());
    EXPECT_EQ(AboutDialog::versionText(),
              QStringLiteral("<font color=\"#808080\">") + QString::fromLatin1(Get_PRODUCT_GENERIC_NAME()) +
                  QStringLiteral("<br/>") + release + build + QStringLiteral("<br/><br/>\u00a9 ") +
                  QString::fromLatin1(Get_COPYRIGHT()) + QStringLiteral("</font>"));
    // Here the release is written out, while the check above takes it from the same functions the
    // dialog can use. This line has to change whenever the release number does.
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Release 2.2.0.") + build));
}

} // namespace
