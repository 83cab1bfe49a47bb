// Pixel-width shortening, font choice and pixmap overlays, on the offscreen platform.
#include "foundation/gui/TextUtilsGui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>

TEST(TextUtilsGui, EllipsifyFitsTheWidthAndKeepsAllThatFits)
{
    const QFontMetrics metrics(QApplication::font());
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog, twice over and again");
    const int full = metrics.horizontalAdvance(text);
    ASSERT_GT(full, 100);

    EXPECT_TRUE(qEllipsifyText(text, metrics, 0).isNull());
    EXPECT_EQ(qEllipsifyText(text, metrics, full), text);

    const int dots = metrics.horizontalAdvance(QStringLiteral("..."));
    // From one pixel too narrow down to widths where not even the three dots fit.
    for (int width : {full - 1, full / 2, full / 7, dots + 1, dots, dots - 1, 2, 1}) {
        SCOPED_TRACE(width);
        const QString result = qEllipsifyText(text, metrics, width);
        ASSERT_GE(result.size(), 2);
        // Two characters are the least ever returned, even where they are wider than asked.
        EXPECT_TRUE(metrics.horizontalAdvance(result) <= width || result.size() == 2);
        if (result.endsWith(QStringLiteral("..."))) {
            const qsizetype kept = result.size() - 3;
            EXPECT_EQ(result.left(kept), text.left(kept));
            // One more character would not have fitted.
            if (kept > 1) {
                EXPECT_GT(metrics.horizontalAdvance(text.left(kept + 1) + QStringLiteral("...")), width);
            }
        } else {
            // With no room for three dots, the first character is followed by one or two, as in
            // "T." or "T..".
            EXPECT_TRUE(QStringLiteral("...").startsWith(result.mid(1))) << result.toStdString();
        }
    }
}

TEST(TextUtilsGui, Fonts)
{
    const QFont mono = monospaceFont(11);
    EXPECT_EQ(mono.pointSize(), 11);
    const QStringList preferred{"Consolas", "Monospace", "Courier Bal", "Courier New", "courier"};
    // Which fonts exist depends on the machine, so each outcome has its own check: a preferred
    // family must really be installed, and anything else must be the Courier fallback.
    if (preferred.contains(mono.family())) {
        EXPECT_TRUE(QFontInfo(mono).exactMatch());
    } else {
        EXPECT_EQ(mono.family(), "Courier");
    }

    const QFont app = applicationFont(12);
    // The requested 12 points are expected for this family only; the next two have fixed sizes, 10
    // and 9, whatever was asked.
    if (app.family() == "Segoe UI") {
        EXPECT_EQ(app.pointSize(), 12);
    } else if (app.family() == "Application") {
        EXPECT_EQ(app.pointSize(), 10);
    } else if (app.family() == "Sans" || app.family() == "Sans Serif") {
        EXPECT_EQ(app.pointSize(), 9);
    } else {
        EXPECT_EQ(app, QFont());
    }
}

TEST(TextUtilsGui, OverlayPixmap)
{
    QImage base(4, 4, QImage::Format_ARGB32);
    base.fill(qRgba(255, 0, 0, 255));
    base.setPixel(0, 0, qRgba(255, 0, 0, 128)); // not opaque: becomes transparent
    QImage overlay(2, 2, QImage::Format_ARGB32);
    overlay.fill(qRgba(0, 0, 255, 255));
    overlay.setPixel(1, 1, qRgba(0, 255, 0, 100)); // not opaque: base shows through

    auto render = [&](int alignment) {
        return qOverlayPixmap(QPixmap::fromImage(base), QPixmap::fromImage(overlay), alignment)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    // Draws the image as text, one letter per pixel and a slash after each row. Alpha is tested
    // first, since a fully transparent pixel has no meaningful colour; the overlay's green pixel
    // would show as a question mark if it leaked through.
    auto map = [](const QImage &image) {
        std::string rows;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                rows += qAlpha(p) == 0 ? '.' : qBlue(p) == 255 ? 'B' : qRed(p) == 255 ? 'R' : '?';
            }
            rows += '/';
        }
        return rows;
    };
    // The overlay starts at 4 - 2 = 2 both ways, so its see-through pixel (1, 1) falls on (3, 3)
    // and leaves the base's R there.
    EXPECT_EQ(map(render(Qt::AlignRight | Qt::AlignBottom)), ".RRR/RRRR/RRBB/RRBR/");
    // Here the overlay's blue covers the base's transparent corner.
    EXPECT_EQ(map(render(Qt::AlignLeft | Qt::AlignTop)), "BBRR/BRRR/RRRR/RRRR/");
    // No flags means centred: the overlay starts at (4 - 2) / 2 = 1 both ways.
    EXPECT_EQ(map(render(0)), ".RRR/RBBR/RBRR/RRRR/");
    EXPECT_TRUE(render(0).hasAlphaChannel());

    // A larger overlay widens the result; outside the base only the overlay's opaque pixels show.
    QImage wide(6, 2, QImage::Format_ARGB32);
    wide.fill(qRgba(0, 0, 255, 255));
    const QImage result = qOverlayPixmap(QPixmap::fromImage(base), QPixmap::fromImage(wide), Qt::AlignTop)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    // Each side is the larger of the two: 6 from the overlay's width, 4 from the base's height.
    // The base stays at the left, so columns 4 and 5 are empty below the overlay.
    EXPECT_EQ(result.size(), QSize(6, 4));
    EXPECT_EQ(map(result), "BBBBBB/BBBBBB/RRRR../RRRR../");
}
