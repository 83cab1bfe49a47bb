#include "ide/packages/PackageXml.h"

#include "foundation/XmlDomFile.h"

#include <QRegularExpression>

namespace PackageXml {

bool parse(const QByteArray &bytes, QDomDocument &doc, QString *error, const QString &name)
{
    // The depth is measured by a streaming pass, which keeps no tree, before the DOM is built.
    QString why;
    if (XmlDom::parse(bytes, name, doc, &why, maxDepth))
        return true;
    doc = QDomDocument();
    if (error) {
        if (name.isEmpty()) {
            // ":L:C: what" of a text without a name.
            static const QRegularExpression located(QStringLiteral("^:(\\d+):(\\d+): "));
            const QRegularExpressionMatch m = located.match(why);
            *error = m.hasMatch() ? QStringLiteral("line %1, column %2: %3")
                                        .arg(m.captured(1), m.captured(2), why.mid(m.capturedLength()))
                                  : why;
        } else {
            *error = why;
        }
    }
    return false;
}

bool parseFile(const QString &path, QDomDocument &doc, QString *error)
{
    QByteArray bytes;
    QString why;
    if (!XmlDom::readBytes(path, bytes, &why, maxFileBytes)) {
        doc = QDomDocument();
        if (error)
            *error = why;
        return false;
    }
    return parse(bytes, doc, error, path);
}

} // namespace PackageXml
