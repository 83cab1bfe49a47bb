// A target definitions document as the targets window and the command-line loader read it:
// DOCTYPE "DravoOmbrel_Target_Definition_File", a root element "objects", one child element per
// target named by the target's class name, with the target's name in "name" and its property
// values in attributes named by the save names.
#pragma once

#include "target/TargetInterface.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QXmlStreamWriter;
class TargetInterfaceFactory;

class TargetDefinitions
{
public:
    static constexpr const char *documentType = "DravoOmbrel_Target_Definition_File";

    struct Entry {
        QString typeName;
        std::unique_ptr<TargetInterface> target;
    };

    // Appends one target per child element of "objects", in document order, made by the
    // factory from the element's tag name, with loadProperties from the element and the
    // element's non-empty "name" as its name. Elements of a class the factory does not know
    // are left out and their tag names listed in skippedClasses. Throws the reader's
    // HException: "Cannot open <path> for reading", "<message> line: <n> column: <m>", or
    // "Cannot load <path>.<p>The document is not of type DravoOmbrel_Target_Definition_File.".
    void loadFromFile(const QString &path, TargetInterfaceFactory &factory);
    // The document of the entries, in order; each target writes its own attributes.
    QString toText() const;
    // Writes one target's empty element: "name" first, then the attributes the target saves in
    // the order of its properties, then any others it wrote, by name (the DOM keeps attributes
    // in a hash, whose order changes from run to run), so an unchanged list gives the same file.
    static void writeTargetElement(QXmlStreamWriter &writer, const QString &typeName, TargetInterface &target);
    // Writes toText() as UTF-8 (the encoding the reader assumes) through a temporary file that
    // replaces the old one only when complete. Throws HException naming the file and the reason
    // ("Cannot open <path> for writing: <reason>" or "Cannot write <path>: <reason>"); the old
    // file is then as it was.
    void saveToFile(const QString &path) const;

    std::vector<Entry> entries;
    QStringList skippedClasses;
};
