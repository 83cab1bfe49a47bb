// Following links: the external browser started with the URL as its one argument (a recorder
// script stands in for it and writes down its argument vector), redirects, mail, the help
// view's history, commands fired by links, context help and the browser text size.
#include "foundation/QTxHost.h"
#include "ide/help/HelpView.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "foundation/Release.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// QDesktopServices::setUrlHandler finds its receiver's method by name, so this has to be a QObject
// with a real slot; Q_OBJECT in a .cpp file is why the .moc is included at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    // The name is part of the contract: the string "open" passed to setUrlHandler must match it,
    // and the compiler checks neither the name nor the parameter.
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

// Each test gets a main window whose configured browser is the recorder script. A launch is seen
// through the file named by record, a message box through boxes, so a test can tell a start, a
// refusal and a reported failure apart.
class Browsing : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
        record = dir.filePath(QStringLiteral("argv.txt"));
        browser = dir.filePath(QStringLiteral("browser.sh"));
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The arguments go to a side file that is renamed at the end, so record appears complete
        // or not at all, and the polling in recorded() cannot read half of it. The leading ": >"
        // creates the side file even when there are no arguments. Each argument takes one line.
        script.write("#!/bin/sh\n: > \"$0.part\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.part\"; done\n"
                     "mv \"$0.part\" '" + record.toUtf8() + "'\n");
        // The script must be closed before it is started: its text has to be on disk, and Linux
        // refuses to execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        settings->externalWebBrowser->setValue(browser);
        makeHelpBrowser();
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            boxes << r.text + QLatin1Char('|') + r.informativeText;
            return 1;
        });
    }
    void TearDown() override
    {
        // The handler captured this fixture, so it is taken out before the fixture goes.
        OmbrelMessageBox::setHandler({});
        window.reset();
        MainWindowFixture::TearDown();
    }
    // The browser's arguments after the program name; empty when it was not started within the
    // time (a minute by default: a loaded machine may start it late).
    QStringList recorded(int waitMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        // The wait sleeps without running the event loop, so the browser has to start without help
        // from queued events.
        while (!QFile::exists(record) && t.elapsed() < waitMs)
            QThread::msleep(10);
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Each argument ends in a newline, so the split leaves one empty string at the end: "a\n"
        // gives "a" and "", and an empty record gives just "". Removing it yields one argument and
        // none.
        args.removeLast();
        f.close();
        // With the record gone the next call waits for the next launch; left in place it would be
        // returned again as that launch's arguments.
        QFile::remove(record);
        return args;
    }
    QString redirect(const char *key) const
    {
        // Dots in the release become underscores: for the key "faq" a release "1.2" would end the
        // address in "redirect.php?faq_arm_1_2".
        QString release = QString::fromLatin1(Get_SOFTWARE_RELEASE());
        release.replace(QLatin1Char('.'), QLatin1Char('_'));
        return OmbrelWindow::makerWebServer() + QStringLiteral("/redirect.php?") + QLatin1String(key) +
               QStringLiteral("_arm_") + release;
    }
    QString page(const char *name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><p>page</p></body></html>\n");
        return path;
    }

    QString record, browser;
    QStringList boxes;
};

TEST_F(Browsing, ExternalBrowserGetsTheUrlAsItsOnlyArgument)
{
    struct Case {
        const char *link;
        QString expected;
    };
    // The blank must arrive as %20 and not split the argument in two. The two external-redirect
    // links differ in the trailing slash, which must not show up in the key.
    const Case cases[] = {
        {"http://example.org/a b?x=1", QStringLiteral("http://example.org/a%20b?x=1")},
        {"https://example.org/download", QStringLiteral("https://example.org/download")},
        {"external-redirect://support/", redirect("support")},
        {"external-redirect://faq", redirect("faq")},
    };
    for (const Case &c : cases) {
        window->focusURL(QString::fromLatin1(c.link));
        EXPECT_EQ(recorded(), QStringList{c.expected}) << c.link;
    }
    window->helpSuggestionClicked();
    EXPECT_EQ(recorded(), QStringList{redirect("suggestion")});
    window->downloadPackages();
    EXPECT_EQ(recorded(), QStringList{redirect("packages")});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Browsing, MailSubjectAndBodyArriveWhole)
{
    // The characters are chosen to break a carelessly joined URL: a raw & or = would split a query
    // item, a # would start the fragment, and a bare % would look like the start of an escape.
    const QString subject = QStringLiteral("Build & run? #7 fails");
    const QString body = QStringLiteral("x=1&y=2 100%");
    window->sendMail(QStringLiteral("support@example.org"), subject, body);
    const QStringList args = recorded();
    ASSERT_EQ(args.size(), 1);
    const QUrl url(args.first());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("support@example.org"));
    const QUrlQuery query(url);
    // FullyDecoded is needed for the comparison; the default form may leave some characters, such
    // as the percent sign, escaped.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
}

TEST_F(Browsing, RefusedSchemesAndBrowserFailures)
{
    window->externalBrowserShowURL(QStringLiteral("javascript:alert(1)"));
    window->externalBrowserShowURL(QString());
    // Proving that nothing starts means waiting out the whole time, hence 300 ms instead of the
    // default minute.
    EXPECT_TRUE(recorded(300).isEmpty());

    // A path where no program exists makes the start itself fail. The count of one box also shows
    // that the two refused addresses above raised none.
    settings->externalWebBrowser->setValue(dir.filePath(QStringLiteral("no-such-browser")));
    window->externalBrowserShowURL(QStringLiteral("http://example.org/"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Cannot start external web browser|")));

    // Without a browser of the user's choice the desktop's handler of the scheme gets it.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    settings->externalWebBrowser->setValue(QString());
    window->externalBrowserShowURL(QStringLiteral("http://example.org/x"));
    // The handler is registered for the whole process and points at a local object, so it is
    // removed before catcher goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), QUrl(QStringLiteral("http://example.org/x")));
}

TEST_F(Browsing, HelpViewHistory)
{
    const QString a = page("a.html"), c = page("c.html");
    dravo::test::WarningCapture missing; // no page behind help://b
    window->focusURL(a);
    EXPECT_EQ(window->browserPage(), a);
    window->focusURL(a);
    EXPECT_TRUE(window->browseBackList.isEmpty()) << "the same page twice adds nothing";
    window->focusURL(QStringLiteral("help://b"));
    window->focusURL(c);
    EXPECT_TRUE(::actions->command(QStringLiteral("Browser.Back"))->isEnabled());
    EXPECT_FALSE(::actions->command(QStringLiteral("Browser.Forward"))->isEnabled());
    window->browseBack();
    EXPECT_EQ(window->browserPage(), QStringLiteral("help://b"));
    // The second step back finds an empty list and leaves the page as it is.
    window->browseBack();
    EXPECT_EQ(window->browserPage(), QStringLiteral("help://b")) << "a was dropped when b was shown";
    EXPECT_FALSE(::actions->command(QStringLiteral("Browser.Back"))->isEnabled());
    EXPECT_TRUE(::actions->command(QStringLiteral("Browser.Forward"))->isEnabled());
    window->browseForward();
    EXPECT_EQ(window->browserPage(), c);

    // An https page goes out and still becomes the browser page.
    window->focusURL(QStringLiteral("https://example.org/guide.html"));
    EXPECT_EQ(recorded(), QStringList{QStringLiteral("https://example.org/guide.html")});
    EXPECT_EQ(window->browserPage(), QStringLiteral("https://example.org/guide.html"));

    window->webClearHistory();
    // A cleared history gives a null string, which is stricter than an empty one.
    EXPECT_TRUE(window->browserPage().isNull());
    EXPECT_FALSE(::actions->command(QStringLiteral("Browser.Back"))->isEnabled());
}

TEST_F(Browsing, LinksFireCommandsAndOpenFiles)
{
    // Starting from size 3 makes the change to 0 visible, and the command that sets the smallest
    // size must be enabled before a link can fire it.
    window->setWebBrowserTextSize(3);
    ASSERT_TRUE(::actions->command(QStringLiteral("BrowserSmallestTextSize"))->isEnabled());
    // The C++ literal holds one backslash. Without the separators, "Browser/Smallest\Text/Size"
    // reads BrowserSmallestTextSize, the command checked above.
    window->focusURL(QStringLiteral("action://Browser/Smallest\\Text/Size"));
    EXPECT_EQ(settings->browserTextSize->toInt(), 0) << "the command named without the slashes ran";

    const QString file = dir.filePath(QStringLiteral("index.en.html"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<p>x</p>\n");
    f.close();
    window->focusURL(file);
    ASSERT_TRUE(window->currentCodeEditor(1)) << "index.en.html is no help page: it opens as a file";
    EXPECT_EQ(window->currentCodeEditor(1)->filePath().osPathQString(), file);
    EXPECT_TRUE(window->browserPage().isEmpty());
}

TEST_F(Browsing, ContextHelpNamesThePageAndAnchor)
{
    // The expected address is put together from the names of two ancestors of the focused field:
    // "$x" gives the page x.htm and "#y" the anchor. The field itself has no name.
    QWidget dock;
    dock.setObjectName(QStringLiteral("$x"));
    auto *inner = new QWidget(&dock);
    inner->setObjectName(QStringLiteral("#y"));
    auto *edit = new QLineEdit(inner);
    (new QVBoxLayout(inner))->addWidget(edit);
    (new QVBoxLayout(&dock))->addWidget(inner);
    dock.show();
    // QApplication::focusWidget() answers for the active window, so the dock is activated before
    // the field takes the focus.
    QApplication::setActiveWindow(&dock);
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    dravo::test::WarningCapture missing; // no help pages in the test's installation
    window->helpHelpClicked();
    EXPECT_EQ(window->browserPage(), QTx::rootDirectory() + QStringLiteral("/html/x.htm#y"));
}

TEST_F(Browsing, TextSizeWrapsAndClamps)
{
    struct Step {
        void (OmbrelWindow::*command)();
        int before, after;
    };
    // Sizes run from 0 to 4. Stepping past an end wraps round (4 up gives 0, 0 down gives 4),
    // while the named sizes go straight to their value whatever came before.
    const Step steps[] = {
        {&OmbrelWindow::browseIncreaseTextSize, 4, 0}, {&OmbrelWindow::browseDecreaseTextSize, 0, 4},
        {&OmbrelWindow::browseIncreaseTextSize, 2, 3}, {&OmbrelWindow::browseSmallestTextSize, 3, 0},
        {&OmbrelWindow::browseLargestTextSize, 0, 4},  {&OmbrelWindow::browseMediumTextSize, 4, 2},
    };
    for (const Step &s : steps) {
        window->setWebBrowserTextSize(s.before);
        (window.get()->*s.command)();
        EXPECT_EQ(settings->browserTextSize->toInt(), s.after) << s.before;
    }
    // Unlike the step commands, a size set directly is clamped: 9 becomes 4 and -2 becomes 0,
    // while 1 passes unchanged.
    const int clamped[][2] = {{9, 4}, {-2, 0}, {1, 1}};
    for (const auto &c : clamped) {
        // A new capture for each value ties any message to the value that caused it.
        dravo::test::WarningCapture none;
        window->setWebBrowserTextSize(c[0]);
        EXPECT_EQ(settings->browserTextSize->toInt(), c[1]) << c[0];
        EXPECT_TRUE(none.messages().isEmpty()) << "no out-of-range choice reaches the setting";
    }
}

} // namespace

#include "BrowsingTest.moc"
