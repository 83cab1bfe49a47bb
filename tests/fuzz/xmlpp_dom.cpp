// The XML preprocessor over Qt's DOM, on a file with macros and directives: the processed tree
// is never malformed (a document with one root element writes text that parses again). The first byte picks expandAll; the
// text up to the first line feed is the macro list.
#include "foundation/XmlPP.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 1)
        return 0;
    const bool expandAll = data[0] & 1;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype newline = rest.indexOf('\n');
    const QString macros = newline < 0 ? QString() : QString::fromUtf8(rest.left(newline));
    // The caller's macro values go into the tree as they are: characters that XML cannot hold
    // there would make any writing unreadable, through no fault of the preprocessor.
    for (const QChar c : macros)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() >= 0xFFFE || c.isSurrogate())
            return 0;
    const QString path = fuzz::writeScratch("input.xml", newline < 0 ? rest : rest.mid(newline + 1));

    XmlPP pp;
    QString error;
    if (!pp.load(path, macros, expandAll, error))
        return 0;
    // A root directive may leave no element, several, or text at the top: no document to write.
    int roots = 0;
    for (QDomNode n = pp.document.firstChild(); !n.isNull(); n = n.nextSibling()) {
        roots += n.isElement();
        if ((n.isText() || n.isCDATASection()) && !n.nodeValue().trimmed().isEmpty())
            return 0;
    }
    if (roots != 1)
        return 0;
    const QString first = pp.document.toString(0);
    QDomDocument again;
    fuzz::check(bool(again.setContent(first)), "the processed document does not parse", first.toUtf8());
    return 0;
}
