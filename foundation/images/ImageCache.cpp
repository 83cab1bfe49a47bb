#include "foundation/images/ImageCache.h"

#include <QPixmap>

namespace dravo::images {

namespace {
unsigned g_decoded = 0;
}

QPixmap *cachedPixmap(QPixmap *&cache, const unsigned char *png, unsigned length)
{
    if (!cache) {
        cache = new QPixmap;
        // The result is not examined: damaged data leaves the pixmap empty.
        cache->loadFromData(png, length, "PNG", Qt::AutoColor);
        ++g_decoded;
    }
    return cache;
}

unsigned decodedCount()
{
    return g_decoded;
}

} // namespace dravo::images
