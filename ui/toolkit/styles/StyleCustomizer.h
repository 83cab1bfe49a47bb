// Recolours single widgets and whole widget classes from the GUI definition's "Office 2007"
// scheme: palette roles, a background gradient that follows the widget's size, the hover and
// pressed gradients of tool buttons, font, frame colour and window opacity.
#pragma once

#include "OmbrelLinearGradient.h"

#include <QDomElement>
#include <QHash>
#include <QObject>
#include <QPalette>

class QWidget;

class StyleCustomizer : public QObject
{
public:
    StyleCustomizer();
    ~StyleCustomizer() override;

    // The element whose name is the widget's object name: applied, true; none: false.
    bool loadWidgetPalette(QWidget *widget);
    // The first class of the widget's class chain (its own class first) that has an element.
    bool loadClassPalette(QWidget *widget);
    // Applies one element to the widget; a null element does nothing.
    void loadPalette(QWidget *widget, const QDomElement &element);
    // One colour attribute into one role of every colour group; sets changed when it applied.
    static void loadPalette(QPalette &palette, const QDomElement &element, const QString &attribute,
                            QPalette::ColorRole role, bool &changed);
    static OmbrelLinearGradient loadGradient(const QString &text);

    // The gradients recorded for a widget (null when it has none).
    const OmbrelLinearGradient *normalGradient(const QWidget *widget) const;
    const OmbrelLinearGradient *activeGradient(const QWidget *widget) const;
    const OmbrelLinearGradient *pressedGradient(const QWidget *widget) const;
    // How many widgets have any recorded gradient.
    int trackedWidgets() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void record(QHash<const QObject *, OmbrelLinearGradient> &map, QWidget *widget,
                const OmbrelLinearGradient &gradient);
    void forget(QObject *object);

    // Keyed by address; entries go when their widget is destroyed, so a new widget that
    // happens to get a recycled address never inherits a stale look.
    QHash<const QObject *, OmbrelLinearGradient> m_normalGradients;
    QHash<const QObject *, OmbrelLinearGradient> m_activeGradients;
    QHash<const QObject *, OmbrelLinearGradient> m_pressedGradients;
};
