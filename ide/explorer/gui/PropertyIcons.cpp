/*
 * Paints each icon from scratch on a transparent pixmap at every call, 16 pixels square for the
 * button images and 10 for the two html marks. Nothing is cached, and since pixmaps are used, a
 * GUI application object has to exist first.
 */
#include "ide/explorer/gui/PropertyIcons.h"

#include <QFont>
#include <QPainter>

namespace {

QPixmap blank(int w, int h)
{
    // A new pixmap has undefined contents, so it must be filled before anything is painted on it.
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

namespace PropertyIcons {

QPixmap grouped()
{
    QPixmap p = blank(16, 16);
    QPainter g(&p);
    g.setPen(QColor(40, 70, 140));
    // Two identical entries, a block with two text lines each, seven pixels apart.
    for (int y : {2, 9}) {
        g.fillRect(1, y, 5, 5, QColor(60, 110, 190));
        g.drawLine(8, y + 1, 14, y + 1);
        g.drawLine(8, y + 3, 12, y + 3);
    }
    return p;
}

QPixmap alphabetical()
{
    QPixmap p = blank(16, 16);
    QPainter g(&p);
    QFont f;
    f.setPixelSize(8);
    f.setBold(true);
    g.setFont(f);
    g.setPen(QColor(40, 70, 140));
    g.drawText(QRect(0, 0, 9, 8), Qt::AlignCenter, QStringLiteral("A"));
    g.drawText(QRect(0, 8, 9, 8), Qt::AlignCenter, QStringLiteral("Z"));
    g.drawLine(12, 2, 12, 13);
    g.drawLine(10, 11, 12, 13);
    g.drawLine(14, 11, 12, 13);
    return p;
}

QPixmap viewDetails()
{
    QPixmap p = blank(16, 16);
    QPainter g(&p);
    g.setPen(QColor(90, 90, 90));
    g.setBrush(Qt::white);
    // With a one-pixel pen the outline reaches one pixel beyond the given size, here covering
    // pixels 1 to 14.
    g.drawRect(1, 1, 13, 13);
    g.fillRect(3, 9, 10, 4, QColor(255, 230, 140));
    g.drawLine(3, 4, 12, 4);
    g.drawLine(3, 6, 10, 6);
    return p;
}

QPixmap htmlData()
{
    QPixmap p = blank(10, 10);
    QPainter g(&p);
    g.setPen(QColor(120, 140, 170));
    g.setBrush(QColor(225, 232, 245));
    g.drawRect(1, 1, 7, 7);
    return p;
}

QPixmap htmlHeading()
{
    QPixmap p = blank(10, 10);
    QPainter g(&p);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(60, 110, 190));
    g.drawEllipse(1, 1, 8, 8);
    return p;
}

QPixmap fontStyle(char which)
{
    QPixmap p = blank(16, 16);
    QPainter g(&p);
    QFont f;
    f.setPixelSize(13);
    // A letter other than the three tested here is drawn in the plain font.
    f.setBold(which == 'B');
    f.setItalic(which == 'I');
    f.setUnderline(which == 'U');
    g.setFont(f);
    g.setPen(Qt::black);
    g.drawText(p.rect(), Qt::AlignCenter, QString(QLatin1Char(which)));
    return p;
}

} // namespace PropertyIcons
