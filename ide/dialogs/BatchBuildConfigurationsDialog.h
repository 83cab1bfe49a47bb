// The batch-build chooser (per solution or project and configuration, the public
// configurations a batch build builds, edited inside one project-model transaction that OK
// commits and Cancel rolls back) and the type-to-narrow chooser of the active build
// configuration.
#pragma once

#include "ide/langs/gui/ChoiceNarrowingWidget.h"

#include <QDialog>
#include <QTreeWidgetItem>

class OmbrelComboBox;
class OmbrelListView;
class ProjectElement;
class QPushButton;

class BatchBuildCheckListItem : public QTreeWidgetItem
{
public:
    BatchBuildCheckListItem(QTreeWidget *view, const QString &name, bool on);
    static BatchBuildCheckListItem *fromItem(QTreeWidgetItem *item);
    bool changed = false;
};

class BatchBuildConfigurationsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BatchBuildConfigurationsDialog(QWidget *parent = nullptr);
    ~BatchBuildConfigurationsDialog() override;

    // The Batch Build command; nothing without a loaded solution. Returns the result.
    static int run(QWidget *parent);

    OmbrelListView *projectsList() const { return m_projects; }
    OmbrelListView *configurationsList() const { return m_configurations; }
    OmbrelComboBox *configurationChooser() const { return m_chooser; }
    ProjectElement *element() const { return m_element; }
    QString configuration() const { return m_configuration; }

public slots:
    void refresh();
    void currentChanged(QTreeWidgetItem *row);
    void batchBuildChanged(QTreeWidgetItem *row);
    void accept() override;
    void reject() override;

private:
    void populateListView(QTreeWidgetItem *parent, ProjectElement *element, int depth);

    ProjectElement *m_element = nullptr;
    QString m_configuration;
    OmbrelListView *m_projects = nullptr;
    OmbrelListView *m_configurations = nullptr;
    OmbrelComboBox *m_chooser = nullptr;
    bool m_transactionOpen = false;
    bool m_filling = false;
};

class ConfigurationSelector : public ChoiceNarrowingWidget
{
    Q_OBJECT

public:
    explicit ConfigurationSelector(QWidget *parent = nullptr, const char *name = nullptr,
                                   Qt::WindowFlags flags = Qt::WindowFlags());

protected slots:
    void itemClicked(QListWidgetItem *item) override;
};
