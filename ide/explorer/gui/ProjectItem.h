// A row of the project explorer's tree: a ProjectNode shown as a list-view row, with its icon,
// the statistics columns in their colours, the file-count badge and the property rows' painting.
#pragma once

#include "ide/explorer/ProjectNode.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

class PropertyValueList;

class ProjectItem : public OmbrelListViewItem, public ProjectNode
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 20;

    // A top-level node for the element, after `after` (first when null).
    ProjectItem(QTreeWidget *view, QTreeWidgetItem *after, ProjectElement *element);
    // A child node for the element.
    ProjectItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, ProjectElement *element);
    // A property node of the owner element; the node owns the value.
    ProjectItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, ProjectElement *owner, ProjectPropertyValue *value);
    // A node without element: a file path (tag 7) or one of the window's folders (tags 8 to 11).
    ProjectItem(QTreeWidgetItem *parent, const QString &text, ItemTag tag);
    ~ProjectItem() override;

    static ProjectItem *fromItem(QTreeWidgetItem *item);

    void setElement(ProjectElement *element);
    void setName();
    // Bold for the active project.
    void setActive(bool active) { setBold(active); }
    // Chooses the column-0 icon again (the open state or the file's flags changed).
    void updatePixmap();
    void initMembers() { m_fileType = nullptr; m_refreshFlags = 0; }

    // The rename editors: a solution or project edits its bare name; cancelling restores the label.
    void startRename(int column);
    void cancelRename(int column);
    void cancelOutstandingRename() { cancelRename(0); }

    // The values the properties window shows for the node (a new list the caller owns, or null):
    // a file path's file properties, no properties for the window's folders, otherwise the
    // element's settings for the configuration; then, for a file under source control, its
    // source-control values.
    PropertyValueList *properties(const QString &configuration);

    QString displayText(int column) const override;
    QColor textColor(int column) override;
    QPixmap badge(int column, int index) const override;
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;
    int width(const QFontMetrics &metrics, const QTreeWidget *view, int column) const override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

protected:
    void statisticsChanged() override { repaint(); }
    void labelChanged() override;

private:
    void init(ProjectElement *element);
};
