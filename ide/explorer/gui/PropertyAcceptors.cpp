/*
 * Editing widgets for property values, of two kinds. The acceptors load the value once in the
 * constructor and write it back only when accept() is called, so dropping one without that call
 * leaves the value alone. The check box and history combo box at the end are tied to an
 * environment setting instead: they reload whenever it reports a change, with their own signals
 * blocked so that loading is not taken for an edit.
 */
#include "ide/explorer/gui/PropertyAcceptors.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"

#include <QLineEdit>

namespace {

// Gives an empty text for a null value or one without a class, so callers need not test first.
QString help(PropertyValue *value)
{
    return value && value->propertyClass() ? value->propertyClass()->longDescription() : QString();
}

} // namespace

IntegerSpinBoxPropertyAcceptor::IntegerSpinBoxPropertyAcceptor(QWidget *parent, PropertyValue *value, int base)
    : QSpinBox(parent), PropertyAcceptorInterface(value), m_base(base)
{
    setWhatsThis(help(value));
    PropertyClass *cls = value->propertyClass();
    // Must precede setValue(): a new QSpinBox ends at 99, so a value of 500 would be cut to 99. A
    // value outside the class's own range is still moved to its nearest limit.
    setRange(cls->minimum(), cls->maximum());
    setSingleStep(1);
    // Qt shows this text in place of the number when the box is at its minimum.
    if (!cls->specialValueText().isEmpty())
        setSpecialValueText(cls->specialValueText());
    // The space separates number and unit: 4 with the suffix "ms" reads "4 ms".
    if (!cls->suffix().isEmpty())
        setSuffix(QLatin1Char(' ') + cls->suffix());
    setValue(value->toInt());
}

void IntegerSpinBoxPropertyAcceptor::accept()
{
    m_value->setValue(value());
}

StringComboBoxPropertyAcceptor::StringComboBoxPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : OmbrelComboBox(false, parent, "string-combo-property-acceptor:flat"), PropertyAcceptorInterface(value)
{
    setWhatsThis(help(value));
    const QStringList entries = value->propertyClass()->enumerates();
    addItems(entries);
    // Among equal entries the last one is taken. A value not in the list selects the first entry,
    // which accept() then writes.
    const int last = entries.lastIndexOf(value->toString());
    setCurrentIndex(last >= 0 ? last : 0);
}

void StringComboBoxPropertyAcceptor::accept()
{
    m_value->setValue(currentText());
}

StringLineEditPropertyAcceptor::StringLineEditPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : OmbrelLineEdit(value->toString(), parent, "acceptor:flat"), PropertyAcceptorInterface(value)
{
    setWhatsThis(help(value));
}

void StringLineEditPropertyAcceptor::accept()
{
    m_value->setValue(text());
}

StringListEditPropertyAcceptor::StringListEditPropertyAcceptor(QWidget *parent, PropertyValue *value)
    : QTextEdit(parent), PropertyAcceptorInterface(value)
{
    setWhatsThis(help(value));
    setAcceptRichText(false);
    setPlainText(value->toStringList(false).join(QLatin1Char('\n')));
}

// One entry per line, with empty lines dropped: "a", an empty line and "b" give two entries. Lines
// of blanks count as entries.
void StringListEditPropertyAcceptor::accept()
{
    QStringList list;
    const QStringList lines = toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (!line.isEmpty())
            list << line;
    m_value->setValue(list);
}

BooleanCheckBoxPropertyAcceptor::BooleanCheckBoxPropertyAcceptor(QWidget *parent, PropertyValue *value, const QString &text)
    : QCheckBox(text, parent), PropertyAcceptorInterface(value)
{
    // Without a value the box stays off, with no help, and accept() writes nothing.
    if (!value)
        return;
    setWhatsThis(help(value));
    setChecked(value->toBool());
}

void BooleanCheckBoxPropertyAcceptor::accept()
{
    // A partly checked box counts as on.
    if (m_value)
        m_value->setValue(checkState() != Qt::Unchecked);
}

// Needs a setting, as the connection and the first load both use it. Each click is written at
// once, without an accept().
PropertyCheckBox::PropertyCheckBox(EnvironmentPropertyValue *setting, const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_setting(setting)
{
    setWhatsThis(help(setting));
    connect(this, &QCheckBox::stateChanged, this, &PropertyCheckBox::stateChanged);
    connect(setting, &EnvironmentPropertyValue::changed, this, &PropertyCheckBox::propertyChanged);
    propertyChanged();
}

void PropertyCheckBox::stateChanged(int state)
{
    m_setting->setValue(state != Qt::Unchecked);
}

void PropertyCheckBox::propertyChanged()
{
    // Without the block, setChecked() would run stateChanged() and write the value just read back
    // into the setting.
    const QSignalBlocker block(this);
    setChecked(m_setting->toBool());
}

PropertyHistoryComboBox::PropertyHistoryComboBox(EnvironmentPropertyValue *setting, QWidget *parent, bool keepEmpty,
                                                 const char *name)
    : OmbrelComboBox(true, parent, name), m_setting(setting), m_keepEmpty(keepEmpty)
{
    setInsertPolicy(QComboBox::InsertAtTop);
    setDuplicatesEnabled(false);
    connect(setting, &EnvironmentPropertyValue::changed, this, &PropertyHistoryComboBox::propertyChanged);
    propertyChanged();
}

// Rebuilds the entries from the setting and selects the first; an empty history leaves nothing
// selected.
void PropertyHistoryComboBox::propertyChanged()
{
    const QSignalBlocker block(this);
    clear();
    addItems(m_setting->toStringList(m_keepEmpty));
    setCurrentIndex(count() > 0 ? 0 : -1);
}

// Changes the setting only; the entries here follow through its changed signal.
void PropertyHistoryComboBox::addCurrentToHistory()
{
    EnvironmentSettings::addToHistoryStringList(m_setting, currentText(), m_keepEmpty);
}

QSize PropertyHistoryComboBox::sizeHint() const
{
    // The fixed width keeps long history entries from widening the layout.
    return QSize(150, OmbrelComboBox::sizeHint().height());
}
