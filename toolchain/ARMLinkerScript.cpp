// Linker scripts generated from a memory map and a section-placement map: the MEMORY regions,
// the symbols the memory map names, the segment boundaries, the stack and heap sizes and one
// output section per placed program section.
#include "toolchain/ARMLinkerScript.h"

#include "arm/architecture/ARMArchitecture.h"
#include "buildsystem/Builder.h"
#include "project/MemoryMap.h"
#include "project/ProjectSystem.h"
#include "toolchain/ARMBuildSystem.h"
#include "foundation/SaveDevice.h"

#include <QFile>

#include <memory>
#include <vector>

namespace {

// Pads to eight digits, so 0x400 becomes 0x00000400 and each address or length passed through here
// has the same width in the script.
QString hex(uint32_t value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

QString text(const char *value)
{
    // A null string from the memory map becomes an empty QString, so callers can concatenate or
    // split the result without a check.
    return QString::fromUtf8(value ? value : "");
}

// A section with a run-in name is stored in its own segment but executes inside another section.
// Such a section has two address ranges: __X_load_start__ to __X_load_end__ for the stored image,
// and __X_start__ to __X_end__ for where it runs.
bool isLoadSection(const Section *s)
{
    return s->section->hasRunIn();
}

QString segmentName(const Section *s)
{
    return getMemoryMapElementName(s->segment);
}

// Where the section starts: its absolute address, or the end of what precedes it in its segment
// (the stored image of a predecessor that runs elsewhere), aligned when its alignment is above 1
// or, with anyAlignment, whenever it has one (the linker takes 0 and 1 as no alignment).
QString startExpression(const Section *s, bool anyAlignment = false)
{
    const MemoryMapElement *e = s->section;
    // An absolute address wins over the predecessor and the alignment: the literal is returned as
    // it is.
    if (e->hasAddress()) {
        const uint32_t a = e->address();
        // The unsigned subtraction folds both bounds into one comparison. With base 0x20000000 and
        // size 0x10000, address 0x2000FFFF gives 0xFFFF and passes, 0x20010000 gives 0x10000 and
        // is refused, and 0x1FFFFFFF wraps to 0xFFFFFFFF and is refused too.
        const uint32_t base = s->segment->address();
        // Inside [base, base + size), also for a segment that ends at the top of the address space.
        if (uint32_t(a - base) >= s->segment->size())
            throw LinkerScriptError{QStringLiteral("The ") + s->name(false)
                                    + QStringLiteral(" section has been placed at an absolute address outside of its segment range.")};
        return hex(a);
    }
    // The result is linker expression text, not a number, because section sizes are known only at
    // link time. It refers to symbols and sizes of the parent, so the parent has to be written to
    // the script before this section.
    QString start;
    if (!s->parent)
        start = QStringLiteral("__") + segmentName(s) + QStringLiteral("_segment_start__");
    else if (isLoadSection(s->parent))
        start = QStringLiteral("__") + s->parent->name(true) + QStringLiteral("_load_start__ + SIZEOF(")
            + s->parent->name(false) + QLatin1Char(')');
    else
        start = QStringLiteral("__") + s->parent->name(true) + QStringLiteral("_end__");
    // For example, alignment 8 after a parent whose symbol name is X gives ALIGN(__X_end__ , 8).
    if (e->hasAlignment() && (anyAlignment || uint32_t(e->alignment()) > 1))
        start = QStringLiteral("ALIGN(") + start + QStringLiteral(" , ") + QString::number(uint32_t(e->alignment()))
            + QLatin1Char(')');
    return start;
}

QString defaultInputSections(const QString &n0)
{
    // KEEP holds the constructor and destructor tables when the linker discards unreferenced
    // sections, since no code refers to their entries by name. SORT orders the numbered ones by
    // name, which sets the order in which they run.
    static const struct
    {
        const char *name;
        const char *inputs;
    } table[] = {
        {".text", "*(.text .text.* .glue_7t .glue_7 .gnu.linkonce.t.* .gcc_except_table .ARM.extab* "
                  ".gnu.linkonce.armextab.*)"},
        {".dtors", "KEEP (*(SORT(.dtors.*))) KEEP (*(.dtors)) KEEP (*(.fini_array .fini_array.*))"},
        {".ctors", "KEEP (*(SORT(.ctors.*))) KEEP (*(.ctors)) KEEP (*(.init_array .init_array.*))"},
        {".data", "*(.data .data.* .gnu.linkonce.d.*)"},
        {".rodata", "*(.rodata .rodata.* .gnu.linkonce.r.*)"},
        {".bss", "*(.bss .bss.* .gnu.linkonce.b.*) *(COMMON)"},
    };
    for (const auto &row : table)
        if (n0 == QLatin1String(row.name))
            return QString::fromLatin1(row.inputs);
    // Other names collect the section itself and its dotted variants: .fast gives *(.fast
    // .fast.*).
    return QStringLiteral("*(") + n0 + QLatin1Char(' ') + n0 + QStringLiteral(".*)");
}

} // namespace

// Works depth first: it recurses into the sections this one depends on, then appends its own
// statement to out. The laidOut and layingOut flags in the shared Section records carry the state
// between calls, so the caller can simply loop over all sections in any order.
void layoutMemorySection(MemoryMap *map, QTextStream &out, QList<Section *> &all, Section *s, bool checks)
{
    if (s->laidOut)
        return;
    const QString n0 = s->name(false);
    const QString n1 = s->name(true);
    // The mark is still set only when the recursion has come back to a section whose statement is
    // unfinished, for instance a section that runs in its own successor. Without this test the
    // recursion would not end.
    if (s->layingOut)
        throw LinkerScriptError{QStringLiteral("cyclic memory section dependency with section ") + n0};
    s->layingOut = true;

    Section *p = s->parent;
    // A parent is created before its successors, so in a plain walk it is already done. It is
    // still pending when a run-in dependency has pulled this section forward.
    if (p && !p->laidOut)
        layoutMemorySection(map, out, all, p, checks);

    const MemoryMapElement *e = s->section;
    const QString start = startExpression(s);
    const QString noload = e->load() ? QString() : QStringLiteral(" (NOLOAD)");
    const QString alignment = QString::number(uint32_t(e->alignment()));
    QString sizeStatement;
    // The configured size is a minimum, not a limit. With size 0x400, contents of 0x120 bytes are
    // extended to 0x400, while contents of 0x450 bytes stay at 0x450. When an alignment is set,
    // the resulting end is rounded up to it as well.
    if (e->hasSize()) {
        const QString size = text(e->sizeAsString());
        if (e->hasAlignment())
            sizeStatement = QStringLiteral("    . = ALIGN(MAX(__") + n1 + QStringLiteral("_start__ + ") + size
                + QStringLiteral(" , .), ") + alignment + QStringLiteral(");\n");
        else
            sizeStatement = QStringLiteral("    . = MAX(__") + n1 + QStringLiteral("_start__ + ") + size
                + QStringLiteral(" , .);\n");
    }

    QList<Section *> runIns;
    // Collects the sections that name this one as the place they run in; their sizes decide how
    // much room it must reserve.
    for (Section *r : all)
        if (r->section->hasRunIn() && text(r->section->runIn()) == n0)
            runIns.append(r);
    const bool load = isLoadSection(s);
    // Run-in goes one level deep: a section that itself runs elsewhere cannot host others.
    if (load && !runIns.isEmpty())
        throw LinkerScriptError{QStringLiteral("run section ") + n0 + QStringLiteral(" cannot have run in sections")};

    // An explicit input list replaces the default patterns entirely; the two are not merged.
    const QString inputs = e->hasInputSections() ? text(e->inputSections()) : defaultInputSections(n0);
    const QString addressSymbol = e->hasAddressSymbol()
        ? QStringLiteral("    ") + text(e->addressSymbol()) + QStringLiteral(" =   __") + n1 + QStringLiteral("_start__;\n")
        : QString();

    if (load) {
        const QString runIn = text(e->runIn());
        Section *r = nullptr;
        for (Section *candidate : all)
            if (candidate->scriptName == runIn) {
                r = candidate;
                break;
            }
        if (!r)
            throw LinkerScriptError{QStringLiteral("cannot find run section ") + runIn + QStringLiteral(" referenced in ")
                                    + n1};
        // Only the predecessor of the run section is laid out here, because runStart refers to its
        // symbols. The run section itself has to wait: it needs SIZEOF of this section, and laying
        // it out now would come back here and be reported as a cycle. If its predecessor is this
        // very section, the recursion does report one.
        if (r->parent && !r->parent->laidOut)
            layoutMemorySection(map, out, all, r->parent, checks);
        // Where the run section starts, also when it follows a section that runs elsewhere, so
        // that the code runs where the run section reserves its room.
        const QString runStart = startExpression(r, true);
        // The address after the section name is where the code runs, and AT gives where its image
        // is stored. For an image of 0x200 bytes stored at 0x08001000 and run at 0x20000000, the
        // labels inside resolve from 0x20000000, __X_end__ is 0x20000200 and __X_load_end__ is
        // 0x08001200.
        out << "  __" << n1 << "_load_start__ = " << start << ";\n"
            << "  " << n0 << ' ' << runStart << noload << " : AT(" << start << ")\n"
            << "  {\n"
            << "    __" << n1 << "_start__ = .;\n"
            << addressSymbol << "    " << inputs << '\n';
    } else if (!runIns.isEmpty()) {
        // The run-in sections come first because the statement below uses SIZEOF on each of them.
        // Those already written return at once.
        for (Section *r : runIns)
            layoutMemorySection(map, out, all, r, checks);
        // A section that hosts run-in sections takes no input of its own; it only reserves address
        // space for them.
        out << "  " << n0 << ' ' << start << noload << " :\n"
            << "  {\n"
            << "    __" << n1 << "_start__ = .;\n"
            << addressSymbol;
        // Each run-in section starts at the same run address, so they share the room instead of
        // following one another. Sizes of 0x200 and 0x80 reserve 0x200 bytes, not 0x280.
        for (Section *r : runIns)
            out << "    . = MAX(__" << n1 << "_start__ + SIZEOF(" << r->name(false) << "), .);\n";
    } else {
        out << "  __" << n1 << "_load_start__ = " << start << ";\n"
            << "  " << n0 << ' ' << start << noload << " : AT(" << start << ")\n"
            << "  {\n"
            << "    __" << n1 << "_start__ = .;\n"
            << addressSymbol << "    " << inputs << '\n';
    }

    // This must stay inside the braces, so that the padding counts in SIZEOF and therefore in the
    // end symbols below. It is empty when no size is configured.
    out << sizeStatement;
    if (e->hasFill())
        out << "  } =" << text(e->fill()) << '\n';
    else
        out << "  }\n";
    out << "  __" << n1 << "_end__ = __" << n1 << "_start__ + SIZEOF(" << n0 << ");\n\n";
    if (e->hasEndSymbol())
        out << "  " << text(e->endSymbol()) << " =   __" << n1 << "_end__;\n";
    if (load)
        out << "  __" << n1 << "_load_end__ = __" << n1 << "_load_start__ + SIZEOF(" << n0 << ");\n\n";
    else
        out << "  __" << n1 << "_load_end__ = __" << n1 << "_end__;\n\n";
    const QString seg = segmentName(s);
    // For a section that runs elsewhere, start is the stored address, so the used end measures
    // what the image occupies in its own segment.
    if (s->lastInSegment)
        out << "  __" << seg << "_segment_used_end__ = " << start << " + SIZEOF(" << n0 << ");\n\n";
    // The stored end is what has to fit the segment for a section that runs elsewhere, as its run
    // address belongs to another one. An end equal to the segment end passes, since that symbol is
    // one past the last byte.
    if (checks) {
        const QString l = load ? n1 + QStringLiteral("_load") : n1;
        out << "  . = ASSERT(__" << l << "_end__ >= __" << seg << "_segment_start__ && __" << l << "_end__ <= __"
            << seg << "_segment_end__ , \"error: " << n0 << " is too large to fit in " << seg
            << " memory segment\");\n\n";
        // A section without an absolute address begins at or after the end of its predecessor by
        // construction, so only a fixed address can collide with it. Touching exactly is allowed.
        if (p && e->hasAddress()) {
            const QString pl = isLoadSection(p) ? p->name(true) + QStringLiteral("_load") : p->name(true);
            const QString sl = load ? n1 + QStringLiteral("_load") : n1;
            out << "  . = ASSERT(__" << pl << "_end__ <= __" << sl << "_start__ , \"error: section " << p->name(false)
                << " overlaps absolute placed section " << n0 << "\");\n\n";
        }
    }

    // Both flags change only after the whole statement is out, so laidOut means that the symbols
    // of this section are already in the script.
    s->layingOut = false;
    s->laidOut = true;
}

namespace {

// A read-only segment at 0x08000000 of size 0x80000 gives (rx) : ORIGIN = 0x08000000, LENGTH =
// 0x00080000 after its name.
QString regionLine(const MemoryMapElement *segment)
{
    return QStringLiteral("  ") + getMemoryMapElementName(segment) + QStringLiteral(" (")
        + (segment->isReadOnly() ? QStringLiteral("rx") : QStringLiteral("wx")) + QStringLiteral(") : ORIGIN = ")
        + hex(segment->address()) + QStringLiteral(", LENGTH = ") + hex(segment->size()) + QLatin1Char('\n');
}

} // namespace

// Returns false after reporting the reason to the builder, if there is one. The builder and
// placement may be null; memoryMap is used unconditionally and must be given. The script is built
// in order: regions, map symbols, segment bounds, stack and heap sizes, then sections, whose start
// expressions and checks rely on the bounds.
bool ARMBuildSystem::createLinkerScript(ProjectElement *element, const QString &configuration, Builder *builder,
                                        const QString &fileName, bool checks, MemoryMap *memoryMap,
                                        MemoryMap *placement)
{
    // Made in memory first, then written beside the old script and put in its place only when
    // complete, so that a failed generation never leaves a partial or stale script for the
    // linker. A builder that writes a script gets a step that writes the file instead.
    const bool scriptStep = builder && builder->writesScript();
    QString scriptText;
    QTextStream out(&scriptText);

    // A missing property or an empty setting becomes 0, so that each size symbol has a right-hand
    // side and the script still parses.
    const auto setting = [&](PropertyClass *property) {
        const QString value = property ? projectSystem->settingFor(element, property, configuration, nullptr) : QString();
        return value.isEmpty() ? QStringLiteral("0") : value;
    };

    // Owns the Section records, while the list and the parent links hold plain pointers to them.
    // Each record is allocated separately, so those pointers stay valid when the vector grows.
    std::vector<std::unique_ptr<Section>> records;
    try {
        out << "MEMORY\n{\n";
        // The region has no room and starts just above the 32-bit address space, so a section with
        // contents that the linker assigns to it overflows and fails the link.
        if (checks)
            out << "  UNPLACED_SECTIONS (wx) : ORIGIN = 0x100000000, LENGTH = 0\n";
        bool placementRegions = false;
        // Placement segments that carry both an address and a size take over the role of regions.
        // One of them is enough to leave out the segments of the memory map; the flag also decides
        // below which bounds are written and whether the sections of the memory map are used.
        if (placement)
            for (const MemoryMapElement *segment : placement->getSegments(true))
                if (segment->hasAddress() && segment->hasSize()) {
                    out << regionLine(segment);
                    placementRegions = true;
                }
        if (!placementRegions)
            for (const MemoryMapElement *segment : memoryMap->getSegments(true))
                out << regionLine(segment);
        out << "}\n\n";

        const MemoryMapElementList elements = memoryMap->getAllElements();
        // A symbol is written only when its value exists too. The value is copied as the map
        // spells it rather than reformatted.
        for (const MemoryMapElement *e : elements) {
            if (e->hasAddressSymbol() && e->hasAddress())
                out << text(e->addressSymbol()) << " = " << text(e->addressAsString()) << ";\n";
            if (e->hasSizeSymbol() && e->hasSize())
                out << text(e->sizeSymbol()) << " = " << text(e->sizeAsString()) << ";\n";
        }
        if (!elements.isEmpty())
            out << '\n';

        out << "SECTIONS\n{\n";
        const MemoryMapElementList regions =
            placementRegions ? placement->getSegments(true) : memoryMap->getSegments(true);
        for (const MemoryMapElement *segment : regions) {
            const QString seg = getMemoryMapElementName(segment);
            // The end is exclusive: 0x20000000 with size 0x10000 gives 0x20010000.
            out << "  __" << seg << "_segment_start__ = " << hex(segment->address()) << ";\n"
                << "  __" << seg << "_segment_end__ = " << hex(segment->address() + segment->size()) << ";\n";
        }
        out << '\n';

        const ARM::ARMCoreType core =
            ARM::stringToCoreType(projectSystem->settingFor(element, arm_core_type, configuration, nullptr));
        // A configured core type decides the architecture; the architecture setting counts only
        // when no core type is recognised.
        const ARM::ARMInstructionSetArchitecture arch =
            core ? ARM::getArchOfCoreType(core)
                 : ARM::stringToArch(projectSystem->settingFor(element, arm_architecture, configuration, nullptr));
        // These M-profile architectures have a main and a process stack but no banked stacks for
        // IRQ, FIQ and the other modes. The mode symbols are still defined, as 0, so code that
        // refers to them links for either kind of core.
        if (arch == ARM::v6M || arch == ARM::v7M || arch == ARM::v7EM) {
            out << "  __STACKSIZE__ = " << setting(arm_linker_main_stack_size) << ";\n"
                << "  __STACKSIZE_PROCESS__ = " << setting(arm_linker_process_stack_size) << ";\n"
                << "  __STACKSIZE_IRQ__ = 0;\n  __STACKSIZE_FIQ__ = 0;\n  __STACKSIZE_SVC__ = 0;\n"
                << "  __STACKSIZE_ABT__ = 0;\n  __STACKSIZE_UND__ = 0;\n";
        } else {
            out << "  __STACKSIZE__ = " << setting(arm_linker_stack_size) << ";\n"
                << "  __STACKSIZE_IRQ__ = " << setting(arm_linker_irq_stack_size) << ";\n"
                << "  __STACKSIZE_FIQ__ = " << setting(arm_linker_fiq_stack_size) << ";\n"
                << "  __STACKSIZE_SVC__ = " << setting(arm_linker_svc_stack_size) << ";\n"
                << "  __STACKSIZE_ABT__ = " << setting(arm_linker_abt_stack_size) << ";\n"
                << "  __STACKSIZE_UND__ = " << setting(arm_linker_und_stack_size) << ";\n";
        }
        out << "  __HEAPSIZE__ = " << setting(arm_linker_heap_size) << ";\n\n";

        QList<Section *> all;
        // Returns the new record so that the caller can pass it as the predecessor of the next
        // one, which chains the sections of a segment.
        const auto add = [&](Section *previous, const MemoryMapElement *section, const MemoryMapElement *segment) {
            records.push_back(std::make_unique<Section>(previous, section, segment));
            all.append(records.back().get());
            return records.back().get();
        };
        if (!placementRegions)
            for (const MemoryMapElement *segment : memoryMap->getSegments(true)) {
                // Starts afresh for each segment: its first section has no parent and so begins at
                // the segment start.
                Section *previous = nullptr;
                for (const MemoryMapElement *section : MemoryMap::getSections(segment, true))
                    previous = add(previous, section, segment);
            }
        if (placement)
            for (const MemoryMapElement *placed : placement->getSegments(true)) {
                const MemoryMapElement *segment = nullptr;
                // A placement segment may list alternatives separated by semicolons, and the first
                // one the memory map knows is taken. With "A;B" and a map that has only B, the
                // sections go to B.
                for (const QString &part : text(placed->name()).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    if ((segment = memoryMap->getSegment(part.toUtf8().constData())))
                        break;
                // When none of the names exists in the memory map, the sections placed there are
                // left out of the script.
                if (!segment)
                    continue;
                const QString seg = getMemoryMapElementName(segment);
                Section *previous = nullptr;
                // Searches backwards for the section created last in the same segment, so that
                // placed sections continue after it. Without this, two placement segments that
                // resolve to one memory segment would both start at its beginning and overlap.
                for (auto it = all.crbegin(); it != all.crend(); ++it)
                    if (getMemoryMapElementName((*it)->segment) == seg) {
                        previous = *it;
                        break;
                    }
                for (const MemoryMapElement *section : MemoryMap::getSections(placed, true))
                    previous = add(previous, section, segment);
            }

        // Creation order is the starting point, but run-in dependencies can move a section ahead
        // of it.
        for (Section *s : all)
            layoutMemorySection(memoryMap, out, all, s, checks);
        out << "}\n\n";
    } catch (const LinkerScriptError &failure) {
        // The placement is invalid, so a script from an earlier run must not be left for the
        // linker. With a script step no file is touched here, because this function does not write
        // it directly in that case.
        if (!scriptStep)
            QFile::remove(fileName);
        if (builder)
            builder->error(failure.reason);
        return false;
    }
    // scriptText is read from here on, so whatever the stream still buffers has to reach it first.
    out.flush();
    // In the shell command the second "sh" fills $0, which makes the script text $1 and the file
    // name $2. The '%s' format prints percent signs and backslashes in the text unchanged.
    if (scriptStep) {
        // The text and the name are arguments of their own: the shell reads neither.
        builder->setCommand({QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("mkdir -p \"$(dirname \"$2\")\" && printf '%s' \"$1\" > \"$2\""),
                             QStringLiteral("sh"), scriptText, fileName});
        builder->doit();
        return true;
    }
    QTx::SaveDevice file(fileName);
    const QByteArray bytes = scriptText.toUtf8();
    // The conditions run in order: commit is reached only after the file has opened and taken
    // every byte, so a short write counts as a failure and does not replace the old script.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The old script stays as it was.
        if (builder)
            builder->error(QStringLiteral("cannot create linker script ") + fileName + QStringLiteral(": ")
                           + file.errorString());
        return false;
    }
    return true;
}
