// Help definition files and index caches as the help store reads them: any bytes load or are
// refused, and no nesting runs the quick-link walk out of stack.
#include "ide/help/model/HelpStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = fuzz::writeScratch("help.xml", bytes);
    HelpStore store;
    store.loadDefinitionFile(path);
    HelpCacheData cache;
    QString error;
    readHelpCache(bytes, path, cache, &error);
    return 0;
}
