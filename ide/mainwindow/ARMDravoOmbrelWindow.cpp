// The ARM level of the main window: what the load-file views ask of it.
#include "ide/mainwindow/OmbrelWindow.h"

#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "expr/FileMappings.h"
#include "expr/loadfile/LoadFile.h"
#include "project/ProjectBuildServices.h"

// Chooses between ARM and Thumb decoding for a load file and turns its bytes into a text listing.
// The choice comes from the active project's architecture when that is known, and otherwise from
// the first words of the image. The listing code takes the choice as a parameter and keeps no
// state in the window, so the two can be used apart.
ARMDravoOmbrelWindow::ARMDravoOmbrelWindow(QWidget *parent) : DravoOmbrelWindow(parent) {}

// Sets the pair that thumbCode reads. A null project makes thumbCode judge by the image alone.
void ARMDravoOmbrelWindow::setActiveProject(ProjectElement *project, const QString &configuration)
{
    m_activeProject = project;
    m_activeConfiguration = configuration;
}

bool ARMDravoOmbrelWindow::thumbCode(const LoadFileSections &sections) const
{
    if (m_activeProject) {
        const ARM::ARMInstructionSetArchitecture architecture =
            ARM::stringToArch(projectBuildServices().getArch(m_activeProject, m_activeConfiguration));
        // An architecture name that is not recognised does not decide anything: control falls
        // through to the look at the image, as it does with no project.
        if (architecture != ARM::unknownArchitecture)
            return !ARM::isARMnotCM(architecture);
    }
    // A Cortex-M image starts with its vector table: the initial stack pointer (word aligned,
    // not zero), then the reset handler's address with the Thumb bit set, inside the image.
    const QList<LoadFileSectionInterface *> &list = sections.sections();
    // The sections may come in another order than their addresses, so the lowest one is searched
    // for. On equal addresses the first in the list is kept.
    const LoadFileSectionInterface *first = nullptr;
    for (const LoadFileSectionInterface *section : list)
        if (!first || section->address() < first->address())
            first = section;
    // Both words need 8 bytes of data; an empty list, a short section or one with no data counts
    // as ARM code.
    if (!first || first->length() < 8 || !first->data(false))
        return false;
    const uint8_t *b = first->data(false);
    const auto word = [b](int at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    const uint32_t stack = word(0);
    const uint32_t reset = word(4);
    if (stack == 0 || (stack & 3) != 0 || (reset & 1) == 0)
        return false;
    // The Thumb bit is not part of the address: a reset word of 0x080001C1 is looked up as
    // 0x080001C0, for one halfword of 2 bytes.
    return sections.find(reset & ~1u, 2) != nullptr;
}

void ARMDravoOmbrelWindow::disassemble(uint32_t address, uint32_t length, const uint8_t *bytes, bool thumb,
                                       QStringList &lines, FileMappings *mappings)
{
    // Every architecture's encodings are accepted: the listing is of the file, not of a core.
    ARMDisassembler disassembler(ARM::unknownArchitecture, ARM::unknownCoreType);
    char text[ARMInstructionSetDisassembler::kLineSize];
    const auto half = [bytes](uint32_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; };
    const auto hex = [](uint32_t value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    };
    // The step is set by the body. Each pass ends with n of at least 1, since the tail case below
    // takes over when nothing was decoded, so the loop ends.
    for (uint32_t offset = 0; offset < length;) {
        const uint32_t here = address + offset;
        const uint32_t left = length - offset;
        QString line = hex(here, 8) + QStringLiteral("  ");
        uint32_t n = 0;
        if (!thumb && left >= 4) {
            // The lower halfword comes first in memory: bytes 00 00 A0 E1 give the word E1A00000.
            const uint32_t word = half(offset) | half(offset + 2) << 16;
            bool secondHalfwordNeeded = false;
            disassembler.disassemble(true, here, word, text, secondHalfwordNeeded);
            line += hex(word, 8) + QStringLiteral("  ") + QString::fromLatin1(text);
            n = 4;
        } else if (thumb && left >= 2) {
            const uint32_t first = half(offset);
            bool secondHalfwordNeeded = false;
            // Cleared so that this halfword is read as the start of an instruction. The second
            // call below leaves the flag as the first call set it.
            disassembler.m_thumb32Pending = false;
            disassembler.disassemble(false, here, first, text, secondHalfwordNeeded);
            if (!secondHalfwordNeeded) {
                line += hex(first, 4) + QStringLiteral("  ") + QString::fromLatin1(text);
                n = 2;
            } else if (left >= 4) {
                const uint32_t second = half(offset + 2);
                disassembler.disassemble(false, here + 2, second, text, secondHalfwordNeeded);
                // The first halfword is printed in the high digits, in reading order: F000
                // followed by F801 is shown as F000F801.
                line += hex(first << 16 | second, 8) + QStringLiteral("  ") + QString::fromLatin1(text);
                n = 4;
            }
        }
        if (n == 0) {
            // A tail shorter than an instruction.
            n = thumb ? left : std::min<uint32_t>(left, 4);
            for (uint32_t i = 0; i < n; ++i)
                line += hex(bytes[offset + i], 2) + QLatin1Char(' ');
            line = line.trimmed();
        }
        lines.append(line);
        // The size after the append is the 1-based number of the new line, counting lines the
        // caller had already put in the list.
        if (mappings)
            mappings->add(int(lines.size()), here, n);
        offset += n;
    }
}
