// The failures of reading and writing solution files, and the handlers through which a caller
// can help a load or a save along.
#pragma once

#include <QString>

class ProjectElement;
class ProjectTemplates;

// How deeply a solution's elements may nest, imported solutions included, and how deeply the
// folders and files of a project template may nest. Deeper input is refused by the reader
// (the solution does not load; the template's deeper elements are skipped with a warning), so
// that no walk over the tree runs out of stack.
inline constexpr int maxSolutionNesting = 256;

// Whether name can be written as an attribute name that the solution reader (and any XML
// reader) reads back: an ASCII letter or '_', then ASCII letters, digits, '_' or '-'.
bool isSolutionAttributeName(const QString &name);

// A solution that could not be loaded. subject followed by message is the whole sentence, for
// example the file's path and " does not exist"; an XML syntax error has a position (the line
// counted from 1, the column 0) and the reader's text as message.
struct SolutionLoadError
{
    QString subject;
    bool hasPosition = false;
    QString message;
    int line = 0;
    int column = 0;
    // A solution file that does not exist: its path as the load looked for it; for an imported
    // one also the file whose <import> names it and that element's line (counted from 1). The
    // message then says both: " does not exist; <importer> imports it on line <n>".
    QString missingFile{};
    QString importedBy{};
    int importLine = 0;

    QString text() const { return subject + message; }
    // A parse error for a person: "<file>:<line>:<column>: <message>" (the column left out when
    // it is not known); text() for any other error.
    QString located() const
    {
        if (!hasPosition)
            return text();
        return column > 0 ? QStringLiteral("%1:%2:%3: %4").arg(subject).arg(line).arg(column).arg(message)
                          : QStringLiteral("%1:%2: %3").arg(subject).arg(line).arg(message);
    }
};

// A solution file that could not be written.
struct SolutionSaveError
{
    ProjectElement *solution = nullptr;
    QString error; // the file and the reason
};

// Asked when a solution file to be loaded does not exist; true when the handler made the file
// available.
class ProjectFileNotFoundErrorHandler
{
public:
    virtual ~ProjectFileNotFoundErrorHandler() = default;
    virtual bool retry(const QString &path) = 0;
};

// Asked when a project names an empty template; true when the handler wrote the template's
// name into templateName.
class TemplateNotFoundErrorHandler
{
public:
    virtual ~TemplateNotFoundErrorHandler() = default;
    virtual bool retry(ProjectTemplates *templates, const QString &projectName, QString &templateName) = 0;
};

// Asked when a solution file could not be written; true to try once more.
class ProjectFileSaveErrorHandler
{
public:
    virtual ~ProjectFileSaveErrorHandler() = default;
    virtual bool retry(ProjectElement *solution) = 0;
};

// The document type of solution files: the product name and "_Project_File".
QString solutionDocumentType();

// The written form of an attribute value: characters from U+0080 up become numeric character
// references, so that no character is lost whatever the reader's encoding; what is below stays.
// Applied to the writer's bytes (UTF-8 from U+0080 up).
std::string referencesForNonAscii(const std::string &bytes);
