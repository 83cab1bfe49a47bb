// The settings file: whatever reads as a store writes out in the file format, and that reads
// back to the same names and values.
#include "foundation/Path.h"
#include "foundation/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

QByteArray describe(const SettingsMap &map)
{
    QByteArray text;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        text += it.key().toUtf8() + '=' + it.value().value.toUtf8() + '\n';
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QString path = fuzz::writeScratch("settings.xml", data, size);
    SettingsMap map;
    if (!Settings::load(Path(path), map))
        return 0;
    const QByteArray bytes = Settings::format(map);
    SettingsMap again;
    fuzz::check(Settings::load(Path(fuzz::writeScratch("again.xml", bytes)), again),
                "the written settings do not read back", bytes);
    fuzz::check(again.keys() == map.keys(), "the written settings read back to other names",
                describe(map) + "----\n" + describe(again));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        fuzz::check(again.value(it.key()).value == it.value().value, "a written setting reads back to another value",
                    it.key().toUtf8() + '=' + it.value().value.toUtf8() + "\n" + bytes);
    return 0;
}
