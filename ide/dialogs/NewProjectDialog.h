// The New Project wizard: where the project goes (a new solution or the open one), a template
// picked from a category tree and a template list, a name and a location; the solution and
// project are made inside one project-model transaction when the user leaves the template page,
// the template's own pages follow, and Finish commits. Cancel rolls the transaction back and
// closes a solution the wizard made.
#pragma once

#include "ide/dialogs/core/ProjectTemplateSet.h"
#include "ui/docking/dialogs/OmbrelWizard.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QHash>
#include <QList>
#include <QMap>

#include <functional>

class FileSelectorComboBox;
class NewProjectTemplate;
class OmbrelLineEdit;
class OmbrelListView;
class ProjectElement;
class QToolButton;

class NewProjectItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 40;
    NewProjectItem(QTreeWidgetItem *parent, NewProjectTemplate *t);
    NewProjectItem(QTreeWidget *view, NewProjectTemplate *t);
    NewProjectTemplate *projectTemplate() const { return m_template; }
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    void setupHeight() override;

private:
    NewProjectTemplate *m_template;
};

class NewProjectDialog : public OmbrelWizard
{
    Q_OBJECT

public:
    enum Operation { CreateSolution = 0, AddToSolution = 1, ChooseSolution = 2 };

    NewProjectDialog(QWidget *parent, ProjectElement *solution, Operation operation);
    ~NewProjectDialog() override;

    // Runs the wizard modally over the open solution with the main window's own templates
    // ("Staging Project", "Combining Project"); `addToSolution` picks AddToSolution over
    // ChooseSolution when a solution is open. The entry point of the New Project command.
    // Returns the dialog's result.
    static int run(QWidget *parent, bool addToSolution = false);

    // Where the wizard's critical messages go (the empty and the taken name); the default
    // shows a message box captioned "DravoOmbrel". Null restores the default.
    using MessageSink = std::function<void(QWidget *, const QString &)>;
    static void setMessageSink(MessageSink sink);

    void addTemplate(NewProjectTemplate *t);
    // Loads the program's templates file and adds its templates.
    void addCannedProjects();
    void addCannedProjects(const QString &fileName);
    bool createConfiguration(ProjectElement *solution, ProjectElement *project, const QString &name);
    bool startProjectCreation();
    QString location() const;

    ProjectTemplateSet &templateSet() { return m_set; }
    ProjectElement *solution() const { return m_solution; }
    ProjectElement *project() const { return m_project; }
    bool createNewSolution() const { return m_newSolution; }
    const QList<NewProjectTemplate *> &templateList() const { return m_templates; }
    QStringList categoryTemplates(const QString &category) const;

    OmbrelListView *categoryTree() const { return m_categories; }
    OmbrelListView *templateListView() const { return m_list; }
    OmbrelLineEdit *nameEdit() const { return m_name; }
    FileSelectorComboBox *locationEdit() const { return m_location; }
    QWidget *wherePage() const { return m_wherePage; }
    QWidget *templatePage() const { return m_templatePage; }
    QToolButton *newSolutionButton() const { return m_newSolutionButton; }
    QToolButton *addToSolutionButton() const { return m_addButton; }
    NewProjectTemplate *currentTemplate() const;

public slots:
    void refresh();
    void projectHeaderClicked(int column);
    void projectCurrentChanged();
    void newSolutionButtonClicked();
    void addToSolutionButtonClicked();
    void accept() override;
    void reject() override;

protected slots:
    void next() override;

    // Sized so that the category names and the templates' descriptions show whole, with about
    // six templates in view, within the screen: called once the templates are in.
    void fitToContents();

private:
    void addCategory(const QString &category, NewProjectTemplate *t);
    QTreeWidgetItem *findCategory(const QString &text) const;
    QTreeWidgetItem *topCategory(const QString &text, int order);
    void undoCreation();

    ProjectTemplateSet m_set;
    ProjectElement *m_solution = nullptr;
    ProjectElement *m_project = nullptr;
    ProjectElement *m_givenSolution = nullptr;
    bool m_madeSolution = false;
    bool m_transactionOpen = false;
    bool m_newSolution = false;
    // The solution "Create the project in a new solution" closed: opened again when the wizard
    // ends without making the new one.
    QString m_closedSolutionPath;
    bool m_nameEdited = false;
    bool m_locationEdited = false;
    Operation m_operation;
    QList<NewProjectTemplate *> m_templates;
    QMap<QString, QList<NewProjectTemplate *>> m_categoryMap;
    QHash<QTreeWidgetItem *, NewProjectTemplate *> m_items;
    int m_sortColumn = 0;
    QWidget *m_wherePage = nullptr;
    QWidget *m_templatePage = nullptr;
    QWidget *m_placeholder = nullptr;
    QList<QWidget *> m_templatePages;
    QToolButton *m_newSolutionButton = nullptr;
    QToolButton *m_addButton = nullptr;
    OmbrelListView *m_categories = nullptr;
    OmbrelListView *m_list = nullptr;
    class QSplitter *m_splitter = nullptr;
    OmbrelLineEdit *m_name = nullptr;
    FileSelectorComboBox *m_location = nullptr;
};
