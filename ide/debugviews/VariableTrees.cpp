/*
 * Fills the variable windows from the frame the program stopped in and keeps the user's watch
 * list. The locals and globals trees mark their rows stale, fetch again and clean up, while the
 * watch tree evaluates each named row in its own file and line. A watch that fails stays as a
 * Pending row showing the reason, whether it was added, renamed or updated. The row with an empty
 * name is the typing row, left out of evaluation, line shifts and saving. The line scanner works
 * apart from the trees, as a recursive parser that holds one token at a time.
 */
#include "ide/debugviews/VariableTrees.h"

#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugViewsHost.h"

#include "debugger/symdbgif.h"

#include <QDomDocument>
#include <QDomElement>

void LocalsTree::update(Frame *frame)
{
    // The order matters: rows are marked stale, those fetched again become current, and cleanup
    // deals with the rest. Without a frame nothing is fetched, so the old rows still go.
    invalidate();
    if (frame) {
        getLocals(frame);
        if (debugsettings::localsDisplayRegisters())
            getRegisters(frame);
    }
    cleanup();
}

void GlobalsTree::update(Frame *frame)
{
    invalidate();
    if (frame)
        getGlobals(frame);
    cleanup();
}

// Evaluates the expression a second time, through the form that yields a value, just to learn the
// reason. If that form succeeds or gives no reason, the general text set first remains.
ParserException WatchTree::failureOf(const ExpressionContext &ctx, const QString &expression) const
{
    // A debugger that answers false instead of throwing: its reason, or what the value form
    // throws, tells the cause.
    ParserException failure;
    failure.getCause() = QStringLiteral("cannot evaluate '%1'").arg(expression);
    if (SymbolicDebuggerInterface *d = debugger()) {
        try {
            ExpressionType value;
            if (!d->evaluateExpression(ctx, expression, value) && !d->evaluationError().isEmpty())
                failure.getCause() = d->evaluationError(); // gdb's words: No symbol "x" in current context.
        } catch (const ParserException &e) {
            // An exception with an empty cause would leave the row's value blank, so the general
            // text is kept then.
            if (!e.getCause().isEmpty())
                failure = e;
        }
    }
    return failure;
}

void WatchTree::update(Frame *frame)
{
    // The rows are collected first, so the loop does not walk roots() while evaluation and cleanup
    // work on the same tree.
    QList<VariableNode *> rows;
    for (const auto &r : roots())
        if (!r->name.isEmpty())
            rows << r.get();
    for (VariableNode *row : std::as_const(rows)) {
        ExpressionContext ctx;
        ctx.frame = frame;
        ctx.file = row->file;
        ctx.line = row->line;
        // Each watch starts at the top level, even when the one before it threw part-way through.
        currentParent = nullptr;
        try {
            if (!evaluateExpression(ctx, row->name, row->expression))
                throw failureOf(ctx, row->expression);
        } catch (const ParserException &e) {
            // Name and expression are untouched, so the next update tries this watch again. Only
            // the children are invalidated: the row itself must survive cleanup, since
            // notifyChanged uses it afterwards.
            row->state = VariableNode::Pending;
            row->valueText = e.getCause();
            row->valueEditable = false;
            for (auto &c : row->children)
                c->invalidate();
            cleanup();
            notifyChanged(row);
        }
    }
    currentParent = nullptr;
}

VariableNode *WatchTree::blankItem() const
{
    for (const auto &r : roots())
        if (r->name.isEmpty())
            return r.get();
    return nullptr;
}

// Creates a row only when none has an empty name, so repeated calls still leave a single typing
// row.
VariableNode *WatchTree::ensureBlankItem()
{
    VariableNode *blank = blankItem();
    if (!blank)
        blank = createRow(VariableNode::Unchanged, Path(), 0, QString(), QString(), QString(), defaultRadix);
    blank->nameEditable = true;
    notifyChanged(blank);
    return blank;
}

void WatchTree::addWatch(const Path &file, int line, const QString &name, const QString &expression)
{
    if (expression.isEmpty())
        return;
    currentParent = nullptr;
    ExpressionContext ctx;
    ctx.frame = host()->selectedFrame();
    ctx.file = file;
    ctx.line = line;
    // A false result is turned into an exception so that both kinds of failure end in the same
    // handler.
    try {
        if (!evaluateExpression(ctx, name, expression))
            throw failureOf(ctx, expression);
        if (VariableNode *row = findDisplayed(expression)) {
            row->nameEditable = true;
            notifyChanged(row);
        }
    } catch (const ParserException &e) {
        // On a rename the failing text goes into the row being edited; otherwise a new row is
        // made. All fields are set because a renamed row still holds those of its former
        // expression.
        VariableNode *row = renamingItem;
        if (!row)
            row = createRow(VariableNode::Pending, file, line, name, expression, QString(), defaultRadix);
        row->nameEditable = true;
        row->name = name;
        row->valueText = e.getCause();
        row->state = VariableNode::Pending;
        row->file = file;
        row->line = line;
        row->expression = expression;
        row->radix = debugsettings::defaultDisplayMode();
        // Registering the failed watch too lets findDisplayed recognise the same expression when
        // it is typed again.
        addDisplayed(row);
        notifyChanged(row);
    }
    currentParent = nullptr;
}

void WatchTree::removeWatch(const QString &name)
{
    for (const auto &r : roots()) {
        if (r->name == name) {
            // The displayed entry goes while the row still exists. The return must follow, because
            // removeRow changes the list this loop walks. Only the first row of that name goes.
            removeDisplayed(r.get());
            removeRow(r.get());
            return;
        }
    }
}

VariableNode *WatchTree::del(VariableNode *selected)
{
    if (!selected)
        return nullptr;
    VariableNode *top = selected->topLevel();
    if (top->name.isEmpty())
        return selected;
    VariableNode *next = nullptr;
    const auto &rows = roots();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].get() != top)
            continue;
        // With rows A, B, C, deleting B selects A and deleting A selects B; a sole row gives null.
        // The neighbour is picked before cleanup takes the row away.
        if (i > 0)
            next = rows[i - 1].get();
        else if (i + 1 < rows.size())
            next = rows[i + 1].get();
        break;
    }
    top->open = false;
    top->invalidate();
    cleanup();
    return next;
}

void WatchTree::renamed(VariableNode *row, int column, const QString &text, const QString &textBeforeEdit)
{
    if (!row)
        return;
    const QString simplified = text.simplified();
    if (simplified.isEmpty()) {
        removeDisplayed(row);
        removeRow(row);
        ensureBlankItem();
        return;
    }
    // A refused edit of column 0 has already put the new text in the name, so the former text is
    // put back.
    if (VariableNode *existing = findDisplayed(text); existing && (existing != row || column == 0)) {
        if (column == 0) {
            row->name = textBeforeEdit;
            notifyChanged(row);
        }
        host()->showError(QStringLiteral("'%1' already watched").arg(simplified));
        return;
    }
    if (column != 0 || row->parentItem) {
        ensureBlankItem();
        return;
    }
    // The old children and the old expression's entry go while row->expression still holds that
    // expression; addWatch then starts from a bare row.
    removeChildren(row);
    removeDisplayed(row->expression);
    // A watch typed into the blank row is the newest: it follows the others.
    if (textBeforeEdit.isEmpty())
        moveToEnd(row);
    // renamingItem is the row addWatch fills on failure, reuseItem the one offered to the
    // evaluation. Clear resets both however the function is left; otherwise a later failing watch
    // would overwrite this row.
    renamingItem = row;
    reuseItem = row;
    row->open = false;
    row->expandable = false;
    notifyChanged(row);
    struct Clear {
        WatchTree *tree;
        ~Clear() { tree->renamingItem = tree->reuseItem = nullptr; }
    } clear{this};
    // A typed watch carries no file or line. If it was typed into the blank row, that row now has
    // a name, so a new blank one follows.
    addWatch(Path(), 0, simplified, simplified);
    ensureBlankItem();
}

void WatchTree::clearAllWatches()
{
    clear();
    ensureBlankItem();
}

void WatchTree::linesInserted(const Path &file, int line, int count)
{
    for (const auto &r : roots()) {
        if (r->name.isEmpty() || r->file != file)
            continue;
        if (r->line >= line)
            r->line += count;
    }
}

void WatchTree::linesDeleted(const Path &file, int line, int count)
{
    for (const auto &r : roots()) {
        if (r->name.isEmpty() || r->file != file)
            continue;
        if (r->line >= line + count)
            r->line -= count;
        else if (r->line >= line)
            r->invalidate();
    }
}

// Builds the row without evaluating it, so it also works with no program running. The pointer
// display is stored under the expression, not in the row.
void WatchTree::restore(const Noted &n)
{
    VariableNode *row = createRow(VariableNode::Pending, n.file, n.line, n.name, n.expression, QString(), n.radix);
    if (n.pointer)
        setInterpretation(n.expression, PointerType(n.kind), n.mode, n.count);
    row->nameEditable = true;
    addDisplayed(row);
    notifyChanged(row);
}

void WatchTree::resetRows()
{
    // Everything needed is copied first, since cleanup takes away the rows it is read from. The
    // copies keep the row order.
    std::vector<Noted> noted;
    for (const auto &r : roots()) {
        if (r->name.isEmpty())
            continue;
        Noted n{r->file, r->line, r->name, r->expression, r->radix, false, 0, 0, 0};
        int mode = 0;
        PointerType kind = Plain;
        if (isPointer(r->expression, mode, kind)) {
            n.pointer = true;
            n.kind = kind;
            n.mode = mode;
            n.count = mode == ShowArray ? getNumElements(r->expression) : 0;
        }
        noted.push_back(n);
    }
    invalidate();
    cleanup();
    for (const Noted &n : noted)
        restore(n);
    ensureBlankItem();
}

void WatchTree::saveSession(QDomDocument &document, QDomElement &watches) const
{
    for (const auto &r : roots()) {
        if (r->name.isEmpty())
            continue;
        QDomElement w = document.createElement(QStringLiteral("Watchpoint"));
        w.setAttribute(QStringLiteral("filename"), r->file.isEmpty() ? QString() : r->file.canonicalPathQString());
        w.setAttribute(QStringLiteral("linenumber"), QString::number(r->line));
        w.setAttribute(QStringLiteral("name"), r->name);
        w.setAttribute(QStringLiteral("expression"), r->expression);
        w.setAttribute(QStringLiteral("radix"), QString::number(r->radix));
        int mode = 0;
        PointerType kind = Plain;
        // Only pointer expressions get these attributes; loadSession takes the presence of
        // evalMode as the sign of one.
        if (isPointer(r->expression, mode, kind)) {
            w.setAttribute(QStringLiteral("evalType"), QString::number(int(kind)));
            w.setAttribute(QStringLiteral("evalMode"), QString::number(mode));
            if (mode == ShowArray)
                w.setAttribute(QStringLiteral("numelements"), QString::number(getNumElements(r->expression)));
        }
        watches.appendChild(w);
    }
}

void WatchTree::loadSession(const QDomElement &watches)
{
    // The session's list replaces the present one. Elements lacking a name or an expression are
    // skipped, as a nameless row would count as the blank one.
    clear();
    for (QDomElement w = watches.firstChildElement(); !w.isNull(); w = w.nextSiblingElement()) {
        if (w.tagName() != QLatin1String("Watchpoint"))
            continue;
        const QString name = w.attribute(QStringLiteral("name"));
        const QString expression = w.attribute(QStringLiteral("expression"));
        if (name.isEmpty() || expression.isEmpty())
            continue;
        // toInt gives 0 for a missing or malformed number, and a radix of 0 is then passed on as
        // -1.
        const int radix = w.attribute(QStringLiteral("radix")).toInt();
        Noted n{Path(w.attribute(QStringLiteral("filename"))), w.attribute(QStringLiteral("linenumber")).toInt(),
                name, expression, radix != 0 ? radix : -1, w.hasAttribute(QStringLiteral("evalMode")),
                w.attribute(QStringLiteral("evalType")).toInt(), w.attribute(QStringLiteral("evalMode")).toInt(),
                w.attribute(QStringLiteral("numelements")).toInt()};
        // The kind is read from a file, so it is brought into range before restore casts it to
        // PointerType.
        if (n.kind < 0 || n.kind > Plain)
            n.kind = Plain;
        restore(n);
    }
    ensureBlankItem();
}

// The scanner reads the line by 16-bit characters; past its end it reads the null character.

AutosScanner::AutosScanner(const QString &line) : m_line(line) {}

QChar AutosScanner::curch() const
{
    return m_position < m_line.size() ? m_line.at(m_position) : QChar();
}

QChar AutosScanner::nextch()
{
    // The position stops at the end of the line, so reading on is harmless. A null character
    // inside the line ends the scan as well.
    if (curch().isNull())
        return QChar();
    ++m_position;
    return curch();
}

// Leaves m_symbolStart on the token's first character and m_position just past its last; parse
// cuts expression texts with these two.
int AutosScanner::nextsym()
{
    while (!curch().isNull() && curch().isSpace())
        nextch();
    m_symbolStart = m_position;
    const QChar c = curch();
    if (c.isNull())
        return m_symbol = 1;
    // Letters after a digit belong to the number, so 0x1F is one token and x1F is not taken for an
    // identifier.
    if (c.isNumber()) {
        while (nextch().isLetterOrNumber()) {
        }
        return m_symbol = 0;
    }
    if (c.isLetter() || c == QLatin1Char('_')) {
        for (QChar n = nextch(); n.isLetterOrNumber() || n == QLatin1Char('_'); n = nextch()) {
        }
        return m_symbol = 2;
    }
    if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('.') || c == QLatin1Char('[')
        || c == QLatin1Char(']')) {
        nextch();
        return m_symbol = c.unicode();
    }
    nextch();
    return m_symbol = 0;
}

void AutosScanner::watch(const QString &text)
{
    const QString s = text.simplified();
    if (!m_found.contains(s))
        m_found << s;
}

// For a[i].b it records a, i, a[i] and a[i].b: the index is parsed by recursion, and each longer
// text is cut from the same start. For f(x) it records only x.
void AutosScanner::parse()
{
    // Brackets nested beyond any real source's depth are not followed further down; the
    // outer loop goes on from the token reached, so the stack stays bounded.
    if (m_depth >= 200)
        return;
    ++m_depth;
    if (m_symbol == 1) {
    } else if (m_symbol == 2) {
        const int start = m_symbolStart;
        const QString identifier = m_line.mid(start, m_position - start);
        nextsym();
        if (m_symbol != '(')
            watch(identifier);
        while (m_symbol == '[' || m_symbol == '.') {
            if (m_symbol == '[') {
                nextsym();
                parse();
                if (m_symbol != ']')
                    break;
                watch(m_line.mid(start, m_position - start));
                nextsym();
            } else {
                nextsym();
                if (m_symbol == 2) {
                    watch(m_line.mid(start, m_position - start));
                    nextsym();
                }
            }
        }
        while (m_symbol == 0)
            nextsym();
        // A closing bracket ends an index or an argument list: it is the caller's (so that
        // h[i] is watched, not only h and i).
        if (m_symbol != ']' && m_symbol != ')')
            parse();
    } else if (m_symbol == '(') {
        nextsym();
        parse();
        if (m_symbol == ')')
            nextsym();
    } else {
        // At least one token is consumed here, as in the other branches, so the loop in
        // expressions() always moves forward.
        do
            nextsym();
        while (m_symbol == 0);
    }
    --m_depth;
}

QStringList AutosScanner::expressions()
{
    m_position = 0;
    m_found.clear();
    nextsym();
    while (m_symbol != 1)
        parse();
    return m_found;
}
