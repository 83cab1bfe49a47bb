// Loading a Qt DOM document with its checks. Apart from the other text helpers, so that only
// the programs that read DOM documents link the XML library.
#include "foundation/XmlDomFile.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/HException.h"
#include "foundation/TextUtils.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

void loadQDomDocumentFromFile(QDomDocument &document, const QString &fileName,
                              const QString &typeName)
{
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw HException(QStringLiteral("Cannot open ") + fileName + QStringLiteral(" for reading"));
    }
    // A huge file is refused before it is read (the DOM would hold several times its size), a
    // deep one before its tree is built; damage is told as "<file>:<line>:<column>: <what>".
    QByteArray bytes;
    QString error;
    if (!XmlDom::readBytes(fileName, bytes, &error) || !XmlDom::parse(bytes, fileName, document, &error))
        throw HException(error);
    if (document.doctype().name() != typeName)
        throw HException(QStringLiteral("Cannot load ") + fileName
                         + QStringLiteral(".<p>The document is not of type ") + typeName
                         + QStringLiteral("."));
}

namespace XmlDom {

namespace {

QString located(const QString &name, qint64 line, qint64 column, const QString &what)
{
    return QStringLiteral("%1:%2:%3: %4").arg(name).arg(line).arg(column).arg(what);
}

} // namespace

bool parse(const QByteArray &bytes, const QString &name, QDomDocument &document, QString *error, int maxDepth)
{
    // One pass of the stream reader finds a nest too deep (and most damage) in linear time;
    // the tree is built only from a document that passed it.
    {
        QXmlStreamReader reader(bytes);
        int depth = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement && ++depth > maxDepth) {
                if (error)
                    *error = located(name, reader.lineNumber(), reader.columnNumber(),
                                     QStringLiteral("elements nested deeper than %1 levels").arg(maxDepth));
                document = QDomDocument();
                return false;
            }
            if (token == QXmlStreamReader::EndElement)
                --depth;
        }
        if (reader.hasError()) {
            if (error)
                *error = located(name, reader.lineNumber(), reader.columnNumber(), reader.errorString());
            document = QDomDocument();
            return false;
        }
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, false, &message, &line, &column)) {
        if (error)
            *error = located(name, line, column, message);
        return false;
    }
    return true;
}

bool readBytes(const QString &path, QByteArray &bytes, QString *error, qint64 maxBytes)
{
    ConsultedFiles::note(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (file.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("%1: the file is larger than the limit of %2 bytes").arg(path).arg(maxBytes);
        return false;
    }
    // A file that is no regular file (a pipe) reports no size: at most one byte over the
    // limit is read to see that it is too large.
    bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        bytes.clear();
        if (error)
            *error = QStringLiteral("%1: the file is larger than the limit of %2 bytes").arg(path).arg(maxBytes);
        return false;
    }
    return true;
}

bool readFile(const QString &path, QDomDocument &document, QString *error, qint64 maxBytes, int maxDepth)
{
    QByteArray bytes;
    if (!readBytes(path, bytes, error, maxBytes)) {
        document = QDomDocument();
        return false;
    }
    return parse(bytes, path, document, error, maxDepth);
}

} // namespace XmlDom
