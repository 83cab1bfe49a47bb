// The syntax check of C sources (Tools > Check Syntax) against the compilers' own verdicts on
// the same text: arm-none-eabi-gcc -fsyntax-only says whether there is an error, clang's
// driver (-fsyntax-only, the ARM target) on which line the first one is (gcc places a missing
// semicolon at the next token, clang at the end of the line that lacks it).
#include "ide/editor/clang/Clang.h"
#include "ide/editor/clang/ClangSyntaxCheck.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString newlib = QStringLiteral("/usr/lib/arm-none-eabi/include");

struct GccVerdict {
    bool ok = false;
    int line = 0;
};

GccVerdict compile(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(120000));
    const QString said = QString::fromUtf8(p.readAllStandardError());
    GccVerdict v;
    v.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(":(\\d+):\\d+: (?:fatal )?error:")).match(said);
    if (m.hasMatch())
        v.line = m.captured(1).toInt();
    return v;
}

} // namespace

TEST(ClangSyntaxCheck, AgreesWithTheCompilersOnWhetherAndWhereTheFirstErrorIs)
{
    ASSERT_TRUE(theClang().loadOnDemand()) << Clang::libraryPath().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        const char *text;
    };
    const Case cases[] = {
        {"clean", "#include <string.h>\nint main(void)\n{\n    char b[8];\n    strcpy(b, \"ok\");\n    return 0;\n}\n"},
        {"missing expression", "int main(void)\n{\n    int x = ;\n    return x;\n}\n"},
        {"missing semicolon", "int f(void)\n{\n    int a = 1\n    int b = 2;\n    return a + b;\n}\n"},
        {"undeclared name", "int main(void)\n{\n\n\n    return counter;\n}\n"},
        {"unclosed brace", "int main(void)\n{\n    if (1) {\n        return 0;\n}\n"},
        {"missing header", "#include \"nowhere.h\"\nint main(void) { return 0; }\n"},
        {"warning only", "int main(void)\n{\n    int unused;\n    return 0;\n}\n"},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("%1.c").arg(QString::fromLatin1(c.name).replace(u' ', u'_')));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        const GccVerdict expected = compile(
            QStringLiteral("arm-none-eabi-gcc"),
            {QStringLiteral("-fsyntax-only"), QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"), file});
        const GccVerdict placed = compile(QStringLiteral("/usr/lib/llvm-14/bin/clang"),
                                          {QStringLiteral("-fsyntax-only"), QStringLiteral("--target=arm-none-eabi"),
                                           QStringLiteral("-nostdlibinc"), QStringLiteral("-isystem") + newlib, file});
        EXPECT_EQ(placed.ok, expected.ok) << c.name;
        const ClangSyntaxVerdict ours = clangSyntaxCheck(
            file, {file, QStringLiteral("--target=arm-none-eabi"), QStringLiteral("-nostdlibinc"), QStringLiteral("-isystem") + newlib},
            QByteArray(c.text));
        EXPECT_TRUE(ours.ran) << c.name;
        EXPECT_EQ(ours.ok, expected.ok) << c.name << ": " << ours.message.toStdString();
        if (!expected.ok) {
            EXPECT_EQ(ours.line, placed.line) << c.name << ": " << ours.message.toStdString();
            EXPECT_LE(std::abs(ours.line - expected.line), 1) << c.name << ": gcc's line " << expected.line;
            EXPECT_FALSE(ours.message.isEmpty()) << c.name;
        }
    }
    // Options of the GNU compiler proper that clang does not know (the build records cc1's
    // command) are no error of the text.
    const QString clean = dir.filePath(QStringLiteral("clean.c"));
    const ClangSyntaxVerdict quiet = clangSyntaxCheck(
        clean, {clean, QStringLiteral("-quiet"), QStringLiteral("-isystem") + newlib, QStringLiteral("--target=arm-none-eabi")},
        QByteArray(cases[0].text));
    EXPECT_TRUE(quiet.ran && quiet.ok) << quiet.message.toStdString();
    // The text checked is the editor's, not the file's: an unsaved fix counts.
    const QString file = dir.filePath(QStringLiteral("missing_expression.c"));
    EXPECT_TRUE(clangSyntaxCheck(file, {file}, "int main(void)\n{\n    int x = 1;\n    return x;\n}\n").ok);
}

TEST(ClangSyntaxCheck, KnowsTheSourceSuffixes)
{
    for (const char *name : {"a.c", "a.h", "a.cpp", "a.CC", "a.hpp"})
        EXPECT_TRUE(clangChecksSyntaxOf(QString::fromLatin1(name))) << name;
    for (const char *name : {"a.s", "a.txt", "tools.xml", "a", "a.c.orig"})
        EXPECT_FALSE(clangChecksSyntaxOf(QString::fromLatin1(name))) << name;
}
