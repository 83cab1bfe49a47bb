#include "project/FileType.h"

#include <QPixmap>
#include <QSet>

FileType::FileType(const QString &description, bool binary, unsigned operations)
    : m_description(description), m_binary(binary), m_operations(operations)
{
}

FileType::~FileType() = default;

bool FileType::open(const Path &, ProjectElement *) { return false; }
bool FileType::disassemble(const Path &, ProjectElement *) { return false; }
bool FileType::preprocess(const Path &, ProjectElement *) { return false; }
bool FileType::view(const Path &, ProjectElement *) { return false; }
bool FileType::edit(const Path &, ProjectElement *) { return false; }
bool FileType::load(const Path &, ProjectElement *) { return false; }
bool FileType::run(const Path &, ProjectElement *) { return false; }
bool FileType::compile(const Path &, ProjectElement *) { return false; }
bool FileType::build(const Path &, ProjectElement *) { return false; }

void FileType::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = std::make_unique<QPixmap>(pixmap);
}

FileTypes::~FileTypes()
{
    // One type may be registered for several extensions: delete each once.
    const QList<FileType *> values = m_types.values();
    const QSet<FileType *> types(values.cbegin(), values.cend());
    qDeleteAll(types);
}

void FileTypes::add(const QString &extension, FileType *type)
{
    const QString key = extension.toLower();
    FileType *old = m_types.value(key);
    m_types.insert(key, type);
    if (old && old != type && !m_types.values().contains(old))
        delete old;
}

FileType *FileTypes::getFileType(const Path &path) const
{
    return m_types.value(path.extension(false).toLower());
}
