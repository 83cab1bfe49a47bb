// Memory maps and section placement files: an XML document whose every element has a type fixed
// by its tag, a resolved 32-bit address and size and a read-only flag; imports of other maps and
// of CMSIS-SVD device files; the cache of loaded maps.
#pragma once

#include "foundation/XMLPP2.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>

class MemoryMapElement : public XMLElement
{
public:
    // Append only: the numbers are part of the readers' contract.
    enum ElementType {
        MemorySegment = 0,
        Register = 1,
        ProgramSection = 2,
        Root = 3,
        RegisterGroup = 4,
        BitField = 5,
        Enum = 6,
        Processor = 7,
        Vector = 8,
        Other = 9,
    };

    // The element type a tag name gives (exact, case-sensitive); Other for any tag not listed.
    static ElementType typeOfTag(const char *tagName);

    // Both constructors allocate their strings in the current pool, which must be the pool of
    // the document the element is made for.
    MemoryMapElement(const char *tagName, bool readOnly);
    // A copy of one element without its children: tag, type, resolved address and size and
    // every attribute; no import link, no file time, not read-only.
    explicit MemoryMapElement(const MemoryMapElement &other);

    ElementType elementType() const { return m_elementType; }

    // Resolves "start": 0 when empty or when it does not evaluate; a value that begins with
    // "+" has base added, modulo 2^32.
    void updateAddress(uint32_t base);
    void updateSize(uint32_t size) { m_resolvedSize = size; }
    // Detaches the node from its tree without touching the tree.
    void clearLinks();

    uint32_t address() const { return m_resolvedAddress; }
    uint32_t size() const { return m_resolvedSize; }
    // -1 when this element's address is greater than other's, 0 when equal, 1 when smaller.
    int cmp(const MemoryMapElement &other) const;

    // The "Import" element an imported root replaced, or (after the map was written) the root
    // an "Import" element stands for; null otherwise.
    MemoryMapElement *importLink() const { return m_importLink; }
    void setImportLink(MemoryMapElement *link) { m_importLink = link; }
    // Last-modified time of the file the element is the root of; invalid when unset. The raw
    // form counts nanoseconds since the epoch (UTC), noFileTime when unset.
    static constexpr qint64 noFileTime = std::numeric_limits<qint64>::min();
    QDateTime fileTime() const;
    void setFileTime(const QDateTime &time);
    qint64 fileTimeNs() const { return m_fileTimeNs; }
    void setFileTimeNs(qint64 time) { m_fileTimeNs = time; }
    // Read from a file that the user may not write.
    bool readOnly() const { return m_readOnly; }

    // Attribute texts (null when absent) and their tests.
    const char *name() const { return attribute("name"); }
    const char *description() const { return attribute("description"); }
    bool hasAddress() const { return nonEmpty("start"); }
    const char *addressAsString() const { return attribute("start"); }
    bool hasAddressSymbol() const { return hasAttribute("address_symbol"); }
    const char *addressSymbol() const { return attribute("address_symbol"); }
    bool hasEndSymbol() const { return hasAttribute("end_symbol"); }
    const char *endSymbol() const { return attribute("end_symbol"); }
    bool hasSize() const { return nonEmpty("size"); }
    const char *sizeAsString() const { return attribute("size"); }
    bool hasSizeSymbol() const { return hasAttribute("size_symbol"); }
    const char *sizeSymbol() const { return attribute("size_symbol"); }
    bool hasAlignment() const { return nonEmpty("alignment"); }
    const char *alignmentAsString() const { return attribute("alignment"); }
    bool hasRunIn() const { return hasAttribute("runin"); }
    const char *runIn() const { return attribute("runin"); }
    bool hasAccessType() const { return hasAttribute("access"); }
    const char *accessType() const { return attribute("access"); }
    bool hasEndian() const { return hasAttribute("endian"); }
    const char *endian() const { return attribute("endian"); }
    bool hasInputSections() const { return nonEmpty("inputsections"); }
    const char *inputSections() const { return attribute("inputsections"); }
    bool hasLoad() const { return nonEmpty("load"); }
    const char *loadAsString() const { return attribute("load"); }
    bool hasAddressSpace() const { return hasAttribute("addressSpace"); }
    const char *addressSpace() const { return attribute("addressSpace"); }
    bool hasFill() const { return hasAttribute("fill"); }
    const char *fill() const { return attribute("fill"); }

    // "alignment" as an integer literal (decimal, 0x, 0b, leading-zero octal).
    uint64_t alignment() const;
    // "load" is exactly "Yes".
    bool load() const;
    // "access" is exactly "ReadOnly", "WriteOnly" or "None".
    bool isReadOnly() const;
    bool isWriteOnly() const;
    bool isNone() const;

    // The first child or next sibling that is an element (every element of a map is a
    // MemoryMapElement), or null.
    MemoryMapElement *firstChildMemoryMapElement() const;
    MemoryMapElement *nextSiblingMemoryMapElement() const;

private:
    bool nonEmpty(const char *attributeName) const;

    ElementType m_elementType;
    uint32_t m_resolvedAddress = 0;
    uint32_t m_resolvedSize = 0;
    MemoryMapElement *m_importLink = nullptr;
    // Pool objects keep no heap-owning members, so no QDateTime.
    qint64 m_fileTimeNs;
    bool m_readOnly;
};

using MemoryMapElementList = QList<const MemoryMapElement *>;

class MemoryMap : public XMLPP2
{
public:
    // Options of the SVD importer.
    enum SVDOption : unsigned {
        RegisterSizesInBytes = 1,   // register sizes are in bytes, not bits
        IgnoreDescriptions = 2,     // write no "description" attributes
    };

    // A map nests its elements at most this deep, imports and includes counted in: a deeper map
    // fails to load (every walk over a map may then recurse).
    static constexpr int maxDepth = 256;

    MemoryMap();
    ~MemoryMap() override;

    XMLElement *mkXMLElement(const char *tagName) override;
    // Preprocessor warnings go to the Qt warning channel as plain text, and mark the map as not
    // completely loaded.
    void warning(const QString &message) override;
    // Whether the last load read everything the map names: no preprocessor warning (a missing or
    // unreadable include), no failed import. A generator writes nothing from an incomplete map.
    bool complete() const { return m_problems == 0; }
    // Why imports of the last load failed, one text each (an import that fails is left out of
    // the map without a warning: the IDE shows the map as far as it goes).
    const QStringList &importFailures() const { return m_importFailures; }

    // Reads a map with its imports and resolves addresses and sizes. False when the file cannot
    // be read or parsed (errorText() says why; the map then has no root); failed imports do not
    // fail the load.
    bool load(const QString &fileName, const QString &macros, bool preprocess);
    // Why the last load failed, for a person: "<file>:<line>: <what>", or "<file>: <what>" when
    // no line is known. A file that does not parse is read once more strictly for the reason
    // (the lenient reading says "no root element" of a document cut short); empty after a load
    // that succeeded.
    const QString &loadFailure() const { return m_loadFailure; }
    // load with preprocessing for a generator (dravohdr, dravommu) that writes nothing from a
    // map that did not load completely, since that would pass for the whole device. Returns
    // the lines to show on refusing the map ("load error " and loadFailure(), or the failed
    // imports and "<program>: <file> did not load completely; nothing written"), each with its
    // line end; empty when the map loaded completely.
    QString loadForGenerating(const QString &fileName, const QString &macros, const QString &program);
    // The same from text in memory (no preprocessing); relative imports are taken against the
    // working directory.
    bool loadFromString(const char *text);
    // Reads one file into the document and returns its root element (null on failure), leaving
    // the document's own root as it was. The name may hold macros; a relative name is taken
    // against the directory of the map's file.
    MemoryMapElement *load1(const QString &fileName);
    // Expands the "Import" and "ImportSVD" children of the root (not recursively).
    void processImports();

    // Makes a "Processor" root and fills it from the SVD file; addresses are resolved. The root
    // stays when the import fails (false; svdErrorText() says why).
    bool importSVD(const QString &fileName, unsigned flags);
    // Appends one "RegisterGroup" per SVD peripheral to parent; element, when given, receives
    // the device's name and description. The name is used as it stands. False (with
    // svdErrorText()) when the file cannot be read or parsed or has no "device" element.
    bool loadSVD(const QString &fileName, MemoryMapElement *element, MemoryMapElement *parent,
                 unsigned flags);
    // Why the last SVD import failed; empty after a successful one.
    const QString &svdErrorText() const { return m_svdError; }

    // Writes the map with its "Import" elements in place of the imported content. False when
    // the file cannot be written (errorText()).
    bool store(const QString &fileName);
    // Whether the map's file and its imported map files are unchanged since they were read.
    bool upToDate() const;
    // Resolves addresses and sizes of the subtree; relative starts are taken against base.
    void fixupAddresses(MemoryMapElement *element, uint32_t base);

    MemoryMapElement *getRoot() const;
    bool isReadOnly() const;
    static bool isReadOnly(const MemoryMapElement *element) { return element && element->readOnly(); }

    // A deep copy of the element subtree in this map's pool, attached to nothing.
    MemoryMapElement *clone(const MemoryMapElement *element);
    // Makes a new element in this map's pool.
    MemoryMapElement *createElement(const char *tagName);
    // Sets an attribute with name and value copied into this map's pool.
    void setAttribute(MemoryMapElement *element, const char *name, const QByteArray &value);

    // Queries; elements are walked in pre-order (the element, then its children's subtrees in
    // document order).
    static const MemoryMapElement *getNamedElementOfType(const MemoryMapElement *element,
                                                         const char *name,
                                                         MemoryMapElement::ElementType type);
    const MemoryMapElement *getSegment(const char *name) const;
    static void getElements(const MemoryMapElement *element, MemoryMapElementList &list);
    MemoryMapElementList getAllElements() const;
    // Elements of the type are listed (at the front with prepend) and not searched further.
    static void getElementsOfType(const MemoryMapElement *element,
                                  MemoryMapElement::ElementType type, bool prepend,
                                  MemoryMapElementList &list);
    MemoryMapElementList getSegments(bool prepend) const;
    static MemoryMapElementList getSections(const MemoryMapElement *element, bool inOrder);

    bool preprocess() const { return m_preprocess; }
    const QString &macros() const { return m_macros; }
    const QString &fileName() const { return m_fileName; }
    const QString &documentType() const { return m_documentType; }

private:
    // The absolute file a name given to load1 stands for.
    QString resolvePath(const QString &name) const;
    // The SVD file an "ImportSVD" names: beside the map first, else in the working directory.
    QString resolveSVDPath(const QString &name) const;
    // Imports, then addresses; false (with the error text) when the result nests deeper than
    // maxDepth.
    bool finishLoad();
    // Sets loadFailure() from the error of the last load; reading: the file did not parse.
    void describeFailure(const QString &fileName, bool reading);

    bool m_preprocess = false;
    bool m_loadingReadOnly = false;
    int m_problems = 0;
    QStringList m_importFailures;
    void importFailed(const QString &message);
    QString m_macros;
    QString m_fileName;
    QString m_documentType;
    // Absolute path of the file last read or written as the map's own file; imports are taken
    // against its directory. Empty after loadFromString.
    QString m_path;
    // The file each imported root was read from, for the staleness test.
    QHash<const MemoryMapElement *, QString> m_importedFiles;
    QString m_svdError;
    QString m_loadFailure;
    // The elements SVD imports have made in this map, against svd::maxElements.
    uint64_t m_svdElementsMade = 0;
};

// The shared, cached maps by file path. A map is handed out under shared ownership: the cache
// drops only its own reference when a map goes stale or is asked for with other macros, so a
// caller that still holds the map (or an element of it, see share()) keeps reading valid memory.
class MemoryMapOpenFiles
{
public:
    // The cached map for the file when it is up to date and was loaded with the same macros,
    // else a newly loaded one; null when the file cannot be loaded (no entry is kept then, and
    // failure, when given, receives MemoryMap::loadFailure()).
    static std::shared_ptr<MemoryMap> getMemoryMapFile(const QString &fileName, const QString &macros,
                                                       bool preprocess, QString *failure = nullptr);
    // An element under the ownership of the map that holds it.
    static std::shared_ptr<const MemoryMapElement> share(const std::shared_ptr<MemoryMap> &map,
                                                         const MemoryMapElement *element)
    {
        return std::shared_ptr<const MemoryMapElement>(map, element);
    }
    // Drops every entry (the maps live on while callers hold them).
    static void clear();
    static int count();
};
