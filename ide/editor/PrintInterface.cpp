/*
 * Takes a view through one print job: a painter is opened on the device, the view gets its
 * parameters, gives its page count and renders page by page, and the painter closes last. The PDF
 * variant runs the same job into a save file that is committed only after printing succeeded.
 */
#include "ide/editor/PrintInterface.h"
#include "foundation/SaveDevice.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

int printPages(PrintInterface &view, QPagedPaintDevice &device, QString *error)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("cannot paint on the print device");
        return -1;
    }
    const QRect area(0, 0, device.width(), device.height());
    PrintParameters parameters;
    parameters.painter = &painter;
    parameters.left = 0;
    parameters.top = 0;
    parameters.right = area.width() - 1;
    parameters.bottom = area.height() - 1;
    view.initParameters(parameters);
    view.beginPrinting(parameters);
    const int pages = view.totalPages();
    for (int page = 0; page < pages; ++page) {
        // The device already stands on its first page, so three pages need two calls.
        if (page > 0)
            device.newPage();
        painter.save();
        view.render(page);
        painter.restore();
    }
    view.endPrinting();
    painter.end();
    return pages;
}

int printToPdf(PrintInterface &view, const QString &path, QString *error)
{
    QTx::SaveDevice file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("'%1': %2").arg(path, file.reason());
        return -1;
    }
    int pages = 0;
    {
        // The inner block destroys the writer before the commit, so nothing can still write to the
        // file by then.
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pages = printPages(view, writer, error);
    }
    if (pages < 0) {
        file.cancelWriting();
        return -1;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("'%1': %2").arg(path, file.reason());
        return -1;
    }
    return pages;
}
