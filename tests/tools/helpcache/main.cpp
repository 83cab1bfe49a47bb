// Writes a help index cache with Qt's own serializer (QDataStream, Qt 3.3 layout) from a JSON
// description, for the readers' tests:
//   helpcache <description.json> <out.bin>
//   helpcache --synthetic <entries> <words> <pages per word> <out.bin>
// JSON: {"quicklinks": [[title, url], ...], "root": {"title", "url", "id", "children": [...]},
// "words": [{"word", "pages": [[id, count], ...]}]}. "quickLinkCount" (top level),
// "childCount" (a record) and "pageCount" (a word) replace the real count, for damaged caches.
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/helpcache/Usage.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

static void writeRecord(QDataStream &out, const QJsonObject &r)
{
    const QJsonArray children = r.value("children").toArray();
    out << qint32(r.contains("childCount") ? r.value("childCount").toInt() : children.size());
    out << r.value("title").toString() << r.value("url").toString() << qint32(r.value("id").toInt());
    for (const QJsonValue &c : children)
        writeRecord(out, c.toObject());
}

static void writeJson(QDataStream &out, const QJsonObject &d)
{
    const QJsonArray links = d.value("quicklinks").toArray();
    out << qint32(d.contains("quickLinkCount") ? d.value("quickLinkCount").toInt() : links.size());
    for (const QJsonValue &l : links)
        out << l.toArray().at(0).toString() << l.toArray().at(1).toString();
    writeRecord(out, d.value("root").toObject());
    const QJsonArray words = d.value("words").toArray();
    out << qint32(words.size());
    for (const QJsonValue &v : words) {
        const QJsonObject w = v.toObject();
        const QJsonArray pages = w.value("pages").toArray();
        out << w.value("word").toString();
        out << qint32(w.contains("pageCount") ? w.value("pageCount").toInt() : pages.size());
        for (const QJsonValue &p : pages)
            out << qint32(p.toArray().at(0).toInt()) << qint32(p.toArray().at(1).toInt());
    }
}

// A book of `entries` pages (ids 1..entries, in books of 50) and `words` words "w<n>", each on
// `perWord` pages spread over the entries.
static void writeSynthetic(QDataStream &out, int entries, int words, int perWord)
{
    out << qint32(0);
    const int books = (entries + 49) / 50;
    out << qint32(books) << QStringLiteral("Synthetic") << QString() << qint32(0);
    int id = 1;
    for (int b = 0; b < books; ++b) {
        const int pages = qMin(50, entries - b * 50);
        out << qint32(pages) << QStringLiteral("Book %1").arg(b) << QString() << qint32(1000000 + b);
        for (int p = 0; p < pages; ++p, ++id)
            out << qint32(0) << QStringLiteral("Page %1").arg(id) << QStringLiteral("p%1.htm").arg(id) << qint32(id);
    }
    out << qint32(words);
    for (int w = 0; w < words; ++w) {
        out << QStringLiteral("w%1").arg(w) << qint32(perWord);
        for (int p = 0; p < perWord; ++p)
            out << qint32(1 + (w * 7 + p * 131) % entries) << qint32(1 + (w + p) % 9);
    }
}

int dravoProgramBody(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool synthetic = args.size() == 6 && args.at(1) == QLatin1String("--synthetic");
    if (!synthetic && args.size() != 3)
        return usage();
    QSaveFile file(args.last());
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "'%s': %s\n", qPrintable(args.last()), qPrintable(file.errorString()));
        return 1;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_3_3);
    if (synthetic) {
        writeSynthetic(out, args.at(2).toInt(), args.at(3).toInt(), args.at(4).toInt());
    } else {
        QFile in(args.at(1));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "'%s': %s\n", qPrintable(args.at(1)), qPrintable(in.errorString()));
            return 1;
        }
        QJsonParseError error;
        const QJsonDocument d = QJsonDocument::fromJson(in.readAll(), &error);
        if (d.isNull()) {
            std::fprintf(stderr, "'%s': %s at offset %d\n", qPrintable(args.at(1)), qPrintable(error.errorString()), error.offset);
            return 1;
        }
        writeJson(out, d.object());
    }
    if (!file.commit()) {
        std::fprintf(stderr, "'%s': %s\n", qPrintable(args.last()), qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
