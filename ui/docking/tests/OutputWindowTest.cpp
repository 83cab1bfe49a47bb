// The output window offscreen: pages by caption with and without "&", the view remembered in
// its setting, the options menu per page, what reaches a build-log page, and the output log.
#include "ui/docking/output/OutputLog.h"
#include "ui/docking/output/OutputWindow.h"

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/output/BuildLogInterface.h"
#include "ui/docking/tests/DockingTestValues.h"
#include "ui/docking/tests/RenderSupport.h"
#include "ui/toolkit/actions/PropertyAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// A page that is a build log: it records what the window asks of it.
class RecordingBuildLog : public QWidget, public BuildLogInterface
{
public:
    // Holds one entry per recorded call, in call order, so a test that compares the whole list
    // checks the order and the number of calls as well as their arguments. Four overrides write
    // here: showView, clear, locateNext and locatePrevious. The others do nothing.
    QStringList calls;
    void showView(int view) override { calls.append(QStringLiteral("view %1").arg(view)); }
    void clear() override { calls.append(QStringLiteral("clear")); }
    void locateNext() override { calls.append(QStringLiteral("next")); }
    void locatePrevious() override { calls.append(QStringLiteral("previous")); }
    void top() override {}
    // The group, step and message calls leave no trace, and those that return an item return null.
    // No test here uses an item.
    BuildLogItem *beginGroup(const QString &, int) override { return nullptr; }
    void endGroup(const QString &) override {}
    void setTotalSteps(BuildLogItem *, int) override {}
    void setProgress(BuildLogItem *, int) override {}
    void nextStep(BuildLogItem *) override {}
    BuildLogItem *addMessage(const QString &) override { return nullptr; }
    BuildLogItem *addError(const QString &) override { return nullptr; }
    BuildLogItem *addSuccess(const QString &, int, const QDateTime &, int) override { return nullptr; }
    BuildLogItem *processOutput(const QString &, bool) override { return nullptr; }
};

class OutputWindowTest : public ::testing::Test
{
protected:
    // The user data directory is set before the settings object is made, so each test starts from
    // an empty temporary directory. The global environment only borrows the object; settings owns
    // it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
    }
    // The global is cleared before its object goes, so it never points at destroyed settings.
    // Windows made by a test are locals of its body and are already gone when this runs.
    void TearDown() override
    {
        environment = nullptr;
        settings.reset();
        setRootUserDataDir(QString());
    }
    // Each call builds a new window, owned by the returned pointer, from the same caption and
    // object name. A test can therefore make a second window to see what the settings carried
    // over.
    std::unique_ptr<OutputWindow> make()
    {
        return std::make_unique<OutputWindow>(QStringLiteral("&Output"), QPixmap(), "OutputWindow", nullptr,
                                              "$ide_output_window");
    }

    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
};

TEST_F(OutputWindowTest, PagesAreFoundAndShownByCaptionWithOrWithoutAmpersands)
{
    auto window = make();
    EXPECT_TRUE(window->fullyConstructed());
    EXPECT_EQ(window->caption(), QStringLiteral("Output"));
    EXPECT_EQ(window->objectName(), QStringLiteral("$ide_output_window"));
    EXPECT_EQ(window->dockSite(QStringLiteral("Debug")), QStringLiteral("DockBottom"));
    auto *transcript = new RecordingBuildLog;
    auto *navigator = new OutputLog;
    window->addWidget(QStringLiteral("&Transcript"), transcript);
    window->addWidget(QStringLiteral("Source &Navigator"), navigator);
    EXPECT_EQ(window->pageChooser()->count(), 2);
    // The chooser shows captions without the marker, while menuEntryCaptions() below returns them
    // as they were added.
    EXPECT_EQ(window->pageChooser()->itemText(1), QStringLiteral("Source Navigator"));

    EXPECT_EQ(window->find(QStringLiteral("&Transcript")), transcript);
    EXPECT_EQ(window->find(QStringLiteral("Transcript")), transcript);
    EXPECT_EQ(window->find(QStringLiteral("Source Navigator")), navigator);
    EXPECT_EQ(window->find(QStringLiteral("Nothing")), nullptr);

    // The captions alternate between the two pages, so each pass has to switch, and each page is
    // asked for once with "&" and once without. The loop ends on Transcript, which the check after
    // it relies on.
    for (const char *caption : {"Source Navigator", "&Transcript", "Source &Navigator", "Transcript"}) {
        const QString expected = OutputWindow::removeAmpersands(QString::fromLatin1(caption));
        window->showTab(QString::fromLatin1(caption));
        EXPECT_EQ(window->pageChooser()->currentText(), expected);
        EXPECT_TRUE(window->isCurrentWidgetCaption(QString::fromLatin1(caption)));
        EXPECT_EQ(window->currentPage(), window->find(QString::fromLatin1(caption)));
    }
    // A caption no page has leaves the shown page as it was, here the Transcript of the last pass.
    window->showTab(QStringLiteral("Missing"));
    EXPECT_EQ(window->currentPage(), transcript);
    EXPECT_EQ(window->menuEntryCaptions(), (QStringList{"&Transcript", "Source &Navigator"}));
    EXPECT_EQ(window->captions(), (QStringList{"Transcript", "Source Navigator"}));
}

TEST_F(OutputWindowTest, OnlyABuildLogPageIsClearedSteppedAndSwitched)
{
    auto window = make();
    auto *log = new RecordingBuildLog;
    auto *text = new OutputLog;
    text->append(QStringLiteral("keep me"));
    window->addWidget(QStringLiteral("&Transcript"), log);
    window->addWidget(QStringLiteral("STAPL Script"), text);
    window->showTab(QStringLiteral("STAPL Script"));
    // Called by name through the meta-object, so clearAll must stay a slot or an invokable method
    // under that name.
    QMetaObject::invokeMethod(window.get(), "clearAll");
    window->locateNext();
    window->setVisibleWidgetView(1);
    EXPECT_EQ(text->text(), QStringLiteral("keep me"));
    // Still empty: neither adding the build log nor the three requests made while the text page
    // was shown reached it.
    EXPECT_TRUE(log->calls.isEmpty());

    window->showTab(QStringLiteral("&Transcript"));
    QMetaObject::invokeMethod(window.get(), "clearAll");
    window->locateNext();
    window->locatePrevious();
    // "view 0" comes from raising the page, before any request. It is 0 although view 1 was asked
    // for above: a request made while a page that is no build log is shown doesn't change the
    // view.
    EXPECT_EQ(log->calls, (QStringList{"view 0", "clear", "next", "previous"}));
}

TEST_F(OutputWindowTest, TheViewIsRememberedInItsSetting)
{
    const struct
    {
        const char *stored;
        // Of these texts only "Output" selects view 1; the other three give view 0.
        int view;
    } cases[] = {{"Output", 1}, {"Tasks", 0}, {"Errors", 0}, {"", 0}};
    for (const auto &c : cases) {
        // Stored before the window is made, because the view is checked straight after
        // construction with nothing else to trigger a reading.
        environment->outputWindowView->setValue(QString::fromLatin1(c.stored));
        auto window = make();
        EXPECT_EQ(window->currentView(), c.view) << c.stored;
        EXPECT_EQ(window->viewChooser()->currentIndex(), c.view) << c.stored;
    }
    // The last case left the setting at a text that gives view 0, so choosing view 1 below is a
    // real change.
    auto window = make();
    auto *log = new RecordingBuildLog;
    window->addWidget(QStringLiteral("&Transcript"), log);
    window->showTab(QStringLiteral("Transcript"));
    window->viewChooser()->setCurrentIndex(1);
    // Setting the index from code doesn't send activated(), which Qt keeps for a choice by the
    // user, so the test sends it itself.
    emit window->viewChooser()->activated(1);
    EXPECT_EQ(window->currentView(), 1);
    EXPECT_EQ(environment->outputWindowView->toString(), QStringLiteral("Output"));
    // Only the last entry is compared, since raising the page has already recorded a view.
    EXPECT_EQ(log->calls.last(), QStringLiteral("view 1"));
    window->addWidget(QStringLiteral("Other"), new RecordingBuildLog);
    window->showTab(QStringLiteral("Other"));
    // The new page has exactly one entry, so it is told the view when raised and not also when
    // added. The cast holds because the raised page is the RecordingBuildLog just added.
    EXPECT_EQ(static_cast<RecordingBuildLog *>(window->currentPage())->calls, QStringList{"view 1"})
        << "a raised build log takes the current view";
}

TEST_F(OutputWindowTest, OptionsMenuFollowsTheShownPage)
{
    auto window = make();
    // Locals are destroyed in reverse order: the actions first, then the flags they point to, then
    // the window. Keep the declarations in this order.
    dravo::test::MemoryFlag first, second;
    PropertyAction a(&first, window.get(), "option-a");
    PropertyAction b(&second, window.get(), "option-b");
    // The action lists have no count and end at a null pointer. "Null" is added without a list,
    // "Empty" with a list holding only the end mark.
    PropertyAction *const two[] = {&a, &b, nullptr};
    PropertyAction *const none[] = {nullptr};
    window->addWidget(QStringLiteral("&Null"), new QWidget);
    window->addWidget(QStringLiteral("&Empty"), new QWidget, none);
    window->addWidget(QStringLiteral("&Two"), new QWidget, two);
    const struct
    {
        const char *page;
        bool enabled;
        // The order matters: "Empty" after "Two" shows that the two items are taken out again, and
        // the second "Null" that an enabled menu is disabled again.
        int items;
    } cases[] = {{"Null", false, 0}, {"Two", true, 2}, {"Empty", true, 0}, {"Null", false, 0}};
    for (const auto &c : cases) {
        window->showTab(QString::fromLatin1(c.page));
        EXPECT_EQ(window->optionsMenu()->isEnabled(), c.enabled) << c.page;
        EXPECT_EQ(window->optionsMenu()->actions().size(), c.items) << c.page;
    }
}

TEST_F(OutputWindowTest, OutputLogIgnoresTheColourArgument)
{
    OutputLog log;
    EXPECT_EQ(log.font().pointSize(), 10);
    log.resize(200, 60);
    log.show();
    log.append(QStringLiteral("REDREDRED"), Qt::red);
    QImage image(log.size(), QImage::Format_RGB32);
    log.render(&image);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds 1 for a clearly red pixel. Pure red (255, 0, 0) counts; black fails on its red
            // part and white on its green part.
            red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_EQ(red, 0);
    // Shows that the text was taken, so the count of zero isn't due to an empty log.
    EXPECT_EQ(log.text(), QStringLiteral("REDREDRED"));
}

TEST_F(OutputWindowTest, RendersWithPages)
{
    auto window = make();
    auto *log = new OutputLog;
    // Terminal colour sequences: 1 is bold, 31 red, 32 green, and 0 or no number resets. The "["
    // after each \x1b also ends the hexadecimal escape, so no following character is read into it.
    log->append(QStringLiteral("\x1b[1mCompiling 'main.c'\x1b[0m\n"
                               "\x1b[01mmain.c:4:19:\x1b[m \x1b[01;31merror: \x1b[mexpected expression\n"
                               "\x1b[32mBuild complete\x1b[0m\n"));
    window->addWidget(QStringLiteral("&Transcript"), log);
    window->addWidget(QStringLiteral("Source &Navigator"), new OutputLog);
    window->showTab(QStringLiteral("Transcript"));
    window->resize(640, 200);
    window->show();
    // Only the writing of the picture is checked; how the sequences look is for the eye.
    ASSERT_TRUE(dravo::test::saveRender(window.get(), "output-window"));
}

} // namespace
