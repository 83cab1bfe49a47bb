// The default look: rounded light-blue tool buttons that turn amber under the mouse and orange
// when pressed, silver push buttons, blue glass scroll-bar thumbs, amber menu highlights, and
// recolouring from the GUI definition.
#pragma once

#include "OmbrelStyle.h"
#include "StyleCustomizer.h"

class OmbrelOffice2007Style : public OmbrelStyle
{
    Q_OBJECT

public:
    OmbrelOffice2007Style();
    ~OmbrelOffice2007Style() override;

    // The five painting routines of the look; public so that other widgets can share them.
    static void drawToolbuttonNormal(const QWidget *button, QPainter *painter, const QRect &rect, bool flat);
    static void drawToolbuttonActive(QPainter *painter, const QRect &rect, bool border, bool flat);
    static void drawToolbuttonPressed(QPainter *painter, const QRect &rect, bool border);
    static void drawPushbuttonNormal(QPainter *painter, const QRect &rect, bool down);
    static void drawPressedScrollRegion(QPainter *painter, const QRect &rect, QStyle::State flags);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl sub, const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *data = nullptr) const override;
    using OmbrelStyle::polish;
    void polish(QWidget *widget) override;
    void polishPopupMenu(QMenu *menu) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

    void paintMenuItemBackground(QPainter *painter, const QPalette &colours, bool active, bool disabled,
                                 int x, int y, int w, int h) const override;
    void paintMenuCheck(QPainter *painter, int x, int y, int w, int h, bool active,
                        bool disabled) const override;

    StyleCustomizer &customizer() { return m_customizer; }
    const StyleCustomizer &customizer() const { return m_customizer; }

private:
    void drawToolButton(const class QStyleOptionToolButton *option, QPainter *painter, const QWidget *widget) const;
    void drawScrollBarPart(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const;
    void drawPushButton(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;

    StyleCustomizer m_customizer;
};

// One gradient of the look: the stops as (position, colour) pairs, no edges.
OmbrelLinearGradient ombrelStops(std::initializer_list<std::pair<float, QColor>> stops);
