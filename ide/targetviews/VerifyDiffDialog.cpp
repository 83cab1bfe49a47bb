#include "ide/targetviews/VerifyDiffDialog.h"

#include "expr/loadfile/LoadFile.h"
#include "foundation/gui/TextUtilsGui.h"
#include "foundation/images/ImageGetters.h"
#include "ide/targetviews/core/VerifyDiffFormat.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

const std::array<QColor, 8> VerifyDiffView::backgroundColours = {
    QColor(0, 0, 0),       QColor(255, 200, 200), QColor(200, 255, 200), QColor(255, 255, 190),
    QColor(200, 210, 255), QColor(240, 200, 240), QColor(40, 160, 175),  QColor(255, 255, 255),
};
const std::array<QColor, 8> VerifyDiffView::foregroundColours = {
    QColor(0, 0, 0),     QColor(192, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
    QColor(0, 0, 192),   QColor(128, 0, 128), QColor(0, 128, 128), QColor(255, 255, 255),
};

VerifyDiffView::VerifyDiffView(const QString &leftTitle, const QString &rightTitle, QWidget *parent)
    : QAbstractScrollArea(parent), m_titles{leftTitle, rightTitle}
{
    setObjectName(QStringLiteral("verify-diff-view"));
    QFont font = monospaceFont(10);
    setFont(font);
    viewport()->setFont(font);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(400, 200);
}

QString VerifyDiffView::plainText(const QString &line)
{
    return parse(line).text;
}

VerifyDiffView::Line VerifyDiffView::parse(const QString &source)
{
    // ESC '[' parameters 'm'; anything else is text. An unfinished sequence is dropped.
    Line line;
    line.text.reserve(source.size());
    int foreground = -1, background = -1;
    bool bold = false;
    const auto startRun = [&] {
        line.runs.push_back(Run{int(line.text.size()), 0, foreground, background, bold});
    };
    startRun();
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == QChar(0x1b) && i + 1 < source.size() && source[i + 1] == QLatin1Char('[')) {
            int end = i + 2;
            while (end < source.size() && (source[end].isDigit() || source[end] == QLatin1Char(';')))
                ++end;
            if (end < source.size() && source[end] == QLatin1Char('m')) {
                // The parameters, ';' between them; an empty one is 0.
                for (int at = i + 2; at <= end;) {
                    int code = 0;
                    while (at < end && source[at].isDigit())
                        code = std::min(code * 10 + source[at++].digitValue(), 1000);
                    ++at; // the ';' or the 'm'
                    if (code == 0) {
                        foreground = background = -1;
                        bold = false;
                    } else if (code == 1) {
                        bold = true;
                    } else if (code == 22) {
                        bold = false;
                    } else if (code >= 30 && code <= 37) {
                        foreground = code - 30;
                    } else if (code >= 40 && code <= 47) {
                        background = code - 40;
                    } else if (code == 39) {
                        foreground = -1;
                    } else if (code == 49) {
                        background = -1;
                    }
                }
                startRun();
            }
            i = end;
            continue;
        }
        line.text.append(c);
        line.runs.back().length++;
    }
    return line;
}

void VerifyDiffView::append(const QStringList &left, const QStringList &right)
{
    m_lines[0] = left;
    m_lines[1] = right;
    const qsizetype n = std::max(left.size(), right.size());
    m_differs.assign(size_t(n), false);
    m_differences.clear();
    for (qsizetype i = 0; i < n; ++i) {
        const bool both = i < left.size() && i < right.size();
        if (!both || (left[i] != right[i] && parse(left[i]).text != parse(right[i]).text)) {
            m_differs[size_t(i)] = true;
            m_differences.push_back(int(i));
        }
    }
    m_current = -1;
    updateScrollBars();
    viewport()->update();
}

int VerifyDiffView::lineHeight() const
{
    return fontMetrics().height() + 2;
}

int VerifyDiffView::headerHeight() const
{
    return fontMetrics().height() + 8;
}

int VerifyDiffView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

QRect VerifyDiffView::lineRect(int side, int line) const
{
    const int half = viewport()->width() / 2;
    const int y = headerHeight() + (line - firstVisibleLine()) * lineHeight();
    return QRect(side == 0 ? 0 : half + 1, y, side == 0 ? half : viewport()->width() - half - 1, lineHeight());
}

void VerifyDiffView::updateScrollBars()
{
    const int visible = std::max(1, (viewport()->height() - headerHeight()) / lineHeight());
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, std::max(0, lineCount() - visible));
}

void VerifyDiffView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void VerifyDiffView::showLine(int line)
{
    m_current = line;
    const int visible = verticalScrollBar()->pageStep();
    const int top = firstVisibleLine();
    if (line < top || line >= top + visible)
        verticalScrollBar()->setValue(std::max(0, line - visible / 3));
    viewport()->update();
}

void VerifyDiffView::locateNextDifferentLine()
{
    const auto it = std::upper_bound(m_differences.begin(), m_differences.end(), m_current);
    if (it != m_differences.end())
        showLine(*it);
}

void VerifyDiffView::locatePreviousDifferentLine()
{
    auto it = std::lower_bound(m_differences.begin(), m_differences.end(), m_current);
    if (it != m_differences.begin())
        showLine(*(it - 1));
}

void VerifyDiffView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F8 || event->key() == Qt::Key_N) {
        event->modifiers() & Qt::ShiftModifier ? locatePreviousDifferentLine() : locateNextDifferentLine();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void VerifyDiffView::paintSide(QPainter &painter, int side, int x, int width, int first, int last)
{
    const QFontMetrics metrics(font());
    const int charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    const int h = lineHeight();
    painter.save();
    painter.setClipRect(QRect(x, headerHeight(), width, viewport()->height()));
    const QStringList &lines = m_lines[side];
    const QStringList &other = m_lines[1 - side];
    QFont bold = font();
    bold.setBold(true);
    for (int i = first; i <= last && i < lines.size(); ++i) {
        const int y = headerHeight() + (i - first) * h;
        const Line line = parse(lines[i]);
        const QString otherLine = i < other.size() ? parse(other[i]).text : QString();
        const QString *otherText = i < other.size() ? &otherLine : nullptr;
        // The background of a line is its last background code (a separator line is only that).
        int lineBackground = -1;
        for (const Run &run : line.runs)
            if (run.background >= 0)
                lineBackground = run.background;
        if (lineBackground >= 0)
            painter.fillRect(QRect(x, y, width, h), backgroundColours[size_t(lineBackground)]);
        for (const Run &run : line.runs) {
            if (run.length == 0)
                continue;
            const QColor fg = run.foreground >= 0 ? foregroundColours[size_t(run.foreground)] : QColor(Qt::black);
            painter.setFont(run.bold ? bold : font());
            for (int k = run.start; k < run.start + run.length; ++k) {
                const int cx = x + 4 + k * charWidth;
                const bool differs = !otherText || k >= otherText->size() || (*otherText)[k] != line.text[k];
                const QRect cell(cx, y, charWidth, h);
                if (run.background >= 0)
                    painter.fillRect(cell, backgroundColours[size_t(run.background)]);
                if (differs && !line.text[k].isSpace())
                    painter.fillRect(cell, differenceBackground());
                painter.setPen(differs ? differenceText() : fg);
                painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QString(line.text[k]));
            }
        }
        if (i == m_current) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
            painter.drawRect(QRect(x, y, width - 1, h - 1));
        }
    }
    painter.restore();
}

void VerifyDiffView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QRect all = viewport()->rect();
    painter.fillRect(all, palette().color(QPalette::Base));
    const int half = all.width() / 2;
    // The titles, on the window colour with a rule below.
    const QRect header(0, 0, all.width(), headerHeight());
    painter.fillRect(header, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    QFont titleFont = font();
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.drawText(QRect(4, 0, half - 8, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_titles[0], Qt::ElideMiddle, half - 8));
    painter.drawText(QRect(half + 5, 0, all.width() - half - 9, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_titles[1], Qt::ElideMiddle, all.width() - half - 9));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, header.bottom(), all.width(), header.bottom());
    painter.drawLine(half, 0, half, all.height());

    const int first = firstVisibleLine();
    const int last = first + (all.height() - headerHeight()) / lineHeight() + 1;
    paintSide(painter, 0, 0, half, first, last);
    paintSide(painter, 1, half + 1, all.width() - half - 1, first, last);
}

// ---- the dialog --------------------------------------------------------------------------------

VerifyDiffDialog::VerifyDiffDialog(const QString &leftTitle, const LoadFileSectionList &left,
                                   const QString &rightTitle, const LoadFileSectionList &right,
                                   unsigned addressDigits, QWidget *parent)
    : QDialog(parent, Qt::Window)
{
    init(leftTitle, rightTitle);
    QStringList leftLines, rightLines;
    VerifyDiffFormat::formatLoadFileSections(left, 16, addressDigits, leftLines);
    VerifyDiffFormat::formatLoadFileSections(right, 16, addressDigits, rightLines);
    m_view->append(leftLines, rightLines);
}

VerifyDiffDialog::VerifyDiffDialog(const QString &leftTitle, const LoadFileSections &left, const QString &rightTitle,
                                   const LoadFileSections &right, unsigned addressDigits, QWidget *parent)
    : QDialog(parent, Qt::Window)
{
    init(leftTitle, rightTitle);
    QStringList leftLines, rightLines;
    VerifyDiffFormat::formatLoadFileSections(left, 16, addressDigits, leftLines);
    VerifyDiffFormat::formatLoadFileSections(right, 16, addressDigits, rightLines);
    m_view->append(leftLines, rightLines);
}

void VerifyDiffDialog::init(const QString &leftTitle, const QString &rightTitle)
{
    setWindowTitle(QStringLiteral("Verify Differences"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(QStringLiteral("Text Difference Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("text-difference-toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
    m_toolBar->layout()->setSpacing(0);
    m_toolBar->layout()->setContentsMargins(1, 1, 1, 1);
    m_toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(m_toolBar);

    m_view = new VerifyDiffView(leftTitle, rightTitle, this);
    layout->addWidget(m_view, 1);

    m_next = new OmbrelAction(QStringLiteral("Next Difference"), QIcon(*getDebugFrameDownPixmap()),
                              QStringLiteral("&Next Difference"), QKeySequence(), this,
                              "verify-diff-dialog-next-difference");
    m_next->setStatusTip(QStringLiteral("Display the next difference."));
    m_previous = new OmbrelAction(QStringLiteral("Previous Difference"), QIcon(*getDebugFrameUpPixmap()),
                                  QStringLiteral("&Previous Difference"), QKeySequence(), this,
                                  "verify-diff-dialog-previous-difference");
    m_previous->setStatusTip(QStringLiteral("Display the previous difference."));
    m_toolBar->addAction(m_next);
    m_toolBar->addAction(m_previous);
    auto *stretch = new QWidget(m_toolBar);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(stretch);
    connect(m_next, &OmbrelAction::activated, m_view, &VerifyDiffView::locateNextDifferentLine);
    connect(m_previous, &OmbrelAction::activated, m_view, &VerifyDiffView::locatePreviousDifferentLine);
    resize(900, 560);
}
