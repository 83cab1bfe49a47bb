// Dependency files: any bytes give a list of distinct absolute names, and a file read from disk
// gives what its text gives, with names kept from earlier inputs or without.
#include "buildsystem/DependencyFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList names = DependencyFile::parse(text, QStringLiteral("/p"));
    QSet<QString> seen;
    for (const QString &name : names) {
        fuzz::check(name.startsWith(QLatin1Char('/')), "a name is not absolute", name.toUtf8());
        fuzz::check(!seen.contains(name), "a name is listed twice", name.toUtf8());
        seen.insert(name);
    }
    // Names kept from earlier inputs change nothing: the input read after itself and after a
    // file that names other spellings lists what it lists alone.
    static DependencyFile::Names kept(QStringLiteral("/p"));
    fuzz::check(DependencyFile::parse(text, kept) == names, "kept names list otherwise");
    fuzz::check(DependencyFile::parse(text, kept) == names, "kept names list otherwise the second time");
    if (kept.size() > 100000)
        kept = DependencyFile::Names(QStringLiteral("/p"));
    const QString path = fuzz::writeScratch("input.d", text);
    fuzz::check(DependencyFile::read(path, QStringLiteral("/p")) == names, "the file reads otherwise than its text");
    return 0;
}
