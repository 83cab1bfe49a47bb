// Reading and writing solution files (.wzp): members of ProjectSystem.
#include "project/SolutionFile.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxFiles.h"
#include "foundation/Release.h"
#include "foundation/XMLDocument.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/ProjectTemplates.h"
#include "project/SolutionFileLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

const QString nameKey = QStringLiteral("Name");
const QString fileNameKey = QStringLiteral("file_name");

// What file holds, read to its end but never more than limit + 1 bytes (one more than the
// limit tells a file that grew past it). The buffer follows what the file holds: a read of
// the limit's size at once would reserve that much memory for every small solution, which a
// process with a bounded address space (ulimit -v) cannot get.
QByteArray readUpTo(QFile &file, qint64 limit)
{
    QByteArray bytes;
    qint64 want = std::min(std::max<qint64>(file.size(), 0), limit) + 1;
    qint64 got = 0;
    for (;;) {
        bytes.resize(want);
        const qint64 n = file.read(bytes.data() + got, want - got);
        if (n <= 0)
            break;
        got += n;
        if (got < want)
            continue;
        if (want > limit)
            break;
        want = std::min(2 * want, limit + 1);
    }
    bytes.resize(got);
    return bytes;
}

// The length of the well-formed UTF-8 sequence at p (at most n bytes there), or 0.
int utf8SequenceLength(const char *p, qsizetype n)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    const int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || length > n)
        return 0;
    for (int k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = static_cast<unsigned char>(p[1]);
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second >= 0xA0) || (c == 0xF0 && second < 0x90)
        || (c == 0xF4 && second >= 0x90))
        return 0; // overlong, a surrogate, or beyond U+10FFFF
    return length;
}

// A solution file's raw bytes are Latin-1 and its character references carry every other
// character. The parser decodes references to UTF-8, so before parsing each raw byte from 0x80
// up inside a quoted value of markup becomes the reference to that Latin-1 character: after
// parsing, a value is UTF-8 throughout, and Latin-1 bytes that happen to form UTF-8 ("Ã©")
// keep their meaning. Bytes elsewhere (names, comments, text) stay as they are, unless
// repairText: then those that are not UTF-8 already become the UTF-8 of their Latin-1
// character, so that every XML reader reads the result (the writer's use). A file without
// such bytes comes back unchanged.
QByteArray latin1ValuesAsReferences(const QByteArray &bytes, bool repairText = false)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    const auto wide = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    if (std::none_of(bytes.cbegin(), bytes.cend(), wide))
        return bytes;
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 4);
    enum { Content, Markup, Quoted, Skipping } state = Content;
    char quote = 0;
    const char *skipEnd = nullptr; // what ends a comment or a CDATA section
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (repairText && state != Quoted && wide(c)) {
            if (const int length = utf8SequenceLength(bytes.constData() + i, n - i)) {
                out.append(bytes.constData() + i, length);
                i += length - 1;
            } else {
                const unsigned char b = static_cast<unsigned char>(c);
                out += char(0xC0 | (b >> 6));
                out += char(0x80 | (b & 0x3F));
            }
            continue;
        }
        switch (state) {
        case Content:
            if (c == '<') {
                const QByteArrayView rest = QByteArrayView(bytes).sliced(i);
                if (rest.startsWith("<!--")) {
                    state = Skipping;
                    skipEnd = "-->";
                } else if (rest.startsWith("<![CDATA[")) {
                    state = Skipping;
                    skipEnd = "]]>";
                } else {
                    state = Markup;
                }
            }
            break;
        case Markup:
            if (c == '"' || c == '\'') {
                state = Quoted;
                quote = c;
            } else if (c == '>') {
                state = Content;
            }
            break;
        case Quoted:
            if (c == quote) {
                state = Markup;
            } else if (wide(c)) {
                const unsigned char b = static_cast<unsigned char>(c);
                out += "&#x00";
                out += hexDigits[b >> 4];
                out += hexDigits[b & 0xF];
                out += ';';
                continue;
            }
            break;
        case Skipping:
            if (QByteArrayView(bytes).sliced(i).startsWith(skipEnd)) {
                out += skipEnd;
                i += qsizetype(std::strlen(skipEnd)) - 1;
                state = Content;
                continue;
            }
            break;
        }
        out += c;
    }
    return out;
}

// Attribute bytes as text: UTF-8, which is what references decode to; a value that is not
// UTF-8 (the sign-extended byte references of old releases give single bytes) is Latin-1.
QString attributeText(const char *bytes)
{
    if (!bytes)
        return QString();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(QByteArrayView(bytes));
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The nesting depth of the elements being read, counted across imported solutions.
thread_local int loadDepth = 0;

struct NestingTooDeep
{
    int line; // counted from 1
};

// A file name longer than a path may be on this system (PATH_MAX bytes, the terminating zero
// included): no file can have it, and every step that expands it would carry it along.
struct NameTooLong
{
    int line; // counted from 1
    QString tag;
};

struct DepthEntry
{
    DepthEntry() { ++loadDepth; }
    ~DepthEntry() { --loadDepth; }
};

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Takes the last entry off the list of files being loaded when it goes, also on a throw.
struct LoadingEntry
{
    QStringList &list;
    ~LoadingEntry()
    {
        if (!list.isEmpty())
            list.removeLast();
    }
};

// Sets "file_name" while keeping the element's resolved location.
void setFileNameKeepingPath(ProjectElement *element, const QString &fileName)
{
    const Path path = element->path();
    element->setFileName(fileName);
    element->setPath(path);
}

} // namespace

QString solutionDocumentType()
{
    return QString::fromLatin1(Get_OMBREL_NAME()) + QStringLiteral("_Project_File");
}

std::string referencesForNonAscii(const std::string &bytes)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            // A run of ASCII goes over in one piece.
            std::size_t end = i + 1;
            while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80)
                ++end;
            out.append(bytes, i, end - i);
            i = end;
            continue;
        }
        // The writer's bytes come from QString::toUtf8 and are well formed.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        uint32_t cp = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (int k = 1; k < length && i + k < bytes.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        i += length;
        out += "&#x";
        char digits[8];
        int n = 0;
        do {
            digits[n++] = hexDigits[cp & 0xF];
            cp >>= 4;
        } while (cp);
        while (n < 4)
            digits[n++] = '0';
        while (n)
            out += digits[--n];
        out += ';';
    }
    return out;
}

bool isSolutionAttributeName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '-')))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

ProjectElement *ProjectSystem::loadProjectFile(const QString &directory, const QString &fileName,
                                               ProjectFileNotFoundErrorHandler *notFound)
{
    const QString path = QFileInfo(fileName).isRelative() && !directory.isEmpty()
        ? directory + QLatin1Char('/') + fileName
        : fileName;
    ConsultedFiles::note(path);
    if (!QFileInfo::exists(path) && (!notFound || !notFound->retry(path))) {
        SolutionLoadError missing{path, false, QStringLiteral(" does not exist")};
        missing.missingFile = path;
        throw missing;
    }
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            throw SolutionLoadError{path, false, QStringLiteral(" cannot access")};
    }
    const QString absolute = absoluteClean(path);
    if (loadingFiles.contains(absolute))
        throw SolutionLoadError{absolute, false, QStringLiteral(" solution already loaded")};

    QXMLDocument document(false);
    QFile file(path);
    QByteArray raw;
    const QByteArray encodedPath = QFile::encodeName(path);
    if (file.open(QIODevice::ReadOnly) && file.size() > qint64(document.maxFileSize()))
        throw SolutionLoadError{path, false,
                                QStringLiteral(": the file is larger than the limit of %1 bytes").arg(document.maxFileSize())};
    const bool loaded = file.isOpen()
        ? [&] {
              raw = readUpTo(file, qint64(document.maxFileSize()));
              if (raw.size() > qint64(document.maxFileSize()))
                  throw SolutionLoadError{path, false,
                                          QStringLiteral(": the file is larger than the limit of %1 bytes")
                                              .arg(document.maxFileSize())};
              const QByteArray bytes = latin1ValuesAsReferences(raw);
              return document.loadFileBuffer(bytes.constData(), std::size_t(bytes.size()), encodedPath.constData());
          }()
        : document.load(path);
    if (!loaded)
        throw SolutionLoadError{path, true, QString::fromUtf8(document.errorText()), document.errorLine() + 1,
                                document.errorColumn()};
    if (!document.rootElement()) {
        // The lenient reading drops what is left open: a file cut short has no root. The strict
        // reading names what is missing and where.
        XMLDocument strict(false);
        strict.setStrict(true);
        const QByteArray bytes = latin1ValuesAsReferences(raw);
        if (!strict.loadFileBuffer(bytes.constData(), std::size_t(bytes.size()), encodedPath.constData()))
            throw SolutionLoadError{path, true, QString::fromUtf8(strict.errorText()), strict.errorLine() + 1,
                                    strict.errorColumn()};
    }
    if (!document.docType() || QString::fromUtf8(document.docType()) != solutionDocumentType()
        || !document.rootElement())
        throw SolutionLoadError{path, false, QStringLiteral(" not a solution file")};

    loadingFiles.append(absolute);
    ProjectElement *element;
    try {
        LoadingEntry entry{loadingFiles};
        element = domToElement(QFileInfo(absolute).absolutePath(), document.rootElement(), notFound);
    } catch (const NestingTooDeep &deep) {
        throw SolutionLoadError{path, true,
                                QStringLiteral("elements nest more than %1 levels deep").arg(maxSolutionNesting),
                                deep.line, 0};
    } catch (const NameTooLong &name) {
        throw SolutionLoadError{path, true,
                                QStringLiteral("the file_name of a <%1> element is longer than %2 bytes")
                                    .arg(name.tag)
                                    .arg(PATH_MAX - 1),
                                name.line, 0};
    }
    if (!element)
        throw SolutionLoadError{path, false, QStringLiteral(" not a solution file")};
    element->setPath(Path(absolute));
    element->setLoadTime(QFileInfo(absolute).lastModified());
    m_fileBytes.insert(absolute, raw);

    if (element->attribute(QStringLiteral("version")) != QLatin1String("2")) {
        munge(element);
        element->setAttribute(QStringLiteral("version"), QStringLiteral("2"));
        element->clearModifiedTree(true);
    }
    return element;
}

ProjectElement *ProjectSystem::domToElement(const QString &directory, const XMLElement *x,
                                            ProjectFileNotFoundErrorHandler *notFound)
{
    const DepthEntry depth;
    if (loadDepth > maxSolutionNesting)
        throw NestingTooDeep{x->line() + 1};
    const char *tag = x->tagName();
    if (const char *name = x->attribute("file_name"); name && std::strlen(name) >= PATH_MAX)
        throw NameTooLong{x->line() + 1, QString::fromLatin1(tag)};
    if (std::strcmp(tag, "import") == 0) {
        const QString fileName = attributeText(x->attribute("file_name"));
        const QString expanded = macroTable().replaceMacros(MacroSystem::MacroMap(), fileName, true, true);
        ProjectElement *imported;
        try {
            imported = loadProjectFile(directory, expanded, notFound);
        } catch (SolutionLoadError &error) {
            // The file itself is missing (not one it imports in turn): the error names the
            // file and the line that imports it.
            if (!error.missingFile.isEmpty() && error.importedBy.isEmpty() && !loadingFiles.isEmpty()) {
                error.importedBy = loadingFiles.last();
                error.importLine = x->line() + 1;
                error.message += QStringLiteral("; %1 imports it on line %2").arg(error.importedBy).arg(error.importLine);
            }
            throw;
        }
        setFileNameKeepingPath(imported, fileName);
        imported->setImported(true);
        return imported;
    }
    // Elements of other names (a newer release's) are left out, with what they hold: this
    // model has no kind to keep them under, nor a name to write them back with.
    const ProjectElement::Kind kind = ProjectElement::kindOfTag(tag);
    if (kind == ProjectElement::Unknown)
        return nullptr;
    auto element = std::make_unique<ProjectElement>(kind);
    // The bulk copy takes the bytes as Latin-1 and records no change; values with bytes from
    // 0x80 up are set again as decoded text (a new element: the only change times it then has
    // are those of this copy).
    element->setAttributesFrom(x);
    bool wide = false;
    for (const XMLAttribute &a : x->getAttributeList()) {
        for (const char *p = a.value; p && *p && !wide; ++p)
            wide = static_cast<unsigned char>(*p) >= 0x80;
        if (wide)
            break;
    }
    if (wide) {
        for (const XMLAttribute &a : x->getAttributeList())
            element->setAttribute(attributeText(a.name), attributeText(a.value));
        element->clearChangeTimes();
    }
    // A project names the template it is made again from; on other elements a property of that
    // name (a template may set any) is only a property.
    if (kind == ProjectElement::Project && x->hasAttribute("template_name"))
        templateProjects.append(element.get());
    else if (x->hasAttribute("path"))
        dynamicFolders.append(element.get());
    for (const XMLElement *c = x->firstChildElement(); c; c = c->nextSiblingElement()) {
        if (ProjectElement *child = domToElement(directory, c, notFound))
            element->appendChild(child);
    }
    element->setModified(false);
    return element.release();
}

void ProjectSystem::loadSolution(const QString &path, ProjectFileNotFoundErrorHandler *notFound,
                                 TemplateNotFoundErrorHandler *templateHandler)
{
    closeSolution();
    setSolutionElement(loadProjectFile(QString(), path, notFound));
    ProjectElement *root = solutionElement();

    if (!templateProjects.isEmpty()) {
        try {
            ProjectTemplates templates(*this, ProjectTemplates::projectTemplatesFile());
            const QList<ProjectElement *> projects = templateProjects;
            for (ProjectElement *project : projects) {
                const QString projectName = project->getName();
                QString templateName = project->attribute(QStringLiteral("template_name"));
                project->removeAttribute(QStringLiteral("template_name"));
                if (templateName.isEmpty()
                    && (!templateHandler || !templateHandler->retry(&templates, projectName, templateName)))
                    throw SolutionLoadError{QStringLiteral("no template for project "), false, projectName};
                XMLElement *projectTemplate = templates.findTemplate(templateName);
                if (!projectTemplate)
                    throw SolutionLoadError{templateName, false, QStringLiteral(" project template not found")};
                templates.createProjectFromTemplate(solutionContaining(project), project, projectTemplate);
            }
        } catch (...) {
            closeSolution();
            throw;
        }
        clearModified(root, true, true);
    }
    updateProjectList();
    if (!dynamicFolders.isEmpty()) {
        const QList<ProjectElement *> folders = dynamicFolders;
        for (ProjectElement *folder : folders)
            populateDynamicFolder(folder);
        clearModified(root, true, true);
    }
    emit solutionLoaded();
}

ProjectElement *ProjectSystem::importSolution(ProjectElement *solution, const QString &fileName,
                                              ProjectFileNotFoundErrorHandler *notFound)
{
    // The solution's file and those of its ancestors: a file cannot import itself or a file
    // that imports it.
    loadingFiles.clear();
    for (ProjectElement *e = solution; e; e = e->parent())
        if (e->isSolution() && !e->path().isEmpty())
            loadingFiles.append(absoluteClean(e->path().osPathQString()));
    const QString directory = solution->path().dirPath(true);
    const QString relative = Path::relativeFilePath(directory, fileName);
    ProjectElement *imported;
    try {
        imported = loadProjectFile(directory, relative, notFound);
    } catch (...) {
        loadingFiles.clear();
        throw;
    }
    loadingFiles.clear();
    setFileNameKeepingPath(imported, relative);
    imported->setImported(true);
    imported->setModified(false);
    solution->appendChild(imported);
    solution->setModified(true);
    updateProjectList();
    return imported;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// The UTF-8 bytes of text as a zero-terminated string in the current pool. Most texts are
// ASCII: those are narrowed straight into the pool, without a temporary.
char *poolUtf8(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (units[i] >= 0x80) {
            const QByteArray bytes = text.toUtf8();
            return XMLNode::mkString(bytes.constData(), std::size_t(bytes.size()));
        }
    }
    // A QString holds fewer than 2^31 units: the size fits a pool allocation.
    char *copy = static_cast<char *>(Pool::currentOrDefaultPool()->allocate(uint32_t(length + 1)));
    for (qsizetype i = 0; i < length; ++i)
        copy[i] = char(units[i]);
    copy[length] = '\0';
    return copy;
}

// A property name that cannot be written as an attribute name: the save fails rather than
// write a document that no reader opens again.
struct NotAnAttributeName
{
};

void setAttributes(XMLElement *x, const QMap<QString, QString> &attributes, const QString &skip = QString())
{
    // The map is ordered by name, code unit by code unit: the file's attribute order.
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (!skip.isEmpty() && it.key() == skip)
            continue;
        if (!isSolutionAttributeName(it.key()))
            throw NotAnAttributeName{};
        x->setAttribute(poolUtf8(it.key()), poolUtf8(it.value()));
    }
}

} // namespace

XMLElement *ProjectSystem::elementToDom(XMLDocument *document, ProjectElement *element)
{
    const Pool::CurrentScope current(document);

    if (element->isSolution() && element->imported()) {
        XMLElement *x = document->mkXMLElement("import");
        const QByteArray fileName = element->getFileName().toUtf8();
        x->setAttribute("file_name", XMLNode::mkString(fileName.constData(), std::size_t(fileName.size())));
        return x;
    }
    // The tag names are static strings, which outlive the document.
    const char *tag = ProjectElement::tagNameBytes(element->kind());
    XMLElement *x = document->mkXMLElement(tag ? tag : "");
    const bool dynamicFolder = element->isFolder() && element->hasAttribute(QStringLiteral("path"));
    if (!dynamicFolder && element->hasAttribute(nameKey) && element->attribute(nameKey).isEmpty())
        element->removeAttribute(nameKey);
    setAttributes(x, element->committedAttributes());
    for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling()) {
        // Files of a dynamic folder are found again on disk; only those with settings are kept.
        if (dynamicFolder && c->isFile() && !c->firstChild())
            continue;
        if (c->kind() == ProjectElement::Unknown)
            continue;
        x->appendChild(elementToDom(document, c));
    }
    return x;
}

bool ProjectSystem::saveProjectFile(ProjectElement *solution)
{
    return writeProjectFile(solution, absoluteClean(solution->path().osPathQString()));
}

namespace {

// Every tag of the element and of the elements under it.
std::set<std::string> tagsOf(const XMLElement *element)
{
    std::set<std::string> tags;
    std::vector<const XMLElement *> open{element};
    while (!open.empty()) {
        const XMLElement *e = open.back();
        open.pop_back();
        if (!e)
            continue;
        tags.insert(e->tagName() ? e->tagName() : "");
        for (const XMLNode *c = e->firstChild(); c; c = c->nextSibling())
            if (c->isElement())
                open.push_back(c->toElement());
    }
    return tags;
}

// Whether read has the tag, the attributes (in any order) and the child elements of written;
// children of read whose tags the writer never writes are passed over.
bool sameElements(const XMLElement *read, const XMLElement *written, const std::set<std::string> &tags)
{
    if (!read || !written)
        return read == written;
    if (std::strcmp(read->tagName() ? read->tagName() : "", written->tagName() ? written->tagName() : "") != 0
        || read->getAttributeList().size() != written->getAttributeList().size())
        return false;
    for (const XMLAttribute &a : written->getAttributeList()) {
        const char *value = read->attribute(a.name);
        if (!value || std::strcmp(value, a.value ? a.value : "") != 0)
            return false;
    }
    const auto nextElement = [](const XMLNode *n, const std::set<std::string> *known) {
        for (; n; n = n->nextSibling())
            if (n->isElement() && (!known || known->count(n->toElement()->tagName() ? n->toElement()->tagName() : "")))
                return n->toElement();
        return static_cast<const XMLElement *>(nullptr);
    };
    const XMLElement *r = nextElement(read->firstChild(), &tags);
    const XMLElement *w = nextElement(written->firstChild(), nullptr);
    for (; r && w; r = nextElement(r->nextSibling(), &tags), w = nextElement(w->nextSibling(), nullptr))
        if (!sameElements(r, w, tags))
            return false;
    return !r && !w;
}

} // namespace

bool ProjectSystem::writeProjectFile(ProjectElement *solution, const QString &layoutPath)
{
    if (!solution->hasAttribute(QStringLiteral("target")))
        solution->setAttribute(QStringLiteral("target"), QString::number(Get_TARGET_PROCESSOR()));

    QXMLDocument document(false);
    const QByteArray docType = solutionDocumentType().toUtf8();
    {
        const Pool::CurrentScope current(&document);
        document.setDocType(XMLNode::mkString(docType.constData(), std::size_t(docType.size())));
    }
    // The solution itself is written in full, also when it is imported (its "file_name" and
    // the import stand for it in the importing file only); nothing of it changes before the
    // write has succeeded.
    XMLElement *root;
    try {
        if (solution->imported()) {
            solution->setImported(false);
            struct ImportedAgain
            {
                ProjectElement *solution;
                ~ImportedAgain() { solution->setImported(true); }
            } again{solution};
            root = elementToDom(&document, solution);
        } else {
            root = elementToDom(&document, solution);
        }
    } catch (const NotAnAttributeName &) {
        return false;
    }
    if (solution->imported()) {
        const Pool::CurrentScope current(&document);
        root->removeAttribute("file_name");
    }
    document.setRoot(root);
    // What the model did not change keeps the bytes it had in the file as read (its comments,
    // its layout): the bytes as read, not as last written, so that an edit saved and then
    // undone gives back the file as it was. A file that was never read, or whose bytes do not
    // scan, is written afresh.
    std::optional<std::string> kept;
    if (const auto before = m_fileBytes.constFind(layoutPath); before != m_fileBytes.cend()) {
        QXMLDocument parsed(false);
        const QByteArray references = latin1ValuesAsReferences(*before);
        // A file that imports another is written afresh: the model holds an import as the
        // project it brings in, and the layout would keep the import element beside it.
        if (parsed.loadFromBuffer(references.constData(), std::size_t(references.size()))
            && !tagsOf(parsed.rootElement()).count("import"))
            kept = solutionBytesKeepingLayout(*before, parsed.rootElement(), document, root);
    }
    // The kept bytes must read back as the tree the writer made (elements the model does not
    // know aside, which the layout keeps): anything else is written afresh rather than saved as
    // another solution than the one in memory.
    if (kept) {
        QXMLDocument check(false);
        const QByteArray text = latin1ValuesAsReferences(QByteArray::fromStdString(*kept));
        if (!check.loadFromBuffer(text.constData(), std::size_t(text.size()))
            || !sameElements(check.rootElement(), root, tagsOf(root)))
            kept.reset();
    }
    // Kept bytes are the file's: raw bytes from 0x80 up among them are given the form the
    // writer gives its own (references in values, UTF-8 elsewhere), which means the same to
    // the reader and reads in any XML reader.
    const std::string bytes = kept ? [&] {
        const QByteArray safe = latin1ValuesAsReferences(QByteArray::fromStdString(*kept), true);
        return std::string(safe.constData(), std::size_t(safe.size()));
    }()
                                   : referencesForNonAscii(document.toBytes(2));

    const QString path = solution->path().osPathQString();
    // A crash or a failure at any step (a full disk, an I/O error) leaves the old file byte for
    // byte, never a part of the new one; the existing file's permissions carry over.
    if (!QTx::saveFile(path, QByteArray(bytes.data(), qsizetype(bytes.size())), &m_saveError))
        return false;
    m_saveError.clear();

    solution->fileInfo().refresh();
    solution->setLoadTime(QFileInfo(path).lastModified());
    solution->setModified(false);
    for (ProjectElement *c = solution->firstChild(); c; c = c->nextSibling())
        if (!c->isSolution())
            c->clearModifiedTree(false);
    emit fileSaved(solution->path());
    return true;
}

bool ProjectSystem::saveProjectFile(ProjectElement *solution, const QString &path)
{
    // The own file is not written: its load time stays, or the next modifiedOnDisk would take
    // the copy's time for a change of the own file.
    const Path own = solution->path();
    const QDateTime loadTime = solution->loadTime();
    const QString layoutPath = absoluteClean(own.osPathQString());
    solution->setPath(Path(path));
    const bool written = writeProjectFile(solution, layoutPath);
    solution->setPath(own);
    solution->setLoadTime(loadTime);
    return written;
}

void ProjectSystem::save(ProjectFileSaveErrorHandler *handler)
{
    const QList<ProjectElement *> all = solutions.values();
    for (ProjectElement *solution : all) {
        if (!isModified(solution, false))
            continue;
        if (saveProjectFile(solution))
            continue;
        if (!handler || !handler->retry(solution) || !saveProjectFile(solution))
            throw SolutionSaveError{solution, m_saveError};
    }
}

// ---------------------------------------------------------------------------------------------
// Modification

bool ProjectSystem::isModified(const ProjectElement *element, bool includeImported) const
{
    if (element->modified())
        return true;
    for (const ProjectElement *c = element->firstChild(); c; c = c->nextSibling())
        if ((includeImported || !c->isSolution()) && isModified(c, includeImported))
            return true;
    return false;
}

bool ProjectSystem::modified() const
{
    return solutionElement() && isModified(solutionElement(), true);
}

void ProjectSystem::clearModified(ProjectElement *element, bool includeImported, bool clearTimes)
{
    element->setModified(false);
    for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling()) {
        if (!includeImported && c->isSolution())
            continue;
        if (clearTimes)
            c->clearChangeTimes();
        clearModified(c, includeImported, clearTimes);
    }
}

bool ProjectSystem::modifiedOnDisk() const
{
    for (const ProjectElement *solution : solutions)
        if (QFileInfo(solution->path().osPathQString()).lastModified() != solution->loadTime())
            return true;
    return false;
}

void ProjectSystem::updateLoadDateTime()
{
    for (ProjectElement *solution : std::as_const(solutions))
        solution->setLoadTime(QFileInfo(solution->path().osPathQString()).lastModified());
}
