// Printable views: the print framework asks a view for its page count and has it render each
// page into a painter whose origin is the top-left corner of the printable area.
#pragma once

#include <QString>

class QPainter;
class QPagedPaintDevice;

struct PrintParameters
{
    QPainter *painter = nullptr;
    // The printable area in the painter's units.
    int left = 0, top = 0, right = 0, bottom = 0;
};

class PrintInterface
{
public:
    virtual ~PrintInterface() = default;
    virtual void initParameters(PrintParameters &parameters) = 0;
    virtual void beginPrinting(const PrintParameters &parameters) = 0;
    virtual int totalPages() = 0;
    virtual void render(int page) = 0;
    virtual void endPrinting() = 0;
};

// Prints every page of the view on the device (a QPdfWriter, a QPrinter) in the framework's
// order of calls. Returns the number of pages, or -1 with a message when the device cannot be
// painted on.
int printPages(PrintInterface &view, QPagedPaintDevice &device, QString *error = nullptr);
// The same into a PDF file of A4 pages with 15 mm margins at 300 dots per inch, written through
// a temporary file and renamed into place.
int printToPdf(PrintInterface &view, const QString &path, QString *error = nullptr);
