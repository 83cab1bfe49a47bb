// The verify-differences dialog: the load file's sections and the sections read back from the
// target as two hexadecimal dumps side by side, the characters that differ marked, with a tool
// bar to step from difference to difference.
#pragma once

#include "target/TargetInterface.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QDialog>
#include <QStringList>

#include <array>
#include <vector>

class LoadFileSections;
class OmbrelAction;
class QToolBar;

// Two line lists side by side, aligned line for line (the two dumps of a verify have the same
// layout), with ANSI select-graphic-rendition colours (ESC "[...m": 0 reset, 1 bold, 22 normal,
// 30-37 foreground, 40-47 background) and the characters that differ between the two sides
// marked in red. The current line is framed; the stepping slots move it.
class VerifyDiffView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // The eight colours of the codes 30-37 and 40-47, in code order (black, red, green, yellow,
    // blue, magenta, cyan, white), light enough as backgrounds to read black text on.
    static const std::array<QColor, 8> backgroundColours;
    static const std::array<QColor, 8> foregroundColours;
    // Differing characters: their background and text.
    static QColor differenceBackground() { return QColor(255, 120, 120); }
    static QColor differenceText() { return QColor(128, 0, 0); }

    VerifyDiffView(const QString &leftTitle, const QString &rightTitle, QWidget *parent = nullptr);

    // Replaces both sides.
    void append(const QStringList &left, const QStringList &right);

    int lineCount() const { return int(m_differs.size()); }
    // Whether line i differs between the sides, and the differing lines in order.
    bool lineDiffers(int i) const { return i >= 0 && i < lineCount() && m_differs[size_t(i)]; }
    int differenceCount() const { return int(m_differences.size()); }
    int currentLine() const { return m_current; }
    int firstVisibleLine() const;
    // A line's text without its colour codes.
    static QString plainText(const QString &line);
    // Where line i of a side is drawn, in viewport coordinates (side 0 left, 1 right).
    QRect lineRect(int side, int line) const;
    int lineHeight() const;

public slots:
    // Moves to the next (previous) differing line after (before) the current one and shows it;
    // stays where it is when there is none.
    void locateNextDifferentLine();
    void locatePreviousDifferentLine();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Run
    {
        int start, length;
        int foreground, background; // colour indexes, -1 for the default
        bool bold;
    };
    struct Line
    {
        QString text;
        std::vector<Run> runs;
    };
    static Line parse(const QString &line);
    void updateScrollBars();
    void showLine(int line);
    int headerHeight() const;
    void paintSide(QPainter &painter, int side, int x, int width, int first, int last);

    QString m_titles[2];
    // The lines as given; a line is parsed when it is painted or when its raw text differs from
    // the other side's, so a million-byte dump costs one string comparison a line.
    QStringList m_lines[2];
    std::vector<bool> m_differs;
    std::vector<int> m_differences;
    int m_current = -1;
};

class VerifyDiffDialog : public QDialog
{
    Q_OBJECT

public:
    // The file's sections on the left, the target's on the right, their titles, and the address
    // width in hexadecimal digits. A top-level dialog, not modal by itself: callers exec() it.
    VerifyDiffDialog(const QString &leftTitle, const LoadFileSectionList &left, const QString &rightTitle,
                     const LoadFileSectionList &right, unsigned addressDigits, QWidget *parent = nullptr);
    VerifyDiffDialog(const QString &leftTitle, const LoadFileSections &left, const QString &rightTitle,
                     const LoadFileSections &right, unsigned addressDigits, QWidget *parent = nullptr);

    VerifyDiffView *view() const { return m_view; }
    OmbrelAction *nextAction() const { return m_next; }
    OmbrelAction *previousAction() const { return m_previous; }
    QToolBar *toolBar() const { return m_toolBar; }

private:
    void init(const QString &leftTitle, const QString &rightTitle);

    VerifyDiffView *m_view = nullptr;
    QToolBar *m_toolBar = nullptr;
    OmbrelAction *m_next = nullptr;
    OmbrelAction *m_previous = nullptr;
};
