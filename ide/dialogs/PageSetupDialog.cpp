/*
 * Lets the user choose paper size, orientation and margins, and draws the resulting sheet in
 * miniature. The preview widget keeps its own copy of the setup: the dialog passes changes to its
 * setters, which schedule a repaint, and painting works out the sheet and its printable area
 * afresh from that copy. The dialog holds the page size in m_pageSize but reads orientation and
 * margins back from their controls. loadSettings and storeSettings move these six values between
 * the dialog and the environment's printing properties.
 */
#include "ide/dialogs/PageSetupDialog.h"

#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace PageSizes;

// ---- PagePreviewWidget ----

PagePreviewWidget::PagePreviewWidget(QWidget *parent)
    : QWidget(parent)
{
}

// update() only schedules a paint, so several setters called in a row, as updatePreview does,
// normally end in one repaint.
void PagePreviewWidget::setLeftMargin(int mm) { m_setup.left = mm; update(); }
void PagePreviewWidget::setRightMargin(int mm) { m_setup.right = mm; update(); }
void PagePreviewWidget::setTopMargin(int mm) { m_setup.top = mm; update(); }
void PagePreviewWidget::setBottomMargin(int mm) { m_setup.bottom = mm; update(); }
void PagePreviewWidget::setOrientation(int orientation) { m_setup.orientation = orientation; update(); }
void PagePreviewWidget::setPageSize(int size) { m_setup.pageSize = size; update(); }

// The sheet in widget coordinates, scaled to fit with its proportions kept; empty when the page
// has no size or the widget is 20 pixels or less in either direction.
QRect PagePreviewWidget::pageRect() const
{
    QSize points = pointSize(m_setup.pageSize);
    // Sizes are treated as upright, so every orientation other than Portrait swaps width and
    // height.
    if (m_setup.orientation != Portrait)
        points.transpose();
    if (points.width() <= 0 || points.height() <= 0)
        return QRect();
    // 10 pixels on the limiting side, centred on the other. The limiting side is the one that
    // runs out first, so that a narrow widget still shows a portrait page whole.
    const int roomW = width() - 20, roomH = height() - 20;
    if (roomW <= 0 || roomH <= 0)
        return QRect();
    // Compares the two aspect ratios by cross-multiplying, which avoids a lossy integer division;
    // qint64 keeps the products from overflowing. In a 220 by 220 widget the room is 200 by 200: a
    // 600 by 800 page gives 120000 against 160000, so height limits and the result is 150 by 200
    // at (35, 10). Turned to 800 by 600, width limits and it is 200 by 150 at (10, 35).
    if (qint64(points.width()) * roomH > qint64(points.height()) * roomW) {
        const int w = roomW;
        const int h = w * points.height() / points.width();
        return QRect(10, (height() - h) / 2, w, h);
    }
    const int h = roomH;
    const int w = h * points.width() / points.height();
    return QRect((width() - w) / 2, 10, w, h);
}

// The area inside the margins, in widget coordinates; empty when there is no sheet to draw or when
// opposite margins meet or overlap.
QRect PagePreviewWidget::printableRect() const
{
    const QRect page = pageRect();
    QSize points = pointSize(m_setup.pageSize);
    if (m_setup.orientation != Portrait)
        points.transpose();
    // Must come before the scaling below, which divides by the page's width and height in points.
    if (page.isEmpty() || points.isEmpty())
        return QRect();
    const int l = millimetresToPoints(m_setup.left), r = millimetresToPoints(m_setup.right);
    const int t = millimetresToPoints(m_setup.top), b = millimetresToPoints(m_setup.bottom);
    if (l + r >= points.width() || t + b >= points.height())
        return QRect();
    // Multiplies before dividing, since v / points.width() alone would truncate to 0. On a 600
    // point page drawn 150 pixels wide, a 40 point margin becomes 40 * 150 / 600 = 10 pixels.
    const auto px = [&](int v) { return v * page.width() / points.width(); };
    const auto py = [&](int v) { return v * page.height() / points.height(); };
    // QRect's right() and bottom() are the last pixels inside, and this constructor takes both
    // corners as inside too, so no correction by one is needed. A sheet covering x 35 to 184 with
    // 10 pixel side margins gives 45 to 174, 130 pixels wide.
    return QRect(QPoint(page.left() + px(l), page.top() + py(t)),
                 QPoint(page.right() - px(r), page.bottom() - py(b)));
}

void PagePreviewWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect page = pageRect();
    if (page.isEmpty())
        return;
    // The shadow goes first so that the sheet covers all but its right and bottom edges; its
    // offset of 5 stays within the 10 pixel border pageRect leaves.
    p.fillRect(page.translated(5, 5), palette().color(QPalette::Dark));
    p.fillRect(page, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));
    // drawRect with a one pixel pen reaches one pixel past the rectangle's width and height, hence
    // the shrink that keeps the outline on the sheet.
    p.drawRect(page.adjusted(0, 0, -1, -1));
    const QRect area = printableRect();
    if (!area.isEmpty()) {
        p.setPen(QPen(palette().color(QPalette::Text), 0, Qt::DotLine));
        p.drawRect(area);
    }
}

// ---- PageSetupDialog ----

PageSetupDialog::PageSetupDialog(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : OmbrelDialog(parent, name ? name : "Page Setup Dialog", modal, "Page Setup Dialog", QSize(-1, -1), flags)
{
    setWindowTitle(QStringLiteral("Page Setup"));
    // The printer that printing goes to: the user's PRINTER, else the spooler's default.
    createHeaderLabel(QStringLiteral("Set up page sizes for ") + qEnvironmentVariable("PRINTER", QStringLiteral("lp")));

    auto *grid = new QGridLayout(mainPart());
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(8);

    auto *paper = new QGroupBox(QStringLiteral("Paper"), mainPart());
    paper->setObjectName(QStringLiteral("paperGroupBox"));
    auto *paperLayout = new QGridLayout(paper);
    m_sizeBox = new OmbrelComboBox(false, paper, "paperSizeCombo");
    // Entries are added in page size order from 0, so a combo index is the page size itself;
    // setPageSize and paperSizeChanged depend on that. Custom gets no entry.
    for (int s = 0; s < Custom; ++s) {
        const QString label = pageSizeString(s);
        const QPixmap *icon = label.startsWith(QLatin1String("Envelope")) ? getEnvelopeIconPixmap()
                                                                           : getFileNewBlankFilePixmap();
        m_sizeBox->addItem(icon ? QIcon(*icon) : QIcon(), label);
    }
    m_sourceBox = new OmbrelComboBox(false, paper, "paperSourceCombo");
    for (int s = 0; s < 12; ++s) {
        const QPixmap *icon = getFilePrintPixmap();
        m_sourceBox->addItem(icon ? QIcon(*icon) : QIcon(), paperSourceString(s));
    }
    auto *sizeLabel = new QLabel(QStringLiteral("Si&ze:"), paper);
    sizeLabel->setBuddy(m_sizeBox);
    auto *sourceLabel = new QLabel(QStringLiteral("&Source:"), paper);
    sourceLabel->setBuddy(m_sourceBox);
    paperLayout->addWidget(sizeLabel, 0, 0);
    paperLayout->addWidget(m_sizeBox, 0, 1);
    paperLayout->addWidget(sourceLabel, 1, 0);
    paperLayout->addWidget(m_sourceBox, 1, 1);
    paperLayout->setColumnStretch(1, 1);
    grid->addWidget(paper, 0, 0);

    auto *orientation = new QGroupBox(QStringLiteral("Orientation"), mainPart());
    orientation->setObjectName(QStringLiteral("orientationGroupBox"));
    auto *orientationLayout = new QVBoxLayout(orientation);
    m_portrait = new QRadioButton(QStringLiteral("Portrait"), orientation);
    m_landscape = new QRadioButton(QStringLiteral("Landscape"), orientation);
    auto *group = new QButtonGroup(orientation);
    group->addButton(m_portrait, Portrait);
    group->addButton(m_landscape, Landscape);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    grid->addWidget(orientation, 1, 0);

    auto *margins = new QGroupBox(QStringLiteral("Margins (millimeters)"), mainPart());
    margins->setObjectName(QStringLiteral("marginGroupBox"));
    auto *marginLayout = new QGridLayout(margins);
    // This order, left, top, right, bottom, fixes the meaning of each m_margins index for the
    // getters, setters and layout below.
    const char *names[4] = {"margin-left-spin", "margin-top-spin", "margin-right-spin", "margin-bottom-spin"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QSpinBox(margins);
        m_margins[i]->setObjectName(QString::fromLatin1(names[i]));
        m_margins[i]->setRange(1, 250);
        m_margins[i]->setSingleStep(1);
        m_margins[i]->setValue(15);
        // Connected after the range and value are set: either may emit valueChanged, and
        // updatePreview uses m_preview, which is created further down.
        connect(m_margins[i], &QSpinBox::valueChanged, this, &PageSetupDialog::updatePreview);
    }
    // Puts a label and its spin box in adjacent columns; the pairs use columns 0-1 and 3-4, with
    // column 2 as a gap. The buddy makes the label's mnemonic focus the box.
    auto place = [&](const QString &text, QSpinBox *box, int row, int col) {
        auto *l = new QLabel(text, margins);
        l->setBuddy(box);
        marginLayout->addWidget(l, row, col);
        marginLayout->addWidget(box, row, col + 1);
    };
    place(QStringLiteral("&Left:"), m_margins[0], 0, 0);
    place(QStringLiteral("&Right"), m_margins[2], 0, 3);
    place(QStringLiteral("&Top"), m_margins[1], 1, 0);
    place(QStringLiteral("&Bottom"), m_margins[3], 1, 3);
    marginLayout->setColumnMinimumWidth(2, 12);
    grid->addWidget(margins, 2, 0);

    auto *previewGroup = new QGroupBox(QStringLiteral("Preview"), mainPart());
    previewGroup->setObjectName(QStringLiteral("previewGroupBox"));
    auto *previewLayout = new QVBoxLayout(previewGroup);
    m_preview = new PagePreviewWidget(previewGroup);
    m_preview->setMinimumSize(160, 160);
    previewLayout->addWidget(m_preview);
    grid->addWidget(previewGroup, 0, 1, 3, 1);
    grid->setColumnStretch(1, 1);

    // The tab order below asks for the Ok and Cancel buttons, so the bar has to exist by then.
    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick);

    // activated and idClicked report user actions only, so setPageSize and setOrientation can
    // change the controls without triggering these slots, and therefore update the preview
    // themselves.
    connect(m_sizeBox, qOverload<int>(&QComboBox::activated), this, &PageSetupDialog::paperSizeChanged);
    connect(group, &QButtonGroup::idClicked, this, &PageSetupDialog::updatePreview);
    m_portrait->setChecked(true);

    setTabOrder(m_sizeBox, m_sourceBox);
    setTabOrder(m_sourceBox, m_portrait);
    setTabOrder(m_portrait, m_margins[0]);
    // Follows the boxes as laid out, row by row: left, right, top, bottom, which is index order 0,
    // 2, 1, 3.
    setTabOrder(m_margins[0], m_margins[2]);
    setTabOrder(m_margins[2], m_margins[1]);
    setTabOrder(m_margins[1], m_margins[3]);
    setTabOrder(m_margins[3], pushButton(Ok));
    setTabOrder(pushButton(Ok), pushButton(Cancel));
    setPageSize(A4);
}

int PageSetupDialog::leftMargin() const { return m_margins[0]->value(); }
int PageSetupDialog::topMargin() const { return m_margins[1]->value(); }
int PageSetupDialog::rightMargin() const { return m_margins[2]->value(); }
int PageSetupDialog::bottomMargin() const { return m_margins[3]->value(); }
// The two buttons are exclusive and the constructor checks Portrait, so one of them is always on.
int PageSetupDialog::orientation() const { return m_portrait->isChecked() ? Portrait : Landscape; }

PageSizes::PageSetup PageSetupDialog::setup() const
{
    PageSetup s;
    s.pageSize = pageSize();
    s.orientation = orientation();
    s.left = leftMargin();
    s.right = rightMargin();
    s.top = topMargin();
    s.bottom = bottomMargin();
    return s;
}

// setValue emits valueChanged only if the value differs. Setting 15 on a new dialog, whose boxes
// already show 15, would not reach the preview without the direct call; the same holds for the
// other three.
void PageSetupDialog::setLeftMargin(int mm) { m_margins[0]->setValue(mm); m_preview->setLeftMargin(mm); }
void PageSetupDialog::setTopMargin(int mm) { m_margins[1]->setValue(mm); m_preview->setTopMargin(mm); }
void PageSetupDialog::setRightMargin(int mm) { m_margins[2]->setValue(mm); m_preview->setRightMargin(mm); }
void PageSetupDialog::setBottomMargin(int mm) { m_margins[3]->setValue(mm); m_preview->setBottomMargin(mm); }

// Any value other than Portrait counts as landscape, matching the test in pageRect.
void PageSetupDialog::setOrientation(int o)
{
    (o == Portrait ? m_portrait : m_landscape)->setChecked(true);
    m_preview->setOrientation(o == Portrait ? Portrait : Landscape);
}

void PageSetupDialog::setPageSize(int size)
{
    // Kept apart from the combo's selection: a size with no entry, such as Custom, is still
    // remembered and passed to the preview, while the combo stays on its previous entry.
    m_pageSize = size;
    if (size >= 0 && size < m_sizeBox->count())
        m_sizeBox->setCurrentIndex(size);
    m_preview->setPageSize(size);
}

void PageSetupDialog::paperSizeChanged(int index)
{
    m_pageSize = index;
    m_preview->setPageSize(index);
}

// Pushes the whole setup rather than the one value that changed, so a single slot serves all four
// spin boxes and both orientation buttons.
void PageSetupDialog::updatePreview()
{
    m_preview->setOrientation(orientation());
    m_preview->setPageSize(m_pageSize);
    m_preview->setLeftMargin(leftMargin());
    m_preview->setRightMargin(rightMargin());
    m_preview->setTopMargin(topMargin());
    m_preview->setBottomMargin(bottomMargin());
}

// The constructor does not call this, so a new dialog shows A4, portrait and 15 mm margins until
// it is called. Without an environment the controls stay as they are.
void PageSetupDialog::loadSettings()
{
    if (!environment)
        return;
    // A missing property falls back to the same defaults the constructor uses.
    auto value = [](EnvironmentPropertyValue *s, int fallback) { return s ? s->toInt() : fallback; };
    setPageSize(value(environment->printingPageSize, A4));
    setOrientation(value(environment->printingOrientation, Portrait));
    setLeftMargin(value(environment->printingLeftMargin, 15));
    setRightMargin(value(environment->printingRightMargin, 15));
    setTopMargin(value(environment->printingTopMargin, 15));
    setBottomMargin(value(environment->printingBottomMargin, 15));
}

// Writes the controls' current values; a property that does not exist is skipped and the others
// are still stored.
void PageSetupDialog::storeSettings() const
{
    if (!environment)
        return;
    auto store = [](EnvironmentPropertyValue *s, int v) {
        if (s)
            s->setValue(v);
    };
    store(environment->printingPageSize, pageSize());
    store(environment->printingOrientation, orientation());
    store(environment->printingLeftMargin, leftMargin());
    store(environment->printingRightMargin, rightMargin());
    store(environment->printingTopMargin, topMargin());
    store(environment->printingBottomMargin, bottomMargin());
}
