// The IDE's label: may lie on a gradient (text in its contrast colour), continues a parent's
// background picture, draws a flat box in the mid colour, and reports context-menu requests and
// double clicks as signals.
#pragma once

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QLabel>

class OmbrelLabel : public QLabel
{
    Q_OBJECT

public:
    OmbrelLabel(const QString &text, QWidget *parent, const char *name = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags());
    explicit OmbrelLabel(QWidget *parent = nullptr, const char *name = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    // Stores the gradient and sets the Text and WindowText colours to its contrast colour.
    void setGradient(const OmbrelLinearGradient &gradient);

signals:
    void contextMenuRequested(const QPoint &globalPos);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The parent's background picture under the label, then the gradient over the contents.
    void drawBackground(QPainter *painter);
    // The flat box over Qt's frame in the mid colour (Box with Plain only).
    void drawFlatFrame(QPainter *painter);

private:
    OmbrelLinearGradient m_gradient;
};
