/*
 * Stacks horizontal rows in one vertical layout and fills them in call order. The adding calls go
 * to m_current, which newStrip replaces, so they cannot reach an earlier row again. The palette
 * strip builds on this: it makes a button per gradient name, breaks the rows at a fixed count, and
 * turns a click back into a gradient through the button's text.
 */
#include "ui/toolkit/widgets/WidgetStrip.h"

#include "ui/toolkit/styles/OmbrelMacStyle.h"

#include <QBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

WidgetStrip::WidgetStrip(QWidget *parent, const char *name, Qt::WindowFlags flags) : OmbrelFrame(parent, name, flags)
{
    setFrameStyle(QFrame::NoFrame);
    // The first row exists from here on, so the adding calls and setMargin can use m_current and
    // m_rows unchecked.
    newStrip();
}

void WidgetStrip::newStrip()
{
    if (!m_rows) {
        m_rows = new QVBoxLayout(this);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(0);
    }
    m_current = new QHBoxLayout;
    m_current->setContentsMargins(0, 0, 0, 0);
    m_current->setSpacing(0);
    m_current->setAlignment(Qt::AlignLeft);
    m_rows->addLayout(m_current, 0);
}

void WidgetStrip::addWidget(QWidget *widget, int stretch, int alignment)
{
    m_current->addWidget(widget, stretch, Qt::Alignment(alignment));
}

void WidgetStrip::addSeparator()
{
    if (qobject_cast<OmbrelMacStyle *>(style()))
        return;
    m_current->addWidget(new WidgetStripSeparator(this), 0);
}

void WidgetStrip::addSpacing(int size) { m_current->addSpacing(size); }

void WidgetStrip::addStretch(int stretch) { m_current->addStretch(stretch); }

void WidgetStrip::setMargin(int margin) { m_rows->setContentsMargins(margin, margin, margin, margin); }

void WidgetStrip::enterEvent(QEnterEvent *) {}

void WidgetStrip::leaveEvent(QEvent *) {}

WidgetStripSeparator::WidgetStripSeparator(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    setEnabled(false);
    setBackgroundRole(parent->backgroundRole());
    setAutoFillBackground(false); // the parent's gradient or pixmap runs on through it
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

QSize WidgetStripSeparator::sizeHint() const
{
    // Height 0 asks for nothing: the separator takes the height its row gives it.
    return QSize(style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, this), 0);
}

void WidgetStripSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(0, 0, width(), height());
    // Horizontal describes the tool bar, not the line: the style draws an upright mark between
    // neighbours in the row.
    option.state |= QStyle::State_Horizontal;
    style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
}

QStringList PaletteStrip::gradientNames(Colors colors)
{
    return colors == BookmarkColors ? OmbrelLinearGradient::bookmarkGradientList()
                                    : OmbrelLinearGradient::userGradientList();
}

PaletteStrip::PaletteStrip(QWidget *parent, const char *name, Colors colors, bool withClear)
    : WidgetStrip(parent, name)
{
    setMargin(2);
    setFrameStyle(QFrame::NoFrame);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    const QStringList names = gradientNames(colors);
    const int perRow = buttonsPerRow(colors);
    for (int i = 0; i < names.size(); ++i) {
        // The base constructor already made the first row, so i = 0 must not start another. With
        // 12 names and 5 per row, breaks fall at 5 and 10, giving rows of 5, 5 and 2.
        if (i > 0 && i % perRow == 0)
            newStrip();
        auto *button = new QToolButton(this);
        button->setIcon(QIcon(*OmbrelLinearGradient::toolbuttonPixmap(OmbrelLinearGradient::decodeGradient(names[i]))));
        // The icon-only style does not show this text, but clicked decodes it to find the
        // gradient, so it must stay the exact name.
        button->setText(names[i]);
        button->setToolTip(names[i]);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(button, &QToolButton::clicked, this, &PaletteStrip::clicked);
        addWidget(button);
    }
    if (withClear) {
        newStrip();
        auto *clear = new QToolButton(this);
        clear->setText(QStringLiteral("Clear"));
        clear->setToolButtonStyle(Qt::ToolButtonTextOnly);
        clear->setAutoRaise(true);
        // Rows are left-aligned; the expanding policy lets this one, and the button with it, grow
        // to the strip's full width.
        clear->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(clear, &QToolButton::clicked, this, &PaletteStrip::clicked);
        addWidget(clear, 100);
    }
}

void PaletteStrip::clicked()
{
    // The colour buttons and the clear button share this slot, so the sender tells which one was
    // pressed.
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button)
        return;
    const QString label = button->text();
    if (label == QLatin1String("Clear")) {
        // Each choice is announced twice, first as a fill and then by name; a listener to both
        // overloads hears of it two times.
        emit selected(OmbrelLinearGradient::FillNone);
        emit selected(QStringLiteral("Clear"));
    } else {
        emit selected(OmbrelLinearGradient::Fill(OmbrelLinearGradient::decodeGradient(label)));
        emit selected(label);
    }
    // Only a popup round the strip closes after the choice: outside one the top-level window
    // is the main window, and closing it would end the program.
    QWidget *top = window();
    if (top && top != this && top->windowType() == Qt::Popup)
        top->close();
}
