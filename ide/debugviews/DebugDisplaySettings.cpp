/*
 * Reads display settings by key and turns their text into flags, numbers and formats. The typed
 * readers all go through text(), which gives the caller's fallback when there is no environment or
 * no such setting; flag() and number() then judge the text themselves. Values are asked for on
 * each call; what is kept between calls is the index of setting objects in findSetting.
 */
#include "ide/debugviews/DebugDisplaySettings.h"

#include "ide/debugviews/ValueFormat.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"

#include <QHash>

namespace debugsettings {

namespace {

// Settings without a page (the call stack's) are not registered by key: they are found among
// all settings, once per settings object.
const PropertyValue *findSetting(const QString &key)
{
    if (const PropertyValue *value = EnvironmentSettings::findProperty(key))
        return value;
    static const EnvironmentSettings *indexed = nullptr;
    static QHash<QString, const EnvironmentPropertyValue *> byKey;
    // Needs a non-null environment, which text() checks first. The index belongs to the settings
    // object it was built from and is rebuilt when environment points to another, so pointers from
    // the old one are not handed out. Of two settings with the same save name the later one wins.
    if (indexed != environment) {
        byKey.clear();
        const QList<EnvironmentPropertyValue *> all = environment->settingsInOrder();
        for (const EnvironmentPropertyValue *v : all)
            if (v->propertyClass())
                byKey.insert(v->propertyClass()->saveName(), v);
        indexed = environment;
    }
    // An unknown key gives a null pointer, which text() turns into the fallback.
    return byKey.value(key);
}

} // namespace

QString text(const QString &key, const QString &fallback)
{
    if (!environment)
        return fallback;
    const PropertyValue *value = findSetting(key);
    return value ? value->propertyValue() : fallback;
}

bool flag(const QString &key, bool fallback)
{
    const QString t = text(key, QString()).trimmed();
    // Blank text counts as not set. Other text that is not Yes, true or 1 is false even when the
    // fallback is true, so "No" switches a default-on flag off.
    if (t.isEmpty())
        return fallback;
    return t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
}

int number(const QString &key, int fallback)
{
    bool ok = false;
    // toInt fails on empty text as well as on text such as "32 items", so both give the fallback.
    const int n = text(key, QString()).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

int defaultDisplayMode()
{
    return valueformat::displayModeOf(
        text(QStringLiteral("Environment/Debugger/Default Variable Display Mode"), QStringLiteral("Hexadecimal")));
}

QByteArray floatFormat()
{
    const QString f = text(QStringLiteral("Environment/Debugger/Floating Point Format Display"), QStringLiteral("%g"));
    // text() falls back just for a setting that is not there; one that is there but empty is
    // caught here.
    return f.isEmpty() ? QByteArray("%g") : f.toLatin1();
}

bool charPointersAsStrings()
{
    return flag(QStringLiteral("Environment/Debugger/Display Char Ptr As String"), true);
}

int maximumArrayElements()
{
    return number(QStringLiteral("Environment/Debugger/Maximum Array Elements Displayed"), 32);
}

int arrayElementsPromptSize()
{
    return number(QStringLiteral("Environment/Debugger/Array Elements Prompt Size"), 256);
}

bool localsDisplayRegisters()
{
    return flag(QStringLiteral("Environment/Debugger/Locals Display Registers"), false);
}

bool extendedTip(const QString &mode)
{
    const bool fallback = mode == QLatin1String("ASCII") || mode == QLatin1String("Binary")
                          || mode == QLatin1String("Decimal") || mode == QLatin1String("Hexadecimal");
    return flag(QStringLiteral("Environment/Debugger/Extended Tooltip Display Mode/") + mode, fallback);
}

} // namespace debugsettings
