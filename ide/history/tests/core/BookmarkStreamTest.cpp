// The record stream against Qt's own data stream in its Qt 3.3 mode, which writes the bytes
// the stores and drags of earlier releases hold; and the printable form's fixed vectors.
#include "ide/history/core/BookmarkStream.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>

namespace {

// Returns the bytes Qt itself produces for whatever the callback writes, as the reference for our
// writer.
QByteArray qtStream(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // Must come before the callback runs, since the version decides how each value is encoded.
    s.setVersion(QDataStream::Qt_3_3);
    write(s);
    return bytes;
}

// The fields of layout 9 through Qt's serializer, in the record table's order.
QByteArray qtRecord(const Bookmark &b)
{
    // The stream carries no field names or separators, so order and width are the whole format.
    // The casts make numbers, enums and the pin flag four bytes each; a bool streamed directly
    // would take one.
    return qtStream([&](QDataStream &s) {
        s << b.url() << b.title() << qint32(b.visitCount()) << b.lastVisited() << b.lastClosed() << qint32(b.rating())
          << b.category() << qint32(b.pinned() ? 1 : 0) << b.userTags() << b.internalTags() << b.channel()
          << b.content() << b.contentType() << b.pubDate() << qint32(b.level()) << qint32(b.highlight())
          << qint32(-1) << qint32(b.line());
    });
}

// Variant 0 is the plain record, variant 1 fills most fields with awkward values, and variant 2
// has null strings and a line of -1.
Bookmark sample(int variant)
{
    // The title mixes a backslash, a character below 0x100 and one above it, which take different
    // routes through the printable escapes.
    Bookmark b(QStringLiteral("/home/dev/src/main.c"), 41, 3, QStringLiteral("A\\title \u00e9\u4e2d"),
               Bookmark::Warning, GradientFill::FillOrange, 0, QStringLiteral("blinky"));
    switch (variant) {
    case 0: break;
    case 1:
        b.setField(Bookmark::Url, QStringLiteral("http://www.example.org/a b?x=1#f"));
        b.setField(Bookmark::Rating, 5);
        b.setPinned(true);
        // A null and an empty tag stand side by side because the stream encodes them differently.
        b.setUserTags({QStringLiteral("a"), QString(), QStringLiteral("")});
        b.setInternalTags(QStringLiteral("pkg"));
        // Tab, line feed, 0x7f and 0x80 can't appear as themselves in the printable form, so each
        // has to be escaped.
        b.setField(Bookmark::Content, QStringLiteral("<p>x\ty\n\x7f\x80</p>"));
        b.setContentType(QStringLiteral("html"));
        b.setField(Bookmark::Published, QDateTime(QDate(2003, 6, 10), QTime(4, 0)));
        b.setField(Bookmark::LastVisited, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)));
        b.setVisitCount(-7);
        break;
    case 2:
        b.setField(Bookmark::Title, QString());
        b.setField(Bookmark::Channel, QString());
        b.setField(Bookmark::Category, QStringLiteral("Inbox"));
        b.setLine(-1);
        b.setLevel(Bookmark::Fatal);
        break;
    }
    return b;
}

TEST(BookmarkStream, RawFormEqualsQtStreamInQt33Mode)
{
    // Each case writes one value twice, through our writer and through Qt's stream, and the bytes
    // must agree.
    struct Case {
        const char *name;
        std::function<void(BookmarkStreamWriter &)> ours;
        std::function<void(QDataStream &)> qt;
    };
    const QStringList list{QStringLiteral("a"), QStringLiteral("b")};
    const QDateTime local(QDate(2003, 6, 10), QTime(4, 0));
    const std::vector<Case> cases = {
        {"null string", [](auto &w) { w.writeString(QString()); }, [](auto &s) { s << QString(); }},
        {"empty string", [](auto &w) { w.writeString(QStringLiteral("")); }, [](auto &s) { s << QStringLiteral(""); }},
        {"backslash", [](auto &w) { w.writeString(QStringLiteral("A\\")); }, [](auto &s) { s << QStringLiteral("A\\"); }},
        {"null date-time", [](auto &w) { w.writeDateTime(QDateTime()); }, [](auto &s) { s << QDateTime(); }},
        {"local date-time", [&](auto &w) { w.writeDateTime(local); }, [&](auto &s) { s << local; }},
        {"string list", [&](auto &w) { w.writeStringList(list); }, [&](auto &s) { s << list; }},
        {"negative", [](auto &w) { w.writeInt(-2); }, [](auto &s) { s << qint32(-2); }},
    };
    for (const Case &c : cases) {
        BookmarkStreamWriter w(BookmarkStreamWriter::Raw);
        c.ours(w);
        EXPECT_EQ(w.bytes().toHex(' '), qtStream(c.qt).toHex(' ')) << c.name;
    }
    // A local date-time's bytes as Qt 6.4 writes them in its 3.3 mode.
    BookmarkStreamWriter w(BookmarkStreamWriter::Raw);
    // The first four bytes are the Julian day: 0x00256d41 is 2452801, 10 June 2003. The last four
    // are milliseconds since midnight: 0x00dbba00 is 14400000, four hours. No time zone mark
    // follows, so the value takes eight bytes.
    w.writeDateTime(local);
    EXPECT_EQ(w.bytes().toHex(' '), QByteArray("00 25 6d 41 00 db ba 00"));

    // Whole records are compared as well, since single values can't show a field that is out of
    // order or missing.
    for (int variant = 0; variant < 3; ++variant) {
        const Bookmark b = sample(variant);
        BookmarkStreamWriter record(BookmarkStreamWriter::Raw);
        record.writeBookmark(b);
        EXPECT_EQ(record.bytes().toHex(), qtRecord(b).toHex()) << "record " << variant;
    }
}

TEST(BookmarkStream, PrintableFormFixedVectors)
{
    struct Case {
        const char *name;
        QString text;
        QByteArray printable;
    };
    // A string is its byte count in decimal, a line feed, then its UTF-16 bytes, high byte first.
    // Printable bytes stand as themselves and the rest, with the backslash, as three octal digits:
    // Ab is 4 bytes, \000 A \000 b. Bytes from 0x80 up are sign-extended to nine bits first, so
    // 0x80 becomes 0x180, written \600. The character 0x4e2d needs no escape, its bytes being N
    // and a minus sign. Null has the count -1, empty the count 0.
    const std::vector<Case> cases = {
        {"null", QString(), "-1\n"},
        {"empty", QStringLiteral(""), "0\n"},
        {"backslash", QStringLiteral("\\"), "2\n\\000\\134"},
        {"ascii", QStringLiteral("Ab"), "4\n\\000A\\000b"},
        {"0x80 sign-extended", QString(QChar(0x80)), "2\n\\000\\600"},
        {"0xc0 sign-extended", QString(QChar(0xc0)), "2\n\\000\\700"},
        {"0xff", QString(QChar(0xff)), "2\n\\000\\777"},
        {"high byte", QString(QChar(0x4e2d)), "2\nN-"},
        {"control", QStringLiteral("\n"), "2\n\\000\\012"},
    };
    for (const Case &c : cases) {
        BookmarkStreamWriter w(BookmarkStreamWriter::Printable);
        w.writeString(c.text);
        EXPECT_EQ(w.bytes(), c.printable) << c.name;
        // The reader gets the fixed text and not the writer's output, so an error made alike in
        // both can't cancel out.
        BookmarkStreamReader r(c.printable, BookmarkStreamReader::Printable);
        const QString back = r.readString();
        EXPECT_TRUE(r.ok() && r.atEnd()) << c.name;
        EXPECT_EQ(back, c.text) << c.name;
        EXPECT_EQ(back.isNull(), c.text.isNull()) << c.name;
    }
    BookmarkStreamWriter n(BookmarkStreamWriter::Printable);
    n.writeInt(-1);
    // The cast gives -1, so the number must be printed as signed and not as 4294967295.
    n.writeInt(int(0xffffffffu));
    n.writeInt(9);
    EXPECT_EQ(n.bytes(), QByteArray("-1\n-1\n9\n"));
}

// Printable text read with our reader and written again raw is what Qt's stream reads back
// with the same values: both forms carry one record.
TEST(BookmarkStream, PrintableAndRawFormsCarryTheSameValues)
{
    for (int variant = 0; variant < 3; ++variant) {
        const Bookmark original = sample(variant);
        BookmarkStreamWriter printable(BookmarkStreamWriter::Printable);
        printable.writeBookmark(original);
        // Bytes from 0x80 up fail this test whether char is signed or not: they are negative in
        // one case and above 0x7e in the other.
        for (const char c : printable.bytes())
            ASSERT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7e)) << "non-printable character " << int(c);

        BookmarkStreamReader reader(printable.bytes(), BookmarkStreamReader::Printable);
        Bookmark decoded;
        ASSERT_TRUE(reader.readBookmark(decoded, 9));
        EXPECT_TRUE(reader.atEnd());
        // The decoded record goes out in raw form so that Qt, a reader independent of ours, can
        // judge the values.
        BookmarkStreamWriter raw(BookmarkStreamWriter::Raw);
        raw.writeBookmark(decoded);

        QByteArray bytes = raw.bytes();
        QDataStream s(&bytes, QIODevice::ReadOnly);
        s.setVersion(QDataStream::Qt_3_3);
        QString url, title, category, internalTags, channel, content, contentType;
        qint32 visits, rating, pinned, level, fill, reserved, line;
        QDateTime lastVisited, lastClosed, published;
        QStringList userTags;
        // Same order as in qtRecord; one field out of place would shift all that follow.
        s >> url >> title >> visits >> lastVisited >> lastClosed >> rating >> category >> pinned >> userTags
            >> internalTags >> channel >> content >> contentType >> published >> level >> fill >> reserved >> line;
        ASSERT_EQ(s.status(), QDataStream::Ok) << variant;
        EXPECT_TRUE(s.atEnd());
        // Reading a record normalises its URL, so the original has to be normalised before the two
        // are compared.
        EXPECT_EQ(url, normalizeBookmarkUrl(original.url()));
        EXPECT_EQ(title, original.title());
        EXPECT_EQ(title.isNull(), original.title().isNull());
        EXPECT_EQ(visits, original.visitCount());
        EXPECT_EQ(lastVisited, original.lastVisited());
        // Just the validity is compared here; the samples never set this moment.
        EXPECT_EQ(lastClosed.isValid(), original.lastClosed().isValid());
        EXPECT_EQ(rating, original.rating());
        EXPECT_EQ(category, original.category());
        EXPECT_EQ(pinned != 0, original.pinned());
        EXPECT_EQ(userTags, original.userTags());
        EXPECT_EQ(internalTags, original.internalTags());
        EXPECT_EQ(channel, original.channel());
        EXPECT_EQ(content, original.content());
        EXPECT_EQ(contentType, original.contentType());
        EXPECT_EQ(published, original.pubDate());
        EXPECT_EQ(level, original.level());
        EXPECT_EQ(fill, original.highlight());
        EXPECT_EQ(reserved, -1);
        EXPECT_EQ(line, original.line());
    }
}

TEST(BookmarkStream, ReadingOlderLayoutsAndDamagedText)
{
    // Layout 1: URL, title, visits and two dates; later fields keep the record's values.
    BookmarkStreamWriter w(BookmarkStreamWriter::Printable);
    w.writeString(QStringLiteral("/a.c"));
    w.writeString(QStringLiteral("a"));
    w.writeInt(3);
    w.writeDateTime(QDateTime());
    w.writeDateTime(QDateTime());
    Bookmark b;
    // Layout 1 ends before the line field, so this 12 must still be there after reading.
    b.setLine(12);
    BookmarkStreamReader r(w.bytes(), BookmarkStreamReader::Printable);
    ASSERT_TRUE(r.readBookmark(b, 1));
    EXPECT_EQ(b.url(), QStringLiteral("/a.c"));
    EXPECT_EQ(b.visitCount(), 3);
    EXPECT_EQ(b.line(), 12);

    struct Case {
        const char *name;
        QByteArray text;
    };
    // Each text breaks one rule. The first promises 10 bytes and holds two; \008 has a digit
    // outside octal; 3 bytes can't form whole UTF-16 units. The huge counts have almost nothing
    // behind them and must end in failure, not in a matching allocation or a long loop.
    const std::vector<Case> broken = {
        {"cut in a string", "10\n\\000a"},
        {"cut in an escape", "2\n\\00"},
        {"bad octal digit", "2\n\\008\\000"},
        {"number without line feed", "12"},
        {"non-digit number", "1x\n"},
        {"odd byte count", "3\nabc"},
        {"huge length", "2000000000\nab"},
        {"huge list", "999999\n"},
        {"number too long", "123456789012345\n"},
    };
    for (const Case &c : broken) {
        BookmarkStreamReader reader(c.text, BookmarkStreamReader::Printable);
        // This count has a meaning as a list length, so it has to go through the list reader.
        if (QByteArray(c.name) == "huge list")
            reader.readStringList();
        else
            reader.readString();
        EXPECT_FALSE(reader.ok()) << c.name;
        // After a failure further reads give 0, so a caller may read several fields and ask ok()
        // once at the end.
        EXPECT_EQ(reader.readInt(), 0) << c.name; // sticky
    }
}

TEST(BookmarkStream, UrlNormalisationOnReading)
{
    struct Case {
        const char *stored;
        const char *read;
    };
    const Case cases[] = {
        {"file:///home/dev/a%20b.c#L12", "/home/dev/a b.c"},
        {"/home/dev/main.c", "/home/dev/main.c"},
        {"/home/dev/main.c#frag", "/home/dev/main.c"},
        {"http://example.org/a%20b/c.html", "http://example.org/a b/c.html"},
        {"https://example.org/x?q=1#top", "https://example.org/x?q=1#top"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(normalizeBookmarkUrl(QString::fromUtf8(c.stored)), QString::fromUtf8(c.read)) << c.stored;
}

} // namespace
