/*
 * Adds a second, timed layer over Qt's own status message. error(), warning() and find() go
 * through post(), which sets the pending kind and calls showMessage(); Qt then emits
 * messageChanged, and newText() reads that kind before post() clears it. newText() decides what
 * the band holds, and paintEvent() draws it over the normal bar. The pending kind, the marked time
 * and the installed clock and timeout are shared by all status bars of the process.
 */
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

#include "foundation/gui/TextUtilsGui.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QContextMenuEvent>
#include <QStatusTipEvent>
#include <QPainter>

namespace {

// The kind of the message being posted right now; 0 outside the posting operations.
int pendingKind = 0;
bool haveMarkedTime = false;
QDateTime lastMarkedTime;
std::function<QDateTime()> clockSource;
std::function<int()> timeoutSource;

QDateTime now()
{
    return clockSource ? clockSource() : QDateTime::currentDateTime();
}

// An installed source wins, then the environment setting, then 3 seconds. It is asked again for
// each ordinary text, so a changed setting works at once.
int timeoutSeconds()
{
    if (timeoutSource)
        return timeoutSource();
    if (environment) {
        if (PropertyValue *value = EnvironmentSettings::findProperty(QStringLiteral("Environment/Error Display Timeout")))
            return value->toInt();
    }
    return 3;
}

} // namespace

OmbrelStatusBar::OmbrelStatusBar(QWidget *parent, const char *name)
    : QStatusBar(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    connect(this, &QStatusBar::messageChanged, this, &OmbrelStatusBar::newText);
    // The window shows the status tips of its menus and tool buttons here; they are told
    // apart from the program's messages by taking them over.
    if (parent)
        parent->installEventFilter(this);
}

void OmbrelStatusBar::showNote(const QString &text, int milliseconds)
{
    // Qt emits messageChanged only when the text changes, so newText() does not run for a repeated
    // text and said() has to be emitted here. This must be read before showMessage() replaces the
    // current message.
    const bool repeated = currentMessage() == text;
    // Both flags are needed: the first keeps newText() from storing the note in m_message, the
    // second lets it emit said() all the same.
    m_inStatusTip = true;
    m_inNote = true;
    showMessage(text, milliseconds);
    m_inNote = false;
    m_inStatusTip = false;
    if (repeated && !text.isEmpty())
        emit said(text);
}

bool OmbrelStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::StatusTip && watched == parent()) {
        m_inStatusTip = true;
        showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        m_inStatusTip = false;
        // The event ends here, so the main window does not show the tip a second time by itself.
        // An empty tip, sent when the pointer leaves an item, takes the same path and leaves
        // m_message alone.
        return true;
    }
    return QStatusBar::eventFilter(watched, event);
}

void OmbrelStatusBar::setClock(std::function<QDateTime()> clock)
{
    clockSource = std::move(clock);
}

void OmbrelStatusBar::setTimeoutSource(std::function<int()> timeout)
{
    timeoutSource = std::move(timeout);
}

void OmbrelStatusBar::resetMarkedTime()
{
    haveMarkedTime = false;
    lastMarkedTime = QDateTime();
}

void OmbrelStatusBar::post(int kind, const QString &text)
{
    const bool repeated = currentMessage() == text;
    pendingKind = kind;
    showMessage(text);
    // Without this, the next ordinary message would be taken for one of this kind.
    pendingKind = 0;
    if (repeated && !text.isEmpty())
        emit said(text);
    emit posted(kind, text);
}

void OmbrelStatusBar::error(const QString &text)
{
    post(Error, text);
}

void OmbrelStatusBar::warning(const QString &text)
{
    post(Warning, text);
}

void OmbrelStatusBar::find(const QString &text)
{
    post(Found, text);
}

void OmbrelStatusBar::note(const QString &text)
{
    const bool repeated = currentMessage() == text;
    pendingKind = 0;
    showMessage(text);
    if (repeated && !text.isEmpty())
        emit said(text);
}

void OmbrelStatusBar::removeMessage()
{
    // Every key removes the message: with none shown there is nothing to paint again (the
    // whole bar with every field in it would be).
    if (m_shownText.isEmpty())
        return;
    // Only the band goes: Qt's current message and m_message stay. An empty text is enough for
    // paintEvent() to draw no band, whatever the kind.
    m_shownText.clear();
    update();
}

void OmbrelStatusBar::newText(const QString &text)
{
    // Texts that arrive while the context menu's slots run, such as the tips of its items, change
    // neither the band nor m_message.
    if (m_inContextMenu)
        return;
    if (!m_inStatusTip)
        m_message = text;
    if ((!m_inStatusTip || m_inNote) && !text.isEmpty())
        emit said(text);
    // The first text of the run starts the clock, so lastMarkedTime is valid before it is compared
    // below.
    if (!haveMarkedTime) {
        haveMarkedTime = true;
        lastMarkedTime = now();
    }
    if (pendingKind != 0) {
        lastMarkedTime = now();
        m_shownKind = pendingKind;
        m_shownText = text;
    } else {
        // With a timeout of 3, an error at 10:00:00 keeps its band against an ordinary text at
        // 10:00:02, while one at 10:00:03 removes it. Ordinary texts do not move the marked time,
        // so a stream of them cannot prolong the band.
        if (lastMarkedTime.secsTo(now()) < timeoutSeconds())
            return;
        m_shownKind = 0;
        m_shownText = text;
    }
    update();
}

int OmbrelStatusBar::messageLimit() const
{
    int limit = width() - 1;
    const auto kids = children();
    for (QObject *child : kids) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->isVisible() && w->x() < limit)
            limit = w->x();
    }
    return limit;
}

void OmbrelStatusBar::paintEvent(QPaintEvent *event)
{
    QStatusBar::paintEvent(event);
    if (m_shownKind == 0 || m_shownText.isEmpty())
        return;
    const int limit = messageLimit();
    QPainter p(this);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    p.setFont(bold);
    const QString shortened = qEllipsifyText(m_shownText, QFontMetrics(bold), limit - 13);
    // With a limit of 300 this strip covers pixels 295 to 298. A found band ends at 295 and leaves
    // the rest of it as a gap; a warning or error band runs to 298 and covers it.
    p.fillRect(limit - 5, 0, 4, height(), palette().button());
    if (limit <= 4)
        return;
    const int right = m_shownKind == Found ? limit - 5 : limit - 2;
    const QRect band(QPoint(1, 1), QPoint(right, height() - 2));
    QColor pen;
    if (m_shownKind == Found) {
        OmbrelLinearGradient g;
        g.setColorAt(0.0f, QColor(183, 201, 238));
        g.setColorAt(1.0f, QColor(118, 157, 218));
        g.setColorAt(OmbrelLinearGradient::BorderAll, QColor(77, 49, 141));
        g.drawGradientDown(&p, band);
        pen = palette().color(QPalette::Text);
    } else {
        const OmbrelLinearGradient g(int(m_shownKind == Warning ? OmbrelLinearGradient::FillYellow
                                                                 : OmbrelLinearGradient::FillDarkRed)
                                     | int(OmbrelLinearGradient::BorderAll));
        g.drawGradientDown(&p, band);
        pen = g.contrastColor().isValid() ? g.contrastColor() : QColor(Qt::black);
    }
    p.setPen(pen);
    p.drawText(QRect(QPoint(8, 3), QPoint(limit + 2, height() - 3)), Qt::AlignVCenter | Qt::TextSingleLine, shortened);
}

void OmbrelStatusBar::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // The signal calls directly connected slots before it returns, so the flag covers a menu that
    // such a slot runs with exec().
    m_inContextMenu = true;
    emit contextMenuRequested(event->globalPos());
    m_inContextMenu = false;
}
