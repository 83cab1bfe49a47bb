/*
 * Writes and reads bookmark records as a flat sequence of numbers and strings, either as raw bytes
 * or as printable text. Everything is built on two primitives, the integer and the byte, and only
 * these know which form is in use. The stream holds no field names or tags, so writer and reader
 * must visit the fields in exactly the same order. The reader moves one position forward through
 * the bytes and keeps one failure flag, which lets callers read a whole record and test the result
 * once at the end.
 */
#include "ide/history/core/BookmarkStream.h"

#include <QUrl>

#include <limits>

void BookmarkStreamWriter::writeByte(quint8 byte)
{
    if (m_form == Raw) {
        m_bytes.append(char(byte));
        return;
    }
    // The backslash is escaped although it is printable, because the reader takes each one as the
    // start of an escape.
    if (byte >= 0x20 && byte <= 0x7e && byte != '\\') {
        m_bytes.append(char(byte));
        return;
    }
    // Three octal digits; the first comes from the sign-extended byte, so 0x80..0xbf start
    // with 6 and 0xc0..0xff with 7, as the stores written by earlier releases have it.
    const int extended = qint8(byte);
    // For 0x80 the sign-extended value is -128, whose shifted low bits give 6, so the text is
    // "\600". The reader computes octal 600 = 384 and keeps the low eight bits, which gives 0x80
    // again.
    const char escaped[4] = {'\\', char('0' + ((extended >> 6) & 7)), char('0' + ((byte >> 3) & 7)),
                             char('0' + (byte & 7))};
    m_bytes.append(escaped, 4);
}

void BookmarkStreamWriter::writeInt(qint32 value)
{
    if (m_form == Raw) {
        const quint32 u = quint32(value);
        const char b[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
        m_bytes.append(b, 4);
        return;
    }
    m_bytes.append(QByteArray::number(value));
    m_bytes.append('\n');
}

void BookmarkStreamWriter::writeString(const QString &text)
{
    // Null is written as length -1 and empty as length 0, so the stream tells them apart.
    if (text.isNull()) {
        writeInt(-1);
        return;
    }
    // The length counts bytes, not characters or escaped text: "A" is written in printable form as
    // 2, a line feed, then "\000A".
    writeInt(qint32(text.size() * 2));
    for (const QChar c : text) {
        writeByte(quint8(c.unicode() >> 8));
        writeByte(quint8(c.unicode() & 0xff));
    }
}

// Only the calendar day and the clock time are written, without a time zone. An invalid date
// becomes day 0, which the reader takes as no date.
void BookmarkStreamWriter::writeDateTime(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    writeInt(date.isValid() ? qint32(date.toJulianDay()) : 0);
    writeInt(time.isValid() ? qint32(time.msecsSinceStartOfDay()) : 0);
}

void BookmarkStreamWriter::writeStringList(const QStringList &list)
{
    writeInt(qint32(list.size()));
    for (const QString &s : list)
        writeString(s);
}

// The order here is the format: readBookmark must match it field by field, and a new field may
// only be appended at the end, under a higher version number.
void BookmarkStreamWriter::writeBookmark(const Bookmark &b)
{
    writeString(b.url());
    writeString(b.title());
    writeInt(b.visitCount());
    writeDateTime(b.lastVisited());
    writeDateTime(b.lastClosed());
    writeInt(b.rating());
    writeString(b.category()); // an empty category is stored as "Uncategorized"
    writeInt(b.pinned() ? 1 : 0);
    writeStringList(b.userTags());
    writeString(b.internalTags());
    writeString(b.channel());
    writeString(b.content());
    writeString(b.contentType());
    writeDateTime(b.pubDate());
    writeInt(qint32(b.level()));
    writeInt(qint32(b.highlight()));
    // This number must stay although the reader discards it; without it the line number would be
    // read from the wrong place.
    writeInt(-1); // reserved
    writeInt(b.line());
}

bool BookmarkStreamReader::readByte(quint8 &byte)
{
    byte = 0;
    if (!m_ok || m_pos >= m_bytes.size()) {
        m_ok = false;
        return false;
    }
    const quint8 c = quint8(m_bytes.at(m_pos++));
    if (m_form == Raw || c != '\\') {
        byte = c;
        return true;
    }
    // An escape cut short by the end of the input is a failure, not a shorter number.
    if (m_pos + 3 > m_bytes.size()) {
        m_ok = false;
        return false;
    }
    int value = 0;
    for (int i = 0; i < 3; ++i) {
        const char d = m_bytes.at(m_pos++);
        if (d < '0' || d > '7') {
            m_ok = false;
            return false;
        }
        value = value * 8 + (d - '0');
    }
    byte = quint8(value & 0xff);
    return true;
}

qint32 BookmarkStreamReader::readInt()
{
    if (!m_ok)
        return 0;
    if (m_form == Raw) {
        if (m_pos + 4 > m_bytes.size()) {
            m_ok = false;
            m_pos = m_bytes.size();
            return 0;
        }
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return qint32((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]));
    }
    const qsizetype end = m_bytes.indexOf('\n', m_pos);
    // Eleven characters hold every 32-bit value ("-2147483648").
    if (end < 0 || end == m_pos || end - m_pos > 11) {
        m_ok = false;
        m_pos = m_bytes.size();
        return 0;
    }
    bool converted = false;
    const qlonglong v = QByteArray::fromRawData(m_bytes.constData() + m_pos, end - m_pos).toLongLong(&converted, 10);
    // The position passes the line feed before the value is checked, so a number that does not
    // convert is still consumed.
    m_pos = end + 1;
    // The range reaches up to the unsigned maximum, so "4294967295" is accepted and comes back as
    // -1, the same as "-1".
    if (!converted || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max()) {
        m_ok = false;
        return 0;
    }
    return qint32(quint32(v));
}

QString BookmarkStreamReader::readString()
{
    // Length -1 gives a null string without failure. Any other negative length, an odd one, or one
    // beyond the remaining input fails before memory is reserved for it, so a damaged length
    // cannot cause a huge allocation.
    const qint32 length = readInt();
    if (!m_ok || length == -1)
        return QString();
    // Every byte takes at least one character of the input in either form.
    if (length < 0 || (length & 1) || length > m_bytes.size() - m_pos) {
        m_ok = false;
        return QString();
    }
    QString text;
    text.resize(length / 2);
    QChar *out = text.data();
    for (qint32 i = 0; i < length / 2; ++i) {
        quint8 hi = 0, lo = 0;
        if (!readByte(hi) || !readByte(lo))
            return QString();
        out[i] = QChar(ushort((hi << 8) | lo));
    }
    return text;
}

QDateTime BookmarkStreamReader::readDateTime()
{
    // Both numbers are read before either is judged; returning early on day 0 would leave the
    // milliseconds to be taken for the next field.
    const qint32 day = readInt();
    const qint32 ms = readInt();
    if (!m_ok || day <= 0)
        return QDateTime();
    const QDate date = QDate::fromJulianDay(day);
    // A time outside the day, such as 86400000, falls back to midnight and keeps the date.
    QTime time = QTime::fromMSecsSinceStartOfDay(ms);
    if (!time.isValid())
        time = QTime(0, 0);
    return QDateTime(date, time);
}

QStringList BookmarkStreamReader::readStringList()
{
    const qint32 count = readInt();
    QStringList list;
    // A string takes at least two characters ("0" and its line feed, or four raw bytes).
    if (!m_ok || count < 0 || count > (m_bytes.size() - m_pos) / 2) {
        if (count != 0)
            m_ok = false;
        return list;
    }
    // The loop stops at the first string that fails, so a damaged list may end with one null
    // string.
    for (qint32 i = 0; i < count && m_ok; ++i)
        list << readString();
    return list;
}

// Each version test adds the fields that layout introduced, so an older record is read as a prefix
// of the newest one. After a failure the remaining setters still run, with zero values, so the
// result must be checked before the record is used.
bool BookmarkStreamReader::readBookmark(Bookmark &b, int version)
{
    b.setField(Bookmark::Url, normalizeBookmarkUrl(readString()));
    b.setField(Bookmark::Title, readString());
    b.setVisitCount(readInt());
    b.setField(Bookmark::LastVisited, readDateTime());
    b.setField(Bookmark::LastClosed, readDateTime());
    if (version >= 2) {
        b.setField(Bookmark::Rating, readInt());
        b.setField(Bookmark::Category, readString());
    }
    if (version >= 3)
        b.setPinned(readInt() != 0);
    if (version >= 4) {
        b.setUserTags(readStringList());
        b.setInternalTags(readString());
    }
    if (version >= 5) {
        b.setField(Bookmark::Channel, readString());
        b.setField(Bookmark::Content, readString());
        b.setContentType(readString());
        b.setField(Bookmark::Published, readDateTime());
    }
    if (version >= 6)
        b.setLevel(Bookmark::Level(readInt()));
    if (version >= 7)
        b.setHighlight(GradientFill::Fill(readInt()));
    if (version >= 8)
        readInt(); // reserved
    if (version >= 9)
        b.setLine(readInt());
    return m_ok;
}

QString normalizeBookmarkUrl(const QString &url)
{
    if (url.isEmpty())
        return url;
    const QUrl u(url);
    const QString scheme = u.scheme();
    if (scheme.isEmpty())
        return u.path(QUrl::FullyDecoded);
    if (scheme == QLatin1String("file"))
        return u.toLocalFile();
    return u.toString();
}
