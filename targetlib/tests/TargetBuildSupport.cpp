/*
 * Builds small ARM programs with the arm-none-eabi tools and runs functions from them in Unicorn.
 * The compiler flags are read out of the CMake variant table, then drive compilation and linking
 * in buildProgram, which also extracts the flat image, the symbol addresses and the lowest segment
 * address. UnicornCore copies that image to its base address on construction, so a program has to
 * be built with ok set before a core is made from it. Callers then look up addresses in symbols
 * and pass them to call.
 */
#include "TargetBuildSupport.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

using namespace dravo::test;

namespace targetlib::test {

QString installedLibrary(const QString &name, const QString &ext)
{
    return QStringLiteral(DRAVO_BINARY_DIR "/lib/") + name + ext + QStringLiteral(".a");
}

QStringList variantFlags(const QString &ext)
{
    const QString text = QString::fromUtf8(readFile(sourcePath("targetlib/cmake/Variants.cmake")));
    // The extension is escaped so that it matches literally, and the multiline option lets ^ and $
    // match at each row of the table.
    const QRegularExpression row(QStringLiteral("^\\s*") + QRegularExpression::escape(ext) + QStringLiteral("\\s+(\\S+)\\s*\\)?$"),
                                 QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = row.match(text);
    if (!m.hasMatch())
        return {};
    QString flags = m.captured(1);
    // The greedy \S+ also takes a closing parenthesis that touches the flags: "-mthumb,-Os)" is
    // captured whole and loses its last character here.
    if (flags.endsWith(QLatin1Char(')')))
        flags.chop(1);
    return flags.split(QLatin1Char(','));
}

BuiltProgram buildProgram(const QString &dir, const QString &name, const QString &ext, const QStringList &sources,
                          const QStringList &linkArguments, const QStringList &extraFlags)
{
    BuiltProgram p;
    const QStringList flags = variantFlags(ext) + extraFlags
        + QStringList{"-O2", "-g", "-ffreestanding", "-nostdinc", "-isystem", DRAVO_BINARY_DIR "/include"};
    QStringList objects;
    for (const QString &source : sources) {
        // Only the file name is kept, so sources from different directories need different file
        // names or one object overwrites the other.
        const QString object = dir + "/" + QFileInfo(source).fileName() + ".o";
        const ToolResult r = runTool("arm-none-eabi-gcc", flags + QStringList{"-c", source, "-o", object});
        if (r.exitCode != 0) {
            p.log = QString::fromUtf8(r.err);
            return p;
        }
        objects.append(object);
    }
    p.elf = dir + "/" + name + ".elf";
    // The variant flags are repeated because gcc also uses them to select the target when linking.
    // Objects come before the extra arguments since the linker searches an archive only for
    // symbols already undefined.
    const ToolResult link = runTool("arm-none-eabi-gcc", variantFlags(ext) + QStringList{"-nostdlib", "-o", p.elf}
                                                              + objects + linkArguments);
    if (link.exitCode != 0) {
        p.log = QString::fromUtf8(link.err);
        return p;
    }
    const QString bin = dir + "/" + name + ".bin";
    if (runTool("arm-none-eabi-objcopy", {"-O", "binary", p.elf, bin}).exitCode != 0)
        return p;
    p.image = readFile(bin);
    const ToolResult nm = runTool("arm-none-eabi-nm", {p.elf});
    for (const QByteArray &line : nm.out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // A defined symbol such as "00000100 T main" splits into three parts; undefined ones start
        // with padding spaces, give more parts and are skipped.
        if (parts.size() == 3)
            p.symbols[parts[2].toStdString()] = parts[0].toUInt(nullptr, 16);
    }
    const ToolResult headers = runTool("arm-none-eabi-readelf", {"-lW", p.elf});
    // With -W each segment stays on one line; the capture is the second hex column, the virtual
    // address.
    const QRegularExpression load("LOAD\\s+0x[0-9a-f]+\\s+0x([0-9a-f]+)");
    // All ones serves as "no segment found": it survives the minimum only if no LOAD line matched,
    // and then ok stays false.
    p.base = 0xFFFFFFFFu;
    for (auto it = load.globalMatch(QString::fromLatin1(headers.out)); it.hasNext();)
        p.base = std::min<std::uint32_t>(p.base, it.next().captured(1).toUInt(nullptr, 16));
    p.ok = p.base != 0xFFFFFFFFu;
    return p;
}

UnicornCore::UnicornCore(const BuiltProgram &program, int model, bool mProfile) : m_thumb(mProfile)
{
    if (uc_open(UC_ARCH_ARM, uc_mode(mProfile ? UC_MODE_THUMB | UC_MODE_MCLASS : UC_MODE_ARM), &m_uc) != UC_ERR_OK)
        throw std::runtime_error("uc_open failed");
    // The model has to be chosen before other calls initialise the engine.
    uc_ctl_set_cpu_model(m_uc, model);
    uc_mem_map(m_uc, 0, 0x02000000, UC_PROT_ALL);
    write(program.base, program.image.constData(), std::size_t(program.image.size()));
}

std::uint32_t UnicornCore::pc() const
{
    std::uint32_t value = 0;
    uc_reg_read(m_uc, UC_ARM_REG_PC, &value);
    return value;
}

UnicornCore::~UnicornCore() { uc_close(m_uc); }

void UnicornCore::write(std::uint32_t address, const void *data, std::size_t size)
{
    if (uc_mem_write(m_uc, address, data, size) != UC_ERR_OK)
        throw std::runtime_error("uc_mem_write failed");
}

void UnicornCore::read(std::uint32_t address, void *data, std::size_t size)
{
    if (uc_mem_read(m_uc, address, data, size) != UC_ERR_OK)
        throw std::runtime_error("uc_mem_read failed");
}

uc_err UnicornCore::call(std::uint32_t entry, std::uint32_t until, std::uint32_t stackTop)
{
    // Bit 0 of a return address selects Thumb state, so until 0x1000 becomes 0x1001 in LR, while
    // the stop address passed to Unicorn has the bit cleared to match the PC. Other registers are
    // left alone, so arguments can be set through engine() beforehand. The two zeros mean no time
    // or instruction limit.
    std::uint32_t sp = stackTop, lr = m_thumb ? until | 1 : until;
    uc_reg_write(m_uc, UC_ARM_REG_SP, &sp);
    uc_reg_write(m_uc, UC_ARM_REG_LR, &lr);
    return uc_emu_start(m_uc, m_thumb ? entry | 1 : entry, until & ~1u, 0, 0);
}

} // namespace targetlib::test
