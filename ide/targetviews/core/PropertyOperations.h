// The interface that the owner of a property list hands to the properties window with the list:
// extra operations on single values, and word of changes made there.
#pragma once

#include <QString>
#include <QStringList>

class PropertyValue;

class PropertyOperations
{
public:
    // The names of the operations offered for the value (the context menu of its row).
    virtual QStringList operations(PropertyValue *) const { return {}; }
    // Carries out the named operation on the value.
    virtual void doOperation(PropertyValue *, const QString &) {}
    // The value was changed in the properties window (edited, or by an operation).
    virtual void valueChanged(PropertyValue *) {}

protected:
    // Nobody deletes an owner's operations through this interface.
    ~PropertyOperations() = default;
};
