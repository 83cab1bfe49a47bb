// The plain panel: a one-pixel outline in its own colour (or the palette's mid colour), or a
// single horizontal rule, and an optional size grip kept in the bottom-right corner.
#pragma once

#include <QFrame>
#include <QPointer>

class QSizeGrip;

class OmbrelFrame : public QFrame
{
public:
    explicit OmbrelFrame(QWidget *parent = nullptr, const char *name = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    // An invalid colour means the palette's mid colour.
    void setFrameColor(const QColor &color);
    QColor frameColor() const { return m_frameColor; }
    // Creates and shows the grip on the first call; later calls do nothing.
    void showSizeGrip();
    QSizeGrip *sizeGrip() const { return m_sizeGrip; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawFrame(QPainter *painter);
    QColor outlineColor() const;

private:
    QColor m_frameColor;
    QSizeGrip *m_sizeGrip = nullptr;
};
