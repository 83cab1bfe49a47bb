/*
 * Loads XML memory maps into trees of typed elements, resolves their addresses and sizes, writes
 * them back and caches them by path. A load parses the main file, swaps in the roots of imported
 * files, checks the nesting depth and only then resolves addresses, because imported content needs
 * both later steps. Import links tie an imported root to the element it replaced, which lets
 * saving put the original elements back for the time of the write. File times recorded on the
 * roots decide whether a cached map may be handed out again. Subtree walks use explicit stacks
 * rather than recursion.
 */
#include "project/MemoryMap.h"

#include "expr/NumberText.h"
#include "expr/SimpleExpressionParser.h"
#include "foundation/ConsultedFiles.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

#include <sys/stat.h>

namespace {

// Gives null for a null node, for text and other non-element nodes, and for elements of another
// class, so callers can pass whatever a sibling chain or the document root holds.
MemoryMapElement *asMapElement(XMLNode *node)
{
    return node && node->isElement() ? dynamic_cast<MemoryMapElement *>(node) : nullptr;
}

QString expandMacros(const QString &text)
{
    return macroTable().replaceMacros(MacroSystem::MacroMap(), text, true, true);
}

// The last-modified time of a file in nanoseconds since the epoch; noFileTime when it does not
// exist. Read with stat: the staleness test runs for every cached request, and a local-time
// QDateTime would consult the time zone files on each comparison.
qint64 modificationTime(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return MemoryMapElement::noFileTime;
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The sentinel never equals anything, itself included: a root without a recorded time or a file
// that has vanished must count as changed, not as two matching absences.
bool sameTime(qint64 a, qint64 b)
{
    return a != MemoryMapElement::noFileTime && a == b;
}

// Pre-order walk of an element subtree without recursion. visit returns false to skip the
// element's children.
template<typename Visit>
void walkPreOrder(const MemoryMapElement *element, Visit visit)
{
    if (!element)
        return;
    std::vector<const MemoryMapElement *> stack{element};
    std::vector<const MemoryMapElement *> children;
    while (!stack.empty()) {
        const MemoryMapElement *e = stack.back();
        stack.pop_back();
        if (!visit(e))
            continue;
        children.clear();
        for (const MemoryMapElement *c = e->firstChildMemoryMapElement(); c;
             c = c->nextSiblingMemoryMapElement())
            children.push_back(c);
        // Pushed in reverse so that the first child ends on top: children A, B, C go in as C, B, A
        // and A is popped next, with its whole subtree handled before B.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Elements

MemoryMapElement::ElementType MemoryMapElement::typeOfTag(const char *tagName)
{
    static const struct
    {
        const char *tag;
        ElementType type;
    } tags[] = {
        {"MemorySegment", MemorySegment}, {"Register", Register},
        {"ProgramSection", ProgramSection}, {"Root", Root},
        {"RegisterGroup", RegisterGroup}, {"BitField", BitField},
        {"Enum", Enum}, {"Processor", Processor}, {"Vector", Vector},
    };
    if (tagName)
        for (const auto &t : tags)
            if (std::strcmp(t.tag, tagName) == 0)
                return t.type;
    return Other;
}

// A null tag name is allowed and yields an untagged element of type Other. The file time stays
// unset here; load1 stamps it on the root of each file it reads.
MemoryMapElement::MemoryMapElement(const char *tagName, bool readOnly)
    : XMLElement(tagName ? XMLNode::mkString(tagName) : nullptr),
      m_elementType(typeOfTag(tagName)),
      m_fileTimeNs(noFileTime),
      m_readOnly(readOnly)
{
}

// Tag and attribute strings are duplicated into the current pool instead of shared, so the copy
// does not depend on the pool of the map it was taken from. An attribute without a value stays
// without one.
MemoryMapElement::MemoryMapElement(const MemoryMapElement &other)
    : XMLElement(other.tagName() ? XMLNode::mkString(other.tagName()) : nullptr),
      m_elementType(other.m_elementType),
      m_resolvedAddress(other.m_resolvedAddress),
      m_resolvedSize(other.m_resolvedSize),
      m_fileTimeNs(noFileTime),
      m_readOnly(false)
{
    for (const XMLAttribute &a : other.getAttributeList())
        setAttribute(XMLNode::mkString(a.name), a.value ? XMLNode::mkString(a.value) : nullptr);
}

// The old result is cleared first, so resolving again after "start" was emptied gives 0. With base
// 0x40000000, "+0x10" gives 0x40000010 while "0x10" stays 0x10. The parsed value is cut to its low
// 32 bits before base is added.
void MemoryMapElement::updateAddress(uint32_t base)
{
    m_resolvedAddress = 0;
    const char *start = addressAsString();
    if (!start || !*start)
        return;
    bool ok = false;
    const uint64_t value = SimpleExpressionParser::instance()->getUInteger(start, ok);
    m_resolvedAddress = ok ? uint32_t(value) : 0;
    if (start[0] == '+')
        m_resolvedAddress += base;
}

void MemoryMapElement::clearLinks()
{
    setParent(nullptr);
    setNextSibling(nullptr);
    // The first-child link has no public setter; a node without children has none to clear.
    while (XMLNode *child = firstChild())
        removeChild(child);
}

// The order is reversed on purpose of the sign: 0x2000 compared with 0x1000 gives -1, so sorting
// by this result puts the highest address first.
int MemoryMapElement::cmp(const MemoryMapElement &other) const
{
    if (m_resolvedAddress > other.m_resolvedAddress)
        return -1;
    return m_resolvedAddress == other.m_resolvedAddress ? 0 : 1;
}

// Precision drops to milliseconds: 1234567890 ns comes back as 1234 ms, and setFileTime would
// store that as 1234000000 ns. A time passed through both therefore need not equal the file's own
// in upToDate, which compares nanoseconds; loading and storing use the raw setter.
QDateTime MemoryMapElement::fileTime() const
{
    return m_fileTimeNs == noFileTime ? QDateTime()
                                      : QDateTime::fromMSecsSinceEpoch(m_fileTimeNs / 1000000, Qt::UTC);
}

void MemoryMapElement::setFileTime(const QDateTime &time)
{
    m_fileTimeNs = time.isValid() ? time.toMSecsSinceEpoch() * 1000000 : noFileTime;
}

bool MemoryMapElement::nonEmpty(const char *attributeName) const
{
    const char *value = attribute(attributeName);
    return value && *value;
}

// An absent attribute gives 0, which callers can tell from a written 0 only through hasAlignment.
uint64_t MemoryMapElement::alignment() const
{
    const char *text = alignmentAsString();
    return text ? fromStringTouint64(text) : 0;
}

bool MemoryMapElement::load() const
{
    const char *value = loadAsString();
    return value && std::strcmp(value, "Yes") == 0;
}

bool MemoryMapElement::isReadOnly() const
{
    const char *value = accessType();
    return value && std::strcmp(value, "ReadOnly") == 0;
}

bool MemoryMapElement::isWriteOnly() const
{
    const char *value = accessType();
    return value && std::strcmp(value, "WriteOnly") == 0;
}

bool MemoryMapElement::isNone() const
{
    const char *value = accessType();
    return value && std::strcmp(value, "None") == 0;
}

MemoryMapElement *MemoryMapElement::firstChildMemoryMapElement() const
{
    for (XMLNode *c = firstChild(); c; c = c->nextSibling())
        if (MemoryMapElement *e = asMapElement(c))
            return e;
    return nullptr;
}

MemoryMapElement *MemoryMapElement::nextSiblingMemoryMapElement() const
{
    for (XMLNode *c = nextSibling(); c; c = c->nextSibling())
        if (MemoryMapElement *e = asMapElement(c))
            return e;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The document

MemoryMap::MemoryMap()
{
    // Each file read is refused beyond the limit as it is parsed; finishLoad checks the whole.
    setMaxDepth(maxDepth);
}

MemoryMap::~MemoryMap() = default;

// The override through which the document creates its elements. It makes them all MemoryMapElement
// objects, which the cast in createElement relies on, and gives them the read-only state of the
// file being read at that moment.
XMLElement *MemoryMap::mkXMLElement(const char *tagName)
{
    Pool::CurrentScope current(this);
    return new MemoryMapElement(tagName, m_loadingReadOnly);
}

// Counting the failure makes complete() false, while the text is kept for loadForGenerating to
// show. The load itself carries on.
void MemoryMap::importFailed(const QString &message)
{
    ++m_problems;
    m_importFailures.append(message);
}

void MemoryMap::warning(const QString &message)
{
    ++m_problems;
    qWarning("%s", qUtf8Printable(message));
}

MemoryMapElement *MemoryMap::createElement(const char *tagName)
{
    return static_cast<MemoryMapElement *>(mkXMLElement(tagName));
}

void MemoryMap::setAttribute(MemoryMapElement *element, const char *name, const QByteArray &value)
{
    Pool::CurrentScope current(this);
    element->setAttribute(XMLNode::mkString(name),
                          XMLNode::mkString(value.constData(), std::size_t(value.size())));
}

// With m_path empty, as during the reading of the main file, a relative name stays relative and so
// refers to the working directory. With m_path at /proj/maps/board.xml, "cpu.xml" becomes
// /proj/maps/cpu.xml. Macros are expanded first because they may turn a relative name into an
// absolute one.
QString MemoryMap::resolvePath(const QString &name) const
{
    QString path = expandMacros(name);
    if (QFileInfo(path).isRelative() && !m_path.isEmpty())
        path = QFileInfo(m_path).absoluteDir().filePath(path);
    return path;
}

QString MemoryMap::resolveSVDPath(const QString &name) const
{
    const QString path = expandMacros(name);
    if (QFileInfo(path).isRelative() && !m_path.isEmpty()) {
        const QString beside = QFileInfo(m_path).absoluteDir().filePath(path);
        // Noted before the existence test, so the candidate is passed on even when it is missing
        // and the plain path is returned instead.
        ConsultedFiles::note(beside);
        if (QFileInfo::exists(beside))
            return beside;
    }
    return path;
}

// The returned root is attached to nothing; the caller must make it the document root or put it
// into the tree. Parsing goes through this same document object, which is why the current root and
// read-only flag are saved first and put back on success and failure alike.
MemoryMapElement *MemoryMap::load1(const QString &fileName)
{
    const QString path = resolvePath(fileName);
    XMLNode *savedRoot = root();
    const bool savedReadOnly = m_loadingReadOnly;
    const QFileInfo info(path);
    // Has to be set before parsing, since mkXMLElement copies it into each element. A missing file
    // does not count as read-only.
    m_loadingReadOnly = info.exists() && !info.isWritable();

    const bool ok = m_preprocess ? XMLPP2::load(path, m_macros, true)
                                 : XMLDocument::load(QFile::encodeName(path).constData());
    MemoryMapElement *r = nullptr;
    if (ok) {
        // Taken before the saved root is restored below, after which the document no longer leads
        // to the newly read tree.
        r = asMapElement(rootElement());
        if (r)
            r->setFileTimeNs(modificationTime(path));
        else
            setError("%s", "no root element");
    }
    setRoot(savedRoot);
    m_loadingReadOnly = savedReadOnly;
    return r;
}

bool MemoryMap::load(const QString &fileName, const QString &macros, bool preprocess)
{
    m_preprocess = preprocess;
    m_macros = macros;
    // Maps may hold <ifex> and expression defines.
    if (preprocess)
        SimpleExpressionParser::install();
    // The main file's own name is taken as given (against the working directory).
    m_path.clear();
    // Results of an earlier load on this object are dropped, so that complete() and the failure
    // texts speak of this load only.
    m_importedFiles.clear();
    m_svdElementsMade = 0;
    m_problems = 0;
    m_importFailures.clear();
    m_loadFailure.clear();
    MemoryMapElement *r = load1(fileName);
    setRoot(r);
    if (!r) {
        describeFailure(fileName, true);
        return false;
    }
    m_documentType = docType() ? QString::fromUtf8(docType()) : QString();
    m_fileName = fileName;
    // Set after the main file is read but before finishLoad, because the imports handled there are
    // resolved against this file's directory.
    m_path = QFileInfo(resolvePath(fileName)).absoluteFilePath();
    if (!finishLoad()) {
        describeFailure(fileName, false);
        return false;
    }
    return true;
}

void MemoryMap::describeFailure(const QString &fileName, bool reading)
{
    const QString path = QFileInfo(resolvePath(fileName)).absoluteFilePath();
    QString what = QString::fromLocal8Bit(errorText());
    int line = errorLine();
    int column = errorColumn();
    // The lenient reading says little of a document that does not parse (a document cut short
    // is "no root element"): the strict one names what is wrong and where.
    bool located = line > 0 || column > 0;
    // A text starting with "couldn't" is treated as a failure that has no position in the file, so
    // a second parse is not tried for it. The strict reading uses a separate document and leaves
    // this one untouched; if it succeeds, the first error text is kept.
    if (reading && !what.startsWith(QLatin1String("couldn't"))) {
        XMLDocument strict;
        strict.setStrict(true);
        if (!strict.load(QFile::encodeName(path).constData())) {
            what = QString::fromLocal8Bit(strict.errorText());
            line = strict.errorLine();
            column = strict.errorColumn();
            located = !what.startsWith(QLatin1String("couldn't"));
        }
    }
    // The readers count lines from 0.
    m_loadFailure = located ? (column > 0 ? QStringLiteral("%1:%2:%3: %4").arg(path).arg(line + 1).arg(column).arg(what)
                                          : QStringLiteral("%1:%2: %3").arg(path).arg(line + 1).arg(what))
                            : QStringLiteral("%1: %2").arg(path, what);
}

QString MemoryMap::loadForGenerating(const QString &fileName, const QString &macros, const QString &program)
{
    if (!load(fileName, macros, true))
        return QStringLiteral("load error %1\n").arg(m_loadFailure);
    if (complete())
        return QString();
    QString lines;
    // Only import failures are listed, since warning() has already sent its messages to the Qt
    // channel. After a warning alone the result is just the closing line, which is still non-empty
    // and so still refuses the map.
    for (const QString &failure : std::as_const(m_importFailures))
        lines += failure + QLatin1Char('\n');
    return lines + QStringLiteral("%1: %2 did not load completely; nothing written\n").arg(program, fileName);
}

bool MemoryMap::loadFromString(const char *text)
{
    if (!XMLDocument::loadFromString(text) || !getRoot()) {
        setRoot(nullptr);
        return false;
    }
    m_fileName.clear();
    // An empty path makes relative imports resolve against the working directory, and makes
    // upToDate return false for a map built from text.
    m_path.clear();
    m_importedFiles.clear();
    m_svdElementsMade = 0;
    m_problems = 0;
    m_importFailures.clear();
    m_documentType = docType() ? QString::fromUtf8(docType()) : QString();
    return finishLoad();
}

// Expects a non-null root, which both callers check. The depth test comes before address
// resolution so that a refused map is not processed further.
bool MemoryMap::finishLoad()
{
    processImports();
    // Includes and imports put whole files below elements: the depth of the result is known
    // only now.
    struct Level
    {
        const XMLNode *node;
        int depth;
    };
    // The root counts as level 1, so a chain of 256 nested elements passes and the 257th is
    // refused. Only elements are pushed, which makes the cast to XMLElement below valid.
    std::vector<Level> stack{{getRoot(), 1}};
    while (!stack.empty()) {
        const Level level = stack.back();
        stack.pop_back();
        if (level.depth > maxDepth) {
            // Named, as the line may be one of an included file.
            const auto *element = static_cast<const XMLElement *>(level.node);
            const char *name = element->attribute("name");
            char text[256];
            // Tag and name are cut to 64 bytes each, which keeps the longest message below the
            // 256-byte buffer.
            std::snprintf(text, sizeof text, "the map nests its elements deeper than %d levels (<%.64s name=\"%.64s\">)",
                          maxDepth, element->tagName() ? element->tagName() : "", name ? name : "");
            // Passed as an argument rather than as the format, because the tag and name come from
            // the file and may contain percent signs.
            setError("%s", text);
            setErrorLine(level.node->line());
            setRoot(nullptr);
            return false;
        }
        for (const XMLNode *c = level.node->firstChild(); c; c = c->nextSibling())
            if (c->isElement())
                stack.push_back({c, level.depth + 1});
    }
    fixupAddresses(getRoot(), 0);
    return true;
}

// Handles direct children of the main root only. An imported root takes the place of its Import
// element as a whole, so a Root can sit below the Root and walks have to descend through it.
void MemoryMap::processImports()
{
    MemoryMapElement *rootElement = getRoot();
    if (!rootElement)
        return;
    Pool::CurrentScope current(this);
    // The main file's declaration is what store writes, whatever the imported files declare.
    const char *const mainDocType = docType();
    const char *const mainVersion = version();
    const char *const mainEncoding = encoding();
    for (XMLNode *node = rootElement->firstChild(); node;) {
        // Fetched before the node is replaced or removed, as its sibling link no longer leads
        // through this list afterwards. It also means the loop steps past a freshly inserted root
        // without looking inside it.
        XMLNode *const next = node->nextSibling();
        MemoryMapElement *q = asMapElement(node);
        if (q && std::strcmp(q->tagName(), "Import") == 0) {
            const char *name = q->attribute("filename");
            const QString file = QString::fromUtf8(name ? name : "");
            // When reading fails the Import element simply stays in the tree without a link, so a
            // later store writes it out unchanged.
            if (MemoryMapElement *r = load1(file)) {
                rootElement->replaceChild(q, r);
                // The link points from the imported root back to its Import element, which is now
                // outside the tree; store needs it to write the import instead of the content.
                r->setImportLink(q);
                m_importedFiles.insert(r, QFileInfo(resolvePath(file)).absoluteFilePath());
            } else {
                importFailed(QStringLiteral("import of %1 failed: %2").arg(file, QString::fromUtf8(errorText())));
            }
            // Reading another file into this document can change all three values, so they are put
            // back after a failed import as well.
            setDocType(mainDocType);
            setVersion(mainVersion);
            setEncoding(mainEncoding);
        } else if (q && std::strcmp(q->tagName(), "ImportSVD") == 0) {
            // Removed before the import is tried, so it is gone whether or not that succeeds. The
            // register groups are appended at the end of the root and carry no import link, so
            // store writes them as ordinary content.
            rootElement->removeChild(q);
            const char *name = q->attribute("filename");
            if (!loadSVD(resolveSVDPath(QString::fromUtf8(name ? name : "")), nullptr, rootElement, 0))
                importFailed(QStringLiteral("import of SVD file failed: %1").arg(m_svdError));
        }
        node = next;
    }
}

// Each stack entry carries the base its element inherits. Segments, program sections and register
// groups resolve against it and hand their own address down; other types pass the inherited base
// on unchanged. With a group at 0x40010000, a register at "+0x04" resolves to 0x40010004.
void MemoryMap::fixupAddresses(MemoryMapElement *element, uint32_t base)
{
    if (!element)
        return;
    SimpleExpressionParser *parser = SimpleExpressionParser::instance();
    struct Pending
    {
        MemoryMapElement *element;
        uint32_t base;
    };
    std::vector<Pending> stack{{element, base}};
    std::vector<Pending> children;
    while (!stack.empty()) {
        // The entry is copied out, so popping it is harmless and changing b affects only the
        // children pushed below.
        auto [e, b] = stack.back();
        stack.pop_back();
        const MemoryMapElement::ElementType type = e->elementType();
        const bool grouping = type == MemoryMapElement::MemorySegment
            || type == MemoryMapElement::ProgramSection || type == MemoryMapElement::RegisterGroup;
        const bool item = type == MemoryMapElement::Register || type == MemoryMapElement::BitField
            || type == MemoryMapElement::Enum;
        if (e->hasAttribute("start")) {
            if (grouping) {
                e->updateAddress(b);
                b = e->address();
            } else if (type == MemoryMapElement::Register) {
                e->updateAddress(b);
            } else if (item) {
                // Bit fields and enums do not take part in the address chain: base 0 makes "+3"
                // resolve to 3 even inside a register at 0x40010004.
                e->updateAddress(0);
            }
        }
        if (const char *size = e->sizeAsString()) {
            if (grouping) {
                bool ok = false;
                // Sizes of grouping elements may be expressions, and one that does not evaluate
                // leaves the previous size in place. Registers, bit fields and enums take a plain
                // integer literal instead.
                const uint64_t value = parser->getUInteger(size, ok);
                if (ok)
                    e->updateSize(uint32_t(value));
            } else if (item) {
                e->updateSize(uint32_t(fromStringTouint64(size)));
            }
        }
        children.clear();
        for (MemoryMapElement *c = e->firstChildMemoryMapElement(); c; c = c->nextSiblingMemoryMapElement())
            children.push_back({c, b});
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

// Swaps each imported root for its Import element, saves, then swaps back. In between, the tree in
// memory is the one on disk, so nothing may leave the function before the second loop has run.
bool MemoryMap::store(const QString &fileName)
{
    m_fileName = fileName;
    MemoryMapElement *rootElement = getRoot();
    if (rootElement) {
        for (XMLNode *node = rootElement->firstChild(); node;) {
            XMLNode *const next = node->nextSibling();
            MemoryMapElement *s = asMapElement(node);
            if (s && s->importLink()) {
                MemoryMapElement *q = s->importLink();
                rootElement->replaceChild(s, q);
                // Links the Import element to the content it stands in for, which is how the
                // second loop finds its way back.
                q->setImportLink(s);
            }
            node = next;
        }
    }
    const QString path = expandMacros(fileName);
    const bool written = QXMLDocument::save(path, 2);
    if (rootElement) {
        if (written) {
            // Recording the new time keeps upToDate true after the map's own write. Moving m_path
            // makes later relative names resolve against the directory just written to.
            rootElement->setFileTimeNs(modificationTime(path));
            m_path = QFileInfo(path).absoluteFilePath();
        }
        // Runs after a failed write too; otherwise the map would be left holding bare Import
        // elements.
        for (XMLNode *node = rootElement->firstChild(); node;) {
            XMLNode *const next = node->nextSibling();
            MemoryMapElement *q = asMapElement(node);
            if (q && q->importLink() && std::strcmp(q->tagName(), "Import") == 0) {
                MemoryMapElement *s = q->importLink();
                rootElement->replaceChild(q, s);
                s->setImportLink(q);
            }
            node = next;
        }
    }
    return written;
}

bool MemoryMap::upToDate() const
{
    const MemoryMapElement *rootElement = getRoot();
    if (!rootElement || m_path.isEmpty())
        return false;
    if (!sameTime(rootElement->fileTimeNs(), modificationTime(m_path)))
        return false;
    for (const XMLNode *node = rootElement->firstChild(); node; node = node->nextSibling()) {
        const MemoryMapElement *q = asMapElement(const_cast<XMLNode *>(node));
        if (!q || !q->importLink())
            continue;
        // The path recorded at import time is preferred because store may have moved m_path, and
        // the same relative name would then resolve to a different file.
        QString file = m_importedFiles.value(q);
        if (file.isEmpty()) {
            const char *name = q->importLink()->attribute("filename");
            file = resolvePath(QString::fromUtf8(name ? name : ""));
        }
        // A deleted import gives noFileTime here and so counts as changed.
        if (!sameTime(q->fileTimeNs(), modificationTime(file)))
            return false;
    }
    return true;
}

MemoryMapElement *MemoryMap::getRoot() const
{
    return asMapElement(root());
}

bool MemoryMap::isReadOnly() const
{
    return isReadOnly(getRoot());
}

// Each copied child is attached to its copied parent at once and in document order, so the order
// in which the stack is emptied does not affect the result. Only element children are copied; text
// and comments are left out.
MemoryMapElement *MemoryMap::clone(const MemoryMapElement *element)
{
    if (!element)
        return nullptr;
    Pool::CurrentScope current(this);
    auto *copy = new MemoryMapElement(*element);
    struct Pending
    {
        const MemoryMapElement *source;
        MemoryMapElement *copy;
    };
    std::vector<Pending> stack{{element, copy}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        for (const MemoryMapElement *c = p.source->firstChildMemoryMapElement(); c;
             c = c->nextSiblingMemoryMapElement()) {
            auto *childCopy = new MemoryMapElement(*c);
            p.copy->appendChild(childCopy);
            stack.push_back({c, childCopy});
        }
    }
    return copy;
}

const MemoryMapElement *MemoryMap::getNamedElementOfType(const MemoryMapElement *element,
                                                         const char *name,
                                                         MemoryMapElement::ElementType type)
{
    const MemoryMapElement *found = nullptr;
    walkPreOrder(element, [&](const MemoryMapElement *e) {
        // The walk cannot be stopped from inside, so once a match is found every remaining entry
        // is declined and the stack drains without descending. With duplicate names the first in
        // pre-order wins, and a null name matches nothing.
        if (found)
            return false;
        if (e->elementType() == type) {
            const char *n = e->name();
            if (n && name && std::strcmp(n, name) == 0) {
                found = e;
                return false;
            }
        }
        return true;
    });
    return found;
}

const MemoryMapElement *MemoryMap::getSegment(const char *name) const
{
    return getNamedElementOfType(getRoot(), name, MemoryMapElement::MemorySegment);
}

void MemoryMap::getElements(const MemoryMapElement *element, MemoryMapElementList &list)
{
    walkPreOrder(element, [&](const MemoryMapElement *e) {
        list.append(e);
        return true;
    });
}

MemoryMapElementList MemoryMap::getAllElements() const
{
    MemoryMapElementList list;
    getElements(getRoot(), list);
    return list;
}

void MemoryMap::getElementsOfType(const MemoryMapElement *element,
                                  MemoryMapElement::ElementType type, bool prepend,
                                  MemoryMapElementList &list)
{
    walkPreOrder(element, [&](const MemoryMapElement *e) {
        if (e->elementType() != type)
            return true;
        if (prepend)
            list.prepend(e);
        else
            list.append(e);
        // Returning false keeps a match's subtree out of the search, so a segment nested in
        // another segment is not listed. With prepend, matches A, B, C come out as C, B, A.
        return false;
    });
}

MemoryMapElementList MemoryMap::getSegments(bool prepend) const
{
    MemoryMapElementList list;
    getElementsOfType(getRoot(), MemoryMapElement::MemorySegment, prepend, list);
    return list;
}

MemoryMapElementList MemoryMap::getSections(const MemoryMapElement *element, bool inOrder)
{
    MemoryMapElementList list;
    // The flag is inverted: inOrder true appends and keeps document order, false yields the
    // reverse. If element is itself a program section, it is the only result.
    getElementsOfType(element, MemoryMapElement::ProgramSection, !inOrder, list);
    return list;
}

// ---------------------------------------------------------------------------------------------
// The cache

namespace {

// The macros are stored because they can change what the same file expands to. There is one entry
// per path, so asking with other macros replaces the earlier map.
struct CacheEntry
{
    std::shared_ptr<MemoryMap> map;
    QString macros;
};

// Never destroyed: maps still held by callers at exit must not outlive the cache's statics.
QHash<QString, CacheEntry> &openFiles()
{
    static auto *files = new QHash<QString, CacheEntry>;
    return *files;
}

} // namespace

std::shared_ptr<MemoryMap> MemoryMapOpenFiles::getMemoryMapFile(const QString &fileName, const QString &macros,
                                                                bool preprocess, QString *failure)
{
    // The converted path serves as key and as the name to load, so both always refer to the same
    // spelling.
    const QString key = Path(fileName).osPathQString();
    auto &files = openFiles();
    const auto it = files.find(key);
    if (it != files.end()) {
        if (it->macros == macros && it->map->upToDate())
            return it->map;
        // Erased before the reload, so a load that fails leaves no stale entry behind for the next
        // request. Only the cache's reference goes; the iterator must not be used after this.
        files.erase(it);
    }
    auto map = std::make_shared<MemoryMap>();
    if (!map->load(key, macros, preprocess)) {
        if (failure)
            *failure = map->loadFailure();
        return nullptr;
    }
    files.insert(key, CacheEntry{map, macros});
    return map;
}

void MemoryMapOpenFiles::clear()
{
    openFiles().clear();
}

int MemoryMapOpenFiles::count()
{
    return int(openFiles().size());
}
