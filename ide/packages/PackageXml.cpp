#include "ide/packages/PackageXml.h"

#include <QFile>
#include <QXmlStreamReader>

namespace PackageXml {

bool parse(const QByteArray &bytes, QDomDocument &doc, QString *error)
{
    doc = QDomDocument();
    // The depth is measured by a streaming pass, which keeps no tree; syntax errors are left
    // to the DOM parser, which reports them with their line.
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maxDepth) {
                if (error)
                    *error = QStringLiteral("line %1: elements nested deeper than %2 levels")
                                 .arg(reader.lineNumber())
                                 .arg(maxDepth);
                return false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Invalid) {
            break;
        }
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(bytes, &message, &line, &column)) {
        doc = QDomDocument();
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(message);
        return false;
    }
    return true;
}

bool parseFile(const QString &path, QDomDocument &doc, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        doc = QDomDocument();
        if (error)
            *error = path + QStringLiteral(": cannot be read");
        return false;
    }
    if (file.size() > maxFileBytes) {
        doc = QDomDocument();
        if (error)
            *error = path + QStringLiteral(": the file is larger than the limit of %1 bytes").arg(maxFileBytes);
        return false;
    }
    QString why;
    if (!parse(file.read(maxFileBytes), doc, &why)) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

} // namespace PackageXml
