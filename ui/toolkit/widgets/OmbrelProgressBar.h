// The progress bar and meter: a thin grey outline, grey glass for the empty part and green
// glass for the filled part; the drawing is also offered statically for list cells, as one
// filled part or as coloured ranges over a total.
#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

#include <cstdint>

struct OmbrelProgressBarRange
{
    uint32_t start = 0;  // in the units of the total
    uint32_t length = 0;
    QColor color;        // Qt::red or Qt::green pick those looks; any other colour is grey
};

class OmbrelProgressBar : public QFrame
{
    Q_OBJECT

public:
    explicit OmbrelProgressBar(QWidget *parent = nullptr, const char *name = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());

    int totalSteps() const { return m_total; }
    int progress() const { return m_progress; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The outline of the box alone.
    static void drawProgressBarFrame(QPainter *painter, int x, int y, int w, int h);
    // Fills the rectangle with the red, green or grey look; nothing for a width below 1.
    static void drawMeterRect(QPainter *painter, const QRect &rect, const QColor &color, int unused = 0);
    // The one-part bar. The filled width is ceil(progress / total x inner width), at most the
    // inner width (a progress above the total fills the bar).
    static void drawProgressBar(QPainter *painter, int x, int y, int w, int h, int total, int progress);
    // The range meter: each range from floor(start / total x iw) for ceil(length / total x iw)
    // pixels (one less when it would pass the inner width), clipped to the inner box.
    static void drawProgressBar(QPainter *painter, int x, int y, int w, int h, int total,
                                const QList<OmbrelProgressBarRange> &ranges);
    // The pixel spans the two drawings fill (start, width), for checks.
    static int filledWidth(int innerWidth, int total, int progress);
    static QPair<int, int> rangeSpan(int innerWidth, int total, const OmbrelProgressBarRange &range);

public slots:
    void reset();
    // A total below the current progress becomes -1 (an empty bar).
    virtual void setTotalSteps(int total);
    virtual void setProgress(int progress);
    void setProgress(int progress, int total);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_total = 100;
    int m_progress = -1;
};
