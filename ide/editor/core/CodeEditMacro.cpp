// The program's keyboard-macro recording, its playback, and the repeat count.
#include "ide/editor/core/CodeEditCore.h"

#include <map>

// Static, so a macro recorded in one editor can be played in another.
QList<CodeEditCore::CodeEditCommand> CodeEditCore::s_recording;
// 0 is idle, 1 is recording and 2 is paused.
int CodeEditCore::s_recordingState = 0;

// Works only from idle: a second start, even while paused, leaves the running recording alone.
// Starting from idle discards the previous macro.
void CodeEditCore::startRecording()
{
    if (s_recordingState != 0)
        return;
    s_recording.clear();
    s_recordingState = 1;
}

// Only a running recording can be paused; in the other states the call does nothing, so pausing
// cannot start one.
void CodeEditCore::pauseRecording()
{
    if (s_recordingState == 1)
        s_recordingState = 2;
}

// Only a paused recording resumes. From idle nothing happens, so a finished macro does not grow by
// accident.
void CodeEditCore::resumeRecording()
{
    if (s_recordingState == 2)
        s_recordingState = 1;
}

// Ends a running or paused recording but keeps the steps, which playRecording needs afterwards.
void CodeEditCore::stopRecording()
{
    s_recordingState = 0;
}

// Unlike stopRecording this also empties the list, so there is nothing left to play.
void CodeEditCore::cancelRecording()
{
    s_recordingState = 0;
    s_recording.clear();
}

// Commands may call this at any time, since the state is tested here. While paused or idle the
// step is dropped. The text matters for typed text; the other commands replay from their number
// alone.
void CodeEditCore::recordCommand(int value, const QString &text)
{
    if (s_recordingState == 1)
        s_recording.append({value, text});
}

// Zero clears the count without a message; any other value is also shown to the user.
void CodeEditCore::setArgument(int n)
{
    m_argument = n;
    if (n != 0)
        notifyMessage(QStringLiteral("Argument: %1").arg(n));
}

void CodeEditCore::playRecording()
{
    // Played commands call recordCommand themselves, so playing during a recording would append
    // the macro to itself. A paused recording blocks playback as well.
    if (s_recordingState != 0)
        return;
    // A copy: a played command may not change the recording, but the list is the program's.
    const QList<CodeEditCommand> steps = s_recording;
    // Steps run in recorded order on this editor, each starting from the caret and selection the
    // previous one left.
    for (const CodeEditCommand &step : steps)
        playCommand(step);
}

// Runs one recorded step: typed text is inserted, the bookmark toggle is called directly, and the
// rest goes through the table. Several operations are overloaded, as with matchDelimiter, and the
// Slot type selects the version without parameters. Those versions may record themselves, which is
// harmless here because playRecording runs only when idle.
void CodeEditCore::playCommand(const CodeEditCommand &step)
{
    using Slot = void (CodeEditCore::*)();
    // The command values as recorded (append only, see Edit.h) and the operation each plays.
    static const std::map<int, Slot> table = {
        {7, &CodeEditCore::deleteBack}, {8, &CodeEditCore::deleteForward}, {9, &CodeEditCore::deleteWordLeft},
        {10, &CodeEditCore::deleteWordRight}, {11, &CodeEditCore::cut}, {12, &CodeEditCore::cutAppend},
        {13, &CodeEditCore::cutLines}, {14, &CodeEditCore::cutLinesAppend}, {15, &CodeEditCore::cutMarked},
        {16, &CodeEditCore::cutMarkedAppend}, {17, &CodeEditCore::copy}, {18, &CodeEditCore::copyAppend},
        {19, &CodeEditCore::copyLines}, {20, &CodeEditCore::copyLinesAppend}, {21, &CodeEditCore::copyMarked},
        {22, &CodeEditCore::copyMarkedAppend}, {30, &CodeEditCore::paste}, {31, &CodeEditCore::pasteAsString},
        {32, &CodeEditCore::pasteAsComment}, {33, &CodeEditCore::pasteAsHTML}, {34, &CodeEditCore::pasteAll},
        {35, &CodeEditCore::topOfWindow}, {36, &CodeEditCore::topOfWindowExtend}, {37, &CodeEditCore::bottomOfWindow},
        {38, &CodeEditCore::bottomOfWindowExtend}, {39, &CodeEditCore::undo}, {40, &CodeEditCore::redo},
        {41, &CodeEditCore::undoAll}, {42, &CodeEditCore::redoAll}, {43, &CodeEditCore::enter},
        {44, &CodeEditCore::breakLine}, {45, &CodeEditCore::downLine}, {46, &CodeEditCore::charLeft},
        {47, &CodeEditCore::charLeftExtend}, {48, &CodeEditCore::charRight}, {49, &CodeEditCore::charRightExtend},
        {50, &CodeEditCore::wordLeft}, {51, &CodeEditCore::wordLeftExtend}, {52, &CodeEditCore::wordRight},
        {53, &CodeEditCore::wordRightExtend}, {54, &CodeEditCore::lineUp}, {55, &CodeEditCore::lineUpExtend},
        {56, &CodeEditCore::lineUpChunk}, {57, &CodeEditCore::lineDown}, {58, &CodeEditCore::lineDownExtend},
        {59, &CodeEditCore::lineDownChunk}, {60, &CodeEditCore::lineStartToggle},
        {61, &CodeEditCore::lineStartToggleExtend}, {62, &CodeEditCore::lineEnd}, {63, &CodeEditCore::lineEndExtend},
        {64, &CodeEditCore::lineIndent}, {65, &CodeEditCore::lineOutdent}, {66, &CodeEditCore::lineNextEnd},
        {67, &CodeEditCore::commentSelection}, {68, &CodeEditCore::uncommentSelection},
        {69, &CodeEditCore::sortAscending}, {70, &CodeEditCore::sortDescending}, {71, &CodeEditCore::pageUp},
        {72, &CodeEditCore::pageUpExtend}, {73, &CodeEditCore::pageDown}, {74, &CodeEditCore::pageDownExtend},
        {75, &CodeEditCore::documentStart}, {76, &CodeEditCore::documentStartExtend},
        {77, &CodeEditCore::documentEndExtend}, {78, &CodeEditCore::documentEnd}, {79, &CodeEditCore::selectAll},
        {80, &CodeEditCore::selectLine}, {81, &CodeEditCore::selectWord}, {82, &CodeEditCore::tab},
        {83, &CodeEditCore::backtab}, {84, &CodeEditCore::tabify}, {85, &CodeEditCore::untabify},
        {86, &CodeEditCore::uppercase}, {87, &CodeEditCore::lowercase}, {88, &CodeEditCore::switchcase},
        {89, &CodeEditCore::alignLeft}, {90, &CodeEditCore::alignRight}, {91, &CodeEditCore::center},
        {92, &CodeEditCore::insertLineAbove}, {93, &CodeEditCore::insertLineBelow},
        {95, &CodeEditCore::bookmarkNext}, {96, &CodeEditCore::bookmarkPrev}, {97, &CodeEditCore::bookmarkFirst},
        {98, &CodeEditCore::bookmarkLast}, {99, &CodeEditCore::bookmarkClearAll},
        {100, &CodeEditCore::overwriteToggle}, {101, &CodeEditCore::matchDelimiter},
        {102, &CodeEditCore::matchDelimiterExtend}, {103, &CodeEditCore::deleteLine}, {104, &CodeEditCore::deleteWord},
        {105, &CodeEditCore::deleteStartOfLine}, {106, &CodeEditCore::deleteEndOfLine},
        {107, &CodeEditCore::deleteSentence}, {109, &CodeEditCore::transposeLines},
        {110, &CodeEditCore::transposeWords},
    };
    if (step.command == Edit::TypedText) {
        // The operations in the table make this check for themselves where they need it, but typed
        // text is inserted directly and has to be checked here.
        if (!okToModify())
            return;
        // The step's whole text goes in as one insertion, within a single update.
        beginUpdate(0, IconMacro);
        insertText(m_caret, step.text, true);
        endUpdate(RepaintAll);
        return;
    }
    // The toggle takes a fill argument, so a pointer to it does not fit the table's type for
    // functions without parameters.
    if (step.command == 94) {
        bookmarkToggle();
        return;
    }
    const auto it = table.find(step.command);
    // A number with no entry, such as 108, is skipped and the macro goes on with its next step.
    if (it != table.end())
        (this->*(it->second))();
}
