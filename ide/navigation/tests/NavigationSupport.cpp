/*
 * Turns what a parser reports and what a database holds into plain lines of text, so that a test
 * can compare whole lists of strings. The recorders append one string for each callback in the
 * order of arrival, which keeps nesting visible. SourceFile puts a text on disk under a path that
 * stays the same when the text is rewritten. listEntries works on the finished database instead:
 * it walks the containers from the root and sorts the result, so it shows content and not order.
 */
#include "NavigationSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace navtest {

// The text is filled in last, so a percent sign in a directive is not taken for a place marker.
void RecordingReceiver::preprocessorLine(const QString &text, int line)
{
    events << QStringLiteral("pp %1 %2").arg(line).arg(text);
}

void RecordingReceiver::fixmeComment(const QString &tag, int line)
{
    events << QStringLiteral("fixme %1 %2").arg(line).arg(tag);
}

// The phylum is recorded as its number, not through phylumName, and the line is written as it was
// received, with nothing added.
void RecordingReceiver::declareContainer(SourceBrowserObject::Phylum phylum, const QString &name,
                                         const QString &text, const QString &scope, int line)
{
    events << QStringLiteral("container %1 %2 [%3] [%4] %5").arg(phylum).arg(name, text, scope).arg(line);
}

// Carries no name; which container it closes follows from its position among the recorded events.
void RecordingReceiver::endContainer()
{
    events << QStringLiteral("end");
}

void RecordingReceiver::declareObject(SourceBrowserObject::Phylum phylum, const QString &name,
                                      const QString &text, int line)
{
    events << QStringLiteral("object %1 %2 [%3] %4").arg(phylum).arg(name, text).arg(line);
}

void RecordingReceiver::visibilityChange(SourceBrowserObject::Access access, int line)
{
    events << QStringLiteral("access %1 %2").arg(access).arg(line);
}

void RecordingLog::beginGroup(const QString &text, int)
{
    lines << QLatin1Char('[') + text;
}

void RecordingLog::endGroup(const QString &)
{
    lines << QStringLiteral("]");
}

// A diagnostic of another level fails the running test here but is still recorded.
void RecordingLog::addResult(const Bookmark &record, int)
{
    EXPECT_EQ(record.level(), Bookmark::Error);
    lines << QStringLiteral("%1: %2").arg(record.line()).arg(record.title());
}

// m_dir is declared before m_path, so the directory exists when the path is built from it. It is
// removed together with this object, which must therefore outlive every use of the path.
SourceFile::SourceFile(const QByteArray &text, const QString &name)
    : m_path(m_dir.path() + QLatin1Char('/') + name)
{
    rewrite(text);
}

// Truncation drops the rest of a longer earlier text. The file is closed on return, so a reader
// started afterwards sees the whole new text.
void SourceFile::rewrite(const QByteArray &text)
{
    QFile file(m_path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QString phylumName(int phylum)
{
    switch (phylum) {
    case SourceBrowserObject::ClassPhylum: return QStringLiteral("class");
    case SourceBrowserObject::MethodPhylum: return QStringLiteral("function");
    case SourceBrowserObject::VariablePhylum: return QStringLiteral("variable");
    case SourceBrowserObject::TypedefPhylum: return QStringLiteral("typedef");
    case SourceBrowserObject::StructPhylum: return QStringLiteral("struct");
    case SourceBrowserObject::EnumPhylum: return QStringLiteral("enum");
    case SourceBrowserObject::NamespacePhylum: return QStringLiteral("namespace");
    case SourceBrowserObject::MacroPhylum: return QStringLiteral("macro");
    default: return QStringLiteral("none");
    }
}

QStringList listEntries(const SourceBrowserDatabase &database)
{
    QStringList out;
    // Stored lines count from 0, and -1 means not set. Declaration 3 with definition 10 gives 4;
    // without the declaration it gives 11.
    auto line = [](const SourceBrowserObject *o) {
        return o->declarationLine >= 0 ? o->declarationLine + 1 : o->definitionLine + 1;
    };
    // A std::function, because the lambda has to call itself for nested containers.
    std::function<void(const SourceBrowserContainer *, bool)> walk =
        [&](const SourceBrowserContainer *container, bool top) {
            for (const SourceBrowserMethod *m : container->methodList())
                out << QStringLiteral("function %1 %2").arg(m->path()).arg(line(m));
            for (const SourceBrowserVariable *v : container->variablesList())
                out << QStringLiteral("variable %1 %2").arg(v->path()).arg(line(v));
            // The kind comes from the entry, so one in this list that has another phylum is named
            // by that phylum.
            for (const SourceBrowserVariable *t : container->typedefList())
                out << QStringLiteral("%1 %2 %3").arg(phylumName(t->phylum), t->path()).arg(line(t));
            for (const SourceBrowserContainer *s : container->structList()) {
                out << QStringLiteral("struct %1 %2").arg(s->path()).arg(line(s));
                walk(s, false);
            }
            for (const SourceBrowserContainer *n : container->scopeList()) {
                out << QStringLiteral("namespace %1 %2").arg(n->path()).arg(line(n));
                walk(n, false);
            }
            // Classes are walked once, from the file level, where every class of any depth is.
            if (top) {
                for (const SourceBrowserContainer *c : container->classList()) {
                    out << QStringLiteral("%1 %2 %3").arg(phylumName(c->phylum), c->path()).arg(line(c));
                    for (const SourceBrowserMethod *m : c->methodList())
                        out << QStringLiteral("function %1 %2").arg(m->path()).arg(line(m));
                    for (const SourceBrowserVariable *v : c->variablesList())
                        out << QStringLiteral("variable %1 %2").arg(v->path()).arg(line(v));
                    for (const SourceBrowserVariable *t : c->typedefList())
                        out << QStringLiteral("%1 %2 %3").arg(phylumName(t->phylum), t->path()).arg(line(t));
                    // Structs inside a class are listed by name only; unlike those in the walk
                    // above, their members are not visited.
                    for (const SourceBrowserContainer *s : c->structList())
                        out << QStringLiteral("struct %1 %2").arg(s->path()).arg(line(s));
                }
            }
        };
    walk(&database.root, true);
    for (const SourceBrowserMacro *macro : database.root.macroList())
        out << QStringLiteral("macro %1").arg(macro->name);
    out.sort();
    return out;
}

} // namespace navtest
