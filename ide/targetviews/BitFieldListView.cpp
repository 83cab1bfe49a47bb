/*
 * Shows registers in a three-column tree, where groups hold registers and registers hold their bit
 * fields, and turns edits into register writes. Values flow down: a register row reads its value,
 * then hands each field row the bits extracted from it. Edits flow up: a field inserts its new
 * bits into the parent register's value, and the register row writes the result. Rows are built in
 * order, with addRegisterGroup() choosing the group that later addRegister() calls append to. A
 * file-wide counter tells the view's own changes to a row from user edits, so a refresh does not
 * write back.
 */
#include "ide/targetviews/BitFieldListView.h"

#include "expr/NumberText.h"
#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include "expr/ExpressionType.h"
#include "ide/debugviews/ValueFormat.h"

#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

namespace {

// Texts the rows set themselves are not user edits.
int g_programmatic = 0;

// Scope guard held while code changes a row. Qt emits itemChanged from inside the setter, so the
// guard has to be alive during the call. A counter rather than a flag lets guards nest: the inner
// one ending leaves the outer one in force.
struct Programmatic
{
    Programmatic() { ++g_programmatic; }
    ~Programmatic() { --g_programmatic; }
};

// Copies the pixmap the getter points to; a getter that returns null yields a null pixmap instead
// of a crash.
QPixmap image(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

constexpr int changedStyle = 0xF10;

// Value table for one-bit fields that bring no table of their own; addRegister() passes it with a
// count of 2.
const BitFieldValues falseTrue[2] = {{"False", 0}, {"True", 1}};

// Paints the text as a badge that follows the view's focus and the row's selected and hover state.
// A row outside any tree gets the default font and counts as unfocused.
QPixmap badgeFor(const OmbrelListViewItem *row, const QString &text)
{
    if (text.isEmpty())
        return QPixmap();
    const QTreeWidget *view = row->treeWidget();
    QFont font = view ? view->font() : QFont();
    // The badge is a tenth smaller than the view's font, so 10 points give 9. A font sized in
    // pixels reports -1 points, and setPointSize() needs a positive number, hence the lower bound
    // of 1.
    font.setPointSize(std::max(1, int(font.pointSizeF() * 0.9)));
    return OmbrelLinearGradient::badgeGradient(view && view->hasFocus(), row->isSelected(), row->isHovering())
        .statusPixmap(text, font, 5, 0);
}

unsigned long long parseNumber(const QString &text)
{
    // Decimal, "0x" hexadecimal, "0b" binary or a leading-0 octal; digits are not validated.
    return fromStringTouint64(text.toLatin1().constData());
}

} // namespace

// Stores the value and marks the row when it differs from the one before. The row is passed in
// separately because this base is not itself a tree item.
void BitFieldListViewItemBase::markValue(OmbrelListViewItem *row, unsigned long long v)
{
    Programmatic quiet;
    // The first value is not a change, as there is nothing to compare it with. Given 5, then 7,
    // then 7 again, the row is marked only at the second step. The comparison has to come before
    // value is overwritten below.
    const bool changed = hasValue && v != value;
    row->setPixmap(0, image(changed ? getBookmarkIconDarkRedPixmap : getBookmarkIconSteelPixmap));
    row->setTextBackgroundStyle(1, changed ? changedStyle : 0);
    value = v;
    hasValue = true;
}

RegisterGroupListItem::RegisterGroupListItem(QTreeWidget *view, QTreeWidgetItem *after, const QString &name)
    : OmbrelListViewItem(view, after, {name}, Type)
{
    setRendition(RenderStyle(1));
}

// Refreshes the registers without forcing, so readOnUpdate() can leave some of them unread. The
// loop ends at the first child that is not a register row.
void RegisterGroupListItem::update()
{
    for (int i = 0; i < childCount(); ++i) {
        auto *reg = dynamic_cast<BitFieldListViewItem *>(child(i));
        if (!reg)
            break;
        reg->update(false);
    }
}

BitFieldListViewItem::BitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after, unsigned address,
                                           unsigned size, const char *name, BitFieldRegisterAccess access)
    : OmbrelListViewItem(group, after, {QString::fromLatin1(name)}, Type)
{
    Programmatic quiet;
    this->address = address;
    this->size = size;
    this->access = access;
    // Rows that are not read-only become editable. Changing the flags also makes Qt report an item
    // change, which the guard above keeps from being taken for an edit.
    if (access != ReadOnly)
        setFlags(flags() | Qt::ItemIsEditable);
    setMonospace(true);
    setPixmap(0, image(getBookmarkIconSteelPixmap));
}

void BitFieldListViewItem::updateValue(unsigned long long v)
{
    // Goes first, because formatValue() is given no argument and works from the row's own state.
    markValue(this, v);
    Programmatic quiet;
    setText(1, formatValue());
}

unsigned long long BitFieldListViewItem::fromStr(const QString &text) const
{
    return parseNumber(text);
}

// Takes a whole new register value, whether typed on this row or composed by one of its fields. A
// read-only register is not written, but it is still read again below.
void BitFieldListViewItem::itemRenamed(unsigned long long v)
{
    if (access != ReadOnly)
        writeRegister(address, size, v);
    // Registers of these two access kinds are not read back after the write; the value just given
    // is shown as the current one.
    if (access == WriteOnly || access == ReadSensitive) {
        updateValue(v);
        return;
    }
    // Other registers show what the read returns, which may differ from what was written, and the
    // fields are refreshed from that. If the read fails, the stored value and the fields stay as
    // they were.
    unsigned long long read = 0;
    if (readRegister(address, size, read)) {
        updateValue(read);
        updateChildren();
    }
}

void BitFieldListViewItem::togglePin()
{
    m_pinned = !m_pinned;
    Programmatic quiet;
    setPixmap(2, image(m_pinned ? getPushPinDownPixmap : getPushPinPixmap));
}

// Toggles only when the state differs, so repeated calls have no effect. The pinToggled signal is
// not emitted from here; it comes from a press in the view.
void BitFieldListViewItem::setPinDown(bool down)
{
    if (m_pinned != down)
        togglePin();
}

QPixmap BitFieldListViewItem::badge(int column, int index) const
{
    if (column != 0 || index != 0)
        return QPixmap();
    return badgeFor(this, BitFieldMath::accessBadge(access));
}

// Reads the register again if its access kind and the force argument allow it. A failed read keeps
// the old value and its marking.
void BitFieldListViewItem::update(bool force)
{
    if (!BitFieldMath::readOnUpdate(access, force))
        return;
    unsigned long long v = 0;
    if (readRegister(address, size, v)) {
        updateValue(v);
        updateChildren();
    }
}

// For field rows, address is the lowest bit and size the width in bits. With a register value of
// 0x1F34, a field at address 8 of size 4 gets 0xF. The second address and size describe a further
// bit range of a split field.
void BitFieldListViewItem::updateChildren()
{
    for (int i = 0; i < childCount(); ++i)
        if (BitFieldListViewItemBase *field = BitFieldListView::base(child(i)))
            field->updateValue(BitFieldMath::extract(value, field->address, field->size, field->address2(),
                                                     field->size2()));
}

// Replaces one field and writes the whole register. The other bits come from the value stored in
// this row, not from a fresh read.
void BitFieldListViewItem::setBitField(unsigned offset, unsigned width, unsigned v, unsigned offset2, unsigned width2)
{
    itemRenamed(BitFieldMath::insert(value, offset, width, v, offset2, width2));
}

BitFieldListItem::BitFieldListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after, unsigned offset, unsigned width,
                                   const char *name, BitFieldRegisterAccess access)
    : OmbrelListViewItem(reg, after, {QString::fromLatin1(name)}, Type)
{
    Programmatic quiet;
    // These members are shared with register rows but count bits here: the offset inside the
    // register and the width.
    address = offset;
    size = width;
    this->access = access;
    if (access != ReadOnly)
        setFlags(flags() | Qt::ItemIsEditable);
    setMonospace(true);
    setPixmap(0, image(getBookmarkIconSteelPixmap));
}

void BitFieldListItem::updateValue(unsigned long long v)
{
    markValue(this, v);
    Programmatic quiet;
    setText(1, formatValue());
}

void BitFieldListItem::itemRenamed(unsigned long long v)
{
    auto *reg = dynamic_cast<BitFieldListViewItem *>(QTreeWidgetItem::parent());
    // Cuts the typed number to the field's width before it is merged. In a register holding
    // 0x1234, typing 0x1F into a field at address 8 of size 4 keeps 0xF and sends 0x1F34 to the
    // register row.
    const unsigned field = BitFieldMath::extract(v, 0, size);
    if (reg)
        reg->itemRenamed(BitFieldMath::insert(reg->value, address, size, field));
    updateValue(field);
}

BitFieldControllerListItem::BitFieldControllerListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after,
                                                       unsigned offset, unsigned width, const char *name,
                                                       BitFieldRegisterAccess access, unsigned valueCount,
                                                       const BitFieldValues *table, unsigned offset2, unsigned width2)
    : AdornedListViewItem(reg, after, {QString::fromLatin1(name)}, Type), m_address2(offset2), m_size2(width2)
{
    Programmatic quiet;
    address = offset;
    size = width;
    this->access = access;
    if (access != ReadOnly)
        setFlags(flags() | Qt::ItemIsEditable);
    // Values and texts are parallel lists: an index into one, such as the drop-down's selection,
    // is valid for the other.
    for (unsigned i = 0; i < valueCount; ++i) {
        values.append(table[i].value);
        texts.append(QString::fromLatin1(table[i].text));
    }
    setPixmap(0, image(getBookmarkIconSteelPixmap));
}

// The cell text is the plain decimal number; the matching name from the table is drawn beside it
// as a badge. A one-bit field at 1 shows "1" with the badge "True".
void BitFieldControllerListItem::updateValue(unsigned long long v)
{
    markValue(this, v);
    Programmatic quiet;
    setText(1, QString::number(v));
}

void BitFieldControllerListItem::itemRenamed(unsigned long long v)
{
    auto *reg = dynamic_cast<BitFieldListViewItem *>(QTreeWidgetItem::parent());
    if (!reg)
        return;
    // The row does not update itself here. Its new value arrives through the register's
    // updateChildren() once the read after the write succeeds.
    reg->itemRenamed(BitFieldMath::insert(reg->value, address, size, v, m_address2, m_size2));
}

// Returns the text of the first entry equal to the current value, or an empty string for a value
// the table does not list, in which case no badge is drawn.
QString BitFieldControllerListItem::valueName() const
{
    for (int i = 0; i < values.size(); ++i)
        if (uint64_t(int64_t(values[i])) == value)
            return texts[i];
    return QString();
}

QPixmap BitFieldControllerListItem::badge(int column, int index) const
{
    // Without a value there must be no badge, or a row not yet read would show the name of
    // whatever value holds.
    if (column != 1 || index != 0 || !hasValue)
        return QPixmap();
    return badgeFor(this, valueName());
}

void BitFieldControllerListItem::showAdornments()
{
    if (access == ReadOnly)
        return;
    createComboDropdown();
    positionAdornments();
}

void BitFieldControllerListItem::editProperty()
{
    // Stays -1 when the current value is not in the table, so the list opens with no entry of the
    // table given as current.
    int current = -1;
    for (int i = 0; i < values.size(); ++i)
        if (uint64_t(int64_t(values[i])) == value)
            current = i;
    createListBox(texts, current);
}

void BitFieldControllerListItem::choose(int index)
{
    // An index outside the table is ignored and nothing is written.
    if (index >= 0 && index < values.size())
        itemRenamed(uint64_t(int64_t(values[index])));
}

void BitFieldControllerListItem::setValue()
{
    // Finds the entry by its text, since the list box item is only asked for that. The list box is
    // closed last, after its current item has been used.
    if (OmbrelListBox *list = listBox()) {
        const QString chosen = list->currentItem() ? list->currentItem()->text() : QString();
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i] == chosen)
                choose(i);
    }
    closeListBox();
}

BitFieldListView::BitFieldListView(QWidget *parent) : OmbrelListView(parent, nullptr, {}, 0)
{
    setSorting(-1);
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QString()});
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setStretchLastSection(false);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Only a change to column 1 made outside a Programmatic guard counts as a value typed by
        // the user. Without the counter check, each refresh of a value would be written back to
        // the register.
        if (g_programmatic == 0 && column == 1)
            onItemRenamed(item, column, item->text(1));
    });
    connect(this, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem *item, int column) { itemPressed(item, QCursor::pos(), column); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) { updateAdornments(current); });
}

// For changing a cell from code: the guard keeps a new text in column 1 from being handled as an
// edit.
void BitFieldListView::setRowText(QTreeWidgetItem *item, int column, const QString &text)
{
    Programmatic quiet;
    item->setText(column, text);
}

// Casts across to the value-row base. A null item, or a row without that base, gives null, so
// callers can pass item->parent() unchecked.
BitFieldListViewItemBase *BitFieldListView::base(QTreeWidgetItem *item)
{
    return dynamic_cast<BitFieldListViewItemBase *>(item);
}

// Selects the group of this name, or creates it if there is none. For an existing group,
// m_lastRegister is moved to its last register so that new ones are appended.
void BitFieldListView::addRegisterGroup(const char *name)
{
    const QString n = QString::fromLatin1(name);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto *group = dynamic_cast<RegisterGroupListItem *>(topLevelItem(i));
        if (!group)
            break;
        // Set on each pass on purpose: when no name matches, it is left on the last group, and the
        // new one goes after it. With groups A and B, adding C walks to B and inserts C behind it.
        m_currentGroup = group;
        if (group->text(0) == n) {
            m_lastRegister = nullptr;
            for (int c = 0; c < group->childCount(); ++c) {
                auto *reg = dynamic_cast<BitFieldListViewItem *>(group->child(c));
                if (!reg)
                    break;
                m_lastRegister = reg;
            }
            return;
        }
    }
    Programmatic quiet;
    m_currentGroup = new RegisterGroupListItem(this, m_currentGroup, n);
    m_lastRegister = nullptr;
}

void BitFieldListView::addRegister(unsigned address, const char *name, const char *description,
                                   BitFieldRegisterAccess access, unsigned size, unsigned fieldCount,
                                   const BitFields *fields)
{
    // Registers added before any group go into one with an empty name.
    if (!m_currentGroup)
        addRegisterGroup("");
    Programmatic quiet;
    m_lastRegister = mkBitFieldListViewItem(m_currentGroup, m_lastRegister, address, size, name, access);
    if (description)
        m_lastRegister->description = QString::fromLatin1(description);
    // Column 0 holds the name, the bookmark and the access badge at its depth: widen it to fit.
    const QFontMetrics metrics(font());
    // A pixmap's width is in device pixels while the column is in logical ones: 60 pixels at a
    // ratio of 2 take 30, plus 8 for spacing.
    const int badgeWidth = m_lastRegister->badge(0, 0).isNull()
                               ? 0
                               : int(m_lastRegister->badge(0, 0).width() / m_lastRegister->badge(0, 0).devicePixelRatio()) + 8;
    // Registers sit two indentation steps deep and fields three. With an indentation of 20, a name
    // 80 wide and a badgeWidth of 38, the register needs 40 + 16 + 12 + 80 + 38 + 8 = 194. The
    // column is only ever widened here, so a width the user enlarged is kept.
    int needed = 2 * indentation() + 16 + 12 + metrics.horizontalAdvance(QString::fromLatin1(name)) + badgeWidth + 8;
    for (unsigned i = 0; i < fieldCount; ++i)
        needed = std::max(needed, 3 * indentation() + 16 + 12 + metrics.horizontalAdvance(QString::fromLatin1(fields[i].name)) + 8);
    if (columnWidth(0) < needed)
        setColumnWidth(0, needed);
    QTreeWidgetItem *after = nullptr;
    for (unsigned i = 0; i < fieldCount; ++i) {
        const BitFields &f = fields[i];
        // A field with a table gets a drop-down row, a wider one without a table a plain number
        // row, and a single bit without a table the False/True drop-down. Passing each new row as
        // the next one's predecessor keeps the fields in the order of the array.
        if (f.valueCount != 0)
            after = mkBitFieldControllerListItem(m_lastRegister, after, f.offset, f.width, f.name, access, f.valueCount,
                                                 f.values, f.offset2, f.width2);
        else if (f.width != 1)
            after = mkBitFieldListItem(m_lastRegister, after, f.offset, f.width, f.name, access);
        else
            after = mkBitFieldControllerListItem(m_lastRegister, after, f.offset, 1, f.name, access, 2, falseTrue, 0, 0);
        if (f.description)
            if (BitFieldListViewItemBase *b = base(after))
                b->description = QString::fromLatin1(f.description);
    }
}

QTreeWidgetItem *BitFieldListView::mkBitFieldControllerListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after,
                                                                unsigned offset, unsigned width, const char *name,
                                                                BitFieldRegisterAccess access, unsigned valueCount,
                                                                const BitFieldValues *values, unsigned offset2,
                                                                unsigned width2)
{
    // The parent passed to the constructor takes ownership, so the caller must not delete the row.
    return new BitFieldControllerListItem(reg, after, offset, width, name, access, valueCount, values, offset2, width2);
}

QTreeWidgetItem *BitFieldListView::mkBitFieldListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after,
                                                      unsigned offset, unsigned width, const char *name,
                                                      BitFieldRegisterAccess access)
{
    return new BitFieldListItem(reg, after, offset, width, name, access);
}

void BitFieldListView::removeRegisterGroup(const char *name)
{
    const QString n = QString::fromLatin1(name);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto *group = dynamic_cast<RegisterGroupListItem *>(topLevelItem(i));
        if (!group)
            break;
        if (group->text(0) == n) {
            // The remembered pointers refer to the group and a register in it, which are deleted
            // together. They are cleared only if this is the current group; otherwise they still
            // point to live rows.
            if (group == m_currentGroup) {
                m_currentGroup = nullptr;
                m_lastRegister = nullptr;
            }
            delete group;
            return;
        }
    }
}

void BitFieldListView::clear()
{
    // Drops both pointers along with the rows, so the next addRegister() starts a new group
    // instead of using a deleted one.
    m_currentGroup = nullptr;
    m_lastRegister = nullptr;
    OmbrelListView::clear();
}

void BitFieldListView::update()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto *group = dynamic_cast<RegisterGroupListItem *>(topLevelItem(i));
        if (!group)
            break;
        group->update();
    }
    // Leaves no row current after a refresh; if one was, currentItemChanged passes null to
    // updateAdornments().
    setCurrentItem(nullptr);
}

// The row must not be null; onItemRenamed() checks that before calling. Register rows parse the
// text with their own fromStr(), other rows with parseNumber().
void BitFieldListView::setValue(BitFieldListViewItemBase *row, const QString &text)
{
    if (auto *reg = dynamic_cast<BitFieldListViewItem *>(row))
        reg->itemRenamed(reg->fromStr(text));
    else
        row->itemRenamed(parseNumber(text));
}

void BitFieldListView::onItemRenamed(QTreeWidgetItem *item, int, const QString &text)
{
    if (BitFieldListViewItemBase *row = base(item))
        setValue(row, text);
}

void BitFieldListView::itemPressed(QTreeWidgetItem *item, const QPoint &, int column)
{
    auto *reg = dynamic_cast<BitFieldListViewItem *>(item);
    if (!reg)
        return;
    // One press in the last column flips the pin, and one in the value column opens the editor
    // unless the register is read-only. Field rows return above and are not edited from here.
    if (column == 2) {
        reg->togglePin();
        emit pinToggled(reg);
    } else if (column == 1 && reg->access != ReadOnly) {
        editItem(item, 1);
    }
}

QString BitFieldListView::tipText(QTreeWidgetItem *item) const
{
    BitFieldListViewItemBase *row = base(item);
    if (!row || !valueformat::extendedTooltips())
        return QString();
    QString name = row->getName(), location, value, description;
    auto *reg = dynamic_cast<BitFieldListViewItem *>(item);
    if (reg) {
        if (!row->isRegisterNotMemory())
            location = QStringLiteral("0x") + QString::number(row->address, 16);
    } else if (BitFieldListViewItemBase *parentRow = base(item->parent())) {
        // A field is located by its parent's name and its bit range, highest bit first: address 4
        // and size 3 give [6:4].
        location = parentRow->getName() + QStringLiteral("[%1:%2]").arg(row->address + row->size - 1).arg(row->address);
    }
    if (row->hasValue) {
        // Registers and fields use different constructors because their sizes differ in meaning: a
        // field's is a number of bits.
        ExpressionType v = reg ? ExpressionType(row->value, row->size) : ExpressionType(row->value, 0u, row->size);
        if (row->isfp())
            v.setType(ExpressionType::Floating);
        value = QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">")
                + valueformat::formattedValueString(v, palette().color(QPalette::Dark).name()) + QStringLiteral("</table>");
    }
    if (!row->description.isEmpty())
        description = QStringLiteral("<tr><td colspan=\"2\" width=\"100%\" align=\"left\"><p>") + row->description
                      + QStringLiteral("</p></td></tr>");
    // The name alone is already visible in the row, so it does not make a tip.
    if (value.isEmpty() && location.isEmpty() && description.isEmpty())
        return QString();
    QString tip = QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");
    if (location.isEmpty())
        tip += QStringLiteral("<tr><td colspan=\"2\" width=\"100%\" align=\"center\"><b><u>") + name
               + QStringLiteral("</u></b></td></tr>");
    else
        tip += QStringLiteral("<tr><td width=\"50%\" align=\"left\"><b>&nbsp;<u>") + name
               + QStringLiteral("</u></b></td><td width=\"50%\" align=\"right\"><b>") + location
               + QStringLiteral("</b>&nbsp;</td></tr>");
    tip += QStringLiteral("<tr><td colspan=\"2\"></td></tr>");
    if (!value.isEmpty())
        tip += QStringLiteral("<tr><td colspan=\"2\" align=\"center\">") + value + QStringLiteral("</td></tr>");
    tip += description + QStringLiteral("</table>");
    return tip;
}

bool BitFieldListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QTreeWidgetItem *item = itemAt(help->pos());
        const QString tip = item ? tipText(item) : QString();
        // An empty tip also covers the case of no row under the mouse, so visualItemRect() below
        // is reached only with a valid item. Giving showText() the row's rectangle makes Qt hide
        // the tip once the mouse leaves that row.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(item));
        return true;
    }
    return OmbrelListView::viewportEvent(event);
}
