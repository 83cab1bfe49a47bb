// Cut, copy and paste: the selection, whole lines, the marked lines or the word or line at
// the caret; appending; the blank-text rule; the converting pastes and the clipboard ring.
#include "ide/editor/core/CodeEditCore.h"

#include "foundation/TextUtils.h"

// Static, so one choice holds for all editors. They decide what cut and copy take when nothing is
// selected: the caret's line, the word at the caret, or nothing for another value.
CodeEditCore::CutCopyAction CodeEditCore::s_cutAction = CodeEditCore::CutCopyLine;
CodeEditCore::CutCopyAction CodeEditCore::s_copyAction = CodeEditCore::CutCopyLine;
// While false, text of white space alone does not replace the clipboard; despite the name,
// setClipboard applies this to copies too.
bool CodeEditCore::s_cutBlankLines = false;
QString CodeEditCore::s_modelClipboard;

namespace {

// The numbers handed to recordCommand. They count on from the two set values, so CutAppendCommand
// is 12, CopyCommand 17 and PasteAllCommand 34; an entry put in the middle would renumber those
// after it.
enum : int {
    CutCommand = 11, CutAppendCommand, CutLinesCommand, CutLinesAppendCommand, CutMarkedCommand,
    CutMarkedAppendCommand, CopyCommand, CopyAppendCommand, CopyLinesCommand, CopyLinesAppendCommand,
    CopyMarkedCommand, CopyMarkedAppendCommand,
    PasteCommand = 30, PasteAsStringCommand, PasteAsCommentCommand, PasteAsHTMLCommand, PasteAllCommand,
};

} // namespace

// Appending skips the blank test, so blank lines can be added to a text being collected.
void CodeEditCore::setClipboard(const QString &text, bool append)
{
    if (append)
        setClipboardText(clipboardText() + text);
    else if (s_cutBlankLines || !text.simplified().isEmpty())
        setClipboardText(text);
}

// With a selection its text is taken as it stands; without one s_copyAction picks the line or the
// word.
void CodeEditCore::copy(bool append)
{
    if (selecting()) {
        const QString text = getSelectedText();
        setClipboard(text, append);
        notifyTextCopied(text);
        sendMessage(append ? QStringLiteral("Selection appended to clipboard") : QStringLiteral("Selection copied to clipboard"));
        return;
    }
    if (s_copyAction == CutCopyLine) {
        copyLines(append);
    } else if (s_copyAction == CutCopyWord) {
        // selectWord leaves a selection or none. The second call therefore takes the selecting
        // branch and cannot come back here, and with no word at the caret nothing is copied.
        selectWord();
        if (selecting())
            copy(append);
    }
}

// A selection is widened to whole lines first and stays widened afterwards. Without one the
// caret's line is taken, with a line feed added so that pasting it at column 0 gives a full line
// again.
void CodeEditCore::copyLines(bool append)
{
    if (selecting()) {
        makeWholeLineSelection();
        copy(append);
        return;
    }
    const QString text = m_buffer.text(m_caret.line) + QLatin1Char('\n');
    setClipboard(text, append);
    notifyTextCopied(text);
    sendMessage(append ? QStringLiteral("Line appended to clipboard") : QStringLiteral("Line copied to clipboard"));
}

void CodeEditCore::copyMarked(bool append)
{
    QString text;
    for (const QCodeLine &l : m_buffer.lines())
        if (l.mark & QCodeLine::Bookmark)
            text += l.text + QLatin1Char('\n');
    if (text.isEmpty()) {
        // Nothing copied: the clipboard keeps what it held, and the message says why.
        sendMessage(QStringLiteral("No lines are marked"));
        return;
    }
    setClipboard(text, append);
    notifyTextCopied(text);
    sendMessage(append ? QStringLiteral("Marked lines appended to clipboard") : QStringLiteral("Marked lines copied to clipboard"));
}

void CodeEditCore::cut(bool append)
{
    if (!okToModify())
        return;
    if (selecting()) {
        // Copying and deleting share one batch, so one undo step brings the text back. The text
        // has to be read before deleteSelectedText removes it.
        beginUpdate(0, IconCut);
        sync(m_caret);
        const QString text = getSelectedText();
        setClipboard(text, append);
        notifyTextCut(text);
        deleteSelectedText();
        endUpdate(RepaintAll | Deselect);
        sendMessage(QStringLiteral("Selection cut to clipboard"));
        return;
    }
    if (s_cutAction == CutCopyLine) {
        cutLines(append);
    } else if (s_cutAction == CutCopyWord) {
        selectWord();
        if (selecting())
            cut(append);
    }
}

void CodeEditCore::cutLines(bool append)
{
    if (!okToModify())
        return;
    if (selecting()) {
        makeWholeLineSelection();
        cut(append);
        return;
    }
    beginUpdate(0, IconCut);
    const int line = m_caret.line;
    const QString text = m_buffer.text(line) + QLatin1Char('\n');
    setClipboard(text, append);
    notifyTextCut(text);
    // The range runs to the start of the next line, so the line break goes too. On the last line
    // deleteText stops at the end of the text, and an empty line remains.
    deleteText({line, 0}, {line + 1, 0}, true);
    endUpdate(RepaintAll);
    sendMessage(append ? QStringLiteral("Line cut and appended to clipboard") : QStringLiteral("Line cut to clipboard"));
}

void CodeEditCore::cutMarked(bool append)
{
    if (!okToModify())
        return;
    beginUpdate(0, IconCut);
    if (selecting()) {
        dropSelection();
        repaintAll();
    }
    // deleteText does not move the caret. At the start of the document it stays a valid position
    // whichever lines go.
    documentStart(0);
    QList<int> marked;
    for (int l = 0; l < lineCount(); ++l) {
        QCodeLine *line = m_buffer.getLine(l);
        if (line && (line->mark & QCodeLine::Bookmark)) {
            marked.append(l);
            line->mark &= ~quint32(QCodeLine::Bookmark);
        }
    }
    // All texts are gathered before the first deletion, while the indices in marked still fit the
    // store.
    QString text;
    for (int l : std::as_const(marked))
        text += m_buffer.text(l) + QLatin1Char('\n');
    for (int k = 0; k < marked.size(); ++k) {
        const int l = marked.at(k) - k;
        deleteText({l, 0}, {l + 1, 0}, true);
    }
    endUpdate();
    if (marked.isEmpty()) {
        sendMessage(QStringLiteral("No lines are marked"));
        return;
    }
    notifyTextCut(text);
    setClipboard(text, append);
    sendMessage(QStringLiteral("Marked lines cut to clipboard"));
}

void CodeEditCore::cut() { recordCommand(CutCommand); cut(false); }
void CodeEditCore::cutAppend() { recordCommand(CutAppendCommand); cut(true); }
void CodeEditCore::cutLines() { recordCommand(CutLinesCommand); cutLines(false); }
void CodeEditCore::cutLinesAppend() { recordCommand(CutLinesAppendCommand); cutLines(true); }
void CodeEditCore::cutMarked() { recordCommand(CutMarkedCommand); cutMarked(false); }
void CodeEditCore::cutMarkedAppend() { recordCommand(CutMarkedAppendCommand); cutMarked(true); }
void CodeEditCore::copy() { recordCommand(CopyCommand); copy(false); }
void CodeEditCore::copyAppend() { recordCommand(CopyAppendCommand); copy(true); }
void CodeEditCore::copyLines() { recordCommand(CopyLinesCommand); copyLines(false); }
void CodeEditCore::copyLinesAppend() { recordCommand(CopyLinesAppendCommand); copyLines(true); }
void CodeEditCore::copyMarked() { recordCommand(CopyMarkedCommand); copyMarked(false); }
void CodeEditCore::copyMarkedAppend() { recordCommand(CopyMarkedAppendCommand); copyMarked(true); }

// The text replaces a selection, and deletion and insertion form one undo step. With empty text
// the selection is still deleted, but no message is sent.
void CodeEditCore::paste(int command, const QString &textIn)
{
    recordCommand(command);
    if (!okToModify())
        return;
    QString text = textIn;
    // Pairs go before single carriage returns. The other way round, one CR LF would turn into two
    // line feeds.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    beginUpdate(0, IconPaste);
    if (selecting())
        deleteSelectedText();
    if (!text.isEmpty() && okToModify())
        insertText(m_caret, text, true);
    endUpdate(RepaintAll);
    if (!text.isEmpty())
        sendMessage(QStringLiteral("Inserted from the clipboard"));
}

// Unlike the form with a command number, this one records no command, leaves a selection in place
// and sends no message.
void CodeEditCore::paste(const QString &textIn)
{
    if (!okToModify())
        return;
    QString text = textIn;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    beginUpdate(0, IconPaste);
    if (!text.isEmpty())
        insertText(m_caret, text, true);
    endUpdate(RepaintAll);
}

// The pending count repeats the paste, and each round is a batch and so an undo step of its own.
void CodeEditCore::paste()
{
    const int n = argument();
    for (int i = 0; i < n; ++i)
        paste(PasteCommand, clipboardText());
}

void CodeEditCore::pasteAsString() { paste(PasteAsStringCommand, makeString(clipboardText())); }
void CodeEditCore::pasteAsComment() { paste(PasteAsCommentCommand, makeComment(clipboardText())); }
void CodeEditCore::pasteAsHTML() { paste(PasteAsHTMLCommand, makeHTML(clipboardText())); }

void CodeEditCore::pasteAll()
{
    recordCommand(PasteAllCommand);
    if (!okToModify())
        return;
    beginUpdate(0, IconPaste);
    if (selecting())
        deleteSelectedText();
    const QString text = ringAllText();
    if (!text.isEmpty() && okToModify())
        insertText(m_caret, text, true);
    endUpdate(RepaintAll);
    if (!text.isEmpty())
        sendMessage(QStringLiteral("Inserted from the clipboard ring"));
}

// Repeated calls step through the ring. The first inserts the current item and leaves it selected;
// the next finds that same text selected, deletes it, moves the ring on and inserts the following
// item.
void CodeEditCore::cycleClipboardRing()
{
    if (!okToModify())
        return;
    beginUpdate(0, IconPaste);
    QString text = ringCurrentText();
    if (selecting() && getSelectedText() == text) {
        deleteSelectedText();
        ringNextItem();
        text = ringCurrentText();
    }
    // Taken after the deletion and before insertText moves the caret, so the anchors set below
    // enclose just the inserted text.
    const CodeBufferPosition start = m_caret;
    if (!text.isEmpty())
        insertText(m_caret, text, true);
    setClipboardText(text);
    m_anchor[0] = start;
    m_anchor[1] = m_caret;
    endUpdate(RepaintAll);
}

QString CodeEditCore::makeString(const QString &textIn)
{
    QString text = textIn;
    // Backslashes go first. Done after the others, this would double the backslashes that the line
    // feed and quote replacements bring in.
    text.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    text.replace(QLatin1String("\n"), QLatin1String("\\n"));
    text.replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString CodeEditCore::makeComment(const QString &textIn)
{
    QString text = textIn;
    // A comment end inside the text would close the new comment early. The replacement has the
    // same length, so columns keep their places.
    text.replace(QLatin1String("*/"), QLatin1String("**"));
    return QStringLiteral("/*") + text + QStringLiteral("*/");
}

QString CodeEditCore::makeHTML(const QString &text)
{
    return xmlEscapeEntities(text);
}
