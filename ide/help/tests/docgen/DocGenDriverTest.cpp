// The drivers over real files: a documentation source with definitions, conditionals and
// includes, a documented C header through the declaration parser, and the written pages
// checked with xmllint and tidy.
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "ide/help/docgen/DocGen.h"
#include "ide/help/docgen/DocGenOutput.h"
#include "ide/help/tests/docgen/DocGenSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using dravo::test::runTool;

namespace {

// Each test works in a copy of the fixtures, which is also the current directory: includes
// name their files relative to it.
class DocGenDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDocGenGlobals();
        ASSERT_TRUE(work.isValid());
        const QDir data(QStringLiteral(DRAVO_TEST_DATA));
        for (const QString &name : data.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(data.filePath(name), work.filePath(name)));
        saved = QDir::currentPath();
        QDir::setCurrent(work.path());
        macroSystem = &macros;
    }
    void TearDown() override
    {
        QDir::setCurrent(saved);
        macroSystem = nullptr;
        resetDocGenGlobals();
    }

    QList<GeneratedFile> generate(int mode, const QString &input)
    {
        QList<GeneratedFile> files;
        DocGen generator;
        generator.generateDocs(mode, Path(work.filePath(input)), work.path(), &files);
        return files;
    }
    static QStringList names(const QList<GeneratedFile> &files)
    {
        QStringList out;
        for (const GeneratedFile &file : files)
            out.append(file.fileName);
        return out;
    }
    QStringList write(const QList<GeneratedFile> &files)
    {
        QStringList refused;
        QString failed;
        EXPECT_TRUE(DocGenOutput::writeFiles(files, work.path(), &refused, &failed)) << failed.toStdString();
        return refused;
    }

    QTemporaryDir work;
    QString saved;
    MacroSystem macros;
};

TEST_F(DocGenDriver, DocumentationSourceWithIncludesAndConditionals)
{
    const QList<GeneratedFile> files = generate(1, QStringLiteral("guide.dg"));
    EXPECT_EQ(names(files), (QStringList{QStringLiteral("guide.htm"), QStringLiteral("details.htm"),
                                         QStringLiteral("last.htm"), work.filePath(QStringLiteral("guide.xml"))}));
    ASSERT_EQ(files.size(), 4);
    const QString &guide = files[0].content;
    EXPECT_EQ(files[0].title, QStringLiteral("The Numbers Kit Guide")) << "definitions are expanded";
    EXPECT_TRUE(guide.contains(QStringLiteral("<b>Numbers Kit</b>")));
    EXPECT_TRUE(guide.contains(QStringLiteral("This text is for ARM.")));
    EXPECT_FALSE(guide.contains(QStringLiteral("AVR"))) << "the first matching branch only";
    EXPECT_FALSE(guide.contains(QStringLiteral("others")));
    EXPECT_FALSE(guide.contains(QStringLiteral("Never shown")));
    EXPECT_FALSE(guide.contains(QStringLiteral("A documentation source"))) << "comment lines vanish";
    EXPECT_TRUE(guide.contains(QStringLiteral("An included paragraph &ndash; with a dash.")));
    EXPECT_TRUE(files[1].content.contains(QStringLiteral("<a href=\"guide.htm\">The Numbers Kit Guide</a>")))
        << "a link without text takes the page's title";
    EXPECT_EQ(files[3].content, QStringLiteral("<content url=\"guide.htm\">\n<content url=\"details.htm\">\n"
                                               "</content>\n</content>\n<content url=\"last.htm\">\n</content>"));

    // Written out, every page and the table of contents are well-formed and free of HTML errors.
    EXPECT_TRUE(write(files).isEmpty());
    for (const GeneratedFile &file : files) {
        QString reason;
        const QString path = DocGenOutput::targetPath(file.fileName, work.path(), &reason);
        // The table of contents of a documentation source is a fragment of the help's own
        // contents file: checked inside a root element.
        const QByteArray fragment = "<r>" + dravo::test::readFile(path) + "</r>";
        const auto lint = path.endsWith(QLatin1String(".htm"))
                              ? runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path})
                              : runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, fragment);
        EXPECT_EQ(lint.exitCode, 0) << path.toStdString() << ": " << lint.err.toStdString();
        if (!path.endsWith(QLatin1String(".htm")))
            continue;
        const auto tidy = runTool(QStringLiteral("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"),
                                                           QStringLiteral("-asxhtml"), path});
        EXPECT_LT(tidy.exitCode, 2) << path.toStdString() << ": " << tidy.err.toStdString();
        EXPECT_GE(tidy.exitCode, 0);
    }
}

TEST_F(DocGenDriver, IncludeCyclesAreRefused)
{
    dravo::test::WarningCapture warnings;
    const QList<GeneratedFile> files = generate(0, QStringLiteral("cycle.dg"));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].content, QStringLiteral("<h1>Cycle</h1><p>Before.\nSecond.</p><p>After.</p>"));
    const QStringList messages = warnings.take();
    ASSERT_EQ(messages.size(), 2);
    for (const QString &message : messages)
        EXPECT_TRUE(message.contains(QStringLiteral("include of 'cycle.dg' refused: the file is already being read")))
            << message.toStdString();
}

TEST_F(DocGenDriver, DocumentedHeader)
{
    const QList<GeneratedFile> files = generate(1, QStringLiteral("numbers.h"));
    const QString dir = work.path();
    EXPECT_EQ(names(files), (QStringList{dir + QStringLiteral("/MAX_COUNT.htm"), dir + QStringLiteral("/add.htm"),
                                         dir + QStringLiteral("/pair.htm"), dir + QStringLiteral("/total.htm"),
                                         dir + QStringLiteral("/count_t.htm"), dir + QStringLiteral("/numbers_h.htm"),
                                         dir + QStringLiteral("/numbers.xml")}));
    ASSERT_EQ(files.size(), 7);
    const QString &add = files[1].content;
    EXPECT_TRUE(add.contains(QStringLiteral("<h5>Synopsis</h5><pre>int add(int a,\n        int b);</pre>")))
        << add.toStdString();
    EXPECT_TRUE(add.contains(QStringLiteral("<p><tt>int&nbsp;c&nbsp;=&nbsp;add(1,&nbsp;2);")));
    EXPECT_TRUE(add.contains(QStringLiteral("c&nbsp;&lt;&nbsp;4&nbsp;&amp;&amp;&nbsp;c"))) << "code in a comment is escaped";
    EXPECT_TRUE(add.contains(QStringLiteral("<b>add</b> returns &mdash;")));
    EXPECT_TRUE(files[2].content.contains(QStringLiteral("Made by pair."))) << "\\this names the object";
    EXPECT_TRUE(files[4].content.contains(QStringLiteral("<pre>int add(int a,\n        int b);</pre>")));

    const QString &summary = files[5].content;
    EXPECT_EQ(files[5].title, QStringLiteral("numbers.h"));
    EXPECT_TRUE(summary.contains(QStringLiteral("<title style=\"\">&lt;numbers.h&gt;</title>")));
    EXPECT_TRUE(summary.contains(QStringLiteral("<h3>API Summary</h3>")));
    const int limits = summary.indexOf(QStringLiteral("<b>Limits</b>"));
    const int arithmetic = summary.indexOf(QStringLiteral("<b>Arithmetic</b>"));
    EXPECT_TRUE(limits > 0 && arithmetic > limits) << "groups in the order they were met";
    EXPECT_TRUE(summary.contains(QStringLiteral("<a href=\"add.htm\" style=\"Heading\">add</a></td>") +
                                 QString(28, QLatin1Char(' ')) +
                                 QStringLiteral("<td width=\"100%\">Adds two numbers</td>")));
    EXPECT_FALSE(summary.contains(QStringLiteral("subtract")));
    EXPECT_FALSE(summary.contains(QStringLiteral("Untitled"))) << "the summary's own text is no documented object";
    EXPECT_EQ(files[6].content,
              QStringLiteral("<contents>\n<content url=\"numbers_h.htm\">\n<content url=\"MAX_COUNT.htm\" />\n"
                             "<content url=\"add.htm\" />\n<content url=\"count_t.htm\" />\n"
                             "<content url=\"pair.htm\" />\n<content url=\"total.htm\" />\n</content>\n</contents>"));

    EXPECT_TRUE(write(files).isEmpty());
    for (const GeneratedFile &file : files) {
        const auto lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName});
        EXPECT_EQ(lint.exitCode, 0) << file.fileName.toStdString() << ": " << lint.err.toStdString();
    }
    // Every character survives in an ASCII file that declares ISO-8859-1.
    const QByteArray total = dravo::test::readFile(dir + QStringLiteral("/total.htm"));
    EXPECT_TRUE(total.contains("caf&#233; &#10003; &#xbd; of the time &#8211; or not.")) << total.constData();
    for (const char byte : total)
        ASSERT_LT(uchar(byte), 0x80);
}

TEST_F(DocGenDriver, OtherExtensionsProduceNothing)
{
    for (const char *name : {"guide.DG", "numbers.H", "numbers.v1.h", "part.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(generate(1, QString::fromLatin1(name)).isEmpty());
    }
}

TEST_F(DocGenDriver, PagesStayInsideTheOutputDirectory)
{
    const QList<GeneratedFile> files = generate(1, QStringLiteral("escape.dg"));
    const QStringList refused = write(files);
    ASSERT_EQ(refused.size(), 2) << refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(refused[0].startsWith(QStringLiteral("'../outside.htm' not written: the name has a '..' component")));
    EXPECT_TRUE(refused[1].startsWith(QStringLiteral("'/tmp/dravohtml-absolute-page.htm' not written: the name lies "
                                                     "outside the output directory")));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("../outside.htm"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/dravohtml-absolute-page.htm")));
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("inside/ok.htm"))));
}

// A page the help's XML reader could not read is not written (xmllint agrees it is not
// well-formed); the others are, and a plain "&" or "<" of a source makes a page xmllint reads.
TEST_F(DocGenDriver, PagesThatAreNotWellFormedAreRefused)
{
    QFile source(work.filePath(QStringLiteral("plain.dg")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("\\split plain\n\\title Plain\nR&D says a<b and c>d.\n");
    source.close();
    const QList<GeneratedFile> plain = generate(1, QStringLiteral("plain.dg"));
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_TRUE(write(plain).isEmpty());
    const auto lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), work.filePath(QStringLiteral("plain.htm"))});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();

    const QList<GeneratedFile> files = {
        {QStringLiteral("bad.htm"), QStringLiteral("Bad"), QStringLiteral("<html><body><p>open</body></html>")},
        {QStringLiteral("amp.htm"), QStringLiteral("Amp"), QStringLiteral("<html><body>a & b</body></html>")},
        {QStringLiteral("good.htm"), QStringLiteral("Good"), QStringLiteral("<html><body><p>a &mdash; b</p></body></html>")},
        {QStringLiteral("bad.xml"), QString(), QStringLiteral("<content url=\"a.htm\">")},
        {QStringLiteral("good.xml"), QString(), QStringLiteral("<content url=\"a.htm\"/>\n<content url=\"b.htm\"/>")},
    };
    const QStringList refused = write(files);
    ASSERT_EQ(refused.size(), 3) << refused.join(QLatin1Char('\n')).toStdString();
    for (int i : {0, 1, 2}) {
        const QString name = QStringList{QStringLiteral("bad.htm"), QStringLiteral("amp.htm"), QStringLiteral("bad.xml")}[i];
        EXPECT_TRUE(refused[i].startsWith(QStringLiteral("'%1' not written: not well-formed XML at line 1").arg(name)))
            << refused[i].toStdString();
        EXPECT_FALSE(QFile::exists(work.filePath(name))) << name.toStdString();
        // xmllint, given what would have been written, agrees.
        const QString content = files[i == 2 ? 3 : i].content;
        const QByteArray bytes = i == 2 ? "<r>" + content.toUtf8() + "</r>" : content.toUtf8();
        EXPECT_NE(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, bytes).exitCode, 0)
            << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("good.htm"))));
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("good.xml"))));
}

} // namespace
