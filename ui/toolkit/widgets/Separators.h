// Flat separator lines: OmbrelMenuSeparator for menus and completion lists (the palette's Mid
// colour), WidgetSeparator between panels (a fixed light grey, configurable thickness).
#pragma once

#include <QWidget>

class OmbrelMenuSeparator : public QWidget
{
public:
    explicit OmbrelMenuSeparator(QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
    QSize sizeHint() const override;
    Qt::Orientation orientation() const { return m_orientation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
};

class WidgetSeparator : public QWidget
{
public:
    explicit WidgetSeparator(QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
    WidgetSeparator(int thickness, QWidget *parent, Qt::Orientation orientation = Qt::Horizontal);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    int m_thickness;
};
