#include "ide/editor/core/CodeEditFile.h"

#include "foundation/QTxFiles.h"
#include "foundation/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace CodeEditFile {

namespace {

bool isLocale(const QString &name)
{
    return name.isNull() || name == QLatin1String("Default");
}

// The converter for a codec name; the locale's for null, "Default" and names Qt does not know.
QStringConverter::Encoding encodingOf(const QString &name)
{
    if (isLocale(name))
        return QStringConverter::System;
    if (name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0)
        return QStringConverter::Utf8;
    const std::optional<QStringConverter::Encoding> e = QStringConverter::encodingForName(name.toLatin1().constData());
    return e ? *e : QStringConverter::System;
}

// Whether the name is one of the offered encodings that Qt's own converters do not have (the
// single-byte and East Asian code pages): those go through the codec module.
bool isNamedCodec(const QString &name)
{
    if (isLocale(name) || name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0)
        return false;
    return !QStringConverter::encodingForName(name.toLatin1().constData()) && hasNamedCodec(name);
}

const QString &lineBreak(int lineEnding)
{
    static const QString cr = QStringLiteral("\r"), lf = QStringLiteral("\n"), crlf = QStringLiteral("\r\n");
    return lineEnding == CR ? cr : lineEnding == LF ? lf : crlf;
}

// A byte-order mark at the start is text like any other: it is kept and written back. A whole
// file is decoded at once: a sequence cut off by its end is an error, not state to carry on.
constexpr QStringConverter::Flags keepBom = QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;

} // namespace

bool scanUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of bytes below 0x7F, nearly all of a source file, are passed over eight at a
        // time. Adding one to each byte sets its top bit just where the byte is 0x7F; no byte
        // below 0x80 carries into the next.
        while (n - i >= 8) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if ((word | (word + 0x0101010101010101ull)) & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i++];
        if (c < 0x7F)
            continue;
        int more;
        if (c <= 0xBF || c >= 0xFE)
            return false;
        else if (c <= 0xDF)
            more = 1;
        else if (c <= 0xEF)
            more = 2;
        else if (c <= 0xF7)
            more = 3;
        else if (c <= 0xFB)
            more = 4;
        else
            more = 5;
        if (n - i < more)
            return false;
        for (int k = 0; k < more; ++k)
            if ((p[i++] & 0xC0) != 0x80)
                return false;
    }
    return true;
}

bool codecExists(const QString &name)
{
    if (isLocale(name) || name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0)
        return true;
    return QStringConverter::encodingForName(name.toLatin1().constData()).has_value() || hasNamedCodec(name);
}

namespace {

// The whole text under the codec decode() chooses; null ok: no codec for the name.
QString decodeWhole(const QByteArray &bytes, const QString &codecNameIn, const QString &defaultCodec,
                    QString *codecName, bool *ok)
{
    *ok = false;
    Decoded d;
    d.codecName = codecNameIn;
    if (d.codecName == QLatin1String("Default")) {
        // The scan accepts sequences (five and six bytes, overlong forms) that no decoder takes
        // back unchanged: those files are not read as UTF-8 either.
        if (scanUtf8(bytes)) {
            QStringDecoder probe(QStringConverter::Utf8, keepBom);
            QString decoded = probe.decode(bytes);
            if (!probe.hasError()) {
                *codecName = QStringLiteral("utf8");
                *ok = true;
                return decoded;
            }
        }
        if (d.codecName == QLatin1String("Default") && !defaultCodec.isEmpty()
            && defaultCodec != QLatin1String("Default"))
            d.codecName = defaultCodec;
    }
    QString text;
    if (isNamedCodec(d.codecName)) {
        if (!decodeWithNamedCodec(d.codecName, bytes, &text)) {
            // Bytes the chosen encoding cannot read would come back as replacement characters
            // at the next save: keep every byte as one character instead.
            d.codecName = QStringLiteral("ISO-8859-1");
            text = QString::fromLatin1(bytes);
        }
    } else {
        QStringDecoder decoder(encodingOf(d.codecName), keepBom);
        if (!decoder.isValid()) {
            *codecName = d.codecName;
            return QString();
        }
        text = decoder.decode(bytes);
        if (decoder.hasError() && encodingOf(d.codecName) == QStringConverter::System) {
            // The locale's encoding would replace bytes it cannot read, and the next save would
            // write the replacements: read every byte as one character instead.
            d.codecName = QStringLiteral("ISO-8859-1");
            text = QString::fromLatin1(bytes);
        }
    }
    *codecName = d.codecName;
    *ok = true;
    return text;
}

} // namespace

QString decodeText(const QByteArray &bytes, QString *codecName)
{
    QString name;
    bool ok = false;
    QString text = decodeWhole(bytes, QStringLiteral("Default"), QString(), &name, &ok);
    if (codecName)
        *codecName = name;
    return text;
}

Decoded decode(const QByteArray &bytes, const QString &codecNameIn, const QString &defaultCodec)
{
    Decoded d;
    bool ok = false;
    const QString text = decodeWhole(bytes, codecNameIn, defaultCodec, &d.codecName, &ok);
    if (!ok)
        return d;

    int ending = NoneSeen;
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    qsizetype start = 0;
    d.lines.reserve(bytes.count('\n') + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const ushort c = s[i].unicode();
        if (c != '\n' && c != '\r')
            continue;
        int kind = LF;
        d.lines.append(QString(s + start, i - start));
        if (c == '\r') {
            if (i + 1 < n && s[i + 1].unicode() == '\n') {
                kind = CRLF;
                ++i;
            } else {
                kind = CR;
            }
        }
        if (ending != NoneSeen && ending != kind)
            d.inconsistent = true;
        ending = kind;
        start = i + 1;
    }
    d.lines.append(QString(s + start, n - start));
    d.lineEnding = (d.inconsistent || ending == NoneSeen) ? LF : ending;
    d.ok = true;
    return d;
}

QByteArray encode(const QStringList &lines, const QString &codecName, int lineEnding)
{
    if (isNamedCodec(codecName)) {
        // Encoded as one text: the stateful encodings (JIS7) carry their shift state across
        // line breaks.
        QByteArray out;
        encodeWithNamedCodec(codecName, lines.join(lineBreak(lineEnding)), &out);
        return out;
    }
    QStringEncoder encoder(encodingOf(codecName), QStringConverter::Flag::Default);
    // The break in the encoding too: two or four bytes each in UTF-16 and UTF-32.
    const QByteArray br = encoder.encode(lineBreak(lineEnding));
    QByteArray out;
    qsizetype size = 0;
    for (const QString &l : lines)
        size += l.size() + 2;
    out.reserve(size);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i)
            out += br;
        out += encoder.encode(lines.at(i));
    }
    return out;
}

bool canEncode(const QString &text, const QString &codecName)
{
    if (isNamedCodec(codecName)) {
        QByteArray bytes;
        QString back;
        return encodeWithNamedCodec(codecName, text, &bytes) && decodeWithNamedCodec(codecName, bytes, &back)
               && back == text;
    }
    const QStringConverter::Encoding e = encodingOf(codecName);
    if (e == QStringConverter::Latin1)
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    QStringEncoder encoder(e, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return false;
    QStringDecoder decoder(e, keepBom);
    const QString back = decoder.decode(bytes);
    return !decoder.hasError() && back == text;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Through the one safe save: every write, the flush, the sync and the close are checked and
    // the old file stays byte for byte until the new one is complete. A symbolic link stays a
    // link (its target is replaced); a device or FIFO is written into; a file whose owner a
    // replacement could not keep, or with a second link, gets the new bytes copied into it,
    // with the old ones put back when that fails.
    QTx::SafeSaveFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("'%1': %2").arg(QDir::toNativeSeparators(path),
                                                QString::fromLocal8Bit(strerror(file.error())));
    return false;
}

bool keepBackups(const QString &path, int depth, QString *error)
{
    if (depth <= 0 || !QFileInfo(path).isFile())
        return true;
    const auto name = [&](int n) { return QStringLiteral("%1.~%2~").arg(path).arg(n); };
    const auto failed = [&](const QString &file, int err) {
        if (error)
            *error = QStringLiteral("'%1': %2").arg(QDir::toNativeSeparators(file),
                                                    QString::fromLocal8Bit(strerror(err)));
        return false;
    };
    // The new backup, whole and on the disk, under a name of its own before any backup moves.
    const QString fresh = QStringLiteral("%1.~new-%2~").arg(path).arg(::getpid());
    QString copyError;
    if (!QTx::copyFile(path, fresh, false, true, &copyError)) {
        QFile::remove(fresh);
        if (error)
            *error = copyError.isEmpty() ? QStringLiteral("'%1': the backup could not be written").arg(name(1))
                                         : copyError.replace(fresh, name(1));
        return false;
    }
    // Each move replaces the next name in one step (the first drops the oldest); a move that
    // fails has the earlier ones put back.
    QList<int> moved;
    const auto undo = [&] {
        for (qsizetype i = moved.size() - 1; i >= 0; --i)
            ::rename(QFile::encodeName(name(moved[i] + 1)).constData(), QFile::encodeName(name(moved[i])).constData());
        ::unlink(QFile::encodeName(fresh).constData());
    };
    for (int n = depth - 1; n >= 1; --n) {
        const QByteArray from = QFile::encodeName(name(n));
        struct stat info;
        if (::lstat(from.constData(), &info) != 0)
            continue;
        if (::rename(from.constData(), QFile::encodeName(name(n + 1)).constData()) != 0) {
            const int err = errno;
            undo();
            return failed(name(n + 1), err);
        }
        moved.append(n);
    }
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(name(1)).constData()) != 0) {
        const int err = errno;
        undo();
        return failed(name(1), err);
    }
    return true;
}

} // namespace CodeEditFile
