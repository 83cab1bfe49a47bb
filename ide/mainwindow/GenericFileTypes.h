// The IDE's generic file types: the classes the main window registers its file types as. Only
// the JavaScript type runs files itself and the HTML type views and edits itself; the others
// are known by their class (a solution file loads, a package file installs).
#pragma once

#include "project/FileType.h"

class OmbrelWindow;

class ProjectFileType : public FileType
{
public:
    using FileType::FileType;
};

class PackageFileType : public FileType
{
public:
    using FileType::FileType;
};

class JavaScriptFileType : public FileType
{
public:
    using FileType::FileType;
    // Runs the file's text as a script; false (after a "Cannot open file" box) when it cannot
    // be read.
    bool run(const Path &path, ProjectFile *file) override;
};

class HtmlFileType : public FileType
{
public:
    using FileType::FileType;
    // The page in the help view.
    bool view(const Path &path, ProjectFile *file) override;
    // The file's text in a source editor; true when an editor opened.
    bool edit(const Path &path, ProjectFile *file) override;
};

class BinaryFileType : public FileType
{
public:
    using FileType::FileType;
};

class CFileType : public FileType
{
public:
    using FileType::FileType;
};

class CppFileType : public FileType
{
public:
    using FileType::FileType;
};

class HFileType : public FileType
{
public:
    using FileType::FileType;
};

class AsmFileType : public FileType
{
public:
    using FileType::FileType;
};

class IncFileType : public FileType
{
public:
    using FileType::FileType;
};

// The class a registration row of the main window makes, chosen by the row's description.
FileType *makeGenericFileType(const QString &description, bool binary, int operations, int defaultOperation,
                              bool history, FileTypeHandler *handler, std::shared_ptr<const QPixmap> icon);
