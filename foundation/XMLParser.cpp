#include "foundation/XMLParser.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/XMLDocument.h"
#include "foundation/HexDigit.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Name characters: ASCII letters, digits, '_', ':' and '-' (not '.').
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c == ':' || c == '-';
}

bool isAttributeNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == ':';
}

const char *findSequence(const char *from, const char *end, const char *sequence, std::size_t length)
{
    const char *found = std::search(from, end, sequence, sequence + length);
    return found == end ? nullptr : found;
}

char *appendUtf8(char *out, uint32_t cp)
{
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
    return out;
}

// Decodes the reference that starts at p (an '&') and ends before end. On success writes the
// bytes at out, advances p past the ';' and returns the new out; otherwise returns null.
//
// Named: &lt; &gt; &quot; &amp; &apos;. Numeric: &#<decimal>; or &#x<hex>; (either case).
// Values from 0xFFFFFF80 up are the sign-extended bytes that earlier versions wrote for bytes
// 0x80-0xFF and give that byte back; other values give the UTF-8 form of the code point.
// Zero, surrogates and values beyond U+10FFFF are not references: they stay as written.
char *decodeReference(const char *&p, const char *end, char *out)
{
    const char *semicolon = static_cast<const char *>(std::memchr(p, ';', end - p));
    if (!semicolon)
        return nullptr;
    const char *body = p + 1;
    const std::size_t length = semicolon - body;
    auto named = [&](const char *word, char value) -> char * {
        if (length == std::strlen(word) && std::memcmp(body, word, length) == 0) {
            *out = value;
            p = semicolon + 1;
            return out + 1;
        }
        return nullptr;
    };
    if (length >= 2 && length <= 4 && body[0] != '#') {
        char *r;
        if ((r = named("lt", '<')) || (r = named("gt", '>')) || (r = named("quot", '"'))
            || (r = named("amp", '&')) || (r = named("apos", '\'')))
            return r;
        return nullptr;
    }
    if (length < 2 || body[0] != '#')
        return nullptr;
    const bool hex = body[1] == 'x';
    const char *digits = body + (hex ? 2 : 1);
    if (digits == semicolon || semicolon - digits > 10)
        return nullptr;
    uint64_t value = 0;
    for (const char *d = digits; d != semicolon; ++d) {
        const int v = hexDigitValue(*d);
        if (v < 0 || v >= (hex ? 16 : 10))
            return nullptr;
        value = value * (hex ? 16 : 10) + uint64_t(v);
    }
    if (value > 0xFFFFFFFFu)
        return nullptr;
    if (value >= 0xFFFFFF80u) {
        *out++ = char(value & 0xFF);
    } else {
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return nullptr;
        out = appendUtf8(out, uint32_t(value));
    }
    p = semicolon + 1;
    return out;
}

} // namespace

bool XMLParser::isAttributeName(const char *name)
{
    if (!name || !isAttributeNameStart(*name) || *name == '-')
        return false;
    for (const char *p = name + 1; *p; ++p)
        if (!isNameChar(*p))
            return false;
    return true;
}

namespace {

// Decodes [begin, end) into out, which has room for end - begin bytes; returns the end of the
// bytes written. A decoded reference is never longer than the reference itself.
char *decodeInto(char *out, const char *begin, const char *end, bool removeCarriageReturns)
{
    for (const char *p = begin; p < end;) {
        const char c = *p;
        if (c == '&') {
            if (char *next = decodeReference(p, end, out)) {
                out = next;
                continue;
            }
        } else if (c == '\r' && removeCarriageReturns) {
            ++p;
            continue;
        }
        *out++ = c;
        ++p;
    }
    return out;
}

bool needsDecoding(const char *begin, std::size_t length, bool removeCarriageReturns)
{
    return std::memchr(begin, '&', length) || (removeCarriageReturns && std::memchr(begin, '\r', length));
}

} // namespace

char *XMLParser::decode(const char *begin, const char *end, bool removeCarriageReturns)
{
    const std::size_t length = end - begin;
    if (!needsDecoding(begin, length, removeCarriageReturns))
        return XMLNode::mkString(begin, length);
    // Pool allocations are sized in 32 bits: a longer run is refused, as mkString refuses it,
    // rather than given a truncated buffer.
    if (length > UINT32_MAX - 1)
        throw std::bad_alloc();
    char *result = static_cast<char *>(Pool::currentOrDefaultPool()->allocate(uint32_t(length + 1)));
    *decodeInto(result, begin, end, removeCarriageReturns) = '\0';
    return result;
}

void XMLParser::decodeTo(std::string &out, const char *begin, const char *end, bool removeCarriageReturns)
{
    const std::size_t length = end - begin;
    if (!needsDecoding(begin, length, removeCarriageReturns)) {
        out.append(begin, length);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + length);
    out.resize(std::size_t(decodeInto(out.data() + at, begin, end, removeCarriageReturns) - out.data()));
}

int XMLParser::lineAt(const char *position)
{
    // The counter grows each time the cursor moves onto a newline, so the first byte of the
    // input is never counted.
    if (position > m_linePosition) {
        const char *to = std::min(position + 1, m_end);
        // Newlines are sparse: memchr skips the bytes between them.
        for (const char *p = m_linePosition + 1; p < to; ++p) {
            p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(to - p)));
            if (!p)
                break;
            ++m_line;
        }
        m_linePosition = position;
    }
    return m_line;
}

void XMLParser::skipWhitespace()
{
    while (m_cursor < m_end && isWhitespace(*m_cursor))
        ++m_cursor;
}

void XMLParser::readName()
{
    m_start = m_cursor;
    while (m_cursor < m_end && isNameChar(*m_cursor))
        ++m_cursor;
    m_tokenEnd = m_cursor;
}

// At a quote (double or single): reads the value up to the matching quote, or to the end of the
// text when it is missing, leaves it in [m_start, result) and moves past the closing quote.
// Anywhere else returns null and leaves the cursor alone.
const char *XMLParser::quotedValue()
{
    const char quote = peek();
    if (quote != '"' && quote != '\'')
        return nullptr;
    m_start = ++m_cursor;
    const char *close = static_cast<const char *>(std::memchr(m_cursor, quote, m_end - m_cursor));
    m_cursor = close ? close + 1 : m_end;
    return close ? close : m_end;
}

std::string XMLParser::errorMessage() const
{
    switch (m_error) {
    case NoError:
        return {};
    case BadName:
        return "bad tagName";
    case Unreadable:
        return "the text could not be read to its end";
    case JunkAfterRoot:
        return "junk after the root element";
    case UndefinedEntity:
    case TooLarge:
    case TooDeep:
    case PrematureEnd:
    case NoRoot:
    default:
        return m_mismatch;
    }
}

// Names the end tag that was expected and the one found, as written up to its '>' (or the end of
// its line). Both are cut short so that a huge one cannot crowd the other out of the message.
void XMLParser::describeMismatch(const char *expected, std::size_t expectedLength, const char *found)
{
    static constexpr std::size_t shown = 100;
    auto append = [this](const char *text, std::size_t length) {
        m_mismatch.append(text, std::min(length, shown));
        if (length > shown)
            m_mismatch += "...";
    };
    m_mismatch = "tagName mismatch: expected </";
    append(expected, expectedLength);
    m_mismatch += ">, found </";
    const char *end = found;
    while (end < m_end && *end != '>' && *end != '<' && *end != '\n' && *end != '\r')
        ++end;
    m_reachedEnd = m_reachedEnd || end >= m_end;
    append(found, std::size_t(end - found));
    if (end < m_end && *end == '>')
        m_mismatch += '>';
}

// A name read matches a word when it is a prefix of it (so an empty name matches every word).
bool XMLParser::nameMatches(const char *word, std::size_t wordLength) const
{
    const std::size_t length = m_tokenEnd - m_start;
    return length <= wordLength && std::memcmp(m_start, word, length) == 0;
}

void XMLParser::append(XMLNode *node)
{
    Open &open = m_stack.back();
    node->m_parent = open.element;
    node->m_previousSibling = open.lastChild;
    if (open.lastChild)
        open.lastChild->m_nextSibling = node;
    else
        open.element->m_firstChild = node;
    open.lastChild = node;
}

void XMLParser::closeElement()
{
    XMLElement *element = m_stack.back().element;
    m_stack.pop_back();
    if (m_sink) {
        report(Event{Event::End, 0, nullptr, nullptr, nullptr, nullptr});
        m_closedTopLevel = m_closedTopLevel || m_stack.empty();
        return;
    }
    if (!m_stack.empty())
        append(element);
    else
        m_result = element;
}

XMLParser::Step XMLParser::fail(Error error)
{
    m_error = error;
    return Stop;
}

XMLNode *XMLParser::parse(XMLDocument *document, const char *text, const char *end)
{
    m_document = document;
    m_sink = nullptr;
    run(text, end);
    return m_noRoot ? nullptr : m_result;
}

bool XMLParser::parse(XMLEventSink &sink, const char *text, const char *end, XMLTextSupply *supply)
{
    m_document = nullptr;
    m_sink = &sink;
    m_supply = supply;
    run(text, end);
    m_sink = nullptr;
    m_supply = nullptr;
    return !m_noRoot && m_closedTopLevel;
}

void XMLParser::report(const Event &event)
{
    if (m_deferring) {
        m_events.push_back(event);
        return;
    }
    switch (event.kind) {
    case Event::Start:
        m_sink->startElement(std::string_view(event.a, std::size_t(event.b - event.a)), event.line);
        break;
    case Event::Attribute:
        m_sink->attribute(std::string_view(event.a, std::size_t(event.b - event.a)), event.c, event.d);
        break;
    case Event::End:
        m_sink->endElement();
        break;
    case Event::Text:
        m_sink->text(event.a, event.b);
        break;
    case Event::CData:
        m_sink->cdata(event.a, event.b);
        break;
    }
}

bool XMLParser::extend(std::size_t wanted)
{
    bool complete = false;
    const char *end = m_supply->more(wanted, complete);
    if (!end)
        return false;
    m_end = end;
    m_complete = complete;
    return true;
}

// Runs one piece of the text (a markup or the character data after it). While the text is
// incomplete, what the piece reports is held back until it is known not to have been cut short
// by the end of what is there: a piece that read up to that end is undone (cursor, line count,
// open elements) and run again with more of the text.
template<class Piece>
XMLParser::Step XMLParser::whole(Piece piece)
{
    // How much of the text is kept ready ahead of the cursor.
    static constexpr std::ptrdiff_t ahead = 1 << 20;
    if (!m_complete && m_end - m_cursor < ahead && !extend(std::size_t(m_cursor - m_text + 4 * ahead)))
        return fail(Unreadable);
    if (m_complete)
        return piece();
    const char *start = m_cursor;
    const int line = m_line;
    const char *linePosition = m_linePosition;
    const std::size_t depth = m_stack.size();
    const Open top = depth ? m_stack.back() : Open{};
    const bool closedTopLevel = m_closedTopLevel;
    for (;;) {
        const bool complete = m_complete;
        m_deferring = !complete;
        m_reachedEnd = false;
        const Step step = piece();
        m_deferring = false;
        if (complete || (m_cursor < m_end && !m_reachedEnd)) {
            for (const Event &event : m_events)
                report(event);
            m_events.clear();
            return step;
        }
        m_events.clear();
        m_cursor = start;
        m_line = line;
        m_linePosition = linePosition;
        // A piece opens or closes at most one element, and closes only the innermost one.
        m_stack.resize(depth ? depth - 1 : 0);
        if (depth)
            m_stack.push_back(top);
        m_closedTopLevel = closedTopLevel;
        m_error = NoError;
        m_mismatch.clear();
        m_noRoot = false;
        if (!extend(std::size_t(m_end - m_text + std::max(m_end - start, ahead))))
            return fail(Unreadable);
    }
}

std::vector<std::string_view> XMLParser::openTags() const
{
    std::vector<std::string_view> tags;
    tags.reserve(m_stack.size());
    for (const Open &open : m_stack)
        tags.emplace_back(open.tag, open.tagLength);
    return tags;
}

void XMLParser::run(const char *text, const char *end)
{
    m_text = m_cursor = text;
    m_end = end;
    m_line = 0;
    m_linePosition = text;
    m_error = NoError;
    m_mismatch.clear();
    m_noRoot = false;
    m_result = nullptr;
    m_closedTopLevel = false;
    m_stack.clear();
    m_complete = !m_supply;
    m_deferring = false;
    m_events.clear();
    m_entities.clear();
    m_expanded = 0;

    // How far the parser goes between two reports of its progress.
    static constexpr std::ptrdiff_t passedStep = 8 << 20;
    const char *reported = text;
    Step step = whole([this] {
        // A UTF-8 byte-order mark is no content. Text that arrives in pieces may hold only the
        // start of one yet: the step then waits for more, as any piece cut short does.
        static constexpr char mark[] = "\xEF\xBB\xBF";
        if (m_cursor == m_text) {
            const std::ptrdiff_t have = m_end - m_cursor;
            if (have >= 3 && std::memcmp(m_cursor, mark, 3) == 0) {
                m_cursor += 3;
            } else if (have < 3 && !m_complete && std::memcmp(m_cursor, mark, std::size_t(have)) == 0) {
                m_reachedEnd = true;
                return Continue;
            }
        }
        skipWhitespace();
        return Continue;
    });
    while (step == Continue && m_cursor < m_end && *m_cursor == '<') {
        const char *markup = m_cursor;
        lineAt(markup);
        if (m_supply && markup - reported >= passedStep) {
            m_supply->passed(markup, openTags());
            reported = markup;
        }
        step = whole([this, markup] { return markupStep(markup); });
        if (step == Continue)
            step = whole([this] { return characterData(); });
    }
    if (m_strict && m_document && m_error == NoError) {
        if (m_noRoot) {
            // The lenient reading gives up at a declaration value without quotes: no root.
            m_mismatch = "malformed XML declaration: a value without quotes";
            m_error = NoRoot;
        } else {
            strictEnd(step);
        }
    }
    m_stack.clear();
}

// What the lenient reading passes over at the end of the text: elements left open, text where
// the root element belongs, no root element at all.
void XMLParser::strictEnd(Step step)
{
    if (!m_stack.empty()) {
        // The line of the last character there is.
        const char *last = m_end;
        while (last > m_text && isWhitespace(last[-1]))
            --last;
        m_cursor = last > m_text ? last - 1 : m_text;
        // The line counter may have passed it (trailing text): counted again.
        m_line = 0;
        for (const char *p = m_text; (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(m_cursor - p))));
             ++p)
            ++m_line;
        m_linePosition = m_cursor;
        const Open &open = m_stack.back();
        m_mismatch = "premature end of document: <" + std::string(open.tag, std::min<std::size_t>(open.tagLength, 100))
            + "> is not closed";
        m_error = PrematureEnd;
    } else if (step == Continue && m_cursor < m_end) {
        m_mismatch = "no root element: text where a start tag belongs";
        m_error = NoRoot;
    } else if (!m_result) {
        m_mismatch = "premature end of document: no root element";
        m_error = NoRoot;
    }
}

XMLParser::Step XMLParser::markupStep(const char *markup)
{
    ++m_cursor;
    const char c = peek();
    if (c == '?')
        return processingInstruction();
    if (c == '!' && m_end - m_cursor >= 3 && m_cursor[1] == '-' && m_cursor[2] == '-')
        return comment(markup);
    if (c == '!')
        return declaration(markup);
    if (c == '/') {
        ++m_cursor;
        return endTag();
    }
    return startTag(markup);
}

// <?xml version="..." encoding="..."?>; any other processing instruction is read as character
// data after its name.
XMLParser::Step XMLParser::processingInstruction()
{
    ++m_cursor;
    readName();
    skipWhitespace();
    if (!nameMatches("xml")) {
        // The lenient reading takes the rest as character data; the model holds no processing
        // instructions, so the strict one passes over it.
        if ((m_strict && m_document) || (m_wholeFile && m_stack.empty() && rootClosed())) {
            const char *close = findSequence(m_cursor, m_end, "?>", 2);
            m_cursor = close ? close + 2 : m_end;
        }
        return Continue;
    }
    while (m_cursor < m_end && *m_cursor != '?') {
        const char *before = m_cursor;
        readName();
        const char *name = m_start;
        const std::size_t nameLength = m_tokenEnd - m_start;
        skipWhitespace();
        if (peek() == '=') {
            ++m_cursor;
            skipWhitespace();
            const char *valueEnd = quotedValue();
            if (!valueEnd) {
                m_noRoot = true;
                return Stop;
            }
            const char *value = m_start;
            skipWhitespace();
            if (!m_document)
                continue;
            if (nameLength == 7 && std::memcmp(name, "version", 7) == 0)
                m_document->m_version = XMLNode::mkString(value, valueEnd - value);
            else if (nameLength == 8 && std::memcmp(name, "encoding", 8) == 0)
                m_document->m_encoding = XMLNode::mkString(value, valueEnd - value);
        } else if (m_cursor == before) {
            ++m_cursor; // a stray character where a name belongs: skip it
        }
    }
    if (peek() == '?')
        ++m_cursor;
    if (peek() == '>')
        ++m_cursor;
    return Continue;
}

XMLParser::Step XMLParser::comment(const char *markup)
{
    const char *text = markup + 4;
    const char *close = findSequence(text, m_end, "-->", 3);
    if (!close) {
        m_cursor = m_end;
        return Continue;
    }
    if (m_document && m_keepText && !m_stack.empty()) {
        auto *node = new XMLComment(XMLNode::mkString(text, close - text));
        node->m_line = lineAt(markup);
        append(node);
    }
    m_cursor = close + 3;
    return Continue;
}

// <![CDATA[...]]> and <!DOCTYPE name>; other declarations are read as character data.
XMLParser::Step XMLParser::declaration(const char *markup)
{
    ++m_cursor;
    readName();
    skipWhitespace();
    if (nameMatches("[CDATA[")) {
        if (m_cursor < m_end)
            ++m_cursor;
        readName();
        skipWhitespace();
        if (m_cursor < m_end)
            ++m_cursor;
        const char *text = m_cursor;
        const char *close = findSequence(text, m_end, "]]>", 3);
        if (!close) {
            m_cursor = m_end;
            return Continue;
        }
        if (m_sink && !m_stack.empty()) {
            report(Event{Event::CData, 0, text, close, nullptr, nullptr});
        } else if (!m_stack.empty()) {
            auto *node = new XMLCDATASection(XMLNode::mkString(text, close - text));
            node->m_line = lineAt(markup);
            append(node);
        }
        m_cursor = close + 3;
    } else if (nameMatches("DOCTYPE")) {
        readName();
        const char *name = m_start;
        const std::size_t nameLength = m_tokenEnd - m_start;
        skipWhitespace();
        if (m_strict && m_document) {
            // An external identifier (SYSTEM "uri", PUBLIC "id" "uri") is passed over, the
            // internal subset read for its entities.
            while (m_cursor < m_end && isNameChar(*m_cursor)) {
                readName();
                skipWhitespace();
                while (quotedValue())
                    skipWhitespace();
            }
            if (peek() == '[') {
                internalSubset();
                skipWhitespace();
            }
        }
        if (peek() == '>') {
            if (m_document)
                m_document->m_docType = XMLNode::mkString(name, nameLength);
            ++m_cursor;
        }
    }
    return Continue;
}

// Called with the cursor after "</". An end tag closes the open element only when it names it
// exactly, with nothing but whitespace before the '>' ("</>" closes only an element without a
// name, as the writer writes one with children). An end tag cut off by the end of the text closes
// nothing: the element is dropped, as every element still open at the end. An end tag with no
// element open is skipped.
XMLParser::Step XMLParser::endTag()
{
    const char *endTagStart = m_cursor;
    readName();
    const char *nameEnd = m_cursor;
    skipWhitespace();
    m_reachedEnd = m_cursor >= m_end;
    if (!m_stack.empty()) {
        const Open &open = m_stack.back();
        const bool sameName = std::size_t(nameEnd - m_start) == open.tagLength
            && std::memcmp(m_start, open.tag, open.tagLength) == 0;
        if (!sameName || (m_cursor < m_end && *m_cursor != '>')) {
            // Report the line of the end tag, not of whatever follows its name.
            m_cursor = endTagStart - 1;
            describeMismatch(open.tag, open.tagLength, endTagStart);
            return fail(TagMismatch);
        }
    }
    if (peek() == '>') {
        if (!m_stack.empty())
            closeElement();
        ++m_cursor;
    }
    return Continue;
}

XMLParser::Step XMLParser::startTag(const char *markup)
{
    if (m_document && m_stack.empty() && m_result && m_strict) {
        m_cursor = markup;
        return fail(JunkAfterRoot);
    }
    if (m_document && m_maxDepth > 0 && m_stack.size() >= std::size_t(m_maxDepth)) {
        m_cursor = markup;
        m_mismatch = "elements nested deeper than " + std::to_string(m_maxDepth) + " levels";
        return fail(TooDeep);
    }
    readName();
    const std::size_t tagLength = m_tokenEnd - m_start;
    XMLElement *element = nullptr;
    if (m_sink) {
        // The tag stays in the text, which outlives the parse.
        report(Event{Event::Start, lineAt(markup), m_start, m_tokenEnd, nullptr, nullptr});
        m_stack.push_back(Open{nullptr, m_start, tagLength, nullptr});
        skipWhitespace();
    } else {
        char *tag = XMLNode::mkString(m_start, tagLength);
        skipWhitespace();
        element = m_document->mkXMLElement(tag);
        element->m_line = lineAt(markup);
        m_stack.push_back(Open{element, tag, tagLength, nullptr});
    }

    while (m_cursor < m_end) {
        const char c = *m_cursor;
        if (c == '>') {
            ++m_cursor;
            return Continue;
        }
        if (c == '/') {
            ++m_cursor;
            if (peek() == '>') {
                ++m_cursor;
                closeElement();
                return Continue;
            }
            return endTag();
        }
        if (!isAttributeNameStart(c))
            return fail(BadName);
        readName();
        const char *name = m_start;
        const std::size_t nameLength = m_tokenEnd - m_start;
        skipWhitespace();
        if (peek() != '=')
            continue;
        ++m_cursor;
        skipWhitespace();
        const char *valueEnd = quotedValue();
        if (!valueEnd)
            continue;
        if (m_sink) {
            report(Event{Event::Attribute, 0, name, name + nameLength, m_start, valueEnd});
            skipWhitespace();
            continue;
        }
        char *decoded = m_strict ? decodeStrict(m_start, valueEnd, false) : decode(m_start, valueEnd, false);
        if (!decoded)
            return Stop;
        skipWhitespace();
        element->setAttribute(XMLNode::mkString(name, nameLength), decoded);
    }
    return Continue;
}

XMLParser::Step XMLParser::characterData()
{
    const char *text = m_cursor;
    const char *next = static_cast<const char *>(std::memchr(text, '<', m_end - text));
    if (!next)
        next = m_end;
    if (((m_strict && m_document) || (m_wholeFile && rootClosed())) && m_stack.empty()) {
        for (const char *p = text; p < next; ++p) {
            if (!isWhitespace(*p)) {
                m_cursor = p;
                if (rootClosed())
                    return fail(JunkAfterRoot);
                m_mismatch = "no root element: text where a start tag belongs";
                return fail(NoRoot);
            }
        }
    }
    if (m_sink) {
        // Text that ends before the end of what is there is whole, and the only event of its
        // piece: it need not wait. Text cut short is read again.
        if (!m_stack.empty() && (next < m_end || !m_deferring))
            m_sink->text(text, next);
    } else if (m_keepText && !m_stack.empty()) {
        char *decoded = m_strict ? decodeStrict(text, next, true) : decode(text, next, true);
        if (!decoded) {
            m_cursor = text;
            return Stop;
        }
        auto *node = new XMLData(decoded);
        node->m_line = lineAt(text);
        append(node);
    }
    m_cursor = next;
    return Continue;
}

XMLParser::Step XMLParser::internalSubset()
{
    ++m_cursor; // '['
    // Passes over a markup declaration, quoted values included, up to and past its '>'.
    auto skipDeclaration = [this] {
        while (m_cursor < m_end && *m_cursor != '>') {
            if (!quotedValue())
                ++m_cursor;
        }
        if (m_cursor < m_end)
            ++m_cursor;
    };
    while (m_cursor < m_end) {
        skipWhitespace();
        // Whitespace up to the end of the text: the subset is cut short, and no step below may
        // go past that end.
        if (m_cursor >= m_end)
            break;
        if (peek() == ']') {
            ++m_cursor;
            return Continue;
        }
        if (m_end - m_cursor >= 4 && std::memcmp(m_cursor, "<!--", 4) == 0) {
            const char *close = findSequence(m_cursor + 4, m_end, "-->", 3);
            m_cursor = close ? close + 3 : m_end;
        } else if (m_end - m_cursor >= 8 && std::memcmp(m_cursor, "<!ENTITY", 8) == 0) {
            m_cursor += 8;
            skipWhitespace();
            if (peek() != '%') {
                readName();
                std::string name(m_start, m_tokenEnd);
                skipWhitespace();
                // Only internal entities have a replacement text; the first declaration holds.
                if (const char *valueEnd = quotedValue()) {
                    const bool known = std::any_of(m_entities.begin(), m_entities.end(),
                                                   [&](const auto &e) { return e.first == name; });
                    if (!known && !name.empty())
                        m_entities.emplace_back(std::move(name), std::string(m_start, valueEnd));
                }
            }
            skipDeclaration();
        } else if (peek() == '<' || peek() == '%') {
            skipDeclaration();
        } else {
            ++m_cursor;
        }
    }
    return Continue;
}

bool XMLParser::expandInto(std::string &out, const char *begin, const char *end, bool removeCarriageReturns,
                           int depth)
{
    for (const char *p = begin; p < end;) {
        const char c = *p;
        if (c == '\r' && removeCarriageReturns) {
            ++p;
            continue;
        }
        if (c != '&') {
            out += c;
            ++p;
            continue;
        }
        char decoded[8];
        if (char *next = decodeReference(p, end, decoded)) {
            out.append(decoded, std::size_t(next - decoded));
            continue;
        }
        // &name; that is no predefined entity: a declared one, or an error. A '&' that starts
        // no reference stays as it is.
        const char *q = p + 1;
        while (q < end && isNameChar(*q))
            ++q;
        if (q == p + 1 || q >= end || *q != ';') {
            out += c;
            ++p;
            continue;
        }
        const std::string name(p + 1, q);
        p = q + 1;
        const auto entity = std::find_if(m_entities.begin(), m_entities.end(),
                                         [&](const auto &e) { return e.first == name; });
        if (entity == m_entities.end()) {
            m_mismatch = "undefined entity &" + name.substr(0, 100) + ";";
            m_error = UndefinedEntity;
            return false;
        }
        m_expanded += entity->second.size();
        if (depth >= 16 || m_expanded > maxEntityExpansion) {
            m_mismatch = depth >= 16 ? "entity &" + name.substr(0, 100) + "; refers to itself"
                                     : "entity references expand beyond " + std::to_string(maxEntityExpansion >> 20)
                                         + " MiB";
            m_error = TooLarge;
            return false;
        }
        const std::string value = entity->second;
        if (!expandInto(out, value.data(), value.data() + value.size(), removeCarriageReturns, depth + 1))
            return false;
    }
    return true;
}

char *XMLParser::decodeStrict(const char *begin, const char *end, bool removeCarriageReturns)
{
    if (!std::memchr(begin, '&', std::size_t(end - begin)))
        return decode(begin, end, removeCarriageReturns);
    std::string out;
    if (!expandInto(out, begin, end, removeCarriageReturns, 0))
        return nullptr;
    return XMLNode::mkString(out.data(), out.size());
}

void XMLFileStream::tooLarge()
{
    m_errorText = "the file is larger than the limit of " + std::to_string(XMLDocument::defaultMaxFileSize) + " bytes";
    m_errorLine = 0;
}

void XMLFileStream::unreadable(const char *path)
{
    // The text XMLDocument's fixed-size error buffer would hold.
    char text[1024];
    std::snprintf(text, sizeof text, "couldn't read %s", path);
    m_errorText = text;
    m_errorLine = 0;
}

// Reads a regular file in blocks into an anonymous mapping of the size it had when it was opened,
// as far as the parser asks, and gives back the pages the parser has passed.
class XMLFileStream::BlockReader : public XMLTextSupply
{
public:
    enum Failure { None, Shrunk, ReadError };

    BlockReader(int fd, char *buffer, std::size_t size)
        : m_fd(fd), m_buffer(buffer), m_size(size), m_pageSize(std::size_t(::sysconf(_SC_PAGESIZE)))
    {
    }

    Failure failure() const { return m_failure; }
    // Where the first zero byte was read, or the size when none was.
    std::size_t textLength() const { return m_length; }

    const char *more(std::size_t wanted, bool &complete) override
    {
        static constexpr std::size_t block = 4 << 20;
        const std::size_t target = std::min(m_size, (wanted + block - 1) / block * block);
        while (m_length == m_size && m_filled < target) {
            const ssize_t n = ::read(m_fd, m_buffer + m_filled, std::min(block, m_size - m_filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_failure = n == 0 ? Shrunk : ReadError;
                return nullptr;
            }
            // The text ends at the first zero byte, as a loaded document's does.
            if (const void *zero = std::memchr(m_buffer + m_filled, '\0', std::size_t(n)))
                m_length = std::size_t(static_cast<const char *>(zero) - m_buffer);
            m_filled += std::size_t(n);
        }
        complete = m_length < m_size || m_filled == m_size;
        return m_buffer + std::min(m_filled, m_length);
    }

    // Drops the pages before position from memory, but those holding the name of an open
    // element, which the parser compares end tags with.
    void passed(const char *position, const std::vector<std::string_view> &openTags) override
    {
        std::vector<std::pair<std::size_t, std::size_t>> kept;
        kept.reserve(openTags.size());
        for (const std::string_view tag : openTags) {
            if (tag.empty())
                continue;
            const std::size_t first = std::size_t(tag.data() - m_buffer);
            kept.emplace_back(pageDown(first), pageDown(first + tag.size() - 1) + m_pageSize);
        }
        std::sort(kept.begin(), kept.end());
        const std::size_t limit = pageDown(std::size_t(position - m_buffer));
        std::size_t from = 0;
        for (const auto &[begin, end] : kept) {
            release(from, std::min(begin, limit));
            from = std::max(from, end);
        }
        release(from, limit);
    }

private:
    std::size_t pageDown(std::size_t offset) const { return offset / m_pageSize * m_pageSize; }

    void release(std::size_t from, std::size_t to)
    {
        if (from < to)
            ::madvise(m_buffer + from, to - from, MADV_DONTNEED);
    }

    int m_fd;
    char *m_buffer;
    std::size_t m_size;
    std::size_t m_pageSize;
    std::size_t m_filled = 0;
    std::size_t m_length = m_size; // up to the first zero byte once one is read
    Failure m_failure = None;
};

bool XMLFileStream::parseText(const char *text, std::size_t length, bool zeroFollows, XMLEventSink &sink,
                              BlockReader *reader)
{
    XMLParser parser(true);
    parser.setWholeFile(true);
    m_hasRoot = parser.parse(sink, text, text + length, reader);
    if (reader)
        zeroFollows = reader->textLength() < m_size;
    if (parser.error() == XMLParser::NoError && !zeroFollows)
        return true;
    if (parser.error() == XMLParser::NoError) {
        // A zero byte ends the text the parser looks at; in a file that is damage, as
        // XMLDocument::load says.
        m_hasRoot = false;
        m_errorText = "a zero byte at offset " + std::to_string(reader ? reader->textLength() : length);
        m_errorLine = parser.line();
        return false;
    }
    m_hasRoot = false;
    // The text XMLDocument's fixed-size error buffer would hold.
    char message[1024];
    std::snprintf(message, sizeof message, "%s", parser.errorMessage().c_str());
    m_errorText = message;
    m_errorLine = parser.line();
    return false;
}

bool XMLFileStream::parse(const char *path, XMLEventSink &sink)
{
    m_hasRoot = false;
    m_errorText.clear();
    m_errorLine = 0;
    ConsultedFiles::note(path, nullptr);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        unreadable(path);
        return false;
    }
    struct stat info;
    void *mapped = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        size = std::size_t(info.st_size);
        if (size > XMLDocument::defaultMaxFileSize) {
            ::close(fd);
            tooLarge();
            return false;
        }
        mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    if (mapped == MAP_FAILED) {
        // Not a regular file (a pipe, a directory), or an empty one: read to the end.
        std::vector<char> buffer;
        char chunk[65536];
        ssize_t n;
        while ((n = ::read(fd, chunk, sizeof chunk)) != 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ::close(fd);
                unreadable(path);
                return false;
            }
            if (buffer.size() + std::size_t(n) > XMLDocument::defaultMaxFileSize) {
                ::close(fd);
                tooLarge();
                return false;
            }
            buffer.insert(buffer.end(), chunk, chunk + n);
        }
        ::close(fd);
        const void *zero = buffer.empty() ? nullptr : std::memchr(buffer.data(), '\0', buffer.size());
        const std::size_t length = zero ? std::size_t(static_cast<const char *>(zero) - buffer.data()) : buffer.size();
        return parseText(buffer.data(), length, zero != nullptr, sink, nullptr);
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Large pages make fewer faults as the blocks are read in.
    ::madvise(mapped, size, MADV_HUGEPAGE);
    BlockReader reader(fd, static_cast<char *>(mapped), size);
    m_size = size;
    bool ok = parseText(static_cast<const char *>(mapped), 0, false, sink, &reader);
    if (!ok && reader.failure() != BlockReader::None) {
        char message[1024];
        if (reader.failure() == BlockReader::Shrunk)
            std::snprintf(message, sizeof message, "%s changed while it was read", path);
        else
            std::snprintf(message, sizeof message, "couldn't read %s", path);
        m_errorText = message;
    }
    ::munmap(mapped, size);
    ::close(fd);
    return ok;
}
