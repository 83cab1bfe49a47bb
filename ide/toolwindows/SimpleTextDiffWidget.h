// Two texts side by side, line n against line n (no alignment of inserted or deleted lines),
// the characters that differ within a pair of lines in red, with stepping through the lines
// that differ. Serves texts whose lines correspond one to one, such as two dumps of one range.
#pragma once

#include "ui/docking/output/TextLogWidget.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;

// A text log set up for read-only display: no caret, escape codes interpreted, the selection
// shown also without focus.
class TextView : public TextLogWidget
{
    Q_OBJECT

public:
    explicit TextView(QWidget *parent = nullptr, const char *name = nullptr);
    QSize sizeHint() const override;
    bool displaySelection() const override { return true; }
    // Selected rows keep their own colours on the selection background.
    QColor selectionForegroundColor() const override { return QColor(); }
    // Centres the view on the line and selects it whole.
    void selectLine(int line);
};

class SimpleTextDiffWidget : public QWidget
{
    Q_OBJECT

public:
    SimpleTextDiffWidget(const QString &leftTitle, const QString &rightTitle, QWidget *parent = nullptr);

    int differentLineCount() const { return int(m_differing.size()); }
    bool isPreviousDifferentLine() const { return m_current != 0; }
    bool isNextDifferentLine() const { return m_current < m_differing.size(); }
    // The current differing line (0-based), -1 for none.
    int currentDifferentLine() const;
    const std::vector<int> &differentLines() const { return m_differing; }
    int lineCount() const { return m_lineCount; }
    TextView *leftView() const { return m_left; }
    TextView *rightView() const { return m_right; }

    // The escape sequences that start and end a differing run.
    static QString redOn() { return QStringLiteral("\x1b[31m"); }
    static QString redOff() { return QStringLiteral("\x1b[37m"); }

public slots:
    void append(const QStringList &left, const QStringList &right);
    void locateCurrentDifferentLine();
    void locateNextDifferentLine();
    void locatePreviousDifferentLine();

protected slots:
    void setContentsPos(int x, int y);
    void selectionChanged();

private:
    void append(const QString &left, const QString &right, QString &leftOut, QString &rightOut);
    void locate();
    void scrollOther(TextLogWidget *from, int x, int y);
    void clearOther(TextLogWidget *from);

    TextView *m_left = nullptr;
    TextView *m_right = nullptr;
    int m_lineCount = 0;
    std::vector<int> m_differing;
    size_t m_current = 0;
};
