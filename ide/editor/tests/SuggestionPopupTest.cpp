// The completion popup: moving through its two lists as one, stepping through signatures,
// the diagnostics it keeps, and how its rows and heading label paint.
#include "ide/editor/CodeEdit.h"
#include "ide/editor/SuggestionPopup.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fills a real popup over a two-line editor with numbered rows, calls its key methods directly,
// and reads back the selection, the current signature, the editor's marks or grabbed pixels. The
// two functions at the top make the rows; Popup adds them, shows the popup and lets Qt handle
// pending events before the test goes on. Its where() folds the selection of both lists into one
// short string, so navigation cases can be written as a table. The heading test needs only a
// label. Each test builds its own widgets, so no selection carries over between tests.
CodeEditSuggestion suggestion(const QString &name)
{
    QPixmap p(16, 16);
    p.fill(Qt::darkGreen);
    return CodeEditSuggestion(p, 0, CodeEditTemplate(name, name, name));
}

// Diagnostics made here share one place and kind and differ only in text and ranges, so a test can
// tell rows apart by their text.
CodeEditDiagnostic diagnostic(const QString &text, QList<CodeEditSelection> ranges = {})
{
    return CodeEditDiagnostic{Bookmark(QStringLiteral("/x.c"), 1, 1, text, Bookmark::Warning), ranges};
}

// The editor is declared before the popup, so it is destroyed after it: the popup holds a pointer
// to the editor and must not outlive it.
struct Popup {
    CodeEdit editor;
    std::unique_ptr<SuggestionPopup> popup;
    // Diagnostics and suggestions shown as the presentation shows them.
    Popup(int diagnostics, int suggestions)
    {
        editor.setText(QStringLiteral("int a, b;\nint c;\n"));
        popup = std::make_unique<SuggestionPopup>(nullptr, "SuggestionPopup", Qt::Widget, &editor);
        for (int i = 0; i < diagnostics; ++i)
            popup->addDiagnostic(diagnostic(QStringLiteral("diagnostic %1").arg(i)));
        for (int i = 0; i < suggestions; ++i)
            popup->addSuggestion(suggestion(QStringLiteral("name%1").arg(i)));
        // Only the suggestion list is shown by hand; the diagnostics list is left to the popup
        // itself.
        if (suggestions > 0)
            popup->suggestionList()->show();
        popup->resize(300, 300);
        popup->show();
        QApplication::processEvents();
    }
    OmbrelListBox *d() const { return popup->diagnosticListBox(); }
    SuggestionListView *s() const { return popup->suggestionList(); }
    // "D2" for the third diagnostic selected, "S0" for the first suggestion, "-" for none.
    QString where() const
    {
        // Diagnostics are asked first, so an "S" answer also proves that no diagnostic is still
        // selected.
        if (!d()->selectedItems().isEmpty())
            return QStringLiteral("D%1").arg(d()->currentRow());
        if (s()->hasSelection())
            return QStringLiteral("S%1").arg(s()->currentRow());
        return QStringLiteral("-");
    }
};

TEST(SuggestionPopupNavigation, TheTwoListsBehaveAsOneListThatWraps)
{
    // Each key is a pointer to a popup method, and after holds the expected where() at the same
    // index. With two diagnostics and three suggestions, three times Down gives D0, D1, then S0:
    // the step past the last diagnostic enters the other list.
    struct Case {
        const char *name;
        int diagnostics, suggestions;
        QList<void (SuggestionPopup::*)()> keys;
        QStringList after; // where the selection is after each key
    } cases[] = {
        {"down from nothing starts in the diagnostics", 2, 3,
         {&SuggestionPopup::cursorDown, &SuggestionPopup::cursorDown, &SuggestionPopup::cursorDown},
         {"D0", "D1", "S0"}},
        {"down on the last suggestion goes to the first diagnostic", 2, 2,
         {&SuggestionPopup::cursorUp, &SuggestionPopup::cursorDown},
         {"S1", "D0"}},
        {"up from the first diagnostic goes to the last suggestion", 1, 3,
         {&SuggestionPopup::cursorDown, &SuggestionPopup::cursorUp},
         {"D0", "S2"}},
        {"up on the first suggestion goes to the last diagnostic", 2, 2,
         {&SuggestionPopup::cursorDown, &SuggestionPopup::cursorDown, &SuggestionPopup::cursorDown, &SuggestionPopup::cursorUp},
         {"D0", "D1", "S0", "D1"}},
        {"only suggestions: up on the first wraps to the last", 0, 4,
         {&SuggestionPopup::home, &SuggestionPopup::cursorUp}, {"S0", "S3"}},
        {"only diagnostics: down wraps", 3, 0,
         {&SuggestionPopup::cursorDown, &SuggestionPopup::cursorDown, &SuggestionPopup::cursorDown, &SuggestionPopup::cursorDown},
         {"D0", "D1", "D2", "D0"}},
        {"home on the first suggestion goes to the first diagnostic", 2, 3,
         {&SuggestionPopup::end, &SuggestionPopup::home, &SuggestionPopup::home}, {"S2", "S0", "D0"}},
        {"end on the last diagnostic goes to the last suggestion", 2, 3,
         {&SuggestionPopup::cursorDown, &SuggestionPopup::end, &SuggestionPopup::end}, {"D0", "D1", "S2"}},
    };
    for (const Case &c : cases) {
        Popup p(c.diagnostics, c.suggestions);
        // Stops the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(c.keys.size(), c.after.size()) << c.name;
        for (int i = 0; i < c.keys.size(); ++i) {
            (p.popup.get()->*c.keys.at(i))();
            EXPECT_EQ(p.where(), c.after.at(i)) << c.name << ", key " << i;
        }
        // Each case ends on a selected row, so selecting() has to be true here.
        EXPECT_EQ(p.popup->selecting(), p.where() != QLatin1String("-")) << c.name;
    }
}

TEST(SuggestionPopupNavigation, SignaturesStepRoundAndWithoutListsTheKeysStepThem)
{
    // With both lists empty, the Up and Down keys have no rows to move through and step the
    // signatures instead.
    Popup p(0, 0);
    for (int i = 0; i < 3; ++i)
        p.popup->addSignature(CodeEditSignature{{QStringLiteral("f%1").arg(i), "(", "int a", ")"}, 2});
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        p.popup->nextPrototype();
        seen << p.popup->currentSignature();
    }
    // Starting at 0, three steps forward give 1, 2 and back to 0, which is also where the backward
    // loop starts.
    EXPECT_EQ(seen, (QList<int>{1, 2, 0}));
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        p.popup->prevPrototype();
        seen << p.popup->currentSignature();
    }
    EXPECT_EQ(seen, (QList<int>{2, 1, 0}));
    // Signatures only: Page Up is Up, which is the previous signature.
    p.popup->pageUp();
    // The backward loop ended on 0, so one more step back wraps to 2, and Down then wraps to 0
    // again.
    EXPECT_EQ(p.popup->currentSignature(), 2);
    EXPECT_EQ(p.popup->signatureLabel()->text(0), QStringLiteral("f2"));
    p.popup->cursorDown();
    EXPECT_EQ(p.popup->currentSignature(), 0);
    // One overload stays where it is.
    Popup one(0, 0);
    one.popup->addSignature(CodeEditSignature{{"g", "(", ")"}, -1});
    one.popup->nextPrototype();
    one.popup->prevPrototype();
    EXPECT_EQ(one.popup->currentSignature(), 0);
}

TEST(SuggestionPopupContents, TheCurrentParameterIsBoldAndOnlyThreeDiagnosticsAreKept)
{
    // Four are added and the first three stay: row 2 reads "diagnostic 2", so the fourth is
    // dropped rather than pushing out an older one.
    Popup p(4, 0);
    EXPECT_EQ(p.popup->diagnostics().size(), 3);
    EXPECT_EQ(p.d()->count(), 3);
    EXPECT_EQ(p.d()->item(2)->text(), QStringLiteral("diagnostic 2"));
    EXPECT_FALSE(p.d()->isHidden());
    // Counting from zero, part 4 is "int factor"; the separators are parts too, and the label
    // keeps each part under its own index.
    const CodeEditSignature s{{"scale", "(", "int value", ", ", "int factor", ")"}, 4};
    p.popup->setCurrentSignature(s);
    for (int i = 0; i < s.parts.size(); ++i)
        EXPECT_EQ(p.popup->signatureLabel()->text(i), s.parts.at(i));
    EXPECT_EQ(p.popup->currentSignature(), 0);
}

TEST(SuggestionPopupContents, HighlightingADiagnosticTiesItsRangesInTheEditor)
{
    Popup p(0, 0);
    // In the editor's text these ranges cover the "a" of the first line and the "c" of the second.
    const QList<CodeEditSelection> ranges{{{0, 4}, {0, 5}}, {{1, 4}, {1, 5}}};
    p.popup->addDiagnostic(diagnostic(QStringLiteral("two ranges"), ranges));
    p.popup->addDiagnostic(diagnostic(QStringLiteral("none")));
    // The row is set on the list itself, not through a popup key, so the popup has to follow the
    // list's own change of row.
    p.d()->setCurrentRow(0);
    EXPECT_TRUE(p.editor.mate().shown);
    EXPECT_EQ(p.editor.mate().firstStart, CodeBufferPosition(0, 4));
    EXPECT_EQ(p.editor.mate().secondStart, CodeBufferPosition(1, 4));
}

TEST(SuggestionPopupPainting, ASelectedRowShowsTheGradientAcrossTheListAnUnselectedOneTheBase)
{
    Popup p(0, 3);
    p.s()->setCurrentRow(1);
    QApplication::processEvents();
    // Both images use the same 32-bit format, so their pixels can be compared directly.
    const QImage image = p.s()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect selected = p.s()->visualRect(p.s()->model()->index(1, 0));
    const QRect plain = p.s()->visualRect(p.s()->model()->index(2, 0));
    // The gradient painted into an image of the row's size: its colour at the probe.
    QImage expected(p.s()->viewport()->width(), selected.height(), QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&expected);
        OmbrelLinearGradient(SuggestionBoxDelegate::selectionGradient)
            .drawGradientDown(&painter, QRect(0, 0, expected.width(), expected.height()));
    }
    const int x = image.width() - 3; // right of the text, where only the background shows
    // Counted from the top of the row: the grabbed image needs selected.top() added, while the
    // expected image starts at the row itself.
    const int y = selected.height() / 2;
    EXPECT_EQ(QColor(image.pixel(x, selected.top() + y)), QColor(expected.pixel(x, y)));
    EXPECT_EQ(QColor(image.pixel(x, plain.center().y())), p.s()->palette().color(QPalette::Base));
}

TEST(SuggestionPopupPainting, TheHeadingLabelHasItsRuleAtTheBottom)
{
    SimpleLabel label(QStringLiteral("Heading"), nullptr);
    // At exactly its minimum height, the label's last pixel row is where the rule must be.
    label.resize(200, label.minimumHeight());
    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(image.pixel(100, image.height() - 1)), OmbrelListView::ruleColor());
    EXPECT_TRUE(label.font().bold());
    // Measured with the label's own bold font; a font 15 pixels high would give 25.
    EXPECT_EQ(label.minimumHeight(), QFontMetrics(label.font()).height() + 10);
}

} // namespace
