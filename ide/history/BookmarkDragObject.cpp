/*
 * Turns one Bookmark into drag data under two formats and reads a Bookmark back from such data.
 * encodedData builds the payloads, and the QMimeData overrides pass Qt's queries on to the same
 * code. makeDrag wraps a record in a QDrag for a source widget; decode is the receiving side and
 * prefers the record format to the URI list.
 */
#include "ide/history/BookmarkDragObject.h"

#include "ide/history/core/BookmarkStream.h"

#include <QDrag>
#include <QWidget>
#include <QRegularExpression>
#include <QUrl>

BookmarkDragObject::BookmarkDragObject(const Bookmark &bookmark) : m_bookmark(bookmark)
{
}

BookmarkDragObject::~BookmarkDragObject() = default;

const char *BookmarkDragObject::format(int i) const
{
    switch (i) {
    case 0: return bookmarkFormat;
    case 1: return uriListFormat;
    default: return nullptr;
    }
}

bool BookmarkDragObject::provides(const char *mimeType) const
{
    return mimeType && (qstrcmp(mimeType, bookmarkFormat) == 0 || qstrcmp(mimeType, uriListFormat) == 0);
}

QByteArray BookmarkDragObject::encodedData(const char *mimeType) const
{
    if (!mimeType)
        return QByteArray();
    if (qstrcmp(mimeType, bookmarkFormat) == 0) {
        BookmarkStreamWriter w(BookmarkStreamWriter::Raw);
        w.writeBookmark(m_bookmark);
        return w.takeBytes();
    }
    if (qstrcmp(mimeType, uriListFormat) == 0)
        return m_bookmark.url().toUtf8() + "\r\n";
    return QByteArray();
}

QStringList BookmarkDragObject::formats() const
{
    return {QString::fromLatin1(bookmarkFormat), QString::fromLatin1(uriListFormat)};
}

bool BookmarkDragObject::hasFormat(const QString &mimeType) const
{
    return provides(mimeType.toLatin1().constData());
}

QVariant BookmarkDragObject::retrieveData(const QString &mimeType, QMetaType type) const
{
    // QMimeData::urls asks for a QVariantList, so it gets a QUrl; other requests get the encoded
    // bytes.
    if (mimeType == QLatin1String(uriListFormat) && type.id() == QMetaType::QVariantList)
        return QVariantList{QUrl(m_bookmark.url())};
    return encodedData(mimeType.toLatin1().constData());
}

QDrag *BookmarkDragObject::makeDrag(QWidget *source, const Bookmark &bookmark)
{
    auto *drag = new QDrag(source);
    auto *data = new BookmarkDragObject(bookmark);
    // Taken before setMimeData, which hands the data object over to the drag.
    const QPixmap pixmap = data->dragPixmap();
    drag->setMimeData(data);
    if (!pixmap.isNull()) {
        drag->setPixmap(pixmap);
        drag->setHotSpot(hotSpot());
    }
    return drag;
}

bool BookmarkDragObject::canDecode(const QMimeData *source)
{
    return source && (source->hasFormat(QString::fromLatin1(bookmarkFormat)) || source->hasFormat(QString::fromLatin1(uriListFormat)));
}

bool BookmarkDragObject::decode(const QMimeData *source, Bookmark &bookmark)
{
    if (!source)
        return false;
    if (source->hasFormat(QString::fromLatin1(bookmarkFormat))) {
        BookmarkStreamReader reader(source->data(QString::fromLatin1(bookmarkFormat)), BookmarkStreamReader::Raw);
        // Read into a local, so a damaged payload leaves the caller's bookmark alone. It ends the
        // decoding too: the URI list is not tried instead.
        Bookmark record;
        if (!reader.readBookmark(record, bookmarkStreamVersion))
            return false;
        bookmark = record;
        return true;
    }
    if (source->hasFormat(QString::fromLatin1(uriListFormat))) {
        // The list's lines; "#" lines are comments (RFC 2483).
        QString first;
        const QStringList lines = QString::fromUtf8(source->data(QString::fromLatin1(uriListFormat))).split(QRegularExpression(QStringLiteral("[\r\n]+")));
        for (const QString &line : lines) {
            const QString entry = line.trimmed();
            if (!entry.isEmpty() && !entry.startsWith(QLatin1Char('#'))) {
                first = entry;
                break;
            }
        }
        bookmark = Bookmark(first, -1, -1, first);
        return true;
    }
    return false;
}
