// Page setup and print preview offscreen: the page picture's geometry and colours probed against
// the page-fitting rules, the preview's page navigation and its end of printing, the previewed
// page's printable area, and PDF output whose page size pdfinfo reads and whose printed area
// pdftoppm's raster measures.
#include "ide/dialogs/PageSetupDialog.h"
#include "ide/dialogs/PrintPreviewDialog.h"

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ide/dialogs/tests/DialogEnvironment.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace PageSizes;

namespace {

using Environment = DialogEnvironment;

// Checks printing by painting and reading pixels back, so what the widgets report is compared with
// what they draw. expectedPage works out the page rectangle independently, and FakeView stands for
// a document whose printable area is solid black, which lets a test find that area as the bounding
// box of the dark pixels. A view gets initParameters and beginPrinting first, then render by page
// number, and endPrinting last; FakeView notes each of these. The dialog tests set up Environment
// before any dialog, because page size, orientation and margins travel through its settings.
QImage paint(QWidget &w)
{
    // The widget is never shown here, so its style and palette have to be applied by hand before
    // it is rendered.
    w.ensurePolished();
    QImage image(w.size(), QImage::Format_RGB32);
    // A colour the checks never look for, so a spot the widget leaves unpainted cannot pass as
    // page, shadow or background.
    image.fill(Qt::magenta);
    w.render(&image);
    return image;
}

// The page's rectangle as the page-fitting rules give it, computed here from the points table:
// 10 pixels on the side whose room runs out first, centred on the other.
QRect expectedPage(QSize widget, QSize points)
{
    const double roomW = widget.width() - 20, roomH = widget.height() - 20;
    // A page relatively wider than the room is limited by the width, any other page by the height.
    // The division is done in double because 595 / 842 in whole numbers would be 0.
    if (points.width() / double(points.height()) > roomW / roomH) {
        // For a 120 x 300 widget and A4 the width is 100 and the height 100 * 842 / 595 = 141,
        // placed at y = (300 - 141) / 2 = 79.
        const int w = widget.width() - 20;
        const int h = w * points.height() / points.width();
        return QRect(10, (widget.height() - h) / 2, w, h);
    }
    // For a 300 x 300 widget and A4 the height is 280 and the width 280 * 595 / 842 = 197, placed
    // at x = (300 - 197) / 2 = 51. Multiplying before dividing keeps the precision, and the
    // remainder is dropped.
    const int h = widget.height() - 20;
    const int w = h * points.width() / points.height();
    return QRect((widget.width() - w) / 2, 10, w, h);
}

TEST(PagePreviewWidget, DrawsThePageItsShadowAndThePrintableArea)
{
    PagePreviewWidget w;
    w.resize(300, 300);
    // The colours come from the widget's own palette, so the checks do not depend on the style or
    // theme in use.
    const QRgb base = w.palette().color(QPalette::Base).rgb();
    const QRgb dark = w.palette().color(QPalette::Dark).rgb();
    const QRgb text = w.palette().color(QPalette::Text).rgb();
    const QRgb window = w.palette().color(QPalette::Window).rgb();

    // A4 portrait, 15 mm margins: 595 x 842 points, 43 points of margin.
    const QRect page = expectedPage(w.size(), QSize(595, 842));
    EXPECT_EQ(w.pageRect(), page);
    QImage image = paint(w);
    EXPECT_EQ(image.pixel(page.center()), base);
    // QRect::right() is the last column inside the page, left + width - 1, so 3 further is outside
    // it and lands on the shadow.
    EXPECT_EQ(image.pixel(page.right() + 3, page.bottom() + 3), dark);
    EXPECT_EQ(image.pixel(page.right() + 3, page.top() + 2), window); // the shadow starts 5 below
    // 15 mm is 42.5 points, taken as 43. On the 197 pixel wide page that gives 43 * 197 / 595 = 14
    // pixels.
    const int inset = 43 * page.width() / 595;
    const QRect area = w.printableRect();
    EXPECT_EQ(area.left(), page.left() + inset);
    EXPECT_EQ(area.top(), page.top() + 43 * page.height() / 842);
    // A dotted line: some pixels of its left edge in the text colour, some not.
    int dots = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        dots += image.pixel(area.left(), y) == text;
    // No line would count 0 and a solid one the full height, so a dotted line has to lie between
    // the two limits.
    EXPECT_GT(dots, area.height() / 4);
    EXPECT_LT(dots, area.height());

    // Margins that fill the width: no inner rectangle.
    w.setLeftMargin(105);
    // 105 and 105 mm add up to 210 mm, the whole width of A4, so no printable width is left.
    w.setRightMargin(105);
    EXPECT_TRUE(w.printableRect().isEmpty());
    // The old area still tells where the left line ran with 15 mm margins. That column must now
    // show plain page colour.
    image = paint(w);
    for (int y = page.top() + 5; y < page.bottom() - 5; y += 7)
        EXPECT_EQ(image.pixel(area.left(), y), base) << y;

    // A narrow widget still holds a portrait page whole, 10 pixels from its sides.
    w.setLeftMargin(15);
    w.setRightMargin(15);
    // The room is now 100 x 280 pixels, so the width is the limit and the other branch of
    // expectedPage applies.
    w.resize(120, 300);
    const QRect narrow = w.pageRect();
    EXPECT_EQ(narrow, expectedPage(w.size(), QSize(595, 842)));
    EXPECT_EQ(narrow.left(), 10);
    // The last page column is 10 + 100 - 1 = 109, just within the limit of 110.
    EXPECT_LE(narrow.right(), w.width() - 10);
    w.resize(300, 300);

    // Landscape Letter: wider than tall, 10 pixels from the left.
    w.setPageSize(Letter);
    w.setOrientation(Landscape);
    const QRect letter = w.pageRect();
    // The 612 x 792 points of Letter change places in landscape. In 300 x 300 the page is 280 wide
    // and 280 * 612 / 792 = 216 high, starting at y = 42.
    EXPECT_EQ(letter, expectedPage(w.size(), QSize(792, 612)));
    EXPECT_GT(letter.width(), letter.height());
    EXPECT_EQ(letter.left(), 10);
}

TEST(PageSetupDialog, SettersGettersAndSettings)
{
    // Has to exist before the dialogs, which store to and load from the settings it holds.
    Environment env;
    PageSetupDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Page Setup"));
    EXPECT_EQ(dialog.pageSize(), A4);
    EXPECT_EQ(dialog.orientation(), Portrait);
    EXPECT_EQ(dialog.leftMargin(), 15);
    EXPECT_EQ(dialog.sizeBox()->count(), 30);
    EXPECT_EQ(dialog.sourceBox()->count(), 12);
    EXPECT_EQ(dialog.marginBox(0)->minimum(), 1);
    EXPECT_EQ(dialog.marginBox(0)->maximum(), 250);
    EXPECT_EQ(dialog.marginBox(3)->objectName(), QStringLiteral("margin-bottom-spin"));

    dialog.setPageSize(Letter);
    EXPECT_EQ(dialog.sizeBox()->currentText(), QStringLiteral("Letter"));
    EXPECT_EQ(dialog.pageSize(), Letter);
    // The preview keeps a setup of its own, so each change is checked there as well as in the
    // dialog.
    EXPECT_EQ(dialog.preview()->setup().pageSize, Letter);
    // The user's choice in the box: its index is the size.
    dialog.sizeBox()->setCurrentIndex(Tabloid);
    // QComboBox emits activated only when the user chooses an entry, not when setCurrentIndex is
    // called, so the signal is sent by hand.
    emit dialog.sizeBox()->activated(Tabloid);
    EXPECT_EQ(dialog.pageSize(), Tabloid);
    EXPECT_EQ(dialog.preview()->setup().pageSize, Tabloid);
    dialog.setOrientation(Landscape);
    EXPECT_EQ(dialog.orientation(), Landscape);
    dialog.marginBox(1)->setValue(22); // top
    EXPECT_EQ(dialog.topMargin(), 22);
    EXPECT_EQ(dialog.preview()->setup().top, 22);

    dialog.setLeftMargin(10);
    dialog.storeSettings();
    // The stored setting can be read as a number and as a name, and both forms have to agree with
    // the enum.
    EXPECT_EQ(env.settings.printingPageSize->toInt(), int(Tabloid));
    EXPECT_EQ(env.settings.printingPageSize->toString(), QStringLiteral("Tabloid"));
    EXPECT_EQ(env.settings.printingOrientation->toString(), QStringLiteral("Landscape"));
    EXPECT_EQ(env.settings.printingLeftMargin->toInt(), 10);
    EXPECT_EQ(env.settings.printingTopMargin->toInt(), 22);
    // A new dialog knows nothing of the first one, so the values it shows after loadSettings can
    // only come from the settings.
    PageSetupDialog again;
    again.loadSettings();
    EXPECT_EQ(again.pageSize(), Tabloid);
    EXPECT_EQ(again.orientation(), Landscape);
    EXPECT_EQ(again.leftMargin(), 10);
    EXPECT_EQ(again.topMargin(), 22);
    // Tabloid is 11 x 17 inches, 279 x 432 mm when rounded, and landscape swaps the two. The
    // preview dialog reads the same settings that the page setup dialog stored.
    EXPECT_EQ(PrintPreviewDialog::settingsPageSetup().pageMillimetres(), QSize(432, 279));
}

// A printable view of a given number of pages that fills the printable area black and
// records the calls it gets.
struct FakeView : PrintInterface
{
    explicit FakeView(int pages) : pages(pages) {}
    void initParameters(PrintParameters &p) override
    {
        ++inits;
        // True only if a painter is passed and has already begun on a device, so that a view could
        // measure text with it this early.
        painterLive = p.painter && p.painter->isActive();
    }
    void beginPrinting(const PrintParameters &p) override
    {
        ++begins;
        // A copy is kept because render gets nothing but a page number and needs the painter and
        // the area from here.
        parameters = p;
    }
    int totalPages() override { return pages; }
    void render(int page) override
    {
        rendered.append(page);
        // right and bottom are the last pixels inside the area, hence the + 1: from 0 to 9 is 10
        // pixels.
        parameters.painter->fillRect(QRect(parameters.left, parameters.top, parameters.right - parameters.left + 1,
                                           parameters.bottom - parameters.top + 1),
                                     Qt::black);
    }
    void endPrinting() override { ++ends; }
    int pages;
    int inits = 0, begins = 0, ends = 0;
    bool painterLive = false;
    PrintParameters parameters;
    QList<int> rendered;
};

TEST(PrintPreviewDialog, StepsThroughThePages)
{
    Environment env;
    FakeView view(3);
    PrintPreviewDialog dialog(&view);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print Preview"));
    // Constructing the dialog is enough to start the printing; it has not been shown yet.
    EXPECT_EQ(view.inits, 1);
    EXPECT_EQ(view.begins, 1);
    EXPECT_TRUE(view.painterLive);
    // Page numbers count from 0 in the code and from 1 in the status bar, and the scroll bar's
    // maximum is the last index, 2 for three pages.
    EXPECT_EQ(dialog.pageNumber(), 0);
    EXPECT_EQ(dialog.statusBar()->currentMessage(), QStringLiteral("Page 1 of 3"));
    EXPECT_EQ(dialog.previewWidget()->scrollBar()->maximum(), 2);
    // The steps run in this order and each starts from the page the one before it left: "previous"
    // reaches 1 only because "beyond the end" was cut back to 2.
    const struct {
        const char *name;
        std::function<void()> step;
        int page;
        bool back, forward;
    } steps[] = {
        {"beyond the end", [&] { dialog.setPageNumber(100); }, 2, true, false},
        {"previous", [&] { dialog.previousPage(); }, 1, true, true},
        {"first", [&] { dialog.firstPage(); }, 0, false, true},
        {"before the start", [&] { dialog.setPageNumber(-5); }, 0, false, true},
        {"next", [&] { dialog.nextPage(); }, 1, true, true},
        {"last", [&] { dialog.lastPage(); }, 2, true, false},
        {"scroll bar", [&] { dialog.previewWidget()->scrollBar()->setValue(0); }, 0, false, true},
    };
    for (const auto &s : steps) {
        s.step();
        EXPECT_EQ(dialog.pageNumber(), s.page) << s.name;
        EXPECT_EQ(dialog.statusBar()->currentMessage(), QStringLiteral("Page %1 of 3").arg(s.page + 1)) << s.name;
        // Buttons 0 and 1 lead back and 2 and 3 forward, so each pair is disabled together at its
        // end of the document.
        EXPECT_EQ(dialog.button(0)->isEnabled(), s.back) << s.name;
        EXPECT_EQ(dialog.button(1)->isEnabled(), s.back) << s.name;
        EXPECT_EQ(dialog.button(2)->isEnabled(), s.forward) << s.name;
        EXPECT_EQ(dialog.button(3)->isEnabled(), s.forward) << s.name;
        // The scroll bar has to follow the buttons, just as the last step has the page follow the
        // scroll bar.
        EXPECT_EQ(dialog.previewWidget()->scrollBar()->value(), s.page) << s.name;
    }
    EXPECT_EQ(dialog.button(1)->autoRepeat(), true);
    EXPECT_EQ(dialog.button(4)->text(), QStringLiteral("&Close"));

    // Without pages the index stays 0, which the status bar shows as page 1, and there is nowhere
    // to go in either direction.
    FakeView empty(0);
    PrintPreviewDialog none(&empty);
    EXPECT_EQ(none.statusBar()->currentMessage(), QStringLiteral("Page 1 of 0"));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(none.button(i)->isEnabled()) << i;
}

TEST(PrintPreviewDialog, ClosingEndsThePrintingOnce)
{
    Environment env;
    // Declared outside the dialog's scope, because the dialog may call endPrinting on the view as
    // late as in its destructor.
    FakeView view(2);
    {
        PrintPreviewDialog dialog(&view);
        dialog.show();
        EXPECT_EQ(view.ends, 0);
        dialog.button(4)->click(); // Close
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(view.ends, 1);
    }
    // The destructor has run as well by now and must not end the printing a second time.
    EXPECT_EQ(view.ends, 1);
    // A preview destroyed without being closed ends the printing too.
    FakeView other(1);
    { PrintPreviewDialog dialog(&other); }
    EXPECT_EQ(other.ends, 1);
}

TEST(PrintPreviewDialog, ShowsThePrintableAreaOfThePage)
{
    Environment env;
    // The settings are changed before the dialog is constructed, since the constructor already
    // begins printing with them.
    env.settings.printingOrientation->setValue(1);
    for (auto *m : {env.settings.printingLeftMargin, env.settings.printingRightMargin, env.settings.printingTopMargin,
                    env.settings.printingBottomMargin})
        m->setValue(10);
    FakeView view(1);
    PrintPreviewDialog dialog(&view);
    // Landscape A4 is 297 x 210 mm, and 10 mm off each side leaves 277 x 190 starting at (10, 10).
    EXPECT_EQ(dialog.printableMillimetres(), QRect(10, 10, 277, 190));
    const int dpi = dialog.previewWidget()->logicalDpiX();
    // At 96 dots per inch this is 277 * 96 / 25.4 = 1046.9, cut to 1046, so the right edge given
    // to the view is 1045.
    EXPECT_EQ(dialog.printablePixels().width(), int(277 * dpi / 25.4));
    EXPECT_EQ(view.parameters.right, dialog.printablePixels().width() - 1);
    EXPECT_EQ(view.parameters.bottom, dialog.printablePixels().height() - 1);

    dialog.resize(700, 600);
    dialog.show();
    PreviewWidget *area = dialog.previewWidget();
    // Grabbing paints the widget at once, which is what makes the preview ask the view for its
    // page.
    const QImage image = area->grab().toImage();
    ASSERT_FALSE(view.rendered.isEmpty());
    const QRect page = area->pageRect();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_GT(page.width(), page.height()); // landscape
    // The black printable area: 10 mm in from each side of the 297 x 210 mm page.
    QRect black;
    // Collects the bounding box of the dark pixels. The strip along the page's edge is skipped, or
    // a dark outline there would stretch the box to the whole page.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 40 && x > page.left() + 1 && x < page.right() - 2 && y > page.top() + 1 &&
                y < page.bottom() - 2)
                black = black.united(QRect(x, y, 1, 1));
    // One pixel on each side of the page is left out of the scale, and the - 1 in the next two
    // checks leaves it out of the offsets. The 2 pixel tolerance takes up the rounding of the
    // scaled drawing.
    const double pxPerMm = (page.width() - 2) / 297.0;
    EXPECT_NEAR(black.left() - page.left() - 1, 10 * pxPerMm, 2.0);
    EXPECT_NEAR(black.top() - page.top() - 1, 10 * pxPerMm, 2.0);
    EXPECT_NEAR(black.width(), 277 * pxPerMm, 2.0);
    EXPECT_NEAR(black.height(), 190 * pxPerMm, 2.0);
    // The page interior outside the area stays white.
    EXPECT_EQ(QColor(image.pixel(page.left() + 3, page.top() + 3)), QColor(Qt::white));
}

TEST(PrintToPdf, PageSizeAndPrintedAreaFollowTheSetup)
{
    const QString pdfinfo = dravo::test::findTool(QStringLiteral("pdfinfo"));
    const QString pdftoppm = dravo::test::findTool(QStringLiteral("pdftoppm"));
    // A missing tool fails the test instead of skipping it, so the PDF checks cannot drop out
    // unnoticed.
    ASSERT_FALSE(pdfinfo.isEmpty()) << "pdfinfo (poppler-utils) is missing";
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm (poppler-utils) is missing";
    QTemporaryDir dir;
    // The areas are the paper less the margins. Letter is 215.9 x 279.4 mm, so 215.9 - 20 - 10 =
    // 185.9 and 279.4 - 15 - 25 = 239.4.
    const struct {
        const char *name;
        PageSetup setup;
        const char *pageSize; // as pdfinfo writes it
        double areaW, areaH;  // millimetres
    } cases[] = {
        {"landscape A4, 10 mm", {A4, Landscape, 10, 10, 10, 10}, "842 x 595 pts (A4)", 277, 190},
        {"portrait Letter, mixed", {Letter, Portrait, 20, 10, 15, 25}, "612 x 792 pts (letter)", 185.9, 239.4},
    };
    for (const auto &c : cases) {
        FakeView view(2);
        const QString pdf = dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) +
                                         QStringLiteral(".pdf"));
        QString error;
        // The return value is the number of pages printed, and the error text is shown if it
        // differs.
        ASSERT_EQ(printToPdfWithSetup(view, c.setup, pdf, &error), 2) << error.toStdString();
        EXPECT_EQ(view.ends, 1) << c.name;
        const auto info = dravo::test::runTool(pdfinfo, {pdf});
        ASSERT_EQ(info.exitCode, 0) << c.name;
        const QString text = QString::fromUtf8(info.out);
        // The spaces are part of the comparison, since pdfinfo pads its labels to a fixed column.
        EXPECT_TRUE(text.contains(QStringLiteral("Pages:           2"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page size:       ") + QString::fromLatin1(c.pageSize)))
            << c.name << "\n" << text.toStdString();

        // 127 dots per inch: 5 pixels per millimetre.
        const QString prefix = dir.filePath(QStringLiteral("page"));
        // Only page 1 is drawn, and -singlefile makes the name exactly prefix.png, without a page
        // number. The second case overwrites the image of the first.
        const auto raster = dravo::test::runTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("127"),
                                                            QStringLiteral("-f"), QStringLiteral("1"),
                                                            QStringLiteral("-singlefile"), QStringLiteral("-png"),
                                                            pdf, prefix});
        ASSERT_EQ(raster.exitCode, 0) << raster.err.toStdString();
        const QImage image(prefix + QStringLiteral(".png"));
        ASSERT_FALSE(image.isNull());
        QRect black;
        // The page is white and the area black, so half grey as the limit puts blurred edge pixels
        // on the nearer side.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    black = black.united(QRect(x, y, 1, 1));
        // Dividing by 5 turns pixels back into millimetres: a 10 mm margin begins at pixel 50. The
        // tolerance of 0.5 mm is 2.5 pixels.
        EXPECT_NEAR(black.left() / 5.0, c.setup.left, 0.5) << c.name;
        EXPECT_NEAR(black.top() / 5.0, c.setup.top, 0.5) << c.name;
        EXPECT_NEAR(black.width() / 5.0, c.areaW, 0.5) << c.name;
        EXPECT_NEAR(black.height() / 5.0, c.areaH, 0.5) << c.name;
    }
    // An unwritable place: an error naming the file, and nothing printed.
    FakeView view(1);
    QString error;
    // Failure gives -1, which no page count can be, and the path has to appear in the error text.
    EXPECT_EQ(printToPdfWithSetup(view, PageSetup(), QStringLiteral("/nonexistent-dir/x.pdf"), &error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent-dir/x.pdf"))) << error.toStdString();
    EXPECT_TRUE(view.rendered.isEmpty());
}

} // namespace
