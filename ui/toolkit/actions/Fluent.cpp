/*
 * Builds a band of framed panels from nested box layouts and paints the panel frames itself. A
 * panel holds a content row above its caption; the row holds stacks, and a stack holds widgets and
 * strips. addWidget() fills the strip begun last, else the current stack, so the order of the
 * start calls decides where a widget lands.
 */
#include "ui/toolkit/actions/Fluent.h"
#include "foundation/Seams.h"

#include <QBoxLayout>
#include <QPainter>

FluentRibbon *ribbon = nullptr;

// The main window's ribbon (the start-up's step "main window").
DRAVO_SEAM("ribbon", "main window",
           "the GUI definition's ribbon panels are not shown and the ribbon's setting and button do nothing",
           [] { return ribbon != nullptr; });


FluentRibbon::FluentRibbon(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // A negative spacing does not overlap the panels: Qt then takes the distance from the style.
    m_layout->setSpacing(-1);
}

// Needed only for a panel built with another parent, since one built on the ribbon has already
// added itself.
void FluentRibbon::addPanel(FluentPanel *panel) { m_layout->addWidget(panel, 0); }

// Comes after the last panel: one added later would stand to the right of the stretch.
void FluentRibbon::done() { m_layout->addStretch(100); }

FluentPanelLabel::FluentPanelLabel(const QString &text, QWidget *parent, const char *name) : QLabel(text, parent)
{
    setObjectName(QString::fromLatin1(name));
}

FluentPanelLabel::FluentPanelLabel(QWidget *parent, const char *name) : QLabel(parent)
{
    setObjectName(QString::fromLatin1(name));
}

FluentPanel::FluentPanel(const QString &title, QWidget *ribbon) : QFrame(ribbon)
{
    m_caption = new FluentPanelLabel(title, this);
    // Ignored keeps a long title from widening the panel; its width follows from the buttons.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_caption->setAlignment(Qt::AlignCenter);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(0);
    // The stretch of 100 against 0 gives spare height to the content row and leaves the caption at
    // its own height.
    m_layout->addLayout(m_row, 100);
    m_layout->addSpacing(1);
    m_layout->addWidget(m_caption, 0, Qt::AlignBottom);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    if (auto *band = qobject_cast<FluentRibbon *>(ribbon))
        band->rowLayout()->addWidget(this, 0);
}

QString FluentPanel::title() const
{
    return m_caption->text();
}

void FluentPanel::startTopAlignedStack()
{
    m_stack = new QVBoxLayout;
    m_stack->setSpacing(2);
    m_row->addLayout(m_stack, 0);
    // Without this reset addWidget() would go on filling the strip of the previous column.
    m_strip = nullptr;
}

void FluentPanel::startStrip()
{
    // A strip lives in a stack: without one there would be nowhere to put it.
    if (!m_stack)
        startTopAlignedStack();
    m_strip = new QHBoxLayout;
    m_stack->addLayout(m_strip, 0);
}

void FluentPanel::addWidget(QWidget *widget)
{
    if (!m_stack)
        startTopAlignedStack();
    if (m_strip)
        m_strip->addWidget(widget, 0);
    else
        m_stack->addWidget(widget, 0, Qt::AlignLeft);
}

void FluentPanel::setFrameColor(const QColor &colour)
{
    m_frameColor = colour;
    update();
}

void FluentPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Calls the version below, which hides QFrame's own of the same name; that one would ignore
    // m_frameColor.
    drawFrame(&painter);
}

void FluentPanel::drawFrame(QPainter *painter)
{
    // The palette is read at each paint, so a panel without a colour of its own follows palette
    // changes.
    const QColor pen = m_frameColor.isValid() ? m_frameColor : palette().color(QPalette::Mid);
    const int style = frameStyle();
    if (style == (QFrame::HLine | QFrame::Plain)) {
        const QPen saved = painter->pen();
        const QRect r = frameRect();
        const int y = r.height() / 2;
        painter->setPen(pen);
        // QRect::right() is left + width - 1, so the added 1 takes the line to the full width.
        painter->drawLine(r.left(), y, r.right() + 1, y);
        painter->setPen(saved);
    } else if (style != 0) {
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the given size: for a width of 100, drawing
        // 99 covers columns 0 to 99 and keeps the right edge visible.
        painter->drawRect(0, 0, width() - 1, height() - 1);
    }
}

FluentToolButton::FluentToolButton(QWidget *parent, const char *name) : OmbrelToolButton(parent, name) {}
