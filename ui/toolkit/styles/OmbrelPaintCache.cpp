/*
 * Replays a painted piece from a stored image where that gives the same pixels, and otherwise runs
 * the paint routine straight on the target. draw asks cacheable first, then looks up a key made of
 * routine, state, size and render hints; on a miss it paints into a transparent image, stores that
 * and copies it out. The images sit in one process-wide Cache behind its mutex, while the on/off
 * switch is a separate atomic.
 */
#include "OmbrelPaintCache.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPaintEngine>
#include <QPainter>

#include <atomic>

namespace {

struct CacheKey {
    int routine, state, width, height, hints;
    bool operator==(const CacheKey &o) const
    {
        return routine == o.routine && state == o.state && width == o.width && height == o.height && hints == o.hints;
    }
};

size_t qHash(const CacheKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.routine, k.state, k.width, k.height, k.hints);
}

// Pieces wider or taller than these, or larger in area, are painted directly.
constexpr int maxSide = 4096;
constexpr qsizetype maxArea = 256 * 1024;
// When the kept images pass this many bytes they are all dropped and made again as needed.
constexpr qsizetype maxBytes = 8 * 1024 * 1024;

// bytes is the sum of sizeInBytes over images, so the two must change together and under the
// mutex.
struct Cache {
    QMutex mutex;
    QHash<CacheKey, QImage> images;
    qsizetype bytes = 0;
};

Cache &cache()
{
    static Cache c;
    return c;
}

std::atomic<bool> enabled{true};

// Whether copying an image of opaque and fully transparent pixels gives exactly what direct
// painting gives.
bool cacheable(QPainter *painter, const QRect &rect, const QSize &smallest)
{
    if (!enabled.load(std::memory_order_relaxed) || rect.width() < qMax(1, smallest.width())
        || rect.height() < qMax(1, smallest.height()) || rect.width() > maxSide || rect.height() > maxSide
        || qsizetype(rect.width()) * rect.height() > maxArea)
        return false;
    QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    // Antialiased lines leave partly covered pixels, whose blend rounds differently from direct
    // painting.
    if (painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0
        || painter->testRenderHint(QPainter::Antialiasing))
        return false;
    const QTransform &t = painter->transform();
    // A shift of 10.5 is refused because qRound gives 11; a whole shift such as 10 passes.
    if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy()))
        return false;
    const QPaintDevice *device = engine->paintDevice();
    if (!device || device->devicePixelRatio() != 1.0)
        return false;
    if (device->devType() == QInternal::Image) {
        switch (static_cast<const QImage *>(device)->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return true;
        default:
            return false;
        }
    }
    return device->depth() >= 24;
}

} // namespace

void OmbrelPaintCache::draw(QPainter *painter, const QRect &rect, Key key,
                            const std::function<void(QPainter *, const QRect &)> &paint)
{
    if (!cacheable(painter, rect, key.smallest)) {
        paint(painter, rect);
        return;
    }
    const CacheKey k{key.routine, key.state, rect.width(), rect.height(), int(painter->renderHints())};
    Cache &c = cache();
    QImage image;
    {
        // The lock covers the lookup alone, so paint runs unlocked and may call draw itself. The
        // QImage copy shares its pixels and stays valid if the map is cleared meanwhile.
        QMutexLocker lock(&c.mutex);
        image = c.images.value(k);
    }
    if (image.isNull()) {
        image = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(painter->renderHints());
            paint(&p, QRect(QPoint(0, 0), rect.size()));
        }
        QMutexLocker lock(&c.mutex);
        // An image holds at most 256 * 1024 pixels of 4 bytes, 1 MiB, so at least eight fit below
        // the limit.
        if (c.bytes + image.sizeInBytes() > maxBytes) {
            c.images.clear();
            c.bytes = 0;
        }
        // Two threads can miss on the same key and both paint; the later one must not count its
        // bytes again.
        if (!c.images.contains(k)) {
            c.images.insert(k, image);
            c.bytes += image.sizeInBytes();
        }
    }
    painter->drawImage(rect.topLeft(), image);
}

void OmbrelPaintCache::setEnabled(bool on)
{
    enabled.store(on, std::memory_order_relaxed);
}
