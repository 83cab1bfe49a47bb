// Where an effective project setting came from: one item per level at which a value was found.
#pragma once

#include <QList>
#include <QString>

class ProjectElement;

struct PropertyInheritanceItem {
    QString value;             // the value found at that level (the default for the last item)
    QString configuration;     // the configuration child that held it; empty for the default
    ProjectElement *element;   // the element whose configuration child held it; null: default
};

// The levels in the order the resolution visits them.
class PropertyInheritanceInformation : public QList<PropertyInheritanceItem>
{
public:
    using QList<PropertyInheritanceItem>::QList;
};
