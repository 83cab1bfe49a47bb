/*
 * Joins a disassembly editor to a locate box and keeps the two in step through the debugger. Text
 * entered in the box is evaluated to an address that the editor moves to; in the other direction,
 * the editor's finished signal makes updateLocation describe the instruction at the caret in the
 * box. Both directions ask the host for the debugger on each call and do without one.
 */
#include "ide/targetviews/DisassemblyWindow.h"

#include "debugger/ExpressionContext.h"
#include "debugger/symdbgif.h"
#include "expr/ExpressionType.h"
#include "expr/ParserException.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "ide/targetviews/core/DisassemblyCodeEditParser.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QFontMetrics>
#include <QStyle>
#include <QVBoxLayout>

DisassemblyWindow::DisassemblyWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                                     const QString &objectName, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, objectName, flags)
{
    m_locateBox = new SearchBox(nullptr, "DisassemblyLocateEdit:flat", SearchBox::ClearButton);
    WidgetStrip *strip = toolbar();
    m_locateBox->setParent(strip);
    strip->addWidget(m_locateBox, 1);
    m_editor = new DisassemblyCodeEdit(this, QString());
    frameLayout()->addWidget(m_editor, 100);
    setFocusProxy(m_editor);
    connect(m_editor, &CodeEdit::finished, this, &DisassemblyWindow::updateLocation);
    connect(m_locateBox->lineEdit(), &QLineEdit::returnPressed, this, &DisassemblyWindow::locate);
    // Last, since clear works on both the editor and the box made above.
    clear();
}

QString DisassemblyWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Debug") ? QStringLiteral("*DockLeftTop") : QStringLiteral("DockLeftTop");
}

int DisassemblyWindow::defaultLayoutWidth() const
{
    // The listing's indent, encoding, gap, operands and symbol, in the editor's fixed font.
    constexpr int characters = 4 + 8 + 4 + 22 + 4;
    // The 42 characters at a digit width of 8 pixels take 336; the margin, the scroll bar and 16
    // pixels come on top.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_editor);
    return QFontMetrics(m_editor->fontVariant(0)).horizontalAdvance(QLatin1Char('0')) * characters + m_editor->marginWidth()
           + scrollBar + 16;
}

void DisassemblyWindow::clear()
{
    m_editor->setExecutionLine(-1);
    m_editor->clear();
    m_locateBox->setDescription(QStringLiteral("Location"));
}

void DisassemblyWindow::locate()
{
    DebugViewsHost *host = debugViewsHostInstance();
    const QString text = m_locateBox->lineEdit()->text().simplified();
    // Text of blanks alone is empty after simplified, so nothing is evaluated; the box is still
    // emptied and the focus still goes to the editor.
    if (!text.isEmpty() && host->debugger()) {
        ExpressionContext context;
        context.frame = host->selectedFrame();
        ExpressionType result;
        try {
            // The debugger answers false for a text it could not evaluate (as for a parse error).
            if (host->debugger()->evaluateExpression(context, QString::fromLatin1(text.toLatin1()), result))
                m_editor->setLocation(unsigned(result.getUInteger()), false);
        } catch (const ParserException &) {
            // A text that names nothing leaves the view where it was.
        }
    }
    m_locateBox->lineEdit()->clear();
    m_editor->setFocus();
}

void DisassemblyWindow::updateLocation()
{
    SymbolicDebuggerInterface *debugger = debugViewsHostInstance()->debugger();
    if (!debugger)
        return;
    for (int line = m_editor->caret().line; line < m_editor->lineCount(); ++line) {
        const int address = m_editor->lineAddress(line);
        if (address == -1)
            continue;
        QString symbol;
        unsigned offset = 0;
        // An address of 0x1010 with an offset of 0x10 gives 0x1000 as the symbol's start.
        debugger->getAssemblyLocation(unsigned(address), symbol, offset);
        // The debugger answers the offset from the symbol's start.
        m_locateBox->setDescription(
            DisassemblyText::locationDescription(unsigned(address), symbol, unsigned(address) - offset));
        return;
    }
}
