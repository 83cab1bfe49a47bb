// The heading line inside popup menus: bold dark-blue text on a pale band with light rules.
#pragma once

#include <QLabel>

class MenuTitle : public QLabel
{
public:
    explicit MenuTitle(QWidget *parent);
    MenuTitle(const QString &text, QWidget *parent);
    ~MenuTitle() override;

    // The label's minimum size 30 pixels wider.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
