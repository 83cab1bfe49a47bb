// The IDE's options, their passes and the reporter's error lines.
#include "ide/startup/core/DravoOmbrelArgParse.h"

#include "ide/startup/core/ARMDravoOmbrelEnvironmentSettings.h"

#include "foundation/MacroSystem.h"
#include "foundation/UserData.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs the argument parser over lists of words and checks its effect on the error text, the global
// macros, the settings and the file argument. The fixture sets the globals that the parser's
// effects go through to its own members, with the user directory in a scratch folder. Each run
// makes the single pass it is given: pass 0 reports bad options and sets the user directory, pass
// 1 does the macros, settings and file.
class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        macroSystem = &macros;
        report = &reporter;
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<ARMDravoOmbrelEnvironmentSettings>();
        environment = settings.get();
        settings->setSaveSettings(false);
        settings->createEntries();
    }
    void TearDown() override
    {
        // The global is cleared before the settings it points at are destroyed, and the reporter
        // and macro system stay set until the settings are gone.
        environment = nullptr;
        settings.reset();
        setRootUserDataDir(QString());
        report = nullptr;
        macroSystem = nullptr;
    }

    // Runs both passes over the words, as start-up does.
    void run(DravoOmbrelArgParse &parser, std::vector<std::string> words, int pass)
    {
        // The parser takes writable char pointers, so argv points into the strings of words, which
        // is this function's own copy. The pointers hold only until run returns. No program name
        // is put in front: the first word is already an argument.
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        parser.parse(int(argv.size()), argv.data(), pass);
    }

    // The result of the lookup is dereferenced, so the key must be that of a declared setting.
    QString setting(const char *key) { return EnvironmentSettings::findProperty(QString::fromLatin1(key))->toString(); }

    QTemporaryDir dir;
    MacroSystem macros;
    std::ostringstream errors;
    // The reporter writes to errors, which is declared before it and so is built first and
    // destroyed last.
    ErrorReporter reporter{"dravoombrel", errors};
    std::unique_ptr<ARMDravoOmbrelEnvironmentSettings> settings;
};

TEST_F(CommandLine, ErrorsOfPassZero)
{
    struct Case { std::vector<std::string> words; const char *lines; };
    // "-D" takes its definition from the next word, so the joined form "-DNAME=1" is an
    // unrecognised option, while "-D" with nothing after it lacks its argument.
    const Case cases[] = {
        {{"-x"}, "dravoombrel: error: unrecognised option -x\n"},
        {{"-rootuserdir"}, "dravoombrel: error: expected argument for option -rootuserdir\n"},
        {{"-DNAME=1"}, "dravoombrel: error: unrecognised option -DNAME=1\n"},
        {{"-D"}, "dravoombrel: error: expected argument for option -D\n"},
        {{"@/nonexistent/args"}, "dravoombrel: error: can't open indirect file /nonexistent/args: No such file or directory\n"},
        {{"-D", "A=1", "s.wzp", "-save-settings-off"}, ""},
    };
    for (const Case &c : cases) {
        // The cases share one reporter; without this reset the second case would still hold the
        // first one's line and count 2 errors.
        errors.str({});
        reporter.errorCount = 0;
        DravoOmbrelArgParse parser;
        run(parser, c.words, 0);
        EXPECT_EQ(errors.str(), c.lines) << c.words.front();
        // An empty expected text starts with the terminating zero, which means no error; any other
        // text stands for exactly one.
        EXPECT_EQ(reporter.errorCount, c.lines[0] ? 1 : 0);
        // Pass 0 takes no plain argument and defines no macro.
        EXPECT_TRUE(parser.fileArgument().isNull());
    }
    // The last case passed "-D A=1" without an error, so an empty map shows that pass 0 checks the
    // option but leaves the defining to pass 1.
    EXPECT_TRUE(macros.globalMacros().isEmpty());
}

TEST_F(CommandLine, RootUserDirActsInPassZeroOnly)
{
    DravoOmbrelArgParse parser;
    const QString other = dir.filePath(QStringLiteral("other"));
    // Pass 1 comes first, while the directory is still the one from SetUp; after pass 0 has moved
    // it, an ignored option could not be told from one that acted.
    run(parser, {"-rootuserdir", other.toStdString()}, 1);
    EXPECT_EQ(rootUserDataDir(), dir.filePath(QStringLiteral("user")));
    run(parser, {"-rootuserdir", other.toStdString()}, 0);
    EXPECT_EQ(rootUserDataDir(), other);
}

TEST_F(CommandLine, DefinesAndRemovesGlobalMacros)
{
    macros.setGlobalMacro(QStringLiteral("GONE"), QStringLiteral("1"));
    macros.setGlobalMacro(QStringLiteral("EMPTY"), QStringLiteral("1"));
    DravoOmbrelArgParse parser;
    // The first "=" ends the name, so "X=Y=Z" gives X the value "Y=Z". A name without "=" or with
    // nothing after it removes the macro; GONE and EMPTY are set beforehand so that their absence
    // proves a removal.
    run(parser, {"-D", "NAME=1", "-D", "X=Y=Z", "-D", "GONE", "-D", "EMPTY="}, 1);
    const MacroSystem::MacroMap &m = macros.globalMacros();
    EXPECT_EQ(m.value(QStringLiteral("NAME")), QStringLiteral("1"));
    EXPECT_EQ(m.value(QStringLiteral("X")), QStringLiteral("Y=Z"));
    EXPECT_FALSE(m.contains(QStringLiteral("GONE")));
    EXPECT_FALSE(m.contains(QStringLiteral("EMPTY")));
}

TEST_F(CommandLine, SetSettingWritesKeyAndValueOnly)
{
    struct Case { const char *argument; const char *key; const char *expected; };
    // The settings live on from case to case. "9" is neither the text nor the number of a choice,
    // so it is stored as given. An empty key or a second "=" leaves the directory at its default,
    // and an empty value reads as that default too.
    const Case cases[] = {
        {"ARM/Build/GCC Target Default=arm-unknown-eabi", "ARM/Build/GCC Target Default", "arm-unknown-eabi"},
        // A choice given by its number is stored as the choice's text.
        {"ARM/Debug/Default debugIO Implementation=2", "ARM/Debug/Default debugIO Implementation", "DCC"},
        // A choice spelt like a number stays itself.
        {"ARM/Build/Command Line Generation Version=2.0", "ARM/Build/Command Line Generation Version", "2.0"},
        {"ARM/Build/Command Line Generation Version=9", "ARM/Build/Command Line Generation Version", "9"},
        {"ARM/Build/OmbrelDir Directory=", "ARM/Build/OmbrelDir Directory", "$(OmbrelDir)"},
        {"=value", "ARM/Build/OmbrelDir Directory", "$(OmbrelDir)"},
        {"ARM/Build/OmbrelDir Directory=x=y", "ARM/Build/OmbrelDir Directory", "$(OmbrelDir)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        DravoOmbrelArgParse parser;
        run(parser, {"-set-setting", c.argument}, 1);
        EXPECT_EQ(setting(c.key), QString::fromLatin1(c.expected));
    }
    // An undeclared key is written to the store all the same.
    QString changed;
    // setting() needs a declared property, so the write of this key is observed through the change
    // signal instead.
    QObject::connect(settings.get(), &EnvironmentSettings::settingChanged, settings.get(),
                     [&](const QString &key) { changed = key; });
    DravoOmbrelArgParse parser;
    run(parser, {"-set-setting", "Nobody/Declares This=1"}, 1);
    EXPECT_EQ(changed, QStringLiteral("Nobody/Declares This"));
}

TEST_F(CommandLine, LastPlainArgumentIsTheFileMadeAbsolute)
{
    DravoOmbrelArgParse parser;
    EXPECT_TRUE(parser.launcherEnabled());
    // Options may stand between plain arguments: "sub/b.wzp" replaces "a.wzp" and is resolved
    // against the current directory. Neither file has to exist.
    run(parser, {"a.wzp", "-disable-launcher", "sub/b.wzp"}, 1);
    EXPECT_EQ(parser.fileArgument(), QDir::current().absoluteFilePath(QStringLiteral("sub/b.wzp")));
    EXPECT_FALSE(parser.launcherEnabled());
    run(parser, {"/abs/c.wzp"}, 1);
    EXPECT_EQ(parser.fileArgument(), QStringLiteral("/abs/c.wzp"));
}

} // namespace
