// The SVD importer: any bytes import or fail with a message, within the importer's limits, and a
// failure leaves nothing behind.
// The first byte picks the import options.
#include "project/MemoryMap.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 1)
        return 0;
    const unsigned flags = data[0] & 3;
    const QString path = fuzz::writeScratch("device.svd", data + 1, size - 1);
    MemoryMap map;
    const bool ok = map.importSVD(path, flags);
    fuzz::check(ok == map.svdErrorText().isEmpty(), "the result and the error text disagree",
                map.svdErrorText().toUtf8());
    fuzz::check(map.getRoot() != nullptr, "the import leaves no Processor root");
    // Groups are made while the file is read: a failed import takes back every one of them.
    fuzz::check(ok || !map.getRoot()->firstChild(), "a failed import leaves register groups behind",
                map.svdErrorText().toUtf8());
    return 0;
}
