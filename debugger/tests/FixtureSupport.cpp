/*
 * Supplies test inputs and reference answers: it compiles small sources into ARM ELF files and
 * turns the text listings of the GNU binutils into rows that tests can compare against. The two
 * fixture lists describe what to compile; build() turns one description into a cached file and
 * returns its path, and the listing functions take such a path. External tools are started through
 * run(), either directly by build() or through output(), which also records a test failure when a
 * tool is absent or exits with an error. Failures are recorded with ADD_FAILURE, which doesn't
 * stop the test, so callers still get an empty or partial result and must cope with it.
 */
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

namespace fixtures {

namespace {

const QString dataDir = QStringLiteral(DRAVO_TEST_DATA);
// The macro is joined to the literal that follows it by the preprocessor, so DRAVO_BINARY_DIR must
// expand to a string literal, not to an expression.
const QString cacheDir = QStringLiteral(DRAVO_BINARY_DIR "/debugger/fixtures");

} // namespace

// The list is made on the first call and kept until the program ends, so references into it stay
// valid. It uses none of the namespace-level strings, so it can be called while other globals are
// still being initialised.
const std::vector<Fixture> &elfFixtures()
{
    static const std::vector<Fixture> list = [] {
        std::vector<Fixture> l;
        const std::vector<std::pair<QString, QStringList>> targets = {
            {"arm7tdmi-arm", {"-mcpu=arm7tdmi", "-marm"}},
            {"arm7tdmi-thumb", {"-mcpu=arm7tdmi", "-mthumb"}},
            {"cortex-m0", {"-mcpu=cortex-m0", "-mthumb"}},
            {"cortex-m3", {"-mcpu=cortex-m3", "-mthumb"}},
            {"cortex-m4f", {"-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16"}},
        };
        // Five targets at two levels give ten entries, named like "arm7tdmi-arm-O0". The name
        // becomes part of the cached file's name, so it must be usable as one.
        for (const auto &[name, flags] : targets)
            for (const char *level : {"-O0", "-O2"})
                l.push_back({name + QString::fromLatin1(level), {"program.c", "helpers.c"},
                             flags + QStringList{QString::fromLatin1(level), "-g"}});
        // "-x c++" applies to the input files named after it, and build() puts linkFlags after the
        // sources, so linkFlags here must not name object files: they would be read as C++ text.
        l.push_back({"cxx-cortex-m3", {"templates.cpp"},
                     {"-x", "c++", "-mcpu=cortex-m3", "-mthumb", "-O1", "-g", "-fno-exceptions", "-fno-rtti"}});
        l.push_back({"bigendian-object", {"program.c"},
                     {"-mbig-endian", "-mcpu=arm7tdmi", "-O1", "-g"}, Kind::Object, false});
        // With -fcommon, uninitialised C globals are emitted as common symbols. As this fixture is
        // not linked, they keep that form instead of being given a place in a section.
        l.push_back({"relocatable", {"helpers.c"},
                     {"-mcpu=cortex-m3", "-mthumb", "-O2", "-fcommon"}, Kind::Object});
        // Of the two sources only the last one, helpers.c, becomes the returned file; program.c is
        // there so that the archive holds more than one member.
        l.push_back({"archive-member", {"program.c", "helpers.c"},
                     {"-mcpu=cortex-m0", "-mthumb", "-Os", "-fcommon"}, Kind::ArchiveMember});
        return l;
    }();
    return list;
}

const std::vector<Fixture> &dwarfFixtures()
{
    static const std::vector<Fixture> list = [] {
        std::vector<Fixture> l;
        const std::vector<std::pair<QString, QStringList>> targets = {
            {"cortex-m3", {"-mcpu=cortex-m3", "-mthumb"}},
            {"arm7tdmi", {"-mcpu=arm7tdmi", "-marm"}},
        };
        // Two targets, five debug options and two optimisation levels give twenty entries. mid(1)
        // drops the leading dash of the debug option only, so "cortex-m3", "-gdwarf-2" and "-O0"
        // become "cortex-m3gdwarf-2-O0". Plain -g leaves the DWARF version to the compiler's
        // default.
        for (const auto &[name, flags] : targets)
            for (const char *level : {"-gdwarf-2", "-gdwarf-3", "-gdwarf-4", "-gdwarf-5", "-g"})
                for (const char *optimise : {"-O0", "-O2"})
                    l.push_back({name + QString::fromLatin1(level).mid(1) + QString::fromLatin1(optimise),
                                 {"program.c", "helpers.c"},
                                 flags + QStringList{QString::fromLatin1(level), QString::fromLatin1(optimise)}});
        l.push_back({"printf-cortex-m4f", {"printer.c"},
                     {"-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16", "-O1", "-g"}});
        // Compiled by clang, linked by the GNU linker at the addresses of a real program.
        Fixture clang{"clang-thumbv7m", {"helpers.c"}, {"--target=thumbv7m-none-eabi", "-gdwarf-4", "-O1"}};
        clang.compiler = QStringLiteral("clang");
        // build() doesn't pass flags to the separate link step, so the CPU options are repeated
        // here for the linker driver. -nostdlib leaves out the startup code, hence the entry point
        // is named explicitly.
        clang.linkFlags << "-mcpu=cortex-m3" << "-mthumb" << "-nostdlib" << "-Wl,-e,helper_scale";
        l.push_back(clang);
        Fixture gc{"gc-sections-cortex-m3", {"program.c", "helpers.c"},
                   {"-mcpu=cortex-m3", "-mthumb", "-O1", "-g", "-ffunction-sections", "-fdata-sections"}};
        gc.linkFlags << "-Wl,--gc-sections";
        l.push_back(gc);
        // Newlib's members linked with --gc-sections: sequences at 0 inside units with live code.
        Fixture gcNewlib{"gc-sections-newlib-cortex-m3", {"printer.c"},
                         {"-mcpu=cortex-m3", "-mthumb", "-O2", "-gdwarf-5", "-ffunction-sections"}};
        gcNewlib.linkFlags << "-Wl,--gc-sections";
        l.push_back(gcNewlib);
        return l;
    }();
    return list;
}

// Blocks until the tool ends and gathers both output streams. If the program isn't found or
// doesn't start, the caller gets an untouched Run and no failure is recorded; output() is the
// variant that reports.
Run run(const QString &program, const QStringList &args, const QByteArray &input)
{
    Run r;
    if (QStandardPaths::findExecutable(program).isEmpty())
        return r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    // Tools that read standard input wait for its end, so the channel is closed even when there is
    // no input. QProcess closes it only after the pending bytes are written.
    p.closeWriteChannel();
    // Collected while it runs: big listings would fill the pipe otherwise.
    while (!p.waitForFinished(100)) {
        r.out += p.readAllStandardOutput();
        r.err += p.readAllStandardError();
        // waitForFinished() returns false on a timeout but also when the process has already
        // ended, for instance during the reads above. Without this check the loop would never end
        // in that case.
        if (p.state() == QProcess::NotRunning)
            break;
    }
    // Picks up what arrived between the last read in the loop and the end of the process.
    r.out += p.readAllStandardOutput();
    r.err += p.readAllStandardError();
    // After a crash exitCode() has no meaning, so -1 stands in and the callers' test for nonzero
    // catches it.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

QByteArray output(const QString &program, const QStringList &args, const QByteArray &input)
{
    // Checked here although run() checks too, because run() gives no reason when it returns early
    // and the message should name the missing tool.
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        ADD_FAILURE() << "required tool '" << program.toStdString()
                      << "' is not installed (scripts/install-deps installs it)";
        return {};
    }
    const Run r = run(program, args, input);
    if (r.exitCode != 0)
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                      << " failed: " << r.err.toStdString();
    // Whatever was printed is returned even after a nonzero exit, so the parsers may see a partial
    // listing.
    return r.out;
}

// An unreadable file and an empty one give the same result. In build() a missing source therefore
// only changes the hash, and the compiler is left to report it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Returns the path of the finished file, or an empty string after recording a failure. The steps
// are: name the file by hash, return it if cached, else build in a private directory and link the
// result into the cache.
QString build(const Fixture &fx)
{
    const QString gcc = fx.compiler;
    if (QStandardPaths::findExecutable(gcc).isEmpty()) {
        ADD_FAILURE() << "required tool '" << gcc.toStdString() << "' is not installed (scripts/install-deps installs it)";
        return {};
    }
    // The options and the sources' contents name the cached file, so a change of either
    // builds it again.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(fx.flags.join('\n').toUtf8());
    hash.addData(fx.compiler.toUtf8());
    hash.addData(fx.linkFlags.join('\n').toUtf8());
    hash.addData(QByteArray::number(int(fx.kind)));
    for (const QString &s : fx.sources) {
        hash.addData(s.toUtf8());
        hash.addData(readAll(dataDir + '/' + s));
    }
    // Ten hex digits of the digest keep the name short, while the fixture's name keeps it
    // readable.
    const QString stem = fx.name + '-' + QString::fromLatin1(hash.result().toHex().left(10));
    const QString target = cacheDir + '/' + stem + (fx.kind == Kind::Program ? ".elf" : ".o");
    // Existence is proof enough of a complete file, because the target name is given only to a
    // finished product, at the end of this function.
    if (QFileInfo::exists(target))
        return target;
    QDir().mkpath(cacheDir);
    // The process id keeps parallel test processes apart. The directory lies inside the cache
    // because a hard link can't cross file systems.
    QDir work(cacheDir + '/' + stem + ".tmp." + QString::number(QCoreApplication::applicationPid()));
    // A process that was killed may have left a directory with the same id behind, and its files
    // must not mix with the new ones.
    work.removeRecursively();
    QDir().mkpath(work.path());
    // Returns the empty string that build() promises on failure, so each failing step can report,
    // clean up and leave in one statement.
    auto fail = [&](const QString &what, const Run &r) {
        ADD_FAILURE() << "building fixture " << fx.name.toStdString() << ": " << what.toStdString()
                      << "\n" << r.err.toStdString();
        work.removeRecursively();
        return QString();
    };
    QString product;
    // Another compiler only makes the objects; arm-none-eabi-gcc then links them with linkFlags
    // alone. The GNU compiler does both in the single call of the next branch.
    if (fx.kind == Kind::Program && fx.compiler != QLatin1String("arm-none-eabi-gcc")) {
        QStringList link = fx.linkFlags;
        for (const QString &s : fx.sources) {
            const QString object = work.filePath(QFileInfo(s).completeBaseName() + ".o");
            QStringList args = fx.flags;
            args << "-c" << dataDir + '/' + s << "-o" << object;
            const Run r = run(gcc, args);
            if (r.exitCode != 0)
                return fail(args.join(' '), r);
            link << object;
        }
        product = work.filePath("out.elf");
        link << "-o" << product;
        const Run r = run("arm-none-eabi-gcc", link);
        if (r.exitCode != 0)
            return fail(link.join(' '), r);
    } else if (fx.kind == Kind::Program) {
        QStringList args = fx.flags;
        // Newlib expects system calls from the platform; these specs link stub versions, so a
        // program links without any board support.
        args << "--specs=nosys.specs";
        for (const QString &s : fx.sources)
            args << dataDir + '/' + s;
        args << fx.linkFlags;
        product = work.filePath("out.elf");
        args << "-o" << product;
        const Run r = run(gcc, args);
        if (r.exitCode != 0)
            return fail(args.join(' '), r);
    } else {
        QStringList objects;
        for (const QString &s : fx.sources) {
            const QString object = work.filePath(QFileInfo(s).completeBaseName() + ".o");
            QStringList args = fx.flags;
            args << "-c" << dataDir + '/' + s << "-o" << object;
            const Run r = run(gcc, args);
            if (r.exitCode != 0)
                return fail(args.join(' '), r);
            objects << object;
        }
        // With several sources only the last object is the product. The others matter only to an
        // archive.
        product = objects.last();
        if (fx.kind == Kind::ArchiveMember) {
            const QString archive = work.filePath("lib.a");
            Run r = run("arm-none-eabi-ar", QStringList{"rcs", archive} + objects);
            if (r.exitCode != 0)
                return fail("ar rcs", r);
            // The object is deleted so that the file written below can only hold bytes that went
            // through the archive.
            QFile::remove(product);
            r = run("arm-none-eabi-ar", {"p", archive, QFileInfo(product).fileName()});
            // An object file is never empty, so no output counts as a failure even if the tool
            // reports success.
            if (r.exitCode != 0 || r.out.isEmpty())
                return fail("ar p", r);
            QFile f(product);
            // A short write is treated as an error as well. The file is closed, and so flushed, at
            // the end of this block, before the link is made.
            if (!f.open(QIODevice::WriteOnly) || f.write(r.out) != r.out.size())
                return fail("writing the member", r);
        }
    }
    // link() puts the product in place whole and never replaces a file another test process put
    // there first: a replaced fixture would change its time under a test that already uses it.
    if (::link(QFile::encodeName(product).constData(), QFile::encodeName(target).constData()) != 0
        && !QFileInfo::exists(target))
        return fail("cannot move the product into place", Run());
    // Removes only the first name of the product; the data lives on under the target name made by
    // link().
    work.removeRecursively();
    return target;
}

// ---------------------------------------------------------------------------------------------
// binutils listings

Header readelfHeader(const QString &file)
{
    Header h;
    const QByteArray text = output("arm-none-eabi-readelf", {"-h", "-W", file});
    for (const QByteArray &line : text.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || !line.startsWith("  "))
            continue;
        h.fields[QString::fromLatin1(line.left(colon).trimmed())] = QString::fromLatin1(line.mid(colon + 1).trimmed());
    }
    return h;
}

namespace {

// Turns readelf's name for a type back into the number stored in the section header. An unknown
// name records a failure and yields a value outside the table, so the remaining rows are still
// parsed.
uint32_t sectionType(const QString &t)
{
    static const std::map<QString, uint32_t> types = {
        {"NULL", 0}, {"PROGBITS", 1}, {"SYMTAB", 2}, {"STRTAB", 3}, {"RELA", 4}, {"HASH", 5},
        {"DYNAMIC", 6}, {"NOTE", 7}, {"NOBITS", 8}, {"REL", 9}, {"SHLIB", 10}, {"DYNSYM", 11},
        {"INIT_ARRAY", 14}, {"FINI_ARRAY", 15}, {"PREINIT_ARRAY", 16}, {"GROUP", 17},
        {"SYMTAB_SHNDX", 18}, {"ARM_EXIDX", 0x70000001}, {"ARM_PREEMPTMAP", 0x70000002},
        {"ARM_ATTRIBUTES", 0x70000003},
    };
    auto it = types.find(t);
    if (it == types.end()) {
        ADD_FAILURE() << "unknown section type in readelf output: " << t.toStdString();
        return 0xDEADBEEF;
    }
    return it->second;
}

// Combines readelf's flag letters into the sh_flags bits: "AX" gives 0x2 | 0x4 = 0x6, and no
// letters give 0. An unknown letter records a failure and adds no bit.
uint32_t sectionFlags(const QString &letters)
{
    static const std::map<QChar, uint32_t> bits = {
        {'W', 0x1}, {'A', 0x2}, {'X', 0x4}, {'M', 0x10}, {'S', 0x20}, {'I', 0x40},
        {'L', 0x80}, {'O', 0x100}, {'G', 0x200}, {'T', 0x400}, {'C', 0x800}, {'y', 0x20000000},
    };
    uint32_t flags = 0;
    for (QChar c : letters) {
        auto it = bits.find(c);
        if (it == bits.end()) {
            ADD_FAILURE() << "unknown section flag in readelf output: " << QString(c).toStdString();
        }
        else
            flags |= it->second;
    }
    return flags;
}

uint32_t programType(const QString &t)
{
    static const std::map<QString, uint32_t> types = {
        {"NULL", 0}, {"LOAD", 1}, {"DYNAMIC", 2}, {"INTERP", 3}, {"NOTE", 4}, {"SHLIB", 5},
        {"PHDR", 6}, {"TLS", 7}, {"EXIDX", 0x70000001}, {"GNU_STACK", 0x6474E551},
    };
    auto it = types.find(t);
    if (it == types.end()) {
        ADD_FAILURE() << "unknown program type in readelf output: " << t.toStdString();
        return 0xDEADBEEF;
    }
    return it->second;
}

// Text that isn't a hexadecimal number fitting 32 bits yields 0 without a failure, so the callers'
// patterns must let only hex digits through.
uint32_t hex(const QString &t)
{
    return t.toUInt(nullptr, 16);
}

} // namespace

std::vector<SectionRow> readelfSections(const QString &file)
{
    std::vector<SectionRow> rows;
    // The name and the flags may be empty, as in the row of section 0. The address must have
    // exactly eight digits, which stops the type from being taken for a missing name. Headings and
    // the legend don't match and drop out.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*\[\s*(\d+)\]\s+(\S*)\s+(\S+)\s+([0-9a-f]{8})\s+([0-9a-f]{6,})\s+([0-9a-f]{6,})\s+([0-9a-f]{2,})\s+([A-Za-z]*)\s+(\d+)\s+(\d+)\s+(\d+)$)"));
    // -W keeps each section on one line, which the pattern relies on.
    const QByteArray text = output("arm-none-eabi-readelf", {"-S", "-W", file});
    for (const QByteArray &line : text.split('\n')) {
        const auto m = re.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        rows.push_back({m.captured(1).toInt(), m.captured(2).trimmed(), sectionType(m.captured(3)),
                        hex(m.captured(4)), hex(m.captured(5)), hex(m.captured(6)), hex(m.captured(7)),
                        sectionFlags(m.captured(8)), m.captured(9).toUInt(), m.captured(10).toUInt(),
                        m.captured(11).toUInt()});
    }
    return rows;
}

std::vector<ProgramRow> readelfPrograms(const QString &file)
{
    std::vector<ProgramRow> rows;
    // The flags column can hold inner blanks, as in "R E", so it is matched as a run of letters
    // and blanks that ends before the alignment's 0x. Lines of the section-to-segment mapping
    // don't fit the pattern.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s+(\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+([RWE ]+?)\s+0x([0-9a-f]+)$)"));
    const QByteArray text = output("arm-none-eabi-readelf", {"-l", "-W", file});
    for (const QByteArray &line : text.split('\n')) {
        const auto m = re.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        const QString f = m.captured(7);
        // Rebuilds the p_flags bits: "R E" gives 4 | 1 = 5 and "RW" gives 4 | 2 = 6.
        const uint32_t flags = (f.contains('R') ? 4 : 0) | (f.contains('W') ? 2 : 0) | (f.contains('E') ? 1 : 0);
        rows.push_back({programType(m.captured(1)), hex(m.captured(2)), hex(m.captured(3)),
                        hex(m.captured(4)), hex(m.captured(5)), hex(m.captured(6)), flags,
                        hex(m.captured(8))});
    }
    return rows;
}

std::vector<SymbolRow> readelfSymbols(const QString &file)
{
    std::vector<SymbolRow> rows;
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d+):\s+([0-9a-f]{8})\s+(0x[0-9a-f]+|\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s?(.*)$)"));
    const QByteArray text = output("arm-none-eabi-readelf", {"-s", "-W", file});
    bool inSymtab = false;
    for (const QByteArray &line : text.split('\n')) {
        // readelf may list .dynsym as well, with its own numbering from 0. Each table's title
        // switches the filter, so only rows of .symtab are kept.
        if (line.startsWith("Symbol table"))
            inSymtab = line.contains("'.symtab'");
        if (!inSymtab)
            continue;
        const auto m = re.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        const QString size = m.captured(3);
        // The size column may be decimal or, with a 0x prefix, hexadecimal: "36" and "0x24" both
        // give 36. The section index stays text because it can be a word such as UND or ABS.
        // Capture 6, the visibility, is not stored.
        rows.push_back({m.captured(1).toInt(), hex(m.captured(2)),
                        size.startsWith("0x") ? size.mid(2).toUInt(nullptr, 16) : size.toUInt(),
                        m.captured(4), m.captured(5), m.captured(7), m.captured(8)});
    }
    return rows;
}

// Parses by column position, so options must keep nm's default layout with eight-digit values. The
// size column is looked for only if options contains "-S" as an argument of its own.
std::vector<NmRow> nm(const QString &file, const QStringList &options)
{
    std::vector<NmRow> rows;
    const bool sized = options.contains("-S");
    const QByteArray text = output("arm-none-eabi-nm", options + QStringList{file});
    for (const QByteArray &raw : text.split('\n')) {
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromLatin1(raw);
        NmRow r{false, 0, false, 0, '?', QString()};
        // "vvvvvvvv [ssssssss ]t name", or 8 blanks instead of the value of an undefined symbol.
        int pos = 0;
        if (line.at(0) != ' ') {
            r.hasValue = true;
            r.value = line.left(8).toUInt(nullptr, 16);
        }
        pos = 9;
        // Even with -S some symbols have no size. In "08000010 T main" column 10 is blank, so the
        // type is at 9; in "08000010 00000024 T main" columns 9 and 10 are digits, so the size is
        // 0x24, the type is at 18 and the name starts at 20.
        if (sized && line.size() > 18 && line.at(17) == ' ' && line.at(pos) != ' ' && line.at(pos + 1) != ' ') {
            r.hasSize = true;
            r.size = line.mid(9, 8).toUInt(nullptr, 16);
            pos = 18;
        }
        r.type = line.at(pos).toLatin1();
        r.name = line.mid(pos + 2);
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::pair<QString, uint32_t>> sizeA(const QString &file)
{
    std::vector<std::pair<QString, uint32_t>> rows;
    const QByteArray text = output("arm-none-eabi-size", {"-A", file});
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // A section row has three words: name, size and address. The dot test drops the column
        // heading, which also has three, and with it any section whose name doesn't start with a
        // dot. The total line has only two words.
        if (words.size() != 3 || !words[0].startsWith('.'))
            continue;
        bool ok = false;
        const uint32_t size = words[1].toUInt(&ok);
        if (ok)
            rows.emplace_back(QString::fromLatin1(words[0]), size);
    }
    return rows;
}

} // namespace fixtures
