// Saving a solution keeps the file as it was where the model did not change it: an edit and its
// undo give back the file byte for byte (the bundled examples and a hand-written file with
// comments, odd indentation, attribute order and elements this model does not know), and an
// edit keeps every comment. Python's ElementTree, reading the saved file on its own, must see
// exactly the tree the model holds; xmllint must read it.
#include "ProjectTreeSupport.h"

#include "project/SolutionFile.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

// The edits depend on this content. The first project must have a Common configuration with a
// project_type and at least one file somewhere below it, and Lib must stay the last child, written
// as a start and end tag with nothing between. The expected texts in the second test also quote
// several of these lines, so a change of spacing here has to be repeated there.
const QByteArray handWritten =
    "<!DOCTYPE DravoOmbrel_Project_File>\n"
    "<!-- A solution written by hand: comments between elements, tabs, attributes out of\n"
    "     order, a start tag over three lines and an element of a later release. -->\n"
    "<solution   version=\"2\" Name=\"Hand\" target=\"8\" >\n"
    "\t<!-- tabs here -->\n"
    "\t<configuration Name=\"Debug\"  c_preprocessor_definitions=\"DEBUG\"/>\n"
    "\n"
    "   <project Name=\"App\">   <!-- a comment after the tag -->\n"
    "      <configuration\n"
    "          project_type=\"Executable\"\n"
    "          Name=\"Common\" quote='a &quot;b&quot; &amp; &lt;c&gt;'/>\n"
    "      <folder Name=\"Source Files\" filter=\"c;h\">\n"
    "        <!-- the sources -->\n"
    "        <file file_name=\"main.c\"/>\n"
    "        <file file_name=\"util.c\"><configuration Name=\"Debug\" build_exclude_from_build=\"Yes\"/></file>\n"
    "      </folder>\n"
    "      <future_element keep=\"me\"><inner/></future_element>\n"
    "      <file file_name='single.c' />\n"
    "   </project>\n"
    "   <project Name=\"Lib\"></project>\n"
    "</solution>\n"
    "<!-- after the end -->\n";

// Works on its own copy, so handWritten stays as it is. The text must have bare line feeds: one
// that already ended its lines with CR LF would come out with two carriage returns.
QByteArray withCrLf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Looks at direct children only, in document order, and gives null when none matches. Most callers
// use the result unchecked, so their input has to contain a match.
ProjectElement *child(ProjectElement *parent, const std::function<bool(ProjectElement *)> &which)
{
    for (ProjectElement *c = parent->firstChild(); c; c = c->nextSibling())
        if (which(c))
            return c;
    return nullptr;
}

// Elements before the project are passed over: in the hand-written file a Debug configuration
// comes first, and the result is App.
ProjectElement *firstProject(ProjectElement *solution)
{
    return child(solution, [](ProjectElement *c) { return c->isProject(); });
}

// Only a configuration directly under the project counts; one inside a file or folder is not
// found.
ProjectElement *commonOf(ProjectElement *project)
{
    return child(project, [](ProjectElement *c) { return c->isConfiguration() && c->getName() == "Common"; });
}

// The first file element below element, in pre-order.
ProjectElement *firstFile(ProjectElement *element)
{
    for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling()) {
        // The child is tested before what lies below it. In the hand-written file the search
        // enters the folder and returns main.c, although single.c is a direct child of the
        // project.
        if (c->isFile())
            return c;
        if (ProjectElement *inner = firstFile(c))
            return inner;
    }
    return nullptr;
}

// The tree as a text of tags and sorted attributes, one element a line, indented by depth.
void describe(const ProjectElement *e, int depth, QString &out)
{
    // The same five tags as in the script's known set. A tag added to one list and not the other
    // makes the two texts differ.
    static const char *const tags[] = {"solution", "project", "folder", "file", "configuration"};
    // The tag is found backwards, by asking which name maps to this element's kind. If none does,
    // it stays empty and the line cannot match Python's.
    QString tag;
    for (const char *t : tags)
        if (ProjectElement::kindOfTag(t) == e->kind())
            tag = QString::fromLatin1(t);
    out += QString(depth * 2, QLatin1Char(' ')) + tag;
    // QMap iterates in key order, which for these ASCII names is the order of Python's sorted():
    // capitals before small letters. The solution's Debug configuration gives "  configuration
    // Name=Debug c_preprocessor_definitions=DEBUG", with two spaces for depth 1.
    const QMap<QString, QString> attributes = e->committedAttributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        out += QLatin1Char(' ') + it.key() + QStringLiteral("=") + it.value();
    out += QLatin1Char('\n');
    for (const ProjectElement *c = e->firstChild(); c; c = c->nextSibling())
        describe(c, depth + 1, out);
}

// The same text as Python's ElementTree reads it from the file, without the elements this
// model does not know.
const char *describeScript =
    "import sys, xml.etree.ElementTree as ET\n"
    "known = {'solution', 'project', 'folder', 'file', 'configuration'}\n"
    "def walk(e, depth):\n"
    "    if e.tag not in known: return\n"
    "    line = '  ' * depth + e.tag + ''.join(' %s=%s' % kv for kv in sorted(e.attrib.items()))\n"
    "    sys.stdout.write(line + '\\n')\n"
    "    for c in e: walk(c, depth + 1)\n"
    "walk(ET.parse(sys.argv[1]).getroot(), 0)\n";

// Returns the comments whole and in document order, so comparing two lists notices a comment that
// was lost, altered or moved past another one.
QStringList comments(const QByteArray &bytes)
{
    QStringList found;
    // The lazy match ends at the first closing mark, so two comments do not merge into one. The
    // dot must match line ends too, because the hand-written file has a comment over two lines.
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Latin-1 turns each byte into one character, so nothing is lost in decoding, whatever the
    // file's encoding.
    for (auto it = comment.globalMatch(QString::fromLatin1(bytes)); it.hasNext();)
        found.append(it.next().captured());
    return found;
}

class SolutionLayout : public dravo::test::ProjectFixture
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // Saves the loaded solution by save(), as the IDE does; true when a file was written.
    bool saveAll()
    {
        // Counted by the signal and not by looking at the file, because a save may write the same
        // bytes that were there before.
        int written = 0;
        const QMetaObject::Connection c =
            QObject::connect(system.get(), &ProjectSystem::fileSaved, system.get(), [&](const Path &) { ++written; });
        system->save();
        // The lambda holds a reference to the local counter. Left connected, it would write to a
        // dead variable at the next save after this function returns.
        QObject::disconnect(c);
        return written > 0;
    }

    // ElementTree's picture of the file must be the model's.
    void expectFileHoldsTheModel(const QString &file)
    {
        // Taken from the model in memory and not from a reload, so a mistake that the reader and
        // the writer share cannot hide itself.
        QString model;
        describe(root(), 0, model);
        const auto read = dravo::test::runTool(QStringLiteral("python3"),
                                               {QStringLiteral("-c"), QString::fromLatin1(describeScript), file});
        EXPECT_EQ(read.exitCode, 0) << read.err.constData();
        EXPECT_EQ(QString::fromUtf8(read.out), model);
        // Without a request to validate, xmllint checks only that the file is well formed, so the
        // DOCTYPE needs no DTD.
        const auto lint = dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    }

    QTemporaryDir dir;
};

// An edit of the tree and the steps that undo it, as the Project Explorer takes them.
struct Edit
{
    // Shown with the file's name in the trace of a failure, as both loops run inside one test.
    const char *name;
    // Makes the change and returns the function that takes it back. That function keeps pointers
    // into the tree, and some delete an element, so it is to be called once and before another
    // solution is loaded.
    std::function<std::function<void()>(ProjectSystem &, ProjectElement *project)> apply;
};

// Each edit gets the first project of a freshly loaded or fully restored solution. It must change
// the saved bytes, and its undo must restore the order of children as well as their content, since
// both show in the file.
const Edit edits[] = {
    {"a new folder",
     [](ProjectSystem &system, ProjectElement *project) -> std::function<void()> {
         // The undo detaches the folder before deleting it, so that the project is not left
         // pointing at a freed element.
         ProjectElement *folder = system.createFolder(project, QStringLiteral("New Folder"), QString());
         return [project, folder] {
             project->removeChild(folder);
             delete folder;
         };
     }},
    {"a new file with a configuration",
     [](ProjectSystem &system, ProjectElement *project) -> std::function<void()> {
         ProjectElement *file = system.addFile(project, QStringLiteral("extra.c"));
         auto *configuration = new ProjectElement(ProjectElement::Configuration);
         configuration->setName(QStringLiteral("Debug"));
         // The quotes in the value have to be escaped in the file, and ElementTree must read them
         // back as plain quotes.
         configuration->setAttribute(QStringLiteral("c_only_additional_options"), QStringLiteral("-DX=\"1\""));
         file->appendChild(configuration);
         return [file] {
             // The file is asked for its parent when the undo runs, so the undo does not depend on
             // where addFile put it.
             file->parent()->removeChild(file);
             delete file;
         };
     }},
    {"a changed property",
     [](ProjectSystem &, ProjectElement *project) -> std::function<void()> {
         ProjectElement *common = commonOf(project);
         // Read before the change, as the undo needs the old value: "Executable" in the
         // hand-written file.
         const QString before = common->attribute(QStringLiteral("project_type"));
         common->setAttribute(QStringLiteral("project_type"), QStringLiteral("Library"));
         // A value with characters that need escaping. The undo removes the attribute outright, so
         // it restores the file only where Common had no such attribute before.
         common->setAttribute(QStringLiteral("c_preprocessor_definitions"), QStringLiteral("NEW <&>"));
         return [common, before] {
             common->setAttribute(QStringLiteral("project_type"), before);
             common->removeAttribute(QStringLiteral("c_preprocessor_definitions"));
         };
     }},
    {"a removed file",
     [](ProjectSystem &system, ProjectElement *project) -> std::function<void()> {
         ProjectElement *file = firstFile(project);
         ProjectElement *parent = file->parent();
         // Stays null when the file is its parent's first child, as main.c is in its folder. The
         // undo then passes null to insertChildAfter, which has to put the file first again.
         ProjectElement *before = nullptr;
         for (ProjectElement *c = parent->firstChild(); c != file; c = c->nextSibling())
             before = c;
         // The undo inserts this very element again, so it has to outlive the removal.
         system.removeElement(file, false);
         return [parent, before, file] { parent->insertChildAfter(before, file); };
     }},
    {"a renamed project",
     [](ProjectSystem &system, ProjectElement *project) -> std::function<void()> {
         // Copied before the rename; afterwards the element only knows the new name.
         const QString name = project->getName();
         system.renameElement(project, QStringLiteral("Renamed"));
         return [&system, project, name] { system.renameElement(project, name); };
     }},
    {"a project moved to the end and a configuration added to the solution",
     [](ProjectSystem &, ProjectElement *project) -> std::function<void()> {
         ProjectElement *solution = project->parent();
         ProjectElement *before = nullptr;
         for (ProjectElement *c = solution->firstChild(); c != project; c = c->nextSibling())
             before = c;
         // Taken out before it is appended, so it is never in the list of children twice. The
         // hand-written solution goes from Debug, App, Lib to Debug, Lib, App, Release.
         solution->removeChild(project);
         solution->appendChild(project);
         auto *configuration = new ProjectElement(ProjectElement::Configuration);
         configuration->setName(QStringLiteral("Release"));
         // With this the file changes even where the project was the last child already and the
         // move alone did nothing.
         solution->appendChild(configuration);
         return [solution, before, project, configuration] {
             // The steps run backwards: the added configuration goes first, then the project
             // returns to its place behind the sibling noted before the move.
             solution->removeChild(configuration);
             delete configuration;
             solution->removeChild(project);
             solution->insertChildAfter(before, project);
         };
     }},
};

TEST_F(SolutionLayout, AnEditKeepsTheCommentsAndItsUndoGivesBackTheFile)
{
    DRAVO_REQUIRE_TOOL("python3");
    DRAVO_REQUIRE_TOOL("xmllint");
    struct File
    {
        const char *name;
        QByteArray bytes;
    };
    // The copy with CR LF checks that line ends are kept and not turned into bare line feeds by a
    // save.
    const File files[] = {
        {"hello-cm3", dravo::test::readFile(dravo::test::sourcePath(QStringLiteral("examples/hello-cm3/hello-cm3.wzp")))},
        {"hello-arm7", dravo::test::readFile(dravo::test::sourcePath(QStringLiteral("examples/hello-arm7/hello-arm7.wzp")))},
        {"hand-written", handWritten},
        {"hand-written with CR LF", withCrLf(handWritten)},
    };
    for (const File &f : files) {
        ASSERT_FALSE(f.bytes.isEmpty()) << f.name;
        const QStringList before = comments(f.bytes);
        // Without a comment in the input, the later comparison of two empty lists would prove
        // nothing.
        ASSERT_FALSE(before.isEmpty()) << f.name;
        for (const Edit &edit : edits) {
            SCOPED_TRACE(std::string(f.name) + ", " + edit.name);
            const QString file = path(QStringLiteral("s.wzp"));
            // Written anew for every edit, so that a failure in one round does not spoil the input
            // of the next.
            dravo::test::writeFile(file, f.bytes);
            system->loadSolution(file);
            // The project is looked up after loading, since the elements belong to the solution
            // just loaded.
            const std::function<void()> undo = edit.apply(*system, firstProject(root()));
            ASSERT_TRUE(saveAll());
            const QByteArray edited = dravo::test::readFile(file);
            // Shows that the edit reached the file; otherwise the comparison after the undo would
            // pass without testing anything.
            EXPECT_NE(edited, f.bytes);
            EXPECT_EQ(comments(edited), before);
            expectFileHoldsTheModel(file);

            // The undo, saved: the file as it was; so too an edit undone before a save.
            undo();
            // The undo is a change like any other, so this save has to write again. The file on
            // disk still holds the edit until then.
            ASSERT_TRUE(saveAll());
            EXPECT_EQ(QString::fromLatin1(dravo::test::readFile(file)), QString::fromLatin1(f.bytes));
            // The second pair of brackets calls the returned undo at once. Nothing differs in the
            // end, yet the save must still write, and write the same bytes.
            edit.apply(*system, firstProject(root()))();
            ASSERT_TRUE(saveAll());
            EXPECT_EQ(QString::fromLatin1(dravo::test::readFile(file)), QString::fromLatin1(f.bytes));

        }
    }
}

// Where the model changed, the file changes in the writer's form and nowhere else.
TEST_F(SolutionLayout, OnlyWhatChangedIsWrittenAnew)
{
    const QByteArray example =
        dravo::test::readFile(dravo::test::sourcePath(QStringLiteral("examples/hello-cm3/hello-cm3.wzp")));
    const QString file = path(QStringLiteral("hello-cm3.wzp"));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::function<void(ProjectSystem &)> edit;
        QByteArray expected;
    };
    // Serves as the place to insert after: it is the project's last child, indented by four
    // spaces, and the new folder is expected at the same depth.
    const QByteArray startup = "    <file file_name=\"startup.s\"/>\n";
    // Each expected text is the input with one replacement, so every other byte is checked too. If
    // the searched text is missing, replace changes nothing and the comparison fails once the edit
    // is saved. In the last case Lib stands at three spaces and its first child is expected at
    // five, with the end tag on a line of its own at three.
    const Case cases[] = {
        {"a folder goes in after the last child, at its siblings' indentation", example,
         [](ProjectSystem &s) { s.createFolder(firstProject(s.solutionElement()), QStringLiteral("New Folder"), QString()); },
         QByteArray(example).replace(startup, startup + "    <folder Name=\"New Folder\"/>\n")},
        {"a file gets its first configuration", example,
         [](ProjectSystem &s) {
             auto *configuration = new ProjectElement(ProjectElement::Configuration);
             configuration->setName(QStringLiteral("THUMB Debug"));
             configuration->setAttribute(QStringLiteral("gcc_optimization_level"), QStringLiteral("None"));
             // This file has no children and is written as an empty tag, so it has to be opened
             // into a start and an end tag around the configuration.
             child(firstProject(s.solutionElement()), [](ProjectElement *c) { return c->isFile(); })
                 ->appendChild(configuration);
         },
         QByteArray(example).replace(
             "    <file file_name=\"main.c\"/>\n",
             "    <file file_name=\"main.c\">\n"
             "      <configuration Name=\"THUMB Debug\" gcc_optimization_level=\"None\"/>\n"
             "    </file>\n")},
        {"a changed element's start tag is written in name order in its place", handWritten,
         [](ProjectSystem &s) {
             // The two bytes are UTF-8 for U+00E9, expected as a character reference. Name order
             // puts "Name" before "b", and the double space inside the tag goes, while the tab
             // before it stays.
             child(s.solutionElement(), [](ProjectElement *c) { return c->isConfiguration(); })
                 ->setAttribute(QStringLiteral("b"), QString::fromUtf8("\xc3\xa9"));
         },
         QByteArray(handWritten)
             .replace("\t<configuration Name=\"Debug\"  c_preprocessor_definitions=\"DEBUG\"/>",
                      "\t<configuration Name=\"Debug\" b=\"&#x00E9;\" c_preprocessor_definitions=\"DEBUG\"/>")},
        {"the files of a folder go; the comment among them stays", handWritten,
         [](ProjectSystem &s) {
             ProjectElement *folder = child(firstProject(s.solutionElement()), [](ProjectElement *c) { return c->isFolder(); });
             // Asks for the first child anew each time, because the one just handled is gone; the
             // loop ends when the folder has none left.
             while (ProjectElement *f = folder->firstChild())
                 s.removeElement(f, true);
         },
         QByteArray(handWritten)
             .replace("        <file file_name=\"main.c\"/>\n"
                      "        <file file_name=\"util.c\"><configuration Name=\"Debug\" build_exclude_from_build=\"Yes\"/></file>\n",
                      "")},
        {"a project without children gets one", handWritten,
         [](ProjectSystem &s) { s.addFile(s.solutionElement()->lastChild(), QStringLiteral("lib.c")); },
         QByteArray(handWritten)
             .replace("   <project Name=\"Lib\"></project>\n",
                      "   <project Name=\"Lib\">\n     <file file_name=\"lib.c\"/>\n   </project>\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dravo::test::writeFile(file, c.bytes);
        system->loadSolution(file);
        c.edit(*system);
        system->save();
        EXPECT_EQ(QString::fromLatin1(dravo::test::readFile(file)), QString::fromLatin1(c.expected));
    }
}

// The bytes are kept where they mean the same; raw bytes from 0x80 up, which the reader takes
// as Latin-1, are written as the writer writes them (references in values, UTF-8 elsewhere),
// so that the saved file reads the same here and reads at all in other XML readers.
TEST_F(SolutionLayout, RawLatin1BytesAreWrittenSoEveryReaderReadsThem)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    const QString file = path(QStringLiteral("latin1.wzp"));
    // The comment mixes a lone byte E9 with the pair C3 BC, which is already UTF-8. The lone byte
    // has to become C3 A9 and the pair has to stay, not be encoded a second time.
    dravo::test::writeFile(file, "<!DOCTYPE DravoOmbrel_Project_File>\n<!-- caf\xe9, Z\xc3\xbcrich -->\n"
                                 "<solution Name=\"S\" target=\"8\" version=\"2\">\n"
                                 "  <project Name=\"P\">\n    <file file_name=\"caf\xe9.c\"/>\n  </project>\n"
                                 "</solution>\n");
    system->loadSolution(file);
    // Only a reason to save: the folder touches neither the comment nor the file element whose
    // bytes are expected to change.
    system->createFolder(firstProject(root()), QStringLiteral("F"), QString());
    system->save();
    EXPECT_EQ(dravo::test::readFile(file),
              "<!DOCTYPE DravoOmbrel_Project_File>\n<!-- caf\xc3\xa9, Z\xc3\xbcrich -->\n"
              "<solution Name=\"S\" target=\"8\" version=\"2\">\n"
              "  <project Name=\"P\">\n    <file file_name=\"caf&#x00E9;.c\"/>\n    <folder Name=\"F\"/>\n  </project>\n"
              "</solution>\n");
    const auto lint = dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    // Loaded again to show that the reference in the attribute reads back as the same letter.
    system->loadSolution(file);
    EXPECT_EQ(firstFile(root())->getFileName(), QString::fromUtf8("café.c"));
}

} // namespace
