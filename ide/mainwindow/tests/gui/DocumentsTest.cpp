// The main window's documents: opening by type or content, one editor per file, untitled
// documents, save all, reloading files changed on disk (with documents closed during the
// question), closing commands, the previous-document switch and the datasheet of a memory map
// opened from File > Open.
#include "ide/history/HistoryPart.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/dialogs/FileDialog.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/mainwindow/WindowServices.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "foundation/ServiceScope.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DatasheetView.h"
#include "foundation/Bookmark.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QTreeWidget>
#include <QFile>
#include <QFileDevice>
#include <QFileDialog>
#include <QMimeData>
#include <QTest>

#include <functional>

namespace {

using B = OmbrelDialog;

// Runs the real main window against files in a temporary directory, with message boxes and file
// dialogs replaced by callbacks so that no test waits for a user. SetUp builds the window, points
// its file history at visits and installs a message box handler that notes each question in asked
// and replies through answer. A test writes files, drives the window, then checks the questions,
// the editors that exist and the widget in front. TearDown removes the callbacks before the
// window's own teardown.
class Documents : public dravo::test::MainWindowFixture
{
protected:
    // The base set-up comes first because makeWindow builds on it. The window is made before any
    // test body runs, so tests use window without creating it.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
        ide::history::setStore("fileHistory", &visits);
        // The question is recorded before it is answered, so asked also holds questions whose
        // reply closes documents. The handler looks at answer at the time of each question, which
        // lets a test set or replace it halfway. With answer empty the reply is Cancel.
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            asked << r.text;
            return answer ? answer(r) : int(B::Cancel);
        });
    }
    // The box handler captures this, and the file dialog runner of a test may capture locals of
    // the test body, which are gone by now. Both are cleared before the base class takes the
    // window down, so nothing that teardown triggers can call into them.
    void TearDown() override
    {
        OmbrelMessageBox::setHandler({});
        FileDialog::setRunner({});
        MainWindowFixture::TearDown();
    }
    // Truncate makes a second call with the same name replace the whole content, which the reload
    // tests use to play the other program. The bytes are on disk on return, since the QFile closes
    // as it goes out of scope. The open is checked with EXPECT because gtest's ASSERT macros need
    // a function returning void.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // A file time the editors cannot have seen: one minute ahead.
    static void touchLater(const QString &path)
    {
        // Setting a file time needs an open file. ReadWrite is used because it keeps the content,
        // where WriteOnly alone would truncate it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    // Searches the whole widget tree below the window, so an editor that is closed but still
    // awaiting its deferred deletion is counted too.
    template <class T> int count() const { return int(window->findChildren<T *>().size()); }

    // The main text of each message box in the order shown. The informative text is not kept, so a
    // test that needs it must look at it inside answer.
    QStringList asked;
    // The file history the window records its visits in.
    HistoryManager visits{QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords};
    // Picks the button for a question by returning its code. It may also act on the documents
    // first, as a user could while the box is open.
    std::function<int(const OmbrelMessageBox::Request &)> answer;
};

TEST_F(Documents, SameTextFileTwiceIsOneEditorAndTwoVisits)
{
    const Path file(write(QStringLiteral("main.c"), "int main(void) { return 0; }\n"));
    CodeEdit *first = window->openTextFile(file, Edit::Writable);
    ASSERT_TRUE(first);
    CodeEdit *second = window->openTextFile(file, Edit::Writable);
    EXPECT_EQ(first, second);
    EXPECT_EQ(count<OmbrelCodeEdit>(), 1);
    const QList<Bookmark> visited = visits.history(Bookmark::LastVisited, 10);
    // Both openings land in one history record whose visit count rises to 2, rather than in two
    // records.
    ASSERT_EQ(visited.size(), 1);
    EXPECT_EQ(visited.first().path(), file);
    EXPECT_EQ(visited.first().visitCount(), 2);
    EXPECT_EQ(window->findEdit(file), static_cast<Edit *>(first));
    // The same editor is found by full path, tab title, extension and relative path. The kind is
    // part of the key: asking for a Disassembly editor of the same path gives null even though its
    // text editor is open.
    EXPECT_EQ(window->findOpenFile(file, OmbrelCodeEdit::Text), first);
    EXPECT_EQ(window->findOpenFileWithTab(QStringLiteral("main.c"), OmbrelCodeEdit::Text), first);
    EXPECT_EQ(window->findOpenFileWithExtension(QStringLiteral(".c")), first);
    EXPECT_EQ(window->findRelativeOpenFile(Path(QStringLiteral("main.c")), OmbrelCodeEdit::Text), first);
    EXPECT_EQ(window->findOpenFile(file, OmbrelCodeEdit::Disassembly), nullptr);
    EXPECT_EQ(window->editGroup()->topWidget(), first);

    // As binary beside the text editor: refused with the box, nothing new.
    EXPECT_EQ(window->openBinaryFile(file, Edit::Writable), nullptr);
    // Nothing cleared asked before this, so a size of exactly 1 also shows that the two text
    // openings put no question.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("Cannot open main.c"));
    EXPECT_EQ(count<BinaryEdit>(), 0);
}

// A file chosen in the quick-open popup (Ctrl+O) opens as File > Open opens it: one open
// already comes to the front with its caret where it was, another editor in front or not.
TEST_F(Documents, QuickOpenOfAnOpenFileKeepsItsCaret)
{
    // The scope lives until the end of the test body, so the services installed in it are released
    // before TearDown takes the window away.
    ServiceScope services;
    mainwindow::installWindowServices(services);
    ASSERT_TRUE(navigationMainWindow());
    const Path file(write(QStringLiteral("main.c"), "int a;\nint b;\nint c;\nint d;\nint e;\n"));
    const Path other(write(QStringLiteral("other.c"), "int x;\n"));
    CodeEdit *editor = window->openTextFile(file, Edit::Writable);
    ASSERT_TRUE(editor);
    // Lines and columns count from zero, so this is the fourth line, \"int d;\", between the n and
    // the t. A reopening that reset the caret to the start would show in both numbers.
    editor->setCaret({3, 2}, true);
    for (const Path &front : {file, other}) {
        ASSERT_TRUE(window->openTextFile(front, Edit::Writable));
        navigationMainWindow()->openFile(file.osPathQString(), Edit::Writable);
        // In the first round only main.c is open, so the count is 2 - 1 = 1. In the second,
        // other.c has been opened in front of it and the count is 2 - 0 = 2. Quick open itself
        // must add no editor in either round.
        EXPECT_EQ(count<OmbrelCodeEdit>(), 2 - (front == file)) << front.osPathQString().toStdString();
        EXPECT_EQ(window->editGroup()->topWidget(), editor);
        EXPECT_EQ(editor->caret().line, 3);
        EXPECT_EQ(editor->caret().column, 2);
    }
}

TEST_F(Documents, OpenByContentAsksForNonText)
{
    const Path text(write(QStringLiteral("notes"), "abc\r\n\x1a"));
    // The length is given because the first byte is zero: built from the bare literal, the array
    // would end there and the file would be empty. Neither this name nor the one above has an
    // extension, so the type cannot settle the matter and the content has to.
    const Path binary(write(QStringLiteral("blob"), QByteArray("\x00\x01\x02", 3)));
    Edit *e = window->openFile(text, Edit::Writable);
    EXPECT_TRUE(dynamic_cast<CodeEdit *>(e)) << "plain text opens without a question";
    EXPECT_TRUE(asked.isEmpty());

    // Cancel opens nothing.
    EXPECT_EQ(window->openFile(binary, Edit::Writable), nullptr);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("File is not plain text"));
    EXPECT_EQ(count<BinaryEdit>(), 0);
    // The one source editor is that of the notes file opened above; the cancelled question added
    // none.
    EXPECT_EQ(count<OmbrelCodeEdit>(), 1);

    // "As Text" gives a source editor, which openFile returns.
    answer = [](const OmbrelMessageBox::Request &r) {
        // A button value can carry further bits above its code, so only the low byte is compared.
        EXPECT_EQ(r.buttons[0] & 0xff, int(B::AsBinary));
        EXPECT_EQ(r.buttons[1] & 0xff, int(B::AsText));
        return int(B::AsText);
    };
    Edit *asText = window->openFile(binary, Edit::Writable);
    EXPECT_TRUE(dynamic_cast<OmbrelCodeEdit *>(asText));
    EXPECT_EQ(window->findEdit(binary), asText);
}

TEST_F(Documents, OpenAsBinaryFromTheQuestion)
{
    // The explicit length of 5 keeps the final zero byte, which the literal alone would lose.
    const Path binary(write(QStringLiteral("image.img"), QByteArray("\x7f\x45\x4c\x46\x00", 5)));
    answer = [](const OmbrelMessageBox::Request &) { return int(B::AsBinary); };
    Edit *e = window->openFile(binary, Edit::Writable);
    auto *hex = dynamic_cast<BinaryEdit *>(e);
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->windowTitle(), QStringLiteral("image.img"));
    // The outcome depends on which editor already holds the file. Here it is a hex editor, so it
    // is returned; with a text editor on the file the same call is refused with null.
    EXPECT_EQ(window->openBinaryFile(binary, Edit::Writable), e) << "the open hex editor is reused";
}

TEST_F(Documents, UntitledDocumentsAreNumberedForTheRun)
{
    QApplication::clipboard()->setText(QStringLiteral("pasted line\nsecond"));
    window->newBlankFile();
    auto *first = qobject_cast<OmbrelCodeEdit *>(window->editGroup()->topWidget());
    ASSERT_TRUE(first);
    const QString firstName = first->windowTitle();
    ASSERT_TRUE(firstName.startsWith(QStringLiteral("File")) && firstName.endsWith(QStringLiteral(".txt")));
    // The prefix \"File\" and the suffix \".txt\" are four characters each, hence the 8. For
    // \"File12.txt\", of size 10, mid(4, 2) gives \"12\". The number is read rather than taken to
    // be 1 because the count runs for the whole process and other tests may have used it before.
    const int n = firstName.mid(4, firstName.size() - 8).toInt();
    EXPECT_FALSE(first->named());
    // Deleted directly rather than closed, so the document is gone at once and only a counter that
    // never goes back can give n + 1 next.
    delete first;
    window->newBlankFile();
    EXPECT_EQ(window->editGroup()->topWidget()->windowTitle(), QStringLiteral("File%1.txt").arg(n + 1))
        << "a closed untitled document does not give its number back";
    window->pasteNewDocument();
    auto *pasted = qobject_cast<OmbrelCodeEdit *>(window->editGroup()->topWidget());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->windowTitle(), QStringLiteral("File%1.txt").arg(n + 2));
    EXPECT_EQ(pasted->text(), QStringLiteral("pasted line\nsecond"));
    // The caret stands at the start of the pasted text, not behind its last character as after an
    // ordinary paste into an editor.
    EXPECT_EQ(pasted->caret().line, 0);
    EXPECT_EQ(pasted->caret().column, 0);
}

TEST_F(Documents, SaveAllGoesOnAfterAFailure)
{
    const Path a(write(QStringLiteral("a.c"), "a\n"));
    const Path b(write(QStringLiteral("b.c"), "b\n"));
    CodeEdit *ea = window->openTextFile(a, Edit::Writable);
    CodeEdit *eb = window->openTextFile(b, Edit::Writable);
    ASSERT_TRUE(ea && eb);
    // A fresh editor has its caret at the start, so the inserted word goes before the old content;
    // this is why the file of b must read \"changed b\" at the end.
    ea->insertText(QStringLiteral("changed "));
    eb->insertText(QStringLiteral("changed "));
    // a's file now lives in a directory that has gone: its save fails, b's still happens.
    ea->setFilename(Path(dir.filePath(QStringLiteral("gone/a.c"))), true);
    // The failed save may put up a box of its own, which is answered with Ok so that the run goes
    // on to the other document.
    answer = [](const OmbrelMessageBox::Request &) { return int(B::Ok); };
    dravo::test::WarningCapture warnings;
    // The result is false as soon as one document could not be saved, even though others were. It
    // therefore does not mean that nothing was written.
    EXPECT_FALSE(window->saveAll());
    warnings.take();
    // A document whose save failed must stay marked as modified; otherwise it could later be
    // closed without its changes ever reaching the disk.
    EXPECT_TRUE(ea->modified());
    EXPECT_FALSE(eb->modified());
    QFile fb(b.osPathQString());
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fb.readAll(), QByteArray("changed b\n"));
}

TEST_F(Documents, ReloadWithoutQuestionWhenConfirmationIsOff)
{
    PropertyValue *confirm = EnvironmentSettings::findProperty(QStringLiteral("Text Editor/Confirm Modified File Reload"));
    ASSERT_TRUE(confirm);
    // The property is found through a static lookup and outlives this test, so it is set back to
    // true at the end. Later reload tests count on being asked.
    confirm->setValue(false);
    const QString path = write(QStringLiteral("r.c"), "old\n");
    CodeEdit *e = window->openTextFile(Path(path), Edit::Writable);
    ASSERT_TRUE(e);
    write(QStringLiteral("r.c"), "new text\n");
    // The time is set after the new content is written, as writing would move it back to the
    // present.
    touchLater(path);
    window->refreshEditors();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(e->text(), QStringLiteral("new text\n"));
    confirm->setValue(true);
}

TEST_F(Documents, ReloadQuestionNoKeepsTextAndIsNotRepeated)
{
    const QString path = write(QStringLiteral("m.c"), "old\n");
    CodeEdit *e = window->openTextFile(Path(path), Edit::Writable);
    ASSERT_TRUE(e);
    // Gives the editor unsaved text of its own, so that both sides have changed. The wording
    // checked below, \"has also been modified externally\", belongs to this case.
    e->insertText(QStringLiteral("mine "));
    write(QStringLiteral("m.c"), "theirs\n");
    touchLater(path);
    answer = [](const OmbrelMessageBox::Request &r) {
        // Checked in the handler because asked keeps only the main text of the box.
        EXPECT_TRUE(r.informativeText.contains(QStringLiteral("has also been modified externally")));
        return int(B::No);
    };
    window->refreshEditors();
    EXPECT_EQ(asked, QStringList{QStringLiteral("File modified externally")});
    EXPECT_EQ(e->text(), QStringLiteral("mine old\n"));
    // The file has not changed again since the No, so this refresh must find the change already
    // dealt with. Without that memory every refresh would bring the box back.
    window->refreshEditors();
    EXPECT_EQ(asked.size(), 1) << "the same change is reported once";
}

// A document closed while the reload question of another is open is skipped, not used.
TEST_F(Documents, ReloadSkipsADocumentClosedDuringTheQuestion)
{
    const QString p1 = write(QStringLiteral("one.c"), "1\n");
    const QString p2 = write(QStringLiteral("two.c"), "2\n");
    CodeEdit *one = window->openTextFile(Path(p1), Edit::Writable);
    // QPointer turns null when the editor is deleted, which lets the test see that it has gone
    // without touching a dead object.
    QPointer<CodeEdit> two = window->openTextFile(Path(p2), Edit::Writable);
    ASSERT_TRUE(one && two);
    // Only the times move and the contents stay the same. The question still comes, so a newer
    // file time is enough to count as a change.
    touchLater(p1);
    touchLater(p2);
    answer = [&](const OmbrelMessageBox::Request &) {
        // Should the handler be called a second time, the pointer is already null and deleting it
        // does nothing. The extra question would then show in the size of asked.
        delete two.data(); // closed from the nested event loop
        return int(B::No);
    };
    window->refreshEditors();
    EXPECT_TRUE(two.isNull());
    EXPECT_EQ(asked.size(), 1) << "the closed document is not asked about";
}

TEST_F(Documents, CloseAllUneditedLeavesModifiedOpen)
{
    CodeEdit *kept = window->openTextFile(Path(write(QStringLiteral("k.c"), "k\n")), Edit::Writable);
    QPointer<CodeEdit> closed = window->openTextFile(Path(write(QStringLiteral("c.c"), "c\n")), Edit::Writable);
    ASSERT_TRUE(kept && closed);
    kept->insertText(QStringLiteral("edited "));
    window->closeAllUneditedWindows();
    // Closing a window leaves its deletion to the event loop, which does not run here. Sending the
    // DeferredDelete events by hand carries it out, so that closed can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(window->editorList(), QList<Edit *>{kept});
}

TEST_F(Documents, SwitchToPreviousDocument)
{
    CodeEdit *a = window->openTextFile(Path(write(QStringLiteral("a.s"), "nop\n")), Edit::Writable);
    window->windowSwitchPreviousClicked(); // one document: nothing
    EXPECT_EQ(window->editGroup()->topWidget(), a);
    CodeEdit *b = window->openTextFile(Path(write(QStringLiteral("b.s"), "nop\n")), Edit::Writable);
    ASSERT_EQ(window->editGroup()->topWidget(), b);
    // Neither has had a focus event offscreen: the order is editorList's, a then b; switching
    // to the second brings b's predecessor in that order.
    const QList<QWidget *> order = window->editWindowOrder();
    ASSERT_EQ(order.size(), 2);
    // The order was copied before this call. The document expected in front is thus the second
    // entry as it stood at the time of the switch, whatever the switch does to the order itself.
    window->windowSwitchPreviousClicked();
    EXPECT_EQ(window->editGroup()->topWidget(), order.at(1));
}

TEST_F(Documents, DropOpensEachFileInOrder)
{
    const QString a = write(QStringLiteral("d1.c"), "1\n");
    const QString b = write(QStringLiteral("d2.c"), "2\n");
    // Drag and drop events only point to their data and do not own it, so one object serves both
    // events and is deleted at the end.
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "a list of URIs is accepted";
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    ASSERT_EQ(count<OmbrelCodeEdit>(), 2);
    ASSERT_TRUE(window->editGroup()->topWidget());
    // Each opened file comes to the front, so the last address of the list being on top shows that
    // the files were opened in the order given.
    EXPECT_EQ(window->editGroup()->topWidget()->windowTitle(), QStringLiteral("d2.c"));
    delete data;
}

TEST_F(Documents, DatasheetOpensFromFileOpenOnce)
{
    const QString map = write(QStringLiteral("board.xml"),
                              "<!DOCTYPE Board_Memory_Definition_File>\n"
                              "<Root name=\"Board\">\n"
                              "  <RegisterGroup name=\"GPIO\" start=\"0x40010000\">\n"
                              "    <Register name=\"ODR\" start=\"+0x0C\" size=\"4\">\n"
                              "      <BitField name=\"PIN0\" start=\"0\" size=\"1\"/>\n"
                              "    </Register>\n"
                              "  </RegisterGroup>\n"
                              "  <MemorySegment name=\"SRAM\" start=\"0x20000000\" size=\"0x5000\"/>\n"
                              "</Root>\n");
    // Stands in for the modal dialog and returns the same path at each activation, so the command
    // can be run twice. It refers to the local map and must not be called after the test body;
    // TearDown removes it.
    FileDialog::setRunner([&](QFileDialog &) { return QStringList{map}; });
    ::actions->command(QStringLiteral("FileOpenFile"))->activate();
    const QList<DatasheetView *> sheets = window->findChildren<DatasheetView *>();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->windowTitle(), QStringLiteral("board.xml"));
    EXPECT_EQ(window->editGroup()->topWidget(), sheets[0]);
    EXPECT_GT(sheets[0]->list()->topLevelItemCount(), 0);
    ::actions->command(QStringLiteral("FileOpenFile"))->activate();
    EXPECT_EQ(window->findChildren<DatasheetView *>().size(), 1) << "the open datasheet is focused again";
    // File > Open recognised the memory map and did not also open it as source text.
    EXPECT_EQ(count<OmbrelCodeEdit>(), 0);
    // Open as text beside it is still possible (datasheets are not documents of findEdit).
    EXPECT_TRUE(window->openTextFile(Path(map), Edit::Writable));
}

TEST_F(Documents, LocateTextEditorPlacesTheCaret)
{
    const Path file(write(QStringLiteral("l.c"), "line1\nline2\nline3 text\n"));
    CodeEdit *e = window->locateTextEditor(file, 4, 3);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->caret().line, 2);
    EXPECT_EQ(e->caret().column, 3);
}

} // namespace

namespace {

// The window with a source document, a hex document and a datasheet, written to the build tree
// for looking at; the document area shows more than one colour (something was painted).
TEST_F(Documents, RendersTheDocumentsToPng)
{
    dravo::test::WarningCapture offscreen;
    window->setPerspective(QStringLiteral("Standard"));
    window->resize(1000, 700);
    window->show();
    window->openTextFile(Path(write(QStringLiteral("shown.c"), "/* a document */\nint main(void)\n{\n    return 0;\n}\n")),
                         Edit::Writable);
    window->openBinaryFile(Path(write(QStringLiteral("shown.bin"), QByteArray("\x00\x01\x02\x03\xfe\xff", 6))),
                           Edit::Writable);
    window->openDatasheetFile(Path(write(QStringLiteral("shown.xml"),
                                         "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"B\">\n"
                                         "<RegisterGroup name=\"GPIO\" start=\"0x40010000\">\n"
                                         "<Register name=\"ODR\" start=\"+0x0C\" size=\"4\">\n"
                                         "<BitField name=\"PIN0\" start=\"0\" size=\"1\"/></Register>\n"
                                         "</RegisterGroup>\n"
                                         "<MemorySegment name=\"SRAM\" start=\"0x20000000\" size=\"0x5000\"/></Root>\n")),
                              QString(), true, true, Edit::ReadOnlyFile);
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(DRAVO_BINARY_DIR "/ide/mainwindow/renders"));
    // The scale goes into the file name so that runs at different scale factors do not overwrite
    // each other's pictures.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    ASSERT_EQ(window->documentWindows().size(), 3);
    for (int i = 0; i < 3; ++i) {
        QWidget *w = window->documentWindows().value(i);
        ASSERT_TRUE(w);
        // The documents share one area, so each must be brought to the front, and the events
        // processed, before the window is grabbed.
        window->focusWindow(w);
        QApplication::processEvents();
        const QImage image = dravo::test::grabImage(window.get());
        ASSERT_TRUE(image.save(QStringLiteral(DRAVO_BINARY_DIR "/ide/mainwindow/renders/documents-%1-x%2.png")
                                   .arg(w->metaObject()->className(), scale)));
        // The picture shows the whole window, so the document's rectangle is mapped to window
        // coordinates; otherwise the menus and panes around it would supply the colours.
        const QRect area(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        QSet<QRgb> colours;
        // Every seventh pixel in both directions is enough to tell painted content from an empty
        // area, at about one forty-ninth of the work.
        for (int y = area.top(); y < area.bottom(); y += 7)
            for (int x = area.left(); x < area.right(); x += 7)
                colours.insert(image.pixel(x, y));
        // At least three different colours must turn up among the samples; a background with a
        // single second colour does not pass.
        EXPECT_GT(colours.size(), 2) << w->metaObject()->className();
    }
    offscreen.take();
}

} // namespace

// The commands that follow the open documents and the clipboard, refreshed as each key refreshes
// them: with the focused editor a document, after it closed, with the focus elsewhere, and as
// the clipboard's text comes and goes.
TEST_F(Documents, CommandsFollowTheDocumentsAndTheClipboard)
{
    const auto enabled = [](const char *name) { return ::actions->command(QString::fromLatin1(name))->isEnabled(); };
    const Path a(write(QStringLiteral("a.c"), "a\n"));
    const Path b(write(QStringLiteral("b.c"), "b\n"));
    CodeEdit *ea = window->openTextFile(a, Edit::Writable);
    ASSERT_TRUE(ea);
    window->updateGUI(ea);
    EXPECT_TRUE(enabled("FileSaveAll")) << "the focused editor is a document";
    ASSERT_TRUE(OmbrelWindow::closeDocument(ea)); // deleted later: still a child
    // The closed editor still exists, as no events have run since, so it can be passed as the
    // focus. The refresh must nevertheless not count it as an open document.
    window->updateGUI(ea);
    EXPECT_FALSE(enabled("FileSaveAll")) << "no document and no solution";
    ASSERT_TRUE(window->openTextFile(b, Edit::Writable));
    window->updateGUI(window.get());
    EXPECT_TRUE(enabled("FileSaveAll")) << "a document without the focus";

    QClipboard *clipboard = QApplication::clipboard();
    // The expected state flips at every step, so a refresh that kept the previous answer would
    // fail at once. Null clears the clipboard while \"\" sets an empty text, and neither can be
    // pasted.
    const struct {
        const char *text;
        bool pastable;
    } steps[] = {{"copied", true}, {nullptr, false}, {"copied again", true}, {"", false}, {"third", true}};
    for (const auto &step : steps) {
        if (step.text)
            clipboard->setText(QString::fromLatin1(step.text));
        else
            clipboard->clear();
        window->updateGUI(window->editGroup()->topWidget());
        EXPECT_EQ(enabled("EditPasteAsNewDocument"), step.pastable) << (step.text ? step.text : "(cleared)");
    }
}

// The focus-driven refresh a key makes sets its commands only when what their rules read has
// changed: after each kind of change, refreshed as the key refreshes, every command's state
// (enabled, the save commands' file name, the address bar's tip, the multiple undo buttons,
// the code templates) equals what a full refresh gives; a refresh with nothing changed sets
// no command, and a command set from elsewhere is set back as a full refresh sets it.
TEST_F(Documents, CommandsAfterEachKindOfChangeEqualAFullRefresh)
{
    const Path a(write(QStringLiteral("a.c"), "int a;\nint b;\n"));
    const Path b(write(QStringLiteral("b.c"), "int c;\n"));
    auto *ea = dynamic_cast<OmbrelCodeEdit *>(window->openTextFile(a, Edit::Writable));
    ASSERT_TRUE(ea);
    // The editor has the keyboard, so that the refreshes its own changes make look at it too.
    window->show();
    QApplication::setActiveWindow(window.get());
    ea->setFocus();
    // The widget each refresh below is told has the focus. Some of the changes reassign it, which
    // moves the focus for the rules without sending real focus events.
    QWidget *focus = ea;
    ASSERT_EQ(QApplication::focusWidget(), focus);
    // Turns the state into a list of strings, so that two snapshots compare with == and a failure
    // names the command. An enabled FileSave with the argument other.c reads \"FileSave=1
    // other.c\". The two multiple undo buttons and the code templates are added separately, as
    // they are not in the command list.
    const auto states = [this] {
        QStringList out;
        for (OmbrelAction *c : ::actions->commands())
            out << c->objectName() + QLatin1Char('=') + QLatin1Char(c->isEnabled() ? '1' : '0') +
                       (c->argument().isEmpty() ? QString() : QLatin1Char(' ') + c->argument()) +
                       (c->objectName() == QLatin1String("FocusAddressBar") ? QLatin1Char(' ') + c->statusTip() : QString());
        out << QStringLiteral("undo multiple=%1").arg(window->undoMultipleButton()->isEnabled())
            << QStringLiteral("redo multiple=%1").arg(window->redoMultipleButton()->isEnabled());
        if (guiBuilder)
            for (const QPointer<QAction> &item : guiBuilder->codeTemplateItems())
                if (item)
                    out << item->text() + QLatin1Char('=') + QLatin1Char(item->isEnabled() ? '1' : '0');
        return out;
    };
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    CodeEdit *second = nullptr;
    const struct Change {
        const char *what;
        std::function<void()> make;
        // The rows give true and false, which become 1 and 0; the int leaves room for -1. The rows
        // run in order and build on each other: the undo row, for example, needs the keys typed
        // before it.
        int setsCommands; // whether the window set its commands again for it (-1: either)
    } changes[] = {
        {"nothing", [] {}, false},
        // Cut and copy take the line without a selection: no command follows it.
        {"a selection", [&] { QTest::keyClick(ea, Qt::Key_End, Qt::ShiftModifier); }, false},
        {"the selection dropped", [&] { QTest::keyClick(ea, Qt::Key_Right); }, false},
        {"a key typed: something to undo", [&] { QTest::keyClick(ea, 'x'); }, true},
        {"another key: the same facts", [&] { QTest::keyClick(ea, 'y'); }, false},
        {"undone: something to redo", [&] { ea->undo(); }, true},
        {"redone", [&] { ea->redo(); }, true},
        // A read-only file is edited as the setting "edit read-only files" says.
        {"read-only", [&] { ea->setModState(Edit::ReadOnlyFile, true); }, -1},
        {"locked", [&] { ea->setModState(Edit::Locked, true); }, true},
        {"writable again", [&] { ea->setModState(Edit::Writable, true); }, true},
        {"building", [&] { window->setState(Building); }, false},
        {"running", [&] { window->setState(Running); }, false},
        {"stopped", [&] { window->setState(Stopped); }, false},
        {"idle again", [&] { window->setState(Idle); }, false},
        {"text on the clipboard", [&] { clipboard->setText(QStringLiteral("copied")); }, true},
        {"the clipboard emptied", [&] { clipboard->clear(); }, true},
        {"a command set from elsewhere",
         [&] {
             OmbrelAction *cut = ::actions->command(QStringLiteral("EditCopyLines"));
             // Flipped rather than set to a fixed value, so that it differs from what the last
             // refresh left, whichever that was.
             cut->setEnabled(!cut->isEnabled());
         },
         true},
        {"a multiple undo button set from elsewhere", [&] { window->undoMultipleButton()->setEnabled(false); }, true},
        {"the unhandled commands disabled again (none the refresh set)", [&] { ::actions->disableUnhandled(); }, false},
        {"the save command's file name changed elsewhere",
         [&] { ::actions->command(QStringLiteral("FileSave"))->setArgument(QStringLiteral("other.c")); }, true},
        {"another document in front",
         [&] {
             second = window->openTextFile(b, Edit::Writable);
             focus = dynamic_cast<QWidget *>(second);
         },
         true},
        {"the focus on the window", [&] { focus = window.get(); }, true},
        {"the first document again", [&] { focus = ea; }, true},
        {"a solution opened", [&] { openSolution(QStringLiteral("s")); }, true},
    };
    // Gives the first row a refreshed state to start from; without it \"nothing\" would count the
    // initial setting of the commands.
    window->updateGUI(focus);
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        // Read before the change is made, so refreshes that the change sets off by itself are
        // counted together with the explicit one below.
        const int before = window->commandRefreshCount();
        change.make();
        QCoreApplication::processEvents(); // the clipboard's report
        window->updateGUI(focus);
        if (change.setsCommands >= 0)
            EXPECT_EQ(window->commandRefreshCount() > before, change.setsCommands != 0);
        const QStringList incremental = states();
        // The snapshot is taken first; then the remembered facts are dropped, so that the next
        // refresh sets everything anew and serves as the reference. It also means each row starts
        // from a full refresh, and a wrong state in one does not carry over to the next.
        window->forgetCommandRefresh();
        window->updateGUI(focus);
        EXPECT_EQ(incremental, states());
    }
}
