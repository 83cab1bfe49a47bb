/*
 * Converts typed values to property text and back, guided by the bound property class for
 * defaults, choices and number format. Typed setters format their argument and hand it to
 * setPropertyValue; typed getters parse the stored text, mostly through effectiveText, which
 * substitutes the class's default for an empty one. The base class stores nothing, so a subclass
 * supplies the storage, as SimplePropertyValue does with a string. PropertyValueList finds values
 * by class pointer and deletes its transient entries when it is destroyed.
 */
#include "properties/PropertyValue.h"

#include "properties/PropertyTextPrivate.h"

#include "foundation/MacroSystem.h"
#include "foundation/TextUtils.h"

#include <QSet>
#include <QtGlobal>

// ---- PropertyValue ------------------------------------------------------------------------

PropertyValue::PropertyValue(PropertyClass *propertyClass)
    : m_readOnly(propertyClass ? propertyClass->readOnly() : true)
    , m_visible(propertyClass != nullptr)
    , m_propertyClass(propertyClass)
{
    // Where asserts are compiled out, a null class leaves a read-only, invisible value, because
    // the initialisers tested the pointer.
    Q_ASSERT_X(propertyClass, "PropertyValue", "a value needs a property class");
}

PropertyValue::PropertyValue() = default;

PropertyValue::~PropertyValue()
{
    delete m_guiCompanion.data();
}

void PropertyValue::setGuiCompanion(QObject *object)
{
    // Setting the same companion again must not delete it, or the value would be left pointing to
    // a destroyed object.
    if (m_guiCompanion != object)
        delete m_guiCompanion.data();
    m_guiCompanion = object;
}

bool PropertyValue::readOnly() const
{
    return m_readOnly;
}

bool PropertyValue::inherited() const
{
    return true;
}

void PropertyValue::setPropertyValue(const QString &)
{
}

QString PropertyValue::propertyValue() const
{
    return QString();
}

void PropertyValue::setPropertyClass(PropertyClass *propertyClass)
{
    if (!propertyClass)
        return;
    // The class is bound before its default is stored, so a setPropertyValue that consults the
    // class sees the new one.
    m_propertyClass = propertyClass;
    m_readOnly = propertyClass->readOnly();
    setPropertyValue(propertyClass->defaultValue());
    m_visible = true;
}

// An empty text counts as unset, so a value stored as "" also yields the default. Code that must
// tell the two apart reads propertyValue instead.
QString PropertyValue::effectiveText() const
{
    QString text = propertyValue();
    if (text.isEmpty() && m_propertyClass)
        return m_propertyClass->defaultValue();
    return text;
}

void PropertyValue::setValue(const QString &text)
{
    setPropertyValue(text);
}

void PropertyValue::setValue(const char *text)
{
    setPropertyValue(text ? QString::fromUtf8(text) : QString());
}

QString PropertyValue::toString() const
{
    return propertyValue();
}

void PropertyValue::setValue(const QStringList &list)
{
    QString text = MacroSystem::stringFromStringList(list);
    // A list of one empty item is the empty text; only the empty list is the null text.
    if (text.isNull() && !list.isEmpty())
        text = QStringLiteral("");
    setPropertyValue(text);
}

QStringList PropertyValue::toStringList(bool keepEmpty) const
{
    QStringList items = MacroSystem::stringListFromString(effectiveText(), keepEmpty);
    // An empty item is the empty text, never the null one.
    for (QString &item : items) {
        if (item.isNull())
            item = QStringLiteral("");
    }
    return items;
}

void PropertyValue::setValue(int n)
{
    const PropertyClass *c = m_propertyClass;
    // Without a class the type counts as Custom, which ends in the default branch: a warning, and
    // the text stays unchanged.
    const PropertyClass::Type type = c ? c->type() : PropertyClass::Custom;
    switch (type) {
    case PropertyClass::Boolean:
    case PropertyClass::Enumeration: {
        const QStringList choices = c->enumerates();
        if (n >= 0 && n < choices.size()) {
            setPropertyValue(choices.at(n));
        } else {
            qWarning("PropertyValue::setValue(int): Setting an enumeration to a value which "
                     "isn't in its enumerates");
            setPropertyValue(QString());
        }
        break;
    }
    case PropertyClass::IntegerHex:
        setPropertyValue(toHexString(n, c->maximum()));
        break;
    case PropertyClass::Integer:
    case PropertyClass::IntegerRange:
        setPropertyValue(QString::number(n));
        break;
    default:
        qWarning("PropertyValue::setValue(int): Setting a non-integer property");
        break;
    }
}

int PropertyValue::toInt() const
{
    const QString text = effectiveText();
    // indexOf gives -1 for a text outside the choices, which qMax turns into 0, the index of the
    // first choice.
    if (m_propertyClass && m_propertyClass->isChoice())
        return qMax(0, int(m_propertyClass->enumerates().indexOf(text)));
    int n = 0;
    return PropertyText::parseIntegerLiteral(text, &n) ? n : 0;
}

void PropertyValue::setValue(bool on)
{
    // The warning names the integer setter, which does the work.
    if (!m_propertyClass || m_propertyClass->type() != PropertyClass::Boolean)
        qWarning("PropertyValue::setValue(int): Setting a non-Boolean property");
    // Runs after the warning too, so an Integer class stores "1" or "0".
    setValue(on ? 1 : 0);
}

bool PropertyValue::toBool() const
{
    const QString text = effectiveText();
    if (m_propertyClass) {
        // Position decides before wording: with the choices "Off" and "On", the text "On" has
        // index 1 and is true. A text that is neither of the first two choices falls through to
        // the wording test below.
        const qsizetype index = m_propertyClass->enumerates().indexOf(text);
        if (index == 0)
            return false;
        if (index == 1)
            return true;
    }
    const QString lower = text.toLower();
    return lower == u"true" || lower == u"yes" || lower == u"1";
}

void PropertyValue::setValue(const QRect &rect)
{
    setPropertyValue(QStringLiteral("%1,%2,%3,%4")
                         .arg(rect.left())
                         .arg(rect.top())
                         .arg(rect.width())
                         .arg(rect.height()));
}

QRect PropertyValue::toRect() const
{
    // Reads the stored text, so the class's default plays no part. "10,20,300,200" gives left 10,
    // top 20, width 300 and height 200; a wrong count or an unreadable part gives a null
    // rectangle.
    const QString text = propertyValue();
    if (text.isNull())
        return QRect();
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return QRect();
    int n[4];
    for (int i = 0; i < 4; ++i) {
        if (!PropertyText::parseSignedDecimal(parts.at(i), &n[i]))
            return QRect();
    }
    return QRect(n[0], n[1], n[2], n[3]);
}

void PropertyValue::setToDefault()
{
    setPropertyValue(m_propertyClass ? m_propertyClass->defaultValue() : QString());
}

// ---- SimplePropertyValue ------------------------------------------------------------------

SimplePropertyValue::SimplePropertyValue(PropertyClass *propertyClass)
    : PropertyValue(propertyClass)
{
    // Overrides the read-only state taken from the class. Being transient, the value is deleted by
    // the PropertyValueList that holds it, so it must be allocated with new and not sit in two
    // lists.
    setReadOnly(true);
    setTransient(true);
}

SimplePropertyValue::SimplePropertyValue(PropertyClass *propertyClass, const QString &text)
    : SimplePropertyValue(propertyClass)
{
    setPropertyValue(text);
}

SimplePropertyValue::SimplePropertyValue(PropertyClass *propertyClass, int n)
    : SimplePropertyValue(propertyClass)
{
    // The number is stored as the class's type demands: for an enumeration of "Low" and "High", 1
    // stores "High".
    setValue(n);
}

void SimplePropertyValue::setPropertyValue(const QString &text)
{
    m_text = text;
}

QString SimplePropertyValue::propertyValue() const
{
    return m_text;
}

// ---- PropertyValueList --------------------------------------------------------------------

PropertyValueList::PropertyValueList(bool transient)
    : m_transient(transient)
{
}

PropertyValueList::~PropertyValueList()
{
    // A value listed twice (through a plain append) is deleted once.
    QSet<PropertyValue *> deleted;
    for (PropertyValue *value : std::as_const(*this)) {
        // The set is consulted before transient() is called, because a repeated entry may point to
        // an object already deleted.
        if (value && !deleted.contains(value) && value->transient()) {
            deleted.insert(value);
            delete value;
        }
    }
    clear();
}

PropertyValue *PropertyValueList::find(const PropertyClass *propertyClass) const
{
    for (PropertyValue *value : *this) {
        if (value && value->propertyClass() == propertyClass)
            return value;
    }
    return nullptr;
}

void PropertyValueList::appendUnique(PropertyValue *value)
{
    if (!value || !value->propertyClass()) {
        qWarning("Bad property value in PropertyValueList::appendUnique");
        return;
    }
    // The first value for a class stays. A later one is neither added nor deleted, so it remains
    // with the caller.
    if (!find(value->propertyClass()))
        append(value);
}
