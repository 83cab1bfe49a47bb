// Text and picture helpers that need the GUI: shortening to a pixel width, font choice, overlays.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPixmap>
#include <QString>

// The text shortened with "..." so that it is at most maxWidth pixels wide in the metrics' font;
// a null text for a width below 1. When not even "..." fits, it is cut too (down to two
// characters).
QString qEllipsifyText(const QString &text, const QFontMetrics &metrics, int maxWidth);

// The first of "Consolas", "Monospace", "Courier Bal", "Courier New", "courier" that the font
// system matches exactly at that size, else "Courier".
QFont monospaceFont(int pointSize);

// "Segoe UI" at that size when installed; else "Application" at 10 points; else "Sans" or
// "Sans Serif" at 9 points; else the application's default font.
QFont applicationFont(int pointSize);

// A new pixmap as large as the larger of the two, with the opaque pixels of base and, over them,
// the opaque pixels of overlay placed by alignment (Qt::AlignLeft / AlignRight, else centred;
// Qt::AlignTop / AlignBottom, else centred). Every other pixel is fully transparent.
QPixmap qOverlayPixmap(const QPixmap &base, const QPixmap &overlay, int alignment);
