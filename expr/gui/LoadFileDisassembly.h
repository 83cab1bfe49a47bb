// The disassembly view of binary and hex load files, reached through their file types.
#pragma once

#include "ide/targetviews/DisassemblyCodeEdit2.h"
#include "project/FileType.h"

#include <memory>

class FileMappings;
class FileTypes;

// The file type of one load-file kind; its disassemble operation opens (or brings forward) the
// file's disassembly window in the main window.
class LoadFileFileType : public FileType
{
public:
    // loadFileType: the load-file factory's type name ("bin", "ihex", ...), a static string.
    LoadFileFileType(const QString &description, const char *loadFileType);
    // The IDE's form: edited as text or bytes and loaded through the handler, disassembled here.
    LoadFileFileType(const QString &description, bool binary, int operations, int defaultOperation, bool history,
                     FileTypeHandler *handler, const char *loadFileType);

    bool disassemble(const Path &path, ProjectElement *projectFile) override;

    const char *loadFileType() const { return m_loadFileType; }

private:
    const char *m_loadFileType;
};

// Registers one LoadFileFileType per load-file extension: bin, rom, hex, lst, txt, s19, srec.
// Without a handler the types only disassemble; with one they also edit (the binary formats
// as bytes, the text formats as text, edit being the default) and load through it.
void registerLoadFileTypes(FileTypes &fileTypes, FileTypeHandler *handler = nullptr);

// A read-only disassembly window over a load file; rereads the file after each build.
class LoadFileDisassemblyCodeEdit : public DisassemblyCodeEdit2
{
    Q_OBJECT
public:
    LoadFileDisassemblyCodeEdit(QWidget *parent, const Path &path, FileMappings *mappings, unsigned flags);
    ~LoadFileDisassemblyCodeEdit() override;

    void setLoadFileType(const char *type) { m_loadFileType = type; }
    const char *loadFileType() const { return m_loadFileType; }

    // Reads the file and lists the disassembly of each section in file order. On a read error
    // the view is emptied, and with reportErrors the error is shown in a message box.
    void generate(bool reportErrors);
    // Regenerates silently.
    void updateAfterBuild() override;

private:
    std::unique_ptr<FileMappings> m_mappings;
    const char *m_loadFileType = nullptr;
};
