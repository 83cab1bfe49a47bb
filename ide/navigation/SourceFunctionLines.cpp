/*
 * Parses the file into a database that lives only for this call and returns the sorted start lines
 * of the functions defined in it.
 */
#include "ide/navigation/SourceFunctionLines.h"

#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/SourceBrowserDatabase.h"
#include "ide/navigation/SourceBrowserObject.h"

#include <algorithm>

QList<int> sourceFunctionLines(const Path &file)
{
    SourceBrowserDatabase database;
    SourceBrowserCParser parser(&database, nullptr, nullptr);
    parser.parseFile(file);
    // Entries store canonical paths, so the comparison below needs the same form.
    const QString path = file.canonicalPathQString();
    QList<int> lines;
    for (const SourceBrowserMethod *m : database.root.methodList()) {
        // Bodies only: a prototype is no place to jump to.
        if (m->definitionLine >= 0 && m->definitionFile == path)
            lines << m->definitionLine;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}
