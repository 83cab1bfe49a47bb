// svdtool FILE.svd
//   Imports the SVD file into a memory map and prints one line per register group in document
//   order: "NAME START REGISTERS FIELDS" (START in hexadecimal with 0x, counts in decimal, the
//   registers of arrays counted one by one), then "groups N registers N fields N". On failure
//   it prints the error and exits with 1.
#include "programs/launcher/ProgramBody.h"
#include "project/MemoryMap.h"
#include "tests/tools/svdtool/Usage.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int dravoProgramBody(int argc, char **argv)
{
    if (argc != 2)
        return usage();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    MemoryMap map;
    if (!map.importSVD(args[1], 0)) {
        std::fprintf(stderr, "svdtool: %s\n", qUtf8Printable(map.svdErrorText()));
        return 1;
    }
    unsigned long groups = 0, registers = 0, fields = 0;
    for (const MemoryMapElement *g = map.getRoot()->firstChildMemoryMapElement(); g;
         g = g->nextSiblingMemoryMapElement()) {
        if (g->elementType() != MemoryMapElement::RegisterGroup)
            continue;
        unsigned long groupRegisters = 0, groupFields = 0;
        for (const MemoryMapElement *r = g->firstChildMemoryMapElement(); r;
             r = r->nextSiblingMemoryMapElement()) {
            if (r->elementType() != MemoryMapElement::Register)
                continue;
            ++groupRegisters;
            for (const MemoryMapElement *f = r->firstChildMemoryMapElement(); f;
                 f = f->nextSiblingMemoryMapElement())
                groupFields += f->elementType() == MemoryMapElement::BitField;
        }
        std::printf("%s 0x%x %lu %lu\n", g->name() ? g->name() : "", unsigned(g->address()),
                    groupRegisters, groupFields);
        ++groups;
        registers += groupRegisters;
        fields += groupFields;
    }
    std::printf("groups %lu registers %lu fields %lu\n", groups, registers, fields);
    return 0;
}
