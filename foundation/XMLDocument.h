// The system's own XML document model: a byte-oriented tree whose nodes and strings live in the
// document's pool. Strings handed to the setters are referenced, never copied: pass pool storage
// (XMLNode::mkString) or storage that outlives the document.
#pragma once

#include "foundation/Pool.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class XMLElement;
class XMLAttributeIndex;
class XMLData;
class XMLComment;
class XMLCDATASection;

class XMLNode : public PoolObject
{
public:
    enum Kind { ElementNode, DataNode, CommentNode, CDATASectionNode };

    virtual ~XMLNode();

    // Makes child the last child. child's own nextSibling is kept, so a chain is appended whole.
    virtual void appendChild(XMLNode *child);
    // Makes child the first child; its nextSibling becomes the old first child.
    virtual void prependChild(XMLNode *child);
    // Unlinks child from the children (if it is one); child keeps its parent and nextSibling.
    // Takes constant time when the node before child is known (every linking operation of the
    // model, setNextSibling included, records it); otherwise it searches the children.
    virtual void removeChild(XMLNode *child);
    // Puts replacement in old's place (old must be a child); old keeps its own links. Finds
    // old the way removeChild finds its child.
    virtual void replaceChild(XMLNode *old, XMLNode *replacement);
    // Inserts the sibling chain starting at chain right after the child after (or as the
    // children when there are none); every node of the chain gets this node as parent.
    virtual void reparentChildrenAfter(XMLNode *after, XMLNode *chain);

    // A zero-terminated copy of length bytes of text in the current pool.
    static char *mkString(const char *text, std::size_t length);
    static char *mkString(const char *text);

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == ElementNode; }
    bool isData() const { return m_kind == DataNode; }
    bool isComment() const { return m_kind == CommentNode; }
    bool isCDATASection() const { return m_kind == CDATASectionNode; }
    XMLElement *toElement();
    const XMLElement *toElement() const;

    XMLNode *parent() const { return m_parent; }
    XMLNode *nextSibling() const { return m_nextSibling; }
    XMLNode *firstChild() const { return m_firstChild; }
    void setParent(XMLNode *parent) { m_parent = parent; }
    void setNextSibling(XMLNode *next)
    {
        m_nextSibling = next;
        if (next)
            next->m_previousSibling = this;
    }

    // Line of the node's first character, counted from 0; set by the parser only.
    int line() const { return m_line; }
    void setLine(int line) { m_line = line; }

    // The first child element (skipping text, comments, CDATA), or null; with a tag name, the
    // first child element of that name.
    XMLElement *firstChildElement(const char *tagName = nullptr) const;
    // The next sibling element (of that name when given), or null.
    XMLElement *nextSiblingElement(const char *tagName = nullptr) const;

protected:
    explicit XMLNode(Kind kind) : m_kind(kind) {}

private:
    friend class XMLParser;

    // Whether child is a child; before is the child ahead of it (null for the first).
    bool findChild(XMLNode *child, XMLNode *&before) const;

    XMLNode *m_parent = nullptr;
    XMLNode *m_nextSibling = nullptr;
    // The node last linked before this one; removeChild trusts it only after checking it.
    XMLNode *m_previousSibling = nullptr;
    XMLNode *m_firstChild = nullptr;
    int m_line = 0;
    Kind m_kind;
};

// One attribute of an element: name and value pointers (the value may be null).
struct XMLAttribute : public PoolObject
{
    const char *name;
    const char *value;
    XMLAttribute *next;
};

// The attributes of an element in insertion order; entries live in the pool that was current
// when they were added. An element with many attributes also keeps an index of them by name
// (in the pool too), so that adding each of them does not search all the others.
class XMLAttributeList
{
public:
    class const_iterator
    {
    public:
        using value_type = XMLAttribute;
        using difference_type = std::ptrdiff_t;
        using reference = const XMLAttribute &;
        using pointer = const XMLAttribute *;
        using iterator_category = std::forward_iterator_tag;

        const_iterator() = default;
        explicit const_iterator(const XMLAttribute *a) : m_a(a) {}
        reference operator*() const { return *m_a; }
        pointer operator->() const { return m_a; }
        const_iterator &operator++() { m_a = m_a->next; return *this; }
        const_iterator operator++(int) { auto old = *this; m_a = m_a->next; return old; }
        bool operator==(const const_iterator &o) const { return m_a == o.m_a; }
        bool operator!=(const const_iterator &o) const { return m_a != o.m_a; }

    private:
        const XMLAttribute *m_a = nullptr;
    };

    const_iterator begin() const { return const_iterator(m_first); }
    const_iterator end() const { return const_iterator(); }
    bool isEmpty() const { return !m_first; }
    int size() const { return int(m_count); }
    const XMLAttribute *first() const { return m_first; }

private:
    friend class XMLElement;
    XMLAttribute *m_first = nullptr;
    XMLAttribute *m_last = nullptr;
    uint32_t m_count = 0;
    XMLAttributeIndex *m_index = nullptr; // made once the list grows past a few dozen
};

class XMLElement : public XMLNode
{
public:
    explicit XMLElement(const char *tagName = nullptr);
    ~XMLElement() override;

    virtual void setTagName(const char *name);
    virtual const char *tagName() const;
    // Replaces the value of the attribute with an equal name (byte comparison), or appends a
    // new attribute.
    virtual void setAttribute(const char *name, const char *value);
    // Removes the first attribute of that name, if any.
    virtual void removeAttribute(const char *name);
    virtual bool hasAttribute(const char *name) const;
    // The value of the first attribute of exactly that name, or null when absent.
    virtual const char *attribute(const char *name) const;
    virtual const XMLAttributeList &getAttributeList() const;

private:
    XMLAttribute *find(const char *name) const;

    const char *m_tag;
    XMLAttributeList m_attributes;
};

class XMLData : public XMLNode
{
public:
    explicit XMLData(const char *text = nullptr) : XMLNode(DataNode), m_text(text) {}
    virtual void setData(const char *text) { m_text = text; }
    virtual const char *data() const { return m_text; }

private:
    const char *m_text;
};

class XMLComment : public XMLNode
{
public:
    explicit XMLComment(const char *text = nullptr) : XMLNode(CommentNode), m_text(text) {}
    virtual void setComment(const char *text) { m_text = text; }
    virtual const char *comment() const { return m_text; }

private:
    const char *m_text;
};

class XMLCDATASection : public XMLNode
{
public:
    explicit XMLCDATASection(const char *text = nullptr) : XMLNode(CDATASectionNode), m_text(text) {}
    virtual void setCDATASection(const char *text) { m_text = text; }
    virtual const char *CDATASection() const { return m_text; }

private:
    const char *m_text;
};

// A document: owns its pool and so every node and string made while it was loading.
// Loads report failure by a false result with errorText() and errorLine(); nothing throws
// except std::bad_alloc on heap exhaustion.
class XMLDocument : public Pool
{
public:
    static constexpr std::size_t ErrorTextSize = 1024;

    // keepText false: the parser builds no text nodes and no comments (data files).
    explicit XMLDocument(bool keepText = false);
    virtual ~XMLDocument();
    XMLDocument(const XMLDocument &) = delete;
    XMLDocument &operator=(const XMLDocument &) = delete;

    // Makes an element in the current pool; subclasses make elements of their own class.
    virtual XMLElement *mkXMLElement(const char *name);

    // Files larger than this are refused before anything is read, unless setMaxFileSize says
    // otherwise: no document the system reads comes near it, and each byte costs several
    // in the pool.
    static constexpr std::size_t defaultMaxFileSize = std::size_t(256) << 20;

    // Reads a file: a file larger than maxFileSize() is refused unread ("the file is larger
    // than the limit of N bytes"), and however lenient the load, text after the root element
    // ("junk after the root element") and a zero byte anywhere ("a zero byte at offset N") are
    // errors, since such a file is damaged (padded after a crash, overwritten). errorMessage()
    // names the file.
    bool load(const char *path);
    // Reads the whole of an open file from its start, with the limits of load(path).
    bool load(FILE *file);
    // Parses the bytes of a file read by the caller (after its own conversion) as load(path)
    // parses them: text after the root is an error and errorMessage() names the file. The
    // caller checks the size against maxFileSize() before it reads.
    bool loadFileBuffer(const char *text, std::size_t length, const char *fileName);
    void setMaxFileSize(std::size_t bytes) { m_maxFileSize = bytes; }
    std::size_t maxFileSize() const { return m_maxFileSize; }
    bool loadFromString(const char *text);
    // Parses length bytes (up to the first zero byte, if any).
    bool loadFromBuffer(const char *text, std::size_t length);

    // Strict loading for documents that are copied: what a lenient load drops silently
    // (elements left open, a second root, text outside the root, bytes that are not UTF-8, an
    // undefined entity) fails the load, and declared entities are expanded.
    void setStrict(bool strict) { m_strict = strict; }
    bool strict() const { return m_strict; }
    // Loads fail on elements nested deeper than this (0: no limit).
    void setMaxDepth(int depth) { m_maxDepth = depth; }
    int maxDepth() const { return m_maxDepth; }

    // Writes the document, streamed to the file; the file is replaced only once it is
    // completely written.
    bool save(const char *path, unsigned indentWidth);
    bool save(FILE *file, unsigned indentWidth);
    void save(FILE *file, const XMLNode *node, unsigned depth);
    // Writes text with the writer's escaping.
    static void saveString(FILE *file, const char *text);
    // The document as the writer's bytes.
    std::string toBytes(unsigned indentWidth);
    std::string toBytes(const XMLNode *node, unsigned depth, unsigned indentWidth);

    // The name in a file's leading <!DOCTYPE name>, or null. Points into a static buffer that
    // the next call overwrites.
    static const char *xmlDocumentType(const char *path);

    // A deep copy of node in the current pool, appended to parent when given. Strings are shared
    // with the source.
    XMLNode *cloneNode(const XMLNode *node, XMLNode *parent);

    XMLNode *root() const { return m_root; }
    XMLElement *rootElement() const;
    void setRoot(XMLNode *root) { m_root = root; }
    bool keepText() const { return m_keepText; }
    unsigned indentWidth() const { return m_indentWidth; }
    const char *docType() const { return m_docType; }
    const char *version() const { return m_version; }
    const char *encoding() const { return m_encoding; }
    void setDocType(const char *name) { m_docType = name; }
    void setVersion(const char *version) { m_version = version; }
    void setEncoding(const char *encoding) { m_encoding = encoding; }
    const char *errorText() const { return m_errorText; }
    int errorLine() const { return m_errorLine; }
    // The 1-based column of a parse error (0 when no position is known).
    int errorColumn() const { return m_errorColumn; }
    // The last failure for a person: "<file>:<line>:<column>: <text>" (1-based) for a parse
    // error of a file read by load(path), "<file>: <text>" when no position is known; without
    // a file (a string parsed) the file part is left out.
    std::string errorMessage() const;

protected:
    void setError(const char *format, const char *argument);
    void setErrorLine(int line) { m_errorLine = line; }

private:
    friend class XMLParser;

    // A flush hands what out holds so far to the writer's file and empties it; false ends the
    // writing. Without one, out collects everything.
    using Flush = std::function<bool(std::string &)>;
    bool writeDocument(std::string &out, const Flush &flush = {});
    bool writeNode(std::string &out, const XMLNode *node, unsigned depth, bool inlineContent,
                   const Flush &flush = {}) const;
    // Strict loading: the first byte of [text, text + length) that is no UTF-8, as an error.
    bool checkUtf8(const char *text, std::size_t length);
    // Marks the error as one at offset of text: errorColumn() from the line's start.
    void setErrorColumn(const char *text, std::size_t offset);

    unsigned m_indentWidth = 0;
    bool m_keepText;
    const char *m_docType = nullptr;
    const char *m_version = nullptr;
    const char *m_encoding = nullptr;
    XMLNode *m_root = nullptr;
    bool m_strict = false;
    int m_maxDepth = 0;
    std::size_t m_maxFileSize = defaultMaxFileSize;
    // Set while a file is read: text after the root is then an error.
    bool m_readingFile = false;
    char m_errorText[ErrorTextSize] = {};
    int m_errorLine = 0;
    int m_errorColumn = 0;
    bool m_errorPositioned = false;
    std::string m_errorFile;
};

// The document with file names given as QString (encoded in the locale's 8-bit encoding).
class QXMLDocument : public XMLDocument
{
public:
    explicit QXMLDocument(bool keepText = false) : XMLDocument(keepText) {}

    using XMLDocument::load;
    using XMLDocument::save;
    bool load(const QString &path);
    bool save(const QString &path, unsigned indentWidth);
};

// Appends text to out with the writer's escaping: & " < > as entity references, control bytes
// as &#xNN;, everything else (UTF-8 included) as it stands.
void xmlEscapeBytes(std::string &out, const char *text);
