// The outline window's preview: a documentation source as one document with its sections as
// rows and the caret's section opened, and a C file as its documented declarations.
#include "foundation/Path.h"
#include "ide/help/docgen/DocGen.h"
#include "ide/help/tests/docgen/DocGenSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class DocGenPreview : public ::testing::Test
{
protected:
    // Groups, objects, paragraph style and settings are process-wide, so they are emptied before
    // each test, against leftovers of other suites in the same process, and again after it for the
    // tests that follow.
    void SetUp() override { resetDocGenGlobals(); }
    void TearDown() override { resetDocGenGlobals(); }
};

TEST_F(DocGenPreview, DocumentationSourceWithOutline)
{
    RecordingOutline outline;
    DocGen g;
    const QString html = g.previewDocumentation(1, Path(QStringLiteral(DRAVO_TEST_DATA "/outline.dg")), &outline, 2);
    // Fragment mode whatever the mode asked, white space reduced, lines kept.
    EXPECT_TRUE(html.contains(QStringLiteral("<body>\n<h1>Outline Guide</h1><h2>First</h2><p>Some text.\n</p>"
                                             "<h5>Do it</h5><h2>Second</h2></body>")))
        << html.toStdString();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html>\n<!--\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title style=\"H2U\">DocGen document</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<!ENTITY nbsp \"&#160;\">\n<!ENTITY hellip \"&#8230;\">\n")));
    EXPECT_EQ(outline.dump(), (QStringList{QStringLiteral("4 Outline Guide @0 +"), QStringLiteral("  3 First @1"),
                                           QStringLiteral("    0 Do it @4"), QStringLiteral("  3 Second @5")}));
}

TEST_F(DocGenPreview, CaretLineMarksItsPlace)
{
    QTemporaryDir dir;
    // Rows carry line numbers counted from 0: title 0, section S 1, text 2, the split command 3,
    // Later 4. The split line makes no row but still counts, so Later is expected at 4.
    const QString file = dir.filePath(QStringLiteral("a.dg"));
    dravo::test::writeFile(file, "\\title T\n\\section S\ntext\n\\split next\n\\section Later\n");
    RecordingOutline outline;
    DocGen g;
    g.previewDocumentation(0, Path(file), &outline, 2);
    EXPECT_EQ(outline.dump(), (QStringList{QStringLiteral("4 T @0 +"), QStringLiteral("  3 S @1"),
                                           QStringLiteral("  3 Later @4")}));
}

TEST_F(DocGenPreview, CFileShowsItsDocumentedDeclarations)
{
    RecordingOutline outline;
    DocGen g;
    const QString html = g.previewDocumentation(0, Path(QStringLiteral(DRAVO_TEST_DATA "/preview.c")), &outline, 0);
    // Two of the three declarations in preview.c have a documentation comment, and a rule only
    // separates entries: hence a count of 1 and no rule at the very start.
    EXPECT_EQ(html.count(QStringLiteral("<hr/>")), 1) << html.toStdString();
    EXPECT_FALSE(html.startsWith(QStringLiteral("<hr/>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Call once.")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>ticks</b>")));
    EXPECT_FALSE(html.contains(QStringLiteral("Not documentation")));
    EXPECT_TRUE(outline.dump().isEmpty()) << "declarations make no outline rows";
    // The generator holds no source container once the preview has been returned.
    EXPECT_EQ(g.sourceContainer, nullptr);
}

TEST_F(DocGenPreview, UnreadableFiles)
{
    DocGen g;
    // A C file that cannot be read gives an empty string, while a missing documentation source
    // still gives a complete page with an empty body. Both calls pass a null outline, so
    // previewDocumentation() has to work without one.
    EXPECT_TRUE(g.previewDocumentation(0, Path(QStringLiteral("/nonexistent/x.c")), nullptr, 0).isEmpty());
    const QString html = g.previewDocumentation(0, Path(QStringLiteral("/nonexistent/x.dg")), nullptr, 0);
    EXPECT_TRUE(html.endsWith(QStringLiteral("<body>\n</body>\n</html>\n")));
}

} // namespace
