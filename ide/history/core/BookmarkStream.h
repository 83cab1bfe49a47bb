// The record stream of the bookmark stores and of bookmark drags: layout 9 of a Bookmark's
// fields, as Qt 3's data stream (version 6, most significant byte first) wrote it, in its raw
// form (drag payloads) and in its printable form (the text kept in a store's setting).
//
// Printable form, the grammar the reader accepts:
//   number  := ["-"] digit+ LF           32-bit; unsigned values appear as their signed value
//   byte    := printable ASCII but "\" | "\" octal octal octal   (low eight bits kept)
//   string  := number(-1)                a null string
//            | number(n) byte{n}         n bytes: UTF-16 code units, high byte first
//   date-time := number(Julian day, 0 for none) number(milliseconds since midnight)
//   list    := number(count) string{count}
#pragma once

#include "foundation/Bookmark.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class BookmarkStreamWriter
{
public:
    enum Form { Raw, Printable };
    explicit BookmarkStreamWriter(Form form) : m_form(form) {}

    void writeInt(qint32 value);
    void writeString(const QString &text);
    void writeDateTime(const QDateTime &dateTime);
    void writeStringList(const QStringList &list);
    // Layout 9, the newest: every field of the record table.
    void writeBookmark(const Bookmark &bookmark);

    const QByteArray &bytes() const { return m_bytes; }
    QByteArray takeBytes() { return std::move(m_bytes); }
    void reserve(qsizetype n) { m_bytes.reserve(n); }

private:
    void writeByte(quint8 byte);

    Form m_form;
    QByteArray m_bytes;
};

// Reads what BookmarkStreamWriter writes. Reading past the end, a number without its line
// feed or with a non-digit, and a length beyond the remaining input set a sticky failure:
// every later read gives a zero value and ok() stays false.
class BookmarkStreamReader
{
public:
    using Form = BookmarkStreamWriter::Form;
    static constexpr Form Raw = BookmarkStreamWriter::Raw;
    static constexpr Form Printable = BookmarkStreamWriter::Printable;
    BookmarkStreamReader(const QByteArray &bytes, Form form) : m_bytes(bytes), m_form(form) {}

    qint32 readInt();
    QString readString();
    QDateTime readDateTime();
    QStringList readStringList();
    // Reads the fields present in layout `version` (1 to 9) into the record; later fields keep
    // their values. The URL is normalised (normalizeBookmarkUrl). False when the input ended
    // or was malformed before the record was complete; the record is then partly filled.
    bool readBookmark(Bookmark &bookmark, int version);

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    qsizetype position() const { return m_pos; }

private:
    bool readByte(quint8 &byte);

    QByteArray m_bytes;
    Form m_form;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// The newest record layout, written first in a store's text.
constexpr int bookmarkStreamVersion = 9;

// A stored URL as the stores hand it out: a local file (no scheme, or the file scheme) becomes
// its plain path without fragment; any other URL keeps its scheme with its path decoded.
QString normalizeBookmarkUrl(const QString &url);
