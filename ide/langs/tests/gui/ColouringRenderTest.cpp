// Every language's sample painted by the code editor offscreen, to PNG files in the build
// directory (ide/langs/colouring-<language>.png) to be looked at; each picture is probed for
// the Keyword colour of the colour scheme and, with spelling on, for the red of the misspelt
// underline.
#include "ide/editor/CodeEdit.h"
#include "ide/langs/CodeEditLanguages.h"
#include "ide/langs/MySpell.h"
#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts exact matches only. QColor::rgb() is fully opaque, so pixels blended with the background
// at the edge of a glyph do not count.
int countColor(const QImage &image, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == c.rgb();
    return n;
}

struct Sample
{
    // The extension, without a dot, selects the language, while the name goes into the picture's
    // file name. They may differ: "vhd" is saved as colouring-vhdl.png.
    const char *extension;
    const char *name;
    const char *text;
};

// Each text needs something its language paints as a Keyword, or its row fails. The C text also
// carries the misspelt "teh" and "recieve" in comments for the underline probe.
const Sample samples[] = {
    {"c", "c", "#include <stdio.h>\n/*! \\brief Adds \\b{two} numbers.\n    \\code sum(1, 2) \\endcode */\n"
               "static int sum(int a, int b) { // teh sum\n    return a + b * 0x1F + 1.5; /* recieve */\n}\n"
               "const char *s = \"text\\n\";\n"
               "_Static_assert(sizeof(L\"w\") > 1.5e-3f, u8\"wide\"); // spliced \\\n"
               "   on this line too\n"},
    {"js", "javascript", "function f(x) {\n    var s = 'a' + x; // comment\n    return typeof s === \"string\";\n}\n"},
    {"s", "assembly", "#include \"regs.h\"\n_start:\n\tldr r0, [pc, #4]   @ load\n\t.word 0x1F\n\tmov sp, r0 /* stack */ ; mov r1, #'@' // two\n"},
    {"xml", "xml", "<?xml version=\"1.0\"?>\n<!-- a comment -->\n<project name=\"demo\" kind='x'>\n  <file path=\"a.c\"/> &amp;\n</project>\n"},
    {"fs", "forth", ": square ( n -- n*n ) dup * ;\nVARIABLE counter\n: hi .\" hello\" cr ; \\ greeting\n10 0 ?DO I . LOOP\n"},
    {"vhd", "vhdl", "entity counter is\n  port (clk : in bit); -- clock\nend entity;\nq <= '1' when clk'event;\n"},
    {"dg", "docgen", "\\title The Manual\n\\section Getting started\nSee \\ref{intro the introduction} and \\b{bold}.\n\\fixme check this\n"},
    {"svf", "svf", "! a test vector\nSIR 8 TDI (FE);\nRUNTEST 1000 TCK ENDSTATE IDLE;\n"},
    {"bat", "batch", "@echo off\nrem build it\nif exist out del out\nset PATH=%PATH%;c:\\bin\n"},
};

TEST(ColouringRender, EveryLanguagePaintsItsSample)
{
    QTemporaryDir root;
    setRootUserDataDir(root.path());
    EnvironmentSettings settings;
    // This global, like mySpell below, points to an object owned by this function, so both are set
    // back to null at the end, before those objects are destroyed.
    environment = &settings;
    settings.createEntries();
    settings.textEditorSpellChecking->setValue(true);
    const std::unique_ptr<MySpell> spell = MySpell::createDefault(QString());
    ASSERT_TRUE(spell) << "the en_US dictionary is installed by scripts/install-deps";
    mySpell = spell.get();
    const QList<CodeEditLanguage> languages = codeEditLanguages() + codeEditTargetLanguages();
    // The colour scheme is static state shared by the editors, so it is saved here and restored
    // after the loop.
    const CodeEditColorScheme saved = CodeEdit::colorScheme();
    CodeEdit::setColorScheme(CodeEdit::colorSchemes().first());
    // Read only after the scheme is set, so that the colour searched for belongs to the scheme the
    // samples are painted with.
    const QColor keyword = CodeEdit::textStyle(CodeEditParser::Keyword).color;
    ASSERT_TRUE(keyword.isValid());
    for (const Sample &s : samples) {
        // The first language listing the extension wins, and codeEditLanguages() comes before the
        // target languages in the joined list.
        const auto it = std::find_if(languages.begin(), languages.end(), [&](const CodeEditLanguage &l) {
            return l.extensions.contains(QLatin1String(s.extension));
        });
        ASSERT_NE(it, languages.end()) << s.extension;
        // The parser stays owned here and the editor gets a bare pointer. Being declared first, it
        // outlives the editor, which is also detached from it at the end of each round.
        const std::unique_ptr<CodeEditParser> parser = it->makeParser();
        CodeEdit edit;
        edit.resize(640, 200);
        edit.setParser(parser.get());
        // A text ending in a line end splits into one more, empty, string, so the editor gets an
        // empty last line.
        edit.setText(QString::fromUtf8(s.text).split(QLatin1Char('\n')));
        // grab() paints the widget without showing it, at the size set above. Text outside that
        // area is not in the picture and cannot satisfy the probes.
        const QImage image = edit.grab().toImage();
        const QString file = QDir::current().filePath(QStringLiteral("colouring-%1.png").arg(QLatin1String(s.name)));
        // Saved before the probes, so a sample that fails them still leaves its picture to look
        // at.
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_GT(countColor(image, keyword), 0) << s.name << ": no Keyword pixels";
        // Red is looked for in the C sample alone; the other rows are probed only for the Keyword
        // colour.
        if (QLatin1String(s.name) == QLatin1String("c"))
            EXPECT_GT(countColor(image, QColor(Qt::red)), 0) << "no misspelt underline";
        edit.setParser(nullptr);
    }
    CodeEdit::setColorScheme(saved);
    mySpell = nullptr;
    environment = nullptr;
}

} // namespace
