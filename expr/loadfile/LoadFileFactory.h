// The load-file factory: the plain load-file formats by type name, detection by file name,
// and creation of their readers.
#pragma once

#include <QList>
#include <QString>

class LoadFileInterface;

// One format: the type name given to create(), file-dialog patterns and the shown name.
// The strings are static.
struct LoadFileTypeInfo
{
    const char *type;
    const char *patterns;
    const char *description;
};

class LoadFileFactory
{
public:
    // A factory knowing "bin", "ihex", "hex", "tihex" and "srec", in that order.
    LoadFileFactory();
    LoadFileFactory(const LoadFileFactory &) = delete;
    LoadFileFactory &operator=(const LoadFileFactory &) = delete;
    virtual ~LoadFileFactory();

    // Reads the whole file with the reader of the type; null for an unknown type. Reader
    // errors are thrown as HException and no load file is returned then.
    virtual LoadFileInterface *create(const QString &fileName, const char *type);
    // Deletes a load file obtained from create(); null is ignored.
    virtual void destroy(LoadFileInterface *loadFile);
    // The type for the file name's suffix (case-sensitive), or null; the file is not opened.
    virtual const char *detect(const QString &fileName);

    const QList<LoadFileTypeInfo> &types() const { return m_types; }

    // The program's single factory, created on first use and never destroyed. A program whose
    // debugger knows more formats installs its own factory with setInstance() at start-up.
    static LoadFileFactory *instance();
    // Takes ownership; replaces the factory made so far, which is kept (live load files may
    // refer to it) for the rest of the program.
    static void setInstance(LoadFileFactory *factory);

protected:
    QList<LoadFileTypeInfo> m_types;
};
