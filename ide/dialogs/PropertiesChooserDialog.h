// A wizard page that shows the caller's property values for editing, grouped as the property
// editor groups them, with a box under the list describing the selected property.
#pragma once

#include <QWidget>

class OmbrelLabel;
class PropertyListView;
class PropertyValueList;
class QTreeWidgetItem;

class PropertiesChooserDialog : public QWidget
{
    Q_OBJECT

public:
    // The list is the caller's: edits go straight into its values.
    PropertiesChooserDialog(QWidget *parent, PropertyValueList *list);

    PropertyListView *listView() const { return m_list; }
    OmbrelLabel *descriptionLabel() const { return m_description; }

protected slots:
    void propertySelected(QTreeWidgetItem *item);

private:
    PropertyListView *m_list;
    OmbrelLabel *m_description;
};
