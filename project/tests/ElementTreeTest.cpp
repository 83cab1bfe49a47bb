// The element: kinds, attributes with transactions, names, children, change times, locations.
#include "ProjectTreeSupport.h"

#include "foundation/MacroSystem.h"
#include "foundation/XMLDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

using namespace dravo::test;

namespace {

// The unknown tags are near misses on purpose: another case, a prefix, or one letter too many. A
// lookup that looked only at the first letter or at part of the name would accept some of them.
TEST(ElementKinds, TagsGiveKindsAndBack)
{
    const struct {
        const char *tag;
        int kind;
    } cases[] = {
        {"solution", 0}, {"configuration", 1}, {"project", 2}, {"folder", 3}, {"file", 4},
        {"import", -1}, {"Solution", -1}, {"", -1}, {"fil", -1}, {"files", -1}, {"f", -1},
        {"folders", -1}, {"projec", -1}, {"configurations", -1},
    };
    for (const auto &c : cases) {
        ProjectElement e(QString::fromLatin1(c.tag));
        EXPECT_EQ(e.kind(), c.kind) << c.tag;
        EXPECT_EQ(int(ProjectElement::kindOfTag(c.tag)), c.kind) << c.tag;
        EXPECT_EQ(e.getTagName(), c.kind < 0 ? QString() : QString::fromLatin1(c.tag)) << c.tag;
    }
    // One past the highest kind, 4 for "file", must give a null name.
    EXPECT_TRUE(ProjectElement::getTagName(5).isNull());
}

// One attribute "a" (committed value "old" unless the case starts without it), a sequence of
// changes inside a transaction, then the view inside, and the committed state after commit
// and after rollback.
TEST(ElementAttributes, TransactionsDeferChangesUntilCommit)
{
    using Ops = std::function<void(ProjectElement &)>;
    // Each case touches only "a". The two "absent" cases differ in their result: setting an empty
    // value leaves the attribute present, while removing a missing one leaves it missing.
    const struct {
        const char *name;
        bool startsWithA;
        Ops ops;
        const char *inside;  // value seen inside the transaction; null: absent
        const char *commit;  // committed after commit; null: absent
    } cases[] = {
        {"set", true, [](ProjectElement &e) { e.setAttribute("a", "new"); }, "new", "new"},
        {"remove", true, [](ProjectElement &e) { e.removeAttribute("a"); }, nullptr, nullptr},
        {"remove then set", true,
         [](ProjectElement &e) { e.removeAttribute("a"); e.setAttribute("a", "again"); }, "again", "again"},
        {"set then remove", true,
         [](ProjectElement &e) { e.setAttribute("a", "new"); e.removeAttribute("a"); }, nullptr, nullptr},
        {"set absent", false, [](ProjectElement &e) { e.setAttribute("a", ""); }, "", ""},
        {"remove absent", false, [](ProjectElement &e) { e.removeAttribute("a"); }, nullptr, nullptr},
    };
    for (const bool commit : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (commit ? " / commit" : " / rollback"));
            ProjectElement e("file");
            e.setAttribute("other", "x");
            if (c.startsWithA)
                e.setAttribute("a", "old");
            // The set-up calls above have themselves marked the element and recorded times. Both
            // are reset so that the checks below see only what the operations and the end of the
            // transaction do.
            e.setModified(false);
            e.clearChangeTimes();
            const QMap<QString, QString> before = e.committedAttributes();

            e.startTransaction();
            c.ops(e);
            // Presence is checked separately because a null and an empty QString compare equal, so
            // the value alone could not tell "set absent" from "remove absent".
            EXPECT_EQ(e.hasAttribute("a"), c.inside != nullptr);
            EXPECT_EQ(e.attribute("a"), c.inside ? QString::fromLatin1(c.inside) : QString());
            // Two views exist during a transaction: attribute and hasAttribute show the pending
            // state, committedAttributes the state before it.
            EXPECT_EQ(e.committedAttributes(), before) << "nothing is committed before the end";
            EXPECT_FALSE(e.modified());

            if (commit) {
                e.commitTransaction();
                EXPECT_EQ(e.hasAttribute("a"), c.commit != nullptr);
                EXPECT_EQ(e.attribute("a"), c.commit ? QString::fromLatin1(c.commit) : QString());
                QDateTime when;
                // This holds for every row, including "remove absent", where "a" exists neither
                // before nor after: the commit still records a time for it and marks the element
                // as modified.
                EXPECT_TRUE(e.hasModifiedProperty("a", when)) << "every committed change is timed";
                EXPECT_TRUE(e.modified());
            } else {
                e.rollbackTransaction();
                EXPECT_EQ(e.committedAttributes(), before);
                EXPECT_FALSE(e.modified());
                QDateTime when;
                EXPECT_FALSE(e.hasModifiedProperty("a", when));
            }
            EXPECT_EQ(e.attribute("other"), "x");
        }
    }
}

TEST(ElementNames, NameThenBareFileNameThenNull)
{
    // An empty Name counts as missing. The fallback is the last part of file_name, so
    // "/abs/dir/b.s" gives "b.s", and an element with neither gets the literal text "<NULL>".
    const struct {
        const char *xml;
        const char *name;
    } cases[] = {
        {R"(<file Name="Shown" file_name="src/a.c"/>)", "Shown"},
        {R"(<file Name="" file_name="src/a.c"/>)", "a.c"},
        {R"(<file file_name="/abs/dir/b.s"/>)", "b.s"},
        {R"(<folder Name=""/>)", "<NULL>"},
        {R"(<project/>)", "<NULL>"},
    };
    for (const auto &c : cases) {
        std::unique_ptr<ProjectElement> e(buildTree(QString::fromLatin1(c.xml)));
        EXPECT_EQ(e->getName(), QString::fromLatin1(c.name)) << c.xml;
    }
}

// A parent keeps an ordered list of children and, beside it, a table of configurations by name.
// Two children named "Debug" therefore both appear in the list, but share one table entry, which
// belongs to the later one.
TEST(ElementChildren, ConfigurationTableFollowsTheChildren)
{
    std::unique_ptr<ProjectElement> p(buildTree(
        R"(<project Name="P"><configuration Name="Debug" n="1"/><file file_name="a.c"/>
              <configuration Name="Debug" n="2"/><folder Name="F"/></project>)"));
    EXPECT_EQ(childNames(p.get()), QStringList({"[Debug]", "a.c", "[Debug]", "F"}));
    EXPECT_EQ(p->numConfigurationElements(), 1) << "an equal name replaces the table entry";
    // Counts the children that are not configurations, here a.c and F.
    EXPECT_EQ(p->numProjectElements(), 2);
    ProjectElement *second = p->getConfigurationElement("Debug");
    EXPECT_EQ(second->attribute("n"), "2");

    // Outside a transaction the removed child belongs to the caller, hence the delete. Inside one
    // the parent keeps it, because a rollback may need it again.
    p->removeChild(second);
    delete second;
    // The table does not fall back to the first "Debug", although that one is still a child.
    EXPECT_EQ(p->numConfigurationElements(), 0);
    EXPECT_EQ(childNames(p.get()), QStringList({"[Debug]", "a.c", "F"}));
    EXPECT_EQ(p->lastChild()->getName(), "F");
    EXPECT_TRUE(p->modified());

    p->removeAndDeleteAllChildren();
    EXPECT_EQ(p->firstChild(), nullptr);
    EXPECT_EQ(p->lastChild(), nullptr);
    EXPECT_EQ(p->numConfigurationElements(), 0);
}

// A cancelled dialog must not reorder the project that is saved later: a rollback puts every
// removed child back where it was, and deletes the children that were added.
TEST(ElementChildren, RollbackRestoresTheOrderAndCommitFreesRemovedChildren)
{
    // The folder list that adding files searches follows the children through it all.
    const auto foldersFollow = [](ProjectElement *p) {
        // The sibling chain is the reference. folderChildren must name the same folders in the
        // same order, so a folder put back at the wrong place in either of the two shows up here.
        QStringList walked, listed;
        for (ProjectElement *c = p->firstChild(); c; c = c->nextSibling())
            if (c->isFolder())
                walked.append(c->getName());
        for (ProjectElement *f : p->folderChildren())
            listed.append(f->getName());
        EXPECT_EQ(listed, walked);
    };
    using Ops = std::function<void(ProjectElement &, QList<ProjectElement *> &)>;
    auto child = [](ProjectElement &p, const char *name) { return elementNamed(&p, QString::fromLatin1(name)); };
    // freedAtCommit is the number of elements the operations take out, and afterOps names only
    // folders, in the order expected before the transaction ends.
    const struct {
        const char *name;
        Ops ops;
        QStringList afterOps;
        int freedAtCommit;
    } cases[] = {
        {"remove middle", [&](ProjectElement &p, auto &) { p.removeChild(child(p, "B")); },
         {"A", "C", "D"}, 1},
        {"remove several, newest first undone",
         [&](ProjectElement &p, auto &) {
             // Each removal changes the neighbours that the next one sees. Undoing them in
             // reverse, A then D then B, finds every element's surroundings as they were when it
             // was taken out; another order could put one back in the wrong place.
             p.removeChild(child(p, "B"));
             p.removeChild(child(p, "D"));
             p.removeChild(child(p, "A"));
         },
         {"C"}, 3},
        {"add then remove its neighbour",
         [&](ProjectElement &p, auto &added) {
             // E becomes the last child and D is then removed from in front of it, so D's next
             // neighbour is an element that the rollback itself deletes. D must still end up last
             // again.
             auto *e = new ProjectElement("folder");
             e->setAttribute("Name", "E");
             p.appendChild(e);
             added.append(e);
             p.removeChild(child(p, "D"));
             p.removeChild(child(p, "A"));
         },
         {"B", "C", "E"}, 2},
        {"remove configuration",
         [&](ProjectElement &p, auto &) { p.removeChild(p.getConfigurationElement("Common")); },
         {"A", "B", "C", "D"}, 1},
    };
    // The configuration stands between two folders so that a rollback has to restore its place in
    // the child list as well as its table entry.
    const QString tree = R"(<project Name="P"><folder Name="A"/><configuration Name="Common" x="1"/>
        <folder Name="B"/><folder Name="C"/><folder Name="D"/></project>)";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::unique_ptr<ProjectElement> p(buildTree(tree));
            const QStringList original = childNames(p.get());
            // Counts the live elements after the tree is built, here the project and its five
            // children. Comparing with it later reveals leaks and missing deletions without
            // looking at the pointers.
            const qsizetype alive = ProjectElement::instances();
            QList<ProjectElement *> added;
            p->startTransaction();
            c.ops(*p, added);
            QStringList visible = childNames(p.get());
            // Most cases leave the configuration in place and one removes it. Dropping it from the
            // list lets all of them be compared with folder names alone.
            visible.removeAll("[Common]");
            EXPECT_EQ(visible, c.afterOps) << "children change at once";
            foldersFollow(p.get());
            p->rollbackTransaction();
            EXPECT_EQ(childNames(p.get()), original);
            foldersFollow(p.get());
            EXPECT_EQ(p->lastChild()->getName(), "D");
            EXPECT_EQ(p->numConfigurationElements(), 1);
            EXPECT_EQ(ProjectElement::instances(), alive) << "added children are deleted";
        }
        {
            std::unique_ptr<ProjectElement> p(buildTree(tree));
            const qsizetype alive = ProjectElement::instances();
            QList<ProjectElement *> added;
            p->startTransaction();
            c.ops(*p, added);
            p->commitTransaction();
            foldersFollow(p.get());
            // For "add then remove its neighbour" this is 6 + 1 - 2 = 5: E stays, while A and D
            // are deleted.
            EXPECT_EQ(ProjectElement::instances(), alive + added.size() - c.freedAtCommit)
                << "removed children are freed at commit";
            // The record of removed children must be emptied along with the deletion, or it would
            // keep pointers to freed elements.
            EXPECT_TRUE(p->removedChildren().isEmpty());
        }
    }
}

// A child moved to another parent in a transaction goes back on rollback and stays where it
// went on commit; nothing is freed twice or lost.
TEST(ElementChildren, MovesBetweenParentsInATransaction)
{
    const QString tree = R"(<project Name="P"><folder Name="A"><file Name="x"/><file Name="y"/></folder>
        <folder Name="B"><file Name="z"/></folder><folder Name="C"/></project>)";
    for (const bool commit : {false, true}) {
        for (const bool viaC : {false, true}) {
            SCOPED_TRACE(std::string(commit ? "commit" : "rollback") + (viaC ? " via C" : ""));
            std::unique_ptr<ProjectElement> p(buildTree(tree));
            // Looked up before anything moves. A move relinks the same object rather than copying
            // it, so these pointers stay usable to the end of the pass.
            ProjectElement *a = elementNamed(p.get(), "A"), *b = elementNamed(p.get(), "B"),
                           *c = elementNamed(p.get(), "C"), *x = elementNamed(p.get(), "x");
            const qsizetype alive = ProjectElement::instances();
            // Started on the project only, yet it has to cover the changes made to the folders
            // below it.
            p->startTransaction();
            // Created after the count was taken, so it accounts for the one extra element after a
            // commit. On rollback it must be deleted exactly once, although both A and C have had
            // it as a child.
            auto *fresh = new ProjectElement("file");
            fresh->setAttribute("Name", "new");
            a->appendChild(fresh);
            a->removeChild(x);
            b->appendChild(x);
            a->removeChild(fresh); // added, then moved on
            c->appendChild(fresh);
            // With the second hop x has been in three parents. A rollback must return it to A, in
            // front of y, and not to B, where it was last removed from.
            if (viaC) {
                b->removeChild(x);
                c->appendChild(x);
            }
            commit ? p->commitTransaction() : p->rollbackTransaction();
            if (commit) {
                EXPECT_EQ(childNames(a), QStringList({"y"}));
                // Moved children are appended, so x follows z in B, or follows "new" in C when it
                // went on.
                EXPECT_EQ(childNames(b), viaC ? QStringList({"z"}) : QStringList({"z", "x"}));
                EXPECT_EQ(childNames(c), viaC ? QStringList({"new", "x"}) : QStringList({"new"}));
                EXPECT_EQ(ProjectElement::instances(), alive + 1);
            } else {
                EXPECT_EQ(childNames(a), QStringList({"x", "y"}));
                EXPECT_EQ(childNames(b), QStringList({"z"}));
                EXPECT_TRUE(childNames(c).isEmpty());
                EXPECT_EQ(ProjectElement::instances(), alive);
            }
        }
    }
}

TEST(ElementChangeTimes, MillisecondClockAndChangeTest)
{
    QDateTime now(QDate(2026, 1, 2), QTime(10, 0, 0, 100));
    // The clock reads now by reference, so changing the variable moves the time that elements
    // record. This makes the times below exact instead of dependent on the speed of the run.
    ProjectElement::setClock([&] { return now; });
    std::unique_ptr<ProjectElement> file(buildTree(
        R"(<file file_name="a.c"><configuration Name="Debug" kept="1" gone="1"/></file>)"));
    ProjectElement *debug = file->getConfigurationElement("Debug");

    // Two sets of the same value both mark the element and refresh the time.
    debug->setAttribute("kept", "1");
    QDateTime first;
    ASSERT_TRUE(debug->hasModifiedProperty("kept", first));
    EXPECT_EQ(first, now);
    // Cleared so that the second set, which changes neither the value nor its presence, has to
    // mark the element again by itself.
    debug->setModified(false);
    // One millisecond is the smallest step QDateTime holds; if times were cut to whole seconds,
    // the difference checked below would be 0.
    now = now.addMSecs(1);
    debug->setAttribute("kept", "1");
    QDateTime second;
    debug->hasModifiedProperty("kept", second);
    EXPECT_EQ(first.msecsTo(second), 1);
    EXPECT_TRUE(debug->modified());
    // Happens at 10:00:00.101. The time of a removal is kept although the attribute is gone, which
    // lets the table below tell a removal after a build from one before it.
    debug->removeAttribute("gone");

    // A build that started earlier in the same second is out of date.
    const QDateTime build(QDate(2026, 1, 2), QTime(10, 0, 0, 0));
    // Both reference times lie in the same second as the changes: build at .000, the changes at
    // .101, later at .500. "kept" is thus newer than build but older than later, which a
    // comparison in whole seconds could not see.
    const QDateTime later(QDate(2026, 1, 2), QTime(10, 0, 0, 500));
    // result is the return value and changed the output argument. The call returns true if the
    // property is set or was removed after the reference time. A property that was never set, or a
    // configuration the file does not have, gives false for both.
    const struct {
        const char *configuration;
        const char *name;
        QDateTime reference;
        bool result;
        bool changed;
    } cases[] = {
        {"Debug", "kept", build, true, true},
        {"Debug", "kept", later, true, false},  // set and not newer: still present
        {"Debug", "gone", build, true, true},   // removed after the build
        {"Debug", "gone", later, false, false}, // removed before it
        {"Debug", "never", build, false, false},
        {"Release", "kept", build, false, false},
    };
    for (const auto &c : cases) {
        // Set afresh for each case so that a true left by an earlier row cannot carry over.
        bool changed = false;
        EXPECT_EQ(file->propertyHasChanged(c.configuration, c.name, c.reference, changed), c.result)
            << c.configuration << " " << c.name;
        EXPECT_EQ(changed, c.changed) << c.configuration << " " << c.name;
    }
    // The installed function refers to the local variable now, so it must be taken out before the
    // test returns.
    ProjectElement::setClock({});
}

TEST(ElementLocation, ProjectDirectoriesAndFileNames)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // One macro expands to an absolute path and the other to a relative name: the first replaces
    // the project directory entirely, the second is still resolved below it.
    MacroSystem macros;
    macros.setGlobalMacro("AbsDir", root + "/lib");
    macros.setGlobalMacro("RelDir", "gen");
    MacroSystem *previous = std::exchange(macroSystem, &macros);

    // A missing and an empty project directory both fall back to the directory of the solution
    // file. expanded is the file name with macros replaced but otherwise as written, so
    // "./src//a.c" keeps its dots and slashes. The last two columns need the cleaned path:
    // "/abs/proj/sub/../a.c" lies directly in /abs/proj, while "/abs/proj/sub/a.c" is only
    // somewhere under it.
    const struct {
        const char *projectDirectory; // null: no attribute
        const char *fileName;
        QString directory;
        QString path;
        QString expanded;
        bool inProject;
        bool underProject;
    } cases[] = {
        {nullptr, "a.c", root, root + "/a.c", "a.c", true, true},
        {"", "src/a.c", root, root + "/src/a.c", "src/a.c", false, true},
        {"../other/./p", "a.c", root + "/../other/./p", root + "/../other/./p/a.c", "a.c", false, false},
        {"/abs/proj", "a.c", "/abs/proj", "/abs/proj/a.c", "a.c", true, true},
        {"/abs/proj", "$(AbsDir)/x.c", "/abs/proj", root + "/lib/x.c", root + "/lib/x.c", false, false},
        {nullptr, "$(RelDir)/y.c", root, root + "/gen/y.c", "gen/y.c", false, true},
        // Names kept as written, and absolute ones that must be cleaned first.
        {nullptr, "./src//a.c", root, root + "/src/a.c", "./src//a.c", false, true},
        {nullptr, "../up/a.c", root, root + "/../up/a.c", "../up/a.c", false, false},
        {"/abs/proj", "/abs/proj/sub/a.c", "/abs/proj", "/abs/proj/sub/a.c", "/abs/proj/sub/a.c", false, true},
        {"/abs/proj", "/abs/proj/sub/../a.c", "/abs/proj", "/abs/proj/a.c", "/abs/proj/a.c", true, true},
        {"/abs/proj", "/abs//proj/./a.c", "/abs/proj", "/abs/proj/a.c", "/abs/proj/a.c", true, true},
        {"/", "/a.c", "/", "/a.c", "/a.c", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.projectDirectory ? c.projectDirectory : "(none)") + " " + c.fileName);
        QString project = QStringLiteral("<project Name=\"P\">");
        // The configuration is left out altogether for a null entry, which keeps a missing
        // attribute apart from an empty one.
        if (c.projectDirectory)
            project += QStringLiteral("<configuration Name=\"Common\" project_directory=\"%1\"/>")
                           .arg(QString::fromLatin1(c.projectDirectory));
        std::unique_ptr<ProjectElement> s(buildTree(
            "<solution Name=\"S\">" + project + "<folder Name=\"F\"><file file_name=\""
            + QString::fromLatin1(c.fileName) + "\"/></folder></project></solution>"));
        // Has to be set before the file is resolved, because relative project directories start
        // from the solution file's directory.
        s->setPath(Path(root + "/S.wzp"));
        // The folder is reached as the last child because a configuration may or may not stand
        // before it. The file sits inside the folder, so finding the project directory means
        // looking past its direct parent.
        ProjectElement *file = s->firstChild()->lastChild()->firstChild();
        file->checkDoFileStuff();
        EXPECT_EQ(file->directory(), c.directory);
        // The expected text goes through Path as well, so both sides have the same form whatever
        // normalising Path does.
        EXPECT_EQ(file->path().filePath(), Path(c.path).filePath());
        EXPECT_EQ(file->expandedFileName(), c.expanded);
        EXPECT_EQ(file->inProjectDirectory(), c.inProject);
        EXPECT_EQ(file->underProjectDirectory(), c.underProject);
        // The file information follows the resolved location, also when it is asked for only
        // after a second resolution.
        EXPECT_EQ(QDir::cleanPath(file->fileInfo().absoluteFilePath()), QDir::cleanPath(c.path));
        // The file information has already been asked for once above, so a copy kept from the
        // first resolution would still name the old file here.
        file->setFileName(QStringLiteral("other/z.c"));
        file->checkDoFileStuff();
        EXPECT_EQ(QDir::cleanPath(file->fileInfo().absoluteFilePath()), QDir::cleanPath(c.directory + "/other/z.c"));
        EXPECT_EQ(file->fileInfo().fileName(), QStringLiteral("z.c"));
    }

    // The cache holds until the file name is set again.
    std::unique_ptr<ProjectElement> s(buildTree(R"(<solution Name="S"><project Name="P"><file file_name="a.c"/></project></solution>)"));
    s->setPath(Path(root + "/S.wzp"));
    ProjectElement *file = s->firstChild()->firstChild();
    file->checkDoFileStuff();
    // Changing the attribute directly does not discard the resolved location, so the following
    // call keeps the result for a.c. setFileName does discard it, and the element counts as
    // unresolved until the next call.
    file->setAttribute("file_name", "b.c");
    file->checkDoFileStuff();
    EXPECT_EQ(file->path().fileName(), "a.c");
    file->setFileName("c.c");
    EXPECT_FALSE(file->locationResolved());
    // The name comes straight from the file name and needs no resolved location.
    EXPECT_EQ(file->getName(), "c.c");
    macroSystem = previous;
}

TEST(ElementAttributes, XmlCopiesAreLatin1InNameOrder)
{
    XMLDocument document(false);
    // Made current before the XML elements are created. It points to a local document, so it is
    // reset to null at the end of the test.
    Pool::setCurrentPool(&document);
    XMLElement in("file");
    // The byte e9 is "é" in Latin-1. The escape ends at the dot, which is not a hexadecimal digit.
    // Reading this as UTF-8 would fail, since the byte does not form a valid sequence there.
    in.setAttribute("file_name", "caf\xe9.c");
    in.setAttribute("Name", "x");
    ProjectElement e("file");
    // The old value shows that copying overwrites an existing attribute. Flag and times are then
    // cleared, because the checks below expect the copy to leave no trace in either, unlike
    // setAttribute.
    e.setAttribute("Name", "old");
    e.setModified(false);
    e.clearChangeTimes();
    e.setAttributesFrom(&in);
    EXPECT_EQ(e.attribute("file_name"), QString::fromUtf8("café.c"));
    EXPECT_EQ(e.attribute("Name"), "x");
    EXPECT_FALSE(e.modified());
    QDateTime when;
    EXPECT_FALSE(e.hasModifiedProperty("Name", when));

    XMLElement out("file");
    e.getAttributesFrom(&out);
    QStringList names;
    for (const XMLAttribute &a : out.getAttributeList())
        names.append(QString::fromLatin1(a.name));
    // The input had file_name first. The output is ordered by character code, where "N" comes
    // before "f".
    EXPECT_EQ(names, QStringList({"Name", "file_name"}));
    // Writing turns the text back into the same single byte, so a copy in and out leaves the value
    // unchanged.
    EXPECT_STREQ(out.attribute("file_name"), "caf\xe9.c");
    Pool::setCurrentPool(nullptr);
}

} // namespace
