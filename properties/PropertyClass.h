// The definition of one typed property: key, type, texts, default and limits.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class PropertyEditor;

class PropertyClass
{
public:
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

    // Save name, type, page, group, short and long description, default. A Boolean with an
    // empty default gets "No".
    PropertyClass(const QString &saveName, Type type, const QString &page, const QString &group,
                  const QString &shortDescription, const QString &longDescription,
                  const QString &defaultValue = QString());
    virtual ~PropertyClass();

    PropertyClass(const PropertyClass &) = delete;
    PropertyClass &operator=(const PropertyClass &) = delete;

    const QString &saveName() const { return m_saveName; }
    const QString &page() const { return m_page; }
    const QString &group() const { return m_group; }
    const QString &shortDescription() const { return m_shortDescription; }
    const QString &longDescription() const { return m_longDescription; }
    const QString &defaultValue() const { return m_defaultValue; }
    Type type() const { return m_type; }

private:
    QString m_saveName;
    QString m_group;
    QString m_shortDescription;
    QString m_longDescription;
    QString m_defaultValue;
    QString m_page;
    Type m_type;
};

// An ordered list of property classes; it does not own them.
using PropertyClassList = QList<PropertyClass *>;
