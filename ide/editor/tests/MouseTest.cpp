// Pointer handling offscreen: clicks, Shift-clicks, double clicks by word and line with the
// drags after them, margin clicks, drops of own and outside text, tips and the status note;
// and the mate highlight's cells painted in the mate colours.
#include "ide/editor/tests/EditorSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMainWindow>
#include <QMimeData>
#include <QSlider>
#include <QMouseEvent>
#include <QTest>

namespace {

// Keeps breakpoint states in a map so that tests can read and set them directly. A line without an
// entry counts as NoBreakpoint, and clearing a breakpoint stores that value without removing the
// entry, which reads the same. The using declarations make the event handlers callable from the
// tests.
class BreakpointEditor : public CodeEdit
{
public:
    std::map<int, int> states;
    int breakpointState(int line, const QCodeLine *) const override
    {
        // find is used because operator[] would insert an entry and cannot be called in a const
        // method.
        const auto it = states.find(line);
        return it == states.end() ? NoBreakpoint : it->second;
    }
    void setBreakpointState(int line, BreakpointState s) override { states[line] = s; }
    using CodeEdit::dropEvent;
    using CodeEdit::mouseMoveEvent;
    using CodeEdit::mouseTick;
};

QPoint cell(CodeEdit *e, int line, int column)
{
    return QPoint(e->marginWidth() + e->cellX(column) + 1, (line - e->topLine()) * e->lineHeight() + e->lineHeight() / 2);
}

TEST(Mouse, ClicksAndShiftClicks)
{
    ShownEditor shown(QStringLiteral("alpha beta\ngamma delta\nepsilon"));
    CodeEdit *e = shown.edit;
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, cell(e, 1, 3));
    EXPECT_EQ(e->caret(), CodeBufferPosition(1, 3));
    EXPECT_FALSE(e->selecting());
    EXPECT_EQ(e->anchor(0), CodeBufferPosition(1, 3));
    // A Shift-click moves the caret and leaves the anchor where the plain click put it. The next
    // one goes above the anchor, so the range turns over: the anchor stays at (1, 3) and the caret
    // becomes the start.
    QTest::mouseClick(e, Qt::LeftButton, Qt::ShiftModifier, cell(e, 2, 2));
    EXPECT_EQ(e->selection().start(), CodeBufferPosition(1, 3));
    EXPECT_EQ(e->selection().end(), CodeBufferPosition(2, 2));
    QTest::mouseClick(e, Qt::LeftButton, Qt::ShiftModifier, cell(e, 0, 1));
    EXPECT_EQ(e->anchor(0), CodeBufferPosition(1, 3));
    EXPECT_EQ(e->caret(), CodeBufferPosition(0, 1));
    // The point lies outside the range from (0, 1) to (1, 3). The caret follows the right button
    // there, yet unlike after a plain left click the editor is still selecting. The status note
    // counts from 1, so (2, 4) reads Ln 3 Col 5.
    QTest::mouseClick(e, Qt::RightButton, Qt::NoModifier, cell(e, 2, 4));
    EXPECT_EQ(e->caret(), CodeBufferPosition(2, 4));
    EXPECT_TRUE(e->selecting());
    EXPECT_EQ(e->statusNote(), QStringLiteral("Ln 3 Col 5"));
}

TEST(Mouse, DoubleClicksSelectWordsAndLinesAndDragsExtendThem)
{
    BreakpointEditor e;
    e.resize(400, 300);
    e.setText(QStringList{QStringLiteral("x = foo_bar2 + y;"), QStringLiteral("second line"), QStringLiteral("third")});
    e.show();
    // Column 6 is inside the word that fills columns 4 to 11. The underscore and the digit belong
    // to it, so the double click takes all of "foo_bar2".
    QTest::mouseDClick(&e, Qt::LeftButton, Qt::NoModifier, cell(&e, 0, 6));
    EXPECT_EQ(e.getSelectedText(), QStringLiteral("foo_bar2"));
    EXPECT_EQ(e.mouseMode(), CodeEdit::MouseWords);
    // Dragging right extends to the end of the word under the pointer.
    QMouseEvent move(QEvent::MouseMove, cell(&e, 0, 16), e.mapToGlobal(cell(&e, 0, 16)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // The event is handed straight to the handler, with the left button listed as held as it would
    // be in a drag. Column 16 is where "y" ends, so the selection grows to that point and leaves
    // out the semicolon.
    e.mouseMoveEvent(&move);
    EXPECT_EQ(e.getSelectedText(), QStringLiteral("foo_bar2 + y"));
    QTest::mouseRelease(&e, Qt::LeftButton, Qt::NoModifier, cell(&e, 0, 16));
    EXPECT_EQ(e.mouseMode(), CodeEdit::MouseNone);

    // A character that is neither blank nor part of a word is selected by itself.
    QTest::mouseDClick(&e, Qt::LeftButton, Qt::NoModifier, cell(&e, 0, 13));
    EXPECT_EQ(e.getSelectedText(), QStringLiteral("+"));
    QTest::mouseRelease(&e, Qt::LeftButton, Qt::NoModifier, cell(&e, 0, 13));

    QTest::mouseDClick(&e, Qt::LeftButton, Qt::NoModifier, cell(&e, 1, 30));
    EXPECT_EQ(e.selection(), CodeEditSelection({1, 0}, {2, 0}));
    QMouseEvent down(QEvent::MouseMove, cell(&e, 2, 1), e.mapToGlobal(cell(&e, 2, 1)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    e.mouseMoveEvent(&down);
    EXPECT_EQ(e.selection().start(), CodeBufferPosition(1, 0));
    EXPECT_EQ(e.selection().end(), CodeBufferPosition(3, 0));
    QTest::mouseRelease(&e, Qt::LeftButton, Qt::NoModifier, cell(&e, 2, 1));
}

TEST(Mouse, MarginClicksSetAndClearBreakpoints)
{
    BreakpointEditor e;
    e.resize(400, 300);
    e.setText(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    e.show();
    const QPoint margin(5, e.lineHeight() + e.lineHeight() / 2);
    QTest::mouseClick(&e, Qt::LeftButton, Qt::NoModifier, margin);
    EXPECT_EQ(e.breakpointState(1, nullptr), CodeEdit::BreakpointActive);
    // Control changes what the click does: it switches an existing breakpoint between active and
    // inactive, whereas a plain click sets one or removes it.
    QTest::mouseClick(&e, Qt::LeftButton, Qt::ControlModifier, margin);
    EXPECT_EQ(e.breakpointState(1, nullptr), CodeEdit::BreakpointInactive);
    QTest::mouseClick(&e, Qt::LeftButton, Qt::ControlModifier, margin);
    EXPECT_EQ(e.breakpointState(1, nullptr), CodeEdit::BreakpointActive);
    QTest::mouseClick(&e, Qt::LeftButton, Qt::NoModifier, margin);
    EXPECT_EQ(e.breakpointState(1, nullptr), CodeEdit::NoBreakpoint);
    e.setCaret({1, 0}, false);
    // The caret's line has no breakpoint at this point, and the enable command then creates an
    // active one.
    e.toggleBreakpointEnable();
    EXPECT_EQ(e.breakpointState(1, nullptr), CodeEdit::BreakpointActive);
    EXPECT_TRUE(e.canToggleBreakpointEnable());
    // Written directly into the map to start from a disabled breakpoint. toggleBreakpoint removes
    // it; it does not make it active first.
    e.states[1] = CodeEdit::BreakpointInactive;
    e.toggleBreakpoint();
    EXPECT_EQ(e.breakpointState(1, nullptr), CodeEdit::NoBreakpoint);
    EXPECT_FALSE(e.property("canToggleBreakpointEnable").toBool());
}

TEST(Mouse, DropsOfOutsideText)
{
    BreakpointEditor e;
    e.resize(400, 300);
    e.setText(QStringList{QStringLiteral("one two")});
    e.show();
    e.setAllowDragDropEditing(true);
    QMimeData data;
    data.setText(QStringLiteral("X"));
    // The enter event comes before the drop, as in a real drag, and must be accepted for the drop
    // to count. Column 3 is the end of "one", which is where the "X" goes in.
    QDragEnterEvent enter(cell(&e, 0, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(cell(&e, 0, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    e.dropEvent(&drop);
    EXPECT_EQ(e.text(), QStringLiteral("oneX two"));
    EXPECT_FALSE(e.selecting());
    EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Paste"));
    // With the option off, the same sequence of enter and drop must leave the text alone.
    e.setAllowDragDropEditing(false);
    QDropEvent refused(cell(&e, 0, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter2(cell(&e, 0, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e, &enter2);
    e.dropEvent(&refused);
    EXPECT_EQ(e.text(), QStringLiteral("oneX two"));
}

// A drag of the editor's own selection, run by an injected starter that drops it back.
TEST(Mouse, OwnTextMovesOrCopiesAsOneStep)
{
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        BreakpointEditor e;
        e.resize(400, 300);
        e.setText(QStringList{QStringLiteral("ab"), QStringLiteral("CDE"), QStringLiteral("fg"), QStringLiteral("tail text")});
        e.show();
        e.setAllowDragDropEditing(true);
        e.setSelection({{1, 0}, {2, 1}});
        // Takes the place of the platform's drag loop, which would wait for a real pointer. It
        // sends the enter and the drop back to the same editor and returns the action performed,
        // as QDrag::exec does. The drop point is just after "tail" on the last line.
        CodeEdit::setDragStarter([&](CodeEdit *source, QMimeData *data) {
            const Qt::DropAction action = move ? Qt::MoveAction : Qt::CopyAction;
            QDragEnterEvent enter(cell(source, 3, 4), action, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(source, &enter);
            QDropEvent drop(cell(source, 3, 4), action, data, Qt::LeftButton, Qt::NoModifier);
            drop.setDropAction(action);
            e.dropEvent(&drop);
            return action;
        });
        // The press is inside the selection, so it picks up the selected text and does not place
        // the caret.
        QTest::mousePress(&e, Qt::LeftButton, Qt::NoModifier, cell(&e, 1, 1));
        QTest::mouseRelease(&e, Qt::LeftButton, Qt::NoModifier, cell(&e, 1, 1));
        // The starter is static and its lambda refers to locals of this pass of the loop, so it
        // must be removed before they are gone.
        CodeEdit::setDragStarter(nullptr);
        if (move) {
            // The moved text is "CDE", a line break and "f". Taking it out joins the rest of two
            // lines into "g", and putting it after "tail" splits that line into "tailCDE" and "f
            // text". The count of lines stays at four, while the copy below ends with five.
            EXPECT_EQ(e.getAllText(), (QStringList{QStringLiteral("ab"), QStringLiteral("g"), QStringLiteral("tailCDE"), QStringLiteral("f text")}));
            EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Move"));
        } else {
            EXPECT_EQ(e.getAllText(), (QStringList{QStringLiteral("ab"), QStringLiteral("CDE"), QStringLiteral("fg"), QStringLiteral("tailCDE"), QStringLiteral("f text")}));
            EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Copy"));
            EXPECT_EQ(e.getSelectedText(), QStringLiteral("CDE\nf"));
        }
        // Removing and inserting must count as one action, so that a single undo brings back all
        // four lines.
        EXPECT_EQ(e.undoActions().size(), 1);
        e.undo();
        EXPECT_EQ(e.getAllText(), (QStringList{QStringLiteral("ab"), QStringLiteral("CDE"), QStringLiteral("fg"), QStringLiteral("tail text")}));
        e.setAllowDragDropEditing(false);
    }
}

TEST(Mouse, TipsComeFromTheReceiversInAMainWindow)
{
    ShownEditor outside(QStringLiteral("value"));
    int asks = 0;
    QObject::connect(outside.edit, &CodeEdit::dataTipRequested, outside.edit, [&] { ++asks; });
    // This editor is not inside a main window. Its receiver is connected, yet it is not even
    // asked.
    EXPECT_FALSE(outside.edit->maybeTip(cell(outside.edit, 0, 2)));
    EXPECT_EQ(asks, 0);

    QMainWindow window;
    auto *e = new CodeEdit(&window);
    window.setCentralWidget(e);
    window.resize(400, 300);
    e->setText(QStringLiteral("value = other;"));
    window.show();
    EXPECT_FALSE(e->maybeTip(cell(e, 0, 2))); // no receiver, no tip
    QStringList asked;
    // Receivers answer during the signal by appending to the editor's tip, and each append becomes
    // a line of its own. maybeTip returns true when there is text to show afterwards.
    QObject::connect(e, &CodeEdit::dataTipRequested, e, [&](CodeEdit *ed, int line, const QString &text) {
        asked.append(QStringLiteral("%1:%2").arg(line).arg(text));
        ed->appendClientTooltip(QStringLiteral("int ") + text);
        ed->appendClientTooltip(QStringLiteral("= 3"));
    });
    dravo::test::WarningCapture offscreenToolTips; // the offscreen platform cannot raise the tip
    EXPECT_TRUE(e->maybeTip(cell(e, 0, 10)));
    EXPECT_EQ(asked, QStringList{"0:other"});
    EXPECT_EQ(e->tipText(), QStringLiteral("int other\n= 3"));
    EXPECT_FALSE(e->maybeTip(cell(e, 0, 6))); // on "=": no subject
    int margins = 0;
    QObject::connect(e, &CodeEdit::marginTipRequested, e, [&](CodeEdit *, int line) { margins += line == 0; });
    // The margin signal is sent, as the counter shows, but its receiver appends nothing, so there
    // is no tip and the result is false.
    EXPECT_FALSE(e->maybeTip(QPoint(3, e->lineHeight() / 2)));
    EXPECT_EQ(margins, 1);
}

TEST(Mate, ATypedDelimiterShowsItsMateUntilTheNextBatch)
{
    class PlainParser : public CodeEditParser
    {
    public:
        void parse(const ushort *line, ushort *out, int &) override
        {
            while (*line)
                *out++ = *line++;
            *out = 0;
        }
    } parser;
    // Declared after the parser, the editor is destroyed before it and cannot be left with a
    // dangling parser.
    ShownEditor shown(QStringLiteral("f(x"));
    CodeEdit *e = shown.edit;
    e->settings().mateMatchingMode = 1;
    e->setParser(&parser);
    e->setCaret({0, 3}, false);
    EXPECT_FALSE(e->mate().shown);
    // Typing ")" at column 3 marks it together with the "(" at column 1; the earlier of the two is
    // reported as the first.
    QTest::keyClicks(e, QStringLiteral(")"));
    ASSERT_TRUE(e->mate().shown);
    EXPECT_EQ(e->mate().firstStart, CodeBufferPosition(0, 1));
    EXPECT_EQ(e->mate().secondStart, CodeBufferPosition(0, 3));
    // The caret now stands directly before the ")", and still the highlight goes: in mode 1 typing
    // brings it up, not the caret's place. In mode 0 typing does not either.
    e->charLeft();
    EXPECT_FALSE(e->mate().shown);
    e->settings().mateMatchingMode = 0;
    QTest::keyClicks(e, QStringLiteral(")"));
    EXPECT_FALSE(e->mate().shown);
    e->setParser(nullptr);
}

TEST(Mate, CellsArePaintedInTheMateColours)
{
    class ParenParser : public CodeEditParser
    {
    public:
        void parse(const ushort *line, ushort *out, int &) override
        {
            while (*line)
                *out++ = *line++;
            *out = 0;
        }
    } parser;
    // The braces stand in columns 4 and 6, so the pair is misaligned, which selects the colour
    // tested below.
    ShownEditor shown(QStringLiteral("    {\n    x;\n      }"));
    CodeEdit *e = shown.edit;
    e->settings().indentSize = 4;
    // In mode 2 placing the caret at a brace is enough to show the mate; nothing is typed here.
    e->settings().mateMatchingMode = 2;
    e->setParser(&parser);
    e->setCaret({0, 4}, false);
    ASSERT_TRUE(e->mate().shown);
    const QImage image = shown.grab();
    const int y0 = e->lineHeight() / 2;
    const int x0 = e->marginWidth() + e->cellX(4) + 1;
    // The brace cells take the misaligned colour RGB(214, 36, 48) where no glyph covers them.
    bool found = false;
    // Scans the cell around the middle of row 0 and stops at the first match, because which pixels
    // the glyph covers depends on the font. With a line height of 16, dy runs from -7 to 7, which
    // stays inside the row.
    for (int dx = 0; dx < e->charWidth() && !found; ++dx)
        for (int dy = -e->lineHeight() / 2 + 1; dy < e->lineHeight() / 2 && !found; ++dy)
            found = pixelAt(image, x0 + dx, y0 + dy) == QColor(214, 36, 48);
    EXPECT_TRUE(found);
    // The connector runs down from below the first brace.
    const int xMid = e->marginWidth() + e->cellX(4) + (e->cellX(5) - e->cellX(4)) / 2;
    // The sample is the centre of column 4 on row 1, the cell that also holds the "x", so the
    // connector must be visible there in spite of the text.
    EXPECT_EQ(pixelAt(image, xMid, e->lineHeight() + e->lineHeight() / 2), QColor(214, 36, 48));
    e->setParser(nullptr);
}

} // namespace

namespace {

TEST(Diagnostic, PopupShowsTheTextAndTheCategoryButton)
{
    ShownEditor shown(QStringLiteral("int x = y;"));
    CodeEdit *e = shown.edit;
    e->setCaret({0, 4}, false);
    e->showDiagnostic(Bookmark(Path(), 1, -1, QStringLiteral("unused variable 'x' [-Wunused-variable]")));
    EXPECT_FALSE(CodeEdit::popupDiagnosticVisible()); // level 0: no diagnostic
    Bookmark warning(Path(), 1, -1, QStringLiteral("unused variable 'x' [-Wunused-variable]"));
    warning.setLevel(Bookmark::Warning);
    dravo::test::WarningCapture offscreenWindows; // the offscreen platform cannot raise the popup
    e->showDiagnostic(warning);
    ASSERT_TRUE(CodeEdit::popupDiagnosticVisible());
    QWidget *popup = CodeEdit::diagnosticPopup();
    EXPECT_EQ(popup->objectName(), QStringLiteral("DiagnosticPopup"));
    const QList<QAbstractButton *> buttons = popup->findChildren<QAbstractButton *>();
    // The button comes from the part of the message in square brackets, and its label leaves the
    // brackets out.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("-Wunused-variable"));
    // The caret's x is measured within the text, so the margin's width is added before the offset
    // of 20. The y is relative to the editor's top edge, which puts the popup's top above the
    // widget.
    const QPoint expected = e->mapToGlobal(QPoint(e->screenPositionToPointX(e->screenPositionOf(e->caret())) + e->marginWidth() + 20, -32));
    EXPECT_EQ(popup->pos(), expected);
    // A picture is written when the variable names a folder; the outcome of saving is not checked.
    if (const char *dir = std::getenv("DRAVO_EDITOR_SHOTS"))
        popup->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/diagnostic.png"));
    // The popup is reached through static calls and is not owned by this test's scope, so it is
    // closed explicitly.
    CodeEdit::clearDiagnostic();
    EXPECT_FALSE(CodeEdit::popupDiagnosticVisible());
}

} // namespace

namespace {

TEST(TextSize, ThePopupChangesTheSizeAndSaveClosesIt)
{
    ShownEditor shown(QStringLiteral("text"));
    CodeEdit *e = shown.edit;
    dravo::test::WarningCapture offscreenWindows;
    e->createTextSlider(QPoint(200, 300));
    QSlider *slider = CodeEdit::textSizeSlider();
    ASSERT_TRUE(slider);
    QWidget *popup = slider->window();
    EXPECT_EQ(popup->objectName(), QStringLiteral("TextSizePopup"));
    // The popup is placed 10 to the right of the requested point and 40 above it.
    EXPECT_EQ(popup->pos(), QPoint(210, 260));
    EXPECT_EQ(slider->minimum(), 6);
    EXPECT_EQ(slider->maximum(), 36);
    // The slider works in whole points, so a fractional font size is cut off for the comparison.
    EXPECT_EQ(slider->value(), int(e->fontVariant(0).pointSizeF()));
    if (const char *dir = std::getenv("DRAVO_EDITOR_SHOTS"))
        popup->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/textsize.png"));
    const int before = e->lineHeight();
    auto *larger = popup->findChild<QAbstractButton *>(QStringLiteral("EditIncreaseTextSize"));
    ASSERT_TRUE(larger);
    larger->click();
    EXPECT_GT(e->lineHeight(), before);
    QAbstractButton *save = nullptr;
    // The Save button is found by its label, so changing that text makes the assertion below fail.
    for (QAbstractButton *b : popup->findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("Save"))
            save = b;
    ASSERT_TRUE(save);
    EXPECT_EQ(save->toolTip(), QStringLiteral("Make text size change permanent"));
    save->click();
    // Objects released with deleteLater wait for an event loop, and none runs in a test. Sending
    // the deferred deletions by hand lets the popup really go, after which the slider is reported
    // as null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(CodeEdit::textSizeSlider());
}

} // namespace
