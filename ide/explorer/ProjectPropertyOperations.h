// The extra commands of a project property in the properties window: back to the inherited
// value, and opening the file a file-name property names.
#pragma once

#include "ide/explorer/PropertyOperations.h"

#include <functional>

class ProjectElement;

class ProjectPropertyOperations : public PropertyOperations
{
public:
    static QString useInheritedText() { return QStringLiteral("Use &Inherited Value"); }
    static QString openText() { return QStringLiteral("&Open"); }

    virtual ~ProjectPropertyOperations() = default;

    QStringList operations(PropertyValue *value) const override;
    // "Use &Inherited Value" removes the local value (a property group removes its
    // properties); "&Open" opens the macro-expanded file, a relative name taken in the
    // directory of the containing project. Other texts do nothing.
    void doOperation(PropertyValue *value, const QString &operation) override;
    // The element's properties folder in the tree is rebuilt.
    void valueChanged(PropertyValue *value) override;

    // The main window's file opening; the project window's rebuilding of an element's
    // properties folder. Either may be empty.
    std::function<void(const QString &path)> openFile;
    std::function<void(ProjectElement *element)> propertiesChanged;

    // The path "&Open" opens for the value (empty for a value that is not a project value).
    static QString openPath(PropertyValue *value);
};
