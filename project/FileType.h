// Registered kinds of file: what the IDE can do with a file of each extension.
#pragma once

#include "foundation/Path.h"

#include <QHash>
#include <QString>

#include <memory>

class QObject;
class QPixmap;
class ProjectElement;

class FileType
{
public:
    // Bits of operations(): which of the virtual operations the type offers.
    enum Operation : unsigned {
        Open = 0x001,
        Disassemble = 0x002,
        Preprocess = 0x004,
        View = 0x008,
        Edit = 0x010,
        Load = 0x020,
        Run = 0x040,
        Compile = 0x080,
        Build = 0x100,
    };

    FileType(const QString &description, bool binary, unsigned operations);
    virtual ~FileType();
    FileType(const FileType &) = delete;
    FileType &operator=(const FileType &) = delete;

    // Each operation acts on the file (the project file may be null) and answers whether it
    // handled it; the base handles nothing.
    virtual bool open(const Path &path, ProjectElement *projectFile);
    virtual bool disassemble(const Path &path, ProjectElement *projectFile);
    virtual bool preprocess(const Path &path, ProjectElement *projectFile);
    virtual bool view(const Path &path, ProjectElement *projectFile);
    virtual bool edit(const Path &path, ProjectElement *projectFile);
    virtual bool load(const Path &path, ProjectElement *projectFile);
    virtual bool run(const Path &path, ProjectElement *projectFile);
    virtual bool compile(const Path &path, ProjectElement *projectFile);
    virtual bool build(const Path &path, ProjectElement *projectFile);

    const QString &description() const { return m_description; }
    bool binary() const { return m_binary; }
    unsigned operations() const { return m_operations; }

    // The type's icon (owned by the type), or null when it has none.
    const QPixmap *pixmap() const { return m_pixmap.get(); }
    void setPixmap(const QPixmap &pixmap);

private:
    QString m_description;
    bool m_binary;
    unsigned m_operations;
    std::unique_ptr<QPixmap> m_pixmap;
};

// The registry of file types by file-name extension; owns the types added to it.
class FileTypes
{
public:
    // handler: the object that carries out the types' operations (the main window).
    explicit FileTypes(QObject *handler = nullptr) : m_handler(handler) {}
    ~FileTypes();
    FileTypes(const FileTypes &) = delete;
    FileTypes &operator=(const FileTypes &) = delete;

    QObject *handler() const { return m_handler; }

    // Registers the type for the extension (compared in lower case), replacing an earlier one.
    void add(const QString &extension, FileType *type);
    // The type registered for the path's extension, or null.
    FileType *getFileType(const Path &path) const;

private:
    QObject *m_handler;
    QHash<QString, FileType *> m_types;
};
