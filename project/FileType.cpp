/*
 * Finds the type of a path and passes the operations on the file to a handler. A path goes through
 * FileTypes::getFileType to a FileType, whose methods hand the call, with the type itself, to the
 * FileTypeHandler given at construction. That handler is held as a plain pointer and not deleted
 * here, so it has to outlive the calls made through its types. Icons fall back to one process-wide
 * provider function, which may be installed after the types are made because it is asked at each
 * request.
 */
#include "project/FileType.h"

#include "foundation/Seams.h"
#include "foundation/XMLDocument.h"

#include <algorithm>
#include <set>

bool FileTypeHandler::onFileView(FileType *, const Path &, ProjectFile *) { return false; }
bool FileTypeHandler::onFileDisassemble(FileType *, const Path &, ProjectFile *) { return false; }
bool FileTypeHandler::onFilePreprocess(FileType *, const Path &, ProjectFile *) { return false; }
bool FileTypeHandler::onFileEdit(FileType *, const Path &, ProjectFile *) { return false; }
bool FileTypeHandler::onFileLoad(FileType *, const Path &, ProjectFile *) { return false; }
bool FileTypeHandler::onFileRun(FileType *, const Path &, ProjectFile *) { return false; }
bool FileTypeHandler::onFileCompile(FileType *, const Path &, ProjectFile *) { return false; }
bool FileTypeHandler::onFileBuild(FileType *, const Path &, ProjectFile *) { return false; }
FileTypeHandler::~FileTypeHandler() = default;

namespace {

// Constant-initialised, so a question asked during the static initialisation of another file finds
// null and gets no icon.
const QPixmap *(*genericProvider)() = nullptr;

} // namespace

FileType::FileType(const QString &description, bool binary, int operations, int defaultOperation,
                   bool history, FileTypeHandler *handler, std::shared_ptr<const QPixmap> icon)
    : m_description(description)
    , m_binary(binary)
    , m_pixmap(std::move(icon))
    , m_operations(operations)
    , m_defaultOperation(defaultOperation)
    , m_history(history)
    , m_handler(handler)
{
}

FileType::~FileType() = default;

bool FileType::open(const Path &path, ProjectFile *file)
{
    // The mask keeps a default from starting an operation the type does not offer: default 5 (View
    // and Edit) with operations 4 leaves 4, so edit() runs. A default bit outside the operations
    // takes effect once addOperation adds it.
    const int flags = m_defaultOperation & m_operations;
    // The calls below are virtual, so a subclass that overrides one of them changes open() too.
    // The first match is final: when it answers false, the later bits are not tried.
    if (flags & Disassemble)
        return disassemble(path, file);
    if (flags & View)
        return view(path, file);
    if (flags & Edit)
        return edit(path, file);
    if (flags & Load)
        return load(path, file);
    if (flags & Run)
        return run(path, file);
    if (flags & Compile)
        return compile(path, file);
    if (flags & Build)
        return build(path, file);
    return false;
}

bool FileType::disassemble(const Path &path, ProjectFile *file)
{
    return m_handler && m_handler->onFileDisassemble(this, path, file);
}

bool FileType::preprocess(const Path &path, ProjectFile *file)
{
    // open() has no branch that leads here; preprocessing needs a direct call.
    return m_handler && m_handler->onFilePreprocess(this, path, file);
}

bool FileType::view(const Path &path, ProjectFile *file)
{
    return m_handler && m_handler->onFileView(this, path, file);
}

bool FileType::edit(const Path &path, ProjectFile *file)
{
    return m_handler && m_handler->onFileEdit(this, path, file);
}

bool FileType::load(const Path &path, ProjectFile *file)
{
    return m_handler && m_handler->onFileLoad(this, path, file);
}

bool FileType::run(const Path &path, ProjectFile *file)
{
    return m_handler && m_handler->onFileRun(this, path, file);
}

bool FileType::compile(const Path &path, ProjectFile *file)
{
    return m_handler && m_handler->onFileCompile(this, path, file);
}

bool FileType::build(const Path &path, ProjectFile *file)
{
    return m_handler && m_handler->onFileBuild(this, path, file);
}

QString FileType::getOperationDescription(int operation)
{
    switch (operation) {
    case View: return QStringLiteral("View");
    case Disassemble: return QStringLiteral("Disassemble");
    case Edit: return QStringLiteral("Edit");
    case Load: return QStringLiteral("Load");
    case Run: return QStringLiteral("Run");
    case Compile: return QStringLiteral("Compile");
    case Build: return QStringLiteral("Build");
    // A combination such as View | Edit (5) equals no case and ends here, so callers have to ask
    // for one bit at a time.
    default: return QString::fromLatin1("");
    }
}

const QPixmap *FileType::pixmap() const
{
    // The caller gets a plain pointer and no share in the pixmap: a later setPixmap() or the end
    // of the type can invalidate it.
    return m_pixmap ? m_pixmap.get() : genericPixmap();
}

void FileType::setPixmap(std::shared_ptr<const QPixmap> pixmap)
{
    m_pixmap = std::move(pixmap);
}

void FileType::setGenericPixmapProvider(const QPixmap *(*provider)())
{
    genericProvider = provider;
}

bool FileType::hasGenericPixmapProvider()
{
    return genericProvider != nullptr;
}

const QPixmap *FileType::genericPixmap()
{
    return genericProvider ? genericProvider() : nullptr;
}

FileTypes::~FileTypes()
{
    // One type may stand under several keys, so the map can hold the same pointer more than once;
    // the set makes sure each is deleted once.
    std::set<FileType *> types;
    for (FileType *t : std::as_const(m_types))
        types.insert(t);
    for (FileType *t : types)
        delete t;
}

FileType *FileTypes::add(const QString &key, FileType *type)
{
    FileType *replaced = m_types.value(key);
    // The insert must precede the search below, which would otherwise still find the old entry.
    // With one type under "c" and "h", replacing "c" keeps it, and replacing "h" as well deletes
    // it.
    m_types.insert(key, type);
    // The registry owns its types: one that no key holds any more goes.
    if (replaced && replaced != type && std::find(m_types.cbegin(), m_types.cend(), replaced) == m_types.cend())
        delete replaced;
    return type;
}

QString FileTypes::getExtension(const Path &path)
{
    const QString name = path.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.GZ" gives "gz" and ".profile" gives "profile". A name that ends in a dot gives empty
    // text, like one without a dot.
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

FileType *FileTypes::getFileType(const Path &path) const
{
    const QString extension = getExtension(path);
    if (extension == QLatin1String("xml")) {
        // A null document type, or one that is not registered, falls through to the entry for
        // "xml" itself. The document type is looked up in its own case, unlike the extension.
        if (const char *type = XMLDocument::xmlDocumentType(path.osPath()))
            if (FileType *t = m_types.value(QString::fromLatin1(type)))
                return t;
    }
    return m_types.value(extension);
}

const QPixmap *FileTypes::pixmap(const Path &path) const
{
    const FileType *type = getFileType(path);
    return type ? type->pixmap() : FileType::genericPixmap();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("FileType::setGenericPixmapProvider", "project explorer", "file types without an icon show none",
           [] { return FileType::hasGenericPixmapProvider(); });
