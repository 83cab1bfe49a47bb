#include "ui/toolkit/actions/PropertyAction.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"

namespace {

QString shortText(PropertyValue *value)
{
    return value->propertyClass() ? value->propertyClass()->shortDescription() : QString();
}

QString longText(PropertyValue *value)
{
    return value->propertyClass() ? value->propertyClass()->longDescription() : QString();
}

} // namespace

PropertyAction::PropertyAction(PropertyValue *value, QObject *parent, const char *name)
    : OmbrelAction(parent, name, false)
    , m_value(value)
{
    init(true);
}

PropertyAction::PropertyAction(PropertyValue *value, const QIcon &iconSet, QObject *parent, const char *name)
    : OmbrelAction(iconSet, parent, name, false)
    , m_value(value)
{
    init(true);
}

PropertyAction::PropertyAction(PropertyValue *value, const QIcon &iconSet, const QString &menuText,
                               QKeySequence accel, QObject *parent, const char *name)
    : OmbrelAction(shortText(value), iconSet, menuText, accel, parent, name, false)
    , m_value(value)
{
    init(false);
}

PropertyAction::PropertyAction(PropertyValue *value, const QString &text, const QIcon &iconSet,
                               const QString &menuText, QKeySequence accel, QObject *parent, const char *name)
    : OmbrelAction(text, iconSet, menuText, accel, parent, name, false)
    , m_value(value)
{
    init(false);
}

void PropertyAction::init(bool setText)
{
    setToggleAction(true);
    if (setText) {
        setActionText(shortText(m_value));
        // Menus show the setting's text too, unless the catalogue gives the command its own.
        if (menuText().isEmpty())
            setMenuText(shortText(m_value));
    }
    setStatusTip(longText(m_value));
    // The write-back stores the state in its canonical form ("true" becomes "Yes").
    const bool on = m_value->toBool();
    OmbrelAction::setOn(on);
    m_value->setValue(on);
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &PropertyAction::settingChanged);
}

void PropertyAction::settingChanged()
{
    setOn(m_value->toBool());
}

void PropertyAction::setOn(bool on)
{
    OmbrelAction::setOn(on);
    m_value->setValue(on);
}

PropertyValueAction::PropertyValueAction(PropertyValue *value, const QString &choice, const QString &menuText,
                                         QKeySequence accel, QObject *parent, const char *name)
    : OmbrelAction(shortText(value), menuText, accel, parent, name, false)
    , m_value(value)
    , m_choice(choice)
{
    init();
}

PropertyValueAction::PropertyValueAction(PropertyValue *value, const QString &choice, const QString &,
                                         const QString &menuText, QKeySequence accel, QObject *parent,
                                         const char *name)
    : PropertyValueAction(value, choice, menuText, accel, parent, name)
{
}

PropertyValueAction::PropertyValueAction(PropertyValue *value, const QString &choice, const QIcon &iconSet,
                                         const QString &menuText, QKeySequence accel, QObject *parent,
                                         const char *name)
    : OmbrelAction(shortText(value), iconSet, menuText, accel, parent, name, false)
    , m_value(value)
    , m_choice(choice)
{
    init();
}

PropertyValueAction::PropertyValueAction(PropertyValue *value, const QString &choice, const QString &,
                                         const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                                         QObject *parent, const char *name)
    : PropertyValueAction(value, choice, iconSet, menuText, accel, parent, name)
{
}

void PropertyValueAction::init()
{
    setStatusTip(longText(m_value));
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &PropertyValueAction::settingChanged);
}

void PropertyValueAction::settingChanged()
{
    if (m_value->toString() == m_choice)
        setOn(true);
}

void PropertyValueAction::setOn(bool on)
{
    OmbrelAction::setOn(on);
    if (on)
        m_value->setValue(m_choice);
}
