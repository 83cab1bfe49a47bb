// A one-column tree of the loaded solution (solution, projects, folders, files and
// configurations) filtered by a predicate, and the rows of an element's properties folder.
#pragma once

#include "ui/toolkit/listview/OmbrelListView.h"

#include <functional>

class ProjectElement;
class ProjectItem;

class ProjectOutlineListView : public OmbrelListView
{
    Q_OBJECT

public:
    using Show = bool (*)(ProjectElement *);
    using Keep = std::function<bool(ProjectElement *, QTreeWidgetItem *)>;

    ProjectOutlineListView(QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags(), int options = 0);
    ~ProjectOutlineListView() override;

    // Adds rows for the shown elements of the loaded solution (existing rows of an element are
    // kept), selects the element selected in the project explorer and opens the top row;
    // clears the view without a solution.
    void populate(Show show, const Keep &keep = nullptr);
    void loadDOM(ProjectElement *first, QTreeWidgetItem *parent, Show show, const Keep &keep);
    // One row per configuration of the solution but "Common", in name order, each call anew.
    void addConfigurations(QTreeWidgetItem *parent, ProjectElement *solution, Show show);
    void removeConfigurationsFolder(ProjectItem *item);
    virtual ProjectItem *createConfigurationsFolder(ProjectItem *) { return nullptr; }

    static QString propertiesFolderName(ProjectElement *element);
    void clearPropertiesFolder(ProjectItem *item);
    // The rows of the properties explicitly set on the item's element, grouped by
    // configuration, as the "Environment/Project Explorer/Properties Display" setting asks.
    void updatePropertiesFolder(ProjectItem *item);

    // The element selected in the project explorer; the default reads the explorer window.
    using SelectedElement = std::function<ProjectElement *()>;
    static void setSelectedElementSource(SelectedElement source);
    static bool hasSelectedElementSource();

    static bool showAll(ProjectElement *e);
    static bool showConfigurations(ProjectElement *e);
    static bool showPrivateConfigurations(ProjectElement *e);
    static bool showPublicConfigurations(ProjectElement *e);
    static bool showSolutions(ProjectElement *e);
    static bool showProjects(ProjectElement *e);
    static bool showSolutionsAndProjects(ProjectElement *e);

    // The row shown for the element among the direct children of parent (the top level when
    // null), or null.
    ProjectItem *rowFor(QTreeWidgetItem *parent, ProjectElement *element) const;
};
