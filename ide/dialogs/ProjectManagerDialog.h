// The project manager: a solution's property values (filtered, grouped, with their origin),
// configurations (public ones and the private ones they combine), project dependencies in
// build order, and macros. Every edit happens inside one project-model transaction that OK
// commits and Cancel rolls back; deleting a configuration commits at once.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QMap>
#include <QPixmap>
#include <QStringList>

#include <functional>
#include <memory>

class OmbrelComboBox;
class OmbrelListViewItem;
class ProjectElement;
class ProjectOutlineListView;
class PropertyInheritanceInformation;
class PropertyListView;
class PropertyValue;
class PropertyValueList;
class QLabel;
class QToolButton;
class QTreeWidgetItem;

class ProjectManagerDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    enum DialogPage { Properties = 0, Configurations = 1, Dependencies = 2, Macros = 3 };

    ProjectManagerDialog(QWidget *parent, ProjectElement *element, bool modal, DialogPage page,
                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~ProjectManagerDialog() override;

    // The main window's commands: project properties (page 0), configurations (1),
    // dependencies (2), over the active project element; nothing without a solution. Returns
    // the dialog's result.
    static int run(QWidget *parent, ProjectElement *element, DialogPage page);

    // The configuration the right list shows: the active build configuration while the
    // chooser's first row ("Active: ...") is current, else the chooser's text.
    QString displayedConfiguration() const;
    ProjectElement *element() const { return m_element; }
    PropertyListView *settingsList() const { return m_settings; }
    ProjectOutlineListView *leftList() const { return m_left; }
    QLabel *leftLabel() const { return m_leftLabel; }
    OmbrelComboBox *viewChooser() const { return m_view; }
    OmbrelComboBox *filterChooser() const { return m_filter; }
    OmbrelComboBox *groupingChooser() const { return m_grouping; }
    OmbrelComboBox *configurationChooser() const { return m_configuration; }
    QToolButton *buildEarlierButton() const { return m_earlier; }
    QToolButton *buildLaterButton() const { return m_later; }
    QToolButton *newPublicButton() const { return m_newPublic; }
    QToolButton *newPrivateButton() const { return m_newPrivate; }
    QToolButton *deleteButton() const { return m_delete; }
    // The names new configurations are asked with (tests answer in place of the input box);
    // the answer and whether the user accepted.
    using NameQuestion = std::function<bool(QWidget *, const QString &caption, QString &answer)>;
    static void setNameQuestion(NameQuestion question);
    using Confirmation = std::function<bool(QWidget *, const QString &caption, const QString &text)>;
    static void setConfirmation(Confirmation confirm);

    QTreeWidgetItem *createChild(QTreeWidgetItem *parent, const QString &text, const QPixmap &image, int order);
    void populateConfigurationFilter();
    void addProperties();
    void addProperty(QTreeWidgetItem *parent, ProjectElement *element, const QString &configuration,
                     PropertyValue *value, const PropertyInheritanceInformation &record);
    void addConfigurations();
    void addConfigurationSummary();
    void updateConfigurations();
    void addDependencies(QTreeWidgetItem *parent);
    void addConfigurationDependencies(QTreeWidgetItem *row, const QString &configuration);
    void updateDependencies();
    void addMacros();
    void addMacroSummary();

    static constexpr int inheritedFromColumn = 2;
    static constexpr int configurationColumn = 3;

public slots:
    void rightCurrentChanged();
    void leftCurrentChanged();
    void refreshView();
    void buildEarlier();
    void buildLater();
    void viewChanged();
    void headerClicked(int section);
    void doubleClicked(QTreeWidgetItem *row);
    void newPublicConfiguration();
    void newPrivateConfiguration();
    void deleteConfiguration();
    void accept() override;
    void reject() override;

private:
    void newConfiguration(bool isPrivate);
    void fillLeft(int view);
    ProjectElement *solution() const;
    void move(int delta);

    ProjectElement *m_element = nullptr;
    QMap<QString, QStringList> m_viewSettings;
    QString m_currentView;
    std::unique_ptr<PropertyValueList> m_values;
    bool m_transactionOpen = false;
    QLabel *m_leftLabel = nullptr;
    ProjectOutlineListView *m_left = nullptr;
    PropertyListView *m_settings = nullptr;
    OmbrelComboBox *m_view = nullptr;
    OmbrelComboBox *m_filter = nullptr;
    OmbrelComboBox *m_grouping = nullptr;
    OmbrelComboBox *m_configuration = nullptr;
    QList<QWidget *> m_filterControls;
    QList<QWidget *> m_groupingControls;
    QList<QWidget *> m_configurationControls;
    QToolButton *m_earlier = nullptr;
    QToolButton *m_later = nullptr;
    QToolButton *m_newPublic = nullptr;
    QToolButton *m_newPrivate = nullptr;
    QToolButton *m_delete = nullptr;
};
