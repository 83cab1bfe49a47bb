/*
 * Builds, edits, reads and writes XML trees whose nodes and attributes are linked lists in pool
 * memory. Loading narrows from a path to an open file to a byte buffer; loadFromBuffer then makes
 * the document itself the current pool, runs XMLParser over the bytes and keeps the root it
 * returns. A load that fails returns false and leaves its reason in the error fields, from which
 * errorMessage() builds one line. Writing collects escaped bytes in a string through writeNode,
 * which hands them on in pieces when the caller supplies a Flush. m_readingFile and m_indentWidth
 * are set by the outer calls and read further down, so they must be set before the inner call.
 */
#include "foundation/XMLDocument.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/QTxFiles.h"

#include "foundation/XMLParser.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <strings.h>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

// ---------------------------------------------------------------------------------------------
// Nodes

XMLNode::~XMLNode() = default;

// Adopts child together with any siblings already linked behind it, so a ready-made chain is
// appended in one call. Finding the end walks the whole list, which makes appending n children one
// by one quadratic in n; cloneNode avoids this by linking its copies itself.
void XMLNode::appendChild(XMLNode *child)
{
    if (!child)
        return;
    XMLNode *last = nullptr;
    if (!m_firstChild) {
        m_firstChild = child;
    } else {
        last = m_firstChild;
        while (last->m_nextSibling)
            last = last->m_nextSibling;
        last->m_nextSibling = child;
    }
    // last is null when the list was empty, which is just the previous link a first child must
    // have.
    child->m_previousSibling = last;
    // Each node of the chain needs this parent and a correct back link, since findChild trusts
    // both for its short cut.
    for (XMLNode *n = child; n; n = n->m_nextSibling) {
        n->m_parent = this;
        if (n->m_nextSibling)
            n->m_nextSibling->m_previousSibling = n;
    }
}

// Takes a single node, unlike appendChild: the child's own next link is overwritten, so a chain
// behind it would be lost.
void XMLNode::prependChild(XMLNode *child)
{
    if (!child)
        return;
    child->m_nextSibling = m_firstChild;
    child->m_previousSibling = nullptr;
    if (m_firstChild)
        m_firstChild->m_previousSibling = child;
    child->m_parent = this;
    m_firstChild = child;
}

// On success before is the sibling in front of child, or null when child comes first; callers use
// that null to decide whether to patch m_firstChild or a next link. On failure before has no
// meaning.
bool XMLNode::findChild(XMLNode *child, XMLNode *&before) const
{
    before = nullptr;
    if (!child || !m_firstChild)
        return false;
    if (m_firstChild == child)
        return true;
    // The recorded back link is believed only if it agrees with the forward link and the parent;
    // this usually saves the walk over the list.
    before = child->m_previousSibling;
    if (before && before->m_nextSibling == child && before->m_parent == this)
        return true;
    // Not recorded (links made by hand): search for it.
    for (before = m_firstChild; before->m_nextSibling; before = before->m_nextSibling)
        if (before->m_nextSibling == child)
            return true;
    return false;
}

// Unlinks the node without freeing it. A node that is not a child of this one is ignored. The
// removed node keeps its next link and its parent; only its previous link is cleared.
void XMLNode::removeChild(XMLNode *child)
{
    XMLNode *before;
    if (!findChild(child, before))
        return;
    (before ? before->m_nextSibling : m_firstChild) = child->m_nextSibling;
    if (child->m_nextSibling)
        child->m_nextSibling->m_previousSibling = before;
    child->m_previousSibling = nullptr;
}

// Puts one node in the place of old, taking over both neighbours. The links of old itself stay as
// they were, and the replacement's former next link is overwritten.
void XMLNode::replaceChild(XMLNode *old, XMLNode *replacement)
{
    XMLNode *before;
    if (!replacement || !findChild(old, before))
        return; // not a child: nothing to replace
    replacement->m_nextSibling = old->m_nextSibling;
    replacement->m_previousSibling = before;
    if (replacement->m_nextSibling)
        replacement->m_nextSibling->m_previousSibling = replacement;
    replacement->m_parent = this;
    (before ? before->m_nextSibling : m_firstChild) = replacement;
}

// Inserts a whole chain behind after, or at the front when after is null. With children a, b and
// the chain x, y, inserting after a gives a, x, y, b. When there are no children yet, after is not
// looked at. A given after must be a child of this node, which is not checked.
void XMLNode::reparentChildrenAfter(XMLNode *after, XMLNode *chain)
{
    if (!chain)
        return;
    XMLNode *last = chain;
    // Sets parents and back links within the chain and leaves last at its end, where the rest of
    // the old list is joined on.
    for (XMLNode *n = chain;; n = n->m_nextSibling) {
        n->m_parent = this;
        last = n;
        if (!n->m_nextSibling)
            break;
        n->m_nextSibling->m_previousSibling = n;
    }
    if (!m_firstChild) {
        m_firstChild = chain;
        chain->m_previousSibling = nullptr;
    } else if (!after) {
        last->m_nextSibling = m_firstChild;
        m_firstChild = chain;
        chain->m_previousSibling = nullptr;
    } else {
        // The tail must be joined before after's next link is changed, or the children behind
        // after would be lost.
        last->m_nextSibling = after->m_nextSibling;
        after->m_nextSibling = chain;
        chain->m_previousSibling = after;
    }
    // The one back link still open: the old child that now follows the chain.
    if (last->m_nextSibling)
        last->m_nextSibling->m_previousSibling = last;
}

// Copies length bytes into the current pool (or the default one) and adds a terminator, so the
// result lives as long as that pool and is not freed singly. A zero byte inside the text is copied
// like any other.
char *XMLNode::mkString(const char *text, std::size_t length)
{
    // The pool takes a 32-bit size. A length of 4294967295 plus the terminator would wrap to 0, so
    // it is refused before the cast.
    if (length > UINT32_MAX - 1)
        throw std::bad_alloc();
    char *copy = static_cast<char *>(Pool::currentOrDefaultPool()->allocate(uint32_t(length + 1)));
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A null text gives an empty string, not a null pointer.
char *XMLNode::mkString(const char *text)
{
    return mkString(text, text ? std::strlen(text) : 0);
}

// Decides by the stored kind, so the cast needs no run-time type information; other kinds give
// null.
XMLElement *XMLNode::toElement()
{
    return m_kind == ElementNode ? static_cast<XMLElement *>(this) : nullptr;
}

const XMLElement *XMLNode::toElement() const
{
    return m_kind == ElementNode ? static_cast<const XMLElement *>(this) : nullptr;
}

// A null tagName matches any element. An element that has no name itself matches only that null.
static bool elementNamed(const XMLNode *n, const char *tagName)
{
    if (!n->isElement())
        return false;
    if (!tagName)
        return true;
    const char *tag = static_cast<const XMLElement *>(n)->tagName();
    return tag && std::strcmp(tag, tagName) == 0;
}

XMLElement *XMLNode::firstChildElement(const char *tagName) const
{
    for (XMLNode *n = m_firstChild; n; n = n->m_nextSibling)
        if (elementNamed(n, tagName))
            return static_cast<XMLElement *>(n);
    return nullptr;
}

XMLElement *XMLNode::nextSiblingElement(const char *tagName) const
{
    for (XMLNode *n = m_nextSibling; n; n = n->m_nextSibling)
        if (elementNamed(n, tagName))
            return static_cast<XMLElement *>(n);
    return nullptr;
}

// The attributes of a large element by name. Its storage comes from the current pool, like the
// attributes it points to, and goes with the pool: its destructor is never run.
class XMLAttributeIndex : public PoolObject
{
public:
    using Map = std::unordered_map<std::string_view, XMLAttribute *, std::hash<std::string_view>,
                                   std::equal_to<std::string_view>,
                                   Pool_allocator<std::pair<const std::string_view, XMLAttribute *>>>;
    // The keys are views of the attributes' own name characters, so a name must not change or go
    // away while it is in the map.
    Map map;
};

namespace {

// Up to this many attributes a search of the list is cheaper than keeping an index.
constexpr uint32_t attributeIndexThreshold = 32;

} // namespace

XMLElement::XMLElement(const char *tagName) : XMLNode(ElementNode), m_tag(tagName) {}

// Only drops the links; nothing is freed here because the attributes and the index belong to the
// pool.
XMLElement::~XMLElement()
{
    m_attributes.m_first = m_attributes.m_last = nullptr;
    m_attributes.m_count = 0;
    m_attributes.m_index = nullptr;
}

// Keeps the pointer and not a copy, so the characters must live as long as the element; mkString
// gives such a string.
void XMLElement::setTagName(const char *name)
{
    m_tag = name;
}

const char *XMLElement::tagName() const
{
    return m_tag;
}

// Gives the same answer by index or by list. The name must not be null, as both ways read its
// characters.
XMLAttribute *XMLElement::find(const char *name) const
{
    if (m_attributes.m_index) {
        const auto &map = m_attributes.m_index->map;
        const auto it = map.find(std::string_view(name));
        return it == map.end() ? nullptr : it->second;
    }
    for (XMLAttribute *a = m_attributes.m_first; a; a = a->next)
        if (std::strcmp(a->name, name) == 0)
            return a;
    return nullptr;
}

// An existing attribute gets the new value in place, so names stay unique and the order of the
// list is unchanged. New ones go to the end. Name and value are kept as pointers and must outlive
// the element.
void XMLElement::setAttribute(const char *name, const char *value)
{
    if (XMLAttribute *a = find(name)) {
        a->value = value;
        return;
    }
    auto *entry = new XMLAttribute;
    entry->name = name;
    entry->value = value;
    entry->next = nullptr;
    if (m_attributes.m_last)
        m_attributes.m_last->next = entry;
    else
        m_attributes.m_first = entry;
    m_attributes.m_last = entry;
    ++m_attributes.m_count;
    if (XMLAttributeIndex *index = m_attributes.m_index) {
        // Once an index exists it must learn of each new attribute, because find() then no longer
        // looks at the list.
        index->map.emplace(std::string_view(name), entry);
    } else if (m_attributes.m_count > attributeIndexThreshold) {
        // The 33rd attribute is the first to make an index: the count is then 33, above the
        // threshold of 32, and room is reserved for 66. The loop also picks up the new entry,
        // which is already in the list.
        index = new XMLAttributeIndex;
        index->map.reserve(m_attributes.m_count * 2);
        for (XMLAttribute *a = m_attributes.m_first; a; a = a->next)
            index->map.emplace(std::string_view(a->name), a);
        m_attributes.m_index = index;
    }
}

// Walks the list even when there is an index, since unlinking needs the entry in front. Stopping
// at the first match is enough because setAttribute keeps names unique.
void XMLElement::removeAttribute(const char *name)
{
    XMLAttribute *previous = nullptr;
    for (XMLAttribute *a = m_attributes.m_first; a; previous = a, a = a->next) {
        if (std::strcmp(a->name, name) == 0) {
            (previous ? previous->next : m_attributes.m_first) = a->next;
            // When the only attribute goes, previous is null and both ends of the list become
            // null, as setAttribute expects of an empty list.
            if (m_attributes.m_last == a)
                m_attributes.m_last = previous;
            --m_attributes.m_count;
            // The index stays in use even if the count drops back under the threshold, so it has
            // to forget the name too.
            if (m_attributes.m_index)
                m_attributes.m_index->map.erase(std::string_view(name));
            return;
        }
    }
}

bool XMLElement::hasAttribute(const char *name) const
{
    return find(name) != nullptr;
}

// Null means the attribute is absent; an attribute with an empty value gives an empty string.
const char *XMLElement::attribute(const char *name) const
{
    const XMLAttribute *a = find(name);
    return a ? a->value : nullptr;
}

const XMLAttributeList &XMLElement::getAttributeList() const
{
    return m_attributes;
}

// ---------------------------------------------------------------------------------------------
// Document

XMLDocument::XMLDocument(bool keepText) : m_keepText(keepText) {}

XMLDocument::~XMLDocument() = default;

XMLElement *XMLDocument::mkXMLElement(const char *name)
{
    return new XMLElement(name);
}

XMLElement *XMLDocument::rootElement() const
{
    return m_root ? m_root->toElement() : nullptr;
}

// Formats one string argument into the fixed buffer, cutting what does not fit. It also clears the
// position, so a caller that has one must call setErrorColumn afterwards. m_errorLine is left to
// the caller.
void XMLDocument::setError(const char *format, const char *argument)
{
    std::snprintf(m_errorText, ErrorTextSize, format, argument);
    m_errorColumn = 0;
    m_errorPositioned = false;
}

std::string XMLDocument::errorMessage() const
{
    // The text of a file that cannot be read names it already.
    if (std::strncmp(m_errorText, "couldn't read ", 14) == 0)
        return m_errorText;
    std::string message;
    if (!m_errorFile.empty())
        message = m_errorFile + (m_errorPositioned ? ":" : ": ");
    if (m_errorPositioned)
        message += std::to_string(m_errorLine + 1) + ':' + std::to_string(m_errorColumn) + ": ";
    return message + m_errorText;
}

// The path is noted before the file is opened, so a file that turns out to be missing is noted as
// well.
bool XMLDocument::load(const char *path)
{
    ConsultedFiles::note(path, nullptr);
    // Set before reading, because errors found further down are reported under this name.
    m_errorFile = path;
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        setError("couldn't read %s", path);
        m_errorLine = 0;
        return false;
    }
    const bool ok = load(file);
    // A read error (a directory opens like a file) names the path, like a failed open.
    if (!ok && std::ferror(file))
        setError("couldn't read %s", path);
    std::fclose(file);
    return ok;
}

// Reads the whole file into memory and parses it from there. The caller keeps the file open and
// closes it.
bool XMLDocument::load(FILE *file)
{
    std::vector<char> buffer;
    auto tooLarge = [this] {
        char text[64];
        std::snprintf(text, sizeof text, "%zu", m_maxFileSize);
        setError("the file is larger than the limit of %s bytes", text);
        m_errorLine = 0;
        return false;
    };
    // Only a regular file's size is its length: a directory, which opens like a file, reports
    // a size of 2^63 - 1 on some file systems.
    struct stat info;
    // Reading starts at the beginning of a regular file, wherever its position was. A size of 0
    // goes to the loop below, as some special files report 0 and still have content.
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
        && std::fseek(file, 0, SEEK_SET) == 0) {
        if (std::uintmax_t(info.st_size) > m_maxFileSize)
            return tooLarge();
        buffer.resize(std::size_t(info.st_size));
        // Cuts the buffer to what was really read, in case the file shrank after its size was
        // taken.
        buffer.resize(std::fread(buffer.data(), 1, buffer.size(), file));
    }
    if (buffer.empty()) {
        // Not a regular file (a pipe), or one that is empty or shrank: read to the end, but no
        // further than the limit.
        std::clearerr(file);
        char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            // Tested before the bytes are added, so the buffer never passes the limit. With a
            // limit of 100000, a first chunk of 65536 is kept and a second full one, making
            // 131072, is refused.
            if (buffer.size() + n > m_maxFileSize)
                return tooLarge();
            buffer.insert(buffer.end(), chunk, chunk + n);
        }
    }
    if (std::ferror(file)) {
        // Only the open file is known here; load(path) replaces this text with one that names the
        // path.
        setError("couldn't read %s", "file");
        m_errorLine = 0;
        return false;
    }
    return loadFileBuffer(buffer.data(), buffer.size(), nullptr);
}

// Parses bytes that came from a file. A null fileName keeps the name already recorded, as when
// load(path) has set it.
bool XMLDocument::loadFileBuffer(const char *text, std::size_t length, const char *fileName)
{
    if (fileName)
        m_errorFile = fileName;
    // While this is set, loadFromBuffer keeps the file name for messages and treats a zero byte as
    // an error even in a lenient load. It is reset on an exception too, or a later load from a
    // string would be taken for a file.
    m_readingFile = true;
    bool ok;
    try {
        ok = loadFromBuffer(text, length);
    } catch (...) {
        m_readingFile = false;
        throw;
    }
    m_readingFile = false;
    return ok;
}

bool XMLDocument::loadFromString(const char *text)
{
    return loadFromBuffer(text, text ? std::strlen(text) : 0);
}

namespace {

// The length of the UTF-8 sequence at p (at most end - p bytes), or 0 when it is malformed: an
// overlong form, a surrogate, a value beyond U+10FFFF or a sequence cut short.
std::size_t utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    // p must be before end, since the first byte is read without a test.
    const unsigned char c = *p;
    if (c < 0x80)
        return 1;
    std::size_t length;
    uint32_t min;
    uint32_t value;
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only values beyond
    // U+10FFFF, so neither is accepted as a first byte.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, min = 0x80, value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, min = 0x800, value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, min = 0x10000, value = c & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads the following bytes without looking at end.
    if (std::size_t(end - p) < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC, which is
        // at least 0x800, so the length is 3. E0 80 80 gives 0 and is refused as overlong.
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

// Counts the newlines in front of offset, which is the line number from 0: in "a\nb\nc" offset 4
// gives 2.
int linesBefore(const char *text, std::size_t offset)
{
    int lines = 0;
    for (const char *p = text, *end = text + offset; (p = static_cast<const char *>(std::memchr(p, '\n', end - p)));
         ++p)
        ++lines;
    return lines;
}

// No declared encoding counts as UTF-8, the default of XML. For any other name the caller skips
// the UTF-8 check.
bool isUtf8Name(const char *encoding)
{
    return !encoding || !*encoding || strcasecmp(encoding, "UTF-8") == 0 || strcasecmp(encoding, "UTF8") == 0;
}

} // namespace

// Counts in bytes from the last newline, starting at 1: offset 4 in "ab\ncd" is column 2. A
// character of several bytes therefore takes several columns.
void XMLDocument::setErrorColumn(const char *text, std::size_t offset)
{
    std::size_t lineStart = offset;
    while (lineStart > 0 && text[lineStart - 1] != '\n')
        --lineStart;
    m_errorColumn = int(std::min<std::size_t>(offset - lineStart + 1, INT_MAX));
    m_errorPositioned = true;
}

// Stops at the first bad byte and records its offset, line and column. A zero byte counts as bad.
bool XMLDocument::checkUtf8(const char *text, std::size_t length)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(text);
    const auto *end = begin + length;
    for (const unsigned char *p = begin; p < end;) {
        // ASCII runs go fast.
        if (*p < 0x80 && *p) {
            ++p;
            continue;
        }
        const std::size_t n = *p ? utf8SequenceLength(p, end) : 0;
        if (n == 0) {
            char message[64];
            std::snprintf(message, sizeof message, "%s at offset %zu", *p ? "invalid UTF-8" : "a zero byte",
                          std::size_t(p - begin));
            // Goes first because setError clears the column that setErrorColumn then fills in.
            setError("%s", message);
            m_errorLine = linesBefore(text, std::size_t(p - begin));
            setErrorColumn(text, std::size_t(p - begin));
            return false;
        }
        p += n;
    }
    return true;
}

bool XMLDocument::loadFromBuffer(const char *text, std::size_t length)
{
    // A strict load reads the whole text: a zero byte is no end of it but an error (a binary
    // file), as is any byte that is not UTF-8 when the text declares no other encoding.
    if (!m_readingFile)
        m_errorFile.clear();
    // Kept because length may be cut at the first zero byte below; a difference between the two
    // later shows that there was one.
    const std::size_t fullLength = length;
    if (const void *zero = length ? std::memchr(text, '\0', length) : nullptr)
        length = static_cast<const char *>(zero) - text;
    if (m_strict && length < fullLength) {
        // Certain to fail, as the text holds a zero byte. It is called for its error report, which
        // names a malformed sequence instead if one comes earlier.
        checkUtf8(text, fullLength);
        return false;
    }
    // What the parser allocates from the current pool goes to this document and lives as long as
    // it. The previous pool must come back on every way out, or later allocations of other code
    // would land here.
    Pool *previous = Pool::setCurrentPool(this);
    XMLParser parser(m_keepText);
    parser.setStrict(m_strict);
    parser.setMaxDepth(m_maxDepth);
    parser.setWholeFile(m_readingFile);
    try {
        m_root = parser.parse(this, text, text + length);
    } catch (...) {
        Pool::setCurrentPool(previous);
        throw;
    }
    Pool::setCurrentPool(previous);
    auto positioned = [this, text](std::size_t offset) { setErrorColumn(text, offset); };
    if (parser.error() == XMLParser::NoError) {
        // Has to wait for the parser, since the declared encoding is not known before. A failed
        // check drops the root, so no tree is left from a refused text.
        if (m_strict && isUtf8Name(m_encoding) && !checkUtf8(text, length)) {
            m_root = nullptr;
            return false;
        }
        if (m_readingFile && length < fullLength) {
            // A zero byte ends what the lenient reading looks at; in a file (text has none) it
            // is damage: a file padded after a crash, or no text at all.
            m_root = nullptr;
            char message[64];
            std::snprintf(message, sizeof message, "a zero byte at offset %zu", length);
            setError("%s", message);
            m_errorLine = parser.line();
            positioned(length);
            return false;
        }
        return true;
    }
    // The message goes in as an argument and not as the format, so a percent sign in it does no
    // harm.
    setError("%s", parser.errorMessage().c_str());
    m_errorLine = parser.line();
    // Kept within the parsed bytes, because setErrorColumn reads backwards from this offset.
    positioned(std::min(parser.offset(), length));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writer

void xmlEscapeBytes(std::string &out, const char *text)
{
    static const char hexDigits[] = "0123456789abcdef";
    if (!text)
        return;
    // run marks the first byte not yet copied; plain stretches are appended in one go when a
    // special byte ends them.
    const char *run = text;
    for (const char *p = text;; ++p) {
        // Unsigned, or with a signed char the UTF-8 bytes would be negative and pass as control
        // bytes.
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool special = c < 0x20 || c == 0x7F || c == '&' || c == '"' || c == '<' || c == '>';
        if (!special)
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        // The terminator is below 0x20 and so arrives here, after the last plain stretch was
        // appended. This is the only way out of the loop.
        case 0:
            return;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            // Control bytes as references to the unsigned byte; bytes from 0x80 up (UTF-8)
            // pass through as they are.
            out += "&#x";
            // The leading digit is left out when it is 0: a newline becomes "&#xa;" and 0x1F
            // becomes "&#x1f;". As references, newlines and tabs in attribute values survive
            // reading back, where raw ones would turn into blanks.
            if (c >= 0x10)
                out += hexDigits[c >> 4];
            out += hexDigits[c & 0xF];
            out += ';';
            break;
        }
    }
}

// Looks at direct children only; that text lies further up is passed down by writeNode itself.
static bool hasTextChild(const XMLNode *node)
{
    for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling())
        if (c->isData())
            return true;
    return false;
}

// Elements with text among their children are written inline, children in order and without
// added blanks or newlines, so that text is never altered; data files (no text nodes) get one
// element per line, indented by depth. The walk keeps its own stack, so deeply nested documents
// cannot exhaust the call stack.
bool XMLDocument::writeNode(std::string &out, const XMLNode *node, unsigned depth, bool inlineContent,
                            const Flush &flush) const
{
    // What is collected before it goes to the file.
    static constexpr std::size_t flushSize = std::size_t(1) << 20;
    // An element whose start tag is written and whose end tag is still owed.
    struct Open
    {
        const XMLElement *element;
        const XMLNode *next; // the next child to write
        unsigned depth;
        bool inlineContent; // this element is inside mixed content
        bool mixed;         // its children are written inline
    };
    std::vector<Open> stack;

    // Writes a node's start; an element with children is left open on the stack.
    auto start = [&](const XMLNode *n, unsigned d, bool inl) {
        if (!inl)
            out.append(std::size_t(d) * m_indentWidth, ' ');
        switch (n->kind()) {
        case XMLNode::ElementNode: {
            const auto *element = static_cast<const XMLElement *>(n);
            const char *tag = element->tagName();
            out += '<';
            out += tag ? tag : "";
            for (const XMLAttribute &a : element->getAttributeList()) {
                out += ' ';
                out += a.name;
                out += "=\"";
                xmlEscapeBytes(out, a.value);
                out += '"';
            }
            if (!element->firstChild()) {
                // An element without name or attributes would otherwise read back as "</>".
                if (!(tag && *tag) && element->getAttributeList().isEmpty())
                    out += ' ';
                out += "/>";
                if (!inl && m_indentWidth)
                    out += '\n';
                return;
            }
            // Mixed content is inherited: below an element with text everything is inline, even an
            // element that has no text of its own, since a blank added there would become part of
            // the text.
            const bool mixed = inl || hasTextChild(element);
            out += '>';
            if (!mixed && m_indentWidth)
                out += '\n';
            stack.push_back(Open{element, element->firstChild(), d, inl, mixed});
            return;
        }
        case XMLNode::DataNode:
            xmlEscapeBytes(out, static_cast<const XMLData *>(n)->data());
            return;
        case XMLNode::CommentNode: {
            const char *text = static_cast<const XMLComment *>(n)->comment();
            out += "<!--";
            out += text ? text : "";
            out += "-->";
            // Outside mixed content a comment has a line of its own, as an element has.
            if (!inl && m_indentWidth)
                out += '\n';
            return;
        }
        case XMLNode::CDATASectionNode: {
            const char *text = static_cast<const XMLCDATASection *>(n)->CDATASection();
            out += "<![CDATA[";
            out += text ? text : "";
            out += "]]>";
            return;
        }
        }
    };

    // A node without children is complete after this and leaves the stack empty. An element with
    // children is finished by the loop.
    start(node, depth, inlineContent);
    while (!stack.empty()) {
        // Tested between nodes, so a piece may exceed the flush size by the length of a node.
        // Without a flush everything stays in out. What remains after the walk is for the caller
        // to flush.
        if (flush && out.size() >= flushSize && !flush(out))
            return false;
        Open &open = stack.back();
        if (const XMLNode *child = open.next) {
            open.next = child->nextSibling();
            const bool mixed = open.mixed;
            const unsigned childDepth = mixed ? 0 : open.depth + 1;
            start(child, childDepth, mixed); // may grow the stack: open is not used after this
            continue;
        }
        // With a width of 2, an element a holding only an empty b gives "<a>", "  <b/>" and "</a>"
        // on three lines. If a holds the text x before b, the result is the single line
        // "<a>x<b/></a>".
        if (!open.mixed)
            out.append(std::size_t(open.depth) * m_indentWidth, ' ');
        const char *tag = open.element->tagName();
        out += "</";
        out += tag ? tag : "";
        out += '>';
        // The newline depends on where the element stands, not on its content: an element with
        // text still ends its line when its parent has none.
        if (!open.inlineContent && m_indentWidth)
            out += '\n';
        stack.pop_back();
    }
    return true;
}

// The stored encoding is only written into the declaration; the bytes of the tree are not
// converted to it. A document without a root gives just its declarations and counts as success.
bool XMLDocument::writeDocument(std::string &out, const Flush &flush)
{
    // Declaration values are written as they stand, in double quotes unless the value holds one
    // (as one read from single quotes may): then in single quotes, which it cannot hold.
    auto declarationValue = [&out](const char *name, const char *value) {
        const char quote = std::strchr(value, '"') ? '\'' : '"';
        out += ' ';
        out += name;
        out += '=';
        out += quote;
        out += value;
        out += quote;
    };
    if (m_version || m_encoding) {
        out += "<?xml ";
        if (m_version)
            declarationValue("version", m_version);
        if (m_encoding)
            declarationValue("encoding", m_encoding);
        out += " ?>\n";
    }
    if (m_docType) {
        out += "<!DOCTYPE ";
        out += m_docType;
        out += ">\n";
    }
    return !m_root || writeNode(out, m_root, 0, false, flush);
}

std::string XMLDocument::toBytes(unsigned indentWidth)
{
    m_indentWidth = indentWidth;
    std::string out;
    writeDocument(out);
    return out;
}

// Gives the node and what lies below it, without declarations. depth is the indentation level of
// the node itself; a null node gives an empty string.
std::string XMLDocument::toBytes(const XMLNode *node, unsigned depth, unsigned indentWidth)
{
    m_indentWidth = indentWidth;
    std::string out;
    if (node)
        writeNode(out, node, depth, false);
    return out;
}

bool XMLDocument::save(const char *path, unsigned indentWidth)
{
    m_indentWidth = indentWidth;
    QTx::SafeSaveFile file(QFile::decodeName(path));
    bool ok = file.open();
    if (ok) {
        const Flush flush = [&file](std::string &out) {
            const bool written = file.write(out.data(), qint64(out.size()));
            // Emptied after each piece, or the next flush would write the same bytes again.
            out.clear();
            return written;
        };
        std::string out;
        // The order matters: the walk writes full pieces, flush writes the rest, and commit runs
        // only if all of that succeeded.
        ok = writeDocument(out, flush) && flush(out) && file.commit();
    }
    if (!ok) {
        // The file and the system's reason: "couldn't write out.xml: No space left on device".
        const QByteArray what = QByteArray(path) + ": " + std::strerror(file.error() ? file.error() : EIO);
        setError("couldn't write %s", what.constData());
        return false;
    }
    return true;
}

// Success means that stdio accepted the bytes. Some may still be in its buffer, so the caller has
// to check for errors when flushing or closing the file.
bool XMLDocument::save(FILE *file, unsigned indentWidth)
{
    m_indentWidth = indentWidth;
    const Flush flush = [file](std::string &out) {
        const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
        out.clear();
        return written;
    };
    std::string out;
    return writeDocument(out, flush) && flush(out);
}

// Indents by the width set in the latest call that took one, and reports no result.
void XMLDocument::save(FILE *file, const XMLNode *node, unsigned depth)
{
    if (!node)
        return;
    std::string out;
    writeNode(out, node, depth, false);
    std::fwrite(out.data(), 1, out.size(), file);
}

void XMLDocument::saveString(FILE *file, const char *text)
{
    std::string out;
    xmlEscapeBytes(out, text);
    std::fwrite(out.data(), 1, out.size(), file);
}

// Reads the name after "<!DOCTYPE " from the first 1024 bytes, without parsing. Returns null if
// the file cannot be opened or no such declaration comes first. The result lies in a static buffer
// that the next call overwrites, so copy it if it is needed longer, and do not call this from two
// threads at once.
const char *XMLDocument::xmlDocumentType(const char *path)
{
    static char buffer[1025];
    ConsultedFiles::note(path, nullptr);
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    const std::size_t n = std::fread(buffer, 1, 1024, file);
    std::fclose(file);
    buffer[n] = '\0';
    const char *end = buffer + n;
    char *p = buffer;
    for (;;) {
        p = static_cast<char *>(std::memchr(p, '<', end - p));
        if (!p)
            return nullptr;
        // Steps over the XML declaration and other processing instructions. The next "<" of
        // another kind must start the DOCTYPE, so a comment in front of it gives null.
        if (p + 1 < end && p[1] == '?') {
            ++p;
            continue;
        }
        break;
    }
    if (end - (p + 1) < 9 || std::memcmp(p + 1, "!DOCTYPE ", 9) != 0)
        return nullptr;
    // Skips "<" and the nine characters just compared.
    p += 10;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    char *name = p;
    while (p < end
           && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')
               || *p == '_'))
        ++p;
    // A name that reaches the end of the bytes read may be cut short, so it is not returned.
    if (p >= end)
        return nullptr;
    *p = '\0';
    return name;
}

// Copies node and its subtree, not its siblings, and appends the copy to parent if there is one.
// Tag names, attribute names and values are passed on as pointers, so the copy shares these
// characters with the source and must not outlive them.
XMLNode *XMLDocument::cloneNode(const XMLNode *node, XMLNode *parent)
{
    auto copyOne = [this](const XMLNode *n) -> XMLNode * {
        switch (n->kind()) {
        case XMLNode::ElementNode: {
            const auto *element = static_cast<const XMLElement *>(n);
            XMLElement *e = mkXMLElement(element->tagName());
            for (const XMLAttribute &a : element->getAttributeList())
                e->setAttribute(a.name, a.value);
            return e;
        }
        case XMLNode::DataNode:
            return new XMLData(static_cast<const XMLData *>(n)->data());
        case XMLNode::CommentNode:
            return new XMLComment(static_cast<const XMLComment *>(n)->comment());
        case XMLNode::CDATASectionNode:
            return new XMLCDATASection(static_cast<const XMLCDATASection *>(n)->CDATASection());
        }
        return nullptr;
    };
    if (!node)
        return nullptr;
    XMLNode *copy = copyOne(node);
    if (parent)
        parent->appendChild(copy);

    // Copies the subtree with its own stack (no recursion) and links each new child directly
    // behind the previous one rather than through appendChild, which walks the list.
    struct Pending
    {
        const XMLNode *next; // the next source child to copy
        XMLNode *copy;
        XMLNode *lastChild;
    };
    std::vector<Pending> stack{{node->firstChild(), copy, nullptr}};
    while (!stack.empty()) {
        Pending &top = stack.back();
        const XMLNode *source = top.next;
        // All children of this level are copied; go on with the level above.
        if (!source) {
            stack.pop_back();
            continue;
        }
        // Moved on before push_back below, which may relocate the stack and leave top dangling.
        top.next = source->nextSibling();
        XMLNode *c = copyOne(source);
        c->setParent(top.copy);
        if (top.lastChild)
            top.lastChild->setNextSibling(c);
        else
            top.copy->appendChild(c);
        top.lastChild = c;
        if (source->firstChild())
            stack.push_back(Pending{source->firstChild(), c, nullptr});
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------

bool QXMLDocument::load(const QString &path)
{
    // The encoded name is a temporary that lives until the call returns; that is enough, as the
    // path is copied into m_errorFile for later messages.
    return XMLDocument::load(QFile::encodeName(path).constData());
}

bool QXMLDocument::save(const QString &path, unsigned indentWidth)
{
    return XMLDocument::save(QFile::encodeName(path).constData(), indentWidth);
}
