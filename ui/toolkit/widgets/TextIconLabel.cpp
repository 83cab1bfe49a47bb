#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QEvent>
#include <QPainter>

TextIconLabel::TextIconLabel(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : OmbrelLabel(parent, name, flags)
    , m_boldFont(font())
{
    m_boldFont.setWeight(QFont::Bold);
}

void TextIconLabel::changed()
{
    // A change that keeps the label's size (a caret column of as many digits, say) asks for no
    // new layout of the row it is in: only the label is painted again.
    const QSize before = m_sizeHint;
    m_sizeHint = QSize();
    const QSize after = sizeHint();
    if (!before.isValid() || after != before) {
        ++m_geometryUpdates;
        updateGeometry();
    }
    update();
}

void TextIconLabel::setIconSet(int slot, const QPixmap &pixmap)
{
    if (!valid(slot))
        return;
    m_icons[slot] = pixmap;
    changed();
}

QPixmap TextIconLabel::iconSet(int slot) const
{
    return valid(slot) ? m_icons[slot] : QPixmap();
}

void TextIconLabel::setText(int slot, const QString &text)
{
    if (!valid(slot) || m_texts[slot] == text)
        return;
    m_texts[slot] = text;
    changed();
}

QString TextIconLabel::text(int slot) const
{
    return valid(slot) ? m_texts[slot] : QString();
}

void TextIconLabel::setBold(int slot, bool bold)
{
    if (!valid(slot) || m_bold[slot] == bold)
        return;
    m_bold[slot] = bold;
    changed();
}

void TextIconLabel::clearAll()
{
    for (int i = 0; i < slotCount; ++i) {
        m_texts[i] = QString();
        m_icons[i] = QPixmap();
        m_bold[i] = false;
    }
    changed();
}

void TextIconLabel::setSpacing(int spacing)
{
    m_spacing = spacing;
    changed();
}

void TextIconLabel::setIconAlignment(int alignment)
{
    m_iconAlignment = alignment;
    update();
}

void TextIconLabel::setLeftIndent(int indent)
{
    if (indent == m_leftIndent)
        return;
    m_leftIndent = indent;
    changed();
}

void TextIconLabel::setVerticalMargin(int margin)
{
    if (margin == m_verticalMargin)
        return;
    m_verticalMargin = margin;
    changed();
}

void TextIconLabel::setPaintsWindowBackground(bool on)
{
    m_paintsWindowBackground = on;
    setAttribute(Qt::WA_OpaquePaintEvent, on);
    update();
}

void TextIconLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_sizeHint = QSize();
    OmbrelLabel::changeEvent(event);
}

QSize TextIconLabel::sizeHint() const
{
    if (m_sizeHint.isValid())
        return m_sizeHint;
    // A label of a fixed width (the caret's field) is as wide as it was made: its texts are not
    // measured, only its height is found (the field changes at every key).
    const bool fixedWidth = minimumWidth() == maximumWidth();
    int width = m_leftIndent + 4;
    int height = -1;
    bool contributed = false;
    const QFontMetrics plain(font());
    const QFontMetrics bold(m_boldFont);
    for (int i = 0; i < slotCount; ++i) {
        if (!m_icons[i].isNull()) {
            width += m_icons[i].width() + (contributed ? m_spacing : 0);
            height = std::max(height, m_icons[i].height());
            contributed = true;
        }
        if (!m_texts[i].isEmpty()) {
            if (!fixedWidth)
                width += (m_bold[i] ? bold : plain).horizontalAdvance(m_texts[i]) + 2;
            height = std::max(height, plain.height());
            contributed = true;
        }
    }
    m_sizeHint = QSize(fixedWidth ? maximumWidth() : width, height + 2 * m_verticalMargin);
    return m_sizeHint;
}

void TextIconLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_paintsWindowBackground) {
        // As the window fills itself: its brush, a picture tiled from the window's corner.
        const QWidget *top = window();
        const QBrush brush = top->palette().brush(top->backgroundRole());
        const QPoint at = top == this ? QPoint() : mapTo(top, QPoint());
        if (brush.style() == Qt::TexturePattern) {
            p.drawTiledPixmap(rect(), brush.texture(), at);
        } else {
            p.setBrushOrigin(-at);
            p.fillRect(rect(), brush);
            p.setBrushOrigin(QPoint());
        }
    }
    drawBackground(&p);
    p.setPen(palette().color(QPalette::WindowText));
    const int h = height();
    int x = m_leftIndent;
    // The last slot that draws anything: the texts before it are measured to place what follows.
    int last = -1;
    for (int i = 0; i < slotCount; ++i)
        if (!m_texts[i].isEmpty() || !m_icons[i].isNull())
            last = i;
    for (int i = 0; i <= last; ++i) {
        if (m_iconAlignment == Qt::AlignLeft) {
            if (!m_icons[i].isNull()) {
                p.drawPixmap(x, (h - m_icons[i].height()) / 2, m_icons[i]);
                x += m_icons[i].width();
            }
            x += m_spacing;
        }
        if (!m_texts[i].isEmpty()) {
            const QFont &f = m_bold[i] ? m_boldFont : font();
            p.setFont(f);
            const QString &text = m_texts[i];
            if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\t'))) {
                p.drawText(QRect(QPoint(x, 0), QPoint(x + width() - 1, h - 1)), Qt::AlignLeft | Qt::AlignVCenter, text);
            } else {
                // One line: drawn at the baseline the vertically centred layout gives it, without
                // laying the text out (the caret's field is painted again at every key).
                const QFontMetricsF m(f);
                p.drawText(QPointF(x, (h - (m.ascent() + m.descent())) / 2 + m.ascent()), text);
            }
            if (i < last)
                x += QFontMetrics(f).horizontalAdvance(m_texts[i]) + 2;
        }
        if (m_iconAlignment == Qt::AlignRight && !m_icons[i].isNull())
            p.drawPixmap(width() - m_icons[i].width() - 4, (h - m_icons[i].height()) / 2, m_icons[i]);
    }
    if (frameShape() == QFrame::Box && frameShadow() == QFrame::Plain)
        drawFlatFrame(&p);
    else
        drawFrame(&p);
}
