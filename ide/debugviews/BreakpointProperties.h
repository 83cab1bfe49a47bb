// A breakpoint row's fields as the properties window shows and edits them: one property value
// per field, bound to the row; an edit writes the field and applies the breakpoints again.
#pragma once

#include "properties/PropertyValue.h"

#include <QPointer>
#include <QString>

#include <memory>

class BreakpointListItem;
class BreakpointStore;

// The owner key the properties window shows a row's properties under.
inline QString breakpointPropertiesKey()
{
    return QStringLiteral("breakpoint-properties");
}

class BreakpointPropertyValue : public PropertyValue
{
public:
    BreakpointPropertyValue(PropertyClass *propertyClass, BreakpointListItem *row, BreakpointStore *store,
                            const QString &text);
    // Writes the field of the value's class ("permanent" and the current values: none), then
    // re-applies the rows while debugging. A row the store no longer holds is left alone.
    void setPropertyValue(const QString &text) override;
    QString propertyValue() const override { return m_text; }

private:
    BreakpointListItem *m_row;
    QPointer<BreakpointStore> m_store;
    QString m_text;
};

// The fifteen property classes of the rows, made once.
PropertyClass *breakpointPropertyClass(const QString &saveName);

// The row's properties in the order the properties window lists them: the editable fields,
// then (with a debugger breakpoint) its current count, address and size, or (without one) the
// reason the debugger gave. The list owns its values.
std::unique_ptr<PropertyValueList> breakpointProperties(BreakpointListItem *row, BreakpointStore *store);
