/*
 * Runs ECMAScript lines typed into a console page and shows that page, with others, in a dock
 * window. A typed line reaches process, which has evaluate run it in a context made on first need
 * and then asks for the next line. While the line runs, the context's periodic check lets events
 * through, so Stop or deleteContext can arrive in the middle of it. Two flags cover this: running
 * tells the engine whether to go on, and m_processing puts off dropping the context.
 */
#include "ide/forth/ScriptWindow.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "ide/forth/ScriptConsoleServices.h"
#include "script/ESClass.h"
#include "script/ESErrors.h"
#include "script/ESObject.h"
#include "script/ESString.h"
#include "script/gui/OmbrelScriptSystem.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

JavaScriptConsole *javaScriptConsole = nullptr;

// ---- The context -------------------------------------------------------------------------------

bool MyESContext2::carryOnExecuting()
{
    // Checks 1 to 10 only report the flag; the 11th lets pending events run and restarts the
    // count.
    if (++tick >= 11) {
        QApplication::processEvents();
        tick = 0;
    }
    // Read after the events have run, so a Stop chosen during them ends the line at this same
    // check.
    return running;
}

// ---- The ECMAScript console ----------------------------------------------------------------------

JavaScriptConsole::JavaScriptConsole(QWidget *parent, const char *, unsigned) : ConsoleWidget(parent, this)
{
    setFrameShape(QFrame::NoFrame);
    connect(this, &ConsoleWidget::inputReady, this, &JavaScriptConsole::process);
    startInput(QStringLiteral(">"));
}

JavaScriptConsole::~JavaScriptConsole()
{
    if (javaScriptConsole == this)
        javaScriptConsole = nullptr;
    m_context.reset();
    m_classes.clear();
}

void JavaScriptConsole::deleteContext()
{
    if (m_processing) {
        // The running line still uses it: the context goes when the line has ended.
        m_deletePending = true;
        return;
    }
    m_context.reset();
    m_classes.clear();
    // Names declared in the old context mean nothing in the new one; kept here, they would stop
    // undefinedName from reporting them.
    m_declared.clear();
}

void JavaScriptConsole::makeContext()
{
    if (m_context)
        return;
    m_context = std::make_unique<MyESContext2>();
    mkexec(nullptr, m_context.get());
    scriptConsoleServices()->installScriptObjects(m_context.get(), m_classes);
}

QStringList JavaScriptConsole::match(const QString &prefix)
{
    // A dotted word ("Math.fl") walks the named objects from the global object; the last part
    // is completed from the properties of the object reached and of its prototypes. The
    // candidates are whole words, as the console replaces the word.
    if (m_processing)
        return {};
    makeContext();
    // For "Math.fl" path is "Math." and last is "fl". Without a dot, path is empty, last is the
    // whole word and the walk below is skipped.
    const qsizetype dot = prefix.lastIndexOf(QLatin1Char('.'));
    const QString path = dot < 0 ? QString() : prefix.left(dot + 1);
    const QString last = prefix.mid(dot + 1);
    ESObject *object = m_context->global;
    if (dot >= 0) {
        for (const QString &part : prefix.left(dot).split(QLatin1Char('.'))) {
            ESObject *next = nullptr;
            // The nearest object in the prototype chain that holds the name with an object value
            // wins.
            for (ESObject *o = object; o && !next; o = o->prototype) {
                for (const ESProperty &p : o->properties) {
                    if (p.name && p.name->text == part && p.value.isObject()) {
                        next = p.value.object;
                        break;
                    }
                }
            }
            object = next;
            if (!object)
                return {};
        }
    }
    QStringList names;
    // The prototype chain is short; a depth bound keeps a cyclic one from hanging the console.
    int depth = 0;
    for (ESObject *o = object; o && depth < 64; o = o->prototype, ++depth) {
        for (const ESProperty &p : o->properties) {
            if (p.name && p.name->text.startsWith(last) && p.name->elementIndex == ESString::NotIndex)
                names.append(path + p.name->text);
        }
    }
    names.sort();
    // A name found on an object and again on its prototype is in the list twice until now.
    names.removeDuplicates();
    return names;
}

namespace {

// The line without its string literals and comments, so that only its code is searched.
QString codeOf(const QString &line)
{
    static const QRegularExpression literals(
        QStringLiteral(R"re("(?:[^"\\]|\\.)*"?|'(?:[^'\\]|\\.)*'?|//.*$|/\*.*?(?:\*/|$))re"));
    QString code = line;
    return code.replace(literals, QStringLiteral(" "));
}

} // namespace

void JavaScriptConsole::noteDeclarations(const QString &line)
{
    const QString code = codeOf(line);
    static const QRegularExpression function(QStringLiteral(R"(\bfunction\s+([A-Za-z_$][\w$]*))"));
    for (auto it = function.globalMatch(code); it.hasNext();)
        m_declared.insert(it.next().captured(1));
    // Parameters and caught exceptions are bound in scopes of their own, never read globally.
    static const QRegularExpression bound(
        QStringLiteral(R"(\bfunction\b[\s\w$]*\(([^)]*)\)|\bcatch\s*\(\s*([A-Za-z_$][\w$]*))"));
    static const QRegularExpression word(QStringLiteral(R"([A-Za-z_$][\w$]*)"));
    for (auto it = bound.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only one of the two captures takes part in a match and the other is empty: "function
        // f(a, b)" yields a and b, "catch (e)" yields e.
        for (auto w = word.globalMatch(m.captured(1) + QLatin1Char(' ') + m.captured(2)); w.hasNext();)
            m_declared.insert(w.next().captured(0));
    }
    // var a, b = f(x, y), c: the names at the start and after each comma outside brackets.
    static const QRegularExpression var(QStringLiteral(R"(\bvar\s+([^;]*))"));
    static const QRegularExpression name(QStringLiteral(R"(^\s*([A-Za-z_$][\w$]*))"));
    for (auto it = var.globalMatch(code); it.hasNext();) {
        const QString list = it.next().captured(1);
        int depth = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= list.size(); ++i) {
            // A comma is imagined past the end so that the last piece is handled too. "a, b = f(x,
            // y), c" gives "a", " b = f(x, y)" and " c"; the comma inside f(x, y) is at depth 1.
            const QChar c = i < list.size() ? list.at(i) : QLatin1Char(',');
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
                --depth;
            else if (c == QLatin1Char(',') && depth <= 0) {
                // Depth can fall below zero: in "for (var k in o)" the closing bracket belongs to
                // the for and takes it to -1, and k must still be noted.
                const QRegularExpressionMatch m = name.match(list.mid(start, i - start));
                if (m.hasMatch())
                    m_declared.insert(m.captured(1));
                start = i + 1;
            }
        }
    }
}

QString JavaScriptConsole::undefinedName(const QString &line)
{
    const QString code = codeOf(line);
    // The lookbehind skips property names after a dot and letters inside numbers, as the e of 1e5.
    static const QRegularExpression identifier(QStringLiteral(R"((?<![\w$.])([A-Za-z_$][\w$]*))"));
    static const QRegularExpression underTypeof(QStringLiteral(R"(\btypeof[\s(]*$)"));
    for (auto it = identifier.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString word = m.captured(1);
        if (word == QLatin1String("undefined") || m_declared.contains(word) ||
            underTypeof.match(code.left(m.capturedStart(1))).hasMatch())
            continue;
        // Only a property of the global object that is still undefined counts; other words are
        // passed over. For foo + 1 with foo never assigned, the value is NaN and foo is returned.
        for (const ESProperty &p : m_context->global->properties) {
            if (p.name && p.name->text == word) {
                if (p.value.isUndefined())
                    return word;
                break;
            }
        }
    }
    return QString();
}

void JavaScriptConsole::evaluate(const QString &line)
{
    makeContext();
    MyESContext2 *context = m_context.get();
    context->running = true;
    // Before the run, so that "var x; x" counts x as declared and prints nothing instead of an
    // error.
    noteDeclarations(line);
    try {
        const ESCompletion completion = context->eval(line);
        // A script's throw comes back as a completion, not as a C++ exception. The name search
        // runs just for undefined and NaN: 0/0 names nothing and is printed as a number.
        if (completion.type == ESCompletion::Throw) {
            append(safeScriptThrownText(context, completion.value) + QStringLiteral("\n"));
        } else if (const QString name = (completion.value.isUndefined() ||
                                          (completion.value.kind == ESValue::Number && std::isnan(completion.value.number)))
                                             ? undefinedName(line)
                                             : QString();
                   !name.isEmpty()) {
            // Reported as the engine reports its own errors (its line, then the reason).
            append(QStringLiteral("line 1: %1 is not defined\n").arg(name));
        } else if (!ESContext::isundef(completion.value)) {
            // Turning an object into text can run the script's own toString, which may throw in
            // its turn.
            QString text;
            try {
                text = context->toString(completion.value);
            } catch (const ESException &e) {
                text = safeScriptThrownText(context, e.value);
            }
            append(text + QStringLiteral("\n"));
        }
    } catch (const HException &e) {
        append(e.message() + QStringLiteral("\n"));
    } catch (const ESFatalError &e) {
        // The engine could not go on: the next line starts in a new context.
        append(e.message + QStringLiteral("\n"));
        // Only marked here, because context is still used below; process drops it.
        m_deletePending = true;
    }
    context->running = false;
}

void JavaScriptConsole::process(const QString &line)
{
    m_processing = true;
    evaluate(line);
    m_processing = false;
    // m_processing must be false by now, or deleteContext would just mark the context again and
    // keep it.
    if (m_deletePending) {
        m_deletePending = false;
        deleteContext();
    }
    startInput(QStringLiteral(">"));
}

// Clears the flag only; the engine learns of it at its next carryOnExecuting call.
void JavaScriptConsole::stop()
{
    if (m_context)
        m_context->running = false;
}

OmbrelPopupMenu *JavaScriptConsole::buildContextMenu()
{
    auto *menu = new OmbrelPopupMenu(this);
    addContextMenuItems(menu);
    if (running()) {
        menu->addSeparator();
        QAction *stopItem = menu->insertItem(QStringLiteral("Stop"));
        connect(stopItem, &QAction::triggered, this, &JavaScriptConsole::stop);
    }
    if (!historyIsEmpty()) {
        menu->addSeparator();
        addHistoryMenu(menu);
    }
    menu->removeAccelerators();
    return menu;
}

void JavaScriptConsole::contextMenuEvent(QContextMenuEvent *event)
{
    OmbrelPopupMenu *menu = buildContextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- The window --------------------------------------------------------------------------------

ScriptWindow::ScriptWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                           const QString &objectName, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, objectName, flags)
{
    m_pageCombo = new OmbrelComboBox(this, "script-combo:flat");
    m_pageCombo->setMinimumWidth(150);
    toolbar()->addWidget(m_pageCombo, 100);
    // activated comes from the user's choice and not from setCurrentIndex, so raiseWidget does not
    // call itself again.
    connect(m_pageCombo, qOverload<int>(&QComboBox::activated), this, &ScriptWindow::raiseWidget);

    m_pages = new QStackedWidget(this);
    frameLayout()->addWidget(m_pages, 100);

    m_javaScript = new JavaScriptConsole(this);
    addWidget(QStringLiteral("JavaScript"), m_javaScript);
    ::javaScriptConsole = m_javaScript;
    setFocusProxy(m_pages);
}

ScriptWindow::~ScriptWindow() = default;

// One counter gives both widgets the same index, which lets raiseWidget use the selector's index
// for the stack.
void ScriptWindow::addWidget(const QString &name, QWidget *page)
{
    m_pages->insertWidget(m_nextPageId, page);
    m_pageCombo->insertItem(m_nextPageId, removeAmpersands(name));
    ++m_nextPageId;
}

QString ScriptWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockBottom");
}

QString ScriptWindow::removeAmpersands(const QString &text)
{
    static const QRegularExpression ampersand(QStringLiteral("&"));
    return QString(text).remove(ampersand);
}

// Sets the selector too, as code may call this directly; an index without a page is ignored.
void ScriptWindow::raiseWidget(int index)
{
    if (index < 0 || index >= m_pages->count())
        return;
    m_pageCombo->setCurrentIndex(index);
    m_pages->setCurrentIndex(index);
    if (QWidget *page = m_pages->currentWidget())
        page->setFocus(Qt::OtherFocusReason);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("javaScriptConsole", "tool windows", "no ECMAScript console",
           [] { return javaScriptConsole != nullptr; });
