/*
 * Small stateless rules for start-up: sorting a file by its case-sensitive last extension, naming
 * a package, mapping a skin number to a style, and turning a setting's text into one of its
 * choices.
 */
#include "ide/startup/core/StartupRules.h"

#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"

#include <QFileInfo>

namespace startup {

FileKind fileKind(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("wzp"))
        return FileKind::Solution;
    if (suffix == QLatin1String("wzq") || suffix == QLatin1String("wzr"))
        return FileKind::Package;
    return FileKind::Other;
}

QString packageName(const QString &path)
{
    // Only the last extension is removed: "a.b.wzq" gives "a.b".
    return QFileInfo(path).completeBaseName();
}

Style styleForSkin(int skin)
{
    switch (skin) {
    case 0:
        return Style::Plain;
    case 2:
        return Style::Rounded;
    default:
        return Style::Office;
    }
}

QString settingTextFor(const PropertyValue *setting, const QString &value)
{
    if (!setting || !setting->propertyClass() || !setting->propertyClass()->isChoice())
        return value;
    const QStringList choices = setting->propertyClass()->enumerates();
    // An exact choice wins over an index, so a choice that looks like a number keeps its meaning.
    if (choices.contains(value))
        return value;
    bool number = false;
    const int index = value.toInt(&number);
    // Indexes start at 0: with None, Breakpoint and DCC, "2" gives DCC, while "3" is returned
    // unchanged.
    if (number && index >= 0 && index < choices.size())
        return choices.at(index);
    return value;
}

} // namespace startup
