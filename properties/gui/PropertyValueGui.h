// The GUI side of property values: colours and fonts as QColor and QFont, and choices as an
// exclusive group of checkable actions. The values themselves hold only text (PropertyValue.h).
#pragma once

#include "properties/PropertyValue.h"

#include <QAction>
#include <QColor>
#include <QFont>

class QActionGroup;

// Stores "Automatic" for an invalid colour, otherwise "#rrggbb".
void setPropertyColor(PropertyValue &value, const QColor &colour);
// The colour the effective text names; invalid for "Automatic" or a text naming no colour.
QColor propertyColor(const PropertyValue &value);

// Stores Qt's font description text.
void setPropertyFont(PropertyValue &value, const QFont &font);
// An empty effective text gives the fallback; a description Qt rejects gives QFont().
QFont propertyFont(const PropertyValue &value, const QFont &fallback);

// The value's exclusive group of checkable actions, one per choice, made on the first call;
// checking an action stores its choice. None for a class that is neither Boolean nor
// Enumeration, and none without a GUI application. Owned by the value.
QActionGroup *propertyActionGroup(PropertyValue &value);

// A checkable action standing for one choice of a value: switching it on stores the choice.
// The group is not refreshed from later writes of the value, so an action may show as on
// while the value holds another choice; choosing that action (or setOn(true)) still stores
// its choice.
class EnvironmentAction : public QAction
{
public:
    // Made checkable with the choice as text and the given initial state, which is set
    // without writing the value.
    EnvironmentAction(QActionGroup *group, PropertyValue *value, const QString &choice,
                      bool on);

    // Switches the action; switching it on stores the choice text in the value, even when
    // the action was on already. Switching it off leaves the value alone.
    void setOn(bool on);

    PropertyValue *value() const { return m_value; }
    QString choice() const { return m_choice; }

private:
    void store();

    PropertyValue *m_value;
    QString m_choice;
};
