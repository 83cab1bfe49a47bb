/*
 * Shortens text by measuring ever smaller prefixes, picks fonts by asking the font system what is
 * installed, and lays one picture over another pixel by pixel. The functions are independent of
 * each other and keep no state between calls.
 */
#include "foundation/gui/TextUtilsGui.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

QString qEllipsifyText(const QString &text, const QFontMetrics &metrics, int maxWidth)
{
    if (maxWidth < 1)
        return QString();
    auto width = [&](const QString &t) { return metrics.horizontalAdvance(t); };
    if (width(text) <= maxWidth)
        return text;
    const QString ellipsis = QStringLiteral("...");
    QString result = text;
    // Halve while even the left half is too wide, so long texts need few measurements.
    while (!result.isEmpty() && width(result.left(result.size() / 2)) > maxWidth)
        result = result.left(result.size() / 2);
    // The dots are measured along with the text. With 10 pixels for each character and maxWidth
    // 100, a text of 64 characters is halved to 32 and 16, then chopped to 7, which with the three
    // dots is exactly 100.
    while (result.size() > 1 && width(result + ellipsis) > maxWidth)
        result.chop(1);
    result += ellipsis;
    // Matters only when one character plus the dots is still too wide; the dots then go from the
    // end, "H..." becoming "H.." and "H.".
    while (result.size() > 2 && width(result) > maxWidth)
        result.chop(1);
    return result;
}

QFont monospaceFont(int pointSize)
{
    static const char *const families[] = {"Consolas", "Monospace", "Courier Bal", "Courier New",
                                           "courier"};
    for (const char *family : families) {
        QFont font(QString::fromLatin1(family), pointSize);
        // QFont accepts any family name and Qt silently substitutes another, so the match has to
        // be checked on the font really used.
        if (QFontInfo(font).exactMatch())
            return font;
    }
    return QFont(QStringLiteral("Courier"), pointSize);
}

QFont applicationFont(int pointSize)
{
    if (QFontDatabase::hasFamily(QStringLiteral("Segoe UI")))
        return QFont(QStringLiteral("Segoe UI"), pointSize);
    if (QFontDatabase::hasFamily(QStringLiteral("Application")))
        return QFont(QStringLiteral("Application"), 10);
    if (QFontDatabase::hasFamily(QStringLiteral("Sans")))
        return QFont(QStringLiteral("Sans"), 9);
    if (QFontDatabase::hasFamily(QStringLiteral("Sans Serif")))
        return QFont(QStringLiteral("Sans Serif"), 9);
    return QFont();
}

QPixmap qOverlayPixmap(const QPixmap &base, const QPixmap &overlay, int alignment)
{
    // ARGB32 holds each pixel as one unpremultiplied QRgb, which the casts of the scan lines below
    // rely on.
    const QImage b = base.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage o = overlay.toImage().convertToFormat(QImage::Format_ARGB32);
    const int width = qMax(b.width(), o.width());
    const int height = qMax(b.height(), o.height());
    QImage result(width, height, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    for (int y = 0; y < b.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        // The base always lies at the top left, whatever the alignment. Pixels with an alpha below
        // 255 are dropped, not blended.
        for (int x = 0; x < b.width(); ++x)
            if (qAlpha(in[x]) == 255)
                out[x] = in[x];
    }
    // The canvas is at least as wide as the overlay, so left is never negative and left + x stays
    // inside. Centring a 7 pixel overlay on 16 gives 8 - 3 = 5.
    const int left = alignment & Qt::AlignLeft ? 0
        : alignment & Qt::AlignRight           ? width - o.width()
                                               : width / 2 - o.width() / 2;
    const int top = alignment & Qt::AlignTop ? 0
        : alignment & Qt::AlignBottom        ? height - o.height()
                                             : height / 2 - o.height() / 2;
    for (int y = 0; y < o.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(o.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(top + y));
        for (int x = 0; x < o.width(); ++x)
            if (qAlpha(in[x]) == 255)
                out[left + x] = in[x];
    }
    return QPixmap::fromImage(result);
}
