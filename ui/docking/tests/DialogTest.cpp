// The dialog frame offscreen: captions, button bars and their results, geometry maths and its
// memory, and the extension's two sizes.
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/docking/dialogs/OmbrelDialog.h"

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/tests/DockingTestValues.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

using D = OmbrelDialog;

// Each test gets its own builder, settings and temporary user directory, so a geometry remembered
// in one test can't turn up in the next. Tests keep their dialogs on the stack, which means the
// dialogs are gone before TearDown clears the globals they were made with.
class DialogTest : public ::testing::Test
{
protected:
    // The user directory is set before the settings object is constructed, so whatever that object
    // reads or writes lands under the temporary directory. A failed ASSERT here makes gtest skip
    // the test body but still run TearDown, which therefore has to cope with a settings pointer
    // that is still null.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The second item carries the full name with its colon as a decoy: a lookup by the whole
        // name would give "Not this one" instead of the caption of the part before the colon.
        builder = dravo::test::loadDefinition(
            QDir(dir.path()), QStringLiteral("<item name=\"ProjectDialog\"><caption>Project Settings</caption></item>"
                                             "<item name=\"ProjectDialog:Build\"><caption>Not this one</caption></item>"));
        ASSERT_TRUE(builder);
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the object behind it is destroyed, so it never
        // dangles. The builder is a member and outlives this function, so its global only has to
        // be cleared here.
        environment = nullptr;
        settings.reset();
        setRootUserDataDir(QString());
        guiBuilder = nullptr;
    }
    // The virtual geometry spans the whole desktop, panels included. The test for staying on the
    // screen uses the available geometry of one screen instead, so the two rectangles are not
    // interchangeable.
    QRect desktop() const { return QGuiApplication::primaryScreen()->virtualGeometry(); }

    QTemporaryDir dir;
    std::unique_ptr<GUIBuilder> builder;
    std::unique_ptr<EnvironmentSettings> settings;
};

TEST_F(DialogTest, CaptionComesFromTheNameBeforeTheColon)
{
    EXPECT_EQ(OmbrelDialog(nullptr, "ProjectDialog").windowTitle(), "Project Settings");
    EXPECT_EQ(OmbrelDialog(nullptr, "ProjectDialog:Build").windowTitle(), "Project Settings");
    // A name without a definition gives an empty title; the name itself is not shown in its place.
    EXPECT_EQ(OmbrelDialog(nullptr, "Unknown").windowTitle(), "");
}

// Each bar: the three specifications, then the codes and texts of the buttons made, the
// default and escape indexes.
TEST_F(DialogTest, ButtonBarsFollowTheirSpecifications)
{
    struct Case
    {
        const char *what;
        // Each entry is a button code combined with flags, and 0 means no button in that place.
        // The flags must not show in the code read back: Yes with Default still reports 3.
        int specs[3];
        QList<int> codes;
        QStringList texts;
        // Both are positions in the bar counted from 0, not codes; -1 means that no button has the
        // role.
        int defaultIndex, escapeIndex;
    };
    // Specifications have to fill the bar from the left. Yes, 0, No and 0, Yes, 0 each fall back
    // to a single OK with code 1, and so does the code 30, whereas 23 and 24 are kept as codes
    // although their text is empty. When two buttons ask to be the default the later one gets it,
    // so Yes and No both marked Default give index 1, and Yes loses the role.
    const Case cases[] = {
        {"nothing gives OK", {0, 0, 0}, {1}, {"OK"}, -1, -1},
        {"a gap makes it inconsistent", {D::Yes, 0, D::No}, {1}, {"OK"}, -1, -1},
        {"second without first", {0, D::Yes, 0}, {1}, {"OK"}, -1, -1},
        {"out-of-range code shows as OK", {30, 0, 0}, {1}, {"OK"}, -1, -1},
        {"codes without a text", {23, 24, 0}, {23, 24}, {"", ""}, -1, -1},
        {"question", {D::Yes | D::Default, D::No | D::Escape, 0}, {3, 4}, {"&Yes", "&No"}, 0, 1},
        {"later default wins", {D::Yes | D::Default, D::No | D::Default, D::Cancel | D::Escape}, {3, 4, 2},
         {"&Yes", "&No", "Cancel"}, 1, 2},
        {"every text",
         {D::YesAll, D::NoAll, D::SaveAll},
         {8, 9, 10},
         {"Yes to &All", "N&o to All", "Save &All"},
         -1,
         -1},
        {"more texts", {D::SaveNone, D::Install, D::Overwrite}, {11, 12, 13}, {"Save &None", "&Install", "&Overwrite"},
         -1, -1},
        {"and more", {D::AsBinary, D::AsText, D::SaveAs}, {14, 15, 16}, {"As &Binary", "As &Text", "Save &As"}, -1, -1},
        {"and the rest", {D::Save, D::Close, D::Back}, {17, 18, 19}, {"&Save", "C&lose", "&Back"}, -1, -1},
        {"navigation", {D::Forward, D::Prev, D::Next}, {20, 21, 22}, {"&Forward", "< &Prev", "&Next >"}, -1, -1},
        {"error buttons", {D::Abort, D::Retry, D::Ignore | D::Escape}, {5, 6, 7}, {"&Abort", "&Retry", "&Ignore"}, -1,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OmbrelDialog dialog;
        dialog.createButtonBar(c.specs[0], c.specs[1], c.specs[2]);
        // This has to be fatal, because the loop below uses the button's position to index the
        // expected codes and texts, and a longer bar would read past their ends.
        ASSERT_EQ(dialog.buttonCount(), c.codes.size());
        for (int i = 0; i < dialog.buttonCount(); ++i) {
            EXPECT_EQ(dialog.buttonType(i), c.codes[i]);
            EXPECT_EQ(dialog.pushButtonAt(i)->text(), c.texts[i]);
            // Object names count from 1 while positions count from 0, so the button at position 0
            // is "button1".
            EXPECT_EQ(dialog.pushButtonAt(i)->objectName(), QStringLiteral("button%1").arg(i + 1));
            // Qt's own default flag has to agree with the index the dialog reports. With an
            // expected index of -1 no button may carry the flag.
            EXPECT_EQ(dialog.pushButtonAt(i)->isDefault(), i == c.defaultIndex);
            // One lookup goes by code and the other by position: in the Yes and No bar, code 4 and
            // position 1 are the same button.
            EXPECT_EQ(dialog.pushButton(c.codes[i]), dialog.pushButtonAt(i));
        }
        // Places after the last button made answer null instead of failing, up to the three that a
        // bar can have.
        for (int i = dialog.buttonCount(); i < 3; ++i)
            EXPECT_EQ(dialog.pushButtonAt(i), nullptr);
        EXPECT_EQ(dialog.defaultIndex(), c.defaultIndex);
        EXPECT_EQ(dialog.escapeIndex(), c.escapeIndex);
        EXPECT_EQ(dialog.escapeButton(), c.escapeIndex >= 0 ? dialog.pushButtonAt(c.escapeIndex) : nullptr);
        EXPECT_EQ(dialog.indexOf(99), -1);
    }
}

// What exec() returns when a button is clicked inside the modal run.
TEST_F(DialogTest, ExecReturnsTheCodeOfTheButtonClicked)
{
    struct Case
    {
        const char *what;
        int specs[3];
        // The position of the button to click, not its code.
        int click;
        int result;
    };
    // Without an accept or reject flag the result is the button's code. AcceptOnClick replaces it
    // with 1 and RejectOnClick with 0, the values of QDialog::Accepted and QDialog::Rejected. OK
    // has the code 1 as well, so the result alone doesn't tell a plain OK from an accepted dialog.
    const Case cases[] = {
        {"lone OK", {0, 0, 0}, 0, 1},
        {"Yes", {D::Yes | D::Default, D::No | D::Escape, 0}, 0, 3},
        {"No", {D::Yes | D::Default, D::No | D::Escape, 0}, 1, 4},
        {"code 30 answers OK", {30, 0, 0}, 0, 1},
        {"code 24", {23, 24, 0}, 1, 24},
        {"accept overrides the code", {D::Yes | D::AcceptOnClick, D::No, 0}, 0, 1},
        {"reject overrides the code", {D::Yes, D::No | D::RejectOnClick, 0}, 1, 0},
        {"no result: only accept ends it", {D::Save | D::NoResultOnClick | D::AcceptOnClick, 0, 0}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OmbrelDialog dialog(nullptr, nullptr, true);
        dialog.createButtonBar(c.specs[0], c.specs[1], c.specs[2]);
        QPushButton *button = dialog.pushButtonAt(c.click);
        // exec() blocks, so the click is queued first and runs once the modal event loop is
        // turning. A click that failed to end the dialog would leave the test hanging here rather
        // than failing.
        QTimer::singleShot(0, button, &QPushButton::click);
        EXPECT_EQ(dialog.exec(), c.result);
    }
    // A button with no result and no accept or reject leaves the dialog open.
    OmbrelDialog dialog;
    dialog.createButtonBar(D::Save | D::NoResultOnClick, D::Cancel);
    dialog.show();
    dialog.pushButtonAt(0)->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.pushButtonAt(1)->click();
    EXPECT_FALSE(dialog.isVisible());
    // Cancel ends the dialog with its own code 2, not with QDialog::Rejected, which is 0. This
    // holds for a dialog opened with show() as well as for one run by exec().
    EXPECT_EQ(dialog.result(), 2);
    OmbrelDialog flags;
    flags.createButtonBar(D::Ok | D::NoAutoDefault, D::Cancel);
    // The flag acts on its own button only. The neighbour keeps the automatic default that Qt
    // gives push buttons inside a dialog.
    EXPECT_FALSE(flags.pushButtonAt(0)->autoDefault());
    EXPECT_TRUE(flags.pushButtonAt(1)->autoDefault());
}

TEST_F(DialogTest, PartsStackInTheOrderFirstAskedFor)
{
    OmbrelDialog dialog;
    // The first call for a part creates it and appends it to the layout, so the order of these
    // four calls decides the indexes checked below.
    QWidget *header = dialog.headerPart();
    QWidget *main = dialog.mainPart();
    OmbrelFrame *buttons = dialog.buttonPart(true);
    OmbrelFrame *options = dialog.optionPart();
    EXPECT_EQ(dialog.headerPart(), header);
    // The argument matters only when the row is first made: asking again with false returns the
    // same frame, and the size grip it got from true is still there below.
    EXPECT_EQ(dialog.buttonPart(false), buttons);
    QVBoxLayout *layout = dialog.dialogLayout();
    ASSERT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->itemAt(0)->widget(), header);
    EXPECT_EQ(layout->itemAt(1)->widget(), main);
    EXPECT_EQ(layout->itemAt(2)->widget(), buttons);
    EXPECT_EQ(layout->itemAt(3)->widget(), options);
    // The main part has all the stretch, so extra height goes to it while the header keeps its own
    // height.
    EXPECT_EQ(layout->stretch(1), 100);
    EXPECT_EQ(layout->stretch(0), 0);
    EXPECT_EQ(header->objectName(), "ombrel-dialog-header-frame");
    EXPECT_EQ(main->objectName(), "ombrel-dialog-main-frame");
    EXPECT_EQ(buttons->objectName(), "ombrel-dialog-button-frame");
    // The option row shares its object name with the button row, so a search by name can't tell
    // the two apart.
    EXPECT_EQ(options->objectName(), "ombrel-dialog-button-frame");
    EXPECT_NE(buttons->sizeGrip(), nullptr);
    EXPECT_EQ(options->sizeGrip(), nullptr);
    options->hide();
    dialog.optionPart();
    EXPECT_FALSE(options->isHidden()) << "every call shows the option row";
    dialog.createHeaderLabel("Title");
    const auto *label = header->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    // The enlarged size is cut to a whole number: a 9 point dialog font gives 13.5 and so a 13
    // point header.
    EXPECT_EQ(label->font().pointSize(), int(dialog.font().pointSize() * 1.5));
}

TEST_F(DialogTest, GeometryIsCentredOnTheParentOrRestored)
{
    const QRect screen = desktop();
    {
        QWidget parent;
        parent.resize(1000, 800);
        OmbrelDialog dialog(&parent, nullptr, false, nullptr, QSize(400, 300));
        // Centring gives (1000 - 400) / 2 = 300 across and (800 - 300) / 2 = 250 down, with the
        // parent at the origin.
        const QRect expected = QRect(300, 250, 400, 300).intersected(screen);
        EXPECT_EQ(dialog.geometry(), expected);
    }
    {
        // Centred over the parent's window where that window is on the screen, also when the
        // parent is a widget inside it (a dock window); near the screen's edge it is moved onto
        // the screen with its size kept.
        struct Case
        {
            const char *what;
            QRect window;   // the parent's window
            QRect child;    // the parent inside it, when valid
            QSize size;     // the dialog's default size
            QRect expected; // where the dialog is
        };
        // In the first row (600 - 400) / 2 = 100 is added to 120 and (400 - 300) / 2 = 50 to 90,
        // giving 220 and 140. The second row's odd height makes it 99 / 2 = 49, hence 139, and the
        // child's own rectangle plays no part. In the third, centring would put the left edge at
        // right - 150 and the dialog would stick out, so it is pushed back until its last column
        // is the screen's; the 1 is there because QRect::right() is the last column inside.
        const Case cases[] = {
            {"a window away from the corner", QRect(screen.x() + 120, screen.y() + 90, 600, 400), QRect(),
             QSize(400, 300), QRect(screen.x() + 220, screen.y() + 140, 400, 300)},
            {"a dock window's corner of it", QRect(screen.x() + 120, screen.y() + 90, 600, 400), QRect(10, 20, 150, 80),
             QSize(400, 301), QRect(screen.x() + 220, screen.y() + 139, 400, 301)},
            {"a window at the screen's right edge", QRect(screen.right() - 100, screen.y() + 40, 200, 200), QRect(),
             QSize(300, 100), QRect(screen.right() + 1 - 300, screen.y() + 90, 300, 100)},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            QWidget window;
            window.setGeometry(c.window);
            QWidget *parent = &window;
            if (c.child.isValid()) {
                // The window owns this child and deletes it. The dialog below is declared after
                // the window and so destroyed before it, as a stack object with a parent must be,
                // or the parent would delete it too.
                parent = new QWidget(&window);
                parent->setGeometry(c.child);
            }
            OmbrelDialog dialog(parent, nullptr, false, nullptr, c.size);
            EXPECT_EQ(dialog.geometry(), c.expected);
        }
    }
    {
        // Centred on the desktop without a parent, with truncating division.
        OmbrelDialog dialog(nullptr, nullptr, false, nullptr, QSize(401, 301));
        // The odd size shows the rounding: on a desktop 800 wide, (800 - 401) / 2 is 199.
        EXPECT_EQ(dialog.geometry(),
                  QRect((screen.width() - 401) / 2, (screen.height() - 301) / 2, 401, 301).intersected(screen));
    }
    {
        // Stored wholly off the desktop: only the size is taken.
        OmbrelDialog first(nullptr, nullptr, false, "Far Dialog", QSize(-1, -1));
        // Dialogs made with the same name share one stored rectangle, so the value set through
        // this dialog is what the next constructor reads. The test needs a desktop that ends
        // before 5000, 5000.
        first.geometrySetting()->setValue(QRect(5000, 5000, 400, 300));
        // A dialog with neither name nor size shows where one lands when no position is applied,
        // which is the place expected after the stored position has been ignored.
        const QPoint before = OmbrelDialog().pos();
        OmbrelDialog dialog(nullptr, nullptr, false, "Far Dialog");
        EXPECT_EQ(dialog.size(), QSize(400, 300));
        EXPECT_EQ(dialog.pos(), before);
    }
    {
        // Remembered on accept and reject, not when done() alone ends it.
        OmbrelDialog dialog(nullptr, nullptr, false, "Kept Dialog", QSize(300, 200));
        dialog.setGeometry(40, 50, 320, 240);
        // The value 1 equals QDialog::Accepted, yet nothing is stored: remembering hangs on
        // accept() and reject(), not on the result.
        dialog.done(1);
        OmbrelDialog unchanged(nullptr, nullptr, false, "Kept Dialog");
        EXPECT_TRUE(unchanged.geometrySetting()->toRect().isNull());
        dialog.reject();
        EXPECT_EQ(settings->readSetting(dialog.geometrySetting()), "40,50,320,240");
        // The default size of 10 by 10 loses to the stored rectangle; it counts only while nothing
        // has been remembered.
        OmbrelDialog again(nullptr, nullptr, false, "Kept Dialog", QSize(10, 10));
        EXPECT_EQ(again.geometry(), QRect(40, 50, 320, 240));
        again.setGeometry(60, 70, 200, 100);
        again.accept();
        EXPECT_EQ(OmbrelDialog(nullptr, nullptr, false, "Kept Dialog").geometry(), QRect(60, 70, 200, 100));
    }
}

// A shown dialog stays on its screen, its frame counted in: one placed partly off it moves onto
// it, one that grows past it (a view whose controls widen it) gets smaller again, never below
// its minimum, and a dialog that fits is left where it is.
TEST_F(DialogTest, StaysOnItsScreenWhenShownOrGrown)
{
    // The available geometry leaves out panels and task bars, so "on the screen" here means the
    // part that windows may use.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    enum Place { Kept, Left, Right, Top };
    struct Case
    {
        const char *what;
        QRect shown;      // where the dialog is shown (its inside)
        QSize grown;      // then its size, when valid
        int minimumWidth; // 0: none
        Place x, y;       // where its frame ends up: kept, or at the screen's edge
        int width, height; // the frame's size; 0: the screen's
    };
    const int w = room.width(), h = room.height();
    // A dialog of 200 shown at right - 50 would end 149 past the edge, so its frame moves left
    // until it ends on the last column. One grown to w + 500 is cut to a frame exactly as wide as
    // the screen. With a minimum of w + 100 it can't shrink that far, so it stops at the minimum,
    // sits at the left edge and hangs over on the right.
    const Case cases[] = {
        {"fits", QRect(room.x() + 10, room.y() + 20, 200, 100), QSize(), 0, Kept, Kept, -1, -1},
        {"off the left and top", QRect(room.x() - 300, room.y() - 50, 200, 100), QSize(), 0, Left, Top, -1, -1},
        {"off the right", QRect(room.right() - 50, room.y() + 20, 200, 100), QSize(), 0, Right, Kept, -1, -1},
        {"grown past the screen", QRect(room.x() + 100, room.y() + 20, 200, 100), QSize(w + 500, 100), 0, Left, Kept,
         0, -1},
        {"grown, but no smaller than its minimum", QRect(room.x() + 100, room.y() + 20, 200, 100),
         QSize(w + 500, 100), w + 100, Left, Kept, -2, -1},
        {"taller than the screen", QRect(room.x() + 10, room.y() + 10, 200, 100), QSize(200, h + 300), 0, Kept, Top,
         -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OmbrelDialog dialog;
        // The minimum is set before the dialog is shown and grown, so it already holds when the
        // size is corrected.
        if (c.minimumWidth)
            dialog.setMinimumWidth(c.minimumWidth);
        dialog.setGeometry(c.shown);
        dialog.show();
        // The frame's margins around the inside.
        const QMargins margins(dialog.geometry().left() - dialog.frameGeometry().left(),
                               dialog.geometry().top() - dialog.frameGeometry().top(),
                               dialog.frameGeometry().right() - dialog.geometry().right(),
                               dialog.frameGeometry().bottom() - dialog.geometry().bottom());
        // Built from the rectangle asked for and not from the current geometry, because show() may
        // already have moved the dialog.
        const QRect before = c.shown.marginsAdded(margins);
        if (c.grown.isValid())
            dialog.resize(c.grown);
        // The correction may come through posted events, so these have to run before the frame is
        // checked. The second pass picks up work posted by the first.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QSize inside = c.grown.isValid() ? c.grown : c.shown.size();
        // -1: its own size; -2: its minimum inside width with the frame; 0: the screen's.
        const int width = c.width == 0 ? w
                          : c.width == -2 ? c.minimumWidth + margins.left() + margins.right()
                                          : inside.width() + margins.left() + margins.right();
        const int height = c.height == 0 ? h : inside.height() + margins.top() + margins.bottom();
        const int x = c.x == Left ? room.x() : c.x == Right ? room.right() + 1 - width : before.x();
        const int y = c.y == Top ? room.y() : before.y();
        EXPECT_EQ(dialog.frameGeometry(), QRect(x, y, width, height));
        dialog.hide();
    }
}

TEST_F(DialogTest, ExtensionKeepsASizePerState)
{
    OmbrelDialog dialog;
    DisclosurePanel *extension = dialog.extension();
    EXPECT_EQ(dialog.extension(), extension);
    EXPECT_EQ(extension->parentWidget(), dialog.mainPart());
    dialog.resize(300, 200);
    dialog.show();
    // State 1 is the concealed extension and state 0 the revealed one. The size in force when the
    // dialog is shown counts as the concealed size.
    EXPECT_EQ(dialog.rememberedSize(1), QSize(300, 200));
    extension->titleWidget()->setConcealed(false);
    EXPECT_EQ(dialog.rememberedSize(0), QSize(-1, -1)) << "nothing recorded for the revealed state yet";
    // Limits on the dialog's size are lifted first, so that the resize gives exactly 500 by 400
    // and the remembered size can be compared with it.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.resize(500, 400);
    EXPECT_EQ(dialog.rememberedSize(0), QSize(500, 400));
    extension->titleWidget()->setConcealed(true);
    // Each switch brings back the size last used in that state, 300 by 200 concealed and 500 by
    // 400 revealed, and does so at once, without a pass of the event loop.
    EXPECT_EQ(dialog.size(), QSize(300, 200));
    extension->titleWidget()->setConcealed(false);
    EXPECT_EQ(dialog.size(), QSize(500, 400));
}

// The options in the extension grow the dialog when they show (its layout does it, at once or
// on the next pass of the event loop); hidden again, the dialog takes its first size back and
// keeps no empty band where they were.
TEST_F(DialogTest, ExtensionContentsGrowAndShrinkTheDialog)
{
    OmbrelDialog dialog;
    // The main part comes without a layout here, so the test supplies one and adds the extension
    // itself; being a child of the main part doesn't place it.
    auto *layout = new QVBoxLayout(dialog.mainPart());
    layout->addWidget(new QLabel(QStringLiteral("Find:"), dialog.mainPart()));
    DisclosurePanel *extension = dialog.extension();
    layout->addWidget(extension);
    // The options go into the body, not the extension itself, since the body is what conceals
    // while the title stays to open it again.
    auto *options = new QVBoxLayout(extension->body());
    for (int i = 0; i < 6; ++i)
        options->addWidget(new QCheckBox(QStringLiteral("Option %1").arg(i), extension->body()));
    dialog.show();
    QApplication::processEvents();
    const QSize closed = dialog.size();
    extension->titleWidget()->setConcealed(false);
    QApplication::processEvents();
    const QSize open = dialog.size();
    // Only the direction is checked, because the height of six check boxes depends on the font and
    // style. The returns to the closed and open sizes below are exact, as those come from sizes
    // already measured.
    EXPECT_GT(open.height(), closed.height());
    extension->titleWidget()->setConcealed(true);
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), closed);
    extension->titleWidget()->setConcealed(false);
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), open);
}

} // namespace
