// The colouring lexer of the languages with C-like lexical rules: block and line comments,
// documentation comments ("/*!" ... "*/", coloured as DocGen markup), quoted literals,
// preprocessor words, identifiers, numbers and punctuation. The language parsers give it
// their word lists.
#pragma once

#include "ide/editor/core/CodeEditParser.h"

#include <QHash>
#include <QString>
#include <QStringList>

// States at the start of a line: 0 code, 1 in a block comment, 3 in documentation text,
// 4 in a documentation code block, 34 in a string and 39 in a character literal continued by
// a final backslash; with C's tokens, 47 in a line comment continued by a final backslash.
class CodeEditStandardParser : public CodeEditParser
{
public:
    // keywordCase: words are looked up as written; otherwise their lower-case form is (and
    // the lists must hold lower-case words).
    explicit CodeEditStandardParser(bool keywordCase);
    // Lists given: words are looked up as written.
    explicit CodeEditStandardParser(const QStringList &keywords);
    CodeEditStandardParser(const QStringList &keywords, const QStringList &controls);

    void parse(const ushort *line, ushort *out, int &nestingDelta) override;
    void setUserKeywords(const QStringList &words) override;

    // The style of an identifier: 3 for a keyword or user keyword, 6 for a control word, 0
    // otherwise.
    int wordStyle(const QString &word) const;

protected:
    bool m_keywordCase;
    // C's tokens (the C and C++ parsers): an encoding prefix (L, u, U, u8) is part of its
    // string or character literal, a number is a preprocessing number (1.5e-3f, 0x1p-2 and .5
    // are each one literal), and a line comment that ends in a backslash goes on in the next
    // line.
    bool m_cTokens = false;

private:
    void buildLookup() const;

    // The three lists in one table (the first list that holds a word decides); made on first use
    // and again after the user keywords change. Derived parsers fill the lists in their
    // constructors only.
    mutable QHash<QString, int> m_lookup;
    mutable bool m_lookupValid = false;
};
