/*
 * Builds a collapsible panel: a clickable header over a body that it shows or hides.
 * DisclosurePanel stacks the header on the body frame and registers that frame as a controlled
 * widget, and callers put their content in the widget body() returns. Clicks and the mnemonic
 * shortcut go through toggle() to reveal() or conceal(), which update the state first, then the
 * button icon, the controlled widgets, the label's auxiliary text and the tooltip, and emit their
 * signal last. TitleLabel paints its own text, icon and rule, and its auxiliary text appears only
 * while the header is concealed.
 */
#include "ui/docking/dialogs/DisclosurePanel.h"

#include "foundation/images/ImageGetters.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

// ---- TitleLabel ----------------------------------------------------------------------------

TitleLabel::TitleLabel(const QPixmap &pixmap, const QString &text, QWidget *parent, double fontScale)
    : QLabel(parent)
{
    m_text = text;
    m_pixmap = pixmap;
    applyFontScale(fontScale);
}

TitleLabel::TitleLabel(const QString &text, QWidget *parent, double fontScale) : QLabel(parent)
{
    m_text = text;
    applyFontScale(fontScale);
}

void TitleLabel::applyFontScale(double scale)
{
    // At exactly 1.0 no font is set, so the label goes on following the font it inherits.
    if (scale == 1.0)
        return;
    QFont f = font();
    // pointSize() is -1 for a font sized in pixels, which is left alone. The product is cut to a
    // whole number: 9 points at 1.25 gives 11.25, hence 11.
    if (f.pointSize() > 0) {
        f.setPointSize(int(f.pointSize() * scale));
        setFont(f);
    }
}

// Hides QLabel::setText, which is not virtual: the text is kept in m_text for drawContents(), and
// a call through a QLabel pointer would not reach it.
void TitleLabel::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void TitleLabel::setAuxText(const QString &text)
{
    m_auxText = text;
    updateGeometry();
    update();
}

void TitleLabel::setShowAuxText(bool show)
{
    if (show == m_showAuxText)
        return;
    m_showAuxText = show;
    // A repaint is enough here, since sizeHint() counts the auxiliary text in either state.
    update();
}

void TitleLabel::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
}

void TitleLabel::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void TitleLabel::setLineColor(const QColor &color)
{
    m_lineColor = color;
    update();
}

void TitleLabel::setIconAlignment(int alignment)
{
    m_iconAlignment = alignment;
    update();
}

void TitleLabel::setBackgroundFill(const OmbrelLinearGradient &gradient)
{
    m_gradient = gradient;
    m_backgroundFill = true;
    update();
}

// With a 16 by 16 pixmap, a title 40 pixels wide, no auxiliary text and a font 14 high, the width
// is 16 + 6 + 40 + 2 = 64 and the height 16. With no pixmap and no text the height stays -1, which
// makes the QSize invalid, so layouts get no preferred size from it.
QSize TitleLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    int w = 6;
    int h = -1;
    if (m_pixmap.width() != 0) {
        w = m_pixmap.width() + 6;
        h = qMax(-1, m_pixmap.height());
    }
    // The aux text counts whether shown or not, so the hint does not jump with the state.
    for (const QString *t : {&m_text, &m_auxText}) {
        if (t->isEmpty())
            continue;
        w += fm.horizontalAdvance(*t) + 2;
        h = qMax(h, fm.height());
    }
    return QSize(w, h);
}

// QLabel's own painting is not called; everything visible comes from drawContents().
void TitleLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawContents(&p);
}

void TitleLabel::drawContents(QPainter *p)
{
    const int w = width();
    const int h = height();
    const QFontMetrics fm(font());
    p->setFont(font());
    if (m_backgroundFill)
        m_gradient.drawGradientDown(p, QRect(0, 0, w, h));
    // The indent is -1 unless a caller set one: the first column then stays inside the label.
    int x = qMax(0, indent());
    if (m_iconAlignment == Qt::AlignLeft && m_pixmap.width() != 0) {
        p->drawPixmap(x, (h - m_pixmap.height()) / 2, m_pixmap);
        x += m_pixmap.width();
    }
    if (!m_text.isEmpty()) {
        p->setPen(m_textColor.isValid() ? m_textColor : palette().color(QPalette::WindowText));
        p->drawText(QRect(x, 0, w, contentsRect().height()), Qt::AlignVCenter | Qt::TextShowMnemonic, m_text);
        // The mnemonic marker is not drawn as a character, so the advance is measured without it:
        // "&Details" moves x by the width of "Details".
        QString shown = m_text;
        shown.remove(QLatin1Char('&'));
        x += fm.horizontalAdvance(shown);
    }
    int aux;
    if (m_iconAlignment == Qt::AlignRight) {
        p->drawPixmap(w - m_pixmap.width() - 5, (h - m_pixmap.height()) / 2, m_pixmap);
        aux = w - m_pixmap.width() - 10;
    } else {
        aux = x + fm.horizontalAdvance(QLatin1Char(' '));
    }
    if (m_showAuxText && !m_auxText.isEmpty()) {
        p->setPen(auxTextColor());
        const int tw = fm.horizontalAdvance(m_auxText);
        p->drawText(QRect(aux, 0, tw + 2, h), Qt::AlignLeft | Qt::AlignVCenter, m_auxText);
        aux += tw + 2 * fm.horizontalAdvance(QLatin1Char(' '));
    }
    // The rule fills what is left of the row, from behind the last text drawn to 5 pixels before
    // the right edge. Without a valid line colour there is none.
    if (m_iconAlignment == Qt::AlignLeft && m_lineColor.isValid()) {
        p->setPen(m_lineColor);
        p->drawLine(aux, h / 2, w - 5, h / 2);
    }
}

// ---- DisclosureWidget ----------------------------------------------------------------------

DisclosureWidget::DisclosureWidget(ButtonPosition position, const QString &text, QWidget *parent, const char *name,
                                   double fontScale)
    : QWidget(parent), m_position(position)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // build() has to come before setText(), which writes to the label and the shortcut made there.
    build(fontScale);
    setText(text);
}

DisclosureWidget::DisclosureWidget(ButtonPosition position, QWidget *parent, const char *name, double fontScale)
    : QWidget(parent), m_position(position)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    build(fontScale);
}

DisclosureWidget::DisclosureWidget(const QString &text, QWidget *parent, const char *name, double fontScale)
    : DisclosureWidget(ButtonRight, text, parent, name, fontScale)
{
}

DisclosureWidget::DisclosureWidget(QWidget *parent, const char *name, double fontScale)
    : DisclosureWidget(ButtonRight, parent, name, fontScale)
{
}

void DisclosureWidget::build(double fontScale)
{
    m_concealed = true;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new TitleLabel(QString(), this, fontScale);
    m_accelerator = new QShortcut(this);
    connect(m_accelerator, &QShortcut::activated, this, &DisclosureWidget::toggle);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("disclosure-no-background"));
    m_button->setAutoRaise(true);
    m_button->setAttribute(Qt::WA_NoSystemBackground);
    // A click on the button leaves the keyboard focus where it was, and Tab passes the button
    // over.
    m_button->setFocusPolicy(Qt::NoFocus);
    if (m_position == ButtonLeft) {
        // At least 6 pixels; the styles widen it to their arrow (6 would show only its tip).
        m_button->setFixedWidth(6);
        layout->addWidget(m_button, 0);
        layout->addWidget(m_label, 100);
        layout->setSpacing(0);
    } else {
        layout->addWidget(m_label, 100);
        layout->addWidget(m_button, 0);
        layout->addSpacing(5);
        layout->setSpacing(5);
    }
    // Needs the label and the button to exist: it sets the icons and, through
    // updateButtonVisibility(), compares both with the widget under the pointer.
    setOfficePanelStyle();
    connect(m_button, &QToolButton::clicked, this, &DisclosureWidget::toggle);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(qMax(qMax(22, m_label->height()), getWindowHideToolbarPixmap()->height()));
    m_showAlways = false;
    updateButtonVisibility();
    // Brings icon, auxiliary text and tooltip in line with the initial concealed state. The signal
    // sent here comes before a caller can have connected to it.
    conceal();
}

QString DisclosureWidget::text() const
{
    return m_label->text();
}

QKeySequence DisclosureWidget::shortcutKey() const
{
    return m_accelerator->key();
}

// Widgets deleted elsewhere have turned their QPointer null and are left out, so the list can be
// shorter than what was added.
QList<QWidget *> DisclosureWidget::controlledWidgets() const
{
    QList<QWidget *> alive;
    for (const QPointer<QWidget> &w : m_controlled)
        if (w)
            alive.append(w.data());
    return alive;
}

void DisclosureWidget::setText(const QString &text)
{
    // Cleared first so that a new text without a mnemonic does not keep the old key. "&Details"
    // gives Alt+D, a plain "Details" no shortcut.
    m_accelerator->setKey(QKeySequence());
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (!key.isEmpty())
        m_accelerator->setKey(key);
    m_label->setText(text);
}

void DisclosureWidget::setToolTip()
{
    // The tooltip tells what a click will do, so the concealed state shows the reveal text. It
    // must be set again after each change of m_concealed or of either text.
    m_button->setToolTip(m_concealed ? m_revealTooltip : m_concealTooltip);
}

void DisclosureWidget::setConcealTooltip(const QString &text)
{
    m_concealTooltip = text;
    setToolTip();
}

void DisclosureWidget::setRevealTooltip(const QString &text)
{
    m_revealTooltip = text;
    setToolTip();
}

void DisclosureWidget::setConcealed(bool state)
{
    if (state)
        conceal();
    else
        reveal();
}

void DisclosureWidget::toggle()
{
    if (m_concealed)
        reveal();
    else
        conceal();
}

void DisclosureWidget::conceal()
{
    // The state first: hiding or showing the widgets can resize their window at once, and a
    // window that keeps a size per state (OmbrelDialog) files that resize under the new state.
    m_concealed = true;
    m_button->setIcon(m_concealedIcon);
    for (const QPointer<QWidget> &w : std::as_const(m_controlled))
        if (w)
            w->hide();
    m_label->setShowAuxText(true);
    setToolTip();
    // Sent last, so a slot finds the widgets, label and tooltip already in the new state. There is
    // no check for an unchanged state: concealing twice emits twice, and reveal() behaves alike.
    emit concealed();
}

void DisclosureWidget::reveal()
{
    m_concealed = false;
    m_button->setIcon(m_revealedIcon);
    for (const QPointer<QWidget> &w : std::as_const(m_controlled))
        if (w)
            w->show();
    m_label->setShowAuxText(false);
    setToolTip();
    emit revealed();
}

// Null and widgets already in the list are ignored. A new widget takes the current state at once,
// so one added to a concealed header is hidden. The list holds QPointers and does not own the
// widgets.
void DisclosureWidget::addControlledWidget(QWidget *widget)
{
    if (!widget)
        return;
    for (const QPointer<QWidget> &w : std::as_const(m_controlled))
        if (w == widget)
            return;
    m_controlled.append(widget);
    m_button->setIcon(m_concealed ? m_concealedIcon : m_revealedIcon);
    widget->setVisible(!m_concealed);
    setToolTip();
}

// Reads the icon size, so it must follow setIconSize(). A 16 pixel icon gives a width of 20; a
// button on the right keeps its natural width.
void DisclosureWidget::fitButton()
{
    if (m_position == ButtonLeft)
        m_button->setFixedWidth(qMax(6, m_button->iconSize().width() + 4));
}

void DisclosureWidget::setStateIconSets(const QIcon &revealed, const QIcon &concealed)
{
    m_revealedIcon = revealed;
    m_concealedIcon = concealed;
    m_button->setIcon(m_concealed ? m_concealedIcon : m_revealedIcon);
}

// One pixmap per state, with the button visible only while the pointer is over the header.
void DisclosureWidget::setOfficePanelStyle()
{
    QIcon revealed;
    revealed.addPixmap(*getWindowHideToolbarPixmap(), QIcon::Normal, QIcon::Off);
    QIcon concealed;
    concealed.addPixmap(*getWindowRevealToolbarPixmap(), QIcon::Normal, QIcon::Off);
    m_button->setIconSize(getWindowHideToolbarPixmap()->size());
    fitButton();
    setStateIconSets(revealed, concealed);
    setShowAlways(false);
}

// Adds hover and disabled pixmaps; Qt picks the Active ones while the pointer is over an
// auto-raise button. The button stays visible here, whether the pointer is near or not.
void DisclosureWidget::setVistaPanelStyle()
{
    QIcon revealed;
    revealed.addPixmap(*getBigRevealNormalPixmap(), QIcon::Normal, QIcon::Off);
    revealed.addPixmap(*getBigRevealHotPixmap(), QIcon::Active, QIcon::Off);
    revealed.addPixmap(*getBigRevealDisabledPixmap(), QIcon::Disabled, QIcon::Off);
    QIcon concealed;
    concealed.addPixmap(*getBigConcealNormalPixmap(), QIcon::Normal, QIcon::Off);
    concealed.addPixmap(*getBigConcealHotPixmap(), QIcon::Active, QIcon::Off);
    concealed.addPixmap(*getBigConcealInactivePixmap(), QIcon::Disabled, QIcon::Off);
    m_button->setIconSize(getBigRevealNormalPixmap()->size());
    fitButton();
    setStateIconSets(revealed, concealed);
    setShowAlways(true);
}

bool DisclosureWidget::pointerOver() const
{
    // widgetAt() returns the innermost widget, so the label and button must be compared as well as
    // the header itself. It is null when the pointer is over no widget of the application.
    const QWidget *under = QApplication::widgetAt(QCursor::pos());
    return under && (under == this || under == m_label || under == m_button);
}

void DisclosureWidget::updateButtonVisibility()
{
    m_button->setVisible(m_showAlways || pointerOver());
}

void DisclosureWidget::setShowAlways(bool on)
{
    m_showAlways = on;
    updateButtonVisibility();
}

// Handles presses that neither child has taken; the button reports its own clicks through
// clicked().
void DisclosureWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggle();
}

void DisclosureWidget::enterEvent(QEnterEvent *event)
{
    if (!m_showAlways)
        m_button->show();
    QWidget::enterEvent(event);
}

void DisclosureWidget::leaveEvent(QEvent *event)
{
    // The pointer's real position is asked again, so the button stays if the pointer is still over
    // the header, the label or the button.
    if (!m_showAlways && !pointerOver())
        m_button->hide();
    QWidget::leaveEvent(event);
}

// ---- GradientWidget ------------------------------------------------------------------------

GradientWidget::GradientWidget(QWidget *parent) : QWidget(parent) {}

void GradientWidget::setGradient(const OmbrelLinearGradient &gradient)
{
    m_gradient = gradient;
    update();
}

void GradientWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_gradient.drawGradientDown(&p, rect());
}

// ---- DisclosurePanel -----------------------------------------------------------------------

DisclosurePanel::DisclosurePanel(const QString &title, QWidget *parent, const char *name, double fontScale)
    : OmbrelFrame(parent, name)
{
    build(DisclosureWidget::ButtonRight, title, fontScale);
}

DisclosurePanel::DisclosurePanel(DisclosureWidget::ButtonPosition position, const QString &title, QWidget *parent,
                                 const char *name, double fontScale)
    : OmbrelFrame(parent, name)
{
    build(position, title, fontScale);
}

void DisclosurePanel::build(DisclosureWidget::ButtonPosition position, const QString &title, double fontScale)
{
    // Runs before m_layout is made, which is why setFrameStyle() tests that pointer.
    setFrameStyle(0);
    m_strip = new GradientWidget(this);
    m_strip->setFixedWidth(stripWidth);
    // Hidden, the strip takes no room in the row; setGradient() brings it up.
    m_strip->hide();
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    m_title = new DisclosureWidget(position, title, this, nullptr, fontScale);
    m_body = new QFrame(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_body->setBackgroundRole(backgroundRole());
    // The header is concealed at this point, so the body is hidden at once and a new panel starts
    // closed until reveal() or a click.
    m_title->addControlledWidget(m_body);
    column->addSpacing(4);
    column->addWidget(m_title, 0);
    column->addWidget(m_body, 100);
    column->addSpacing(4);
    m_layout->addWidget(m_strip, 0);
    m_layout->addLayout(column, 100);
}

// The content widget is made on the first call, and later calls return the same one. It sits
// inside m_body, so showing or hiding that frame carries the content along.
QWidget *DisclosurePanel::body()
{
    if (!m_inner) {
        m_inner = new QWidget(m_body);
        m_bodyLayout->addWidget(m_inner);
    }
    return m_inner;
}

void DisclosurePanel::reveal()
{
    m_title->reveal();
}

void DisclosurePanel::conceal()
{
    m_title->conceal();
}

// QWidget's function is not virtual, so a call through a QWidget pointer changes the panel alone
// and does not reach the header and body.
void DisclosurePanel::setBackgroundRole(QPalette::ColorRole role)
{
    OmbrelFrame::setBackgroundRole(role);
    if (m_title)
        m_title->setBackgroundRole(role);
    if (m_body)
        m_body->setBackgroundRole(role);
}

void DisclosurePanel::setFrameStyle(int style)
{
    OmbrelFrame::setFrameStyle(style);
    // Only this exact combination sets the line width and margins. The 1 pixel margin keeps the
    // children inside the line.
    if (style == (QFrame::Box | QFrame::Plain)) {
        setLineWidth(1);
        setMidLineWidth(0);
        setContentsMargins(1, 1, 1, 1);
        if (m_layout)
            m_layout->setContentsMargins(1, 1, 1, 1);
    }
}

void DisclosurePanel::setGradient(const OmbrelLinearGradient &gradient)
{
    m_strip->setGradient(gradient);
    // A gradient whose fill() is 0 hides the strip again and gives its width back to the column.
    m_strip->setVisible(gradient.fill() != 0);
}
