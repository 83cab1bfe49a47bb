// The list view on a real display: hover tracking, mouse presses on the special renditions and
// the drop-down list of adorned rows (open, outside clicks, the button, keys, the pointer).
#include "ui/toolkit/listview/AdornedListViewItem.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include "tests/common/Waiting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A row with a drop-down button that opens a three-item list and records what is chosen.
class ChoiceRow : public AdornedListViewItem
{
    Q_OBJECT

public:
    using AdornedListViewItem::AdornedListViewItem;
    QStringList chosen;
    // Counts the openings, so that a test can tell a list that stayed closed from one that closed
    // and opened again.
    int opened = 0;

    void showAdornments() override
    {
        createComboDropdown();
        positionAdornments();
    }

protected slots:
    // Opens the list with index 1, "beta", as the current row. The tests count on this start: one
    // Down leads to row 2, and hovering over "alpha" is a visible change to row 0.
    void editProperty() override
    {
        ++opened;
        createListBox({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}, 1);
    }
    void setValue() override
    {
        // The text is read before closeListBox, because listBox() no longer gives the list after
        // that. Without a list or a current item nothing is recorded, but the close still happens.
        if (listBox() && listBox()->currentItem())
            chosen << listBox()->currentItem()->text();
        closeListBox();
    }
};

// A row with a line edit over its value, in either commit mode; what it is given is recorded.
class TextRow : public AdornedListViewItem
{
    Q_OBJECT

public:
    // The stored text goes both into column 1 and into the member. In the initialisers the name in
    // parentheses is the parameter, the one in front of it the member.
    TextRow(QTreeWidget *view, LineEditCommit commit, const QString &stored)
        : AdornedListViewItem(view, nullptr, {QStringLiteral("text"), stored}), commit(commit), stored(stored)
    {
    }
    LineEditCommit commit;
    QString stored;
    QStringList given;

    // The edit has to exist before it can be given its text. It starts from stored and not from
    // the cell, so each new edit shows the value given last.
    void showAdornments() override
    {
        createExtendedLineEdit(commit);
        setLineEditText(stored);
        positionAdornments();
    }

protected slots:
    // Takes the text as an argument and therefore does not override the setValue() without
    // arguments that ChoiceRow overrides. Keeping the text in stored as well makes the next edit
    // start from it.
    void setValue(const QString &text)
    {
        given << text;
        stored = text;
    }
};

// Events through the window system, so that an open popup receives them as Qt routes them.
QPoint inWindow(QWidget *widget, QPoint pos)
{
    // The QTest functions for a QWindow expect coordinates of that window, so a point in a nested
    // widget such as the viewport has to be translated first.
    return widget->mapTo(widget->window(), pos);
}

// The widget's window must have been shown before, since windowHandle() is null until the native
// window exists.
void press(QWidget *widget, QPoint pos)
{
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, pos));
}

void release(QWidget *widget, QPoint pos)
{
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, pos));
}

void click(QWidget *widget, QPoint pos)
{
    press(widget, pos);
    release(widget, pos);
}

// Changes only the position and holds no button, so it serves for hovering.
void move(QWidget *widget, QPoint pos)
{
    QTest::mouseMove(widget->window()->windowHandle(), inWindow(widget, pos));
}

class ListViewDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "these tests need a real X display (run through with-window-manager.sh)";
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        view = new OmbrelListView(&window, "list");
        layout->addWidget(view);
        view->setColumnCount(2);
        view->setSorting(-1);
        view->setAllColumnsShowFocus(true);
        // With stretching on, the last column would fill the view. Switched off, the columns stay
        // 120 and 150 pixels wide, and the tests calculate positions from these numbers.
        view->header()->setStretchLastSection(false);
        view->header()->resizeSection(0, 120);
        view->header()->resizeSection(1, 150);
        // Adornments follow the current row: any setCurrentItem in a test comes through here and
        // makes the button or the edit appear. The slot is called by name, which works whatever
        // its access. The item is null when no row is current.
        QObject::connect(view, &QTreeWidget::currentItemChanged, view, [this](QTreeWidgetItem *current) {
            QMetaObject::invokeMethod(view, "updateAdornments", Q_ARG(QTreeWidgetItem *, current));
        });
    }
    void showWindow()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Gives a point in viewport coordinates: across from the header section, down from the row.
    // For column 1 of an unscrolled view this is x = 120 + 150 / 2 = 195.
    QPoint centre(QTreeWidgetItem *item, int column) const
    {
        const QRect r = view->visualItemRect(item);
        const int left = view->header()->sectionViewportPosition(column);
        return QPoint(left + view->header()->sectionSize(column) / 2, r.center().y());
    }
    // Shows the window, makes a choice row current and clicks its button to open the list. A
    // function that returns a value cannot use ASSERT, so it reports with EXPECT and returns the
    // row even if no list opened; callers must check listBox() before using it.
    ChoiceRow *openChoice()
    {
        auto *row = new ChoiceRow(view, nullptr, {QStringLiteral("choice"), QStringLiteral("beta")});
        // A second row below gives the view something besides the row being edited.
        new OmbrelListViewItem(view, row, {QStringLiteral("other"), QStringLiteral("x")});
        showWindow();
        view->setCurrentItem(row);
        EXPECT_TRUE(row->button());
        if (!row->button())
            return row;
        click(row->button(), row->button()->rect().center());
        EXPECT_TRUE(row->listBox());
        if (row->listBox()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(row->listBox()));
        }
        return row;
    }

    QWidget window;
    OmbrelListView *view = nullptr;
};

TEST_F(ListViewDisplayTest, HoverFollowsThePointerAndLeavingClearsIt)
{
    auto *a = new OmbrelListViewItem(view, nullptr, {QStringLiteral("a"), QStringLiteral("1")});
    auto *b = new OmbrelListViewItem(view, a, {QStringLiteral("b"), QStringLiteral("2")});
    showWindow();
    QTest::mouseMove(view->viewport(), centre(a, 0));
    DRAVO_WAIT_EQ(view->hoverItem(), a);
    QTest::mouseMove(view->viewport(), centre(b, 1));
    DRAVO_WAIT_EQ(view->hoverItem(), b);
    EXPECT_TRUE(b->isHovering());
    EXPECT_FALSE(a->isHovering());
    // The hovered row is painted with the ice band: its bottom line differs from the base.
    const QImage shot = view->viewport()->grab().toImage();
    const QRect r = view->visualItemRect(b);
    // x = 200 lies in column 1, which runs from 120 to 270, to the right of the short text "2".
    // The mask drops the alpha byte, so only the colours are compared.
    EXPECT_NE(shot.pixelColor(200, r.center().y()).rgb() & 0xFFFFFF, view->palette().color(QPalette::Base).rgb() & 0xFFFFFF);
    QTest::mouseMove(&window, QPoint(5, 295));
    // The leave event is sent explicitly, so clearing the hover does not depend on when the window
    // system reports that the pointer has gone.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    DRAVO_WAIT_EQ(view->hoverItem(), nullptr);
    delete b;
    EXPECT_EQ(view->hoverItem(), nullptr);
}

TEST_F(ListViewDisplayTest, DestroyingTheHoverItemClearsIt)
{
    auto *a = new OmbrelListViewItem(view, nullptr, {QStringLiteral("a"), QStringLiteral("1")});
    showWindow();
    QTest::mouseMove(view->viewport(), centre(a, 0));
    DRAVO_WAIT_EQ(view->hoverItem(), a);
    delete a;
    // There is no wait here on purpose: the view must forget the item during its destruction,
    // because any later use of the pointer would reach freed memory.
    EXPECT_EQ(view->hoverItem(), nullptr);
}

TEST_F(ListViewDisplayTest, PressesOnSelectOnClickAndHeadingRows)
{
    // This variable hides the click() helper inside the test, so the mouse input below goes
    // through QTest directly.
    auto *click = new OmbrelListViewItem(view, nullptr, {QStringLiteral("click"), QStringLiteral("v")});
    click->setRendition(OmbrelListViewItem::SelectOnClick);
    auto *heading = new OmbrelListViewItem(view, click, {QStringLiteral("heading"), QString()});
    heading->setRendition(OmbrelListViewItem::GroupHeader);
    // The heading needs a child, or there would be nothing to expand.
    new OmbrelListViewItem(heading, {QStringLiteral("child")});
    showWindow();

    struct Case { const char *name; Qt::MouseButton button; int column; bool selected; };
    const Case cases[] = {
        {"right button swallowed", Qt::RightButton, 0, false},
        {"middle button swallowed", Qt::MiddleButton, 1, false},
        {"left on column 0 selects", Qt::LeftButton, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing selected, so a result cannot be left over from the case
        // before.
        view->clearSelection();
        QTest::mouseClick(view->viewport(), c.button, {}, centre(click, c.column));
        EXPECT_EQ(click->isSelected(), c.selected);
    }

    // A heading opens and closes on a press in its left margin; further right it does not.
    const int y = view->visualItemRect(heading).center().y();
    EXPECT_FALSE(heading->isExpanded());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(10, y));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(10, y));
    EXPECT_TRUE(heading->isExpanded());
    // The presses at x = 10 and x = 17 both fall in the margin: the first opens the heading, the
    // second closes it. The one at x = 200 is beyond the margin and leaves it closed.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(17, y));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(17, y));
    EXPECT_FALSE(heading->isExpanded());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, y));
    EXPECT_FALSE(heading->isExpanded());
    EXPECT_FALSE(heading->isSelected());
}

TEST_F(ListViewDisplayTest, DropDownOpensBelowTheRowAndAClickOutsideClosesIt)
{
    ChoiceRow *row = openChoice();
    ASSERT_TRUE(row->listBox());
    // A QPointer turns null when the list is deleted. The row lets go of the list at once, while
    // the object itself lives until the event loop deletes it, so the two are checked separately.
    QPointer<OmbrelListBox> box = row->listBox();
    EXPECT_EQ(box->currentRow(), 1);
    EXPECT_EQ(box->width(), 151);
    const QRect rowRect = view->visualItemRect(row);
    // x = 120 is the left edge of column 1, where the width of column 0 ends. QRect::bottom() is
    // top + height - 1, so the list starts on the last pixel line of the row.
    const QPoint expected = view->viewport()->mapToGlobal(QPoint(120, rowRect.bottom()));
    EXPECT_EQ(box->pos(), expected);
    EXPECT_TRUE(box->hasFocus() || QApplication::focusWidget() == box);

    click(&window, QPoint(5, 290));
    EXPECT_EQ(row->listBox(), nullptr);
    DRAVO_WAIT_TRUE(box.isNull());
    EXPECT_TRUE(row->chosen.isEmpty());
    // Closing from outside must also raise the button, which was held down for as long as the list
    // was open.
    EXPECT_FALSE(row->button()->isDown());
}

TEST_F(ListViewDisplayTest, ClickOnTheButtonWhileOpenClosesWithoutReopening)
{
    ChoiceRow *row = openChoice();
    ASSERT_TRUE(row->listBox());
    ASSERT_EQ(row->opened, 1);
    // The same click both falls outside the list and hits the button. If the button acted on it,
    // the list would close and open again at once, and opened would be 2.
    click(row->button(), row->button()->rect().center());
    EXPECT_EQ(row->listBox(), nullptr);
    EXPECT_EQ(row->opened, 1);
    // The closing press, when the window system hands it on to the button, was swallowed;
    // otherwise the button swallows its next press. Either way one more click opens again.
    if (row->swallowButtonPress())
        click(row->button(), row->button()->rect().center());
    // The flag stands for one press only. If it was set, the click above used it up, so the next
    // click has to open the list for the second time.
    EXPECT_FALSE(row->swallowButtonPress());
    click(row->button(), row->button()->rect().center());
    EXPECT_EQ(row->opened, 2);
    EXPECT_TRUE(row->listBox());
}

TEST_F(ListViewDisplayTest, EscapeClosesAndOtherKeysMoveInTheList)
{
    ChoiceRow *row = openChoice();
    ASSERT_TRUE(row->listBox());
    // The keys are sent to the list's own window, where the keyboard is while the list is open.
    // Down moves from row 1 to row 2 and must not close the list.
    QTest::keyClick(row->listBox()->windowHandle(), Qt::Key_Down);
    ASSERT_TRUE(row->listBox());
    EXPECT_EQ(row->listBox()->currentRow(), 2);
    QTest::keyClick(row->listBox()->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(row->listBox(), nullptr);
    EXPECT_TRUE(row->chosen.isEmpty());
    EXPECT_FALSE(row->button()->isDown());
}

TEST_F(ListViewDisplayTest, ReleaseInsideChoosesTheItemUnderThePointer)
{
    ChoiceRow *row = openChoice();
    ASSERT_TRUE(row->listBox());
    OmbrelListBox *box = row->listBox();
    const QPoint first = box->visualItemRect(box->item(0)).center();
    const QPoint last = box->visualItemRect(box->item(2)).center();
    press(box->viewport(), first);
    // The pointer moves from "alpha" to "gamma" between press and release, so the result shows
    // that the item under the release counts and not the one pressed.
    QTest::mouseMove(box->windowHandle(), inWindow(box->viewport(), last));
    release(box->viewport(), last);
    EXPECT_EQ(row->chosen, QStringList{QStringLiteral("gamma")});
}

TEST_F(ListViewDisplayTest, ReleaseOutsideClosesOnlyAfterThePointerVisitedTheList)
{
    ChoiceRow *row = openChoice();
    ASSERT_TRUE(row->listBox());
    OmbrelListBox *box = row->listBox();
    // This is like letting go of the button right after the click that opened the list. The
    // pointer has not been over the list yet, so the release must not close it.
    release(&window, QPoint(5, 290));
    ASSERT_TRUE(row->listBox());
    EXPECT_FALSE(row->listBoxEntered());
    // Moving over the list without a button highlights the item under the pointer.
    const QPoint item0 = box->visualItemRect(box->item(0)).center();
    move(box->viewport(), item0);
    // The second move is one pixel further on, so that the list sees a real movement after the
    // pointer has arrived.
    move(box->viewport(), item0 + QPoint(1, 0));
    EXPECT_TRUE(row->listBoxEntered());
    DRAVO_WAIT_EQ(box->currentRow(), 0);
    release(&window, QPoint(5, 290));
    EXPECT_EQ(row->listBox(), nullptr);
    // Row 0 was highlighted by hovering, but highlighting is not choosing: a release outside drops
    // it.
    EXPECT_TRUE(row->chosen.isEmpty());
}

TEST_F(ListViewDisplayTest, DestroyingTheRowClosesItsOpenList)
{
    ChoiceRow *row = openChoice();
    ASSERT_TRUE(row->listBox());
    QPointer<OmbrelListBox> box = row->listBox();
    EXPECT_TRUE(box->isVisible());
    // Deletes the row while its list is still open. The list has to leave the screen at once, or
    // it would stay as a popup that takes the input and refers to a row that is gone.
    delete row;
    ASSERT_FALSE(box.isNull()); // deleted later, but no longer on the screen
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    DRAVO_WAIT_TRUE(box.isNull());
}

// A text whose prefix already means something (a condition that holds) reaches the row only when
// the edit is finished; Escape gives back the stored text. Rows that store at each key still do.
TEST_F(ListViewDisplayTest, LineEditStoresWhenTheEditIsFinished)
{
    auto *row = new TextRow(view, AdornedListViewItem::LineEditCommit::WhenFinished, QStringLiteral("n == 1"));
    auto *other = new OmbrelListViewItem(view, row, {QStringLiteral("other"), QStringLiteral("x")});
    auto *each = new TextRow(view, AdornedListViewItem::LineEditCommit::EachKey, QString());
    // The constructor labels every TextRow "text", so this one gets its own label to tell the two
    // apart.
    each->setText(0, QStringLiteral("each"));
    showWindow();
    // Makes the row current, so that its edit is created, clicks into it and selects everything,
    // so that the next keys replace the old text. Returns null if there is no edit. The casts give
    // both returns the same type, which a lambda without a declared return type requires.
    const auto startEdit = [&](TextRow *r) {
        view->setCurrentItem(r);
        EXPECT_TRUE(r->lineEdit());
        if (!r->lineEdit())
            return static_cast<QLineEdit *>(nullptr);
        click(r->lineEdit(), r->lineEdit()->rect().center());
        // The edit is fetched anew at each poll, so the wait never holds on to one that has been
        // replaced in the meantime.
        EXPECT_TRUE(QTest::qWaitFor([&] { return r->lineEdit() && r->lineEdit()->hasFocus(); }, kDravoWaitBoundMs));
        QTest::keyClick(r->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        return static_cast<QLineEdit *>(r->lineEdit());
    };
    struct Finish {
        const char *how;
        Qt::Key key;
        bool clickOtherRow;
    };
    // The key of the last entry is never sent, because clickOtherRow takes the other branch.
    const Finish finishes[] = {{"Return", Qt::Key_Return, false},
                               {"Tab", Qt::Key_Tab, false},
                               {"Enter", Qt::Key_Enter, false},
                               {"a click on another row", Qt::Key_unknown, true}};
    int n = 0;
    for (const Finish &f : finishes) {
        SCOPED_TRACE(f.how);
        QLineEdit *edit = startEdit(row);
        ASSERT_TRUE(edit);
        row->given.clear();
        // The number differs in each round, so the text always differs from the one stored before
        // and there is something to give. Only %1 is replaced: the percent sign before the space
        // is no place marker, so round one types "counter % 64 == 1".
        const QString text = QStringLiteral("counter % 64 == %1").arg(++n);
        QTest::keyClicks(edit, text.left(7));
        EXPECT_EQ(edit->text(), QStringLiteral("counter"));
        EXPECT_TRUE(row->given.isEmpty()) << row->given.join(QLatin1Char('|')).toStdString();
        QTest::keyClicks(edit, text.mid(7));
        EXPECT_TRUE(row->given.isEmpty()) << row->given.join(QLatin1Char('|')).toStdString();
        if (f.clickOtherRow)
            click(view->viewport(), centre(other, 0));
        else
            QTest::keyClick(edit, f.key);
        // The list must hold exactly one entry. Return and the loss of focus can both end the same
        // edit, and it may be given only once.
        EXPECT_EQ(row->given, QStringList{text});
        // A second finish with nothing changed gives nothing again.
        view->setCurrentItem(row);
        // After the click on the other row the edit has to be made again, so its presence is
        // checked before it is used.
        if (row->lineEdit()) {
            row->lineEdit()->setFocus();
            DRAVO_WAIT_TRUE(row->lineEdit()->hasFocus());
            QTest::keyClick(row->lineEdit(), Qt::Key_Return);
        }
        EXPECT_EQ(row->given, QStringList{text});
    }

    // Escape: the stored text comes back, the focus stays, and nothing is given, not even when
    // the focus leaves afterwards; a second Escape with nothing to undo goes on to the window.
    QLineEdit *edit = startEdit(row);
    ASSERT_TRUE(edit);
    // After the four rounds this is "counter % 64 == 4", not the text the row was built with.
    const QString before = row->stored;
    row->given.clear();
    QTest::keyClicks(edit, QStringLiteral("counter"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), before);
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), before);
    // Leaving the field normally finishes an edit. After Escape the text equals the stored one, so
    // there is nothing to give.
    click(view->viewport(), centre(other, 0));
    EXPECT_TRUE(row->given.isEmpty()) << row->given.join(QLatin1Char('|')).toStdString();

    // The row going away mid-edit (the view rebuilt) leaves the half-typed text unstored.
    edit = startEdit(row);
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, QStringLiteral("coun"));
    // Taking the current row away first removes it from editing, and only then is it deleted.
    // Neither row nor the old edit may be used after this; edit gets a new value below.
    view->setCurrentItem(nullptr);
    delete row;
    QApplication::processEvents();

    // A row that stores at each key gives each prefix.
    edit = startEdit(each);
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, QStringLiteral("ab"));
    // The field starts empty, so the first key gives "a" and the second the whole text so far,
    // "ab".
    EXPECT_EQ(each->given, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
}

} // namespace

#include "ListViewInteractionTest.moc"
