// Memory maps with their imports: the input holds up to three files separated by NUL bytes,
// the map, a map it may import as "import.xml" and a device file it may import as "device.svd".
// A map that loads stores again, and the stored file loads to a map that stores the same bytes.
#include "project/MemoryMap.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Imports name files: keep them to the scratch directory's own.
    for (const char *special : {"/dev", "/proc", "/sys"})
        if (input.contains(special))
            return 0;
    const QList<QByteArray> parts = input.split('\0');
    const QString mapPath = fuzz::writeScratch("map.xml", parts.value(0));
    fuzz::writeScratch("import.xml", parts.value(1));
    fuzz::writeScratch("device.svd", parts.value(2));

    MemoryMap map;
    if (!map.load(mapPath, QString(), false))
        return 0;
    fuzz::check(map.getRoot() != nullptr, "a loaded map has no root");
    (void)map.getAllElements();
    (void)map.getSegments(true);
    const QString stored = fuzz::scratchPath("stored.xml");
    if (!map.store(stored))
        return 0;
    MemoryMap again;
    fuzz::check(again.load(stored, QString(), false), "a stored map does not load", again.errorText());
    const QString storedAgain = fuzz::scratchPath("stored-again.xml");
    fuzz::check(again.store(storedAgain), "a reloaded map does not store");
    QFile a(stored), b(storedAgain);
    fuzz::check(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), "cannot read the stored maps");
    const QByteArray first = a.readAll(), second = b.readAll();
    fuzz::check(first == second, "a stored map stores again to other bytes", first + "\n----\n" + second);
    return 0;
}
