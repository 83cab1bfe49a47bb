// Wizard navigation offscreen: skipped pages, running off the end, the button row, page
// insertion and removal.
#include "ui/docking/dialogs/OmbrelWizard.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace {

// The tests move a wizard by calling its next and back slots by name, then read the title of the
// page on show and the state of the buttons. Pages are labels titled P1, P2 and so on, and
// pages[0] is P1. The raw pointers in pages are not updated when a page leaves the wizard, so a
// test that removes one must keep track of who deletes it. Flags such as appropriate, Next and
// Finish belong to single pages, and the button row reflects those of the current one.
class WizardTest : public ::testing::Test
{
protected:
    void add(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto *page = new QLabel(QStringLiteral("page %1").arg(i + 1));
            pages.append(page);
            wizard.addPage(page, QStringLiteral("P%1").arg(i + 1));
        }
    }
    QString shown() const { return wizard.title(wizard.currentPage()); }
    void next() { QMetaObject::invokeMethod(&wizard, "next"); }
    void back() { QMetaObject::invokeMethod(&wizard, "back"); }

    OmbrelWizard wizard;
    QList<QWidget *> pages;
};

TEST_F(WizardTest, NextAndBackSkipPagesThatAreNotAppropriate)
{
    add(3);
    wizard.setAppropriate(pages[1], false);
    wizard.show();
    EXPECT_EQ(shown(), "P1");
    EXPECT_FALSE(wizard.backButton()->isEnabled());
    EXPECT_FALSE(wizard.backKeyEnabled());
    // P2 is marked not appropriate, so one step leads from P1 to P3, and back() passes over it in
    // the same way.
    next();
    EXPECT_EQ(shown(), "P3");
    EXPECT_TRUE(wizard.backButton()->isEnabled());
    back();
    EXPECT_EQ(shown(), "P1");
    back();
    EXPECT_EQ(shown(), "P1") << "nothing before the first page";
}

TEST_F(WizardTest, RunningOffTheEndLandsOnTheLastPage)
{
    add(3);
    wizard.setAppropriate(pages[2], false);
    wizard.show();
    next();
    EXPECT_EQ(shown(), "P2");
    // No appropriate page is left after P2, yet the step still goes to P3, the last page, although
    // it is marked not appropriate. From there a further step stays put.
    next();
    EXPECT_EQ(shown(), "P3");
    next();
    EXPECT_EQ(shown(), "P3");
}

TEST_F(WizardTest, OnePageShowsADisabledFinish)
{
    add(1);
    // The spy has to be attached before show(), because showing the wizard already announces the
    // first page.
    QSignalSpy selected(&wizard, &OmbrelWizard::selected);
    wizard.show();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), "P1");
    EXPECT_FALSE(wizard.backButton()->isEnabled());
    // isHidden() reads the button's own hide flag, whatever the state of its parents. On a lone
    // page Finish is shown in place of Next, disabled until the page allows it.
    EXPECT_TRUE(wizard.nextButton()->isHidden());
    EXPECT_FALSE(wizard.finishButton()->isHidden());
    EXPECT_FALSE(wizard.finishButton()->isEnabled());
    wizard.setFinishEnabled(pages[0], true);
    EXPECT_TRUE(wizard.finishButton()->isEnabled());
    EXPECT_FALSE(wizard.cancelButton()->isHidden());
}

TEST_F(WizardTest, VisibleButtonsFollowThePageFlags)
{
    add(3);
    wizard.show();
    EXPECT_FALSE(wizard.nextButton()->isHidden());
    EXPECT_TRUE(wizard.finishButton()->isHidden());
    // With pages still to come, Finish is hidden rather than disabled until the page enables it,
    // and it then stands beside Next.
    wizard.setFinishEnabled(pages[0], true);
    EXPECT_FALSE(wizard.finishButton()->isHidden());
    wizard.setNextEnabled(pages[0], false);
    EXPECT_TRUE(wizard.nextButton()->isHidden());
    EXPECT_FALSE(wizard.nextKeyEnabled());
    wizard.setNextEnabled(pages[0], true);
    EXPECT_FALSE(wizard.nextButton()->isHidden());
    EXPECT_TRUE(wizard.nextKeyEnabled());
}

TEST_F(WizardTest, FinishAcceptsAndCancelRejects)
{
    add(2);
    // exec() blocks until the wizard closes, so the click is queued beforehand and runs once the
    // wizard's own event loop turns.
    QTimer::singleShot(0, wizard.cancelButton(), &QPushButton::click);
    EXPECT_EQ(wizard.exec(), 0);
    wizard.setFinishEnabled(pages[1], true);
    // Finish is enabled for P2 alone and the run starts on P1, so the step forward must come
    // before the click.
    QTimer::singleShot(0, &wizard, [this] {
        next();
        wizard.finishButton()->click();
    });
    EXPECT_EQ(wizard.exec(), 1);
}

TEST_F(WizardTest, PagesAreAddedInsertedAndRemoved)
{
    add(2);
    {
        dravo::test::WarningCapture warnings;
        wizard.addPage(pages[0], "again");
        // take() hands over the warnings so far and empties the capture, so the next check sees
        // its own message alone.
        EXPECT_EQ(warnings.take(),
                  QStringList{"OmbrelWizard::addPage(): already added QLabel/ to OmbrelWizard/"});
        wizard.insertPage(pages[1], "again", 0);
        EXPECT_EQ(warnings.take(),
                  QStringList{"OmbrelWizard::insertPage(): already added QLabel/ to OmbrelWizard/"});
    }
    EXPECT_EQ(wizard.pageCount(), 2);
    wizard.addPage(nullptr, "none");
    EXPECT_EQ(wizard.pageCount(), 2);

    // Index 7 appends, with Next off on the new page and on for the one before it.
    auto *third = new QLabel("third");
    wizard.insertPage(third, "P3", 7);
    EXPECT_EQ(wizard.indexOf(third), 2);
    // Switched off so that adding P4 behind it has something to undo: Next must be available again
    // on P3 when the walk below reaches it.
    wizard.setNextEnabled(third, false);
    auto *fourth = new QLabel("fourth");
    wizard.insertPage(fourth, "P4", 3);
    wizard.show();
    next();
    EXPECT_EQ(shown(), "P2");
    next();
    EXPECT_EQ(shown(), "P3");
    EXPECT_FALSE(wizard.nextButton()->isHidden()) << "enabled again by the insertion after it";
    next();
    EXPECT_EQ(shown(), "P4");
    EXPECT_TRUE(wizard.nextButton()->isHidden()) << "inserted at the end with Next off";

    // A title changes on screen only for the page shown.
    wizard.setTitle(pages[0], "First");
    EXPECT_NE(wizard.findChild<QLabel *>("wizard-title-label")->text(), "First");
    wizard.setTitle(fourth, "Fourth");
    EXPECT_EQ(wizard.findChild<QLabel *>("wizard-title-label")->text(), "Fourth");

    // Deleting the page on show shows the one before it.
    delete fourth;
    // No removePage() was called: the wizard notices the destroyed page by itself and goes from
    // four pages to three.
    EXPECT_EQ(wizard.pageCount(), 3);
    EXPECT_EQ(shown(), "P3");
    wizard.removePage(pages[0]);
    EXPECT_EQ(wizard.pageCount(), 2);
    EXPECT_EQ(wizard.page(0), pages[1]);
    // Lookups that find nothing give harmless answers: a null page past the end, -1 for a null
    // page's index, appropriate by default, and a null title for a page already removed.
    EXPECT_EQ(wizard.page(5), nullptr);
    EXPECT_EQ(wizard.indexOf(nullptr), -1);
    EXPECT_TRUE(wizard.appropriate(nullptr));
    EXPECT_TRUE(wizard.title(pages[0]).isNull());
    // removePage() takes the page out without deleting it, so the test has to delete it, and does
    // so after its last use as an argument.
    delete pages[0];
}

} // namespace
