// External and internal tools over a small project tree of the test's own: quoting of the
// preprocessor options, wildcards, project runs with their log groups, the real
// arm-none-eabi-gcc receiving exactly the definitions, and programs that fail or cannot start.
#include "ui/docking/commands/Tools.h"

#include "foundation/TextUtils.h"
#include "ui/docking/output/BuildLogInterface.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <deque>
#include <signal.h>
#include <sys/stat.h>
#include <memory>

namespace {

// Runs external commands and the built-in open actions against a fake project tree and checks what
// they report. Node is an element of that tree; FakeServices hands out Node pointers as
// ProjectElement handles and answers from them. The fixture points the global toolServices at it
// before a test and clears it afterwards. A test gives a tool an argument or a selection, run()
// starts it and turns the event loop until it ends, and RecordingLog has by then written its calls
// down as lines of text, whose content and order are compared.
struct Node
{
    ToolServices::ElementKind kind;
    QString name;
    QString path; // files
    QStringList options;
    std::vector<Node *> children;
    Node *parent = nullptr;
};

// The two casts form a round trip: a ProjectElement pointer is just a handle here, and the test
// code turns it back into a Node before reading anything.
ProjectElement *element(Node *node)
{
    return reinterpret_cast<ProjectElement *>(node);
}

Node *node(ProjectElement *element)
{
    return reinterpret_cast<Node *>(element);
}

// What the log is asked to show, one line per call.
class RecordingLog : public BuildLogInterface
{
public:
    QStringList lines;
    void showView(int) override {}
    void clear() override { lines.append(QStringLiteral("clear")); }
    void locateNext() override {}
    void locatePrevious() override {}
    void top() override { lines.append(QStringLiteral("top")); }
    // Styles are written in hexadecimal, so 26000 in an expected line is 0x26000. The returned
    // pointer is merely a non-null handle for the group; this class's own methods ignore it.
    BuildLogItem *beginGroup(const QString &title, int style) override
    {
        lines.append(QStringLiteral("group %1 %2").arg(title).arg(style, 0, 16));
        return reinterpret_cast<BuildLogItem *>(this);
    }
    // The text follows without a space, so a group closed without text reads as plain "end".
    void endGroup(const QString &text) override { lines.append(QStringLiteral("end") + text); }
    void setTotalSteps(BuildLogItem *, int count) override { lines.append(QStringLiteral("steps %1").arg(count)); }
    void setProgress(BuildLogItem *, int done) override { lines.append(QStringLiteral("done %1").arg(done)); }
    void nextStep(BuildLogItem *) override { lines.append(QStringLiteral("next")); }
    BuildLogItem *addMessage(const QString &text) override
    {
        lines.append(QStringLiteral("message ") + text);
        return nullptr;
    }
    BuildLogItem *addError(const QString &text) override
    {
        lines.append(QStringLiteral("error ") + text);
        return nullptr;
    }
    BuildLogItem *addSuccess(const QString &text, int style, const QDateTime &, int count) override
    {
        lines.append(QStringLiteral("success %1 %2 %3").arg(text).arg(style, 0, 16).arg(count));
        return nullptr;
    }
    BuildLogItem *processOutput(const QString &line, bool standardError) override
    {
        lines.append((standardError ? QStringLiteral("stderr ") : QStringLiteral("output ")) + line);
        return nullptr;
    }
    QStringList matching(const QString &prefix) const { return lines.filter(QRegularExpression("^" + prefix)); }
};

class FakeServices : public ToolServices
{
public:
    // A deque, because push_back() leaves references to existing elements valid. In a vector a
    // reallocation would break the parent and child pointers and the handles given out.
    std::deque<Node> nodes;
    Node *selected = nullptr;
    QString directory;
    RecordingLog log;
    int logsMade = 0;
    QStringList opened;
    QStringList shownTabs;

    // The parent has to be added first, and children keep the order of the calls, which the
    // expected lines rely on. The path is the directory plus the name whatever the parent is, so
    // "c.c" inside folder "src" still gets directory/c.c.
    Node *add(Node *parent, ElementKind kind, const QString &name, const QStringList &options = {})
    {
        nodes.push_back(Node{kind, name, directory + "/" + name, options, {}, parent});
        Node *n = &nodes.back();
        if (parent)
            parent->children.push_back(n);
        return n;
    }

    ElementKind kind(ProjectElement *e) override { return node(e)->kind; }
    QString name(ProjectElement *e) override { return node(e)->name; }
    ProjectElement *firstChild(ProjectElement *e) override
    {
        return node(e)->children.empty() ? nullptr : element(node(e)->children.front());
    }
    ProjectElement *nextSibling(ProjectElement *e) override
    {
        Node *n = node(e);
        if (!n->parent)
            return nullptr;
        auto &siblings = n->parent->children;
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i] == n)
                return element(siblings[i + 1]);
        return nullptr;
    }
    QString filePath(ProjectElement *file) override { return node(file)->path; }
    QString projectDirectory(ProjectElement *) override { return directory; }
    QStringList preprocessorOptions(ProjectElement *e, const QString &) override { return node(e)->options; }
    QMap<QString, QString> buildMacros(ProjectElement *e, const QString &configuration) override
    {
        return {{QStringLiteral("InputPath"), node(e)->path},
                {QStringLiteral("InputFileName"), node(e)->name},
                {QStringLiteral("Configuration"), configuration}};
    }
    ProjectElement *selectedElement() override { return selected ? element(selected) : nullptr; }
    QString buildConfiguration() override { return QStringLiteral("ARM Debug"); }
    BuildLogInterface *createToolLog(const QString &) override
    {
        ++logsMade;
        return &log;
    }
    void showOutputTab(const QString &caption) override { shownTabs.append(caption); }
    void openTextFile(const QString &path) override { opened.append("text " + path); }
    void openBinaryFile(const QString &path) override { opened.append("binary " + path); }
    void openNewsWindow(const Bookmark &bookmark) override { opened.append("news " + bookmark.title()); }
};

// A run goes on from the event loop once execute() has planned it: this lets it end.
void finish(ExternalTool &tool)
{
    // WaitForMoreEvents sleeps until something arrives instead of spinning. A command that needs
    // the caller's help to end would keep this loop waiting, so the fifo test feeds its commands
    // before it calls this.
    while (tool.running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void run(ExternalTool &tool)
{
    tool.execute();
    finish(tool);
}

class ToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        services.directory = dir.path();
        toolServices = &services;
    }
    void TearDown() override { toolServices = nullptr; }

    // Creates no directories, so a test makes a subdirectory with mkpath() first. The file is
    // flushed and closed when the QFile goes out of scope, before a command reads it.
    void write(const QString &name, const QByteArray &text)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Members are destroyed in reverse: the window with its child objects, then the services, then
    // the temporary directory with its files. TearDown() has run before that, so the global does
    // not outlive what it points to.
    QTemporaryDir dir;
    FakeServices services;
    QObject window;
};

// An option with a space or a quote in it is expected in double quotes, with a backslash before
// inner quotes: -DVERSION="1.0" becomes "-DVERSION=\"1.0\"". Splitting the command line with
// dequotify() has to give it back as one argument. The empty option stays empty and makes no
// argument, so it is left out of the round trip.
TEST(ToolQuote, OptionsComeBackAsOneArgumentUnchanged)
{
    const struct
    {
        const char *option;
        const char *quoted;
    } cases[] = {
        {"-DX=1", "-DX=1"},
        {"-DNAME=a b", "\"-DNAME=a b\""},
        {"-DVERSION=\"1.0\"", "\"-DVERSION=\\\"1.0\\\"\""},
        {"-DMSG=\"a b\"", "\"-DMSG=\\\"a b\\\"\""},
        {"-DQ=\"", "\"-DQ=\\\"\""},
        {"-I/usr/my include", "\"-I/usr/my include\""},
        {"", ""},
    };
    for (const auto &c : cases) {
        const QString option = QString::fromLatin1(c.option);
        EXPECT_EQ(quote(option), QString::fromLatin1(c.quoted)) << c.option;
        if (!option.isEmpty()) {
            EXPECT_EQ(dequotify("gcc " + quote(option) + " file.c"), (QStringList{"gcc", option, "file.c"}))
                << c.option;
        }
    }
}

TEST_F(ToolsTest, WildcardsAreSearchedInTheFileName)
{
    const struct
    {
        const char *wildcard;
        const char *name;
        bool matches;
    } cases[] = {
        {"", "anything.txt", true},    {"*.h;*.s", "a.h", true},   {"*.h;*.s", "b.s", true},
        {"*.h;*.s", "x.hpp", true},    {"*.h;*.s", "d.txt", false}, {";;", "a.h", false},
        {"[ab].c", "a.c", true},       {"[ab].c", "c.c", false},   {"[!ab].c", "c.c", true},
        {"?.c", "main.c", true},       {"*.C", "main.c", false},   {"main.c", "xmain.cpp", true},
        {"a+b", "a+b.c", true},        {"*.c", "main.h", false},
    };
    for (const auto &c : cases) {
        ExternalTool tool(QPixmap(), "T", "true", QString::fromLatin1(c.wildcard), true, &window, "T");
        EXPECT_EQ(tool.matchWildcard(QString::fromLatin1(c.name)), c.matches) << c.wildcard << " " << c.name;
    }
}

TEST_F(ToolsTest, DefinesAndIncludesAreSortedAndQuoted)
{
    Node *project = services.add(nullptr, ToolServices::Project, "p");
    Node *file = services.add(project, ToolServices::File, "a.c",
                              {"-DX=1", "-DNAME=a b", "-isystem/usr/inc", "-O2", "-isystem", "/next", "-Iinc dir"});
    // The brackets mark where a macro's text begins and ends. They stick to its first and last
    // argument, and "-DNAME=a b]" staying whole shows that the space was quoted when the macro was
    // put in.
    ExternalTool tool(QPixmap(), "T", "cc [$(DEFINES)] [$(INCLUDES)] $(InputFileName) $(Configuration)", "", true,
                      &window, "T");
    tool.setToolArgument(element(project), "Debug");
    EXPECT_EQ(tool.commandArguments(element(file)),
              (QStringList{"cc", "[-DX=1", "-DNAME=a b]", "[-I/usr/inc", "-I", "-Iinc dir]", "a.c", "Debug"}));
}

TEST_F(ToolsTest, TheRealCompilerReceivesExactlyTheDefinitions)
{
    write("main.c", "#include \"config.h\"\nint main(void) { return 0; }\n");
    QDir(dir.path()).mkpath("my include");
    write("my include/config.h", "#define FROM_HEADER 42\n");
    Node *project = services.add(nullptr, ToolServices::Project, "hello");
    Node *file = services.add(project, ToolServices::File, "main.c",
                              {"-DMSG=\"a b\"", "-DVERSION=\"1.0\"", "-DPLAIN", "-I" + dir.path() + "/my include"});
    // The two lists stand unquoted because their options are quoted one by one, while the path
    // gets its quotes here. -E -dM makes gcc print the macros in force instead of compiling, so
    // the output shows how the definitions arrived. The test needs this compiler in the search
    // path.
    ExternalTool tool(QPixmap(), "Preprocess", "arm-none-eabi-gcc -E -dM $(DEFINES) $(INCLUDES) \"$(InputPath)\"",
                      "*.c", true, &window, "Preprocess");
    tool.setText("Preprocess");
    services.selected = file;
    run(tool);
    const RecordingLog &log = services.log;
    ASSERT_TRUE(log.matching("error").isEmpty()) << log.lines.join('\n').toStdString();
    const QStringList output = log.matching("output ");
    EXPECT_TRUE(output.contains("output #define MSG \"a b\"")) << output.join('\n').toStdString();
    EXPECT_TRUE(output.contains("output #define VERSION \"1.0\""));
    EXPECT_TRUE(output.contains("output #define PLAIN 1"));
    EXPECT_TRUE(output.contains("output #define FROM_HEADER 42")) << "the include directory with a space";
    EXPECT_GT(output.filter("__ARM_ARCH").size(), 0) << "the ARM compiler ran";
    EXPECT_EQ(log.matching("message ").value(0),
              "message Command line: arm-none-eabi-gcc -E -dM -DMSG=\"a b\" -DVERSION=\"1.0\" -DPLAIN -I" + dir.path() +
                  "/my include " + dir.path() + "/main.c");
    EXPECT_EQ(log.lines.first(), QStringLiteral("clear"));
    EXPECT_EQ(log.lines.value(1), QStringLiteral("group Preprocess 0"));
    EXPECT_EQ(log.lines.value(2), QStringLiteral("group Preprocess main.c 0"));
    EXPECT_EQ(log.lines.constLast(), QStringLiteral("top"));
    EXPECT_EQ(log.lines.value(log.lines.size() - 2), QStringLiteral("success Finished Preprocess 26000 1"));
    EXPECT_EQ(services.shownTabs, QStringList{"Preprocess"});
    EXPECT_EQ(tool.element(), nullptr) << "a finished run clears its argument";
}

// A failing program adds an error line and does not stop the run, which still reports its one file
// as finished. Exit status, an abnormal end and a failed start have wordings of their own, and a
// failed start is reported even when the tool does not wait.
TEST_F(ToolsTest, AProgramThatFailsOrCannotStartSaysSo)
{
    Node *project = services.add(nullptr, ToolServices::Project, "p");
    Node *file = services.add(project, ToolServices::File, "a.c");
    const struct
    {
        const char *command;
        bool wait;
        const char *error; // empty: no error line
    } cases[] = {
        {"sh -c \"echo out; echo err >&2; exit 3\"", true, "error \"sh\" exited with status 3"},
        {"sh -c \"exit 0\"", true, ""},
        {"sh -c \"kill -9 $$\"", true, "error \"sh\" ended abnormally (a signal, or status 255)"},
        {"no-such-program-of-ours --version", true, "error Cannot start \"no-such-program-of-ours\": no such program"},
        {"./missing-script", true, "error Cannot start \"./missing-script\": no such program"},
        {"no-such-program-of-ours", false, "error Cannot start \"no-such-program-of-ours\": no such program"},
    };
    for (const auto &c : cases) {
        services.log.lines.clear();
        ExternalTool tool(QPixmap(), "Run", QString::fromLatin1(c.command), "", c.wait, &window, "Run");
        tool.setToolArgument(element(file), "Debug");
        run(tool);
        const QStringList &lines = services.log.lines;
        SCOPED_TRACE(lines.join('\n').toStdString());
        // value(0) of an empty list is a null QString, which compares equal to the empty expected
        // text, so the row with exit 0 also checks that there is no error line.
        EXPECT_EQ(services.log.matching("error").value(0), QString::fromLatin1(c.error)) << c.command;
        EXPECT_EQ(lines.value(lines.size() - 2), QStringLiteral("success Finished Run 26000 1"));
        if (QString::fromLatin1(c.command).contains("echo out")) {
            // Standard output, then standard error, then the error line, inside the file's group.
            const qsizetype out = lines.indexOf("output out"), err = lines.indexOf("output err"),
                            error = lines.indexOf(c.error);
            EXPECT_TRUE(out >= 0 && out < err && err < error) << out << " " << err << " " << error;
            EXPECT_EQ(lines.value(error + 1), QStringLiteral("end"));
        }
    }
}

// The tree is walked depth first: a.c, then c.c inside src. The header b.h, the configuration and
// the headers project are left out, as nothing there matches *.c. That gives 2 steps, with one
// "next" ahead of each file's group.
TEST_F(ToolsTest, AProjectRunGroupsItsMatchingFilesWithProgress)
{
    Node *solution = services.add(nullptr, ToolServices::Solution, "s");
    Node *project = services.add(solution, ToolServices::Project, "proj");
    services.add(project, ToolServices::File, "a.c");
    services.add(project, ToolServices::File, "b.h");
    Node *folder = services.add(project, ToolServices::Folder, "src");
    services.add(folder, ToolServices::File, "c.c");
    services.add(project, ToolServices::Configuration, "Debug");
    Node *headers = services.add(solution, ToolServices::Project, "headers");
    services.add(headers, ToolServices::File, "only.h");

    ExternalTool tool(QPixmap(), "  Count   lines ", "true", "*.c", true, &window, "Count");
    tool.setToolArgument(element(solution), "ARM Release");
    EXPECT_EQ(tool.countFiles(element(project)), 2) << "the chain from proj on: proj and headers";
    run(tool);
    const QStringList expected{
        "clear",
        "group   Count   lines  \"proj\" in configuration \"ARM Release\" 24000",
        "steps 2",
        "next",
        "group   Count   lines  a.c 0",
        "message Command line: true",
        "end",
        "next",
        "group   Count   lines  c.c 0",
        "message Command line: true",
        "end",
        "end",
        "success Finished Count lines 26000 2",
        "top",
    };
    EXPECT_EQ(services.log.lines, expected) << services.log.lines.join('\n').toStdString();

    services.log.lines.clear();
    // The argument has to be given again, as a finished run clears it. With no matching file the
    // run still clears the log and reports 0 files, but opens no group.
    tool.setToolArgument(element(headers), "Debug");
    run(tool);
    EXPECT_EQ(services.log.lines, (QStringList{"clear", "success Finished Count lines 26000 0", "top"}));
    EXPECT_EQ(services.logsMade, 1) << "the log is made once and kept";
}

TEST_F(ToolsTest, ABookmarkedExternalToolRunsOnTheSelection)
{
    Node *project = services.add(nullptr, ToolServices::Project, "p");
    Node *file = services.add(project, ToolServices::File, "sel.c");
    services.selected = file;
    ExternalTool tool(QPixmap(), "Run", "true $(InputFileName)", "", true, &window, "Run");
    // An external tool takes no file from a bookmark: it is enabled by it, yet runs on what is
    // selected when execute() is called, here sel.c and not other.c.
    tool.setToolArgument(Bookmark(QStringLiteral("/elsewhere/other.c")));
    EXPECT_TRUE(tool.isEnabled());
    run(tool);
    EXPECT_TRUE(services.log.lines.contains("message Command line: true sel.c"));
    services.selected = nullptr;
    services.log.lines.clear();
    run(tool);
    EXPECT_TRUE(services.log.lines.isEmpty()) << "nothing selected: nothing runs, nothing is reported";
}

// The Tools menu's entry of a tool runs on the Project Explorer's selection: enabled only when
// that holds a file the tool matches.
TEST_F(ToolsTest, AToolBoundToTheSelectionIsEnabledOnlyWhenItHasAFileToRunOn)
{
    Node *solution = services.add(nullptr, ToolServices::Solution, "s");
    Node *project = services.add(solution, ToolServices::Project, "p");
    Node *configuration = services.add(solution, ToolServices::Configuration, "Debug");
    Node *folder = services.add(project, ToolServices::Folder, "asm");
    Node *source = services.add(project, ToolServices::File, "main.c");
    Node *assembly = services.add(folder, ToolServices::File, "startup.s");
    Node *empty = services.add(project, ToolServices::Folder, "empty");
    ExternalTool tool(QPixmap(), "Copy", "true $(InputFileName)", "*.c", true, &window, "Copy");
    // Containers are searched for a match: the project and the solution count because main.c lies
    // below them, while the folder asm holds just startup.s.
    const struct
    {
        Node *selected;
        bool enabled;
    } cases[] = {{nullptr, false}, {source, true},   {assembly, false},      {folder, false},
                 {empty, false},   {project, true},  {solution, true},       {configuration, false}};
    for (const auto &c : cases) {
        services.selected = c.selected;
        tool.setToolArgument(Bookmark(QStringLiteral("/elsewhere/other.c")));
        tool.bindToSelection();
        EXPECT_EQ(tool.isEnabled(), c.enabled) << (c.selected ? c.selected->name.toStdString() : "nothing");
    }
    // Bound to the selection it runs on it, not on an earlier context menu's argument.
    services.selected = source;
    tool.bindToSelection();
    run(tool);
    EXPECT_TRUE(services.log.lines.contains("message Command line: true main.c")) << services.log.lines.join("\n").toStdString();
}

// A tool's command runs while the event loop goes on: execute() returns with the command
// started, a second start is refused with a line of the log while it runs, and the command's end
// logs its output and finishes the run. A tool that goes while its command runs ends it.
TEST_F(ToolsTest, ACommandRunsWhileTheWindowAnswersAndOneRunAtATime)
{
    Node *project = services.add(nullptr, ToolServices::Project, "p");
    services.add(project, ToolServices::File, "a.c");
    services.add(project, ToolServices::File, "b.c");
    const QString gate = dir.filePath("gate");
    // Opening a fifo blocks until the other end is opened too. Until the test opens it for
    // writing, the shell stands still at its redirection, which holds the command at a known point
    // without any delay times.
    ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
    // Each file's command waits for a line on the fifo, then prints it.
    ExternalTool tool(QPixmap(), "Wait", "sh -c \"read line < " + gate + "; echo got $line\"", "*.c", true, &window,
                      "Wait");
    tool.setToolArgument(element(project), "Debug");
    // execute() and not run(): run() would wait for an end that cannot come before the fifo has
    // been written.
    tool.execute();
    ASSERT_TRUE(tool.running());
    EXPECT_TRUE(services.log.matching("success").isEmpty());
    EXPECT_EQ(services.log.matching("message Command line").size(), 1) << "the first file's command waits";
    tool.execute();
    EXPECT_EQ(services.log.lines.constLast(),
              "message Wait is still running \"sh\": wait for it to end");
    EXPECT_EQ(services.log.matching("clear").size(), 1) << "the refused start left the run's log";
    for (const char *line : {"one", "two"}) {
        QFile fifo(gate);
        // This open blocks in turn until a shell reads, and no events are handled meanwhile. The
        // second command must therefore be started by the time the first one's output is seen,
        // which is why the loop below waits for that line before going round again.
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
        fifo.write(QByteArray(line) + "\n");
        fifo.close();
        while (tool.running() && !services.log.lines.contains(QStringLiteral("output got ") + QLatin1String(line)))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    finish(tool);
    EXPECT_EQ(services.log.matching("output "), (QStringList{"output got one", "output got two"}));
    EXPECT_EQ(services.log.lines.value(services.log.lines.size() - 2), "success Finished Wait 26000 2");

    // Gone during its command: the command is ended, nothing more is logged.
    auto waiting = std::make_unique<ExternalTool>(QPixmap(), "Wait", "sh -c \"echo $$ > " + dir.filePath("pid") +
                                                                         "; read line < " + gate + "\"",
                                                  "*.c", true, &window, "Wait");
    waiting->setToolArgument(element(project), "Debug");
    services.log.lines.clear();
    waiting->execute();
    QFile pidFile(dir.filePath("pid"));
    // The redirection creates the file before echo fills it, hence the test of the size. The
    // file's appearance raises no event, so the loop polls it and does not sleep until one comes.
    while (!pidFile.exists() || pidFile.size() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLong());
    ASSERT_GT(pid, 0);
    // Destroys the tool while its shell is blocked on the fifo. Events handled afterwards must not
    // bring a late end of the command into the log.
    waiting.reset();
    const QStringList after = services.log.lines;
    QCoreApplication::processEvents();
    EXPECT_EQ(services.log.lines, after);
    // Signal 0 delivers nothing and just asks whether the process exists. A process that has ended
    // but has not been waited for still exists to kill(), so the destructor has to collect it as
    // well as end it.
    EXPECT_NE(::kill(pid, 0), 0) << "the command outlived its tool";
}

TEST_F(ToolsTest, InternalToolsAreEnabledForWhatTheyCanOpen)
{
    Node *solution = services.add(nullptr, ToolServices::Solution, "s");
    Node *project = services.add(solution, ToolServices::Project, "p");
    Node *configuration = services.add(solution, ToolServices::Configuration, "Debug");
    Node *folder = services.add(project, ToolServices::Folder, "f");
    Node *file = services.add(folder, ToolServices::File, "x.c");
    services.add(project, ToolServices::File, "y.h");
    createInternalTools(&window);
    ASSERT_EQ(internalToolActions.size(), 4);
    // The tools are picked by position, so the order in which createInternalTools() fills the list
    // matters. The class name below reads Tool because ProjectTool has no meta-object of its own.
    auto *code = static_cast<ProjectTool *>(internalToolActions[0]);
    auto *binary = static_cast<ProjectTool *>(internalToolActions[1]);
    auto *browser = static_cast<ProjectTool *>(internalToolActions[2]);
    auto *news = static_cast<ProjectTool *>(internalToolActions[3]);
    EXPECT_EQ(code->objectName(), QStringLiteral("Tool.CodeEditor"));
    EXPECT_EQ(news->objectName(), QStringLiteral("Tool.RSSReader"));
    EXPECT_STREQ(code->metaObject()->className(), "Tool");

    // A row gives either an element or a bookmark address, and a null element selects the second.
    // The code tool takes a file, a folder or a solution, but neither a project nor a
    // configuration. Among the addresses it refuses http, the browser refuses the empty one, and
    // the news tool accepts a file but not https.
    const struct
    {
        ProjectTool *tool;
        Node *element;
        const char *url;
        bool enabled;
    } cases[] = {
        {code, project, nullptr, false},     {code, configuration, nullptr, false}, {code, solution, nullptr, true},
        {code, folder, nullptr, true},       {code, file, nullptr, true},           {binary, project, nullptr, false},
        {browser, file, nullptr, false},     {news, file, nullptr, false},          {code, nullptr, "/tmp/a.c", true},
        {code, nullptr, "http://x/a", false}, {code, nullptr, "", true},             {browser, nullptr, "", false},
        {browser, nullptr, "http://x/", true}, {news, nullptr, "file:///feed.xml", true},
        {news, nullptr, "https://x/feed", false},
    };
    for (const auto &c : cases) {
        if (c.element)
            c.tool->setToolArgument(element(c.element), "Debug");
        else
            c.tool->setToolArgument(Bookmark(QString::fromLatin1(c.url), -1, -1, "Feed"));
        EXPECT_EQ(c.tool->isEnabled(), c.enabled) << c.tool->objectName().toStdString() << " "
                                                  << (c.element ? c.element->name.toStdString() : c.url);
    }

    code->setToolArgument(element(solution), "Debug");
    code->execute();
    EXPECT_EQ(services.opened, (QStringList{"text " + dir.path() + "/x.c", "text " + dir.path() + "/y.h"}));
    services.opened.clear();
    // The file address is turned into the plain path /tmp/b.bin before it is opened, while the
    // news tool passes on the bookmark itself, whose title is recorded.
    binary->setToolArgument(Bookmark(QStringLiteral("file:///tmp/b.bin")));
    binary->execute();
    news->setToolArgument(Bookmark(QStringLiteral("/tmp/feed.xml"), -1, -1, "Releases"));
    news->execute();
    EXPECT_EQ(services.opened, (QStringList{"binary /tmp/b.bin", "news Releases"}));
    EXPECT_FALSE(news->bookmark().isNull()) << "a bookmark run keeps its bookmark";
    // The list is global and would keep dangling pointers, so it is cleared after the deletion.
    // Deleting a child also takes it off its parent's list, so the window does not delete it a
    // second time.
    qDeleteAll(internalToolActions);
    internalToolActions.clear();
}

TEST_F(ToolsTest, TheInstalledMakerMakesExternalTools)
{
    installExternalToolMaker();
    // The icon is not set, so the tool is expected to end up with a null one.
    ExternalToolDeclaration d;
    d.message = "Lint";
    d.commands = "splint $(InputPath)";
    d.match = "*.c";
    d.wait = false;
    d.parent = &window;
    d.name = "Lint";
    // Owned here although the window is the parent: this pointer goes first and takes the tool off
    // the window's list of children.
    std::unique_ptr<Tool> made(externalToolMaker(d));
    externalToolMaker = nullptr;
    auto *tool = dynamic_cast<ExternalTool *>(made.get());
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->objectName(), QStringLiteral("Lint"));
    EXPECT_EQ(tool->title(), QStringLiteral("Lint"));
    EXPECT_EQ(tool->command(), QStringLiteral("splint $(InputPath)"));
    EXPECT_EQ(tool->wildcard(), QStringLiteral("*.c"));
    EXPECT_FALSE(tool->waits());
    EXPECT_TRUE(tool->icon().isNull());
}

} // namespace
