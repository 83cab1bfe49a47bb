// The ARM target's settings read from the ARM project properties of a solution of the project
// model: a table of projects and what the target makes of each (architecture, core, byte order,
// capability bits, the loader, its parameter and sections, the scripts), and the loader
// configurations: the default loader, the applicable ones and the choice of one.
#include "arm/target/tests/ARMTargetTestSupport.h"
#include "debugger/tests/ElfLoaderProgramsSupport.h"

#include "arm/target/ARMCommsChannelMemoryInterface.h"
#include "buildsystem/BuildSystem.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The loader program, built once for the file.
BoardPrograms &programs()
{
    // The local static is built on the first call and kept until the process ends, so the paths
    // handed out stay usable in both loader tests and the copy made by one run is still there in a
    // repeated run. Callers check ok() before using a path.
    static BoardPrograms built(1000, false);
    return built;
}

// The defaults describe a little-endian v4T target with no loader, parameter, sections or scripts,
// so a row states only what its properties change. A field left alone is still compared, which
// makes each row check that unrelated settings did not move.
struct Expected {
    ARM::ARMInstructionSetArchitecture architecture = ARM::v4T;
    ARM::ARMCoreType coreType = ARM::unknownCoreType;
    Endian::EndianType endian = Endian::Little;
    unsigned capabilities = 0;
    // Compared as text with what channelKind returns, so the spellings here and there must stay
    // the same.
    const char *channel = "none"; // "dcc", "fast dcc" or "none"
    bool loaderFile = false;
    QString loaderFileSuffix;
    QString loaderType;
    // Compared as a bool. When it is 0 the test leaves the parameter value unchecked, because only
    // its absence is expected.
    int hasParameter = 0;
    unsigned parameter = 0;
    QString firstSection;
    QString lastSection;
    bool resetAfterDownload = false;
    QString resetScript;
    QString loaderResetScript;
    QString getPartNameScript;
    QString matchPartNameScript;
};

struct Case {
    // Only the pointer is stored, so it has to outlive the table; the rows use string literals.
    const char *name;
    std::vector<std::pair<const char *, QString>> properties; // in "Common"
    Expected expected;
};

// The target's capabilities start as a hardware target's: 0xA97F. Without a loader the eight
// loader bits go and 0x1 stays; with one they follow the can-properties, whose defaults are
// Yes except "Can Only Verify With Download".
constexpr unsigned kNoLoader = 0x7F;
// The sum is 0x5E97F. Of the loader bits only 0x20000 is left out: it belongs to "Can Only Verify
// With Download", whose default is No.
constexpr unsigned kLoaderDefaults = 0x7F | 0x100 | 0x800 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x40000;

// Builds the table from two base expectations, one without a loader and one for a DCC loader with
// default properties; each block copies a base and changes the fields its properties affect. It is
// a function and not a constant so that the loader program is built while a test runs, after the
// ok() check, and not during static initialization.
std::vector<Case> cases()
{
    const QString loader = programs().loader();
    Expected noLoader;
    noLoader.capabilities = kNoLoader;
    Expected dcc;
    dcc.capabilities = kLoaderDefaults;
    dcc.channel = "dcc";
    dcc.loaderFile = true;
    dcc.loaderFileSuffix = "/loader.elf";
    dcc.loaderType = "Comms Channel Loader";
    dcc.resetAfterDownload = true;

    std::vector<Case> table;
    {
        Expected e = noLoader;
        e.architecture = ARM::v5TE;
        e.coreType = ARM::ARM926EJ_S;
        e.endian = Endian::Big;
        e.resetScript = "Reset();";
        // The properties deliberately contradict the expectation. With no loader file path, "can
        // peek" No does not clear 0x1, "can erase range" Yes does not set 0x100, and both reset
        // after download and the loader reset script are ignored. The plain reset script does not
        // depend on a loader and is kept.
        table.push_back({"no loader: the loader bits whatever the can-properties say",
                         {{"arm_architecture", "v5TE"}, {"arm_core_type", "ARM926EJ-S"}, {"arm_endian", "Big"},
                          {"arm_target_loader_can_erase_range", "Yes"}, {"arm_target_loader_can_peek", "No"},
                          {"arm_target_loader_reset_after_download", "Yes"},
                          {"target_loader_reset_script", "Loader();"}, {"target_reset_script", "Reset();"}},
                         e});
    }
    {
        Expected e = dcc;
        e.coreType = ARM::ARM7TDMI;
        table.push_back({"a loader with the default properties",
                         {{"arm_core_type", "ARM7TDMI"}, {"arm_target_flash_loader_file_path", loader}}, e});
    }
    {
        Expected e = dcc;
        // Works out to 0x7E | 0x20000 = 0x2007E. Unlike the row without a loader, 0x1 is cleared
        // here, because with a loader present the can-properties decide it.
        e.capabilities = (kNoLoader & ~0x1u) | 0x20000;
        e.resetAfterDownload = false;
        table.push_back({"every loader flag turned round",
                         {{"arm_target_flash_loader_file_path", loader},
                          {"arm_target_loader_can_erase_range", "No"}, {"arm_target_loader_can_erase_all", "No"},
                          {"arm_target_loader_can_lock_range", "No"}, {"arm_target_loader_can_lock_all", "No"},
                          {"arm_target_loader_can_unlock_range", "No"}, {"arm_target_loader_can_unlock_all", "No"},
                          {"arm_target_loader_can_only_verify_with_download", "Yes"},
                          {"arm_target_loader_can_only_download_after_erase", "No"},
                          {"arm_target_loader_can_peek", "No"}, {"arm_target_loader_reset_after_download", "No"}},
                         e});
    }
    // The parameter text is read as strtoul reads it with base 0: a 0x or 0X prefix means
    // hexadecimal, a leading 0 octal ("010" is 8), and reading stops at the first character that
    // is no digit ("12abc" is 12). The last value is the largest that fits 32 bits. The text also
    // serves as the row's name.
    for (const auto &[text, value] : std::vector<std::pair<const char *, unsigned>>{
             {"0x20000000", 0x20000000}, {"0X1F", 0x1F}, {"010", 8}, {"12abc", 12}, {"4294967295", 0xFFFFFFFF}}) {
        Expected e = dcc;
        e.hasParameter = 1;
        e.parameter = value;
        table.push_back({text, {{"arm_target_flash_loader_file_path", loader}, {"arm_target_loader_parameter", text}},
                         e});
    }
    {
        Expected e = dcc;
        e.firstSection = "text";
        e.lastSection = "text";
        table.push_back({"only a first section: it is the last one too",
                         {{"arm_target_flash_loader_file_path", loader},
                          {"arm_target_loader_first_program_section", "text"}},
                         e});
        // The row above holds its own copy of e, so changing the last section here affects only
        // the next row.
        e.lastSection = "bss";
        table.push_back({"first and last sections",
                         {{"arm_target_flash_loader_file_path", loader},
                          {"arm_target_loader_first_program_section", "text"},
                          {"arm_target_loader_last_program_section", "bss"}},
                         e});
    }
    {
        Expected e = dcc;
        e.channel = "fast dcc";
        e.loaderType = "Fast Comms Channel Loader";
        table.push_back({"the fast comms channel loader",
                         {{"arm_target_flash_loader_file_path", loader},
                          {"arm_target_flash_loader_type", "Fast Comms Channel Loader"}},
                         e});
    }
    {
        Expected e = dcc;
        // Nothing creates loader.exe, so the path falls back to the loader.elf beside it and the
        // suffix set in dcc still applies.
        table.push_back({"a .exe path that names no file is read as .elf",
                         {{"arm_target_flash_loader_file_path", programs().path("loader.exe")}}, e});
        // This file does exist, because the test copies the loader to copy.exe before any row is
        // synced. Without that copy the path would fall under the .elf rule of the previous row.
        e.loaderFileSuffix = "/copy.exe";
        table.push_back({"an existing .exe file is read as it is",
                         {{"arm_target_flash_loader_file_path", programs().path("copy.exe")}}, e});
    }
    {
        Expected e = dcc;
        e.resetScript = "Reset();";
        e.loaderResetScript = "LoaderReset();";
        e.getPartNameScript = "GetPartName()";
        // The macro is expected back unexpanded: syncing stores the script text as the project has
        // it.
        e.matchPartNameScript = "MatchPartName(\"$(Target)\")";
        table.push_back({"the target scripts",
                         {{"arm_target_flash_loader_file_path", loader}, {"target_reset_script", "Reset();"},
                          {"target_loader_reset_script", "LoaderReset();"},
                          {"target_get_partname_script", "GetPartName()"},
                          {"target_match_partname_script", "MatchPartName(\"$(Target)\")"}},
                         e});
    }
    return table;
}

const char *channelKind(ARMChannelMemoryInterface *channel)
{
    // A dynamic_cast of a null pointer gives null, so a target without a loader yields "none"
    // without a separate check. A channel of another class yields "none" too, which is why the
    // table also compares the loader file.
    auto *dcc = dynamic_cast<ARMCommsChannelMemoryInterface *>(channel);
    if (!dcc)
        return "none";
    return dcc->fast() ? "fast dcc" : "dcc";
}

} // namespace

TEST(ProjectSettings, TableOfProjects)
{
    ASSERT_TRUE(programs().ok());
    // QFile::copy does not overwrite and returns false when the destination exists, so a copy left
    // by an earlier run of this test in the same process has to go first. The result of remove is
    // not checked, since on the first run there is nothing to remove.
    QFile::remove(programs().path("copy.exe"));
    ASSERT_TRUE(QFile::copy(programs().loader(), programs().path("copy.exe")));
    // Shared by all rows, so its count of held files carries over from one to the next, while
    // project, host and target are made afresh for each row.
    ElfLoaderPrograms files;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        ARMProject project;
        for (const auto &[name, value] : c.properties)
            project.set(name, value);
        // The target is given the host's address, so the host is declared first and destroyed
        // last.
        RecordingHost host;
        TestARMTarget target(&host);
        target.syncSettingsWithProject(project.project(), "Debug");
        const Expected &e = c.expected;
        EXPECT_EQ(target.architecture(), e.architecture);
        EXPECT_EQ(target.coreType(), e.coreType);
        EXPECT_EQ(target.endian(), e.endian);
        EXPECT_EQ(target.capabilities(), e.capabilities) << std::hex << target.capabilities();
        EXPECT_STREQ(channelKind(target.loaderMemory()), e.channel);
        EXPECT_EQ(target.loaderFile() != nullptr, e.loaderFile);
        // Only the end of the path is compared, as the directory is chosen by the built programs
        // and not by the table.
        if (e.loaderFile) {
            EXPECT_TRUE(target.loaderFilePath().endsWith(e.loaderFileSuffix)) << target.loaderFilePath().toStdString();
        }
        EXPECT_EQ(target.loaderType(), e.loaderType);
        EXPECT_EQ(target.loaderHasParameter(), bool(e.hasParameter));
        if (e.hasParameter) {
            EXPECT_EQ(target.loaderParameter(), e.parameter);
        }
        EXPECT_EQ(target.loaderFirstSection(), e.firstSection);
        EXPECT_EQ(target.loaderLastSection(), e.lastSection);
        EXPECT_EQ(target.resetAfterDownload(), e.resetAfterDownload);
        EXPECT_EQ(target.resetScript(), e.resetScript);
        EXPECT_EQ(target.loaderResetScript(), e.loaderResetScript);
        EXPECT_EQ(target.getPartNameScript(), e.getPartNameScript);
        EXPECT_EQ(target.matchPartNameScript(), e.matchPartNameScript);
        // The support queries answer the bits.
        EXPECT_EQ(target.eraseRangeSupported(), bool(e.capabilities & 0x100));
        // The bit has the opposite sense of the query: it says that verifying needs a download. So
        // 0x5E97F and the bare 0x7F both answer true, and 0x2007E answers false.
        EXPECT_EQ(target.verifySupported(), !(e.capabilities & 0x20000));
        // The channel gives its own answers to the same questions, and they must agree with the
        // target's. Rows without a loader have no channel to ask.
        if (target.loaderMemory()) {
            EXPECT_EQ(target.loaderMemory()->eraseAllSupported(), target.eraseAllSupported());
            EXPECT_EQ(target.loaderMemory()->eraseRequiredForDownload(), bool(e.capabilities & 0x40000));
        }
        // clear forgets the loader and gives the file back to the cache.
        target.clear();
        EXPECT_EQ(target.loaderMemory(), nullptr);
        EXPECT_EQ(target.loaderFile(), nullptr);
        EXPECT_EQ(files.held, 0);
    }
}

TEST(ProjectSettings, LoaderConfigurations)
{
    ASSERT_TRUE(programs().ok());
    ElfLoaderPrograms files;
    ARMProject project;
    // The names must exist as configurations before properties are set on them. "None" gets no
    // property of its own.
    for (const char *name : {"Flash", "RAM", "None"})
        project.configuration(name);
    const QString loader = programs().loader();
    project.set("arm_architecture", "v5TE", "Debug");
    project.set("arm_core_type", "ARM966E-S", "Debug");
    project.set("arm_endian", "Big", "Debug");
    // The two trailing semicolons make empty entries, which must not show up as loaders in the
    // list checked below.
    project.set("arm_target_loader_applicable_loaders", "Flash;RAM;None;;");
    project.set("arm_target_loader_default_loader", "Flash");
    project.set("arm_target_flash_loader_file_path", loader, "Flash");
    project.set("arm_target_flash_loader_type", "Fast Comms Channel Loader", "Flash");
    project.set("target_reset_script", "FlashReset();", "Flash");
    project.set("arm_target_flash_loader_file_path", loader, "RAM");
    project.set("arm_target_loader_first_program_section", "text", "RAM");
    project.set("arm_target_loader_parameter", "7", "RAM");
    project.set("target_reset_script", "RamReset();", "RAM");
    project.set("target_get_partname_script", "RamPart()", "RAM");
    // This differs from the v5TE of "Debug" on purpose: if choosing the RAM loader also took the
    // architecture from its configuration, the check after the switch would see v4T.
    project.set("arm_architecture", "v4T", "RAM");

    RecordingHost host;
    TestARMTarget target(&host);
    // "Debug" names no loader file itself. The loader comes from the default loader property,
    // which points to "Flash".
    target.syncSettingsWithProject(project.project(), "Debug");
    EXPECT_EQ(target.allMemoryInterfaces(), (QStringList{"Flash", "RAM"})) << "None names no loader file";

    // The default loader's properties.
    EXPECT_STREQ(channelKind(target.loaderMemory()), "fast dcc");
    EXPECT_EQ(target.resetScript(), "FlashReset();");
    EXPECT_EQ(target.boundConfiguration(), "Debug") << "the configuration is restored";

    // Choosing one switches every loader property and the scripts at once; architecture, core
    // and byte order stay the project configuration's.
    target.selectMemoryInterface("RAM");
    // "RAM" sets no loader type, so it gets the default comms channel loader; the fast type of
    // "Flash" must not linger.
    EXPECT_STREQ(channelKind(target.loaderMemory()), "dcc");
    EXPECT_EQ(target.loaderFirstSection(), "text");
    EXPECT_TRUE(target.loaderHasParameter());
    EXPECT_EQ(target.loaderParameter(), 7u);
    EXPECT_EQ(target.resetScript(), "RamReset();");
    EXPECT_EQ(target.getPartNameScript(), "RamPart()");
    EXPECT_EQ(target.architecture(), ARM::v5TE);
    EXPECT_EQ(target.coreType(), ARM::ARM966E_S);
    EXPECT_EQ(target.endian(), Endian::Big);
    EXPECT_EQ(target.loaderMemory()->endian(), Endian::Big) << "the channel takes the target's byte order";
    EXPECT_EQ(files.held, 1) << "the earlier loader was given back";

    target.selectMemoryInterface("None");
    EXPECT_EQ(target.loaderMemory(), nullptr);
    // The loader bits gained with the RAM loader are dropped again, leaving the same value as for
    // a project that never had a loader.
    EXPECT_EQ(target.capabilities(), kNoLoader);

    // A null name stands for no explicit choice, so the default loader property decides again.
    target.selectMemoryInterface(QString());
    EXPECT_STREQ(channelKind(target.loaderMemory()), "fast dcc") << "back to the default loader";
}

TEST(ProjectSettings, OnlyTheARMRulesHaveTheseSettings)
{
    ARMProject project;
    RecordingHost host;
    TestARMTarget target(&host);
    // buildSystem is a global that other tests use too, so it is saved here and put back at the
    // end. The project is created while it is still set.
    BuildSystem *rules = buildSystem;
    buildSystem = nullptr;
    try {
        target.syncSettingsWithProject(project.project(), "Debug");
        // Records a failure without leaving the function. The checks up to the restore have to be
        // of this non-fatal kind, because an ASSERT would return early and leave the global null
        // for later tests.
        ADD_FAILURE() << "no error";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "this can't occur");
    }
    try {
        // The list of loaders is asked for separately because it makes the same check on its own
        // and does not rely on the sync having failed before.
        target.allMemoryInterfaces();
        ADD_FAILURE() << "no error";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "this can't occur");
    }
    buildSystem = rules;
}
