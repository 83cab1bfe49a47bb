// The status bar's progress indicator: a small gradient bar followed by a text, with a stack on
// which a nested operation saves the outer progress and text and puts them back afterwards.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class ProgressLabel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumBarWidth = 150;
    explicit ProgressLabel(QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    int totalSteps() const { return m_total; }
    int progress() const { return m_progress; }
    QString text() const { return m_text; }

    // Saves progress, total steps and text on the stack.
    void pushState();
    // Restores the last saved state (no repaint); false with an empty stack.
    bool popState();

    // The bar's width for a label of that width: a third of it, at most 150 pixels.
    static int barWidth(int width) { return qMin(width / 3, maximumBarWidth); }
    // The done part of a bar's inside (bar width - 2 pixels) for the progress.
    static int doneWidth(int barWidth, int progress, int total);

    QSize sizeHint() const override;

public slots:
    // Ignored for the current total and for 0 or less; lowers the progress to the new total.
    void setTotalSteps(int totalSteps);
    // Lowered to the total steps; a change repaints at once, so progress shows even while a
    // long operation keeps the event loop busy.
    void setProgress(int progress);
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct State
    {
        int progress;
        int total;
        QString text;
    };

    int m_progress = 0;
    int m_total = 1;
    QString m_text;
    QList<State> m_stack; // most recent first
};
