/*
 * Runs typed lines through a calculator engine and paints its state above the console. A line from
 * the console goes to inputReady, which splits it into tokens, passes them to process one by one
 * and then prompts again. The display holds its own copy of the engine's state, so showState must
 * follow a change of that state for it to be seen.
 */
#include "ide/targetviews/CalcpadWindow.h"

#include "foundation/gui/TextUtilsGui.h"
#include "foundation/images/ImageGetters.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QPainter>
#include <QVBoxLayout>

CalcpadDisplay::CalcpadDisplay(QWidget *parent) : QWidget(parent)
{
    // The display paints its whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString CalcpadDisplay::modeText(int mode)
{
    switch (mode) {
    case 1: return QStringLiteral("FLT");
    case 16: return QStringLiteral("HEX");
    case 2: return QStringLiteral("BIN");
    case 10: return QStringLiteral("DEC");
    default: return QString();
    }
}

void CalcpadDisplay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Must come first and cover the whole rect: with WA_OpaquePaintEvent Qt does not clear the
    // background, so unpainted parts would keep old pixels.
    OmbrelLinearGradient(811).drawGradientDown(&p, rect());
    const OmbrelLinearGradient badges(44);
    const QPixmap mode = badges.statusPixmap(modeText(m_state.mode), font(), 5, 0);
    const QPixmap widthBadge = badges.statusPixmap(QString::number(m_state.width), font(), 5, 0);
    // Pixmap sizes are in device pixels, the painter's in logical ones: a badge 60 pixels wide at
    // ratio 2 takes 30, which puts the second badge at x = 45.
    const int modeWidth = int(mode.width() / mode.devicePixelRatio());
    p.drawPixmap(10, 5, mode);
    p.drawPixmap(10 + modeWidth + 5, 5, widthBadge);

    const QFont mono = monospaceFont(15);
    p.setFont(mono);
    p.setPen(QColor(textColour[0], textColour[1], textColour[2]));
    const int H = height();
    const int L = QFontMetrics(mono).height();
    if (L <= 0)
        return;
    const int rows = H / L;
    // The height that whole rows leave over is split between top and bottom. With H = 100 and L =
    // 18, five rows leave 10, so stack[0] is drawn at y = 100 - 5 - 18 = 77 and the fifth entry at
    // y = 5.
    int y = H - ((H % L) / 2) - L;
    for (int i = 0; i < m_state.stack.size() && i < rows; ++i) {
        // Edges inclusive: x 0 to W - 11, y to y + L - 1.
        const QRect box(QPoint(0, y), QPoint(width() - 11, y + L - 1));
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, m_state.entryText(m_state.stack[i]));
        y -= L;
    }
}

CalcpadWindow::CalcpadWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                             const QString &objectName, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, objectName, flags)
{
    m_display = new CalcpadDisplay(this);
    m_display->setObjectName(QStringLiteral("calcpad-display"));
    m_display->setFixedHeight(100);
    frameLayout()->addWidget(m_display, 0);
    m_console = new ConsoleWidget(this, nullptr);
    m_console->setObjectName(QStringLiteral("calcpad-console"));
    m_console->setFrameShape(QFrame::NoFrame);
    frameLayout()->addWidget(m_console, 100);
    setFocusProxy(m_console);
    m_engine.hooks.showDisplay = [this](bool shown) { m_display->setVisible(shown); };
    m_engine.hooks.clearConsole = [this] { m_console->clear(); };
    connect(m_console, &ConsoleWidget::inputReady, this, &CalcpadWindow::inputReady);
    showState();
    m_console->startInput(QStringLiteral("> "));
}

QString CalcpadWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockRightTop");
}

void CalcpadWindow::showState()
{
    m_display->setState(m_engine.state);
    m_display->update();
}

void CalcpadWindow::process(const QString &cmd)
{
    m_engine.process(cmd);
    showState();
}

void CalcpadWindow::inputReady(const QString &text)
{
    // A line is all or nothing: the engine puts the state back on a failure.
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Copied before the first token, so that when the third of three tokens throws, the state
    // changes of the first two are undone as well.
    const CalcpadState kept = m_engine.state;
    try {
        for (const QString &token : tokens)
            process(token);
    } catch (const CalcpadError &e) {
        m_console->append(e.message + QLatin1Char('\n'));
        m_engine.state = kept;
        showState();
    }
    // Reached after success and after a CalcpadError alike, so the user can type on; a blank line
    // has no tokens and comes straight here.
    m_console->startInput(QStringLiteral("> "));
}

void CalcpadWindow::buttonClicked()
{
    // No key buttons are made: a key would connect its own lambda that runs its text through
    // process, so this slot has no sender to read and does nothing.
}

CalcpadWindow *createCalcpadWindow(QWidget *parent)
{
    QPixmap *icon = getCalcpadIconPixmap();
    return new CalcpadWindow(QStringLiteral("Calcpad"), icon ? *icon : QPixmap(), QStringLiteral("CalcpadWindow"), parent,
                             QStringLiteral("$ide_calcpad_window"));
}
