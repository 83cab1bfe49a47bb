// Generates the built-in image table from images.txt: every picture is rendered to the exact
// listed size, encoded as PNG and written as C++ arrays with one getter per image.
//
// dravo_imagegen <images.txt> <tango dir> <rsvg-convert> <output dir> <chunks>
//
// Output: ImageGetters.h (the getters and the test table), ImageTable.cpp and ImageData<k>.cpp
// for k in 0..chunks-1 (images spread over the chunks by their index, to keep files small).
// Any picture that cannot be made ends the run with a message naming the images.txt line.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Entry {
    QString name;
    int width = 0;
    int height = 0;
    QString source;
    int line = 0;
    QByteArray png;
};

QString g_tangoDir;
QString g_rsvg;
QTemporaryDir *g_temp = nullptr;

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "dravo_imagegen: %s\n", qPrintable(message));
    std::exit(1);
}

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A Tango icon of side s: the theme's own pixel-drawn PNG when it has that size, else the
// scalable SVG rendered by rsvg-convert.
QImage tangoIcon(const QString &icon, int s, const Entry &e)
{
    const QString sizeDir = QStringLiteral("%1/%2x%2").arg(g_tangoDir).arg(s);
    if (QFileInfo(sizeDir).isDir()) {
        for (const QString &context : QDir(sizeDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString png = sizeDir + QLatin1Char('/') + context + QLatin1Char('/') + icon + QStringLiteral(".png");
            QImage image;
            if (QFileInfo::exists(png) && image.load(png) && image.width() == s && image.height() == s)
                return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    const QString scalable = g_tangoDir + QStringLiteral("/scalable");
    QString svg;
    for (const QString &context : QDir(scalable).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = scalable + QLatin1Char('/') + context + QLatin1Char('/') + icon + QStringLiteral(".svg");
        if (QFileInfo::exists(candidate)) {
            svg = candidate;
            break;
        }
    }
    if (svg.isEmpty())
        fail(QStringLiteral("images.txt:%1: %2: no Tango icon '%3'").arg(e.line).arg(e.name, icon));
    const QString out = g_temp->filePath(QStringLiteral("icon.png"));
    QFile::remove(out);
    QProcess p;
    p.start(g_rsvg, {QStringLiteral("-w"), QString::number(s), QStringLiteral("-h"), QString::number(s),
                     QStringLiteral("-a"), QStringLiteral("-f"), QStringLiteral("png"),
                     QStringLiteral("-o"), out, svg});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("images.txt:%1: %2: rsvg-convert failed on %3: %4")
                 .arg(e.line).arg(e.name, svg, QString::fromLocal8Bit(p.readAllStandardError())));
    QImage image;
    if (!image.load(out))
        fail(QStringLiteral("images.txt:%1: %2: cannot read the rendered %3").arg(e.line).arg(e.name, svg));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void greyOut(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(qUnpremultiply(row[x]));
            const int g = 128 + qGray(c.rgb()) / 2;
            row[x] = qPremultiply(qRgba(g, g, g, c.alpha() * 2 / 3));
        }
    }
}

// Largest font pixel size at which the text fits the rectangle.
QFont fittedFont(const QString &text, const QRectF &rect, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    for (int px = int(rect.height()); px > 4; --px) {
        font.setPixelSize(px);
        const QFontMetricsF fm(font);
        if (fm.horizontalAdvance(text) <= rect.width() && fm.height() <= rect.height() + 1)
            return font;
    }
    font.setPixelSize(5);
    return font;
}

void drawBadge(QPainter &p, int w, int h, const QString &text)
{
    const QRectF r(0.5, 0.5, w - 1.0, h - 1.0);
    const qreal radius = std::min(w, h) / 5.0;
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0xf6, 0xf6, 0xf4));
    g.setColorAt(1, QColor(0xd3, 0xd7, 0xcf));
    p.setPen(QPen(QColor(0x88, 0x8a, 0x85), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    const qreal margin = std::max(1.0, std::min(w, h) / 8.0);
    const QRectF inner = r.adjusted(margin, margin / 2, -margin, -margin / 2);
    p.setFont(fittedFont(text, inner, true));
    p.setPen(QColor(0x2e, 0x34, 0x36));
    p.drawText(inner, Qt::AlignCenter, text);
}

void drawProduct(QPainter &p, int w, int h, bool splash)
{
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x20, 0x4a, 0x87));
    g.setColorAt(1, QColor(0x72, 0x9f, 0xcf));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    const qreal radius = std::min(w, h) / 6.0;
    p.drawRoundedRect(QRectF(0, 0, w, h), radius, radius);
    p.setPen(Qt::white);
    if (w < 64 || h < 40) {
        const QRectF inner(w * 0.1, h * 0.1, w * 0.8, h * 0.8);
        p.setFont(fittedFont(QStringLiteral("DO"), inner, true));
        p.drawText(inner, Qt::AlignCenter, QStringLiteral("DO"));
        return;
    }
    if (splash) {
        // The splash picture: the name and the tag line in the upper part, clear of the text
        // area below; from x 310 and half the height down to the top of the About box's button
        // (50 pixels above the bottom) a white band on which the start-up's progress and notice
        // lines and the About box's version text (on white) are written in grey.
        const QRectF title(w * 0.08, h * 0.04, w * 0.84, h * 0.28);
        p.setFont(fittedFont(QStringLiteral("DravoOmbrel"), title, true));
        p.drawText(title, Qt::AlignCenter, QStringLiteral("DravoOmbrel"));
        const QRectF sub(w * 0.15, h * 0.32, w * 0.7, h * 0.13);
        p.setFont(fittedFont(QStringLiteral("ARM development tools"), sub, false));
        p.drawText(sub, Qt::AlignCenter, QStringLiteral("ARM development tools"));
        QPainterPath picture;
        picture.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
        p.setClipPath(picture);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const qreal left = 310 - 12;
        p.drawRoundedRect(QRectF(left, h / 2, w - left + radius, h - 50 - h / 2), radius / 3, radius / 3);
        return;
    }
    const QRectF title(w * 0.08, h * 0.2, w * 0.84, h * 0.4);
    p.setFont(fittedFont(QStringLiteral("DravoOmbrel"), title, true));
    p.drawText(title, Qt::AlignCenter, QStringLiteral("DravoOmbrel"));
    const QRectF sub(w * 0.15, h * 0.62, w * 0.7, h * 0.16);
    p.setFont(fittedFont(QStringLiteral("ARM development tools"), sub, false));
    p.drawText(sub, Qt::AlignCenter, QStringLiteral("ARM development tools"));
}

QPainterPath starPath(QPointF centre, qreal outer)
{
    QPainterPath path;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal r = (i % 2) ? inner : outer;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// The capital-letter glyph strip that text badges copy pixel by pixel: black ink on white in
// rows 0 to 5, the glyphs left to right with two paper columns between them starting at column
// 2; row 7 is black and marks each glyph's first column green, its last red, and yellow where
// both fall on one column (readers find the glyphs by the green and red components of that
// row). '#' is ink. The strip is saved without alpha (24-bit RGB).
constexpr const char *glyphRows[26][6] = {
    {".##.", "#..#", "####", "#..#", "#..#", "...."}, // A
    {"###.", "#..#", "###.", "#..#", "###.", "...."}, // B
    {".##.", "#..#", "#...", "#..#", ".##.", "...."}, // C
    {"###.", "#..#", "#..#", "#..#", "###.", "...."}, // D
    {"###", "#..", "###", "#..", "###", "..."},       // E
    {"###", "#..", "###", "#..", "#..", "..."},       // F
    {".###", "#...", "#.##", "#..#", ".##.", "...."}, // G
    {"#..#", "#..#", "####", "#..#", "#..#", "...."}, // H
    {"#", "#", "#", "#", "#", "."},                   // I
    {"...#", "...#", "...#", "#..#", ".##.", "...."}, // J
    {"#..#", "#.#.", "##..", "#.#.", "#..#", "...."}, // K
    {"#..", "#..", "#..", "#..", "###", "..."},       // L
    {"#...#", "##.##", "#.#.#", "#...#", "#...#", "....."}, // M
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "....."}, // N
    {".##.", "#..#", "#..#", "#..#", ".##.", "...."}, // O
    {"###.", "#..#", "###.", "#...", "#...", "...."}, // P
    {".##.", "#..#", "#..#", "#..#", ".##.", "...#"}, // Q
    {"###.", "#..#", "###.", "#.#.", "#..#", "...."}, // R
    {".###", "#...", ".##.", "...#", "###.", "...."}, // S
    {"###", ".#.", ".#.", ".#.", ".#.", "..."},       // T
    {"#..#", "#..#", "#..#", "#..#", ".##.", "...."}, // U
    {"#...#", "#...#", ".#.#.", ".#.#.", "..#..", "....."}, // V
    {"#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#.", "....."}, // W
    {"#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."}, // X
    {"#...#", ".#.#.", "..#..", "..#..", "..#..", "....."}, // Y
    {"###", "..#", ".#.", "#..", "###", "..."},       // Z
};

void drawGlyphStrip(QPainter &p, int w, int h, const Entry &e)
{
    if (h != 8)
        fail(QStringLiteral("images.txt:%1: %2: the glyph strip is 8 rows high").arg(e.line).arg(e.name));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, w, h, Qt::white);
    p.fillRect(0, 7, w, 1, Qt::black);
    int x = 2;
    for (const auto &glyph : glyphRows) {
        const int width = int(std::strlen(glyph[0]));
        if (x + width > w)
            fail(QStringLiteral("images.txt:%1: %2: the glyphs do not fit").arg(e.line).arg(e.name));
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < width; ++column)
                if (glyph[row][column] == '#')
                    p.fillRect(x + column, row, 1, 1, Qt::black);
        if (width == 1) {
            p.fillRect(x, 7, 1, 1, QColor(255, 255, 0));
        } else {
            p.fillRect(x, 7, 1, 1, QColor(0, 255, 0));
            p.fillRect(x + width - 1, 7, 1, 1, QColor(255, 0, 0));
        }
        x += width + 2;
    }
}

void drawShape(QPainter &p, int w, int h, const QString &shape, const QColor &color, const Entry &e)
{
    const qreal s = std::min(w, h);
    const QPointF c(w / 2.0, h / 2.0);
    const QColor dark = color.darker(150);
    if (shape == QLatin1String("blank"))
        return;
    if (shape == QLatin1String("tick")) {
        QPen pen(color, std::max(1.5, s / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        QPainterPath path;
        path.moveTo(c.x() - s * 0.35, c.y());
        path.lineTo(c.x() - s * 0.1, c.y() + s * 0.28);
        path.lineTo(c.x() + s * 0.38, c.y() - s * 0.3);
        p.drawPath(path);
    } else if (shape == QLatin1String("cross")) {
        p.setPen(QPen(color, std::max(1.5, s / 7.0), Qt::SolidLine, Qt::RoundCap));
        const qreal d = s * 0.3;
        p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
        p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
    } else if (shape == QLatin1String("dot") || shape == QLatin1String("led")) {
        QRadialGradient g(c.x() - s * 0.15, c.y() - s * 0.15, s * 0.5);
        g.setColorAt(0, color.lighter(160));
        g.setColorAt(1, color);
        p.setPen(QPen(dark, 1));
        p.setBrush(g);
        const qreal r = s / 2.0 - 1.0;
        p.drawEllipse(c, r, r);
    } else if (shape == QLatin1String("dot-hollow")) {
        p.setPen(QPen(color, std::max(1.0, s / 8.0)));
        p.setBrush(Qt::NoBrush);
        const qreal r = s / 2.0 - 1.5;
        p.drawEllipse(c, r, r);
    } else if (shape.startsWith(QLatin1String("arrow-"))) {
        QPolygonF tri;
        const qreal d = s * 0.42;
        if (shape == QLatin1String("arrow-right"))
            tri << QPointF(c.x() - d * 0.6, c.y() - d) << QPointF(c.x() + d * 0.8, c.y()) << QPointF(c.x() - d * 0.6, c.y() + d);
        else if (shape == QLatin1String("arrow-left"))
            tri << QPointF(c.x() + d * 0.6, c.y() - d) << QPointF(c.x() - d * 0.8, c.y()) << QPointF(c.x() + d * 0.6, c.y() + d);
        else if (shape == QLatin1String("arrow-down"))
            tri << QPointF(c.x() - d, c.y() - d * 0.6) << QPointF(c.x() + d, c.y() - d * 0.6) << QPointF(c.x(), c.y() + d * 0.8);
        else if (shape == QLatin1String("arrow-up"))
            tri << QPointF(c.x() - d, c.y() + d * 0.6) << QPointF(c.x() + d, c.y() + d * 0.6) << QPointF(c.x(), c.y() - d * 0.8);
        else
            fail(QStringLiteral("images.txt:%1: unknown arrow %2").arg(e.line).arg(shape));
        p.setPen(QPen(dark, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(color);
        p.drawPolygon(tri);
    } else if (shape == QLatin1String("play") || shape == QLatin1String("pause")) {
        // Run and pause: filled in their colour with a lighter top, so that an enabled command
        // never looks like a disabled one.
        const qreal d = s * 0.4;
        QLinearGradient g(0, c.y() - d, 0, c.y() + d);
        g.setColorAt(0, color.lighter(140));
        g.setColorAt(1, color);
        p.setPen(QPen(dark, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(g);
        if (shape == QLatin1String("play")) {
            QPolygonF tri;
            tri << QPointF(c.x() - d * 0.7, c.y() - d) << QPointF(c.x() + d * 0.9, c.y())
                << QPointF(c.x() - d * 0.7, c.y() + d);
            p.drawPolygon(tri);
        } else {
            const qreal bar = s * 0.26;
            const qreal gap = s * 0.14;
            p.drawRoundedRect(QRectF(c.x() - gap / 2 - bar, c.y() - d, bar, 2 * d), s / 20.0, s / 20.0);
            p.drawRoundedRect(QRectF(c.x() + gap / 2, c.y() - d, bar, 2 * d), s / 20.0, s / 20.0);
        }
    } else if (shape == QLatin1String("flag")) {
        p.setPen(QPen(QColor(0x55, 0x57, 0x53), std::max(1.0, s / 12.0)));
        p.drawLine(QPointF(s * 0.25, s * 0.1), QPointF(s * 0.25, s * 0.92));
        QPolygonF flag;
        flag << QPointF(s * 0.28, s * 0.12) << QPointF(s * 0.85, s * 0.3) << QPointF(s * 0.28, s * 0.55);
        p.setPen(QPen(dark, 1));
        p.setBrush(color);
        p.translate((w - s) / 2.0, (h - s) / 2.0);
        p.drawPolygon(flag);
    } else if (shape == QLatin1String("pin")) {
        p.setPen(QPen(QColor(0x55, 0x57, 0x53), std::max(1.0, s / 10.0)));
        p.drawLine(QPointF(c.x(), c.y()), QPointF(c.x(), c.y() + s * 0.45));
        p.setPen(QPen(dark, 1));
        p.setBrush(color);
        p.drawEllipse(QPointF(c.x(), c.y() - s * 0.12), s * 0.3, s * 0.3);
    } else if (shape == QLatin1String("chip")) {
        const QRectF body(c.x() - s * 0.3, c.y() - s * 0.3, s * 0.6, s * 0.6);
        p.setPen(QPen(QColor(0x88, 0x8a, 0x85), std::max(1.0, s / 16.0)));
        const int pins = s >= 24 ? 4 : 3;
        for (int i = 0; i < pins; ++i) {
            const qreal t = body.top() + body.height() * (i + 0.5) / pins;
            const qreal u = body.left() + body.width() * (i + 0.5) / pins;
            p.drawLine(QPointF(body.left() - s * 0.12, t), QPointF(body.right() + s * 0.12, t));
            p.drawLine(QPointF(u, body.top() - s * 0.12), QPointF(u, body.bottom() + s * 0.12));
        }
        p.setPen(QPen(color.lighter(130), 1));
        p.setBrush(color);
        p.drawRoundedRect(body, s / 16.0, s / 16.0);
        p.setBrush(QColor(0xee, 0xee, 0xec));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(body.left() + s * 0.1, body.top() + s * 0.1), s * 0.04, s * 0.04);
    } else if (shape == QLatin1String("alphabet")) {
        drawGlyphStrip(p, w, h, e);
    } else {
        fail(QStringLiteral("images.txt:%1: %2: unknown shape '%3'").arg(e.line).arg(e.name, shape));
    }
}

void drawStars(QPainter &p, int w, int h, int filled)
{
    const qreal cell = w / 5.0;
    for (int i = 0; i < 5; ++i) {
        const QPainterPath star = starPath(QPointF(cell * (i + 0.5), h / 2.0 + 0.5), std::min(cell, qreal(h)) * 0.47);
        if (i < filled) {
            p.setPen(QPen(QColor(0xc4, 0xa0, 0x00), 1));
            p.setBrush(QColor(0xfc, 0xe9, 0x4f));
        } else {
            p.setPen(QPen(QColor(0xba, 0xbd, 0xb6), 1));
            p.setBrush(QColor(0xee, 0xee, 0xec));
        }
        p.drawPath(star);
    }
}

QImage render(const Entry &e)
{
    QImage image = blank(e.width, e.height);
    const QStringList parts = e.source.split(QLatin1Char(':'));
    const QString kind = parts.value(0);
    if (kind == QLatin1String("tango")) {
        const int s = std::min(e.width, e.height);
        QImage icon = tangoIcon(parts.value(1), s, e);
        if (parts.value(2) == QLatin1String("grey"))
            greyOut(icon);
        QPainter p(&image);
        p.drawImage((e.width - icon.width()) / 2, (e.height - icon.height()) / 2, icon);
        return image;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (kind == QLatin1String("badge")) {
        drawBadge(p, e.width, e.height, e.source.mid(6));
    } else if (kind == QLatin1String("product")) {
        drawProduct(p, e.width, e.height, parts.value(1) == QLatin1String("splash"));
    } else if (kind == QLatin1String("draw") && parts.value(1) == QLatin1String("stars")) {
        drawStars(p, e.width, e.height, parts.value(2).toInt());
    } else if (kind == QLatin1String("draw")) {
        const QColor color(parts.size() > 2 ? parts.value(2) : QStringLiteral("#3465a4"));
        if (!color.isValid())
            fail(QStringLiteral("images.txt:%1: %2: bad colour '%3'").arg(e.line).arg(e.name, parts.value(2)));
        drawShape(p, e.width, e.height, parts.value(1), color, e);
    } else {
        fail(QStringLiteral("images.txt:%1: %2: unknown source '%3'").arg(e.line).arg(e.name, e.source));
    }
    return image;
}

void writeFile(const QString &path, const QByteArray &text)
{
    // Leave an unchanged file untouched, so the build does not recompile it.
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == text)
        return;
    old.close();
    // (A build tool below the foundation: Qt's save file, with the flush checked before the
    // commit, which would rename a file cut short by a full disk into place.)
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush() || !f.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

const char *const header =
    "// generated by tools/imagegen from tools/imagegen/images.txt; do not edit\n";

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform wants a runtime directory; a private one keeps the build quiet.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        fail(QStringLiteral("usage: dravo_imagegen <images.txt> <tango dir> <rsvg-convert> <output dir> <chunks>"));
    g_tangoDir = args[2];
    g_rsvg = args[3];
    const QString outDir = args[4];
    const int chunks = args[5].toInt();
    if (chunks < 1)
        fail(QStringLiteral("bad chunk count"));
    QTemporaryDir temp;
    if (!temp.isValid())
        fail(QStringLiteral("cannot make a temporary directory"));
    g_temp = &temp;

    QFile table(args[1]);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1").arg(args[1]));
    QList<Entry> entries;
    int lineNumber = 0;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int a = line.indexOf(QLatin1Char(' '));
        const int b = line.indexOf(QLatin1Char(' '), a + 1);
        Entry e;
        e.line = lineNumber;
        e.name = line.left(a);
        const QStringList size = line.mid(a + 1, b - a - 1).split(QLatin1Char('x'));
        e.width = size.value(0).toInt();
        e.height = size.value(1).toInt();
        e.source = line.mid(b + 1);
        if (a <= 0 || b <= a || e.width <= 0 || e.height <= 0 || e.source.isEmpty())
            fail(QStringLiteral("images.txt:%1: expected '<name> <w>x<h> <source>'").arg(lineNumber));
        entries.append(e);
    }

    for (Entry &e : entries) {
        QImage image = render(e);
        // The glyph strip is read as opaque 24-bit RGB.
        if (e.source == QLatin1String("draw:alphabet"))
            image = image.convertToFormat(QImage::Format_RGB888);
        QBuffer buffer(&e.png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            fail(QStringLiteral("images.txt:%1: %2: PNG encoding failed").arg(e.line).arg(e.name));
    }

    QDir().mkpath(outDir);
    QByteArray h = header;
    h += "// The built-in images: one getter per image, decoded on first use and kept for the run.\n"
         "#pragma once\n\nclass QPixmap;\n\n";
    for (const Entry &e : std::as_const(entries))
        h += "QPixmap *get" + e.name.toLatin1() + "Pixmap();\n";
    h += "\nnamespace dravo::images {\n\n"
         "// Every image with its data and listed size, in name order (for checks, not for lookup).\n"
         "struct ImageEntry {\n    const char *name;\n    QPixmap *(*getter)();\n"
         "    const unsigned char *png;\n    unsigned length;\n    int width;\n    int height;\n};\n"
         "extern const ImageEntry imageTable[];\nextern const unsigned imageCount;\n\n"
         "} // namespace dravo::images\n";
    writeFile(outDir + QStringLiteral("/ImageGetters.h"), h);

    for (int k = 0; k < chunks; ++k) {
        QByteArray c = header;
        c += "#include \"foundation/images/ImageGetters.h\"\n#include \"foundation/images/ImageCache.h\"\n\n";
        for (qsizetype i = k; i < entries.size(); i += chunks) {
            const Entry &e = entries[i];
            const QByteArray name = e.name.toLatin1();
            c += "extern const unsigned char " + name + "PNG[];\n";
            c += "const unsigned char " + name + "PNG[] = {";
            for (qsizetype j = 0; j < e.png.size(); ++j) {
                if (j % 24 == 0)
                    c += "\n";
                c += QByteArray::number(uchar(e.png[j])) + ",";
            }
            c += "\n};\n";
            c += "QPixmap *get" + name + "Pixmap()\n{\n    static QPixmap *cache = nullptr;\n"
                 "    return dravo::images::cachedPixmap(cache, " + name + "PNG, sizeof " + name + "PNG);\n}\n\n";
        }
        writeFile(outDir + QStringLiteral("/ImageData%1.cpp").arg(k), c);
    }

    QByteArray t = header;
    t += "#include \"foundation/images/ImageGetters.h\"\n\n";
    for (const Entry &e : std::as_const(entries))
        t += "extern const unsigned char " + e.name.toLatin1() + "PNG[];\n";
    t += "\nnamespace dravo::images {\n\nconst ImageEntry imageTable[] = {\n";
    for (const Entry &e : std::as_const(entries)) {
        const QByteArray name = e.name.toLatin1();
        t += "    {\"" + name + "\", get" + name + "Pixmap, " + name + "PNG, " + QByteArray::number(e.png.size())
             + ", " + QByteArray::number(e.width) + ", " + QByteArray::number(e.height) + "},\n";
    }
    t += "};\nconst unsigned imageCount = " + QByteArray::number(entries.size()) + ";\n\n} // namespace dravo::images\n";
    writeFile(outDir + QStringLiteral("/ImageTable.cpp"), t);
    return 0;
}
