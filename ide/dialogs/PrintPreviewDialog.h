// Print preview: what a printable view would print with the current printing settings, page
// by page; and printing such a view into a PDF file laid out by the same settings.
#pragma once

#include "ide/dialogs/core/PageSizes.h"
#include "ide/editor/PrintInterface.h"
#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QImage>
#include <QWidget>

#include <memory>

class PrintPreviewDialog;
class QScrollBar;
class QStatusBar;
class QToolButton;

// The page area: the current page scaled to fit, beside a scroll bar over the pages.
class PreviewWidget : public QWidget
{
    Q_OBJECT

public:
    PreviewWidget(PrintPreviewDialog *dialog, QWidget *parent);

    void setPrintParameters(const PrintParameters &parameters) { m_parameters = parameters; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    // Where the page is drawn (outline included).
    QRect pageRect() const;

    QSize sizeHint() const override { return QSize(500, 580); }
    QSize minimumSizeHint() const override { return QSize(100, 100); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PrintPreviewDialog *m_dialog;
    PrintParameters m_parameters;
    QScrollBar *m_scrollBar;
};

class PrintPreviewDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // Lays the view out for the printing settings (the given setup in place of them when
    // there are none) and shows the first page. Closing the dialog ends the view's printing.
    PrintPreviewDialog(PrintInterface *view, QWidget *parent = nullptr);
    PrintPreviewDialog(PrintInterface *view, const PageSizes::PageSetup &setup, QWidget *parent = nullptr);
    ~PrintPreviewDialog() override;

    int pageNumber() const { return m_page; }
    int pageCount() const { return m_pages; }
    const PageSizes::PageSetup &setup() const { return m_setup; }
    // The printable area in millimetres and in the page area's pixels.
    QRect printableMillimetres() const { return m_areaMm; }
    QRect printablePixels() const { return m_areaPx; }
    PreviewWidget *previewWidget() const { return m_preview; }
    QToolButton *button(int index) const { return m_buttons[index]; } // first, previous, next, last, close
    QStatusBar *statusBar() const { return m_status; }
    PrintInterface *view() const { return m_view; }

    // The setup the printing settings give (A4 portrait, 15 mm margins without settings).
    static PageSizes::PageSetup settingsPageSetup();

    // Has the view draw the current page on the widget inside the page interior, the page
    // area's pixels scaled by `scale`.
    void paintPage(QWidget *widget, const QRect &interior, double scale);

public slots:
    void setPageNumber(int page);
    void firstPage() { setPageNumber(0); }
    void lastPage() { setPageNumber(m_pages - 1); }
    void nextPage() { setPageNumber(m_page + 1); }
    void previousPage() { setPageNumber(m_page - 1); }
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void endPrinting();

    PrintInterface *m_view;
    PageSizes::PageSetup m_setup;
    // The painter the view lays out and draws with; between pages it rests on `m_metrics`, an
    // image with the page area's resolution, so that the view always sees a live device.
    std::unique_ptr<QImage> m_metrics;
    std::unique_ptr<QPainter> m_painter;
    PrintParameters m_parameters;
    QRect m_areaMm;
    QRect m_areaPx;
    PreviewWidget *m_preview = nullptr;
    QToolButton *m_buttons[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    QStatusBar *m_status = nullptr;
    int m_page = -1;
    int m_pages = 0;
    bool m_printing = false;
};

// Prints every page of the view into a PDF file with the setup's page size, orientation and
// margins; written through a temporary file and renamed into place. Returns the page count,
// or -1 with a message naming the file.
int printToPdfWithSetup(PrintInterface &view, const PageSizes::PageSetup &setup, const QString &path,
                        QString *error = nullptr);
