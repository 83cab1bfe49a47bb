/*
 * Runs Forth text in one long-lived context and shows the result in the console widget. A typed
 * line arrives at process(), which wraps it as a source for run(); load() and oneLiner() feed the
 * same context from a file or a string, so definitions and stack contents carry over between them.
 * The console is also the context's message sink and the engine behind the host words, which
 * exchange values with Forth through the data stack. While the interpreter runs, keepRunning
 * handles events, so other methods can be entered in the middle of a run.
 */
#include "ide/forth/FSConsole.h"

#include "forth/ForthInterpreter.h"
#include "forth/ForthWords.h"
#include "forth/WordList.h"
#include "foundation/HException.h"
#include "ide/forth/ScriptConsoleServices.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>

#include <algorithm>
#include <cstdio>

FSConsole::FSConsole(QWidget *parent, const char *, unsigned)
    : ConsoleWidget(parent, this), m_context(std::make_unique<FSContext>())
{
    setFrameShape(QFrame::NoFrame);
    setFreshLineOnPrompt(false);
    connect(this, &ConsoleWidget::inputReady, this, &FSConsole::process);
    startInput(QString());
    m_context->messages = this;
    init_core(m_context.get());
    CodeEditScriptFunctions(this);
    // A line that loops for good must not take the IDE with it: every few thousand steps the
    // console lets the event loop run, where the user can choose "Stop".
    m_context->keepRunning = [this] {
        QApplication::processEvents();
        // A request stays set once made, so the check is not asked again. If it returns true,
        // m_stopRequested and m_stopped both become true and the interpreter receives false.
        if (!m_stopRequested && m_stopCheck && m_stopCheck())
            m_stopRequested = true;
        m_stopped = m_stopRequested;
        return !m_stopRequested;
    };
}

FSConsole::~FSConsole()
{
    // Members are destroyed after this body, so the context outlives it briefly; clearing the sink
    // keeps late output from reaching a console already being torn down.
    m_context->messages = nullptr;
}

void FSConsole::run(Source *source)
{
    m_running = true;
    m_stopRequested = false;
    m_context->source = source;
    try {
        interpreter(m_context.get());
    } catch (const HException &e) {
        // Raised by an IDE word: shown like a Forth error, the line ends.
        append(e.message() + QStringLiteral("\n"));
        // State 0 is Forth's interpreting state. An exception inside an unfinished definition
        // would otherwise leave the context compiling, and the next line would be taken as part of
        // it.
        m_context->state = 0;
    }
    m_context->source = nullptr;
    m_running = false;
}

void FSConsole::process(const QString &line)
{
    append(QStringLiteral(" "));
    StringSource source(line.toLatin1());
    const std::int64_t sourceId = m_context->sourceId;
    // In Forth, source id -1 marks input from a string. The earlier id is put back after the run.
    m_context->sourceId = -1;
    run(&source);
    m_context->sourceId = sourceId;
    // A nonzero state means a definition is still open: after ": SQ DUP" the prompt is ">" and no
    // OK appears until a later line closes it.
    if (getFSState(m_context.get()) == 0) {
        append(QStringLiteral(" OK"));
        startInput(QString());
    } else {
        startInput(QStringLiteral(">"));
    }
    scriptConsoleServices()->focusWindow(this);
}

bool FSConsole::load(const QString &path)
{
    // The probe only tests whether the file opens. Failure returns true, because nothing was
    // stopped.
    FILE *probe = std::fopen(QFile::encodeName(path).constData(), "r");
    if (!probe)
        return true;
    std::fclose(probe);
    m_running = true;
    m_stopRequested = false;
    m_stopped = false;
    try {
        interpret_file(m_context.get(), QFile::encodeName(path).constData());
    } catch (const HException &e) {
        append(e.message() + QStringLiteral("\n"));
        m_context->state = 0;
    }
    m_running = false;
    return !m_stopped;
}

QString FSConsole::oneLiner(const QString &text)
{
    StringSource source(text.toLatin1());
    // With no sink, scriptOutput() drops its text too. The sink must be restored on both paths,
    // which is why the exception is caught here.
    m_context->messages = nullptr;
    m_context->source = &source;
    QString result;
    try {
        result = interpreter(m_context.get());
    } catch (const HException &e) {
        result = e.message();
        m_context->state = 0;
    }
    m_context->source = nullptr;
    m_context->messages = this;
    return result;
}

void FSConsole::output(const QString &text)
{
    append(text);
}

void FSConsole::message(const QString &text)
{
    append(text + QStringLiteral("\n"));
}

void FSConsole::message(const FSCoordinate &, const QString &text)
{
    message(text);
}

void FSConsole::provideMethod(const QString &name, MethodWrapper *wrapper)
{
    // The entry takes ownership of the wrapper and keeps a plain pointer to this engine. It is
    // named and closed before it joins the dictionary.
    auto *entry = m_context->make<Unwrapper>(wrapper, this);
    entry->name = name;
    entry->flags = 0;
    entry->close();
    addDictionary(m_context.get(), entry);
}

void FSConsole::returnValue(const QString &text)
{
    m_context->dataStack.push(X(text));
}

void FSConsole::returnValue(int value)
{
    m_context->dataStack.push(X(value));
}

QString FSConsole::fetchStringArgument()
{
    return m_context->dataStack.pop().str();
}

int FSConsole::fetchIntegerArgument()
{
    return int(m_context->dataStack.pop().lit());
}

void FSConsole::scriptOutput(const QString &text)
{
    if (m_context->messages)
        m_context->messages->output(text);
}

QStringList FSConsole::match(const QString &prefix)
{
    const QString upper = prefix.toUpper();
    QStringList kept;
    const QStringList words = forthWords(m_context.get());
    for (const QString &word : words) {
        if (word.toUpper().startsWith(upper))
            kept.append(word);
    }
    kept.sort();
    // unique() removes only neighbouring duplicates, so the sort must come first. Words differing
    // only in case both stay.
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

OmbrelPopupMenu *FSConsole::buildContextMenu()
{
    auto *menu = new OmbrelPopupMenu(this);
    addContextMenuItems(menu);
    if (m_running) {
        menu->addSeparator();
        QAction *stopItem = menu->insertItem(QStringLiteral("Stop"));
        // Reachable during a run because keepRunning processes events; the click only sets the
        // flag, which the next check reads.
        connect(stopItem, &QAction::triggered, this, [this] { stop(); });
    }
    if (!historyIsEmpty()) {
        menu->addSeparator();
        addHistoryMenu(menu);
    }
    menu->removeAccelerators();
    return menu;
}

void FSConsole::contextMenuEvent(QContextMenuEvent *event)
{
    OmbrelPopupMenu *menu = buildContextMenu();
    // popup() returns at once, so the menu has to delete itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
