// The property list on a virtual display: a click makes a row current and its drop-down opens a
// popup list whose choice is stored, typing in a row's line edit stores each change (or, for a
// value that asks for it, the text once the edit is finished), a double
// click opens the row's editor dialog, and a right click runs the owner's command menu.
#include "ide/explorer/PropertyOperations.h"
#include "ide/explorer/gui/PropertyEditor.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A PropertyListView with a yes/no row and a text row is worked by mouse and keyboard, and each
// test checks both the stored value and the log that Recorder keeps as the view's
// PropertyOperations. The log is compared as a whole, so it also shows how often and in what order
// values were stored. The dialog and the command menu hold up the call that opens them, so timers
// set beforehand work them from inside. The fixture owns the classes, the values and the list, and
// takes the view down before any of these.
struct Recorder : PropertyOperations
{
    // The ampersands belong to the operation's text and come back unchanged in doOperation, which
    // is why the comparison there includes them.
    QStringList operations(PropertyValue *) const override { return {QStringLiteral("&Reset"), QStringLiteral("&Open")}; }
    void doOperation(PropertyValue *value, const QString &operation) override
    {
        // Logged before the value is set, so "do &Reset" stands ahead of "changed reset".
        log << "do " + operation;
        if (operation == QLatin1String("&Reset"))
            value->setValue(QStringLiteral("reset"));
    }
    void valueChanged(PropertyValue *value) override { log << "changed " + value->toString(); }
    QStringList log;
};

class PropertyDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flag = std::make_unique<PropertyClass>(QStringLiteral("flag"), QStringLiteral("Page"), QStringLiteral("Options"),
                                               QStringLiteral("Enabled"), QStringLiteral("Whether it is on."), false);
        name = std::make_unique<PropertyClass>(QStringLiteral("name"), PropertyClass::String, QStringLiteral("Page"),
                                               QStringLiteral("Options"), QStringLiteral("Name"), QStringLiteral("The name."));
        flagValue = std::make_unique<SimplePropertyValue>(flag.get(), QStringLiteral("No"));
        nameValue = std::make_unique<SimplePropertyValue>(name.get(), QStringLiteral("board"));
        for (PropertyValue *v : {static_cast<PropertyValue *>(flagValue.get()), static_cast<PropertyValue *>(nameValue.get())}) {
            v->setReadOnly(false);
            v->setTransient(false);
            // The list holds plain pointers; the unique_ptr members remain the owners.
            list << v;
        }
        view = std::make_unique<PropertyListView>(nullptr, "view");
        view->resize(420, 240);
        // With the first column 180 wide, x = 60 falls on a row's label, and valuePoint gives 180
        // + 20 = 200, inside the value column.
        view->header()->resizeSection(0, 180);
        // The view is given the addresses of the list and the recorder, so both have to outlive
        // it; TearDown resets the view first.
        view->setGroupedProperties(&list, &ops, QString(), QString());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        view.reset();
        list.clear();
    }
    // Rows are found by the label in their first column, such as "Enabled", not by the property's
    // own name "flag". Items that are not property rows are skipped, and null means no match.
    PropertyListViewItem *row(const QString &text)
    {
        for (QTreeWidgetItemIterator it(view.get()); *it; ++it)
            if (auto *r = PropertyListViewItem::fromItem(*it); r && r->text(0) == text)
                return r;
        return nullptr;
    }
    QPoint valuePoint(PropertyListViewItem *r)
    {
        const QRect rect = view->visualItemRect(r);
        return QPoint(view->header()->sectionViewportPosition(1) + 20, rect.center().y());
    }

    // The classes are declared before the values made from them, so they are destroyed after them.
    std::unique_ptr<PropertyClass> flag, name;
    std::unique_ptr<PropertyValue> flagValue, nameValue;
    PropertyValueList list;
    Recorder ops;
    std::unique_ptr<PropertyListView> view;
};

TEST_F(PropertyDisplay, DropDownChoiceIsStored)
{
    PropertyListViewItem *r = row(QStringLiteral("Enabled"));
    ASSERT_TRUE(r);
    // The drop-down button belongs to the current row, so the row is clicked before button() is
    // asked for.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, valuePoint(r));
    ASSERT_EQ(view->currentItem(), r);
    ASSERT_TRUE(r->button()) << "the current Boolean row shows its drop-down button";
    QTest::mouseClick(r->button(), Qt::LeftButton);
    ASSERT_TRUE(r->listBox());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r->listBox()));
    // The list opens on the stored value, "No" in row 0, so one step down reaches "Yes".
    EXPECT_EQ(r->listBox()->currentRow(), 0);
    // The popup takes the keys: down to "Yes", then Return.
    QTest::keyClick(r->listBox(), Qt::Key_Down);
    QTest::keyClick(r->listBox(), Qt::Key_Return);
    EXPECT_EQ(flagValue->toString(), QStringLiteral("Yes"));
    // A single entry: moving through the list stores nothing, the choice does.
    EXPECT_EQ(ops.log, QStringList{"changed Yes"});
    EXPECT_FALSE(r->listBox());
}

TEST_F(PropertyDisplay, TypingInTheLineEditStoresEachChange)
{
    PropertyListViewItem *r = row(QStringLiteral("Name"));
    ASSERT_TRUE(r);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, valuePoint(r));
    ASSERT_TRUE(r->lineEdit());
    // The focus arrives through the event loop, so the test waits up to two seconds for it before
    // typing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->lineEdit()->hasFocus(); }, 2000)) << "the press gives the editor the focus";
    // The click may have put the cursor anywhere; End makes the typed text follow "board".
    QTest::keyClick(r->lineEdit(), Qt::Key_End);
    QTest::keyClicks(r->lineEdit(), QStringLiteral("-2"));
    EXPECT_EQ(nameValue->toString(), QStringLiteral("board-2"));
    // Two keys give two entries, the half-typed "board-" included.
    EXPECT_EQ(ops.log, (QStringList{"changed board-", "changed board-2"}));
}

// A value whose half-typed text would act at once is stored when the edit is finished: Return
// stores it once, Escape gives back the stored text, and a row left mid-edit for another stores
// what it shows.
TEST_F(PropertyDisplay, TypingInAFinishedWhenEditedLineEditStoresOnReturn)
{
    // Set before the click that brings up the row's line edit.
    nameValue->setCommitsWhenFinished(true);
    PropertyListViewItem *r = row(QStringLiteral("Name"));
    ASSERT_TRUE(r);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, valuePoint(r));
    ASSERT_TRUE(r->lineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->lineEdit()->hasFocus(); }, 2000));
    QTest::keyClick(r->lineEdit(), Qt::Key_End);
    QTest::keyClicks(r->lineEdit(), QStringLiteral("-2"));
    EXPECT_EQ(nameValue->toString(), QStringLiteral("board"));
    EXPECT_TRUE(ops.log.isEmpty()) << ops.log.join(QLatin1Char('|')).toStdString();
    QTest::keyClick(r->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(nameValue->toString(), QStringLiteral("board-2"));
    EXPECT_EQ(ops.log, QStringList{"changed board-2"});

    // The line edit is still in use after Return, so the text is now "board-2x" until Escape
    // brings back "board-2".
    QTest::keyClicks(r->lineEdit(), QStringLiteral("x"));
    QTest::keyClick(r->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(r->lineEdit()->text(), QStringLiteral("board-2"));
    // Return on text equal to the stored value stores nothing, so the log keeps its one entry.
    QTest::keyClick(r->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(ops.log, QStringList{"changed board-2"});

    QTest::keyClicks(r->lineEdit(), QStringLiteral("y"));
    // Clicking the other row ends the edit without Return, and "board-2y" is stored once.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, valuePoint(row(QStringLiteral("Enabled"))));
    EXPECT_EQ(nameValue->toString(), QStringLiteral("board-2y"));
    EXPECT_EQ(ops.log, (QStringList{"changed board-2", "changed board-2y"}));
}

TEST_F(PropertyDisplay, DoubleClickOpensTheEditorDialog)
{
    PropertyListViewItem *r = row(QStringLiteral("Name"));
    ASSERT_TRUE(r);
    bool seen = false;
    // Polls until the dialog runs its own loop.
    QTimer poll;
    poll.setInterval(10);
    // The dialog runs its own loop inside the double click below, so the test cannot go on until
    // this handler has finished it. Ticks before the dialog is up find no StringEditor and return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *editor = qobject_cast<StringEditor *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        // Stopped before any key is sent, so that no further tick can type into the dialog again.
        poll.stop();
        seen = true;
        EXPECT_EQ(editor->lineEdit()->text(), QStringLiteral("board"));
        editor->lineEdit()->selectAll();
        QTest::keyClicks(editor->lineEdit(), QStringLiteral("chip"));
        QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    });
    poll.start();
    int doubleClicks = 0;
    QObject::connect(view.get(), &QTreeWidget::itemDoubleClicked, [&] { ++doubleClicks; });
    const QRect rect = view->visualItemRect(r);
    // On the label, so the double click reaches the row and not the line edit in its value column.
    const QPoint p(60, rect.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_TRUE(seen);
    EXPECT_EQ(nameValue->toString(), QStringLiteral("chip"));
    EXPECT_EQ(ops.log, QStringList{"changed chip"});
}

TEST_F(PropertyDisplay, RightClickRunsTheOwnersCommand)
{
    PropertyListViewItem *r = row(QStringLiteral("Name"));
    ASSERT_TRUE(r);
    QStringList entries;
    // The menu holds up sendEvent in the same way, so its entries are read and chosen from this
    // timer. The ASSERT leaves only the lambda, not the test.
    QTimer::singleShot(50, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction *a : menu->actions())
            entries << a->text();
        // No entry is active when the menu opens; the first Down goes to "&Reset" and Return runs
        // it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QRect rect = view->visualItemRect(r);
    const QPoint p(60, rect.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, view->viewport()->mapToGlobal(p));
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_EQ(entries, (QStringList{"&Reset", "&Open"}));
    // The command comes first, then the change it made to the value.
    EXPECT_EQ(ops.log, (QStringList{"do &Reset", "changed reset"}));
    EXPECT_EQ(nameValue->toString(), QStringLiteral("reset"));
}

} // namespace
