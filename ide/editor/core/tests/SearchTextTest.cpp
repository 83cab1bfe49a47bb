// What a search started at the caret looks for (the find bar's, the Find dialog's and Find In
// Files' first text).
#include "ide/editor/core/SearchText.h"
#include "ide/editor/core/tests/ModelSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchText, WordOrSelectionNotPunctuation)
{
    struct Case {
        const char *line;
        int column;
        const char *expected;
    } cases[] = {
        {"#include \"board.h\"", 0, "include"},  // on the "#": the word after it
        {"#include \"board.h\"", 3, "include"},  // inside the word
        {"#include \"board.h\"", 8, "include"},  // just after the word
        {"#include \"board.h\"", 9, "board"},    // on the quote: the word after it
        {"p->next = q;", 1, "p"},                 // just after "p"
        {"p->next = q;", 2, "next"},              // on the ">"
        {"a  =  b", 3, ""},                       // a blank between blanks and "="
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        RecordingModel model{QString::fromLatin1(c.line)};
        model.setCaret({0, c.column}, false);
        EXPECT_EQ(editorsearch::searchText(model), QString::fromLatin1(c.expected)) << c.line << " @" << c.column;
    }
    // A selection on one line is taken as it is.
    RecordingModel model{QStringLiteral("int value = other;")};
    model.setSelection(CodeEditSelection({0, 4}, {0, 11}));
    EXPECT_EQ(editorsearch::searchText(model), QStringLiteral("value ="));
}

} // namespace
