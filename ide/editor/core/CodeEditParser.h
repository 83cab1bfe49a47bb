// The interface of the syntax-colouring parsers and the colouring stream they write.
//
// A parser turns one line into a zero-terminated array of 16-bit code units: the line's
// characters in order, with two-unit switches between them. A switch is SwitchMark (U+FDD0)
// followed by a switch code:
//   0 to 14             the following characters take that text style (SyntaxElement)
//   > 14, low byte 0x10 attributes on: the code's bits are added (0x110 wavy underline for a
//                       word the spell checker rejects, 0x210 bold, 0x410 line highlight)
//   > 14, low byte 0x11 attributes off: the code's bits are removed (0x111, 0x211, 0x411)
//   anything else       ignored
// The unit after a mark is always its code, also when it is 0, so a stream never ends with a
// lone mark. A stream starts in style 0 with no attributes. A stream whose first two units are U+FDD0 and
// 0x0410 asks for the whole row to be highlighted.
//
// The parser carries a state from the end of one line to the start of the next (an open
// comment, an open string...): the line store keeps it per line, calls setState with a line's
// stored start state before parse, and reads state() afterwards as the next line's start
// state. States are 0 or more; the store uses -1 for "not parsed". The nesting delta is the
// change of the bracket nesting level over the line (the store passes a counter set to 0).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class CodeEditParser
{
public:
    // The text styles of the stream and the indexes of a colour scheme's styles. Stored in
    // colour-scheme settings by number: append only.
    enum SyntaxElement : int {
        Text = 0,
        Literal = 1,
        Comment = 2,
        Keyword = 3,
        Disassembly = 4,
        XMLMarkup = 5,
        PreprocessorControl = 6,
        Operator = 7,
        Register = 8,
        Function = 9,
        FIXME = 10,
        DocGenKeyword = 11,
        DocGenArgument = 12,
        DocGenCodeVerbatim = 13,
        XMLAttribute = 14,
    };
    static constexpr int syntaxElementCount = 15;

    static constexpr ushort SwitchMark = 0xFDD0;
    enum Attribute : ushort {
        WavyUnderline = 0x100,
        Bold = 0x200,
        LineHighlight = 0x400,
        AttributesOn = 0x10,
        AttributesOff = 0x11,
    };

    CodeEditParser() = default;
    explicit CodeEditParser(const QStringList &keywords) : m_keywords(keywords) {}
    CodeEditParser(const QStringList &keywords, const QStringList &controls)
        : m_keywords(keywords), m_controls(controls) {}
    virtual ~CodeEditParser() = default;

    // Writes the colouring stream of the zero-terminated UTF-16 line into out and adds the
    // line's change of nesting level to nestingDelta. The caller provides at least
    // 4 x length + 10 code units; the parser stays within them. Never fails.
    virtual void parse(const ushort *line, ushort *out, int &nestingDelta) = 0;
    // The delimiter pairs of the language, as "()[]{}" (pairs of characters).
    virtual QString delimiters() const { return QStringLiteral("()[]{}"); }
    // Extra words coloured as user keywords.
    virtual void setUserKeywords(const QStringList &words) { m_userKeywords = words; }

    void setState(int state) { m_state = state; }
    int state() const { return m_state; }
    // The words coloured as keywords and as control words (also read outside colouring: the
    // autos view leaves them out).
    QStringList keywords() const { return m_keywords; }
    QStringList controls() const { return m_controls; }

protected:
    int m_state = 0;
    QStringList m_keywords;
    QStringList m_userKeywords;
    QStringList m_controls;
};

// The spell checker the parsers consult while it is set (null while the line store re-colours).
class MySpell;
extern MySpell *mySpell;

// One run of a colouring stream: characters [start, start + length) of the line text, drawn in
// a style with the running attributes.
struct CodeEditRun
{
    int start = 0;
    int length = 0;
    int style = 0;
    int attributes = 0;
    friend bool operator==(const CodeEditRun &, const CodeEditRun &) = default;
};

namespace CodeEditStream {

// The runs of a zero-terminated colouring stream, switches decoded as above; empty runs are
// left out. Positions count the stream's characters only.
std::vector<CodeEditRun> runs(const ushort *stream);
// The characters of a stream without its switches.
QString plainText(const ushort *stream);
// Whether the stream asks for a highlighted row (starts with U+FDD0 0x0410).
bool highlightsLine(const ushort *stream);

} // namespace CodeEditStream
