/*
 * Gathers what one call stack row shows and turns it into cell texts. CallStackRow::locate asks
 * the debugger once and keeps the answers in the row; the text methods work from those fields, but
 * the parameters and the formatted address still need the debugger passed in. The row keeps the
 * debugger's Frame pointer without owning it.
 */
#include "ide/debugviews/CallStackRows.h"

#include "debugger/TextVariableView.h"
#include "debugger/symdbgif.h"
#include "ide/debugviews/DebugDisplaySettings.h"

CallStackRow CallStackRow::locate(SymbolicDebuggerInterface *debugger, int index)
{
    CallStackRow row;
    row.index = index;
    if (!debugger)
        return row;
    row.frame = debugger->getFrame(index);
    // Set before the call, so that it stands if locate leaves the name alone. functionText
    // compares with this exact text, so the two must change together.
    row.function = QStringLiteral("(Unknown function)");
    row.located = debugger->locate(row.frame, row.loadFile, row.sourceFile, row.function, row.line, row.address);
    return row;
}

QString CallStackRow::addressText(SymbolicDebuggerInterface *debugger) const
{
    return debugger ? debugger->formatPC(address) : QString();
}

QString CallStackRow::functionText(SymbolicDebuggerInterface *debugger) const
{
    if (located && !function.isEmpty())
        return function + QLatin1Char('(') + callStackParameters(debugger, frame) + QLatin1Char(')');
    // Code without debugging information under a symbol of its own (a linker's veneer, an
    // assembler label): the symbol, with no parameters to show.
    if (!function.isEmpty() && function != QLatin1String("(Unknown function)"))
        return function + QStringLiteral("()");
    return function + QStringLiteral("???");
}

QString CallStackRow::fileText() const
{
    if (sourceFile.isEmpty())
        return QString();
    return QStringLiteral("%1 : %2").arg(sourceFile.fileName()).arg(line);
}

QString callStackParameters(SymbolicDebuggerInterface *debugger, Frame *frame)
{
    if (!debugger)
        return QString();
    // Held in a local because the view is given a raw pointer into it; the bytes must last as long
    // as the view.
    const QByteArray format = debugsettings::floatFormat();
    TextVariableView view(unsigned(debugsettings::defaultDisplayMode()), 0,
                          debugsettings::flag(QStringLiteral("Environment/Call Stack/Show Parameter Types"), false),
                          debugsettings::flag(QStringLiteral("Environment/Call Stack/Show Parameter Names"), true),
                          debugsettings::flag(QStringLiteral("Environment/Call Stack/Show Parameter Values"), true),
                          debugsettings::charPointersAsStrings(), format.constData(), true, false, false);
    debugger->getParameters(frame, &view);
    return view.text;
}
