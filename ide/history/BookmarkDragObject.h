// One Bookmark in drag and drop and on the clipboard: the raw record stream under the IDE's
// own format, and the record's URL as a one-entry URI list for other programs.
#pragma once

#include "foundation/Bookmark.h"

#include <QMimeData>
#include <QPixmap>
#include <QPoint>

class QDrag;
class QWidget;

class BookmarkDragObject : public QMimeData
{
    Q_OBJECT

public:
    static constexpr const char *bookmarkFormat = "x-brevane/brevane-bookmark-item";
    static constexpr const char *uriListFormat = "text/uri-list";

    explicit BookmarkDragObject(const Bookmark &bookmark);
    ~BookmarkDragObject() override;

    // 0: the bookmark format; 1: the URI list; any other index a null name.
    const char *format(int i) const;
    // Exactly one of the two format names.
    bool provides(const char *mimeType) const;
    // The payload of a format: one record in layout 9 without a version in front, the URI
    // list, or an empty array.
    QByteArray encodedData(const char *mimeType) const;

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    // The drag image: the record's icon for its title, with its hot spot.
    QPixmap dragPixmap() const { return m_bookmark.pixmap(Bookmark::Title); }
    static QPoint hotSpot() { return QPoint(11, 11); }
    // A drag of the record from the source widget, image and hot spot set.
    static QDrag *makeDrag(QWidget *source, const Bookmark &bookmark);

    const Bookmark &bookmark() const { return m_bookmark; }

    // True when the data offers the bookmark format or a URI list.
    static bool canDecode(const QMimeData *source);
    // The record of the bookmark format (fresh identifier and sequence, URL normalised), else
    // a record for the first URI of a list (its text as URL and title; a list with no entries
    // gives a null record). False, the record unchanged, when the data offers neither or the
    // record payload is damaged.
    static bool decode(const QMimeData *source, Bookmark &bookmark);

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    Bookmark m_bookmark;
};
