// Writes the index cache of a help definition file, as the IDE reads it at start-up:
//   dravo_helpindex <contents.xml>
// reads the definition file, runs the help store's index builder over its pages (titles from
// the pages, the word index) and writes <name>.bin beside it. A definition file that does not
// load, a page of the contents that cannot be read or has no title, ends with status 1 and a
// message naming the file; an earlier cache is then left as it was.
#include "ide/help/model/HelpStore.h"
#include "foundation/SaveDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "dravo_helpindex: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return fail(QStringLiteral("usage: dravo_helpindex <contents.xml>"));
    const QString definition = QFileInfo(args.at(1)).absoluteFilePath();
    const QString directory = QFileInfo(definition).absolutePath();

    HelpStore store;
    store.contents().setRootDirectory(QFileInfo(directory).absolutePath());
    if (!store.loadDefinitionFile(definition))
        return fail(QStringLiteral("'%1': the definition file does not load").arg(definition));
    if (store.contents().topLevelCount() == 0)
        return fail(QStringLiteral("'%1': the table of contents is empty").arg(definition));
    // Every page must be there to be read: a page missing from the build is a fault of the help.
    for (HelpEntry *e : store.contents().preorder()) {
        const QString url = e->url(true);
        if (!url.isEmpty() && !QFileInfo(url).isFile())
            return fail(QStringLiteral("'%1': the contents name the page '%2', which does not exist")
                            .arg(definition, url));
    }
    store.processHtmlFile();
    for (HelpEntry *e : store.contents().preorder())
        if (!e->url().isEmpty() && e->title().startsWith(QLatin1String("no title provided")))
            return fail(QStringLiteral("'%1': the page has no title").arg(e->url(true)));

    const QString cache = HelpStore::binFileName(definition);
    QTx::SaveDevice out(cache);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("'%1': %2").arg(cache, out.reason()));
    out.write(writeHelpCache(store.cacheData(directory)));
    if (!out.commit())
        return fail(QStringLiteral("'%1': %2").arg(cache, out.reason()));
    return 0;
}
