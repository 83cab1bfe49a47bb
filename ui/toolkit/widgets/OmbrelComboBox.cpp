/*
 * Extends the combo box with a description, a status shown while it has no items, decorated rows
 * and title rows. When editable, the box passes description and status on to its own line edit,
 * which then does the showing; otherwise paintEvent() draws the status over the finished frame.
 * ConfigurationComboBox builds on the title rows: setElement() refills the list and restores the
 * choice, and configuration() turns the current row back into a name. Row 0 has to stay the active
 * configuration, since both methods treat it by its position.
 */
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include "foundation/gui/BookmarkIcons.h"
#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/guibuilder/ToolkitServices.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>

namespace {

// Two gradients count as equal when the low byte of their fill is equal: 0x123 and 0x23 both give
// 0x23. The value 0 makes paintEvent() draw plain text.
int gradientNumber(const OmbrelLinearGradient &gradient)
{
    return gradient.fill() & 0xFF;
}

} // namespace

OmbrelComboBox::OmbrelComboBox(bool editable, QWidget *parent, const char *name)
    : QComboBox(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (editable) {
        setEditable(true);
        // Stays null for a box that is not editable, which is why each use of it is tested first.
        // setLineEdit() hands ownership to the combo box.
        m_lineEdit = new OmbrelLineEdit(this);
        setLineEdit(m_lineEdit);
    }
    // Without tracking, moves would arrive only while a mouse button is held, and mouseMoveEvent()
    // could not notice the pointer reaching the arrow.
    setMouseTracking(true);
    if (name && *name && guiBuilder) {
        // The part before the first colon is the key, so boxes named "search:1" and "search:2"
        // share the message "search.description".
        const QString base = QString::fromUtf8(name).section(QLatin1Char(':'), 0, 0);
        m_description = guiBuilder->message(base + QLatin1String(".description"));
        if (m_lineEdit)
            m_lineEdit->setDescription(m_description);
    }
}

OmbrelComboBox::OmbrelComboBox(QWidget *parent, const char *name)
    : OmbrelComboBox(false, parent, name)
{
}

void OmbrelComboBox::setDescription(const QString &description)
{
    m_description = description;
    if (m_lineEdit)
        m_lineEdit->setDescription(description);
}

// Keeps the gradient set earlier; the other overload replaces both.
void OmbrelComboBox::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (m_lineEdit)
        m_lineEdit->setStatus(status);
    update();
}

void OmbrelComboBox::setStatus(const QString &status, const OmbrelLinearGradient &gradient)
{
    if (status == m_status && gradientNumber(gradient) == gradientNumber(m_gradient))
        return;
    m_status = status;
    m_gradient = gradient;
    if (m_lineEdit)
        m_lineEdit->setStatus(status);
    update();
}

void OmbrelComboBox::setShowDescriptionWithFocus(bool show)
{
    if (m_lineEdit)
        m_lineEdit->setShowDescriptionWithFocus(show);
}

bool OmbrelComboBox::showDescriptionWithFocus() const
{
    return m_lineEdit && m_lineEdit->showDescriptionWithFocus();
}

QRect OmbrelComboBox::statusRect() const
{
    // The corners are inclusive: a box of 120 by 24 gives (4, 2) to (100, 21), an area 97 wide and
    // 20 high.
    return QRect(QPoint(4, 2), QPoint(width() - 20, height() - 3));
}

void OmbrelComboBox::paintEvent(QPaintEvent *event)
{
    // The base class paints first and finishes with its painter before another one opens on the
    // same widget; the status then lies on top.
    QComboBox::paintEvent(event);
    // A box with items shows the current one; an editable box's line edit shows the status.
    if (count() > 0 || m_status.isEmpty() || m_lineEdit)
        return;
    QPainter painter(this);
    const QRect area = statusRect();
    if (gradientNumber(m_gradient) == 0) {
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, m_status);
        return;
    }
    const QPixmap badge = m_gradient.statusPixmap(m_status, font(), 15, 0);
    // Sizes are brought to logical pixels before centring. In an area 97 wide starting at 4, a
    // badge 40 wide begins at 4 + 48 - 20 = 32.
    const qreal ratio = badge.devicePixelRatio() > 0 ? badge.devicePixelRatio() : 1.0;
    const int w = int(badge.width() / ratio), h = int(badge.height() / ratio);
    painter.drawPixmap(area.left() + area.width() / 2 - w / 2, area.top() + area.height() / 2 - h / 2, badge);
}

void OmbrelComboBox::mouseMoveEvent(QMouseEvent *event)
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const bool over = arrow.contains(event->position().toPoint());
    // Repaints only when the pointer crosses the arrow's edge, not on each move.
    if (over != m_mouseOverArrow) {
        m_mouseOverArrow = over;
        repaint();
    }
}

void OmbrelComboBox::enterEvent(QEnterEvent *)
{
    repaint();
}

void OmbrelComboBox::leaveEvent(QEvent *)
{
    m_mouseOverArrow = false;
    repaint();
}

void OmbrelComboBox::insertDecoratedItem(const DecoratedEnumerate &item, Decoration decoration)
{
    switch (decoration) {
    case PixmapOnly:
        // The row's text is empty, so currentText() is empty too when it is chosen.
        addItem(QIcon(item.pixmap), QString());
        break;
    case TextOnly:
        addItem(item.text);
        break;
    case PixmapAndText:
        addItem(QIcon(item.pixmap), item.text);
        break;
    }
}

void OmbrelComboBox::insertDecoratedItems(const QList<DecoratedEnumerate> &items, Decoration decoration)
{
    for (const DecoratedEnumerate &item : items)
        insertDecoratedItem(item, decoration);
}

void OmbrelComboBox::insertTitle(const QString &text)
{
    addItem(text);
    // The look and the disabled state need the standard item model that QComboBox creates by
    // default; with another model the row stays an ordinary item.
    if (auto *standard = qobject_cast<QStandardItemModel *>(model())) {
        QStandardItem *title = standard->item(count() - 1);
        // Without flags the row cannot be chosen, and setElement() recognises titles by the
        // missing enabled flag.
        title->setFlags(Qt::NoItemFlags);
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        title->setFont(bold);
        title->setTextAlignment(Qt::AlignCenter);
        title->setForeground(palette().color(QPalette::Text));
        title->setBackground(OmbrelLinearGradient(int(OmbrelLinearGradient::FillPaleSteel)).colorAtFraction(0.5f));
    }
}

ConfigurationComboBox::ConfigurationComboBox(QWidget *parent, const char *name)
    : OmbrelComboBox(parent, name)
{
    setMaxVisibleItems(30);
    // This and the insert policy govern what a user types; rows added by code may still repeat.
    setDuplicatesEnabled(false);
    setInsertPolicy(QComboBox::NoInsert);
}

void ConfigurationComboBox::setElement(ProjectElement *element, const QString &selected)
{
    m_element = element;
    // Index and text are read before clear(), which resets both.
    const int previousIndex = currentIndex();
    const QString previousText = currentText();
    clear();
    const QIcon publicIcon(*getProjectConfigurationsPixmap());
    const QIcon privateIcon(*getProjectConfigurationsPrivatePixmap());
    // The first row added to an empty box becomes current, so row 0 is also the result when the
    // search below finds nothing.
    addItem(publicIcon, QStringLiteral("Active: %1").arg(toolkit::buildConfiguration()));
    insertTitle(QStringLiteral("Public Configurations"));
    const QStringList publicNames = toolkit::configurations(m_element, 4);
    for (const QString &name : publicNames)
        addItem(publicIcon, name);
    insertTitle(QStringLiteral("Private Configurations"));
    // A name in both lists gets two rows, and the search below picks the first.
    const QStringList privateNames = toolkit::configurations(m_element, 1) + toolkit::configurations(m_element, 2);
    for (const QString &name : privateNames)
        addItem(privateIcon, name);
    // The active row is restored by index because its text can change: after "Active: Debug" has
    // become "Active: Release", a search for the old text would fail.
    if (previousIndex == 0 && selected.isEmpty()) {
        setCurrentIndex(0);
        return;
    }
    // An explicit selection wins over the earlier text.
    const QString wanted = selected.isEmpty() ? previousText : selected;
    // The first choosable row of that text (a title never matches a configuration).
    for (int row = 1; row < count(); ++row) {
        if (itemText(row) == wanted && (model()->flags(model()->index(row, 0)) & Qt::ItemIsEnabled)) {
            setCurrentIndex(row);
            return;
        }
    }
}

QString ConfigurationComboBox::configuration() const
{
    // Row 0 reads "Active: ..." on screen, so the bare name is fetched again. Other rows carry the
    // name as their text.
    if (currentIndex() == 0)
        return toolkit::buildConfiguration();
    return currentText();
}
