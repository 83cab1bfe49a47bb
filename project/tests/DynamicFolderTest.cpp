// Dynamic folders: their file lists against find(1) and sort(1), and their upkeep.
#include "ProjectTreeSupport.h"

#include "foundation/MacroSystem.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace dravo::test;

namespace {

// Each test starts from a real source tree in a temporary directory and a loaded solution whose
// project directory points at it. A test then turns folder "D" into a dynamic folder and compares
// the file children it received, read by listed, with what find and sort report for the same tree,
// read by found.
class DynamicFolders : public ProjectFixture
{
protected:
    DynamicFolders()
    {
        base = dir.path() + "/proj";
        // Hidden files and a hidden directory, letters in both cases, "_" (which sorts after the
        // letters when case is folded to upper case), subdirectories and a link back up.
        for (const char *f : {"a.c", "B.c", "_u.c", "b.h", ".hidden.c", "Zed.C", "readme.txt", "sub/x.c",
                              "sub/.y.c", "sub/deeper/z.c", "sub/deeper/Z.h", ".hid/h.c", "Sub2/w.c", "Sub2/w.h"})
            writeFile(base + "/src/" + f, "x");
        // A link's target is resolved from the directory that holds the link, so sub/loop leads
        // back to src and Sub2/up leads to src/sub. A walk that followed them would list files
        // twice or go round in circles; find does not follow them by default, so the expected
        // lists hold neither.
        EXPECT_EQ(symlink("..", QFile::encodeName(base + "/src/sub/loop").constData()), 0);
        EXPECT_EQ(symlink("../sub", QFile::encodeName(base + "/src/Sub2/up").constData()), 0);
        load(QStringLiteral(R"(<solution Name="S"><project Name="P">
                 <configuration Name="Common" project_directory="%1"/>
                 <folder Name="D"/></project></solution>)")
                 .arg(base));
        folder = named("D");
    }

    // The folder's "file_name"s with the leading "src/" taken off.
    QStringList listed()
    {
        QStringList names;
        // Configuration children are skipped, and the children's own order is kept because the
        // tests compare order as well as content.
        for (ProjectElement *c = folder->firstChild(); c; c = c->nextSibling())
            if (c->isFile())
                names.append(c->getFileName().mid(4));
        return names;
    }

    // find's list, relative to src, in the order of "LC_ALL=C sort -f".
    QStringList found(const QStringList &patterns, bool recurse)
    {
        QStringList args{base + "/src"};
        if (!recurse)
            args << "-maxdepth" << "1";
        // The name test drops .hidden.c and the path test drops .hid/h.c, whose own name is not
        // hidden. The parentheses matter: "-o" binds looser than the implied "and", so without
        // them the type and hidden-file tests would not apply to every pattern.
        args << "-type" << "f" << "!" << "-name" << ".*" << "!" << "-path" << "*/.*/*" << "(";
        for (int i = 0; i < patterns.size(); ++i) {
            if (i)
                args << "-o";
            args << "-name" << patterns[i];
        }
        args << ")";
        const ToolResult find = runTool("find", args);
        EXPECT_EQ(find.exitCode, 0) << find.err.toStdString();
        EnvironmentGuard env;
        // In the C locale sort compares bytes, and -f folds to upper case, so a.c, B.c and _u.c
        // come out in that order: "_" has a higher code than "Z".
        env.set("LC_ALL", "C");
        const ToolResult sort = runTool("sort", {"-f"}, find.out);
        EXPECT_EQ(sort.exitCode, 0);
        QStringList lines = QString::fromUtf8(sort.out).split('\n', Qt::SkipEmptyParts);
        // The five characters are "/src/", so base + "/src/sub/x.c" becomes "sub/x.c".
        for (QString &l : lines)
            l = l.mid(base.size() + 5);
        return lines;
    }

    // Removes the whole tree when the fixture is destroyed.
    QTemporaryDir dir;
    QString base;
    ProjectElement *folder = nullptr;
};

TEST_F(DynamicFolders, ListsAgreeWithFind)
{
    DRAVO_REQUIRE_TOOL("find");
    DRAVO_REQUIRE_TOOL("sort");
    // The filter string is split at semicolons or spaces, while patterns is the same filter split
    // by hand for find. Matching is case-sensitive: "*.C" takes Zed.C but not a.c. "?" stands for
    // one character, so "?.c" leaves out _u.c.
    const struct {
        const char *filter;
        QStringList patterns;
    } filters[] = {
        {"*.c", {"*.c"}},
        {"*.c;*.h", {"*.c", "*.h"}},
        {"?.c *.txt", {"?.c", "*.txt"}},
        {"*.C", {"*.C"}},
    };
    for (const auto &f : filters) {
        for (const bool recurse : {false, true}) {
            SCOPED_TRACE(std::string(f.filter) + (recurse ? " recursive" : " flat"));
            system->setDynamicFolder(folder, "src", f.filter, recurse);
            const QStringList ours = listed();
            const QStringList expected = found(f.patterns, recurse);
            // Only a flat list can be compared as it stands. For "*.c", sort -f puts sub/x.c and
            // Sub2/w.c before _u.c, but the folder must list _u.c first, with the files of src
            // itself.
            if (!recurse) {
                EXPECT_EQ(ours, expected);
                continue;
            }
            // Recursive lists are flat: each directory's files (in sort -f order) before those
            // of its subdirectories.
            QStringList sortedOurs = ours;
            std::sort(sortedOurs.begin(), sortedOurs.end());
            QStringList sortedExpected = expected;
            std::sort(sortedExpected.begin(), sortedExpected.end());
            EXPECT_EQ(sortedOurs, sortedExpected);
            QMap<QString, QStringList> oursByDir, expectedByDir;
            // The section call cuts off the last part: "sub/deeper/z.c" goes under "sub/deeper"
            // and "a.c" under the empty key. Appending keeps the order within each directory,
            // which is what the comparison checks.
            for (const QString &n : ours)
                oursByDir[n.section('/', 0, -2)].append(n);
            for (const QString &n : expected)
                expectedByDir[n.section('/', 0, -2)].append(n);
            EXPECT_EQ(oursByDir, expectedByDir);
            // Neighbouring pairs are enough, since a file of src placed anywhere after a
            // subdirectory's file implies one such step in between.
            for (qsizetype i = 1; i < ours.size(); ++i)
                EXPECT_FALSE(ours[i - 1].contains('/') && !ours[i].contains('/'))
                    << "a subdirectory's file before the directory's own: " << ours[i].toStdString();
        }
    }
}

TEST_F(DynamicFolders, UpkeepOfTheFileList)
{
    system->setProperty(folder, "x", "Common", "y", false);
    system->setDynamicFolder(folder, "src", "*.h", false);
    EXPECT_EQ(folder->numConfigurationElements(), 0) << "setting the folder clears its children";
    EXPECT_EQ(listed(), QStringList({"b.h"}));
    EXPECT_EQ(folder->firstChild()->getFileName(), "src/b.h");
    QString path, filter;
    // Starts as true so that the false expected below must have been written by the call.
    bool recurse = true;
    system->getDynamicFolder(folder, path, filter, recurse);
    EXPECT_EQ(path, "src");
    EXPECT_EQ(filter, "*.h");
    EXPECT_FALSE(recurse);
    EXPECT_TRUE(system->isDynamicFolder(folder));

    // Populating again adds only what is new; a file kept with settings is not doubled.
    system->setProperty(folder->firstChild(), "opt", "Debug", "1", false);
    writeFile(base + "/src/new.h", "x");
    system->populateDynamicFolder(folder);
    EXPECT_EQ(listed(), QStringList({"b.h", "new.h"}));
    QFile::remove(base + "/src/b.h");
    system->populateDynamicFolder(folder);
    EXPECT_EQ(listed(), QStringList({"b.h", "new.h"})) << "never pruned";

    // The attribute alone lists nothing; the next populate call reads it and appends the files
    // from the subdirectories.
    folder->setAttribute("recurse", "Yes");
    system->populateDynamicFolder(folder);
    EXPECT_EQ(listed(), QStringList({"b.h", "new.h", "sub/deeper/Z.h", "Sub2/w.h"}));

    system->removeDynamicFolder(folder);
    EXPECT_FALSE(system->isDynamicFolder(folder));
    EXPECT_EQ(listed().size(), 4) << "the files stay as ordinary members";

    // A directory that cannot be read adds nothing; an element that is no folder is left alone.
    system->setDynamicFolder(folder, "missing", "*", true);
    // The four files from before are gone too, because setting a dynamic folder clears the
    // children first.
    EXPECT_TRUE(listed().isEmpty());
    ProjectElement *p = named("P");
    system->setDynamicFolder(p, "src", "*", false);
    EXPECT_FALSE(p->hasAttribute("path"));
    system->getDynamicFolder(p, path, filter, recurse);
    // This is still the value read from "D" above, so the call on a project left its output
    // arguments untouched.
    EXPECT_EQ(path, "src");
}

TEST_F(DynamicFolders, MacroPathKeepsTheUnexpandedText)
{
    MacroSystem macros;
    macros.setGlobalMacro("Sources", base + "/src/sub");
    // The global pointer now refers to a local object, so it has to be put back before macros goes
    // out of scope.
    MacroSystem *previous = std::exchange(macroSystem, &macros);
    system->setDynamicFolder(folder, "$(Sources)", "", false);
    QStringList names;
    for (ProjectElement *c = folder->firstChild(); c; c = c->nextSibling())
        names.append(c->getFileName());
    EXPECT_EQ(names, QStringList({"$(Sources)/x.c"})) << "an empty filter lists every file";
    // The child keeps "$(Sources)" in its file name; the macro is expanded only when the location
    // is resolved.
    folder->firstChild()->checkDoFileStuff();
    EXPECT_EQ(folder->firstChild()->path().filePath(), base + "/src/sub/x.c");
    macroSystem = previous;
}

} // namespace
