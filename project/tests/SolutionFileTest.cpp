// Solution files: byte-exact round trips (checked with xmllint and Python's ElementTree), the
// load errors, imports, upgrades, templated projects, and saving safely.
#include "ProjectTreeSupport.h"

#include "foundation/MacroSystem.h"
#include "project/ProjectTemplates.h"
#include "project/SolutionFile.h"
#include "project/tests/KilledSaveSupport.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Copies the fixture folder into a temporary directory.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(source, target)) << qPrintable(target);
    }
}

class SolutionFiles : public dravo::test::ProjectFixture
{
protected:
    SolutionFiles()
    {
        copyTree(dravo::test::dataPath(QStringLiteral("solutions")), dir.path());
        macros.setGlobalMacro(QStringLiteral("LibDir"), dir.filePath(QStringLiteral("sub")));
        savedMacros = macroSystem;
        macroSystem = &macros;
    }
    ~SolutionFiles() override
    {
        ProjectTemplates::setProjectTemplatesFileHook(nullptr);
        macroSystem = savedMacros;
    }

    // The first solution below the root.
    ProjectElement *importedSolution() const
    {
        for (ProjectElement *c = root()->firstChild(); c; c = c->nextSibling())
            if (c->isSolution())
                return c;
        return nullptr;
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    void write(const QString &relative, const QByteArray &bytes) { dravo::test::writeFile(path(relative), bytes); }
    SolutionLoadError loadError(const QString &file, ProjectFileNotFoundErrorHandler *handler = nullptr,
                                TemplateNotFoundErrorHandler *templates = nullptr)
    {
        try {
            system->loadSolution(path(file), handler, templates);
        } catch (const SolutionLoadError &e) {
            EXPECT_FALSE(system->haveSolution());
            return e;
        }
        ADD_FAILURE() << "loaded " << qPrintable(file);
        return {};
    }

    QTemporaryDir dir;
    MacroSystem macros;
    MacroSystem *savedMacros = nullptr;
};

const QByteArray header = "<!DOCTYPE DravoOmbrel_Project_File>\n";

TEST_F(SolutionFiles, LoadAndSaveAreByteExact)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    const QByteArray mainBefore = dravo::test::readFile(path("main.wzp"));
    const QByteArray libBefore = dravo::test::readFile(path("sub/lib.wzp"));
    system->loadSolution(path("main.wzp"));
    ASSERT_TRUE(system->haveSolution());
    EXPECT_FALSE(system->modified());
    EXPECT_EQ(system->solutions.size(), 2);
    // The dynamic folder found the file on disk that the file does not list; it is not written.
    ProjectElement *gen = named(QStringLiteral("gen"));
    EXPECT_TRUE(system->findFile(gen, QStringLiteral("gen/plain.c")) || system->findFile(gen, QStringLiteral("plain.c")))
        << qPrintable(dravo::test::childNames(gen).join(QLatin1Char(',')));

    // Written elsewhere, both files come out as they went in.
    ProjectElement *lib = nullptr;
    for (ProjectElement *s : std::as_const(system->solutions))
        if (s != root())
            lib = s;
    ASSERT_TRUE(lib && lib->imported());
    QDir().mkpath(path("out"));
    ASSERT_TRUE(system->saveProjectFile(root(), path("out/main.wzp")));
    ASSERT_TRUE(system->saveProjectFile(lib, path("out/lib.wzp")));
    EXPECT_EQ(dravo::test::readFile(path("out/main.wzp")), mainBefore);
    EXPECT_EQ(dravo::test::readFile(path("out/lib.wzp")), libBefore);
    EXPECT_EQ(root()->path().osPathQString(), path("main.wzp")); // the own path stays
    for (const char *f : {"out/main.wzp", "out/lib.wzp"}) {
        const auto lint = dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path(f)});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    }
    // Nothing changed, so saving writes nothing.
    const QDateTime before = QFileInfo(path("main.wzp")).lastModified();
    system->save();
    EXPECT_EQ(QFileInfo(path("main.wzp")).lastModified(), before);
    EXPECT_FALSE(system->modifiedOnDisk());
}

// A process whose address space is bounded (ulimit -v, a container's limit) loads a small
// solution: the read takes memory after the file's size, not after the largest file allowed.
TEST_F(SolutionFiles, ASmallSolutionLoadsWithinABoundedAddressSpace)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What the process maps now, and 96 MiB more: far less than the largest solution file.
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0)
            ::_exit(4);
        const rlim_t bound = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(96) << 20);
        const struct rlimit limit = {bound, bound};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(5);
        int status = 2;
        try {
            system->loadSolution(path("main.wzp"));
            status = system->haveSolution() && system->solutions.size() == 2 ? 0 : 1;
        } catch (...) {
            status = 3;
        }
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "0 loaded, 1 loaded wrongly, 3 the load failed (out of memory)";
}

TEST_F(SolutionFiles, AttributesAreWrittenInNameOrderWithTargetAdded)
{
    DRAVO_REQUIRE_TOOL("python3");
    write("unsorted.wzp", header +
          "<solution version=\"2\" Name=\"U\" zeta=\"1\" Alpha=\"2\">\n"
          "  <project b=\"1\" Name=\"\" a=\"2\"><configuration Name=\"Common\" z=\"\" A=\"x\"/></project>\n"
          "</solution>\n");
    system->loadSolution(path("unsorted.wzp"));
    // Every element changes (the solution gets its target, the project loses its empty name,
    // the configuration gets a property): each start tag is written anew, in its place.
    named(QStringLiteral("Common"))->setAttribute(QStringLiteral("B"), QStringLiteral("1"));
    ASSERT_TRUE(system->saveProjectFile(root(), path("sorted.wzp")));
    const QByteArray written = dravo::test::readFile(path("sorted.wzp"));
    EXPECT_EQ(written, header +
              "<solution Alpha=\"2\" Name=\"U\" target=\"8\" version=\"2\" zeta=\"1\">\n"
              "  <project a=\"2\" b=\"1\"><configuration A=\"x\" B=\"1\" Name=\"Common\" z=\"\"/></project>\n"
              "</solution>\n");
    // ElementTree keeps attribute order: the same elements with the same attributes, sorted.
    const char *script =
        "import sys, xml.etree.ElementTree as ET\n"
        "a = ET.parse(sys.argv[1]).getroot(); b = ET.parse(sys.argv[2]).getroot()\n"
        "def walk(x): return [(e.tag, list(e.attrib.items())) for e in x.iter()]\n"
        "wa, wb = walk(a), walk(b)\n"
        "assert [t for t, _ in wa] == [t for t, _ in wb], 'elements differ'\n"
        "for (t, x), (_, y) in zip(wa, wb):\n"
        "    want = sorted(x, key=lambda kv: [ord(c) for c in kv[0]])\n"
        "    if t == 'project': want = [kv for kv in want if kv != ('Name', '')]\n"
        "    if t == 'solution': want = sorted(want + [('target', '8')])\n"
        "    if t == 'configuration': want = sorted(want + [('B', '1')])\n"
        "    assert y == want, (t, y, want)\n"
        "print('ok')\n";
    const auto r = dravo::test::runTool(QStringLiteral("python3"),
                                        {QStringLiteral("-c"), QString::fromLatin1(script), path("unsorted.wzp"), path("sorted.wzp")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out.trimmed(), "ok");
}

TEST_F(SolutionFiles, CharactersBeyondLatin1SurviveASave)
{
    system->loadSolution(path("sub/lib.wzp"));
    ProjectElement *project = named(QStringLiteral("Lib"));
    project->setAttribute(QStringLiteral("note"), QString::fromUtf8("Zürich — 東京 \U0001F600"));
    ASSERT_TRUE(system->saveProjectFile(root(), path("wide.wzp")));
    const QByteArray written = dravo::test::readFile(path("wide.wzp"));
    EXPECT_TRUE(written.contains("note=\"Z&#x00FC;rich &#x2014; &#x6771;&#x4EAC; &#x1F600;\"")) << written.constData();
    for (char c : written)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    system->loadSolution(path("wide.wzp"));
    EXPECT_EQ(named(QStringLiteral("Lib"))->attribute(QStringLiteral("note")), QString::fromUtf8("Zürich — 東京 \U0001F600"));

    // Raw bytes are Latin-1, also where they happen to form UTF-8; references carry the rest.
    // What is read saves and reads back the same, and xmllint reads the saved file so too.
    struct Case {
        const char *name;
        QByteArray value; // the attribute's bytes as written in the file
        QString text;
    };
    const Case cases[] = {
        {"a Latin-1 byte", "caf\xe9.c", QString::fromUtf8("café.c")},
        {"Latin-1 bytes that form UTF-8", "\xc3\xa9t\xc3\xa9.c", QString::fromUtf8("Ã©tÃ©.c")},
        {"raw bytes beside references", "\xc3\xa9&#xE9;&#x6771;\xff.c", QString::fromUtf8("Ã©é東ÿ.c")},
    };
    DRAVO_REQUIRE_TOOL("xmllint");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("latin1.wzp", header + "<!-- caf\xe9 -->\n<solution Name=\"S\" version=\"2\"><file file_name=\"" + c.value
                                + "\"/></solution>\n");
        system->loadSolution(path("latin1.wzp"));
        EXPECT_EQ(root()->firstChild()->getFileName(), c.text);
        ASSERT_TRUE(system->saveProjectFile(root(), path("latin1-saved.wzp")));
        system->loadSolution(path("latin1-saved.wzp"));
        EXPECT_EQ(root()->firstChild()->getFileName(), c.text);
        const auto lint = dravo::test::runTool(QStringLiteral("xmllint"),
                                               {QStringLiteral("--xpath"), QStringLiteral("string(//file/@file_name)"),
                                                path("latin1-saved.wzp")});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
        QByteArray read = lint.out;
        if (read.endsWith('\n'))
            read.chop(1);
        EXPECT_EQ(QString::fromUtf8(read), c.text);
    }
    write("quoted.wzp", header + "<solution Name='S' version='2'><file file_name='\xc3\xa9\"'/></solution>\n");
    system->loadSolution(path("quoted.wzp"));
    EXPECT_EQ(root()->firstChild()->getFileName(), QString::fromUtf8("Ã©\""));
}

struct Declining : ProjectFileNotFoundErrorHandler
{
    bool retry(const QString &) override { return false; }
};

struct Providing : ProjectFileNotFoundErrorHandler
{
    QByteArray content;
    QStringList asked;
    bool retry(const QString &path) override
    {
        asked.append(path);
        dravo::test::writeFile(path, content);
        return true;
    }
};

struct NamingTemplate : TemplateNotFoundErrorHandler
{
    QString name;
    bool retry(ProjectTemplates *, const QString &, QString &templateName) override
    {
        templateName = name;
        return !name.isEmpty();
    }
};

TEST_F(SolutionFiles, EveryLoadErrorSaysWhatWentWrong)
{
    write("self.wzp", header + "<solution Name=\"Self\" version=\"2\"><import file_name=\"self.wzp\"/></solution>\n");
    write("a.wzp", header + "<solution Name=\"A\" version=\"2\"><import file_name=\"b.wzp\"/></solution>\n");
    write("b.wzp", header + "<solution Name=\"B\" version=\"2\"><import file_name=\"$(LibDir)/../a.wzp\"/></solution>\n");
    write("syntax.wzp", header + "<solution Name=\"X\">\n  <project>\n</solution>\n");
    write("doctype.wzp", "<!DOCTYPE Board_Memory_Definition_File>\n<solution/>\n");
    write("nodoctype.wzp", "<solution/>\n");
    write("inner.wzp", header + "<solution Name=\"I\" version=\"2\"><import file_name=\"missing.wzp\"/></solution>\n");
    write("templated.wzp", header + "<solution Name=\"T\" version=\"2\"><project Name=\"P\" template_name=\"\"/></solution>\n");
    write("unknown.wzp", header + "<solution Name=\"T\" version=\"2\"><project Name=\"P\" template_name=\"Nope\"/></solution>\n");
    QDir().mkpath(path("adir.wzp"));
    Declining declining;
    const struct
    {
        const char *file;
        ProjectFileNotFoundErrorHandler *handler;
        QString subject;
        QString message;
    } cases[] = {
        {"missing.wzp", nullptr, path("missing.wzp"), " does not exist"},
        {"missing.wzp", &declining, path("missing.wzp"), " does not exist"},
        {"adir.wzp", nullptr, path("adir.wzp"), " cannot access"},
        {"self.wzp", nullptr, path("self.wzp"), " solution already loaded"},
        {"a.wzp", nullptr, path("a.wzp"), " solution already loaded"},
        {"doctype.wzp", nullptr, path("doctype.wzp"), " not a solution file"},
        {"nodoctype.wzp", nullptr, path("nodoctype.wzp"), " not a solution file"},
        {"inner.wzp", nullptr, path("missing.wzp"), " does not exist; " + path("inner.wzp") + " imports it on line 2"},
        {"templated.wzp", nullptr, "no template for project ", "P"},
        {"unknown.wzp", nullptr, "Nope", " project template not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const SolutionLoadError e = loadError(QString::fromLatin1(c.file), c.handler);
        EXPECT_EQ(e.subject, c.subject);
        EXPECT_EQ(e.message, c.message);
        EXPECT_FALSE(e.hasPosition);
    }
    const SolutionLoadError syntax = loadError(QStringLiteral("syntax.wzp"));
    EXPECT_EQ(syntax.subject, path("syntax.wzp"));
    EXPECT_TRUE(syntax.hasPosition);
    EXPECT_EQ(syntax.message, QStringLiteral("tagName mismatch: expected </project>, found </solution>"));
    EXPECT_EQ(syntax.line, 4);
    EXPECT_EQ(syntax.column, 2);

    // Files cut short, padded or gone on past their root: the reason with file, line and column.
    const QByteArray good = header + "<solution Name=\"S\" version=\"2\">\n  <project Name=\"P\"/>\n</solution>\n";
    const struct
    {
        const char *file;
        QByteArray bytes;
        const char *located; // after the path
    } damaged[] = {
        {"cut.wzp", good.left(good.indexOf("</solution>")), ":3:21: premature end of document: <solution> is not closed"},
        {"zeros.wzp", good + QByteArray(4096, '\0'), ":5:1: a zero byte at offset 102"},
        {"text.wzp", good + "trailing\n", ":5:1: junk after the root element"},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.file);
        dravo::test::writeFile(path(c.file), c.bytes);
        const SolutionLoadError e = loadError(QString::fromLatin1(c.file));
        EXPECT_TRUE(e.hasPosition);
        EXPECT_EQ(e.located(), path(c.file) + QString::fromLatin1(c.located));
    }

    // A handler that provides the file lets the load go on.
    Providing providing;
    providing.content = header + "<solution Name=\"Late\" version=\"2\"/>\n";
    system->loadSolution(path("late.wzp"), &providing);
    EXPECT_EQ(providing.asked, QStringList({path("late.wzp")}));
    EXPECT_EQ(root()->getName(), QStringLiteral("Late"));
    // Two sibling imports of one file both load.
    write("twice.wzp", header + "<solution Name=\"Twice\" version=\"2\"><import file_name=\"sub/lib.wzp\"/>"
                                "<import file_name=\"sub/lib.wzp\"/></solution>\n");
    system->loadSolution(path("twice.wzp"));
    EXPECT_EQ(dravo::test::childNames(root()).size(), 2);
    // Only a project is made again from its template: a template may set any property, and a
    // configuration's or folder's "template_name" is kept as it is.
    write("property.wzp", header + "<solution Name=\"Prop\" version=\"2\"><project Name=\"P\">"
                                   "<configuration Name=\"Common\" template_name=\"Nope\"/>"
                                   "<folder Name=\"F\" template_name=\"Nope\"/></project></solution>\n");
    system->loadSolution(path("property.wzp"));
    const ProjectElement *project = root()->firstChild();
    ASSERT_TRUE(project && project->firstChild());
    int kept = 0;
    for (const ProjectElement *e = project->firstChild(); e; e = e->nextSibling())
        kept += e->attribute(QStringLiteral("template_name")) == QLatin1String("Nope");
    EXPECT_EQ(kept, 2);
}

// A missing solution file is named with the file and line whose <import> asks for it, however
// deep the import; the handler is asked for it where it is looked for, and once it is there the
// load goes on. The file a load cannot find stays named on the error for a caller to get it.
TEST_F(SolutionFiles, AMissingImportIsNamedWithTheLineThatImportsIt)
{
    write("top.wzp", header + "<solution Name=\"Top\" version=\"2\">\n"
                              "  <project Name=\"P\"/>\n"
                              "  <import file_name=\"mid/mid.wzp\"/>\n"
                              "</solution>\n");
    write("mid/mid.wzp", header + "<solution Name=\"Mid\" version=\"2\">\n\n"
                                  "  <import file_name=\"$(LibDir)/../leaf/../leaf/leaf.wzp\"/>\n"
                                  "  <import file_name=\"other.wzp\"/>\n"
                                  "</solution>\n");
    const QString leaf = path("sub") + "/../leaf/../leaf/leaf.wzp";
    const QString other = path("mid/other.wzp");
    Declining declining;
    const struct
    {
        const char *name;
        ProjectFileNotFoundErrorHandler *handler;
        const char *load;
        QString missing, importedBy;
        int line;
    } cases[] = {
        {"the first missing, two imports deep", nullptr, "top.wzp", leaf, path("mid/mid.wzp"), 4},
        {"declined by the handler", &declining, "top.wzp", leaf, path("mid/mid.wzp"), 4},
        {"one import deep", nullptr, "mid/mid.wzp", leaf, path("mid/mid.wzp"), 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SolutionLoadError e = loadError(QString::fromLatin1(c.load), c.handler);
        EXPECT_EQ(e.missingFile, c.missing);
        EXPECT_EQ(e.importedBy, c.importedBy);
        EXPECT_EQ(e.importLine, c.line);
        EXPECT_FALSE(e.hasPosition);
        EXPECT_EQ(e.text(), c.missing + " does not exist; " + c.importedBy + " imports it on line " + QString::number(c.line));
    }
    // The solution's own file is named alone.
    const SolutionLoadError own = loadError(QStringLiteral("nothing.wzp"));
    EXPECT_EQ(own.missingFile, path("nothing.wzp"));
    EXPECT_TRUE(own.importedBy.isEmpty());
    EXPECT_EQ(own.text(), path("nothing.wzp") + " does not exist");

    // Provided one after the other, as a retry that gets each file and loads again would: the
    // next missing file is the next error, and then the whole solution loads.
    write("leaf/leaf.wzp", header + "<solution Name=\"Leaf\" version=\"2\"><project Name=\"L\"/></solution>\n");
    const SolutionLoadError next = loadError(QStringLiteral("top.wzp"));
    EXPECT_EQ(next.missingFile, other);
    EXPECT_EQ(next.importLine, 5);
    Providing providing;
    providing.content = header + "<solution Name=\"Other\" version=\"2\"><project Name=\"O\"/></solution>\n";
    system->loadSolution(path("top.wzp"), &providing);
    EXPECT_EQ(providing.asked, QStringList({other}));
    ASSERT_TRUE(system->haveSolution());
    EXPECT_TRUE(system->solutions.contains(QStringLiteral("Mid,Leaf")) && system->solutions.contains(QStringLiteral("Mid,Other")))
        << qPrintable(QStringList(system->solutions.keys()).join(QLatin1Char(' ')));
    EXPECT_TRUE(named(QStringLiteral("L")) && named(QStringLiteral("O")) && named(QStringLiteral("P")));
}

// Elements nest at most maxSolutionNesting levels, counted across imports; deeper nesting is
// a load error at the line of the first element too deep (no reader or walker recursing over
// the tree runs out of stack).
TEST_F(SolutionFiles, NestingDeeperThanTheLimitIsALoadError)
{
    const auto nested = [](int folders, const QByteArray &inner = QByteArray()) {
        QByteArray text = "<solution Name=\"Deep\" version=\"2\">\n<project Name=\"P\">\n";
        for (int i = 0; i < folders; ++i)
            text += "<folder Name=\"f" + QByteArray::number(i) + "\">";
        text += inner;
        for (int i = 0; i < folders; ++i)
            text += "</folder>";
        return text + "\n</project></solution>\n";
    };
    // The solution and the project make two levels.
    write("limit.wzp", header + nested(maxSolutionNesting - 2));
    write("over.wzp", header + nested(maxSolutionNesting - 1));
    write("huge.wzp", header + nested(60000));
    write("inner.wzp", header + nested(100));
    write("outer.wzp", header + nested(maxSolutionNesting - 102, "<import file_name=\"inner.wzp\"/>"));
    const QString tooDeep = QStringLiteral("elements nest more than %1 levels deep").arg(maxSolutionNesting);
    const struct
    {
        const char *file;
        const char *where; // the file named, with its line
        int line;
    } cases[] = {
        {"over.wzp", "over.wzp", 4},
        {"huge.wzp", "huge.wzp", 4},
        {"outer.wzp", "inner.wzp", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const SolutionLoadError e = loadError(QString::fromLatin1(c.file));
        EXPECT_EQ(e.subject, path(QString::fromLatin1(c.where)));
        EXPECT_EQ(e.message, tooDeep);
        EXPECT_TRUE(e.hasPosition);
        EXPECT_EQ(e.line, c.line);
    }
    system->loadSolution(path("limit.wzp"));
    int depth = 0;
    for (const ProjectElement *e = named(QStringLiteral("f%1").arg(maxSolutionNesting - 3)); e; e = e->parent())
        if (e->isSolution() || e->isProject() || e->isFolder())
            ++depth;
    EXPECT_EQ(depth, maxSolutionNesting);
    ASSERT_TRUE(system->saveProjectFile(system->solutionElement(), path("limit-again.wzp")));
    system->loadSolution(path("limit-again.wzp"));
    EXPECT_TRUE(system->haveSolution());
}

// A file name no path can have (PATH_MAX bytes or more) is refused at load with its element and
// line; the longest a path may be loads.
TEST_F(SolutionFiles, AFileNameOverTheSystemLimitIsALoadError)
{
    const auto solution = [](const QByteArray &name, const char *tag) {
        return "<solution Name=\"Long\" version=\"2\">\n<project Name=\"P\">\n<" + QByteArray(tag)
            + " file_name=\"" + name + "\"/>\n</project></solution>\n";
    };
    write("longest.wzp", header + solution(QByteArray(PATH_MAX - 1, 'n'), "file"));
    write("file.wzp", header + solution(QByteArray(PATH_MAX, 'n'), "file"));
    write("huge.wzp", header + solution(QByteArray(8 << 20, 'n'), "file"));
    write("import.wzp", header + solution(QByteArray(PATH_MAX + 10, 'n'), "import"));
    for (const char *tag : {"file", "huge", "import"}) {
        SCOPED_TRACE(tag);
        const SolutionLoadError e = loadError(QString::fromLatin1(tag) + ".wzp");
        EXPECT_EQ(e.subject, path(QString::fromLatin1(tag) + ".wzp"));
        EXPECT_EQ(e.message, QStringLiteral("the file_name of a <%1> element is longer than %2 bytes")
                                 .arg(QLatin1String(std::strcmp(tag, "import") == 0 ? "import" : "file"))
                                 .arg(PATH_MAX - 1));
        EXPECT_TRUE(e.hasPosition);
        EXPECT_EQ(e.line, 4);
    }
    system->loadSolution(path("longest.wzp"));
    EXPECT_TRUE(system->haveSolution());
}

TEST_F(SolutionFiles, TemplatedProjectsAreBuiltFromTheTemplatesFile)
{
    write("templates.xml", "<projects><project template_name=\"Exe\" type=\"Executable\">"
                           "<folder name=\"Source Files\" filter=\"c\"><file name=\"main.c\"/></folder>"
                           "</project></projects>");
    const QString templates = path("templates.xml");
    ProjectTemplates::setProjectTemplatesFileHook([templates] { return templates; });
    write("t.wzp", header + "<solution Name=\"T\" version=\"2\"><project Name=\"A\" template_name=\"Exe\"/>"
                            "<project Name=\"B\" template_name=\"\"/></solution>\n");
    NamingTemplate naming;
    naming.name = QStringLiteral("Exe");
    system->loadSolution(path("t.wzp"), nullptr, &naming);
    EXPECT_FALSE(system->modified());
    for (const char *p : {"A", "B"}) {
        ProjectElement *project = named(QString::fromLatin1(p));
        EXPECT_FALSE(project->hasAttribute(QStringLiteral("template_name")));
        EXPECT_EQ(dravo::test::childNames(project), QStringList({"[Common]", "Source Files"})) << p;
    }
    ASSERT_TRUE(system->saveProjectFile(root(), path("t2.wzp")));
    EXPECT_FALSE(dravo::test::readFile(path("t2.wzp")).contains("template_name"));
}

// A project system that counts its upgrades.
class UpgradingSystem : public ProjectSystem
{
public:
    int munged = 0;
    void munge(ProjectElement *) override { ++munged; }
};

TEST_F(SolutionFiles, OldFilesAreUpgradedWithoutCountingAsChanges)
{
    UpgradingSystem upgrading;
    for (const char *version : {"", " version=\"1\"", " version=\"2\""}) {
        SCOPED_TRACE(version);
        write("old.wzp", header + "<solution Name=\"Old\"" + version + "><project Name=\"P\"/></solution>\n");
        upgrading.munged = 0;
        upgrading.loadSolution(path("old.wzp"));
        EXPECT_EQ(upgrading.munged, std::strcmp(version, " version=\"2\"") == 0 ? 0 : 1);
        EXPECT_EQ(upgrading.solutionElement()->attribute(QStringLiteral("version")), QStringLiteral("2"));
        EXPECT_FALSE(upgrading.modified());
    }
    upgrading.closeSolution();
}

TEST_F(SolutionFiles, SavingWritesOnlyChangedFilesAndKeepsImportsAndMacros)
{
    write("m.wzp", header + "<solution Name=\"M\" version=\"2\" target=\"5\"><import file_name=\"$(LibDir)/lib.wzp\"/></solution>\n");
    system->loadSolution(path("m.wzp"));
    ProjectElement *lib = importedSolution();
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->path().osPathQString(), path("sub/lib.wzp"));
    EXPECT_EQ(lib->getFileName(), QStringLiteral("$(LibDir)/lib.wzp"));

    QStringList saved;
    QObject::connect(system.get(), &ProjectSystem::fileSaved, system.get(),
                     [&](const Path &p) { saved.append(p.osPathQString()); });
    lib->firstChild()->setAttribute(QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_TRUE(system->modified());
    system->save();
    EXPECT_EQ(saved, QStringList({path("sub/lib.wzp")}));
    EXPECT_FALSE(system->modified());
    EXPECT_TRUE(dravo::test::readFile(path("sub/lib.wzp")).contains("<project Name=\"Lib\" x=\"1\">"));

    root()->setAttribute(QStringLiteral("y"), QStringLiteral("2"));
    saved.clear();
    system->save();
    EXPECT_EQ(saved, QStringList({path("m.wzp")}));
    // A file that imports another is written afresh, its import as the writer writes it.
    EXPECT_EQ(dravo::test::readFile(path("m.wzp")),
              header + "<solution Name=\"M\" target=\"5\" version=\"2\" y=\"2\">\n"
                       "  <import file_name=\"$(LibDir)/lib.wzp\"/>\n</solution>\n");
}

struct Retrying : ProjectFileSaveErrorHandler
{
    std::function<bool(ProjectElement *)> action;
    int asked = 0;
    bool retry(ProjectElement *s) override
    {
        ++asked;
        return action(s);
    }
};

TEST_F(SolutionFiles, AFailedWriteLeavesTheSolutionModified)
{
    write("m.wzp", header + "<solution Name=\"M\" version=\"2\"><import file_name=\"sub/lib.wzp\"/></solution>\n");
    system->loadSolution(path("m.wzp"));
    ProjectElement *lib = importedSolution();
    ASSERT_TRUE(lib);
    lib->setModified(true);
    // The imported file's place is taken by a directory: it cannot be written.
    ASSERT_TRUE(QFile::remove(path("sub/lib.wzp")));
    QDir().mkpath(path("sub/lib.wzp"));
    EXPECT_FALSE(system->saveProjectFile(lib));
    EXPECT_TRUE(lib->modified());
    EXPECT_TRUE(lib->imported());
    EXPECT_EQ(lib->getFileName(), QStringLiteral("sub/lib.wzp"));

    Retrying handler;
    handler.action = [&](ProjectElement *) { return false; };
    try {
        system->save(&handler);
        ADD_FAILURE() << "saved";
    } catch (const SolutionSaveError &e) {
        EXPECT_EQ(e.solution, lib);
    }
    EXPECT_EQ(handler.asked, 1);
    // A handler that clears the way gets the file written on the retry.
    handler.action = [&](ProjectElement *) { return QDir(path("sub/lib.wzp")).removeRecursively(); };
    system->save(&handler);
    EXPECT_FALSE(lib->modified());
    EXPECT_TRUE(dravo::test::readFile(path("sub/lib.wzp")).startsWith(header));
}

TEST_F(SolutionFiles, SavingKeepsTheFileModeAndNeverLeavesAPartialFile)
{
    system->loadSolution(path("sub/lib.wzp"));
    const QFileDevice::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path("sub/lib.wzp"), mode));
    root()->setAttribute(QStringLiteral("z"), QStringLiteral("1"));
    ASSERT_TRUE(system->saveProjectFile(root()));
    const QFileDevice::Permissions ugo(0x7077); // owner, group and other bits
    EXPECT_EQ(QFile::permissions(path("sub/lib.wzp")) & ugo, mode);

    // A child process saving a solution is killed by the fault shim as it makes the
    // first, a middle and the last call of each step (open, write, fsync, close, rename) of its
    // second save: the file is the first save's, byte for byte; killed at the first open of its
    // third save, it is the second's.
    const QString big = path("big.wzp");
    QByteArray content = header + "<solution Name=\"Big\" version=\"2\">\n  <project Name=\"P\">\n";
    for (int i = 0; i < 3000; ++i)
        content += "    <file file_name=\"src/file" + QByteArray::number(i) + ".c\"/>\n";
    content += "  </project>\n</solution>\n";
    const auto child = [&](int rounds) {
        dravo::test::SavingProgram saving;
        saving.program = QCoreApplication::applicationFilePath();
        saving.environment.insert(QStringLiteral("DRAVO_SOLUTION_SAVE_CHILD"), big);
        saving.environment.insert(QStringLiteral("DRAVO_SOLUTION_SAVE_ROUNDS"), QString::number(rounds));
        saving.match = QStringLiteral("big.wzp");
        return saving;
    };
    // The solution as it was before the child, and nothing a killed save left beside it.
    const auto reset = [&] {
        QDir d(dir.path());
        for (const QString &left : d.entryList({QStringLiteral("*big.wzp*")}, QDir::Files | QDir::Hidden))
            QFile::remove(d.filePath(left));
        dravo::test::writeFile(big, content);
    };
    QByteArray afterOne, afterTwo;
    long opensOfTwo = 0;
    QString why;
    for (const QString &step : dravo::test::saveSteps()) {
        SCOPED_TRACE(step.toStdString());
        reset();
        const long one = dravo::test::callsOfStep(child(1), step);
        afterOne = dravo::test::readFile(big);
        reset();
        const long two = dravo::test::callsOfStep(child(2), step);
        afterTwo = dravo::test::readFile(big);
        ASSERT_GT(one, 0);
        ASSERT_GT(two, one);
        ASSERT_TRUE(afterOne.contains("round=\"0\"") && afterTwo.contains("round=\"1\""));
        if (step == QLatin1String("open"))
            opensOfTwo = two;
        for (const long at : std::set<long>{one + 1, (one + 1 + two) / 2, two}) {
            reset();
            ASSERT_TRUE(dravo::test::killAtStep(child(3), step, at, &why)) << why.toStdString();
            const QByteArray now = dravo::test::readFile(big);
            EXPECT_TRUE(now == afterOne) << "killed at call " << at << " of " << one << " + " << two - one << ": "
                                         << now.size() << " bytes";
        }
    }
    reset();
    ASSERT_TRUE(dravo::test::killAtStep(child(3), QStringLiteral("open"), opensOfTwo + 1, &why)) << why.toStdString();
    EXPECT_TRUE(dravo::test::readFile(big) == afterTwo);
}

TEST_F(SolutionFiles, ImportingAddsASolutionOnceAndTellsChangesOnDisk)
{
    write("m.wzp", header + "<solution Name=\"M\" version=\"2\"/>\n");
    system->loadSolution(path("m.wzp"));
    ProjectElement *lib = system->importSolution(root(), path("sub/lib.wzp"), nullptr);
    ASSERT_TRUE(lib);
    EXPECT_TRUE(lib->imported());
    EXPECT_EQ(lib->getFileName(), QStringLiteral("sub/lib.wzp"));
    EXPECT_EQ(lib->parent(), root());
    EXPECT_TRUE(root()->modified());
    EXPECT_FALSE(lib->modified());
    EXPECT_EQ(system->solutions.size(), 2);
    // Neither the solution itself nor a file that imports it can be imported.
    for (const QString &file : {path("m.wzp"), path("sub/lib.wzp")}) {
        try {
            system->importSolution(file.endsWith(QLatin1String("lib.wzp")) ? lib : root(), file, nullptr);
            ADD_FAILURE() << qPrintable(file);
        } catch (const SolutionLoadError &e) {
            EXPECT_EQ(e.text(), file + QStringLiteral(" solution already loaded"));
        }
    }
    system->save();
    EXPECT_EQ(dravo::test::readFile(path("m.wzp")),
              header + "<solution Name=\"M\" target=\"8\" version=\"2\">\n  <import file_name=\"sub/lib.wzp\"/>\n</solution>\n");

    EXPECT_FALSE(system->modifiedOnDisk());
    QFile file(path("sub/lib.wzp"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_TRUE(system->modifiedOnDisk());
    system->updateLoadDateTime();
    EXPECT_FALSE(system->modifiedOnDisk());
}

// The child of the test above, run as this program with DRAVO_SOLUTION_SAVE_CHILD naming the
// solution: before any test, it loads the solution and saves it DRAVO_SOLUTION_SAVE_ROUNDS
// times (until it is killed when that is not set), each save with a round number of its own.
const bool saveChild = [] {
    const QString file = QString::fromLocal8Bit(qgetenv("DRAVO_SOLUTION_SAVE_CHILD"));
    if (file.isEmpty())
        return false;
    const int rounds = qEnvironmentVariableIntValue("DRAVO_SOLUTION_SAVE_ROUNDS");
    ProjectSystem system;
    system.loadSolution(file);
    for (int i = 0; rounds <= 0 || i < rounds; ++i) {
        system.solutionElement()->setAttribute(QStringLiteral("round"), QString::number(i));
        if (!system.saveProjectFile(system.solutionElement()))
            std::_Exit(1);
    }
    std::_Exit(0);
}();

} // namespace
