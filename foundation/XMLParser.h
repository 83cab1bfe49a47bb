// The parser behind XMLDocument's load operations: a practical subset of XML 1.0 read in one pass.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class XMLDocument;
class XMLElement;
class XMLNode;

// What the parser reports when it streams instead of building a document: the elements, their
// attributes and the text they hold, in document order, exactly as the document would hold
// them. Ranges point into the parsed text and are valid only during the call.
class XMLEventSink
{
public:
    virtual ~XMLEventSink() = default;
    // A start tag, with the line of its '<' (counted from 0).
    virtual void startElement(std::string_view tag, int line) = 0;
    // An attribute of the element last started; the value as written (decode it with
    // XMLParser::decodeTo(..., false)). A repeated name replaces the earlier value.
    virtual void attribute(std::string_view name, const char *valueBegin, const char *valueEnd) = 0;
    // The end of the innermost open element. Elements still open at the end of the text get
    // no call: the document drops them.
    virtual void endElement() = 0;
    // Character data inside an element, as written (decode it with XMLParser::decodeTo(...,
    // true)), and the content of a CDATA section inside an element.
    virtual void text(const char *begin, const char *end) = 0;
    virtual void cdata(const char *begin, const char *end) = 0;
};

// Text that is read in while it is parsed, into one buffer that stays in place: the parser asks
// for more before it reads past what is there, and says how far it has gone.
class XMLTextSupply
{
public:
    virtual ~XMLTextSupply() = default;
    // Makes more of the text available, up to wanted bytes in all where it can (at least one
    // byte more).
    // Returns the end of what is available and sets complete once that is the end of the text;
    // returns null when the text cannot be read any further (the parse stops with Unreadable).
    virtual const char *more(std::size_t wanted, bool &complete) = 0;
    // The parser has gone past position: it reads nothing before it again but openTags.
    virtual void passed(const char *position, const std::vector<std::string_view> &openTags) = 0;
};

class XMLParser
{
public:
    enum Error {
        NoError = 0,
        BadName = 1,
        TagMismatch = 2,
        Unreadable = 3,
        // Strict reading only (setStrict):
        PrematureEnd = 4,    // elements still open at the end of the text
        JunkAfterRoot = 5,   // an element or text after the root element
        NoRoot = 6,          // no root element (an empty text, or text where a start tag belongs)
        TooDeep = 7,         // elements nested deeper than the limit
        UndefinedEntity = 8, // &name; naming no predefined or declared entity
        TooLarge = 9,        // entity references that expand beyond the limit
    };

    explicit XMLParser(bool keepText) : m_keepText(keepText) {}

    // Strict reading (documents that are copied, where a lenient reading would lose content
    // silently): what the lenient reading drops or keeps as text is an error instead, and
    // general entities declared in the DOCTYPE's internal subset are expanded. Applies to
    // parse(XMLDocument *, ...) only.
    void setStrict(bool strict) { m_strict = strict; }
    // Elements nested deeper than this are an error (TooDeep); 0: no limit. Applies to
    // parse(XMLDocument *, ...) only.
    void setMaxDepth(int depth) { m_maxDepth = depth; }
    // The text is a whole file, so even a lenient reading refuses text after the root element
    // (JunkAfterRoot: a file that goes on past its root with words was damaged or overwritten).
    // Further top-level elements keep the lenient rule (the last one closed is the root), and
    // processing instructions after the root are passed over. Applies to both kinds of parse.
    void setWholeFile(bool whole) { m_wholeFile = whole; }
    // The most bytes the entity references of one document may expand to.
    static constexpr std::size_t maxEntityExpansion = std::size_t(16) << 20;

    // Parses [text, end) into nodes made in the current pool; returns the root (the last
    // top-level element closed), or null. Elements still open at the end are dropped.
    XMLNode *parse(XMLDocument *document, const char *text, const char *end);
    // Reads [text, end) the same way, reporting to sink instead of building nodes; nothing is
    // allocated in a pool. Returns whether the text has a root element as parse would (false
    // also when it stopped at an error: see error()).
    // With a supply, [text, end) is what is there so far and the rest is asked of the supply;
    // each piece of the text is reported once it is whole, so a construct cut by the end of
    // what is there is read again when more has come.
    bool parse(XMLEventSink &sink, const char *text, const char *end, XMLTextSupply *supply = nullptr);

    int error() const { return m_error; }
    // The message for error(): "bad tagName", or "tagName mismatch: expected </a>, found </b>"
    // naming the open element and the end tag as written; empty without an error.
    std::string errorMessage() const;
    // The line counter at the cursor (0-based), as reported with an error.
    int line() { return lineAt(m_cursor); }
    // The cursor's offset in the text, as reported with an error.
    std::size_t offset() const { return std::size_t(m_cursor - m_text); }

    // Decodes entity and character references of [begin, end) into a new zero-terminated string
    // in the current pool; removeCarriageReturns drops the 0x0D bytes of the input. A run of
    // 4 GiB or more does not fit a pool allocation and throws std::bad_alloc.
    static char *decode(const char *begin, const char *end, bool removeCarriageReturns);
    // The same decoding appended to out.
    static void decodeTo(std::string &out, const char *begin, const char *end, bool removeCarriageReturns);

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
    // Whether a top-level element has been closed (built or reported).
    bool rootClosed() const { return m_sink ? m_closedTopLevel : m_result != nullptr; }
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
    Step characterData();

    void run(const char *text, const char *end);
    Step markupStep(const char *markup);
    template<class Piece>
    Step whole(Piece piece);
    bool extend(std::size_t wanted);
    std::vector<std::string_view> openTags() const;
    void append(XMLNode *node);
    void closeElement();
    Step fail(Error error);
    // Strict reading: the internal subset after "<!DOCTYPE name", its entity declarations kept.
    Step internalSubset();
    void strictEnd(Step step);
    // Decodes a value or text, expanding declared entities when there are any; null (with the
    // error set) for an undefined entity or an expansion beyond the limit.
    char *decodeStrict(const char *begin, const char *end, bool removeCarriageReturns);
    bool expandInto(std::string &out, const char *begin, const char *end, bool removeCarriageReturns, int depth);

    XMLDocument *m_document = nullptr;
    XMLEventSink *m_sink = nullptr;   // set while streaming; then m_document is null
    XMLTextSupply *m_supply = nullptr;
    bool m_complete = true;           // [m_text, m_end) is the whole text
    bool m_reachedEnd = false;        // an end tag's check read up to m_end
    // While the text is incomplete, what a piece reports waits here until the piece is whole.
    struct Event
    {
        enum Kind : unsigned char { Start, Attribute, End, Text, CData } kind;
        int line;
        const char *a, *b, *c, *d;
    };
    bool m_deferring = false;
    std::vector<Event> m_events;
    void report(const Event &event);
    bool m_closedTopLevel = false;    // streaming: a top-level element was closed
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
    bool m_strict = false;
    bool m_wholeFile = false;
    int m_maxDepth = 0;
    // Declared general entities, name and replacement text as written, and the bytes expanded.
    std::vector<std::pair<std::string, std::string>> m_entities;
    std::size_t m_expanded = 0;
    bool m_noRoot = false;
    XMLNode *m_result = nullptr;
    std::vector<Open> m_stack;
};

// A file streamed to an XMLEventSink, read as XMLDocument::load reads it (the same size limit,
// text after the root element or a zero byte an error, the same error texts and lines). A regular file is read in blocks just ahead of the
// parser into memory of its size, and the pages the parser has passed are given back as it goes
// (but those holding the names of open elements), so that memory does not grow with the file;
// anything else (a pipe) is read whole first. Only what the file held when it was opened is
// read: a file that shrinks meanwhile is an error ("PATH changed while it was read").
class XMLFileStream
{
public:
    // False when the file cannot be read or is malformed: errorText() and errorLine() say why
    // as XMLDocument's would (line 0 and "couldn't read PATH" for an unreadable file; the line
    // reached for one that fails or shrinks while it is read).
    bool parse(const char *path, XMLEventSink &sink);
    // After a successful parse: whether the document has a root element.
    bool hasRoot() const { return m_hasRoot; }
    const std::string &errorText() const { return m_errorText; }
    int errorLine() const { return m_errorLine; }

private:
    class BlockReader;

    // zeroFollows: a zero byte ended the text (found by the reader itself when there is one).
    bool parseText(const char *text, std::size_t length, bool zeroFollows, XMLEventSink &sink, BlockReader *reader);
    void unreadable(const char *path);
    void tooLarge();

    bool m_hasRoot = false;
    std::string m_errorText;
    int m_errorLine = 0;
    std::size_t m_size = 0;
};
