// The call-back interface through which the owner of a property list offers commands on its
// values (the list's context menu) and hears of values changed through the list. The windows
// that show the list keep a pointer to it and never delete it.
#pragma once

#include <QString>
#include <QStringList>

class PropertyValue;

class PropertyOperations
{
public:
    // The command texts for the value, in menu order (may carry "&" marks); none shows no menu.
    virtual QStringList operations(PropertyValue *) const { return {}; }
    // Carries out one of the texts operations() gave for the same value.
    virtual void doOperation(PropertyValue *, const QString &) {}
    // After a value was changed through the list and after every context-menu command.
    virtual void valueChanged(PropertyValue *) {}

protected:
    // Never deleted through this interface.
    ~PropertyOperations() = default;
};
