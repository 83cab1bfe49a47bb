// The go-to-method entries of real C files, produced by the declaration parser, compared with
// universal-ctags' list of functions and file-scope variables (names and 1-based lines).
#include "ide/langs/MethodMatcher.h"
#include "ide/navigation/MethodMatcherScanner.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using dravo::test::runTool;

namespace {

// Each text is written to its own C file. Between them they mix static and plain functions,
// initialised variables, a one-line body and a parameter list over two lines; the locals local, n
// and sent must not turn up as entries.
const char *const fixtures[] = {
    "#include <stdint.h>\n"
    "#include \"board.h\"\n"
    "static int counter;\n"
    "int table[4] = { 1, 2, 3, 4 };\n"
    "const char *name = \"uart\";\n"
    "\n"
    "static void delay(uint32_t ticks)\n"
    "{\n"
    "    volatile uint32_t n = ticks;\n"
    "    while (n--)\n"
    "        ;\n"
    "}\n"
    "\n"
    "\n"
    "int main(void)\n"
    "{\n"
    "    int local = 3;\n"
    "    for (;;) {\n"
    "        delay(local);\n"
    "        counter++;\n"
    "    }\n"
    "    return 0;\n"
    "}\n",

    "unsigned long systick_count = 0;\n"
    "\n"
    "void SysTick_Handler(void) { systick_count++; }\n"
    "\n"
    "static inline int clamp(int v, int lo, int hi)\n"
    "{\n"
    "    if (v < lo) return lo;\n"
    "    if (v > hi) return hi;\n"
    "    return v;\n"
    "}\n"
    "double scale = 1.5;\n"
    "int uart_write(const char *text,\n"
    "               int length)\n"
    "{\n"
    "    int sent = 0;\n"
    "    while (sent < length && text[sent]) sent++;\n"
    "    return clamp(sent, 0, 64);\n"
    "}\n",
};

} // namespace

// In the first text, delay must be reported at 7 and main at 15, the lines where their names stand
// and not those of their braces.
TEST(MethodMatcherScanner, EntriesEqualCtags)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    installMethodMatcherScanner();
    int k = 0;
    for (const char *text : fixtures) {
        const QString file = dir.filePath(QStringLiteral("fix%1.c").arg(++k));
        dravo::test::writeFile(file, text);
        const auto r = runTool(QStringLiteral("ctags"),
                               {QStringLiteral("-x"), QStringLiteral("--c-kinds=fv"), QStringLiteral("--file-scope=yes"),
                                QStringLiteral("--language-force=C"), file});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        // Sets make the comparison independent of the order in which the two sides list their
        // entries.
        std::set<std::pair<std::string, int>> expected;
        for (const QByteArray &row : r.out.split('\n')) {
            const QList<QByteArray> v = row.simplified().split(' ');
            // The row "delay function 7 ..." gives {delay, 7}; the empty piece after the last
            // newline has too few words and is skipped.
            if (v.size() >= 3)
                expected.insert({v[0].toStdString(), v[2].toInt()});
        }
        // Two empty sets would compare equal, so this keeps the test from passing on no output.
        ASSERT_FALSE(expected.empty());
        MethodMatcher m(true, Path(file));
        std::set<std::pair<std::string, int>> ours;
        // The expected set holds variables too, so they have to arrive with the Function kind as
        // well.
        for (const MethodMatch &x : m.matches(QString()))
            if (x.kind == MethodMatch::Function)
                ours.insert({x.thirdText.toStdString(), x.number});
        EXPECT_EQ(ours, expected) << "fixture " << k;

        // The include chooser lists the two include lines of the first file.
        if (k == 1) {
            MethodMatcher inc(false, Path(file));
            EXPECT_EQ(inc.matches(QString()).size(), 2);
        }
    }
    // The scanner outlives the matchers, so it is taken out again for later tests in the same
    // process.
    MethodMatcher::setScanner({});
}
