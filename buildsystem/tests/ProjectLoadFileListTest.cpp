/*
 * Runs ProjectLoadFileList against real small files in a temporary directory, with the project
 * system, the build rules and the caller replaced by fakes. One path starts from a project
 * element: the fakes supply its output file and property texts, and an optional additional file is
 * loaded ahead of the output. The other path starts from a plain list of file names, as a command
 * line gives them. Both fill a LoadFileList, return the last file loaded and turn to the caller
 * when a raw binary lacks a load address. Failures arrive as HException, whose exact texts are
 * compared.
 */
#include "expr/loadfile/ProjectLoadFileList.h"

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/BuildSystem.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

using dravo::test::writeFile;

// Property values per element, by save name.
class FakeProjectSystem : public ProjectSystem
{
public:
    // A property that was not set reads as an empty string, not as its default value, because
    // QMap::value() returns an empty QString for a missing key.
    QString settingFor(ProjectElement *element, const PropertyClass *property, const QString &configuration,
                       PropertyInheritanceInfo *) override
    {
        EXPECT_EQ(configuration, expectedConfiguration);
        return values.value({element, property->saveName()});
    }
    QMap<QPair<ProjectElement *, QString>, QString> values;
    QString expectedConfiguration;
};

// Outputs per element; "$(ProjectDir)" stands for the element's build macros.
class FakeBuildSystem : public BuildSystem
{
public:
    FakeBuildSystem() { createLoadFileProperties({"bin", "ihex", "hex", "tihex", "srec"}); }
    QString settingForExpanded(ProjectElement *element, const PropertyClass *property,
                               const QString &configuration) override
    {
        // Counts the calls so that a test can tell which property texts go through macro expansion
        // and which are read as they stand.
        ++expansions;
        return projectSystem->settingFor(element, property, configuration).replace("$(ProjectDir)", projectDir);
    }
    QString output(ProjectElement *element, const QString &, bool executable) override
    {
        EXPECT_TRUE(executable);
        // An element without an entry yields an empty name, which is how the tests express a
        // project with no output.
        return outputs.value(element);
    }
    QMap<ProjectElement *, QString> outputs;
    QString projectDir;
    int expansions = 0;
};

// The main window or the command-line loader.
class FakeCaller : public ProjectLoadFileList
{
public:
    bool getLoadAddress(uint32_t &address) override
    {
        // Counted before the answer is known, so a refused request counts too. The tests use it to
        // prove that files with their own addresses never cause a question.
        ++asked;
        address = answer;
        return haveAnswer;
    }
    bool getStartAddress(uint32_t &address) override
    {
        address = start;
        return haveStart;
    }
    QString getFileType() override { return fileType; }

    int asked = 0;
    bool haveAnswer = false;
    uint32_t answer = 0;
    bool haveStart = false;
    uint32_t start = 0;
    QString fileType = "Detect";
};

// gtest builds a new fixture for each test, so properties, outputs and counters start afresh
// there. Within one test they persist from step to step, and later steps rely on that or overwrite
// them.
class ProjectLoadFileListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        builds.projectDir = dir.path();
        projects.expectedConfiguration = "Debug";
        // The first record puts four bytes at 0x1000 and the second (type 05) gives the start
        // address 0x08000101. Each record ends in a checksum that brings its byte sum to zero:
        // 04+10+00+00+01+02+03+04 is 0x1E, hence E2. Changing a digit means recomputing it.
        writeFile(file("app.hex"), ":0410000001020304E2\n:0400000508000101ED\n:00000001FF\n");
        writeFile(file("app.bin"), "\x01\x02\x03\x04");
        writeFile(file("boot.bin"), "\xAA\xBB");
        // One S1 record: count 05 covers two address bytes (0x1000), two data bytes and the
        // checksum. 05+10+00+AA+BB is 0x17A, and the complement of its low byte is 85. There is no
        // start record, so an entry point has to come from elsewhere.
        writeFile(file("app.srec"), "S1051000AABB85\n");
        // The literal is split because a hex escape takes in every hex digit that follows:
        // "\x7FELF" would read the E as part of the escape.
        writeFile(file("app.elf"), "\x7F" "ELF");
    }
    QString file(const QString &name) const { return dir.filePath(name); }
    void set(const char *name, const QString &value) { projects.values[{element, QString(name)}] = value; }

    static uint32_t firstAddress(LoadFileInterface *f) { return f->loadFileSections().firstSectionStartAddress(); }

    // The HException text of a call, or "no error".
    static QString error(const std::function<void()> &call)
    {
        // Only HException is turned into text; any other exception reaches gtest and fails the
        // test. A call that unexpectedly succeeds gives "no error", which then shows up in the
        // failed comparison.
        try {
            call();
        } catch (const HException &e) {
            return e.message();
        }
        return "no error";
    }

    QTemporaryDir dir;
    // Must stay ahead of the two references below, since members are initialised in declaration
    // order and both are made from it.
    BuildServicesScope scope;
    FakeProjectSystem &projects = scope.makeProjects<FakeProjectSystem>();
    FakeBuildSystem &builds = scope.makeRules<FakeBuildSystem>();
    FakeCaller caller;
    char tag = 0;
    // The address of tag serves only as a unique, non-null key for the fakes' maps. No
    // ProjectElement exists behind it, so nothing may dereference it.
    ProjectElement *element = reinterpret_cast<ProjectElement *>(&tag);
};

TEST_F(ProjectLoadFileListTest, HexOutputNeedsNoAddress)
{
    builds.outputs[element] = file("app.hex");
    set("external_load_file_type", "Detect");
    LoadFileList list;
    LoadFileInterface *main = caller.getLoadFileList(element, "Debug", list);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.items()[0].loadFile, main);
    EXPECT_TRUE(list.items()[0].owned);
    EXPECT_EQ(list.items()[0].name, file("app.hex").toLocal8Bit());
    // Hex records carry their own addresses, so the caller is not asked.
    EXPECT_EQ(caller.asked, 0);
    EXPECT_EQ(firstAddress(main), 0x1000u);
    EXPECT_EQ(main->entryPoint(), 0x08000101u);
}

TEST_F(ProjectLoadFileListTest, BinaryOutputTakesTheProjectAddressOrAsks)
{
    builds.outputs[element] = file("app.bin");
    {
        LoadFileList list;
        EXPECT_EQ(error([&] { caller.getLoadFileList(element, "Debug", list); }), "No load address specified");
        EXPECT_EQ(caller.asked, 1);
        // The failed load leaves nothing behind in the list.
        EXPECT_TRUE(list.isEmpty());
    }
    {
        caller.haveAnswer = true;
        caller.answer = 0x400;
        LoadFileList list;
        EXPECT_EQ(firstAddress(caller.getLoadFileList(element, "Debug", list)), 0x400u);
        // The count runs on from the block above: one refused question and one answered.
        EXPECT_EQ(caller.asked, 2);
    }
    struct Case { const char *load, *start; uint32_t address, entry; };
    // The second row shows that a leading zero means octal, so "0100" is 64 while "256" is
    // decimal. In the third, text after the number is ignored, and "junk" as a start address gives
    // 0.
    const Case cases[] = {{"0x08000000", "0x08000101", 0x08000000, 0x08000101},
                          {"0100", "256", 0100, 256},
                          {"0x20000000 (RAM)", "junk", 0x20000000, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.load);
        set("external_load_address", c.load);
        set("external_start_address", c.start);
        LoadFileList list;
        LoadFileInterface *f = caller.getLoadFileList(element, "Debug", list);
        EXPECT_EQ(firstAddress(f), c.address);
        // Also holds for "junk": a start text without a number still yields an entry point, at
        // address 0.
        ASSERT_TRUE(f->hasEntryPoint());
        EXPECT_EQ(f->entryPoint(), c.entry);
    }
    // Unchanged since the blocks above: with a load address in the project the caller is not
    // consulted.
    EXPECT_EQ(caller.asked, 2);
}

TEST_F(ProjectLoadFileListTest, AdditionalFileComesFirstWithItsOwnTypeAndAddress)
{
    // No type is set for the output, so its property reads as empty. For a project output that
    // works like "Detect", and the .hex file still loads.
    builds.outputs[element] = file("app.hex");
    set("debug_additional_load_file", "$(ProjectDir)/boot.bin");
    LoadFileList list;
    caller.getLoadFileList(element, "Debug", list);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.items()[0].name, file("boot.bin").toLocal8Bit()); // the expanded text
    // An additional binary without an address goes to 0 and does not ask, unlike the output
    // binary, which needs an address from the project or the caller.
    EXPECT_EQ(firstAddress(list.items()[0].loadFile), 0u);
    EXPECT_EQ(list.items()[1].name, file("app.hex").toLocal8Bit());
    // Only the additional file's name is expanded; its type and address, and the output's
    // properties, are read unexpanded.
    EXPECT_EQ(builds.expansions, 1);
    EXPECT_EQ(caller.asked, 0);

    set("debug_additional_load_file_address", "0x08004000");
    set("debug_additional_load_file_type", "srec"); // the name's suffix is overridden
    set("debug_additional_load_file", "$(ProjectDir)/app.srec");
    LoadFileList second;
    caller.getLoadFileList(element, "Debug", second);
    // The address property now says 0x08004000, but the S-record's own 0x1000 wins. The binary
    // file further down, which has no address of its own, does take the property.
    EXPECT_EQ(firstAddress(second.items()[0].loadFile), 0x1000u);

    set("debug_additional_load_file", "$(ProjectDir)/app.bin");
    set("debug_additional_load_file_type", "Detect");
    LoadFileList third;
    caller.getLoadFileList(element, "Debug", third);
    EXPECT_EQ(firstAddress(third.items()[0].loadFile), 0x08004000u);
}

TEST_F(ProjectLoadFileListTest, ProjectFailures)
{
    LoadFileList list;
    // A project without output is no error: the result is null, no exception is thrown and the
    // list stays empty.
    EXPECT_EQ(caller.getLoadFileList(element, "Debug", list), nullptr); // no output
    EXPECT_TRUE(list.isEmpty());

    struct Case { const char *output; const char *type; const char *expected; };
    const Case cases[] = {
        {"missing.hex", "", "missing.hex does not exist."},
        {"app.elf", "Detect", "Cannot load unknown load file type app.elf"},
        {"app.hex", "elf", "Cannot load unknown load file type app.hex"},
        {"app.srec", "ihex", "missing record mark in hex file : line 1"}, // reader errors pass through
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        builds.outputs[element] = file(c.output);
        set("external_load_file_type", c.type);
        LoadFileList failed;
        EXPECT_EQ(error([&] { caller.getLoadFileList(element, "Debug", failed); }), c.expected);
        EXPECT_TRUE(failed.isEmpty());
    }
    // A failing additional file keeps the output out of the list too.
    builds.outputs[element] = file("app.hex");
    set("external_load_file_type", "");
    set("debug_additional_load_file", "$(ProjectDir)/nothing.bin");
    // The loop left an S-record output with type "ihex", so both were reset above. The additional
    // file is then the only thing that can fail.
    LoadFileList failed;
    EXPECT_EQ(error([&] { caller.getLoadFileList(element, "Debug", failed); }), "nothing.bin does not exist.");
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(ProjectLoadFileListTest, CommandLineFiles)
{
    caller.haveAnswer = true;
    caller.answer = 0x08000000;
    caller.haveStart = true;
    caller.start = 0x08000201;
    LoadFileList list;
    LoadFileInterface *last = caller.getLoadFileList(QStringList{file("app.bin"), file("app.hex"), file("app.srec")}, list);
    ASSERT_EQ(list.count(), 3);
    // Of the three files only the binary needs a load address, so there is one question.
    EXPECT_EQ(caller.asked, 1);
    EXPECT_EQ(last, list.items()[2].loadFile);
    EXPECT_EQ(firstAddress(list.items()[0].loadFile), 0x08000000u);
    // The caller's start address fills in for files that have none, here the binary and the
    // S-record file; the hex file keeps its own.
    EXPECT_EQ(list.items()[0].loadFile->entryPoint(), 0x08000201u);
    EXPECT_EQ(list.items()[1].loadFile->entryPoint(), 0x08000101u); // its own start record
    EXPECT_EQ(list.items()[2].loadFile->entryPoint(), 0x08000201u);
    EXPECT_EQ(list.items()[2].name, file("app.srec").toLocal8Bit());
    EXPECT_EQ(caller.getLoadFileList(QStringList{}, list), nullptr);

    // kept is the number of files still in the list after the failure. Names are loaded in order
    // and earlier ones stay, whereas a failing project load leaves the list empty.
    struct Case { QStringList names; bool haveAddress; const char *fileType; QString expected; int kept; };
    // A binary is accepted as the first name in the load above but refused here after a hex file,
    // even with an address available. An empty file type is an error on this path, though a
    // project output treats it as detection.
    const Case cases[] = {
        {{file("app.hex"), file("app.bin")}, true, "Detect",
         "only one load file without address information can be specified", 1},
        {{file("app.bin")}, false, "Detect", "no load address specified (-loadaddress option)", 0},
        {{file("app.hex"), file("app.elf")}, true, "Detect", "Cannot determine type of file \"app.elf\"", 1},
        {{file("app.hex")}, true, "elf", "Cannot load file \"app.hex\"", 0},
        {{file("app.hex")}, true, "", "Cannot determine type of file \"app.hex\"", 0},
        {{file("gone.hex")}, true, "Detect", "cannot open " + file("gone.hex"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        caller.haveAnswer = c.haveAddress;
        caller.fileType = c.fileType;
        LoadFileList failed;
        EXPECT_EQ(error([&] { caller.getLoadFileList(c.names, failed); }), c.expected);
        EXPECT_EQ(failed.count(), c.kept);
    }
    // A file type given for every name replaces detection.
    caller.fileType = "srec";
    LoadFileList typed;
    // The caller still offers 0x08000000 from the settings above, but the address in the S-record
    // is used.
    EXPECT_EQ(firstAddress(caller.getLoadFileList(QStringList{file("app.srec")}, typed)), 0x1000u);
}

TEST_F(ProjectLoadFileListTest, AddressTexts)
{
    struct Case { const char *text; uint32_t value; };
    // The prefix picks the base: 0x or 0X for hexadecimal, a leading 0 for octal, otherwise
    // decimal. Reading stops at the first character that does not fit, so "019" gives 1 because 9
    // is no octal digit, and text without digits gives 0. A value beyond 32 bits is held at
    // 0xFFFFFFFF, not cut to its low bits.
    const Case cases[] = {{"", 0}, {"junk", 0}, {"0x1F", 0x1F}, {"0X8000000z", 0x8000000}, {"017", 15},
                          {"019", 1}, {"42 bytes", 42}, {"0x", 0}, {"99999999999", 0xFFFFFFFF}, {"0xFFFFFFFF", 0xFFFFFFFF}};
    for (const Case &c : cases)
        EXPECT_EQ(ProjectLoadFileList::addressFromText(c.text), c.value) << c.text;
}

TEST_F(ProjectLoadFileListTest, LoadFilePropertiesOfTheBuildRules)
{
    // "Detect" followed by the types the fake rules pass to createLoadFileProperties, in the same
    // order, since the choices are compared as joined text.
    const QStringList types = {"Detect", "bin", "ihex", "hex", "tihex", "srec"};
    const QString external = "External Build", externalGroup = "External Build Options";
    const QString debugger = "Debugger", debuggerGroup = "Debugger Options";
    // For the two type properties help holds only the opening of the text, because the list of
    // types follows it; for the others it is the whole text.
    struct Case { const char *name; QString page, group, title, help, defaultValue; QStringList choices; };
    const Case cases[] = {
        {"external_load_file_type", external, externalGroup, "Load File Type",
         "The file type of the externally built executable. The options are <b>", "Detect", types},
        {"external_load_address", external, externalGroup, "Load Address",
         "The address to load the externally built executable.", "", {}},
        {"external_start_address", external, externalGroup, "Start Address",
         "The address to start the externally built executable running from.", "", {}},
        {"debug_additional_load_file", debugger, debuggerGroup, "Additional Load File",
         "Additional file to load on debug load. This property will have macro expansion applied to it.", "", {}},
        {"debug_additional_load_file_address", debugger, debuggerGroup, "Additional Load File Address",
         "The address to load the additional load file.", "", {}},
        {"debug_additional_load_file_type", debugger, debuggerGroup, "Additional Load File Type",
         "The file type of the additional load file. The options are <b>", "Detect", types},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PropertyClass *p = builds.findProperty(c.name);
        // Asserted, not merely expected, because the pointer is dereferenced right below.
        ASSERT_TRUE(p);
        EXPECT_EQ(p->page(), c.page);
        EXPECT_EQ(p->group(), c.group);
        EXPECT_EQ(p->shortDescription(), c.title);
        EXPECT_EQ(p->defaultValue(), c.defaultValue);
        // The type properties are choices among "Detect" and the rules' types, which their
        // help text lists in bold.
        EXPECT_EQ(p->enumerates().join(", ").toStdString(), c.choices.join(", ").toStdString());
        if (c.choices.isEmpty()) {
            EXPECT_EQ(p->longDescription(), c.help);
        } else {
            EXPECT_TRUE(p->longDescription().startsWith(c.help + "Detect")) << p->longDescription().toStdString();
            EXPECT_TRUE(p->longDescription().endsWith("srec</b>.")) << p->longDescription().toStdString();
        }
    }
    // Each is defined once.
    for (const Case &c : cases) {
        // The registry is reached without an instance, while each test's fixture constructs
        // another FakeBuildSystem. Creating the properties again must therefore not add a second
        // entry under the same save name.
        const PropertyClassList &registry = BuildSystem::propertyClasses();
        EXPECT_EQ(std::count_if(registry.begin(), registry.end(),
                                [&](const PropertyClass *p) { return p->saveName() == c.name; }),
                  1)
            << c.name;
    }
}

} // namespace
