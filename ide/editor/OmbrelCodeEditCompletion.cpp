// The IDE editor's code completion: the requests to the worker, the collation of its results
// and the popup that shows them.
#include "ide/editor/OmbrelCodeEdit.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/gui/BuildLog.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/OmbrelCodeEditPrivate.h"
#include "ide/editor/SuggestionPopup.h"
#include "ide/editor/clang/Clang.h"
#include "ide/editor/clang/ClangSyntaxCheck.h"
#include "ide/editor/clang/CodeCompletionThread.h"
#include "ide/editor/clang/CommandLineBuilder.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/Separators.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

BuildLog *s_completionLog = nullptr;

// A unit whose last clang run took longer than this (ms) cannot be reparsed between two keys
// of a typist: typing does not start a run on it at each key, only once it pauses.
constexpr qint64 defaultPerKeyRunBudget = 100;
qint64 s_perKeyRunBudget = defaultPerKeyRunBudget;
// The pause (ms) in the typing after which that completion starts.
constexpr int typingPause = 500;

bool completionEnabled()
{
    // Without the setting (no environment, or not declared) completion is on.
    return !environment || !environment->textEditorCodeCompletion || environment->textEditorCodeCompletion->toBool();
}

} // namespace

bool OmbrelCodeEdit::completionWaitsForPause() const
{
    return m_completionPause && m_completionPause->isActive();
}

void OmbrelCodeEdit::setPerKeyRunBudgetForTesting(std::optional<qint64> milliseconds)
{
    s_perKeyRunBudget = milliseconds.value_or(defaultPerKeyRunBudget);
}

BuildLog *OmbrelCodeEdit::completionLog()
{
    return s_completionLog;
}

QPixmap OmbrelCodeEdit::getPixmapFor(CXCursorKind kind)
{
    switch (kind) {
    case CXCursor_FieldDecl:
        return *getSourceBrowserPublicVariablePixmap();
    case CXCursor_FunctionDecl:
        return *getSourceBrowserPublicFunctionPixmap();
    case CXCursor_MacroDefinition:
        return *getSourceBrowserMacroIconPixmap();
    default:
        return *getSourceBrowserDotIconPixmap();
    }
}

QString OmbrelCodeEdit::canonicalFileName() const
{
    return filePath().canonicalPathQString();
}

QStringList OmbrelCodeEdit::completionArguments(const QString &fileName) const
{
    CodeEditWindowServices &window = OmbrelCodeEditServices::window();
    ProjectElement *element = projectSystem && projectSystem->haveSolution() ? window.selectedElement() : nullptr;
    if (element && buildSystem) {
        CommandLineBuilder recorder;
        buildSystem->preprocess(element, window.buildConfiguration(), &recorder);
        return CodeCompletionThread::formArguments(&recorder.command(), fileName);
    }
    return CodeCompletionThread::formArguments(nullptr, fileName);
}

void OmbrelCodeEdit::checkSyntax()
{
    if (canCheckSyntax() || !clangChecksSyntaxOf(filePath().fileName())) {
        CodeEdit::checkSyntax();
        return;
    }
    if (m_syntaxThread) {
        emit message(QStringLiteral("Checking the syntax of %1...").arg(filePath().fileName()));
        return;
    }
    if (!theClang().loadOnDemand()) {
        emit error(QStringLiteral("Syntax check: the clang library (%1) cannot be loaded").arg(Clang::libraryPath()));
        return;
    }
    // The parse may take a while (a source with many headers): it runs on a thread of its own,
    // on a snapshot of the text, and its verdict comes back to this editor when it ends.
    const QString file = filePath().osPathQString();
    const QStringList arguments = completionArguments(canonicalFileName().isEmpty() ? file : canonicalFileName());
    const QByteArray text = CodeCompletionThread::snapshot(getAllText());
    const int changeCount = m_buffer.changeCount();
    auto verdict = std::make_shared<ClangSyntaxVerdict>();
    QThread *thread = QThread::create([verdict, file, arguments, text] { *verdict = clangSyntaxCheck(file, arguments, text); });
    thread->setParent(this);
    m_syntaxThread = thread;
    connect(thread, &QThread::finished, this, [this, thread, verdict, changeCount] {
        thread->deleteLater();
        syntaxCheckEnded(*verdict, changeCount);
    });
    emit message(QStringLiteral("Checking the syntax of %1...").arg(filePath().fileName()));
    thread->start();
}

void OmbrelCodeEdit::syntaxCheckEnded(const ClangSyntaxVerdict &verdict, int changeCount)
{
    if (!verdict.ran) {
        emit error(QStringLiteral("Syntax check: clang could not parse %1").arg(filePath().fileName()));
        return;
    }
    if (verdict.ok) {
        emit message(QStringLiteral("No syntax errors detected"));
        return;
    }
    emit error(QStringLiteral("Syntax error: %1").arg(verdict.message));
    // The place is the text's as it was checked: the caret goes there unless the text has
    // changed since.
    if (changeCount == m_buffer.changeCount()) {
        gotoLine(verdict.line, -1); // 1-based, as clang counts
        setCaret({caret().line, std::max(0, verdict.column - 1)}, false);
    }
}

void OmbrelCodeEdit::waitForIndexThread()
{
    if (m_thread)
        m_thread->wait();
}

void OmbrelCodeEdit::releaseClang()
{
    if (m_completionPause)
        m_completionPause->stop();
    m_presentWhenEnded = false;
    waitForIndexThread();
    Clang &clang = theClang();
    if (m_unit)
        clang.disposeTranslationUnit(m_unit);
    if (m_index)
        clang.disposeIndex(m_index);
    if (m_results)
        clang.disposeCodeCompleteResults(m_results);
    m_unit = nullptr;
    m_index = nullptr;
    m_results = nullptr;
}

void OmbrelCodeEdit::findSuggestions()
{
    if (!completionEnabled()) {
        releaseClang();
        return;
    }
    if (!m_index && theClang().loadOnDemand())
        m_index = theClang().createIndex(0, 0);
    if (!m_index)
        return;
    // A request while the worker runs is dropped; the next keystroke asks again, and a
    // presentation of results the user has typed past asks again for the text as it is.
    if (m_thread && m_thread->isRunning())
        return;
    worker();
    const CompletionPlace place = completionPlace(m_buffer.text(caret().line), caret().column);
    if (m_thread->lastClangMilliseconds() > s_perKeyRunBudget && m_thread->wouldCallClang(place.place, caret().line)) {
        // Each key would start a whole reparse that outlasts the gap to the next key: the run
        // waits for a pause, which every further request pushes back.
        if (!m_completionPause) {
            m_completionPause = new QTimer(this);
            m_completionPause->setSingleShot(true);
            connect(m_completionPause, &QTimer::timeout, this, [this] {
                if (!completionEnabled() || !m_index || (m_thread && m_thread->isRunning()))
                    return;
                startCompletionRun();
            });
        }
        m_completionPause->start(typingPause);
        return;
    }
    if (m_completionPause)
        m_completionPause->stop();
    startCompletionRun();
}

CodeCompletionThread *OmbrelCodeEdit::worker()
{
    if (!m_thread) {
        m_thread = std::make_unique<CodeCompletionThread>(m_index, m_unit, m_results);
        // Queued: the signal comes from the worker's thread.
        connect(m_thread.get(), &QThread::finished, this, &OmbrelCodeEdit::completionRunEnded);
    }
    return m_thread.get();
}

void OmbrelCodeEdit::completionRunEnded()
{
    // A later run may have started before this end was delivered; its own end comes.
    if (!m_thread || m_thread->isRunning())
        return;
    if (std::exchange(m_presentWhenEnded, false) && hasFocus())
        presentSuggestions();
}

const QStringList &OmbrelCodeEdit::completionText()
{
    // The text kept from the last run: only the lines changed since are taken again, and the
    // list is not walked again over 200,000 lines.
    m_buffer.syncTextCopy(m_completionText);
    return m_completionText;
}

void OmbrelCodeEdit::startCompletionRun()
{
    worker();
    const CompletionPlace place = completionPlace(m_buffer.text(caret().line), caret().column);
    m_prefix = place.prefix;
    const QString file = canonicalFileName();
    m_requestCaret = caret();
    m_requestChange = m_buffer.changeCount();
    m_thread->setPrefix(m_prefix);
    // A run that keeps its results at an unchanged place reads no text: none is taken.
    const QStringList text = m_thread->wouldCallClang(place.place, caret().line) ? completionText() : QStringList();
    m_thread->startCompletion(this, file, completionArguments(file), text, place.place, caret().line);
}

void OmbrelCodeEdit::indexFile()
{
    if (m_thread && m_thread->isRunning())
        return;
    worker();
    if (m_buffer.changeCount() == m_indexedChangeCount)
        return;
    m_indexedChangeCount = m_buffer.changeCount();
    const QString file = canonicalFileName();
    m_thread->parseTranslationUnit(this, file, completionArguments(file), completionText());
}

QList<CodeEditSuggestion> OmbrelCodeEdit::suggestions() const
{
    QList<CodeEditSuggestion> out;
    if (!m_candidates)
        return out;
    for (int i : m_rows.rows) {
        const CollatedSuggestion &s = m_candidates->suggestions.at(i);
        CodeEditTemplate t;
        t.key = s.name;
        t.name = s.name;
        t.expansion = s.expansion;
        out << CodeEditSuggestion(getPixmapFor(CXCursorKind(s.cursorKind)), int(m_prefix.size()), t);
    }
    return out;
}

void OmbrelCodeEdit::collateSuggestions()
{
    if (!m_thread || m_thread->isRunning() || !m_thread->hasNewResults())
        return;
    // The worker collated its results and filtered them by the prefix: only its answer is
    // taken here, whatever the number of names. The candidates shown before are freed by the
    // worker once the popup lets go of them too.
    m_thread->retire(std::move(m_candidates));
    m_candidates.reset();
    m_rows = CandidateRows();
    m_signatures.clear();
    m_diagnostics.clear();
    if (!m_results || !m_thread->candidates())
        return;
    const CompletionCandidates &c = *m_thread->candidates();
    if (!c.logged.isEmpty()) {
        if (!s_completionLog) {
            // One log for the process; the main window shows it among its build logs.
            s_completionLog = new BuildLog(nullptr, "CodeCompletionLog");
            OmbrelCodeEditServices::window().addBuildLog(s_completionLog, QStringLiteral("Code Completion"));
        }
        if (s_completionLog->taskListView() && s_completionLog->taskListView()->topLevelItemCount() == 0)
            s_completionLog->beginGroup(QStringLiteral("Code completion diagnostics for ") + filePath().fileName(), 256);
        for (const Bookmark &b : c.logged)
            s_completionLog->addResult(b, 0);
    }
    m_signatures = c.signatures;
    m_diagnostics = c.diagnostics;
    m_candidates = m_thread->candidates();
    m_rows = m_thread->candidateRows();
}

void OmbrelCodeEdit::clearSuggestionFreeingCandidates()
{
    // The pop-up shown before goes at the next turn of the event loop, and with it the last
    // hold on the candidates it showed: they are freed then, not at the next completion run.
    if (QWidget *old = suggestionPopup(); old && m_thread)
        connect(old, &QObject::destroyed, this, [this] {
            if (m_thread)
                m_thread->freeRetired();
        });
    clearSuggestion(true);
    if (m_thread)
        m_thread->freeRetired();
}

void OmbrelCodeEdit::presentSuggestions()
{
    // The worker posts its ready event just before its run returns: the event may be read
    // while the thread still counts as running, when its results may not be read yet.
    if (m_thread && m_thread->isRunning()) {
        m_presentWhenEnded = true;
        return;
    }
    auto *shown = qobject_cast<SuggestionPopup *>(suggestionPopup());
    if (shown && (!shown->isVisible() || shown->editor() != this))
        shown = nullptr;
    // Results of a text the user has typed past (a request made while the worker ran) would
    // show stale names: ask again for the text as it is now. A popup the typing kept open
    // stays until the answer for the text as it is replaces its rows.
    if (m_thread && (caret() != m_requestCaret || m_buffer.changeCount() != m_requestChange)) {
        if (!shown)
            clearSuggestion(true);
        suggestionTimer().start(0);
        return;
    }
    const std::shared_ptr<const CompletionCandidates> before = shown ? m_candidates : nullptr;
    collateSuggestions();
    if (m_rows.rows.empty() && m_signatures.isEmpty() && m_diagnostics.isEmpty()) {
        clearSuggestionFreeingCandidates();
        return;
    }
    const auto picture = [](int kind) { return getPixmapFor(CXCursorKind(kind)); };
    const int current = m_rows.exact >= 0 ? m_rows.exact : m_rows.loose >= 0 ? m_rows.loose : 0;
    const bool matched = m_rows.exact >= 0 || m_rows.loose >= 0;
    // The same results filtered again as the user typed on: the open popup shows the new rows.
    if (shown && before && before == m_candidates && !m_rows.rows.empty() && !shown->suggestionList()->isHidden()) {
        SuggestionListView *list = shown->suggestionList();
        list->suggestions()->setCandidates(m_candidates, m_rows.rows, int(m_prefix.size()), picture);
        list->setCurrentRow(current);
        if (matched)
            list->setTopItem(std::max(0, current - 4));
        placePopup(shown);
        return;
    }
    clearSuggestionFreeingCandidates();
    // A tool-tip window rather than a popup: a popup window takes the keyboard on X11, and the
    // editor is to keep it (the editor closes this one on the keys and clicks it does not use).
    auto *popup = new SuggestionPopup(nullptr, "SuggestionPopup",
                                      Qt::ToolTip | Qt::CustomizeWindowHint | Qt::FramelessWindowHint, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The editor keeps the keyboard: the popup is shown without activating it.
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    setSuggestionPopup(popup);
    for (const CodeEditDiagnostic &d : std::as_const(m_diagnostics))
        popup->addDiagnostic(d);
    popup->diagnosticsSeparator()->hide();
    if (!m_signatures.isEmpty()) {
        popup->diagnosticsSeparator()->setVisible(!m_diagnostics.isEmpty());
        popup->signatureRow()->show();
        for (const CodeEditSignature &s : std::as_const(m_signatures))
            popup->addSignature(s);
        popup->setCurrentSignature(m_signatures.first());
    }
    popup->suggestionsSeparator()->hide();
    SuggestionListView *list = popup->suggestionList();
    if (!m_rows.rows.empty()) {
        popup->suggestionsSeparator()->setVisible(!m_signatures.isEmpty() || !m_diagnostics.isEmpty());
        list->show();
        list->suggestions()->setCandidates(m_candidates, m_rows.rows, int(m_prefix.size()), picture);
    }
    if (list->count() > 0) {
        list->setCurrentRow(current);
        if (matched)
            list->setTopItem(std::max(0, current - 4));
    }
    placePopup(popup);
    setFocus();
}

void OmbrelCodeEdit::placePopup(QWidget *widget)
{
    auto *popup = static_cast<SuggestionPopup *>(widget);
    const CodeBufferPosition c = caret();
    const CompletionPlace place = completionPlace(m_buffer.text(c.line), c.column);
    const CodeEditScreenPosition at = screenPositionOf(CodeBufferPosition(c.line, place.start));
    const int x = screenPositionToPointX(at) + marginWidth() - 1;
    const int y = screenPositionToPointY(at);
    auto listHeight = [](auto *list, int most, int extra) {
        if (list->count() == 0) {
            list->hide();
            return;
        }
        const int rows = std::min(list->count(), most);
        list->setFixedHeight(rows * list->sizeHintForRow(0) + 2 * list->frameWidth() + extra);
    };
    listHeight(popup->suggestionList(), 9, 0);
    listHeight(popup->diagnosticListBox(), 10, 1);
    QPoint g = mapToGlobal(QPoint(x, y + lineHeight() + 1));
    popup->move(g);
    popup->ensurePolished();
    // The window's minimum size is the one its layout gave it for the rows shown before (a
    // list narrowed as the user typed on): the layout takes the new rows' first, or the window
    // keeps the old height with the rows in the middle of an empty band.
    if (popup->layout())
        popup->layout()->activate();
    popup->resize(0, 0);
    QScreen *screen = QGuiApplication::screenAt(g);
    const QRect area = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    const int w = popup->sizeHint().width();
    const int h = popup->minimumSizeHint().height();
    int gx = g.x(), gy = g.y();
    if (gx + w > area.right())
        gx = area.right() - w;
    if (gx < area.left())
        gx = area.left();
    if (gy + h > area.bottom()) {
        // Below the line it would run off the screen: above the line, when it fits there.
        const int above = gy - lineHeight() - 1 - h;
        if (above >= area.top())
            gy = above;
    }
    popup->setGeometry(gx, gy, w, h);
    popup->show();
    if (popup->width() > w && popup->geometry().right() > area.right())
        popup->move(area.right() - popup->width(), popup->y());
}
