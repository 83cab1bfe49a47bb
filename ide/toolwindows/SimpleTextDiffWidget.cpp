/*
 * Compares two texts pair of lines by pair of lines and shows them in two views that scroll and
 * select together. Each appended pair is written to both views with escape sequences around the
 * differing runs, and the numbers of the differing lines collect in m_differing. Stepping moves
 * m_current through that list; the position equal to the list's size means that no line is
 * current. A signal from one view changes the other with its signals blocked, so the two do not
 * answer each other.
 */
#include "ide/toolwindows/SimpleTextDiffWidget.h"

#include "foundation/gui/TextUtilsGui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

TextView::TextView(QWidget *parent, const char *name)
    : TextLogWidget(parent, name)
{
    setCaretStyle(NoCaret);
    setAlwaysShowHorizontalScrollBar(true);
    // The differing runs are marked with escape sequences, which would otherwise show up as text
    // between the characters.
    setEscapeCodesUserVisible(false);
    setEnsureCaretVisibleOnAppend(false);
    // Background codes 46 and 45 shade rows for callers.
    setPaletteColor(6, false, Qt::gray);
    setPaletteColor(5, false, QColor(240, 240, 240));
}

QSize TextView::sizeHint() const
{
    return QSize(sizeForAllText().width(), TextLogWidget::sizeHint().height());
}

void TextView::selectLine(int line)
{
    setContentsCenterLine(line);
    setSelection(TextLogPosition{line, 0}, TextLogPosition{line + 1, 0});
}

SimpleTextDiffWidget::SimpleTextDiffWidget(const QString &leftTitle, const QString &rightTitle, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    QFont font = monospaceFont(10);
    font.setBold(true);
    auto column = [&](const QString &title, const char *name) {
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        auto *label = new QLabel(title, this);
        label->setFont(font);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        label->setAlignment(Qt::AlignHCenter);
        auto *view = new TextView(this, name);
        view->setFont(font);
        box->addWidget(label);
        box->addWidget(view);
        row->addLayout(box);
        connect(view, &TextLogWidget::contentsMoving, this, [this, view](int x, int y) { scrollOther(view, x, y); });
        connect(view, &TextLogWidget::selectionChanged, this, [this, view] { clearOther(view); });
        return view;
    };
    m_left = column(leftTitle, "simple-text-diff-widget-left-view");
    m_right = column(rightTitle, "simple-text-diff-widget-right-view");
    // The zero timer fires once control is back in the event loop, so lines appended right after
    // construction are there when the first difference is looked up.
    QTimer::singleShot(0, this, &SimpleTextDiffWidget::locateNextDifferentLine);
}

int SimpleTextDiffWidget::currentDifferentLine() const
{
    return m_current < m_differing.size() ? m_differing[m_current] : -1;
}

void SimpleTextDiffWidget::append(const QString &left, const QString &right, QString &leftOut, QString &rightOut)
{
    // Characters above 0xff are compared as '?'. Equal lines keep their original text, while
    // differing lines are shown in this reduced form.
    auto latin = [](const QString &s) {
        QString out;
        out.reserve(s.size());
        for (const QChar c : s)
            out += c.unicode() > 0xff ? QLatin1Char('?') : c;
        return out;
    };
    const QString p = latin(left);
    const QString q = latin(right);
    if (p == q) {
        leftOut = left;
        rightOut = right;
        ++m_lineCount;
        return;
    }
    qsizetype i = 0;
    qsizetype j = 0;
    const qsizetype n = p.size();
    const qsizetype m = q.size();
    // "1A2" against "1C2" copies 1, puts A and C in red, then copies 2. Both indexes advance
    // together, so characters are compared at equal positions; once one line has ended, the rest
    // of the longer one is red.
    for (;;) {
        while (i < n && j < m && p[i] == q[j]) {
            leftOut += p[i++];
            rightOut += q[j++];
        }
        if (i >= n && j >= m)
            break;
        leftOut += redOn();
        rightOut += redOn();
        while (!(i >= n && j >= m) && !(i < n && j < m && p[i] == q[j])) {
            if (i < n)
                leftOut += p[i++];
            if (j < m)
                rightOut += q[j++];
        }
        leftOut += redOff();
        rightOut += redOff();
    }
    m_differing.push_back(m_lineCount);
    ++m_lineCount;
}

void SimpleTextDiffWidget::append(const QStringList &left, const QStringList &right)
{
    QStringList leftOut;
    QStringList rightOut;
    const int firstLine = m_lineCount;
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype k = 0; k < count; ++k) {
        QString l;
        QString r;
        // The shorter list is padded with empty lines, so lists of 5 and 3 lines add five rows to
        // both views.
        append(k < left.size() ? left[k] : QString(), k < right.size() ? right[k] : QString(), l, r);
        leftOut << l;
        rightOut << r;
    }
    // appendStringList continues the last line with the first piece: after the first call a
    // leading empty piece starts the new lines on lines of their own.
    if (count > 0) {
        if (firstLine > 0) {
            leftOut.prepend(QString());
            rightOut.prepend(QString());
        }
        m_left->appendStringList(leftOut);
        m_right->appendStringList(rightOut);
    }
    // No line is current after an append, so the next step forward starts at the first difference.
    m_current = m_differing.size();
}

void SimpleTextDiffWidget::locate()
{
    const int line = currentDifferentLine();
    for (TextView *view : {m_left, m_right}) {
        // Without the block, selecting in the right view would clear the selection just made in
        // the left one.
        const QSignalBlocker block(view);
        if (line < 0) {
            view->setContentsPos(0, 0);
            view->invalidateSelection();
        } else {
            view->selectLine(line);
        }
    }
}

void SimpleTextDiffWidget::locateNextDifferentLine()
{
    // With two differing lines m_current runs 0, 1, 2 and back to 0, where 2 stands for no line
    // and shows the top of both views.
    if (m_current >= m_differing.size())
        m_current = 0;
    else
        ++m_current;
    locate();
}

void SimpleTextDiffWidget::locatePreviousDifferentLine()
{
    if (m_current == 0)
        m_current = m_differing.size();
    else
        --m_current;
    locate();
}

void SimpleTextDiffWidget::locateCurrentDifferentLine()
{
    locate();
}

void SimpleTextDiffWidget::setContentsPos(int x, int y)
{
    scrollOther(m_left, x, y);
}

void SimpleTextDiffWidget::selectionChanged()
{
    clearOther(m_left);
}

void SimpleTextDiffWidget::scrollOther(TextLogWidget *from, int x, int y)
{
    TextLogWidget *other = from == m_right ? static_cast<TextLogWidget *>(m_left) : m_right;
    // Holding both views until the scroll is done lets them repaint one straight after the other.
    m_left->beginUpdate();
    m_right->beginUpdate();
    {
        const QSignalBlocker block(other);
        other->setContentsPos(x, y);
    }
    m_left->endUpdate(TextLogWidget::RepaintNow);
    m_right->endUpdate(TextLogWidget::RepaintNow);
}

void SimpleTextDiffWidget::clearOther(TextLogWidget *from)
{
    TextLogWidget *other = from == m_right ? static_cast<TextLogWidget *>(m_left) : m_right;
    const QSignalBlocker block(other);
    other->invalidateSelection();
}
