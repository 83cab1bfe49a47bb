// Loading a Qt DOM document with its checks. Apart from the other text helpers, so that only
// the programs that read DOM documents link the XML library.
#include "foundation/ConsultedFiles.h"
#include "foundation/HException.h"
#include "foundation/TextUtils.h"

#include <QDomDocument>
#include <QFile>

void loadQDomDocumentFromFile(QDomDocument &document, const QString &fileName,
                              const QString &typeName)
{
    ConsultedFiles::note(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("Cannot open ") + fileName + QStringLiteral(" for reading"));
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &message, &line, &column))
        throw HException(message + QStringLiteral(" line: ") + QString::number(line)
                         + QStringLiteral(" column: ") + QString::number(column));
    if (document.doctype().name() != typeName)
        throw HException(QStringLiteral("Cannot load ") + fileName
                         + QStringLiteral(".<p>The document is not of type ") + typeName
                         + QStringLiteral("."));
}
