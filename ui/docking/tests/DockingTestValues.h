// Small helpers of the docking tests: a Boolean setting kept in memory, and a GUI definition
// written into a directory and loaded as the run's guiBuilder.
#pragma once

#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace dravo::test {

// The class comes first as a base, so that it exists before the value binds it.
struct MemoryFlagClass
{
    PropertyClass flagClass{QStringLiteral("Test/Ask"), PropertyClass::Boolean, QString(), QString(), QString(),
                            QString()};
};

class MemoryFlag : private MemoryFlagClass, public PropertyValue
{
public:
    explicit MemoryFlag(bool on = false)
        : PropertyValue(&flagClass)
    {
        setValue(on);
    }
    void setPropertyValue(const QString &text) override { m_text = text; }
    QString propertyValue() const override { return m_text; }

private:
    QString m_text;
};

// Writes "<ombrel><messagescheme>" + items + "</messagescheme></ombrel>" as dir/ombrel.xml,
// loads it and makes it guiBuilder; null (with guiBuilder unset) when it does not load.
inline std::unique_ptr<GUIBuilder> loadDefinition(const QDir &dir, const QString &items)
{
    const QString path = dir.filePath(QStringLiteral("ombrel.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write((QStringLiteral("<ombrel><messagescheme>") + items + QStringLiteral("</messagescheme></ombrel>")).toUtf8());
    file.close();
    auto builder = std::make_unique<GUIBuilder>();
    if (!builder->load(path))
        return nullptr;
    guiBuilder = builder.get();
    return builder;
}

} // namespace dravo::test
