// File types and their registry; the file-dialog filter groups.
#include "project/FileType.h"
#include "project/FilterGroupManager.h"

#include "foundation/XMLDocument.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace dravo::test;

namespace {

// Records every call-back as "operation description".
class RecordingHandler : public FileTypeHandler
{
public:
    // Each call-back passes its own word to note and drops the project file, so the tests can hand
    // over a null one.
    bool onFileView(FileType *t, const Path &p, ProjectFile *) override { return note("view", t, p); }
    bool onFileDisassemble(FileType *t, const Path &p, ProjectFile *) override { return note("disassemble", t, p); }
    bool onFilePreprocess(FileType *t, const Path &p, ProjectFile *) override { return note("preprocess", t, p); }
    bool onFileEdit(FileType *t, const Path &p, ProjectFile *) override { return note("edit", t, p); }
    bool onFileLoad(FileType *t, const Path &p, ProjectFile *) override { return note("load", t, p); }
    bool onFileRun(FileType *t, const Path &p, ProjectFile *) override { return note("run", t, p); }
    bool onFileCompile(FileType *t, const Path &p, ProjectFile *) override { return note("compile", t, p); }
    bool onFileBuild(FileType *t, const Path &p, ProjectFile *) override { return note("build", t, p); }
    QStringList calls;

private:
    // Answers true for every call, so a false from open or preprocess can't have come from this
    // handler. The entry has the file name without its directory: viewing /x/a.c with type T is
    // noted as "view T a.c".
    bool note(const char *what, FileType *t, const Path &p)
    {
        calls.append(QString::fromLatin1(what) + ' ' + t->description() + ' ' + p.fileName());
        return true;
    }
};

TEST(FileTypes, OpenPerformsTheFirstDefaultOperationOffered)
{
    // Declared before the types that get its address, so it is destroyed after them.
    RecordingHandler handler;
    // An operation runs when its bit is in both masks, and in these rows the lowest shared bit
    // wins: Edit|View holds 4 and 1, so view is called, and Build|Compile against 0x7f, all seven
    // bits, gives compile before build. With no shared bit, as Edit against Disassemble or 0x7f
    // against 0, open answers false.
    const struct {
        int operations;
        int defaultOperation;
        const char *call; // null: open answers false
    } rows[] = {
        {FileType::Edit | FileType::View, FileType::Edit | FileType::View, "view"},
        {FileType::Edit | FileType::Disassemble, FileType::Edit | FileType::Disassemble, "disassemble"},
        {FileType::Edit, FileType::Disassemble, nullptr},
        {FileType::Load | FileType::Run, FileType::Run, "run"},
        {FileType::Build | FileType::Compile, 0x7f, "compile"},
        {FileType::Build, FileType::Build, "build"},
        {FileType::Load, FileType::Load, "load"},
        {0x7f, 0, nullptr},
    };
    for (const auto &r : rows) {
        // The rows share one handler, so calls left from the row before would spoil the
        // comparison.
        handler.calls.clear();
        FileType type("T", false, r.operations, r.defaultOperation, false, &handler);
        EXPECT_EQ(type.open(Path("/x/a.c"), nullptr), r.call != nullptr) << r.operations << "/" << r.defaultOperation;
        // The whole list is compared: a row must cause exactly one call, and a row with a null
        // call must leave the handler untouched, not just answer false.
        EXPECT_EQ(handler.calls, r.call ? QStringList{QString::fromLatin1(r.call) + " T a.c"} : QStringList());
    }
    // Preprocess has no bit among the seven operations, so it must reach the handler even from a
    // type whose two masks are 0. The fifth argument is what history() gives back.
    FileType type("P", false, 0, 0, true, &handler);
    handler.calls.clear();
    EXPECT_TRUE(type.preprocess(Path("/x/b.c"), nullptr));
    EXPECT_EQ(handler.calls, QStringList({"preprocess P b.c"}));
    EXPECT_TRUE(type.history());
    // Added to an empty mask, Edit must be the sole bit set afterwards.
    type.addOperation(FileType::Edit);
    EXPECT_EQ(type.operations(), FileType::Edit);
    // Every operation is offered and is a default here, so the false answer can come only from the
    // handler argument left out.
    FileType alone("A", true, 0x7f, 0x7f);
    EXPECT_FALSE(alone.open(Path("/x/a.c"), nullptr)) << "no handler, no override";

    // A description belongs to exactly one bit. A combination such as 3 (View and Disassemble
    // together), a bit past the last one and 0 all give an empty text.
    const struct {
        int operation;
        const char *text;
    } descriptions[] = {{1, "View"}, {2, "Disassemble"}, {4, "Edit"}, {8, "Load"}, {16, "Run"},
                        {32, "Compile"}, {64, "Build"}, {3, ""}, {128, ""}, {0, ""}};
    for (const auto &d : descriptions)
        EXPECT_EQ(FileType::getOperationDescription(d.operation), d.text) << d.operation;
}

TEST(FileTypes, LookupByExtensionWithoutADisplay)
{
    FileTypes registry;
    // add hands back the entry, and the rows below compare that pointer, so they check which entry
    // was found and not merely an equal one.
    FileType *text = registry.add("txt", new FileType("Text", false, FileType::Edit));
    FileType *gz = registry.add("gz", new FileType("Compressed", true, 0));
    // Letter case is ignored and the text after the last dot decides: archive.tar.gz is looked up
    // as gz. A dot in a directory name doesn't count, and a name without an extension or ending in
    // a dot finds nothing.
    const struct {
        const char *path;
        FileType *type;
    } rows[] = {
        {"/d/MAIN.TXT", text}, {"/d/main.txt", text}, {"/d/archive.tar.gz", gz},
        {"/d/README", nullptr}, {"/d.txt/file", nullptr}, {"/d/file.", nullptr},
    };
    for (const auto &r : rows)
        EXPECT_EQ(registry.getFileType(Path(r.path)), r.type) << r.path;
    EXPECT_EQ(FileTypes::getExtension(Path("/d/archive.tar.GZ")), "gz");
    // No icon is made without a display: the command-line programs use the registry too.
    EXPECT_EQ(text->pixmap(), nullptr);
    EXPECT_EQ(registry.pixmap(Path("/d/README")), nullptr);
}

// The document types we read agree with `head -c 1024 F | grep -o '<!DOCTYPE [A-Za-z0-9_]*'`.
TEST(FileTypes, DocumentTypesAgreeWithHeadAndGrep)
{
    DRAVO_REQUIRE_TOOL("head");
    DRAVO_REQUIRE_TOOL("grep");
    FileTypes registry;
    // Document type names and extensions are keys of the same registry; the xml entry added below
    // is the fallback for XML files whose document type has no entry.
    FileType *memoryMap = registry.add("Board_Memory_Definition_File", new FileType("Memory Map", false, FileType::Edit));
    FileType *placement = registry.add("Linker_Placement_File", new FileType("Section Placement", false, FileType::Edit));
    FileType *targets = registry.add("DravoOmbrel_Target_Definition_File", new FileType("Targets", false, FileType::Edit));
    FileType *xml = registry.add("xml", new FileType("XML", false, FileType::Edit));
    const QMap<QString, FileType *> byName{{"Board_Memory_Definition_File", memoryMap},
                                          {"Linker_Placement_File", placement},
                                          {"DravoOmbrel_Target_Definition_File", targets}};
    const QStringList files = QDir(dataPath("doctypes")).entryList(QDir::Files, QDir::Name);
    // Guards against an empty or missing directory, where the loop would check nothing and the
    // test would still pass.
    ASSERT_GE(files.size(), 7);
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dataPath("doctypes/" + name);
        // The path goes in as $1, so the shell doesn't interpret characters in it; the extra "sh"
        // fills $0.
        const ToolResult oracle = runTool("sh", {"-c", "head -c 1024 \"$1\" | grep -o '<!DOCTYPE [A-Za-z0-9_]*'", "sh", path});
        // "<!DOCTYPE " is 10 characters long, so mid(10) leaves the bare name, or an empty string
        // when grep found nothing.
        const QString expected = QString::fromLatin1(oracle.out).trimmed().mid(10);
        // Null stands for no document type. It is turned into a null QString, which Qt compares
        // equal to the empty string the tools give.
        const char *ours = XMLDocument::xmlDocumentType(QFile::encodeName(path).constData());
        EXPECT_EQ(ours ? QString::fromLatin1(ours) : QString(), expected);
        FileType *type = registry.getFileType(Path(path));
        EXPECT_EQ(type, byName.value(expected, xml));
    }
    // Fixed answers beside the computed ones, so that a fault shared by the tools and the reader
    // can't hide here.
    EXPECT_EQ(registry.getFileType(Path(dataPath("doctypes/board.xml"))), memoryMap);
    EXPECT_EQ(registry.getFileType(Path(dataPath("doctypes/missing.xml"))), xml) << "unreadable: the xml entry";
}

TEST(FilterGroups, StandardGroupsAndMatching)
{
    FilterGroupManager groups;
    const QStringList filters = groups.filters(3);
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(filters.size(), 17);
    EXPECT_EQ(filters.first(), "C Source Files|c");
    EXPECT_EQ(filters[8], "Assembly Source Files|asm;s;inc;arm");
    EXPECT_EQ(filters.last(), "All Files|*");
    // Extensions are compared with their case, so CPP falls to the other files although cpp is
    // known. The star is matched as an ordinary entry of its group, not as a wildcard that would
    // take in every extension.
    const struct {
        const char *extension;
        const char *description;
    } rows[] = {
        {"c", "C Source Files"}, {"h", "C Header Files"}, {"cpp", "C and C++ Files"}, {"hxx", "C and C++ Files"},
        {"CPP", "(Other Files)"}, {"*", "All Files"}, {"", "(Other Files)"}, {"arm", "Assembly Source Files"},
        {"wzp", "Project Files"}, {"xslt", "XML Files"}, {"jam", "STAPL Files"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(groups.matchExtension(r.extension), r.description) << r.extension;

    // The new group goes to the end, even after All Files, and keeps its text as given, trailing
    // semicolon included. It repeats c, which a standard group already has, to show that the
    // earlier group wins.
    groups.addGroup("Mine|c;zz;", 7);
    EXPECT_EQ(groups.filters().last(), "Mine|c;zz;");
    EXPECT_EQ(groups.matchExtension("c"), "C Source Files") << "the first group keeps an extension";
    EXPECT_EQ(groups.matchExtension("zz"), "Mine");

    // The description ends at the first bar and the extensions at the second, so "Three|x|y" loses
    // the y. The list drops empty pieces, but the wildcard form keeps them: "a;;b;" splits into a,
    // empty, b, empty and becomes "*.a *. *.b *.". Without a bar the extensions are one empty
    // piece, hence the lone "*.".
    const struct {
        const char *group;
        const char *description;
        const char *extensions;
        QStringList list;
        const char *wild;
    } texts[] = {
        {"Text Files|txt;log", "Text Files", "txt;log", {"txt", "log"}, "*.txt *.log"},
        {"All Files|*", "All Files", "*", {"*"}, "*.*"},
        {"Trail|a;;b;", "Trail", "a;;b;", {"a", "b"}, "*.a *. *.b *."},
        {"Three|x|y", "Three", "x", {"x"}, "*.x"},
        {"NoBar", "NoBar", "", {}, "*."},
    };
    for (const auto &t : texts) {
        EXPECT_EQ(FilterGroupManager::description(t.group), t.description) << t.group;
        EXPECT_EQ(FilterGroupManager::extensions(t.group), t.extensions) << t.group;
        EXPECT_EQ(FilterGroupManager::extensionList(t.group), t.list) << t.group;
        EXPECT_EQ(FilterGroupManager::wildExtensions(t.group, " "), t.wild) << t.group;
    }
    // The separator is the caller's choice; the table above uses a space throughout.
    EXPECT_EQ(FilterGroupManager::wildExtensions("Text Files|txt;log", ";"), "*.txt;*.log");

    // The merged list is in sorted order, holds c a single time and has no empty entry.
    const QStringList all = FilterGroupManager::allExtensions();
    EXPECT_TRUE(all.contains("*"));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(all.count("c"), 1);
    EXPECT_FALSE(all.contains(""));
}

} // namespace
