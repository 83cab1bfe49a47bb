// An on/off switch shown as a flat button: its label at the left and an "On" or "Off" badge
// near its right edge. A click does not change it; the owner decides and calls setSwitch.
#pragma once

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QToolButton>

class CheckSlider : public QToolButton
{
    Q_OBJECT

public:
    explicit CheckSlider(QWidget *parent = nullptr, const char *name = nullptr);
    CheckSlider(const QString &label, QWidget *parent, const char *name = nullptr);

    void setSwitch(bool on);
    bool getSwitch() const { return m_on; }
    // The badge's gradient and text for the state and whether the pointer is over the button.
    static OmbrelLinearGradient badgeGradient(bool on, bool hovered);
    static QString badgeText(bool on) { return on ? QStringLiteral("On") : QStringLiteral("Off"); }
    // The badge as drawn now, and where (for checks).
    QPixmap badgePixmap() const;
    QRect badgeRect() const;
    int repaints() const { return m_repaints; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont badgeFont() const;

    bool m_on = false;
    int m_repaints = 0;
};
