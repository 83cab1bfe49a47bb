#include "ide/help/docgen/DocGenOutput.h"

#include "foundation/SaveDevice.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace {

// The entity references of HTML that XML does not predefine, as the generator writes them.
const QHash<QString, int> &htmlEntities()
{
    static const QHash<QString, int> table = {
        {QStringLiteral("nbsp"), 160},   {QStringLiteral("ndash"), 8211}, {QStringLiteral("mdash"), 8212},
        {QStringLiteral("hellip"), 8230}, {QStringLiteral("lsquo"), 8216}, {QStringLiteral("rsquo"), 8217},
        {QStringLiteral("ldquo"), 8220}, {QStringLiteral("rdquo"), 8221}, {QStringLiteral("plusmn"), 177},
        {QStringLiteral("middot"), 183}, {QStringLiteral("copy"), 169},   {QStringLiteral("reg"), 174},
        {QStringLiteral("trade"), 8482}, {QStringLiteral("times"), 215},  {QStringLiteral("divide"), 247},
        {QStringLiteral("deg"), 176},    {QStringLiteral("micro"), 181},  {QStringLiteral("bull"), 8226},
    };
    return table;
}

void reference(QByteArray &out, char32_t code)
{
    out += "&#";
    out += QByteArray::number(uint(code));
    out += ';';
}

} // namespace

namespace DocGenOutput {

QByteArray encode(const QString &text, char16_t highest, bool xmlEntities)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (xmlEntities && c == '&') {
            qsizetype end = i + 1;
            while (end < size && end - i <= 16 && text.at(end).isLetterOrNumber() && text.at(end).unicode() < 0x80)
                ++end;
            if (end < size && end > i + 1 && text.at(end) == QLatin1Char(';')) {
                const auto found = htmlEntities().constFind(text.mid(i + 1, end - i - 1));
                if (found != htmlEntities().constEnd()) {
                    reference(out, char32_t(*found));
                    i = end;
                    continue;
                }
            }
            out += '&';
            continue;
        }
        if (xmlEntities && ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)) {
            // Characters XML does not allow, not even as references (a form feed, other
            // control characters): a page holding one would not be read at all.
            continue;
        }
        if (c <= highest) {
            out += char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            reference(out, QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
            ++i;
            continue;
        }
        // A lone surrogate is no character: it becomes the replacement character.
        reference(out, QChar::isSurrogate(c) ? char32_t(0xFFFD) : char32_t(c));
    }
    return out;
}

QString targetPath(const QString &fileName, const QString &outputDirectory, QString *reason)
{
    const QStringList parts = QDir::fromNativeSeparators(fileName).split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral(".."))) {
        *reason = QStringLiteral("the name has a '..' component");
        return QString();
    }
    const QString directory = QDir::cleanPath(QDir(outputDirectory).absolutePath());
    if (QDir::isAbsolutePath(fileName)) {
        const QString path = QDir::cleanPath(fileName);
        if (!path.startsWith(directory + QLatin1Char('/'))) {
            *reason = QStringLiteral("the name lies outside the output directory '%1'").arg(directory);
            return QString();
        }
        return path;
    }
    return QDir::cleanPath(directory + QLatin1Char('/') + fileName);
}

namespace {

// Why the page's bytes are no well-formed XML, or an empty text. A table of contents is a
// fragment of the help's contents file: it is read inside a root element.
QString xmlProblem(const QString &path, const QByteArray &bytes)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool page = suffix == u"htm" || suffix == u"html" || suffix == u"xhtml";
    if (!page && suffix != u"xml")
        return QString();
    QXmlStreamReader reader(page ? bytes : QByteArray("<r>") + bytes + QByteArray("</r>"));
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return QString();
    return QStringLiteral("not well-formed XML at line %1, column %2: %3")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reader.errorString());
}

} // namespace

bool writeFiles(const QList<GeneratedFile> &files, const QString &outputDirectory, QStringList *refused,
                QString *failedFile)
{
    for (const GeneratedFile &file : files) {
        QString reason;
        const QString path = targetPath(file.fileName, outputDirectory, &reason);
        if (path.isEmpty()) {
            refused->append(QStringLiteral("'%1' not written: %2").arg(file.fileName, reason));
            continue;
        }
        // The help reads its pages with an XML reader: a page it could not read is not written
        // (an earlier good one stays).
        const QByteArray bytes = encode(file.content, 0x7F, true);
        if (const QString problem = xmlProblem(path, bytes); !problem.isEmpty()) {
            refused->append(QStringLiteral("'%1' not written: %2").arg(file.fileName, problem));
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QTx::SaveDevice out(path);
        // (The reason goes with the refused ones: the file and what the system said.)
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) < 0 || !out.commit()) {
            refused->append(out.errorString());
            *failedFile = file.fileName;
            return false;
        }
    }
    return true;
}

} // namespace DocGenOutput
