// The definition of one typed property: key, type, texts, default, limits and choices.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class PropertyEditor;
class XMLElement;

// A property's definition. It holds no value (values are PropertyValue objects bound to it),
// is handled by pointer, never copied, and must outlive every value bound to it. Texts keep
// the distinction between a null and an empty text.
class PropertyClass
{
public:
    // Append only: the numbers are what "type" means in stored files and property elements.
    enum Type {
        Boolean = 0,
        Integer = 1,
        IntegerHex = 2,
        IntegerRange = 3,
        String = 4,
        FileName = 5,
        ProjFileName = 6,
        StringList = 7,
        DirPath = 8,
        DirPathList = 9,
        Enumeration = 10,
        Color = 11,
        Font = 12,
        FixedPitchFont = 13,
        Custom = 14,
    };

    // Catalogue forms: every text, the default, the choices, the suffix and (in the form
    // without limits) the minimum and maximum come from the process's StringProvider under the
    // keys saveName + ".page", ".group", ".short", ".long", ".default", ".enumerates",
    // ".suffix", ".minimum", ".maximum". With no provider every attribute stays empty.
    PropertyClass(const QString &saveName, Type type);
    PropertyClass(const QString &saveName, Type type, int minimum, int maximum);

    // Save name, type, page, group, short and long description, default. A Boolean whose
    // default is the null text gets "No" (an empty, non-null default is kept).
    PropertyClass(const QString &saveName, Type type, const QString &page, const QString &group,
                  const QString &shortDescription, const QString &longDescription,
                  const QString &defaultValue = QString());

    // Limits and an integer default, written as toHexString(default, maximum) for IntegerHex
    // and in decimal for every other type.
    PropertyClass(const QString &saveName, Type type, int minimum, int maximum, const QString &page,
                  const QString &group, const QString &shortDescription,
                  const QString &longDescription, int defaultValue);

    // A choice among the given texts.
    PropertyClass(const QString &saveName, Type type, const QStringList &enumerates,
                  const QString &page, const QString &group, const QString &shortDescription,
                  const QString &longDescription, const QString &defaultValue);

    // A Boolean with the default "Yes" or "No" and the choices "No", "Yes".
    PropertyClass(const QString &saveName, const QString &page, const QString &group,
                  const QString &shortDescription, const QString &longDescription,
                  bool defaultValue);

    // A named colour such as Qt::red would convert to bool and make a Boolean class. A Color
    // class takes its default as text ("#rrggbb" or "Automatic") through the form with a type.
    PropertyClass(const QString &saveName, const QString &page, const QString &group,
                  const QString &shortDescription, const QString &longDescription,
                  Qt::GlobalColor defaultValue) = delete;

    // A property element: attributes "name", "type", "group", "short", "long", "default",
    // "minimum", "maximum", "enumeration", "specialvalue". An unknown or missing type gives
    // Boolean; a limit that is not an unsigned 32-bit decimal number gives 0. A null element
    // gives the same as an element without attributes.
    explicit PropertyClass(const XMLElement *element);

    virtual ~PropertyClass();

    PropertyClass(const PropertyClass &) = delete;
    PropertyClass &operator=(const PropertyClass &) = delete;

    QString saveName() const { return m_saveName; }
    QString group() const { return m_group; }
    QString page() const { return m_page; }
    QString shortDescription() const { return m_shortDescription; }
    QString longDescription() const { return m_longDescription; }
    QString dialogDescription() const { return m_dialogDescription; }
    QString specialValueText() const { return m_specialValueText; }
    QString suffix() const { return m_suffix; }
    QString defaultValue() const { return m_defaultValue; }

    void setLongDescription(const QString &text) { m_longDescription = text; }
    void setDialogDescription(const QString &text) { m_dialogDescription = text; }
    void setSpecialValueText(const QString &text) { m_specialValueText = text; }
    void setSuffix(const QString &text) { m_suffix = text; }
    void setDefault(const QString &text) { m_defaultValue = text; }

    Type type() const { return m_type; }
    // Boolean or Enumeration: a value is one of enumerates().
    bool isChoice() const { return m_type == Boolean || m_type == Enumeration; }
    // The type's name ("Boolean" ... "Custom"), "Unknown" for a number outside 0 to 14.
    QString typeAsString() const;
    static QString typeName(int type);

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool perConfiguration() const { return m_perConfiguration; }
    void setPerConfiguration(bool on) { m_perConfiguration = on; }

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // The choices. A Boolean class without a list of its own answers "No", "Yes": index 0
    // is false, index 1 true. Every other type answers its stored list, which may be empty.
    QStringList enumerates() const;
    void setEnumerates(QStringList list)
    {
        m_enumerates = std::move(list);
        m_enumeratesProvider = nullptr;
    }
    // Choices worked out only when asked for (the available codecs, which only the codec
    // library can tell, at a cost no command-line program should pay): enumerates() then
    // answers what provider gives.
    void setEnumeratesProvider(QStringList (*provider)()) { m_enumeratesProvider = provider; }

    // The editor of the property views; owned elsewhere and never destroyed here.
    PropertyEditor *editor() const { return m_editor; }
    void setEditor(PropertyEditor *editor) { m_editor = editor; }

private:
    void fillFromCatalogue(bool readLimits);

    QString m_saveName;
    QString m_group;
    QString m_shortDescription;
    QString m_longDescription;
    QString m_suffix;
    QString m_dialogDescription;
    QString m_defaultValue;
    QString m_specialValueText;
    QString m_page;
    bool m_readOnly = false;
    bool m_perConfiguration = true;
    Type m_type = Boolean;
    QStringList m_enumerates;
    QStringList (*m_enumeratesProvider)() = nullptr;
    int m_minimum = 0;
    int m_maximum = 0;
    PropertyEditor *m_editor = nullptr;
};

// An ordered list of property classes. It does not own them: whoever fills it keeps (and
// eventually deletes) the classes.
class PropertyClassList : public QList<PropertyClass *>
{
public:
    using QList<PropertyClass *>::QList;

    // Appends the class unless this very object is already listed; distinct classes with
    // equal save names are all kept.
    void appendUnique(PropertyClass *propertyClass);
};

// "0x" and the value in lower-case hexadecimal, padded with "0" to the width the maximum
// needs (1 digit up to 15 or for a negative maximum, 2 up to 255, ... 8 above 268,435,455);
// never cut. A negative value is written as its 32-bit two's complement.
QString toHexString(int value, int maximum);
