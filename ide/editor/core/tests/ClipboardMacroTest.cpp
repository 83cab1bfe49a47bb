// Clipboard commands, bookmarks and keyboard macros on the model (its own clipboard text
// stands in for the system's; the display test uses the real one).
#include "ide/editor/core/tests/ModelSupport.h"

#include <gtest/gtest.h>

namespace {

// A model that logs what the base class reports through its hooks and serves the clipboard ring
// from a plain list, so a test sets the ring up directly and reads the logs afterwards.
class ClipModel : public CodeEditCore
{
public:
    explicit ClipModel(const QString &text = QString())
    {
        setWindowSize(20, 80);
        setText(text);
    }
    QStringList cuts, copies, messages;
    QStringList ring;      // oldest first
    int current = -1;      // index of the current ring item

protected:
    void notifyTextCut(const QString &t) override { cuts.append(t); }
    void notifyTextCopied(const QString &t) override { copies.append(t); }
    void notifyMessage(const QString &t) override { messages.append(t); }
    QString ringAllText() const override { return ring.join(QString()); }
    QString ringCurrentText() const override { return current >= 0 ? ring.at(current) : QString(); }
    // Steps towards older items and wraps from the oldest to the newest: with three items, 2, 1,
    // 0, then 2 again. On an empty ring it yields -1, which still means no current item.
    void ringNextItem() override { current = current > 0 ? current - 1 : int(ring.size()) - 1; }
};

// The recording and the cut and copy settings are static, shared by every model, so a test that
// changes them would affect the next one. They are set on entry and again in the destructor, which
// also runs when a failed ASSERT leaves the test early.
struct Reset {
    Reset()
    {
        CodeEditCore::cancelRecording();
        CodeEditCore::setCutAction(CodeEditCore::CutCopyLine);
        CodeEditCore::setCopyAction(CodeEditCore::CutCopyLine);
        CodeEditCore::setCutBlankLines(false);
    }
    ~Reset()
    {
        CodeEditCore::cancelRecording();
        CodeEditCore::setCutAction(CodeEditCore::CutCopyLine);
        CodeEditCore::setCopyAction(CodeEditCore::CutCopyLine);
        CodeEditCore::setCutBlankLines(false);
    }
};

// Fills the clipboard text that all models share by copying from a throwaway model, so the logs of
// the model under test stay untouched.
void setClip(const QString &text)
{
    ClipModel e;
    e.setText(text);
    e.selectAll();
    e.copy(false);
}

// Reads the shared clipboard by pasting into a fresh model. Call it outside a recording, since
// pastes are recorded too.
QString clip()
{
    ClipModel e;
    e.paste();
    return e.text();
}

TEST(Clipboard, CopyCutAndTheirMessages)
{
    Reset reset;
    ClipModel e{QStringLiteral("first\nsecond")};
    setClip(QStringLiteral("before"));
    CodeEditCore::setCopyAction(CodeEditCore::CutCopyNothing);
    e.copy();
    EXPECT_EQ(clip(), QStringLiteral("before"));
    EXPECT_TRUE(e.messages.isEmpty());

    CodeEditCore::setCopyAction(CodeEditCore::CutCopyLine);
    // Without a selection the whole line is taken whatever the column, and the last line gains a
    // line break it lacks in the text.
    e.setCaret({1, 2}, false);
    e.copy();
    EXPECT_EQ(clip(), QStringLiteral("second\n"));
    EXPECT_EQ(e.messages.last(), QStringLiteral("Line copied to clipboard"));
    e.setCaret({0, 0}, false);
    e.copyAppend();
    EXPECT_EQ(clip(), QStringLiteral("second\nfirst\n"));
    // The hook is given just the piece being appended, not the combined clipboard text.
    EXPECT_EQ(e.copies, (QStringList{"second\n", "first\n"}));
    EXPECT_EQ(e.messages.last(), QStringLiteral("Line appended to clipboard"));

    CodeEditCore::setCopyAction(CodeEditCore::CutCopyWord);
    e.setCaret({0, 2}, false);
    e.copy();
    EXPECT_EQ(clip(), QStringLiteral("first"));

    ClipModel blank{QStringLiteral("a\n\nb")};
    // With blank-line cutting off, the empty line is still removed and reported through the hook,
    // but the clipboard keeps "first".
    blank.setCaret({1, 0}, false);
    blank.cut();
    EXPECT_EQ(blank.text(), QStringLiteral("a\nb"));
    EXPECT_EQ(clip(), QStringLiteral("first"));
    EXPECT_EQ(blank.cuts, QStringList{"\n"});
    CodeEditCore::setCutBlankLines(true);
    // The caret is now on "b". The cut takes the line, not the word, because the cut action is
    // separate from the copy action set above.
    blank.cut();
    EXPECT_EQ(clip(), QStringLiteral("b\n"));
    EXPECT_EQ(blank.undoActions().first()->description(), QStringLiteral("Cut"));
}

TEST(Clipboard, MarkedLines)
{
    Reset reset;
    ClipModel e{QStringLiteral("0\n1\n2\n3\n4\n5\n6\n7\n8")};
    setClip(QStringLiteral("kept"));
    // No line marked: nothing is cut or copied, the clipboard keeps its text and the message
    // says why (never that lines were cut).
    e.setCaret({4, 0}, false);
    e.cutMarked();
    EXPECT_FALSE(e.canUndo());
    // The caret goes to the start of the text even though nothing was cut.
    EXPECT_EQ(e.caret(), CodeBufferPosition(0, 0));
    EXPECT_EQ(clip(), QStringLiteral("kept"));
    EXPECT_TRUE(e.cuts.isEmpty());
    EXPECT_EQ(e.messages.last(), QStringLiteral("No lines are marked"));
    e.cutMarkedAppend();
    e.copyMarked();
    e.copyMarkedAppend();
    EXPECT_EQ(clip(), QStringLiteral("kept"));
    EXPECT_TRUE(e.cuts.isEmpty());
    EXPECT_TRUE(e.copies.isEmpty());
    EXPECT_EQ(e.messages.mid(e.messages.size() - 3), QStringList(3, QStringLiteral("No lines are marked")));
    for (int l : {2, 3, 7})
        e.setBookmark(l, 1);
    e.copyMarked();
    EXPECT_EQ(clip(), QStringLiteral("2\n3\n7\n"));
    e.cutMarked();
    EXPECT_EQ(e.text(), QStringLiteral("0\n1\n4\n5\n6\n8"));
    EXPECT_EQ(clip(), QStringLiteral("2\n3\n7\n"));
    // The marks went away with their lines; -1 means none was found.
    EXPECT_EQ(e.bookmarkFind(0, 1), -1);
    EXPECT_EQ(e.messages.last(), QStringLiteral("Marked lines cut to clipboard"));
    e.setBookmark(1, 1);
    e.cutMarkedAppend();
    // Appended text follows in the order of the cuts, not of the lines: "1" stood above the others
    // in the document.
    EXPECT_EQ(clip(), QStringLiteral("2\n3\n7\n1\n"));
    EXPECT_EQ(e.messages.last(), QStringLiteral("Marked lines cut to clipboard"));
}

TEST(Clipboard, PastesAndConversions)
{
    Reset reset;
    setClip(QStringLiteral("one\r\ntwo\rthree"));
    ClipModel e;
    e.paste();
    EXPECT_EQ(e.getAllText(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(e.messages.last(), QStringLiteral("Inserted from the clipboard"));

    setClip(QStringLiteral("ab"));
    ClipModel r;
    // The argument repeats the next command: three pastes, each with its own undo action, after
    // which the argument is used up.
    r.setArgument(3);
    r.paste();
    EXPECT_EQ(r.text(), QStringLiteral("ababab"));
    EXPECT_EQ(r.undoActions().size(), 3);
    EXPECT_EQ(r.pendingArgument(), 0);

    EXPECT_EQ(CodeEditCore::makeString(QStringLiteral("abc")), QStringLiteral("\"abc\""));
    EXPECT_EQ(CodeEditCore::makeString(QStringLiteral("\\\n\"")), QStringLiteral("\"\\\\\\n\\\"\""));
    // A line feed is escaped, a lone carriage return is left as it is.
    EXPECT_EQ(CodeEditCore::makeString(QStringLiteral("a\rb")), QStringLiteral("\"a\rb\""));
    EXPECT_EQ(CodeEditCore::makeComment(QStringLiteral("x*/y")), QStringLiteral("/*x**y*/"));
    EXPECT_EQ(CodeEditCore::makeHTML(QStringLiteral("a<b & \"c\"")), QStringLiteral("a&lt;b &amp; &quot;c&quot;"));

    setClip(QStringLiteral("x\ry"));
    ClipModel s;
    s.pasteAsString();
    // The unescaped carriage return breaks the line on insertion, so the literal spans two lines.
    EXPECT_EQ(s.getAllText(), (QStringList{"\"x", "y\""}));
}

TEST(Clipboard, TheRing)
{
    Reset reset;
    ClipModel e;
    e.ring = {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
    e.current = 2;
    // This call inserts item 2, the current one, and leaves it selected; the following calls
    // replace that selection with items 1 and 0.
    e.cycleClipboardRing();
    EXPECT_EQ(e.text(), QStringLiteral("third"));
    EXPECT_EQ(e.getSelectedText(), QStringLiteral("third"));
    e.cycleClipboardRing();
    EXPECT_EQ(e.text(), QStringLiteral("second"));
    e.cycleClipboardRing();
    EXPECT_EQ(e.text(), QStringLiteral("first"));
    // Cycling also puts the inserted item on the clipboard.
    EXPECT_EQ(clip(), QStringLiteral("first"));
    ClipModel all;
    all.ring = e.ring;
    all.pasteAll();
    EXPECT_EQ(all.text(), QStringLiteral("firstsecondthird"));
    EXPECT_EQ(all.messages.last(), QStringLiteral("Inserted from the clipboard ring"));
}

TEST(Bookmarks, MarksAndNavigation)
{
    // Twelve line breaks make thirteen empty lines, 0 to 12.
    ClipModel e{QString(12, QLatin1Char('\n'))};
    e.bookmarkToggle(5);
    EXPECT_EQ(CodeEditCore::bookmarkFill(e.buffer().data(0)), 5);
    // Toggling the same number again removes the mark, leaving the line's data at 0.
    e.bookmarkToggle(5);
    EXPECT_EQ(e.buffer().data(0), 0u);
    e.setBookmark(3, 2);
    e.setBookmark(10, 2);
    e.setCaret({10, 0}, false);
    e.bookmarkNext();
    EXPECT_EQ(e.caret(), CodeBufferPosition(3, 0));
    e.bookmarkPrev();
    EXPECT_EQ(e.caret(), CodeBufferPosition(10, 0));
    // The two anchors make a selection, which bookmarkFirst keeps and bookmarkNext drops.
    e.setAnchor(0, {0, 0});
    e.setAnchor(1, {1, 0});
    e.bookmarkFirst();
    EXPECT_EQ(e.caret(), CodeBufferPosition(3, 0));
    EXPECT_TRUE(e.selecting());
    e.bookmarkNext();
    EXPECT_FALSE(e.selecting());
    e.setBookmark(3, 0);
    EXPECT_EQ(e.buffer().data(3), 0u);
    e.setBookmark(99, 1); // out of range: ignored
    e.setBookmark(4, 40);
    // A number that is too large is limited to 31, not wrapped: 40 modulo 32 would give 8.
    EXPECT_EQ(CodeEditCore::bookmarkFill(e.buffer().data(4)), 31);
    e.bookmarkClearAll();
    EXPECT_EQ(e.bookmarkFind(0, 1), -1);
    e.setBookmark(10, 7);
    EXPECT_EQ(CodeEditCore::bookmarkFill(e.buffer().data(10)), 7);
}

TEST(Macros, RecordPauseStopPlay)
{
    Reset reset;
    ClipModel a{QStringLiteral("\n\n")};
    CodeEditCore::startRecording();
    a.typeKey(QStringLiteral("h"), false);
    a.typeKey(QStringLiteral("i"), false);
    a.lineDown();
    a.wordRightEndExtend();
    CodeEditCore::pauseRecording();
    a.lineDown(); // not recorded
    a.playRecording(); // not while paused
    CodeEditCore::resumeRecording();
    a.surround(QStringLiteral("("), QStringLiteral(")")); // refused while recording
    EXPECT_EQ(a.text(), QStringLiteral("hi\n\n"));
    CodeEditCore::stopRecording();
    // An ASSERT, because the at() calls below need these entries: two typed keys, the line move
    // and the word extension.
    ASSERT_EQ(CodeEditCore::recording().size(), 4);
    EXPECT_EQ(CodeEditCore::recording().at(0), (CodeEditCore::CodeEditCommand{Edit::TypedText, QStringLiteral("h")}));
    EXPECT_EQ(CodeEditCore::recording().at(3).command, Edit::WordRightExtend);

    ClipModel b{QStringLiteral("one\ntwo\nthree")};
    b.setCaret({0, 0}, false);
    b.playRecording();
    EXPECT_EQ(b.text(), QStringLiteral("hione\ntwo\nthree"));
    EXPECT_EQ(b.caret().line, 1);
    // After "hi" the caret is at column 2; one line down that is before the "o" of "two", which
    // the extension selects.
    EXPECT_EQ(b.getSelectedText(), QStringLiteral("o"));
    EXPECT_EQ(CodeEditCore::recording().size(), 4); // playback records nothing

    // Set before recording starts, so that the helper's own commands stay out of the macro.
    setClip(QStringLiteral("p"));
    CodeEditCore::startRecording();
    ClipModel c;
    c.setArgument(2);
    c.paste();
    CodeEditCore::stopRecording();
    // The repeat count is recorded as two separate pastes, so playback needs no argument. The four
    // earlier commands are gone: starting a recording discards the previous one.
    EXPECT_EQ(CodeEditCore::recording().size(), 2);
    ClipModel d;
    d.playRecording();
    EXPECT_EQ(d.text(), QStringLiteral("pp"));

    CodeEditCore::cancelRecording();
    ClipModel f{QStringLiteral("x")};
    f.playRecording();
    EXPECT_EQ(f.text(), QStringLiteral("x"));
}

TEST(Macros, RepeatCountMessages)
{
    ClipModel e;
    e.setArgument(0);
    EXPECT_TRUE(e.messages.isEmpty());
    e.setArgument(7);
    EXPECT_EQ(e.messages, QStringList{"Argument: 7"});
    // Reading the argument consumes it, so the order matters: 7, then the default of 1.
    EXPECT_EQ(e.argument(), 7);
    EXPECT_EQ(e.argument(), 1);
}

} // namespace

namespace {

// A category is the bracketed part that ends the title, and there must be text before it. A
// bracket at the start or in the middle stays in the text, so "a [b] c [d]" loses just "[d]".
TEST(Diagnostics, TitlesAndTheirCategories)
{
    const struct {
        const char *title, *text, *category;
    } cases[] = {
        {"unused variable 'x' [-Wunused-variable]", "unused variable 'x'", "-Wunused-variable"},
        {"[note] message text", "[note] message text", ""},
        {"[whole]", "[whole]", ""},
        {"ends with ] only", "ends with ] only", ""},
        {"plain", "plain", ""},
        {"a [b] c [d]", "a [b] c", "d"},
    };
    for (const auto &c : cases) {
        QString text, category;
        CodeEditCore::splitDiagnosticTitle(QString::fromUtf8(c.title), &text, &category);
        // The title is streamed into the message to show which row failed.
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.title;
        EXPECT_EQ(category, QString::fromUtf8(c.category)) << c.title;
    }
}

} // namespace
