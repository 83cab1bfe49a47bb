/*
 * Paints the small images of the debug views in code and keeps each finished one in a single table
 * for the life of the program. The public functions name a picture by a key and pass a painter,
 * which runs only when the key is first asked for. Lettered tiles go through glyph(), while the
 * call stack's indicators are built from an arrow, a disc or the two overlaid. The pictures are
 * made on demand because a QPixmap needs the GUI application to exist.
 */
#include "ide/debugviews/gui/DebugViewIcons.h"

#include "foundation/gui/TextUtilsGui.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace debugicons {

namespace {

// The key alone decides which picture comes back, so two different pictures must never share one.
// make() may itself call cached(), as the overlaid indicators do: the iterator is assigned afresh
// from insert(), so entries added meanwhile do not leave a stale one in use.
QPixmap cached(const QString &key, const std::function<QPixmap()> &make)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, make());
    return *it;
}

QPixmap blank()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

// The shaft is 6 high, from y 5 to 11, and the head runs from x 8 to its tip at (14.5, 8), level
// with the middle of the shaft.
QPixmap arrow(const QColor &fill)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(2, 5);
    path.lineTo(8, 5);
    path.lineTo(8, 1.5);
    path.lineTo(14.5, 8);
    path.lineTo(8, 14.5);
    path.lineTo(8, 11);
    path.lineTo(2, 11);
    path.closeSubpath();
    p.setPen(QPen(fill.darker(170), 1));
    p.setBrush(fill);
    p.drawPath(path);
    return pm;
}

QPixmap disc(const QColor &fill, int inset)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    // The half pixel centres the one-pixel outline on whole pixels. An inset of 3 gives a disc 9
    // across starting at 3.5, an inset of 5 one 5 across starting at 5.5; the inset must stay
    // below 8 to leave a size above zero.
    p.drawEllipse(QRectF(inset + 0.5, inset + 0.5, 15 - 2 * inset, 15 - 2 * inset));
    return pm;
}

} // namespace

QColor executionArrowColor()
{
    return QColor(255, 221, 0);
}
QColor frameArrowColor()
{
    return QColor(60, 180, 75);
}
QColor breakpointColor()
{
    return QColor(204, 0, 0);
}

QPixmap glyph(const QString &text, const QColor &tile)
{
    // The tile colour is part of the key, so the same text on another colour is a separate
    // picture. The prefix keeps these keys apart from the plain ones such as "line".
    return cached(QStringLiteral("glyph:") + text + tile.name(), [&] {
        QPixmap pm = blank();
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tile.darker(150), 1));
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont f(QStringLiteral("DejaVu Sans"));
        // Longer text gets a smaller font to fit the 16 pixels: "A" is drawn at 11, "16" at 9 and
        // three characters at 7.
        f.setPixelSize(text.size() > 2 ? 7 : text.size() > 1 ? 9 : 11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
        return pm;
    });
}

namespace {
const QColor modeTile(52, 101, 164);
const QColor interpretationTile(117, 80, 123);
const QColor sortTile(85, 87, 83);
} // namespace

QPixmap viewBase2() { return glyph(QStringLiteral("2"), modeTile); }
QPixmap viewBase8() { return glyph(QStringLiteral("8"), modeTile); }
QPixmap viewSigned() { return glyph(QStringLiteral("±"), modeTile); }
QPixmap viewBase16() { return glyph(QStringLiteral("16"), modeTile); }
QPixmap viewBase10() { return glyph(QStringLiteral("10"), modeTile); }
QPixmap viewAscii() { return glyph(QStringLiteral("A"), modeTile); }
QPixmap viewString() { return glyph(QStringLiteral("\""), interpretationTile); }
QPixmap viewArray() { return glyph(QStringLiteral("[]"), interpretationTile); }
QPixmap viewValue() { return glyph(QStringLiteral("="), interpretationTile); }
QPixmap viewDereference() { return glyph(QStringLiteral("*"), interpretationTile); }
QPixmap sortByName() { return glyph(QStringLiteral("az"), sortTile); }
QPixmap sortByAddress() { return glyph(QStringLiteral("0x"), sortTile); }
QPixmap viewProperties() { return glyph(QStringLiteral("i"), QColor(32, 74, 135)); }
QPixmap locateMemory() { return glyph(QStringLiteral("@"), QColor(196, 160, 0)); }

QPixmap blankIndicator()
{
    return cached(QStringLiteral("blank"), blank);
}
QPixmap currentLineIndicator()
{
    return cached(QStringLiteral("line"), [] { return arrow(executionArrowColor()); });
}
QPixmap currentFrameIndicator()
{
    return cached(QStringLiteral("frame"), [] { return arrow(frameArrowColor()); });
}
QPixmap callWindowBreakpoint()
{
    return cached(QStringLiteral("breakpoint"), [] { return disc(breakpointColor(), 3); });
}
QPixmap currentLineWithBreakpoint()
{
    // The disc is smaller than the plain breakpoint's, 5 across instead of 9, so the arrow stays
    // visible around it.
    return cached(QStringLiteral("line+bp"),
                  [] { return qOverlayPixmap(currentLineIndicator(), disc(breakpointColor(), 5), 0); });
}
QPixmap currentFrameWithBreakpoint()
{
    return cached(QStringLiteral("frame+bp"),
                  [] { return qOverlayPixmap(currentFrameIndicator(), disc(breakpointColor(), 5), 0); });
}
QPixmap goToSource()
{
    return glyph(QStringLiteral("{}"), QColor(78, 154, 6));
}

QPixmap window(const QString &name)
{
    static const QHash<QString, QString> letters = {
        {QStringLiteral("locals"), QStringLiteral("L")},   {QStringLiteral("globals"), QStringLiteral("G")},
        {QStringLiteral("autos"), QStringLiteral("Au")},   {QStringLiteral("watch"), QStringLiteral("W")},
        {QStringLiteral("calls"), QStringLiteral("C")},    {QStringLiteral("immediate"), QStringLiteral(">")},
    };
    // A name missing from the table gives a "?" tile rather than an empty image.
    return glyph(letters.value(name, QStringLiteral("?")), QColor(32, 74, 135));
}

} // namespace debugicons
