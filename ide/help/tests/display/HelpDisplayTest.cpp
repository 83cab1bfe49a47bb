// The help windows with the mouse and keyboard on a virtual display with a window manager:
// typing a query does not search and Return does, moving the focus to the results; a click
// opens a page and a double click an external site; the right button pops up the entry's menu;
// the header's links follow the pointer with the hand cursor.
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/HelpHeader.h"
#include "ide/help/HelpSystem.h"
#include "ide/help/model/HelpContents.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

struct Host : HelpHost
{
    QStringList opened, external;
    void linkClicked(const QString &url) override { opened.append(url); }
    void externalBrowserShowURL(const QString &url) override { external.append(url); }
};

TEST(HelpDisplay, ContentsWindowWithMouseAndKeys)
{
    Host host;
    helpHost = &host;
    auto *system = new HelpSystem(nullptr);
    helpSystem = system;
    std::unique_ptr<HelpContentsWindow> window(helpContentsWindow);
    HelpContents &c = system->store().contents();
    c.setRootDirectory("/help");
    HelpEntry *book = c.create(nullptr, nullptr, "Manual", "", "");
    HelpEntry *page = book->appendItem("The C library", "/help/html/lib.htm", "");
    HelpEntry *site = book->appendItem("Vendor site", "http://example.com/", "");
    site->setExternal(true);
    system->store().index().addWord("printf", page);
    window->contentsChanged();
    window->resize(320, 300);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Focus the search box with the mouse and type: no search until Return.
    OmbrelLineEdit *edit = window->searchBox()->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QTest::keyClicks(edit, "Printf");
    EXPECT_EQ(window->stack()->currentWidget(), window->contentsView());
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(window->stack()->currentWidget(), window->searchList());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->searchList()->hasFocus(); }));
    ASSERT_EQ(window->searchList()->topLevelItemCount(), 1);
    // Clearing the query with the keyboard brings the contents back.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_EQ(window->stack()->currentWidget(), window->contentsView());

    ContentsListView *view = window->contentsView();
    const QPoint pageAt = view->visualItemRect(view->itemOf(page)).center();
    const QPoint siteAt = view->visualItemRect(view->itemOf(site)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pageAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.opened.contains("/help/html/lib.htm"); }));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, siteAt);
    EXPECT_FALSE(host.opened.contains("http://example.com/"));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, siteAt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.opened.contains("http://example.com/"); }));

    // The right button: the entry's menu at the pointer; its one item opens the external browser.
    bool menuSeen = false;
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; });
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuSeen = menu->actions().size() == 1 &&
                       menu->actions().first()->text() == QStringLiteral("&Open With External Browser");
            menu->actions().first()->trigger();
            menu->close();
        }
    });
    // Through the window, so that the platform's press becomes a context-menu request.
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      view->viewport()->mapTo(window.get(), siteAt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.external.isEmpty(); }));
    EXPECT_TRUE(menuSeen);
    EXPECT_EQ(host.external.first(), QStringLiteral("http://example.com/"));

    static HelpHost none;
    helpHost = &none;
    window.reset();
    delete system;
}

TEST(HelpDisplay, HeaderLinksFollowThePointer)
{
    HelpHeader header;
    header.setTitle("Startup code");
    header.setPath({"Manual", "m.htm", "Guide", "g.htm", "Startup code", "s.htm"});
    header.resize(400, header.height());
    header.show();
    header.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    QSignalSpy highlighted(&header, &HelpHeader::linkHighlighted);
    QSignalSpy clicked(&header, &HelpHeader::linkClicked);
    const QRect first = header.linkRects().at(0), second = header.linkRects().at(1);
    QTest::mouseMove(&header, first.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlighted.count() == 1; }));
    EXPECT_EQ(highlighted.at(0).at(0).toString(), QStringLiteral("m.htm"));
    EXPECT_EQ(header.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&header, first.center() + QPoint(1, 0));
    QTest::qWait(50);
    EXPECT_EQ(highlighted.count(), 1); // moving within a link says nothing new
    // Between the links (on " > ") nothing is hovered.
    QTest::mouseMove(&header, QPoint(first.right() + (second.left() - first.right()) / 2, first.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlighted.count() == 2; }));
    EXPECT_EQ(highlighted.at(1).at(0).toString(), QString());
    EXPECT_NE(header.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&header, Qt::LeftButton, Qt::NoModifier, second.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("g.htm"));
}

} // namespace
