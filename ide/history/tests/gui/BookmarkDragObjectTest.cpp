/*
 * Checks how a bookmark travels as drag data, in both directions. The first test encodes a record
 * and looks at the offered formats and their bytes. The second decodes a drag object back into a
 * record, then plain MIME data as another program could supply it, and last data that has to be
 * refused. A refused decode must leave the target record as it was.
 */
#include "ide/history/BookmarkDragObject.h"
#include "ide/history/core/BookmarkStream.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QUrl>

namespace {

TEST(BookmarkDragObject, FormatsAndPayload)
{
    Bookmark b(QStringLiteral("/home/dev/blinky/main.c"), 12, 4, QStringLiteral("main"), Bookmark::Error);
    b.setField(Bookmark::Rating, 2);
    BookmarkDragObject drag(b);
    struct Case {
        int index;
        const char *format;
    };
    // An index past the last format and a negative one both give null, which ends the list for a
    // caller counting upwards.
    const Case formats[] = {{0, "x-brevane/brevane-bookmark-item"}, {1, "text/uri-list"}, {2, nullptr}, {-1, nullptr}};
    for (const Case &c : formats)
        EXPECT_STREQ(drag.format(c.index), c.format) << c.index;
    EXPECT_TRUE(drag.provides("x-brevane/brevane-bookmark-item"));
    EXPECT_TRUE(drag.provides("text/uri-list"));
    // A shorter and a longer name than the real one are both refused: the whole format name has to
    // match.
    EXPECT_FALSE(drag.provides("x-brevane/brevane-bookmark"));
    EXPECT_FALSE(drag.provides("x-brevane/brevane-bookmark-item-2"));
    EXPECT_TRUE(drag.encodedData("text/plain").isEmpty());
    // The list entry is the bare path without a file scheme, ended by CR and LF.
    EXPECT_EQ(drag.encodedData("text/uri-list"), QByteArray("/home/dev/blinky/main.c\r\n"));
    EXPECT_EQ(drag.hotSpot(), QPoint(11, 11));

    // The payload: layout 9, no version first, as Qt's stream in its 3.3 mode reads it.
    QByteArray payload = drag.encodedData("x-brevane/brevane-bookmark-item");
    QDataStream s(&payload, QIODevice::ReadOnly);
    s.setVersion(QDataStream::Qt_3_3);
    QString url, title;
    qint32 visits;
    s >> url >> title >> visits;
    EXPECT_EQ(url, b.url());
    EXPECT_EQ(title, QStringLiteral("main"));
    const QByteArray viaMimeData = drag.data(QStringLiteral("x-brevane/brevane-bookmark-item"));
    EXPECT_EQ(viaMimeData, drag.encodedData("x-brevane/brevane-bookmark-item"));
    EXPECT_EQ(drag.urls().value(0).toString(), b.url());
}

TEST(BookmarkDragObject, Decoding)
{
    Bookmark original(QStringLiteral("file:///home/dev/a%20b.c#L3"), 41, 7, QStringLiteral("t"), Bookmark::Warning,
                      GradientFill::FillRed, 0, QStringLiteral("proj"));
    original.setPinned(true);
    original.setUserTags({QStringLiteral("x")});
    BookmarkDragObject drag(original);
    Bookmark decoded;
    // Taken before decoding to show that the decoded record has no number above the counter's
    // value at this point.
    const int sequenceBefore = g_sequence;
    ASSERT_TRUE(BookmarkDragObject::decode(&drag, decoded));
    EXPECT_EQ(decoded.url(), QStringLiteral("/home/dev/a b.c"));
    EXPECT_EQ(decoded.line(), 41);
    EXPECT_EQ(decoded.column(), -1);
    EXPECT_EQ(decoded.level(), Bookmark::Warning);
    EXPECT_EQ(decoded.channel(), QStringLiteral("proj"));
    EXPECT_TRUE(decoded.pinned());
    EXPECT_EQ(decoded.userTags(), QStringList{QStringLiteral("x")});
    EXPECT_EQ(decoded.highlight(), GradientFill::FillRed);
    // The decoded record gets an identity of its own, so it can stand beside the original in a
    // store.
    EXPECT_NE(decoded.uuid(), original.uuid());
    EXPECT_LT(decoded.sequence(), sequenceBefore + 1);

    struct Case {
        const char *name;
        const char *uriList;
        bool decodes;
        const char *url;
    };
    // The first entry of a list wins and lines starting with # are skipped. An empty list still
    // decodes, but to a null record.
    const Case cases[] = {
        {"one entry", "http://example.org/feed.rss\r\nhttp://other/\r\n", true, "http://example.org/feed.rss"},
        {"comment first", "# from a browser\r\nhttp://x/y\r\n", true, "http://x/y"},
        {"line feeds only", "http://a/b\nhttp://c/\n", true, "http://a/b"},
        {"no entries", "", true, ""},
    };
    for (const Case &c : cases) {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), QByteArray(c.uriList));
        Bookmark b;
        EXPECT_TRUE(BookmarkDragObject::canDecode(&data)) << c.name;
        ASSERT_EQ(BookmarkDragObject::decode(&data, b), c.decodes) << c.name;
        EXPECT_EQ(b.url(), QString::fromLatin1(c.url)) << c.name;
        // A URI list has no titles, so the address serves as the title too.
        EXPECT_EQ(b.title(), QString::fromLatin1(c.url)) << c.name;
        EXPECT_EQ(b.isNull(), !*c.url) << c.name;
    }

    QMimeData text;
    text.setText(QStringLiteral("hello"));
    Bookmark untouched(QStringLiteral("/keep"));
    EXPECT_FALSE(BookmarkDragObject::canDecode(&text));
    EXPECT_FALSE(BookmarkDragObject::decode(&text, untouched));
    EXPECT_EQ(untouched.url(), QStringLiteral("/keep"));

    QMimeData damaged;
    // The length is passed explicitly because the data starts with a zero byte, at which a plain C
    // string would end.
    damaged.setData(QStringLiteral("x-brevane/brevane-bookmark-item"), QByteArray("\x00\x00\x01", 3));
    EXPECT_FALSE(BookmarkDragObject::decode(&damaged, untouched));
    EXPECT_EQ(untouched.url(), QStringLiteral("/keep"));
}

} // namespace
