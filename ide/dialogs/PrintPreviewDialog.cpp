/*
 * Lays a printable view out at the preview's screen resolution and shows one page at a time,
 * shrunk or enlarged to fit a drawn sheet of paper. `build()` hands the view a painter resting on
 * a tiny image, then asks for the page count; from then on page changes pass through
 * `setPageNumber()`. A repaint draws the paper in `PreviewWidget::paintEvent()` and calls back
 * into `paintPage()`, which lends the same painter to the widget. `endPrinting()` closes the
 * view's printing before painter and image go. The PDF function shares the setup type but no state
 * with the dialog.
 */
#include "ide/dialogs/PrintPreviewDialog.h"

#include "foundation/SaveDevice.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PageSizes;

// ---- PreviewWidget ----

PreviewWidget::PreviewWidget(PrintPreviewDialog *dialog, QWidget *parent)
    : QWidget(parent), m_dialog(dialog), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setMinimumSize(100, 100);
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setPageStep(1);
}

void PreviewWidget::resizeEvent(QResizeEvent *)
{
    // The left edge of this bar is the width `pageRect()` has for the page, so the geometry set
    // here also moves the page.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_scrollBar->setGeometry(width() - 2 - extent, 2, extent, height() - 4);
}

QRect PreviewWidget::pageRect() const
{
    const QSize mm = m_dialog->setup().pageMillimetres();
    if (mm.width() <= 0 || mm.height() <= 0)
        return QRect();
    // Fits the page to the width first, then to the height if that is too tall. For 210 x 297 mm,
    // 480 pixels beside the bar and a height of 580, the width gives 678 - 20 = 658, which is cut
    // to 560; the width becomes 395 and the page starts at (42, 10).
    const int areaWidth = m_scrollBar->geometry().left();
    int h = areaWidth * mm.height() / mm.width() - 20;
    if (h > height() - 20)
        h = height() - 20;
    const int w = h * mm.width() / mm.height();
    if (w <= 2 || h <= 2)
        return QRect();
    return QRect((areaWidth - w) / 2, (height() - h) / 2, w, h);
}

void PreviewWidget::paintEvent(QPaintEvent *)
{
    const QRect page = pageRect();
    if (page.isEmpty())
        return;
    {
        // The inner block ends this painter before `paintPage()` begins another one on the widget:
        // a paint device takes one active painter at a time.
        QPainter p(this);
        // Outline, a two-pixel shadow along the right and bottom edges, a white page.
        p.fillRect(QRect(page.left() + 2, page.bottom() - 1, page.width() - 2, 2), Qt::darkGray);
        p.fillRect(QRect(page.right() - 1, page.top() + 2, 2, page.height() - 2), Qt::darkGray);
        p.setPen(Qt::black);
        // `drawRect()` covers one pixel more than the size it is given, so width - 3 leaves
        // exactly the two pixels of the shadow.
        p.drawRect(page.left(), page.top(), page.width() - 3, page.height() - 3);
        p.fillRect(page.left() + 1, page.top() + 1, page.width() - 4, page.height() - 4, Qt::white);
    }
    // Null until `build()` has passed the parameters on, and again after `endPrinting()`.
    if (!m_parameters.painter)
        return;
    const QRect interior(page.left() + 1, page.top() + 1, page.width() - 4, page.height() - 4);
    // The scale maps the view's screen-resolution pixels to the drawn page. At 96 dpi a 210 mm
    // page is about 794 pixels wide; drawn 395 wide, the scale is 393 / 794, about 0.495.
    const double dotsPerMm = logicalDpiX() / 25.4;
    const double scale = (page.width() - 2) / (m_dialog->setup().pageMillimetres().width() * dotsPerMm);
    m_dialog->paintPage(this, interior, scale);
}

// ---- PrintPreviewDialog ----

PrintPreviewDialog::PrintPreviewDialog(PrintInterface *view, QWidget *parent)
    : PrintPreviewDialog(view, settingsPageSetup(), parent)
{
}

PrintPreviewDialog::PrintPreviewDialog(PrintInterface *view, const PageSetup &setup, QWidget *parent)
    : OmbrelDialog(parent, "Print Preview Dialog", true, "Print Preview Dialog", QSize(-1, -1)), m_view(view),
      m_setup(setup)
{
    build();
}

PageSetup PrintPreviewDialog::settingsPageSetup()
{
    PageSetup s;
    if (!environment)
        return s;
    // A property without a value keeps the default of `PageSetup`.
    auto value = [](EnvironmentPropertyValue *v, int fallback) { return v ? v->toInt() : fallback; };
    s.pageSize = value(environment->printingPageSize, s.pageSize);
    s.orientation = value(environment->printingOrientation, s.orientation) != 0 ? Landscape : Portrait;
    s.left = value(environment->printingLeftMargin, s.left);
    s.right = value(environment->printingRightMargin, s.right);
    s.top = value(environment->printingTopMargin, s.top);
    s.bottom = value(environment->printingBottomMargin, s.bottom);
    return s;
}

void PrintPreviewDialog::build()
{
    setWindowTitle(QStringLiteral("Print Preview"));
    auto *strip = new QHBoxLayout(headerPart());
    strip->setContentsMargins(4, 2, 4, 2);
    strip->setSpacing(2);
    struct ButtonSpec {
        const char *text;
        QPixmap *(*icon)();
        void (PrintPreviewDialog::*slot)();
        bool repeat;
    };
    // The order is fixed: `setPageNumber()` enables and disables the buttons 0 to 3 by index. A
    // null slot makes the button close the dialog.
    const ButtonSpec specs[5] = {
        {"&First", &getPreviewFirstPagePixmap, &PrintPreviewDialog::firstPage, false},
        {"&Previous", &getPreviewPrevPagePixmap, &PrintPreviewDialog::previousPage, true},
        {"&Next", &getPreviewNextPagePixmap, &PrintPreviewDialog::nextPage, true},
        {"&Last", &getPreviewLastPagePixmap, &PrintPreviewDialog::lastPage, false},
        {"&Close", &getCloseIconBlackPixmap, nullptr, false},
    };
    for (int i = 0; i < 5; ++i) {
        if (i == 4) {
            auto *separator = new QFrame(headerPart());
            separator->setFrameStyle(QFrame::VLine | QFrame::Sunken);
            strip->addWidget(separator);
        }
        auto *b = new QToolButton(headerPart());
        b->setText(QString::fromLatin1(specs[i].text));
        if (QPixmap *icon = specs[i].icon())
            b->setIcon(QIcon(*icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setAutoRepeat(specs[i].repeat);
        b->setFocusPolicy(Qt::NoFocus);
        if (specs[i].slot)
            connect(b, &QToolButton::clicked, this, specs[i].slot);
        else
            connect(b, &QToolButton::clicked, this, &QDialog::accept);
        strip->addWidget(b);
        m_buttons[i] = b;
    }
    strip->addStretch(1);

    auto *mainLayout = new QVBoxLayout(mainPart());
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    m_preview = new PreviewWidget(this, mainPart());
    mainLayout->addWidget(m_preview, 1);
    m_status = new QStatusBar(mainPart());
    m_status->setSizeGripEnabled(false);
    mainLayout->addWidget(m_status);

    // The page and its printable area, in millimetres and in the page area's pixels.
    m_areaMm = m_setup.printableMillimetres();
    m_areaPx = millimetresToPixels(m_areaMm, m_preview->logicalDpiX(), m_preview->logicalDpiY());
    // One pixel is enough: the image only gives the view a device with the preview's resolution to
    // measure on. 96 dpi become 3780 dots per metre.
    m_metrics = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    m_metrics->setDotsPerMeterX(qRound(m_preview->logicalDpiX() / 0.0254));
    m_metrics->setDotsPerMeterY(qRound(m_preview->logicalDpiY() / 0.0254));
    m_painter = std::make_unique<QPainter>(m_metrics.get());
    m_parameters.painter = m_painter.get();
    m_parameters.left = 0;
    m_parameters.top = 0;
    m_parameters.right = m_areaPx.width() - 1;
    m_parameters.bottom = m_areaPx.height() - 1;
    // The order matters: the view may adjust the parameters first, the preview then copies the
    // result, and the page count is asked for once printing has begun.
    if (m_view) {
        m_view->initParameters(m_parameters);
        m_preview->setPrintParameters(m_parameters);
        m_view->beginPrinting(m_parameters);
        m_printing = true;
        m_pages = qMax(0, m_view->totalPages());
    }
    m_preview->scrollBar()->setRange(0, qMax(0, m_pages - 1));
    m_preview->scrollBar()->setPageStep(1);
    connect(m_preview->scrollBar(), &QScrollBar::valueChanged, this, &PrintPreviewDialog::setPageNumber);
    // `m_page` starts at -1, so this call gets past the test for an unchanged page and sets up
    // buttons, status text and scroll bar.
    setPageNumber(0);
}

PrintPreviewDialog::~PrintPreviewDialog()
{
    endPrinting();
}

// Can run twice, from `done()` and from the destructor: the flag and the null tests turn the
// second run into a no-op for the view and the painter.
void PrintPreviewDialog::endPrinting()
{
    if (m_printing) {
        m_printing = false;
        if (m_view)
            m_view->endPrinting();
    }
    // The preview's copy holds a plain pointer to the painter, so it is dropped before the painter
    // is deleted. The painter in turn goes before the image it is active on.
    m_preview->setPrintParameters(PrintParameters());
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_metrics.reset();
}

void PrintPreviewDialog::done(int result)
{
    endPrinting();
    OmbrelDialog::done(result);
}

void PrintPreviewDialog::paintPage(QWidget *widget, const QRect &interior, double scale)
{
    if (!m_view || !m_printing || m_pages <= 0 || !m_painter)
        return;
    // The painter moves from the resting image to the widget for the page and back.
    if (m_painter->isActive())
        m_painter->end();
    if (m_painter->begin(widget)) {
        // Clips in widget pixels, hence before the transformations. Those then put the view's
        // origin at the printable area's corner: a 15 mm margin is about 57 pixels at 96 dpi, or
        // 28 pixels into the page at scale 0.495.
        m_painter->setClipRect(interior);
        m_painter->translate(interior.topLeft());
        m_painter->scale(scale, scale);
        m_painter->translate(m_areaPx.topLeft());
        m_painter->save();
        m_view->render(m_page);
        m_painter->restore();
        m_painter->end();
    }
    // Also reached when the widget could not be painted on, so the view has an active device for
    // measuring again.
    m_painter->begin(m_metrics.get());
}

void PrintPreviewDialog::setPageNumber(int page)
{
    // Out-of-range requests are clamped, which lets the next and previous slots add or subtract
    // one without a test: with three pages, page 3 becomes 2.
    page = qBound(0, page, qMax(0, m_pages - 1));
    if (page == m_page)
        return;
    m_page = page;
    {
        // Without the block the scroll bar would call this method again.
        const QSignalBlocker block(m_preview->scrollBar());
        m_preview->scrollBar()->setValue(page);
    }
    m_buttons[0]->setEnabled(page != 0);
    m_buttons[1]->setEnabled(page != 0);
    m_buttons[2]->setEnabled(page < m_pages - 1);
    m_buttons[3]->setEnabled(page < m_pages - 1);
    m_preview->update();
    m_status->showMessage(QStringLiteral("Page %1 of %2").arg(page + 1).arg(m_pages));
}

void PrintPreviewDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: previousPage(); return;
    case Qt::Key_Home: firstPage(); return;
    case Qt::Key_End: lastPage(); return;
    default: OmbrelDialog::keyPressEvent(event);
    }
}

int printToPdfWithSetup(PrintInterface &view, const PageSetup &setup, const QString &path, QString *error)
{
    QTx::SaveDevice file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("'%1': %2").arg(path, file.reason());
        return -1;
    }
    // The writer's scope ends before the file is committed or cancelled, so nothing writes to the
    // device afterwards. A count of zero still commits the file; a negative one discards it.
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        const QPageLayout layout(qPageSize(setup.pageSize),
                                 setup.orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(setup.left, setup.top, setup.right, setup.bottom), QPageLayout::Millimeter);
        writer.setPageLayout(layout);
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
