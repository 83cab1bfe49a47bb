// navdump [-q] FILE...: parses each file into a database of its own and prints one line per
// entry: file, 1-based first and last line (the declaration's, else the definition's; 0 for
// macros), kind, name and scope path, separated by tabs. With -q every file goes into one database, as the
// source browser keeps it, and only the number of entries is printed.
#include "foundation/Path.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/navdump/Usage.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>

namespace {

const char *kindName(int phylum)
{
    switch (phylum) {
    case SourceBrowserObject::ClassPhylum: return "class";
    case SourceBrowserObject::MethodPhylum: return "function";
    case SourceBrowserObject::VariablePhylum: return "variable";
    case SourceBrowserObject::TypedefPhylum: return "typedef";
    case SourceBrowserObject::StructPhylum: return "struct";
    case SourceBrowserObject::EnumPhylum: return "enum";
    case SourceBrowserObject::NamespacePhylum: return "namespace";
    case SourceBrowserObject::MacroPhylum: return "macro";
    default: return "none";
    }
}

void print(const QString &file, const SourceBrowserObject *entry)
{
    const bool declared = entry->declarationLine >= 0;
    int line = declared ? entry->declarationLine + 1 : entry->definitionLine + 1;
    int end = declared ? entry->declarationEndLine + 1 : entry->definitionEndLine + 1;
    if (entry->phylum == SourceBrowserObject::MacroPhylum)
        line = end = 0;
    const QByteArray text = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                                .arg(file)
                                .arg(line)
                                .arg(std::max(end, line))
                                .arg(QLatin1String(kindName(entry->phylum)), entry->name, entry->scopePath)
                                .toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

// Every entry once: classes from the file level (where all of them are listed), the rest from
// the container that holds them.
int list(const QString &file, const SourceBrowserDatabase &database, bool quiet)
{
    int count = 0;
    auto record = [&](const SourceBrowserObject *entry) {
        ++count;
        if (!quiet)
            print(file, entry);
    };
    std::function<void(const SourceBrowserContainer *)> members = [&](const SourceBrowserContainer *c) {
        for (const SourceBrowserMethod *m : c->methodList())
            record(m);
        for (const SourceBrowserVariable *v : c->variablesList())
            record(v);
        for (const SourceBrowserVariable *t : c->typedefList())
            record(t);
        for (const SourceBrowserContainer *s : c->structList()) {
            record(s);
            members(s);
        }
        for (const SourceBrowserContainer *n : c->scopeList()) {
            record(n);
            for (const SourceBrowserMethod *m : n->methodList())
                record(m);
            for (const SourceBrowserVariable *v : n->variablesList())
                record(v);
            for (const SourceBrowserVariable *t : n->typedefList())
                record(t);
            for (const SourceBrowserContainer *s : n->structList()) {
                record(s);
                members(s);
            }
        }
    };
    members(&database.root);
    for (const SourceBrowserContainer *c : database.root.classList()) {
        record(c);
        for (const SourceBrowserMethod *m : c->methodList())
            record(m);
        for (const SourceBrowserVariable *v : c->variablesList())
            record(v);
        for (const SourceBrowserVariable *t : c->typedefList())
            record(t);
    }
    for (const SourceBrowserMacro *macro : database.root.macroList())
        record(macro);
    return count;
}

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    int first = 1;
    const bool quiet = argc > 1 && std::strcmp(argv[1], "-q") == 0;
    if (quiet)
        ++first;
    if (first >= argc)
        return usage();
    if (quiet) {
        SourceBrowserDatabase database;
        SourceBrowserCParser parser(&database, nullptr, nullptr);
        for (int i = first; i < argc; ++i)
            parser.parseFile(Path(QString::fromLocal8Bit(argv[i])));
        std::printf("%d entries\n", list(QString(), database, true));
        return 0;
    }
    for (int i = first; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        SourceBrowserDatabase database;
        SourceBrowserCParser parser(&database, nullptr, nullptr);
        parser.parseFile(Path(file));
        list(file, database, false);
    }
    return 0;
}
