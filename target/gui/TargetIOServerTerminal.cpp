#include "target/gui/TargetIOServerTerminal.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

TargetIOServerTerminal::TargetIOServerTerminal(QWidget *parent)
    : TextLogWidget(parent)
{
    setPasteEnabled(true);
    setFocusPolicy(Qt::StrongFocus);
    clearInput();
    m_colorClass = std::make_unique<PropertyClass>(
        QLatin1String(colorSettingName), QStringLiteral("Windows"), QStringLiteral("Debug Terminal Options"),
        QStringLiteral("Use Window System Colors"),
        QStringLiteral("Substitute window system colors for ANSI black background and white foreground."), true);
    m_colorSetting =
        std::make_unique<EnvironmentPropertyValue>(m_colorClass.get(), EnvironmentPropertyValue::ProductScope);
    connect(m_colorSetting.get(), &EnvironmentPropertyValue::changed, this, &TargetIOServerTerminal::settingChanged);
    settingChanged();
}

TargetIOServerTerminal::~TargetIOServerTerminal() = default;

void TargetIOServerTerminal::clearInput()
{
    m_input = QStringList{QString(QLatin1String(""))};
}

void TargetIOServerTerminal::clear()
{
    clearInput();
    TextLogWidget::clear();
}

void TargetIOServerTerminal::input(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('\n'));
    m_input.last() += pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        m_input.append(pieces[i]);
    append(text);
}

void TargetIOServerTerminal::delInputChar()
{
    if (m_input.last().isEmpty())
        return;
    beginUpdate();
    m_input.last().chop(1);
    deleteChars(1, false);
    endUpdate(CaretToEnd);
}

void TargetIOServerTerminal::keyPressEvent(QKeyEvent *event)
{
    TextLogWidget::keyPressEvent(event);
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        delInputChar();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        input(QStringLiteral("\n"));
        return;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 126)
        input(text[0]);
}

void TargetIOServerTerminal::addContextMenuItems(OmbrelPopupMenu *menu)
{
    TextLogWidget::addContextMenuItems(menu);
    menu->addSeparator();
    if (guiBuilder) {
        guiBuilder->addPropertyToWidget(menu, m_colorSetting.get(), QString());
    } else {
        QAction *toggle = menu->addAction(m_colorClass->shortDescription());
        toggle->setCheckable(true);
        toggle->setChecked(m_colorSetting->toBool());
        connect(toggle, &QAction::toggled, m_colorSetting.get(),
                [this](bool on) { m_colorSetting->setValue(on); });
    }
}

void TargetIOServerTerminal::addOutput(const QString &text)
{
    beginUpdate();
    const bool follow = viewingEOF();
    // Take the pending input off the end, add the output, then show the input again.
    // Deleting lines leaves an empty last line, which goes with the line break before it.
    if (m_input.size() > 1) {
        deleteLines(int(m_input.size()) - 1);
        deleteChars(int(m_input.first().size()) + 1, true);
    } else {
        deleteChars(int(m_input.first().size()), false);
    }
    appendTerminalText(text);
    appendStringList(m_input);
    endUpdate(follow ? EnsureCaretVisible | CaretToEnd : CaretToEnd);
}

QString TargetIOServerTerminal::getInputLine()
{
    if (m_input.size() < 2)
        return QString();
    QString line = m_input.takeFirst();
    if (line.isNull())
        line = QString(QLatin1String(""));
    return line;
}

int TargetIOServerTerminal::inputLines() const
{
    return int(m_input.size()) - 1;
}

QChar TargetIOServerTerminal::getInputChar()
{
    if (!m_input.first().isEmpty()) {
        const QChar c = m_input.first().at(0);
        m_input.first().remove(0, 1);
        return c;
    }
    if (m_input.size() > 1) {
        m_input.removeFirst();
        return QChar(10);
    }
    return QChar(0);
}

bool TargetIOServerTerminal::inputCharAvailable() const
{
    return m_input.size() > 1 || !m_input.first().isEmpty();
}

void TargetIOServerTerminal::settingChanged()
{
    const bool system = m_colorSetting->toBool();
    for (const bool bright : {false, true}) {
        setPaletteColor(0, bright, system ? palette().color(QPalette::Base) : QColor(Qt::black));
        setPaletteColor(7, bright, system ? palette().color(QPalette::Text) : QColor(Qt::white));
    }
    update();
}

// ---- The dock window ------------------------------------------------------------------------

TargetIOServerWindow::TargetIOServerWindow(const QString &title, const QPixmap &icon, const QString &name,
                                           QWidget *parent, const QString &objectName, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, objectName, flags)
    , m_terminal(new TargetIOServerTerminal(this))
{
    m_terminal->setFrameStyle(QFrame::NoFrame);
    frameLayout()->addWidget(m_terminal);
    setFocusProxy(m_terminal);
}

TargetIOServerWindow::~TargetIOServerWindow() = default;

QString TargetIOServerWindow::dockSite(const QString &perspective) const
{
    return perspective == u"Debug" ? QStringLiteral("*DockBottom") : QStringLiteral("DockBottom");
}

void TargetIOServerWindow::contextMenuEvent(QContextMenuEvent *event)
{
    OmbrelPopupMenu menu(this);
    m_terminal->addContextMenuItems(&menu);
    menu.removeAccelerators();
    menu.exec(event->globalPos());
}
