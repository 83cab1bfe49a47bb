// Actions bound to a property value (in practice an environment setting): a check action for a
// Boolean value, and one radio entry per choice of an enumeration value. Both re-read their
// value at every change of any environment setting, so all actions on one value follow it.
#pragma once

#include "ui/toolkit/actions/OmbrelAction.h"

class PropertyValue;

// On while the value reads true; switching it writes the value. The value is not owned and
// must outlive the action.
class PropertyAction : public OmbrelAction
{
    Q_OBJECT

public:
    // Texts from the catalogue by the name; the text is the class's short description.
    PropertyAction(PropertyValue *value, QObject *parent, const char *name = nullptr);
    PropertyAction(PropertyValue *value, const QIcon &iconSet, QObject *parent, const char *name = nullptr);
    PropertyAction(PropertyValue *value, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                   QObject *parent, const char *name = nullptr);
    PropertyAction(PropertyValue *value, const QString &text, const QIcon &iconSet, const QString &menuText,
                   QKeySequence accel, QObject *parent, const char *name = nullptr);

    PropertyValue *propertyValue() const { return m_value; }
    // Switches the action and writes the state into the value, every time.
    void setOn(bool on) override;

protected slots:
    void settingChanged();

private:
    void init(bool setText);

    PropertyValue *m_value;
};

// Stands for one choice of an enumeration value. Its creator makes it a toggle action in an
// exclusive action group. Switched on, it writes its choice; it comes on when the value takes
// its choice (exact text) at an environment change, and never switches itself off. Starts off.
class PropertyValueAction : public OmbrelAction
{
    Q_OBJECT

public:
    PropertyValueAction(PropertyValue *value, const QString &choice, const QString &menuText, QKeySequence accel,
                        QObject *parent, const char *name = nullptr);
    // The text argument is not used: the action's text is the class's short description.
    PropertyValueAction(PropertyValue *value, const QString &choice, const QString &text, const QString &menuText,
                        QKeySequence accel, QObject *parent, const char *name = nullptr);
    PropertyValueAction(PropertyValue *value, const QString &choice, const QIcon &iconSet, const QString &menuText,
                        QKeySequence accel, QObject *parent, const char *name = nullptr);
    PropertyValueAction(PropertyValue *value, const QString &choice, const QString &text, const QIcon &iconSet,
                        const QString &menuText, QKeySequence accel, QObject *parent, const char *name = nullptr);

    PropertyValue *propertyValue() const { return m_value; }
    QString choice() const { return m_choice; }
    // Switches the action; switching it on writes the choice, even when the value holds it.
    void setOn(bool on) override;

protected slots:
    void settingChanged();

private:
    void init();

    PropertyValue *m_value;
    QString m_choice;
};
