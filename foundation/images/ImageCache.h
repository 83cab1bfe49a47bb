// Decoding of the built-in images for their getters (see the generated ImageGetters.h).
#pragma once

class QPixmap;

namespace dravo::images {

// Returns cache, first filling it with a pixmap decoded from the PNG bytes. Data that cannot be
// decoded gives an empty pixmap, which is cached and returned like any other; the pixmap lives
// until the program ends.
QPixmap *cachedPixmap(QPixmap *&cache, const unsigned char *png, unsigned length);

// How many images have been decoded so far in this run.
unsigned decodedCount();

} // namespace dravo::images
