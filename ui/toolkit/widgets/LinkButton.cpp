/*
 * Draws flat text buttons by hand and lets them be dragged as bookmarks. The constructors funnel
 * into one protected constructor that sets cursor, size policy and font, and the text itself is
 * kept in m_text, not in QToolButton's own text. Painting goes background first, then
 * setTextLook() for pen and font, then the shortened text. A press stores its position, and a
 * later move measures from it to decide when startBookmarkDrag() runs. That function uses the one
 * starter shared by the whole program, or a plain text drag while none is set.
 */
#include "ui/toolkit/widgets/LinkButton.h"

#include "foundation/gui/TextUtilsGui.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Empty until setBookmarkDragStarter() is called. Setting an empty function again brings back the
// text drag.
BookmarkDragStarter dragStarter;

void applySizeFactor(QWidget *w, double factor)
{
    // Leaving early also keeps the widget without a font of its own, so it goes on following its
    // parent's font.
    if (factor == 1.0)
        return;
    QFont f = w->font();
    // The result is cut, not rounded: 9 points at 1.2 gives 10.8 and so 10.
    f.setPointSize(int(f.pointSize() * factor));
    w->setFont(f);
}

} // namespace

void setBookmarkDragStarter(BookmarkDragStarter starter)
{
    dragStarter = std::move(starter);
}

void startBookmarkDrag(QWidget *source, const Bookmark &bookmark)
{
    if (dragStarter) {
        dragStarter(source, bookmark);
        return;
    }
    // The drag takes ownership of the mime data, and Qt disposes of the drag object after exec(),
    // so nothing is deleted here.
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    data->setText(bookmark.url());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

const QColor PlainLinkButton::restColor(0, 0, 128);
const QColor PlainLinkButton::hoverColor(0, 102, 204);

PlainLinkButton::PlainLinkButton(QWidget *parent, const QString &text, const QString &secondText,
                                 const Bookmark &bookmark, bool expanding, double sizeFactor)
    : QToolButton(parent)
    , m_text(text)
    , m_secondText(secondText)
    , m_bookmark(bookmark)
{
    setCursor(Qt::PointingHandCursor);
    // With auto-raise on, QToolButton repaints itself when the pointer enters or leaves, and the
    // hover colour in setTextLook() depends on that.
    setAutoRaise(true);
    if (expanding)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    applySizeFactor(this, sizeFactor);
}

PlainLinkButton::PlainLinkButton(QWidget *parent, const QString &text, QObject *receiver, const char *slot,
                                 double sizeFactor)
    : PlainLinkButton(parent, text, QString(), Bookmark(), true, sizeFactor)
{
    // This is a string-based connection, so slot must come from SLOT() and may take no arguments.
    if (receiver && slot)
        connect(this, SIGNAL(clicked()), receiver, slot);
}

PlainLinkButton::PlainLinkButton(QWidget *parent, const QString &text, const QString &secondText, double sizeFactor)
    : PlainLinkButton(parent, text, secondText, Bookmark(), true, sizeFactor)
{
    setToolTip(QString());
}

PlainLinkButton::PlainLinkButton(QWidget *parent, const QString &text, const Bookmark &bookmark, double sizeFactor)
    : PlainLinkButton(parent, text, QString(), bookmark, false, sizeFactor)
{
    setToolTip(QString());
}

QSize PlainLinkButton::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text), std::max(metrics.lineSpacing() + 2, 18));
}

void PlainLinkButton::drawBackground(QPainter *painter)
{
    QWidget *parent = parentWidget();
    const QPixmap texture = parent ? parent->palette().brush(parent->backgroundRole()).texture() : QPixmap();
    // Passing pos() as the offset lines the tiles up with the parent's: a button at (30, 5) starts
    // with the texture pixel the parent shows at (30, 5).
    if (!texture.isNull())
        painter->drawTiledPixmap(rect(), texture, pos());
    else if (autoFillBackground() || !testAttribute(Qt::WA_NoSystemBackground))
        painter->fillRect(rect(), palette().base());
}

void PlainLinkButton::setTextLook(QPainter *painter, bool underline)
{
    QFont f = font();
    if (underMouse()) {
        f.setUnderline(underline);
        painter->setPen(hoverColor);
    } else {
        painter->setPen(restColor);
    }
    painter->setFont(f);
}

void PlainLinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawBackground(&p);
    setTextLook(&p, true);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, qEllipsifyText(m_text, QFontMetrics(font()), width()));
}

void PlainLinkButton::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void PlainLinkButton::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: from (10, 10) to (16, 14) is 6 + 4 = 10, enough when
    // the start distance is 10.
    if ((event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        event->accept();
        // The drag swallows the button release, so the pressed state is cleared first. Otherwise
        // the button would stay down, and a release that did arrive would count as a click.
        setDown(false);
        startBookmarkDrag(this, m_bookmark);
        return;
    }
    QToolButton::mouseMoveEvent(event);
}

LinkButton::LinkButton(QWidget *parent, const QString &text, QObject *receiver, const char *slot,
                       const QPixmap &pixmap, double sizeFactor)
    : PlainLinkButton(parent, text, receiver, slot, sizeFactor)
    , m_pixmap(pixmap)
{
}

LinkButton::LinkButton(QWidget *parent, const QString &text, const QString &secondText, const QPixmap &pixmap,
                       double sizeFactor)
    : PlainLinkButton(parent, text, secondText, sizeFactor)
    , m_pixmap(pixmap)
{
}

LinkButton::LinkButton(QWidget *parent, const QString &text, const Bookmark &bookmark, double sizeFactor)
    : PlainLinkButton(parent, text, bookmark, sizeFactor)
    , m_pixmap(bookmark.pixmap(1))
{
}

void LinkButton::setMajorTitle(bool major)
{
    m_majorTitle = major;
    repaint();
}

void LinkButton::setStatusPixmap(const QPixmap &pixmap)
{
    m_statusPixmap = pixmap;
    repaint();
}

QSize LinkButton::minimumSizeHint() const
{
    // Text counts for at most 50 pixels, since paintEvent() can shorten it: text 120 wide with a
    // 16 pixel icon gives 50 + 16 + 15 = 81.
    const QFontMetrics metrics(font());
    return QSize(std::min(metrics.horizontalAdvance(m_text), 50) + m_pixmap.width() + 15,
                 std::max(metrics.lineSpacing() + 2, 18));
}

QRect LinkButton::textBox() const
{
    const int left = m_pixmap.width() + 10;
    // Both corners belong to the rectangle. At width 200 with a 16 pixel icon the box runs from 26
    // to 194, and a 16 pixel status pixmap pulls the right end back to 173.
    const int right = m_statusPixmap.isNull() ? width() - 6 : width() - 11 - m_statusPixmap.width();
    return QRect(QPoint(left, 0), QPoint(right, height() - 1));
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawBackground(&p);
    if (!m_pixmap.isNull())
        p.drawPixmap(5, (height() - m_pixmap.height()) / 2, m_pixmap);
    // A major title turns blue under the pointer but gets no underline.
    setTextLook(&p, !m_majorTitle);
    const QRect box = textBox();
    const QFontMetrics metrics(font());
    const QString shortened = qEllipsifyText(m_text, metrics, box.width());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shortened);
    // The status pixmap follows the end of the shortened text, not the button's right edge, so it
    // moves with the text's length.
    if (!m_statusPixmap.isNull())
        p.drawPixmap(box.left() + metrics.horizontalAdvance(shortened) + 20,
                     (height() + 1 - m_statusPixmap.height()) / 2, m_statusPixmap);
}
