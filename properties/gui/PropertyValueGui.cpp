#include "properties/gui/PropertyValueGui.h"

#include "properties/gui/ColorText.h"

#include <QActionGroup>
#include <QGuiApplication>

void setPropertyColor(PropertyValue &value, const QColor &colour)
{
    value.setPropertyValue(qEncodeColor(colour));
}

QColor propertyColor(const PropertyValue &value)
{
    return qDecodeColor(value.effectiveText());
}

void setPropertyFont(PropertyValue &value, const QFont &font)
{
    value.setPropertyValue(font.toString());
}

QFont propertyFont(const PropertyValue &value, const QFont &fallback)
{
    const QString text = value.effectiveText();
    if (text.isEmpty())
        return fallback;
    QFont font;
    QFont parsed;
    if (parsed.fromString(text))
        font = parsed;
    return font;
}

QActionGroup *propertyActionGroup(PropertyValue &value)
{
    if (auto *group = qobject_cast<QActionGroup *>(value.guiCompanion()))
        return group;
    const PropertyClass *c = value.propertyClass();
    if (!c || !c->isChoice())
        return nullptr;
    // Actions need the GUI application; command-line programs get no group.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto *group = new QActionGroup(QCoreApplication::instance());
    group->setExclusive(true);
    value.setGuiCompanion(group);
    const QString stored = value.propertyValue();
    const QStringList choices = c->enumerates();
    for (const QString &choice : choices)
        new EnvironmentAction(group, &value, choice, stored == choice);
    return group;
}

EnvironmentAction::EnvironmentAction(QActionGroup *group, PropertyValue *value,
                                     const QString &choice, bool on)
    : QAction(group)
    , m_value(value)
    , m_choice(choice)
{
    setCheckable(true);
    setText(choice);
    setChecked(on);
    // A user's choice arrives as a trigger, also for the action that is on already (an
    // exclusive group keeps it on and emits no toggle), so the trigger stores the choice.
    connect(this, &QAction::triggered, this, [this](bool checked) {
        if (checked)
            store();
    });
}

void EnvironmentAction::setOn(bool on)
{
    setChecked(on);
    if (on)
        store();
}

void EnvironmentAction::store()
{
    if (m_value)
        m_value->setPropertyValue(m_choice);
}
