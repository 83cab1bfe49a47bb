/*
 * Maps format names and file suffixes to load-file readers and holds the one factory the program
 * uses. A name from detect() or types() goes to create(), and the reader it returns goes back
 * through destroy(). A new format needs an entry in the constructor, in create() and in detect(),
 * since none of them consults the others.
 */
#include "expr/loadfile/LoadFileFactory.h"

#include "expr/loadfile/LoadFileReaders.h"

#include <cstring>
#include <vector>

namespace {
LoadFileFactory *theFactory = nullptr;
// The factories setInstance replaced: kept, as live load files may refer to them, and held
// here so that they stay reachable (never freed, never reported as leaked).
std::vector<LoadFileFactory *> *replacedFactories = nullptr;
}

LoadFileFactory::LoadFileFactory()
{
    m_types = {
        {"bin", "*.bin *.rom", "Binary"},
        {"ihex", "*.hex", "Intel Hex"},
        {"hex", "*.lst", "Hex"},
        {"tihex", "*.txt", "TI Hex"},
        {"srec", "*.s19 *.srec", "Motorola S-Record"},
    };
}

LoadFileFactory::~LoadFileFactory() = default;

LoadFileInterface *LoadFileFactory::create(const QString &fileName, const char *type)
{
    // Lets the result of detect() be passed on unchecked, as strcmp must not get null.
    if (!type)
        return nullptr;
    if (!std::strcmp(type, "bin"))
        return new BinaryLoadFile(fileName);
    if (!std::strcmp(type, "ihex"))
        return new IntelHexLoadFile(fileName);
    if (!std::strcmp(type, "hex"))
        return new HexLoadFile(fileName);
    if (!std::strcmp(type, "tihex"))
        return new TIHexLoadFile(fileName);
    if (!std::strcmp(type, "srec"))
        return new SRecordLoadFile(fileName);
    return nullptr;
}

void LoadFileFactory::destroy(LoadFileInterface *loadFile)
{
    // The virtual destructor of LoadFileInterface makes this run the reader's own.
    delete loadFile;
}

const char *LoadFileFactory::detect(const QString &fileName)
{
    static const struct {
        const char *suffix;
        const char *type;
    } suffixes[] = {
        {".bin", "bin"}, {".BIN", "bin"}, {".rom", "bin"}, {".ROM", "bin"},
        {".hex", "ihex"}, {".HEX", "ihex"},
        {".lst", "hex"}, {".LST", "hex"},
        {".txt", "tihex"}, {".TXT", "tihex"},
        {".srec", "srec"}, {".SREC", "srec"}, {".s19", "srec"}, {".S19", "srec"},
    };
    // Only the listed spellings match: "a.hex" and "a.HEX" give "ihex", "a.Hex" gives null.
    for (const auto &s : suffixes) {
        if (fileName.endsWith(QLatin1String(s.suffix), Qt::CaseSensitive))
            return s.type;
    }
    return nullptr;
}

LoadFileFactory *LoadFileFactory::instance()
{
    // Created only when needed, so a factory installed before the first call leaves no default one
    // behind.
    if (!theFactory)
        theFactory = new LoadFileFactory;
    return theFactory;
}

void LoadFileFactory::setInstance(LoadFileFactory *factory)
{
    // Installing the current factory again must not put it among the replaced ones. After a null
    // factory, the next instance() creates a default one.
    if (theFactory && theFactory != factory) {
        if (!replacedFactories)
            replacedFactories = new std::vector<LoadFileFactory *>;
        replacedFactories->push_back(theFactory);
    }
    theFactory = factory;
}
