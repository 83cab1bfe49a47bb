/*
 * Finds the scheme element for a widget, by object name or by class, through the global guiBuilder
 * and applies its attributes to that widget. Palette, font, frame and opacity are set at once,
 * while gradients are only stored, in three hashes that the const getters read. A normal gradient
 * also makes this object the widget's event filter, and each later resize renders it into a pixmap
 * that becomes the widget's background brush. Without a guiBuilder both lookups return false and
 * leave the widget alone.
 */
#include "StyleCustomizer.h"

#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

StyleCustomizer::StyleCustomizer() = default;
StyleCustomizer::~StyleCustomizer() = default;

bool StyleCustomizer::loadWidgetPalette(QWidget *widget)
{
    if (!guiBuilder || !widget)
        return false;
    const QDomElement element = guiBuilder->widgetColorElement(widget->objectName());
    if (element.isNull())
        return false;
    loadPalette(widget, element);
    return true;
}

bool StyleCustomizer::loadClassPalette(QWidget *widget)
{
    if (!guiBuilder || !widget)
        return false;
    // Stops at the first match, so elements of base classes are not merged in. A subclass without
    // Q_OBJECT reports the name of its nearest base that has it.
    for (const QMetaObject *meta = widget->metaObject(); meta; meta = meta->superClass()) {
        const QDomElement element = guiBuilder->classColorElement(QString::fromLatin1(meta->className()));
        if (!element.isNull()) {
            loadPalette(widget, element);
            return true;
        }
    }
    return false;
}

OmbrelLinearGradient StyleCustomizer::loadGradient(const QString &text)
{
    return guiBuilder ? guiBuilder->lookupGradient(text) : OmbrelLinearGradient();
}

void StyleCustomizer::loadPalette(QPalette &palette, const QDomElement &element, const QString &attribute,
                                  QPalette::ColorRole role, bool &changed)
{
    // A missing attribute or an unknown colour leaves both the role and the flag untouched, so the
    // flag can be shared across many calls.
    if (!element.hasAttribute(attribute) || !guiBuilder)
        return;
    const QColor colour = guiBuilder->lookupColor(element.attribute(attribute));
    if (!colour.isValid())
        return;
    palette.setColor(QPalette::All, role, colour);
    changed = true;
}

void StyleCustomizer::record(QHash<const QObject *, OmbrelLinearGradient> &map, QWidget *widget,
                             const OmbrelLinearGradient &gradient)
{
    // One widget can be recorded up to three times per element and again on a reload; the unique
    // connection keeps that to a single call of forget.
    connect(widget, &QObject::destroyed, this, &StyleCustomizer::forget, Qt::UniqueConnection);
    map.insert(widget, gradient);
}

void StyleCustomizer::forget(QObject *object)
{
    // By the time destroyed is emitted the widget part is already gone, so the pointer serves only
    // as a key and must not be cast or used.
    m_normalGradients.remove(object);
    m_activeGradients.remove(object);
    m_pressedGradients.remove(object);
}

void StyleCustomizer::loadPalette(QWidget *widget, const QDomElement &element)
{
    if (element.isNull() || !widget)
        return;
    QPalette palette = widget->palette();
    if (element.hasAttribute(QStringLiteral("gradient"))) {
        record(m_normalGradients, widget, loadGradient(element.attribute(QStringLiteral("gradient"))));
        // Installing the same filter again does not make it run twice. The gradient becomes
        // visible with the next Resize event, not here.
        widget->installEventFilter(this);
    }
    if (element.hasAttribute(QStringLiteral("active")))
        record(m_activeGradients, widget, loadGradient(element.attribute(QStringLiteral("active"))));
    if (element.hasAttribute(QStringLiteral("pressed")))
        record(m_pressedGradients, widget, loadGradient(element.attribute(QStringLiteral("pressed"))));

    struct Role {
        const char *attribute;
        QPalette::ColorRole role;
    };
    static const Role roles[] = {
        {"foreground", QPalette::WindowText}, {"button", QPalette::Button},
        {"light", QPalette::Light},           {"midlight", QPalette::Midlight},
        {"dark", QPalette::Dark},             {"mid", QPalette::Mid},
        {"text", QPalette::Text},             {"brighttext", QPalette::BrightText},
        {"buttontext", QPalette::ButtonText}, {"base", QPalette::Base},
        {"background", QPalette::Window},     {"shadow", QPalette::Shadow},
        {"highlight", QPalette::Highlight},   {"highlightedtext", QPalette::HighlightedText},
        {"link", QPalette::Link},             {"linkvisited", QPalette::LinkVisited},
    };
    // Stays false when no colour applied, so the widget is not given a palette of its own for
    // nothing.
    bool changed = false;
    for (const Role &r : roles)
        loadPalette(palette, element, QString::fromLatin1(r.attribute), r.role, changed);
    if (changed)
        widget->setPalette(palette);
    // The widget may fill itself with another role than Window. With background role Button, for
    // example, the background colour goes into Button too and wins over a "button" attribute.
    if (element.hasAttribute(QStringLiteral("background"))) {
        QPalette own = widget->palette();
        own.setColor(widget->backgroundRole(), palette.color(QPalette::Active, QPalette::Window));
        widget->setPalette(own);
    }

    QFont font = widget->font();
    bool ok = false;
    if (element.hasAttribute(QStringLiteral("fontfamily")))
        font.setFamily(element.attribute(QStringLiteral("fontfamily")));
    if (element.hasAttribute(QStringLiteral("fontbold"))) {
        const int bold = element.attribute(QStringLiteral("fontbold")).toInt(&ok);
        // "1" gives bold; "0" and text that is not a number both give normal weight. Without the
        // attribute the weight stays as it was.
        font.setWeight(ok && bold ? QFont::Bold : QFont::Normal);
    }
    if (element.hasAttribute(QStringLiteral("fontitalic"))) {
        const int italic = element.attribute(QStringLiteral("fontitalic")).toInt(&ok);
        font.setItalic(ok && italic);
    }
    if (element.hasAttribute(QStringLiteral("fontsize"))) {
        const int size = element.attribute(QStringLiteral("fontsize")).toInt(&ok);
        // Qt rejects point sizes of zero or less, so those and unreadable values keep the current
        // size.
        if (ok && size > 0)
            font.setPointSize(size);
    }
    widget->setFont(font);

    if (element.hasAttribute(QStringLiteral("frame")) && guiBuilder) {
        const QColor colour = guiBuilder->lookupColor(element.attribute(QStringLiteral("frame")));
        if (auto *frame = dynamic_cast<OmbrelFrame *>(widget))
            frame->setFrameColor(colour);
        else if (auto *panel = qobject_cast<FluentPanel *>(widget))
            panel->setFrameColor(colour);
    }
    if (element.hasAttribute(QStringLiteral("opacity"))) {
        const double opacity = element.attribute(QStringLiteral("opacity")).toDouble(&ok);
        // Values outside the range are ignored, not clamped: 1.5 leaves the opacity as it was. Qt
        // applies it to top-level windows only.
        if (ok && opacity >= 0.0 && opacity <= 1.0)
            widget->setWindowOpacity(opacity);
    }
}

const OmbrelLinearGradient *StyleCustomizer::normalGradient(const QWidget *widget) const
{
    // The returned pointer leads into the hash, so use it at once: recording another widget or
    // destroying one may invalidate it.
    auto it = m_normalGradients.constFind(widget);
    return it == m_normalGradients.constEnd() ? nullptr : &*it;
}

const OmbrelLinearGradient *StyleCustomizer::activeGradient(const QWidget *widget) const
{
    auto it = m_activeGradients.constFind(widget);
    return it == m_activeGradients.constEnd() ? nullptr : &*it;
}

const OmbrelLinearGradient *StyleCustomizer::pressedGradient(const QWidget *widget) const
{
    auto it = m_pressedGradients.constFind(widget);
    return it == m_pressedGradients.constEnd() ? nullptr : &*it;
}

int StyleCustomizer::trackedWidgets() const
{
    // A set, because one widget may be in several maps: A with normal and active gradients plus B
    // with a pressed one gives 2, not 3.
    QSet<const QObject *> all;
    for (auto *map : {&m_normalGradients, &m_activeGradients, &m_pressedGradients})
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            all.insert(it.key());
    return int(all.size());
}

bool StyleCustomizer::eventFilter(QObject *watched, QEvent *event)
{
    // The widget already has its new size when this event arrives. Setting the palette below does
    // not resize it, so the filter does not trigger itself.
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        auto it = m_normalGradients.constFind(widget);
        // An empty size would give a null pixmap, which cannot be painted on.
        if (it != m_normalGradients.constEnd() && widget->width() > 0 && widget->height() > 0) {
            QPixmap pixmap(widget->size());
            QPainter painter(&pixmap);
            it->drawGradientDown(&painter, QRect(0, 0, widget->width(), widget->height()));
            // Painting has to end before the pixmap is copied into the brush.
            painter.end();
            QPalette palette = widget->palette();
            palette.setBrush(widget->backgroundRole(), QBrush(pixmap));
            widget->setPalette(palette);
            // Makes Qt fill the widget with the brush just set. Pixmap brushes tile, and one of
            // exactly the widget's size shows a single tile.
            widget->setAutoFillBackground(true);
        }
    }
    // The event is never consumed, so the widget still handles its own resize.
    return false;
}
