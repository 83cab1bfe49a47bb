// The page sizes and paper sources of the printing settings, numbered as the settings store
// them (append only: "Environment/Printing/Page Size" keeps the number), with their portrait
// dimensions in points and in whole millimetres, and the page geometry of a page setup.
#pragma once

#include <QPageSize>
#include <QRect>
#include <QSize>
#include <QString>

namespace PageSizes {

enum PageSize : int {
    A4 = 0, B5 = 1, Letter = 2, Legal = 3, Executive = 4,
    A0 = 5, A1 = 6, A2 = 7, A3 = 8, A5 = 9, A6 = 10, A7 = 11, A8 = 12, A9 = 13,
    B0 = 14, B1 = 15, B10 = 16, B2 = 17, B3 = 18, B4 = 19, B6 = 20, B7 = 21, B8 = 22, B9 = 23,
    C5E = 24, Comm10E = 25, DLE = 26, Folio = 27, Ledger = 28, Tabloid = 29, Custom = 30,
};
constexpr int pageSizeCount = 31;

enum Orientation : int { Portrait = 0, Landscape = 1 };

// "A4" ... "Custom"; "Unknown" out of range.
QString pageSizeString(int size);
// "Only One" ... "Form Source"; "Unknown" out of range.
QString paperSourceString(int source);
constexpr int paperSourceCount = 13;

// Portrait width and height; 0 x 0 for Custom and out of range.
QSize pointSize(int size);
QSize millimetreSize(int size);
// The toolkit's page size for printing (Custom and out of range: A4).
QPageSize qPageSize(int size);

// Millimetres to the nearest whole point: (720 mm + 127) / 254.
int millimetresToPoints(int mm);

// The page and its margins (whole millimetres).
struct PageSetup {
    int pageSize = A4;
    int orientation = Portrait;
    int left = 15, right = 15, top = 15, bottom = 15;

    // The page in millimetres after orientation.
    QSize pageMillimetres() const;
    // The printable area in millimetres: from (left, top), page width minus left and right by
    // page height minus top and bottom.
    QRect printableMillimetres() const;
};

// A millimetre rectangle in device pixels at the given resolution (dots per inch): each value
// times the resolution over 25.4, truncated toward zero.
QRect millimetresToPixels(const QRect &mm, int dpiX, int dpiY);

} // namespace PageSizes
