// The multiple-undo drop-down: one entry per transaction of the front source editor, the
// count line following the entry under the pointer, and a left release undoing that many steps.
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/mainwindow/UndoHistoryPopup.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The test drives the drop-down without opening the menu: it calls the about-to-show slots itself,
// takes the list widget out of the button's menu and sends it mouse events. The editor's undo and
// redo stacks are then compared with what the list and its label show. The steps build on each
// other, since the redo part needs the three steps undone before it.
class UndoHistory : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
    }
    // Returns the widget of the first widget action in the menu, or null while the menu has none.
    // The test fetches it again after each about-to-show call instead of keeping an old pointer.
    UndoHistoryWidget *popupWidget(QToolButton *button)
    {
        for (QAction *a : button->menu()->actions())
            if (auto *wa = qobject_cast<QWidgetAction *>(a))
                return qobject_cast<UndoHistoryWidget *>(wa->defaultWidget());
        return nullptr;
    }
    static void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button)
    {
        // Qt's buttons() holds what is still down after the event, so a release reports none there
        // while button() names the one let go.
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};

TEST_F(UndoHistory, HoverCountsAndReleaseUndoesThatMany)
{
    // Without a source editor the popup stays as it was (empty).
    window->undoMenuAboutToShow();
    EXPECT_EQ(popupWidget(window->undoMultipleButton()), nullptr);

    const QString path = dir.filePath(QStringLiteral("u.c"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\n");
    // Closing flushes the line to disk before the editor reads the file.
    f.close();
    CodeEdit *editor = window->openTextFile(Path(path), Edit::Writable);
    ASSERT_TRUE(editor);
    window->undoMenuAboutToShow();
    UndoHistoryWidget *empty = popupWidget(window->undoMultipleButton());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->list()->count(), 0);
    // The label reads one action even when the list is empty.
    EXPECT_EQ(empty->label()->text(), QStringLiteral("Undo 1 Action"));

    for (const char *word : {"one ", "two\n", "three ", "four\n"}) {
        editor->insertText(QString::fromLatin1(word));
        editor->lineEnd();
        editor->enter();
    }
    const int steps = int(editor->undoActions().size());
    // The number of transactions is read from the editor, not assumed; at least three are needed
    // because the third row is used below.
    ASSERT_GE(steps, 3);
    const QString before = editor->text();
    window->undoMenuAboutToShow();
    UndoHistoryWidget *w = popupWidget(window->undoMultipleButton());
    ASSERT_TRUE(w);
    ASSERT_EQ(w->list()->count(), steps);
    w->resize(170, 400);
    w->show();
    // The list must be shown and laid out before its row rectangles can be used as mouse
    // positions.
    QApplication::processEvents();
    UndoHistoryList *list = w->list();
    // Row 2 is the third entry, so hovering it selects rows 0 to 2.
    const QPoint third = list->visualItemRect(list->item(2)).center();
    mouse(list->viewport(), QEvent::MouseMove, third, Qt::NoButton);
    EXPECT_EQ(w->label()->text(), QStringLiteral("Undo 3 Actions"));
    EXPECT_EQ(list->selectedItems().size(), 3);
    EXPECT_TRUE(list->item(0)->isSelected() && list->item(2)->isSelected());

    // A right release does nothing; a left release undoes three steps.
    mouse(list->viewport(), QEvent::MouseButtonRelease, third, Qt::RightButton);
    EXPECT_EQ(editor->text(), before);
    mouse(list->viewport(), QEvent::MouseButtonRelease, third, Qt::LeftButton);
    // With 8 steps, for example, 5 would be left to undo and 3 to redo.
    EXPECT_EQ(int(editor->undoActions().size()), steps - 3);
    EXPECT_EQ(int(editor->redoActions().size()), 3);

    window->redoMenuAboutToShow();
    UndoHistoryWidget *redo = popupWidget(window->redoMultipleButton());
    ASSERT_TRUE(redo);
    EXPECT_EQ(redo->list()->count(), 3);
    // Three steps were undone, yet 2 is expected to restore the whole text: it matches the row
    // index of the third entry.
    window->redoMultiple(2);
    EXPECT_EQ(editor->text(), before);

    // Saving an image does not create missing directories.
    QDir().mkpath(QStringLiteral(DRAVO_BINARY_DIR "/ide/mainwindow/renders"));
    mouse(list->viewport(), QEvent::MouseMove, third, Qt::NoButton);
    window->undoMenuAboutToShow();
    UndoHistoryWidget *shown = popupWidget(window->undoMultipleButton());
    shown->resize(170, 200);
    shown->show();
    QApplication::processEvents();
    mouse(shown->list()->viewport(), QEvent::MouseMove, shown->list()->visualItemRect(shown->list()->item(1)).center(),
          Qt::NoButton);
    // The scale factor in the name keeps runs at different scales from overwriting each other's
    // picture.
    EXPECT_TRUE(dravo::test::grabImage(shown).save(QStringLiteral(DRAVO_BINARY_DIR "/ide/mainwindow/renders/undo-popup-x%1.png")
                                                      .arg(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")))));
}

} // namespace
