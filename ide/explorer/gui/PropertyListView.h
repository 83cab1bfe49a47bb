// A property list shown as a two-column list "Property" / "Setting": grouped under one heading
// per property group, or flat with project values split into overridden and default ones. The
// rows are found by class, so that a fresh list updates the rows in place.
#pragma once

#include "ui/toolkit/listview/OmbrelListView.h"

#include <QMap>

#include <functional>

class OmbrelListViewItem;
class PropertyClass;
class PropertyEditor;
class PropertyListViewItem;
class PropertyOperations;
class PropertyValue;
class PropertyValueList;

// One dialog editor per property type for types without a dedicated editing path; filled by
// the first list view (StringList); the editors live for the whole run.
extern QMap<int, PropertyEditor *> g_propertyEditors;

class PropertyListView : public OmbrelListView
{
    Q_OBJECT

public:
    PropertyListView(QWidget *parent, const char *name, int kind = 0);
    PropertyListView(QWidget *parent, PropertyValueList *list, const char *name, int kind = 0);
    // The model outlives this part of the view: its last reset must not reach the rows map.
    ~PropertyListView() override;

    void setFlatProperties(PropertyValueList *list, PropertyOperations *operations, const QString &filter);
    void setGroupedProperties(PropertyValueList *list, PropertyOperations *operations, const QString &page,
                              const QString &filter);
    // Updates the rows in place: rows of classes still listed take the new values, the others
    // go, new classes get rows. A null list changes nothing.
    void refresh(PropertyValueList *list, bool flag, PropertyOperations *operations);
    OmbrelListViewItem *makeGroup(const QString &name);
    void setCompactView(bool compact) { m_compact = compact; }
    bool compactView() const { return m_compact; }
    bool grouped() const { return m_grouped; }
    void setCurrentProperty(const QString &text);
    void notifyValueChange(PropertyListViewItem *row);
    PropertyValueList *propertyList() const { return m_list; }
    PropertyOperations *operations() const { return m_operations; }
    PropertyListViewItem *rowOf(PropertyClass *propertyClass) const { return m_rows.value(propertyClass); }
    // Removes every row and forgets the rows by class.
    void clear();

    // Whether the value passes the filter (case ignored, short description or value text).
    static bool matches(const PropertyValue *value, const QString &filter);
    // The command menu of a row at the point (global); the chosen text or empty.
    void runContextMenu(QTreeWidgetItem *item, const QPoint &globalPoint);
    // Stands in for the menu in tests: given the texts, answers the chosen index (-1: none).
    static void setMenuChooser(std::function<int(const QStringList &)> chooser);

signals:
    void selectionChanged(QTreeWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Keeps a click on the header from sorting the rows (see initWidget).
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void itemDoubleClicked(QTreeWidgetItem *item, int column);

private:
    void initWidget();
    void beforeFill(PropertyValueList *list, PropertyOperations *operations);
    void afterFill();

    QMap<PropertyClass *, PropertyListViewItem *> m_rows;
    bool m_grouped = false;
    PropertyValueList *m_list = nullptr;
    PropertyOperations *m_operations = nullptr;
    bool m_compact = true;
};
