// The dock window that shows and edits one property list at a time, for the owner that handed
// it over under its key: grouped or alphabetic, with a filter, a description pane and, for
// project nodes, the selector of the configuration shown.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QPointer>

class ConfigurationComboBox;
class ProjectElement;
class ProjectItem;
class ProjectPropertyOperations;
class ProjectWindow;
class PropertyListView;
class PropertyOperations;
class PropertyValueList;
class QSplitter;
class QTextBrowser;
class QToolButton;
class QTreeWidgetItem;
class SearchBox;

class PropertiesWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    static QString projectSettingsKey() { return QStringLiteral("project-settings"); }

    PropertiesWindow(const QString &title, const QPixmap &icon, const QString &helpAnchor, QWidget *parent,
                     const QString &name, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PropertiesWindow() override;

    void setProperties(const QString &owner, QObject *object, const QString &title, PropertyValueList *list, bool focus,
                       PropertyOperations *operations);
    void clearProperties(const QString &owner);
    void refreshProperties(const QString &owner, PropertyValueList *list, PropertyOperations *operations);
    void focusAttribute(const QString &saveName);
    void focusProperties(const QString &) {}
    void setProjectProperties(ProjectItem *item, const QString &configuration, const QString &focusName,
                              PropertyOperations *operations);
    void clearProjectProperties();
    void projectPropertiesChanged(ProjectElement *element);
    void setConfiguration(ProjectElement *element, const QString &configuration);
    QString dockSite(const QString &perspective) const override;

    // Makes the operations report a changed project property to the project window (which
    // repaints the element's node) and to this window (which refreshes the rows in place); the
    // main window's opening of files stays as it was. Both windows must outlive the operations'
    // use.
    void bindProjectWindow(ProjectWindow *projectWindow, ProjectPropertyOperations *operations);

    QString owner() const { return m_owner; }
    PropertyValueList *list() const { return m_list; }
    PropertyListView *listView() const { return m_view; }
    SearchBox *searchBox() const { return m_search; }
    QToolButton *groupedButton() const { return m_groupedButton; }
    QToolButton *alphabeticButton() const { return m_alphabeticButton; }
    QToolButton *detailsButton() const { return m_detailsButton; }
    QTextBrowser *detailsPane() const { return m_details; }
    ConfigurationComboBox *configurationSelector() const { return m_configurations; }
    ProjectItem *projectItem() const { return m_item; }
    QString configuration() const { return m_configuration; }

    // The description of a row (null: none) as the pane shows it.
    static QString describe(QTreeWidgetItem *item);

public slots:
    void find();
    void redrawProperties();
    void redrawPropertyListProperties(PropertyValueList *list);

private slots:
    void sortAlphabetic();
    void sortGrouped();
    void showDetails(bool on);
    void configurationChanged();

protected slots:
    void propertySelected(QTreeWidgetItem *item);
    void headerClicked(int section);
    void searchTextChanged();

private:
    void fill();
    void deleteTransient(PropertyValueList *list);

    QString m_owner;
    PropertyValueList *m_list = nullptr;
    QPointer<QObject> m_object;
    PropertyOperations *m_operations = nullptr;
    PropertyListView *m_view = nullptr;
    QToolButton *m_alphabeticButton = nullptr;
    QToolButton *m_groupedButton = nullptr;
    QToolButton *m_detailsButton = nullptr;
    QTextBrowser *m_details = nullptr;
    SearchBox *m_search = nullptr;
    ConfigurationComboBox *m_configurations = nullptr;
    QSplitter *m_splitter = nullptr;
    QString m_configuration;
    ProjectItem *m_item = nullptr;
};

// The window the roster made (its row "PropertiesWindow"), null before it is made and once it
// is gone.
PropertiesWindow *propertiesWindow();
