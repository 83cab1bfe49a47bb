// The Mac-like look: the base look plus recolouring from the GUI definition, labels over their
// parent's background, and glass tool buttons in widget strips.
#pragma once

#include "OmbrelStyle.h"
#include "StyleCustomizer.h"

class OmbrelMacStyle : public OmbrelStyle
{
    Q_OBJECT

public:
    OmbrelMacStyle();
    ~OmbrelMacStyle() override;

    using OmbrelStyle::polish;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    void polishPopupMenu(QMenu *menu) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

    // The grey glass of a checked strip button.
    static OmbrelLinearGradient greyGlass();

    StyleCustomizer &customizer() { return m_customizer; }

private:
    StyleCustomizer m_customizer;
};
