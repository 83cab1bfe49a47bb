// dravosvd: converts a CMSIS-SVD device description into a memory-map file.
#include "programs/dravosvd/Usage.h"
#include "programs/launcher/ProgramBody.h"
#include "project/MemoryMap.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

int dravoProgramBody(int argc, char **argv)
{
    unsigned flags = 0;
    QStringList files;
    // Options may stand anywhere; every other word, one starting with "-" too, names a file.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-reg-size-bytes") == 0)
            flags |= MemoryMap::RegisterSizesInBytes;
        else if (std::strcmp(argv[i], "-ignore-description") == 0)
            flags |= MemoryMap::IgnoreDescriptions;
        else
            files.append(QString::fromLocal8Bit(argv[i]));
    }
    if (files.size() != 2) {
        printUsage();
        return 1;
    }
    // The usage above needs no application object.
    QCoreApplication app(argc, argv);
    MemoryMap map;
    if (!map.importSVD(files.at(0), flags)) {
        // What failed, where, and the limit when one was met.
        std::fprintf(stderr, "error: read of %s failed: %s\n", files.at(0).toLocal8Bit().constData(),
                     map.svdErrorText().toLocal8Bit().constData());
        return 1;
    }
    if (!map.save(files.at(1), 2)) {
        std::fprintf(stderr, "error: write of %s failed\n", files.at(1).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
