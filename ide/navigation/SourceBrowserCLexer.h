// The shallow C and C++ lexer behind the declaration parser: tokens, line counts, directives,
// macros, FIXME comments, region markers and the pending documentation comment.
#pragma once

#include <functional>

#include "ide/navigation/SourceBrowserDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

class CodeEditLineIterator;
class SourceBrowserEventInterface;

// Token kinds: 0 the end, single characters by their code, keywords and classes from 256.
// The parser compares and renders these numbers: append only.
namespace CTokenKind {
enum : int {
    EndOfInput = 0,
    Class = 256,
    Extern = 257,
    Public = 258, // also "signals"
    Protected = 259,
    Private = 260,
    Const = 261,
    Volatile = 262,
    Register = 263,
    Union = 264,
    Static = 265,
    Virtual = 266,
    Enum = 267,
    Typedef = 268,
    Friend = 269,
    Struct = 270,
    Using = 271,
    Operator = 272,
    Template = 273,
    Throw = 274,
    Namespace = 275,
    Ellipsis = 276,
    Identifier = 277,
    ScopeOperator = 278,
    Constant = 279,
    StringLiteral = 280,
};
}

struct CToken
{
    int kind = 0;
    QString text;
};

class SourceBrowserCLexer
{
public:
    static constexpr char16_t EndOfInputChar = 0xFFFF;

    // Reads the first character at once, so a directive on the first line is reported (and a
    // first-line #define recorded) during construction. The database may be null (no macros).
    SourceBrowserCLexer(CodeEditLineIterator *lines, SourceBrowserEventInterface *events,
                        SourceBrowserDatabase *database, Metrics &metrics);

    // The next token kind; tokenText and y() describe it afterwards.
    int gettok();
    // Gives a token back: the next gettok returns it (last pushed, first returned).
    void pushBack(int kind, const QString &text);
    void setSkipping(bool on) { skipping = on; }
    // Calls `callback` after every `interval` lines read (none when null); the callback must
    // leave the lexer, its parser and its database alone.
    void setLinesRead(const std::function<void()> *callback, int interval)
    {
        linesRead = callback;
        linesReadInterval = interval;
    }

    int y() const { return tokenLine; } // 1-based line of the current token
    int x() const { return column; }

    QString regionName;
    QString tokenText;
    QString comment;        // the pending block comment
    int commentFirstLine = -1; // 1-based, -1 for none
    int commentLastLine = -1;
    QString globalComments;

private:
    QChar nextChar();
    bool readLine(QString &text);
    void countLine(const QString &text);
    void recordDefine(const QString &joined, int directiveLine);
    void scanLiteral(QChar quote);
    void lineComment();
    void blockComment();
    QChar peek(int ahead) const; // the character `ahead` places after `current` on this line

    CodeEditLineIterator *lineIterator;
    const std::function<void()> *linesRead = nullptr;
    int linesReadInterval = 0;
    int linesSinceCallback = 0;
    int column = 99;
    int tokenLine = 0;
    bool skipping = false;
    int lineNumber = 0;
    int lineLength = 0;
    QString line;
    QChar current;
    SourceBrowserEventInterface *events;
    Metrics &metrics;
    SourceBrowserDatabase *database;
    QList<CToken> pushedBack;
    QStringList fixmeTags;
    bool ended = false;
};
