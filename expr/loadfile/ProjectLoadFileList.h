// Which load files a project (or a command line) downloads, of which type, and where files
// without address information go.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class LoadFileInterface;
class LoadFileList;
class Path;
class ProjectElement;

// The main window and the command-line loader implement the virtual operations. Every load
// file added to a list is owned by it. Failures are HException.
class ProjectLoadFileList
{
public:
    ProjectLoadFileList() = default;
    ProjectLoadFileList(const ProjectLoadFileList &) = delete;
    ProjectLoadFileList &operator=(const ProjectLoadFileList &) = delete;
    virtual ~ProjectLoadFileList();

    // Creates the load file of the type through the program's factory. Throws "<name> does not
    // exist." for a missing file and "Cannot load unknown load file type <name>" when the type
    // is missing or unknown.
    virtual LoadFileInterface *createLoadFile(const Path &path, const char *type, ProjectElement *element,
                                              const QString &configuration);
    // The load address for a file without one; false when there is none.
    virtual bool getLoadAddress(uint32_t &address) = 0;
    // The start address for command-line files without an entry point; the default is 0.
    virtual bool getStartAddress(uint32_t &address);
    // The type of command-line files; "Detect" by default.
    virtual QString getFileType();

    // The element's external_load_file_type unless empty or "Detect", else the type detected
    // from the path; empty when nothing matches.
    QString getLoadFileType(const Path &path, ProjectElement *element, const QString &configuration);
    // A project's load file with the project's load and start addresses applied.
    LoadFileInterface *getLoadFile(const Path &path, const char *type, ProjectElement *element,
                                   const QString &configuration);
    // Appends the element's debug_additional_load_file, if any.
    void addAdditionalLoadFiles(ProjectElement *element, const QString &configuration, LoadFileList &list,
                                bool owned);
    // The additional file and the project's output; returns the output's load file, or null
    // (list unchanged) when the element produces no output.
    LoadFileInterface *getLoadFileList(ProjectElement *element, const QString &configuration, LoadFileList &list);
    // One load file per name; returns the last one made, null for no names.
    LoadFileInterface *getLoadFileList(const QStringList &fileNames, LoadFileList &list);

    // An unsigned C integer literal (0x hexadecimal, leading 0 octal, else decimal) at the
    // start of the text; what follows the number is ignored, no number gives 0, and a value
    // beyond 32 bits gives 0xFFFFFFFF.
    static uint32_t addressFromText(const QString &text);
};
