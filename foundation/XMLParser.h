// The parser behind XMLDocument's load operations: a practical subset of XML 1.0 read in one pass.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class XMLDocument;
class XMLElement;
class XMLNode;

class XMLParser
{
public:
    enum Error { NoError = 0, BadName = 1, TagMismatch = 2 };

    explicit XMLParser(bool keepText) : m_keepText(keepText) {}

    // Parses [text, end) into nodes made in the current pool; returns the root (the last
    // top-level element closed), or null. Elements still open at the end are dropped.
    XMLNode *parse(XMLDocument *document, const char *text, const char *end);

    int error() const { return m_error; }
    // The message for error(): "bad tagName", or "tagName mismatch: expected </a>, found </b>"
    // naming the open element and the end tag as written; empty without an error.
    std::string errorMessage() const;
    // The line counter at the cursor (0-based), as reported with an error.
    int line() { return lineAt(m_cursor); }

    // Decodes entity and character references of [begin, end) into a new zero-terminated string
    // in the current pool; removeCarriageReturns drops the 0x0D bytes of the input. A run of
    // 4 GiB or more does not fit a pool allocation and throws std::bad_alloc.
    static char *decode(const char *begin, const char *end, bool removeCarriageReturns);

    // True when name (zero-terminated) can be written as an attribute name that both this
    // parser and other XML readers read back: a letter, '_' or ':' first, then letters, digits,
    // '_', ':' or '-'.
    static bool isAttributeName(const char *name);

private:
    struct Open
    {
        XMLElement *element;
        const char *tag;
        std::size_t tagLength;
        XMLNode *lastChild;
    };

    enum Step { Continue, Stop };

    int lineAt(const char *position);
    char peek() const { return m_cursor < m_end ? *m_cursor : '\0'; }
    void skipWhitespace();
    void readName();
    const char *quotedValue();
    void describeMismatch(const char *expected, std::size_t expectedLength, const char *found);
    bool nameMatches(const char *word, std::size_t wordLength) const;
    template<std::size_t N>
    bool nameMatches(const char (&word)[N]) const { return nameMatches(word, N - 1); }

    Step processingInstruction();
    Step comment(const char *markup);
    Step declaration(const char *markup);
    Step endTag();
    Step startTag(const char *markup);
    void characterData();

    void append(XMLNode *node);
    void closeElement();
    Step fail(Error error);

    XMLDocument *m_document = nullptr;
    bool m_keepText;
    const char *m_text = nullptr;
    const char *m_end = nullptr;
    const char *m_cursor = nullptr;
    const char *m_start = nullptr;       // the last name read: [m_start, m_tokenEnd)
    const char *m_tokenEnd = nullptr;
    int m_line = 0;
    const char *m_linePosition = nullptr; // newlines are counted up to and including this byte
    int m_error = NoError;
    std::string m_mismatch;
    bool m_noRoot = false;
    XMLNode *m_result = nullptr;
    std::vector<Open> m_stack;
};
