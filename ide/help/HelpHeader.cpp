/*
 * Draws the strip over a help page and turns mouse positions on its breadcrumb into link signals.
 * Setting a path lays out one rectangle per ancestor page, and both painting and hit testing read
 * those rectangles, so they agree on where a link is. Link i takes its title from path element 2i
 * and its URL from 2i + 1. Moves and presses share one hover method, which records the link under
 * the pointer, repaints it and announces its URL.
 */
#include "ide/help/HelpHeader.h"

#include "foundation/gui/TextUtilsGui.h"

#include <QMouseEvent>
#include <QPainter>

static QFont verdana(int points)
{
    QFont f(QStringLiteral("Verdana"), points, QFont::Normal, false);
    return f;
}

// The metrics are built from the font members, so the fonts have to stay declared before them in
// the class.
HelpHeader::HelpHeader(QWidget *parent, const char *name)
    : QFrame(parent), m_titleFont(verdana(16)), m_linkFont(verdana(8)), m_titleMetrics(m_titleFont),
      m_linkMetrics(m_linkFont)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The 20 extra pixels are 5 above the breadcrumb, 5 between it and the title, 5 inside the
    // title rectangle and 5 below it.
    setFixedHeight(m_titleMetrics.lineSpacing() + m_linkMetrics.lineSpacing() + 20);
    setFrameStyle(QFrame::NoFrame);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMouseTracking(true);
}

void HelpHeader::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void HelpHeader::setPath(const QStringList &path)
{
    QStringList p = path;
    // One pair A, a becomes A, a, A, a, which gives one link; an empty path becomes four empty
    // strings, whose single link is zero wide and has no URL.
    while (p.size() <= 3) {
        p.append(p.value(0));
        p.append(p.value(1));
    }
    if (p == m_path)
        return;
    m_path = p;
    computeLinks();
    unsetCursor();
    update();
}

void HelpHeader::computeLinks()
{
    m_links.clear();
    const int pairs = int(m_path.size() / 2);
    int x = 10;
    const int top = contentsRect().top() + 5;
    // The last pair is the page itself and gets no link. With title widths 40 and 30 and a
    // separator of 12, the links start at x 10 and 62.
    for (int i = 0; i + 1 < pairs; ++i) {
        const int w = m_linkMetrics.horizontalAdvance(m_path.at(2 * i));
        m_links.append(QRect(x, top, w, m_linkMetrics.lineSpacing()));
        x += w + m_linkMetrics.horizontalAdvance(QStringLiteral(" > "));
    }
}

void HelpHeader::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    for (int i = 0; i < m_links.size(); ++i) {
        QFont f = m_linkFont;
        f.setUnderline(i == m_hover);
        p.setFont(f);
        p.setPen(i == m_hover ? hoverColor() : palette().color(QPalette::Shadow));
        const QRect r = m_links.at(i);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_path.at(2 * i));
        if (i + 1 < m_links.size()) {
            p.setFont(m_linkFont);
            p.setPen(palette().color(QPalette::Shadow));
            // This overload takes a baseline point, hence the ascent; right() is the last pixel
            // inside the rectangle, hence the 1.
            p.drawText(r.right() + 1, r.top() + m_linkMetrics.ascent(), QStringLiteral(" > "));
        }
    }
    const QRect c = contentsRect();
    const QRect titleRect(10, c.top() + m_linkMetrics.lineSpacing() + 10, c.width() - 1 - 10,
                          m_titleMetrics.lineSpacing() + 5);
    p.setFont(m_titleFont);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               qEllipsifyText(m_title, m_titleMetrics, titleRect.width()));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void HelpHeader::hoverAt(const QPoint &pos)
{
    int found = -1;
    // A link without a URL never counts as hovered, so it gets no hand cursor and no click.
    for (int i = 0; i < m_links.size(); ++i)
        if (m_links.at(i).contains(pos) && !m_path.at(2 * i + 1).isEmpty())
            found = i;
    if (found != m_hover) {
        if (m_hover >= 0)
            update(m_links.at(m_hover));
        m_hover = found;
        if (found >= 0)
            update(m_links.at(found));
        emit linkHighlighted(found >= 0 ? m_path.at(2 * found + 1) : QString());
    }
    if (m_hover >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void HelpHeader::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position().toPoint());
}

void HelpHeader::mousePressEvent(QMouseEvent *event)
{
    // Test again at the press, so that the click goes by its own position and not by the last
    // move.
    hoverAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_hover >= 0)
        emit linkClicked(m_path.at(2 * m_hover + 1));
}

void HelpHeader::leaveEvent(QEvent *)
{
    if (m_hover >= 0) {
        m_hover = -1;
        update();
    }
    unsetCursor();
}
