// Kinds of files: what a file is called, its icon, and what the IDE can do with it.
#pragma once

#include "foundation/Path.h"

#include <QMap>
#include <QString>

#include <memory>

class FileType;
class ProjectElement;
class QPixmap;

// The project element of a file, or null when the file is not part of the project.
using ProjectFile = ProjectElement;

// Carries out the operations of file types; the IDE main window implements it. Every default
// does nothing and answers false.
class FileTypeHandler
{
public:
    virtual bool onFileView(FileType *type, const Path &path, ProjectFile *file);
    virtual bool onFileDisassemble(FileType *type, const Path &path, ProjectFile *file);
    virtual bool onFilePreprocess(FileType *type, const Path &path, ProjectFile *file);
    virtual bool onFileEdit(FileType *type, const Path &path, ProjectFile *file);
    virtual bool onFileLoad(FileType *type, const Path &path, ProjectFile *file);
    virtual bool onFileRun(FileType *type, const Path &path, ProjectFile *file);
    virtual bool onFileCompile(FileType *type, const Path &path, ProjectFile *file);
    virtual bool onFileBuild(FileType *type, const Path &path, ProjectFile *file);
    virtual ~FileTypeHandler();
};

class FileType
{
public:
    // Append only: bits of operations() and defaultOperation(). Preprocess has no bit.
    enum Operation : int {
        View = 1,
        Disassemble = 2,
        Edit = 4,
        Load = 8,
        Run = 16,
        Compile = 32,
        Build = 64,
    };

    // icon: the GUI layer's pixmap, shared; without one pixmap() gives the generic
    // text-document icon, made only when first asked for. The type only holds the pixmap, so
    // this library and the programs without a display need no QtGui.
    FileType(const QString &description, bool binary, int operations, int defaultOperation = 0,
             bool history = false, FileTypeHandler *handler = nullptr,
             std::shared_ptr<const QPixmap> icon = {});
    virtual ~FileType();
    FileType(const FileType &) = delete;
    FileType &operator=(const FileType &) = delete;

    // Performs the default operation: of defaultOperation() AND operations(), the first bit
    // set in the order disassemble, view, edit, load, run, compile, build; false with none.
    virtual bool open(const Path &path, ProjectFile *file);
    // Each passes the call to the handler and answers its result; false without a handler.
    virtual bool disassemble(const Path &path, ProjectFile *file);
    virtual bool preprocess(const Path &path, ProjectFile *file);
    virtual bool view(const Path &path, ProjectFile *file);
    virtual bool edit(const Path &path, ProjectFile *file);
    virtual bool load(const Path &path, ProjectFile *file);
    virtual bool run(const Path &path, ProjectFile *file);
    virtual bool compile(const Path &path, ProjectFile *file);
    virtual bool build(const Path &path, ProjectFile *file);

    const QString &description() const { return m_description; }
    void setDescription(const QString &text) { m_description = text; }
    bool binary() const { return m_binary; }
    int operations() const { return m_operations; }
    void addOperation(int bits) { m_operations |= bits; }
    int defaultOperation() const { return m_defaultOperation; }
    bool history() const { return m_history; }
    FileTypeHandler *handler() const { return m_handler; }

    // "View", "Disassemble", "Edit", "Load", "Run", "Compile", "Build"; empty for any other value.
    static QString getOperationDescription(int operation);

    // The type's icon, or the generic one; null when neither can be made (no display).
    const QPixmap *pixmap() const;
    void setPixmap(std::shared_ptr<const QPixmap> pixmap);
    // The generic text-document icon's source, installed by the GUI layer.
    static void setGenericPixmapProvider(const QPixmap *(*provider)());
    static bool hasGenericPixmapProvider();
    static const QPixmap *genericPixmap();

private:
    QString m_description;
    bool m_binary;
    std::shared_ptr<const QPixmap> m_pixmap;
    int m_operations;
    int m_defaultOperation;
    bool m_history;
    FileTypeHandler *m_handler;
};

// The registry: file types by lower-case extension or by XML document type. It owns the
// types stored in it.
class FileTypes
{
public:
    explicit FileTypes(FileTypeHandler *handler = nullptr) : m_handler(handler) {}
    ~FileTypes();
    FileTypes(const FileTypes &) = delete;
    FileTypes &operator=(const FileTypes &) = delete;

    FileTypeHandler *handler() const { return m_handler; }

    // Stores the type under the key, replacing an earlier entry; a replaced type that no other
    // key holds is deleted, so a caller must not keep it.
    FileType *add(const QString &key, FileType *type);
    // The text after the last dot of the file name, lower-cased; empty when there is none.
    static QString getExtension(const Path &path);
    // For an XML file the type registered under its document type, if any; otherwise the type
    // of its extension; null when none.
    FileType *getFileType(const Path &path) const;
    // The icon of the path's type, or the generic one.
    const QPixmap *pixmap(const Path &path) const;

private:
    QMap<QString, FileType *> m_types;
    FileTypeHandler *m_handler;
};
