// The notes the ARM rules add after a failed link name the setting behind a printf or scanf
// symbol the linker missed, read from what arm-none-eabi-ld itself says: a printf or scanf build
// that no library defines (the -defsym words of the link name it) and a program that calls
// __vfprintf or __vfscanf while the link binds neither.
#include "ARMRulesSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

TEST(ARMFailureNotes, PrintfAndScanfSymbolsTheLinkerMissedNameTheirSettings)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    ARMWorld w;
    const QString source = w.dir.filePath("calls.c");
    writeFile(source, "int __vfprintf(char *, unsigned, const char *, void *);\n"
                      "int __vfscanf(const char *, const char *, void *);\n"
                      "int main(void) { return __vfprintf(0, 0, \"\", 0) + __vfscanf(\"\", \"\", 0); }\n");
    const QString object = w.dir.filePath("calls.o");
    const ToolResult cc = runTool("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-c", source, "-o", object});
    ASSERT_EQ(cc.exitCode, 0) << cc.err.constData();

    const struct {
        const char *what;
        QStringList words;    // the printf and scanf words of the link
        QStringList expected; // texts the notes hold, in order
    } cases[] = {
        {"an integer level outside the list gives the empty printf variant",
         {"-defsym=__vfprintf=__vfprintf_", "-u__vfprintf_"},
         {"note: no target library defines __vfprintf_, the printf build that the printf settings name (",
          "linker_printf_fmt_level \"Printf Integer Support\"",
          "or set linker_printf_enabled (\"Printf Supported\") to \"No\""}},
        {"a scanf build that the libraries lack",
         {"-defsym=__vfscanf=__vfscanf_long_cc", "-u__vfscanf_long_cc"},
         {"note: no target library defines __vfscanf_long_cc, the scanf build",
          "linker_scanf_character_group_matching_enabled \"Scanf Classes Supported\"",
          "or set linker_scanf_enabled (\"Scanf Supported\") to \"No\""}},
        {"neither bound", {},
         {"note: __vfprintf is the printf build the link binds when linker_printf_enabled (\"Printf Supported\") is "
          "\"Yes\"",
          "note: __vfscanf is the scanf build the link binds when linker_scanf_enabled (\"Scanf Supported\") is "
          "\"Yes\""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList command =
            QStringList{"arm-none-eabi-ld"} + c.words + QStringList{"-o", w.dir.filePath("out.elf"), object};
        const ToolResult ld = runTool(command.first(), command.mid(1));
        ASSERT_NE(ld.exitCode, 0) << "the link must fail";
        const QStringList output = QString::fromUtf8(ld.out + ld.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The rules look at the linker program's name, as the build runs it from the tool chain.
        const QString notes = w.rules->failureNotes(QStringList{"/usr/bin/ld"} + command.mid(1), output).join('\n');
        qsizetype at = 0;
        for (const QString &text : c.expected) {
            const qsizetype found = notes.indexOf(text, at);
            EXPECT_GE(found, 0) << "missing " << text.toStdString() << "\nld said: " << output.join('\n').toStdString()
                                << "\nnotes: " << notes.toStdString();
            at = found < 0 ? at : found;
        }
        EXPECT_FALSE(notes.contains("debug I/O")) << notes.toStdString();
    }
}

} // namespace
