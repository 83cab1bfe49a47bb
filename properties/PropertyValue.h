// Values of typed properties: one text each, converted on access.
#pragma once

#include "properties/PropertyClass.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

// One value of one property, bound to a PropertyClass and held as a single text. Where the
// text lives is up to the derived class (setPropertyValue / propertyValue). Misuse of the
// typed setters is reported as a qWarning, never by exception; conversions never warn.
//
// The conversions other than toString and toRect work on the effective text: the stored text,
// or the class default when the stored text is empty. Colours ("Automatic" or "#rrggbb") and
// fonts (Qt's font description) are texts here; properties/gui/PropertyValueGui.h turns them
// into QColor and QFont, so this library needs no QtGui.
class PropertyValue
{
public:
    // Binds the class (which must not be null); read-only is copied from the class.
    explicit PropertyValue(PropertyClass *propertyClass);
    // No class: read-only, invisible.
    PropertyValue();
    virtual ~PropertyValue();

    PropertyValue(const PropertyValue &) = delete;
    PropertyValue &operator=(const PropertyValue &) = delete;

    virtual bool readOnly() const;
    // Whether the value comes from an enclosing level; the base answers true.
    virtual bool inherited() const;
    virtual void setPropertyValue(const QString &text) = 0;
    virtual QString propertyValue() const = 0;

    PropertyClass *propertyClass() const { return m_propertyClass; }
    // Binds another class and stores its default; a null class changes nothing.
    void setPropertyClass(PropertyClass *propertyClass);

    void setReadOnly(bool on) { m_readOnly = on; }
    bool transient() const { return m_transient; }
    void setTransient(bool on) { m_transient = on; }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // A value whose half-typed text would act at once (a breakpoint's condition changes what
    // the target does at each key) is stored when its in-place edit is finished: Return, Tab or
    // the editor losing focus; Escape gives the stored text back. Others are stored at each key.
    bool commitsWhenFinished() const { return m_commitsWhenFinished; }
    void setCommitsWhenFinished(bool on) { m_commitsWhenFinished = on; }

    void setValue(const QString &text);
    void setValue(const char *text); // UTF-8; a null pointer stores the null text
    QString toString() const;        // the stored text, no default applied

    // ";" between items, "\" escaping ";" and "\" inside an item; an empty list is the null
    // text. Reading keeps empty items only when keepEmpty is true.
    void setValue(const QStringList &list);
    QStringList toStringList(bool keepEmpty) const;

    // Choice types store the n-th choice (the null text and a warning when out of range),
    // IntegerHex its hex text, Integer and IntegerRange the decimal text; any other type only
    // warns.
    void setValue(int n);
    // Choice types: the index of the text among the choices (0 when absent); other types:
    // the text as a C integer literal (0 when it is not one or exceeds 32 bits).
    int toInt() const;
    // Warns for a non-Boolean class, then stores as setValue(int) with 1 or 0.
    void setValue(bool on);
    // Choice index 0 is false and 1 true; otherwise "true", "yes" or "1" in any case is true.
    bool toBool() const;

    // "left,top,width,height"; anything else reads as the null rectangle.
    void setValue(const QRect &rect);
    QRect toRect() const;

    // A named colour such as Qt::red would otherwise store the integer of its enumerator:
    // colours are set through setPropertyColor (properties/gui/PropertyValueGui.h).
    void setValue(Qt::GlobalColor colour) = delete;

    void setToDefault();

    // The stored text, or the class default when the stored text is empty.
    QString effectiveText() const;

    // An object the GUI side keeps for this value (the action group of its choices, made by
    // propertyActionGroup); owned by the value and deleted with it.
    QObject *guiCompanion() const { return m_guiCompanion.data(); }
    void setGuiCompanion(QObject *object);

private:
    bool m_readOnly = true;
    bool m_transient = false;
    bool m_visible = false;
    bool m_commitsWhenFinished = false;
    PropertyClass *m_propertyClass = nullptr;
    QPointer<QObject> m_guiCompanion;
};

// A value kept in memory; made read-only and transient, so a PropertyValueList holding it
// deletes it.
class SimplePropertyValue : public PropertyValue
{
public:
    explicit SimplePropertyValue(PropertyClass *propertyClass);
    SimplePropertyValue(PropertyClass *propertyClass, const QString &text);
    SimplePropertyValue(PropertyClass *propertyClass, int n);

    void setPropertyValue(const QString &text) override;
    QString propertyValue() const override;

private:
    QString m_text;
};

// The values a properties view shows. It does not own them, except that its destructor
// deletes every value whose own transient flag is set.
class PropertyValueList : public QList<PropertyValue *>
{
public:
    explicit PropertyValueList(bool transient = false);
    ~PropertyValueList();

    PropertyValueList(const PropertyValueList &) = delete;
    PropertyValueList &operator=(const PropertyValueList &) = delete;

    // A transient list is itself temporary: whoever displays it deletes it afterwards.
    bool transient() const { return m_transient; }

    // The first value bound to that very class object, or none.
    PropertyValue *find(const PropertyClass *propertyClass) const;
    // Appends unless a value bound to the same class object is listed already. A null value or
    // one without class only gives the warning "Bad property value in
    // PropertyValueList::appendUnique". A refused value is neither appended nor deleted.
    void appendUnique(PropertyValue *value);

private:
    bool m_transient;
};

// Mix-in of the widgets that edit a value: accept() writes the widget's state into it.
class PropertyAcceptorInterface
{
public:
    explicit PropertyAcceptorInterface(PropertyValue *value)
        : m_value(value)
    {
    }

    virtual void accept() = 0;

protected:
    ~PropertyAcceptorInterface() = default;

    PropertyValue *m_value;
};
