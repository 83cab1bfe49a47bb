#include "ide/dialogs/NewDomProjectTemplate.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/XMLDocument.h"
#include "ide/dialogs/NewProjectDialog.h"
#include "ide/dialogs/PropertiesChooserDialog.h"
#include "ide/dialogs/WizardServices.h"
#include "ide/dialogs/core/ProjectTemplateSet.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyValue.h"
#include "ui/docking/dialogs/OmbrelWizard.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSet>
#include <QVBoxLayout>

#include <cstring>

namespace {

const QString common = QStringLiteral("Common");
constexpr int maxDepth = 64;

QString attributeText(const XMLElement *e, const char *name)
{
    const char *v = e->attribute(name);
    return v ? QString::fromUtf8(v) : QString();
}

bool isTag(const XMLElement *e, const char *tag)
{
    const char *t = e->tagName();
    return t && std::strcmp(t, tag) == 0;
}

const XMLElement *firstElement(const XMLNode *n)
{
    for (const XMLNode *c = n ? n->firstChild() : nullptr; c; c = c->nextSibling())
        if (c->isElement())
            return c->toElement();
    return nullptr;
}

const XMLElement *nextElement(const XMLNode *n)
{
    for (const XMLNode *c = n->nextSibling(); c; c = c->nextSibling())
        if (c->isElement())
            return c->toElement();
    return nullptr;
}

bool hasText(const XMLElement *e)
{
    for (const XMLNode *c = e->firstChild(); c; c = c->nextSibling())
        if (c->isCDATASection())
            return true;
    return false;
}

// A page of the wizard: a label over a check list.
QTreeWidget *checkListPage(OmbrelWizard *wizard, const QString &label, const QStringList &columns, QWidget *&page)
{
    page = new QWidget(wizard);
    auto *box = new QVBoxLayout(page);
    box->setSpacing(2);
    box->setContentsMargins(20, 20, 20, 20);
    auto *title = new QLabel(label, page);
    auto *list = new OmbrelListView(page, nullptr, Qt::WindowFlags(), 2);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(columns);
    list->header()->setSectionsClickable(false);
    list->header()->setStretchLastSection(true);
    if (columns.size() == 1)
        list->header()->hide();
    title->setBuddy(list);
    box->addWidget(title);
    box->addWidget(list, 100);
    return list;
}

} // namespace

NewDomProjectTemplate::NewDomProjectTemplate(NewProjectDialog *wizard, const QString &cpuName,
                                             const QString &cpuManufacturer, const QString &boardName,
                                             const QString &boardManufacturer, const QString &projectType,
                                             const QString &projectDescription, const QPixmap &pixmap,
                                             const XMLElement *projectElement, const QString &packageName)
    : NewProjectTemplate(wizard, cpuName, cpuManufacturer, boardName, boardManufacturer, projectType,
                         projectDescription, pixmap)
    , m_wizard(wizard)
    , m_element(projectElement)
    , m_packageName(packageName)
{
}

NewDomProjectTemplate::~NewDomProjectTemplate()
{
    delete m_settings;
}

QStringList NewDomProjectTemplate::offeredConfigurations() const
{
    return ProjectTemplateSet::offeredConfigurations(m_element);
}

ProjectElement *NewDomProjectTemplate::createProject(ProjectElement *solution, const QString &name,
                                                     const QString &location)
{
    m_properties.clear();
    m_files.clear();
    m_fileRows.clear();
    m_configurations.clear();
    m_settingsPage = nullptr;
    m_filesList = nullptr;
    m_configurationsList = nullptr;
    delete m_settings;
    m_settings = nullptr;
    m_project = NewProjectTemplate::createProject(solution, name, location);
    if (m_project)
        collect(m_project, firstElement(m_element), 0);
    return m_project;
}

// What the pages offer: the properties to choose (no value, or "choose"), every file with
// the name it will have, and the configurations; valued properties are set now. Folders and
// files are made at finish, by the template set, so that unchecked files and configurations
// leave nothing behind.
void NewDomProjectTemplate::collect(ProjectElement *parent, const XMLElement *e, int depth)
{
    if (depth > maxDepth)
        return;
    for (; e; e = nextElement(e)) {
        if (isTag(e, "folder")) {
            collect(parent, firstElement(e), depth + 1);
        } else if (isTag(e, "file")) {
            QString path = attributeText(e, "name");
            if (attributeText(e, "expand").compare(QLatin1String("no"), Qt::CaseInsensitive) != 0)
                path = ProjectTemplateSet::expandInCommon(parent, path);
            m_files.append({path, e, !e->hasAttribute("source") && !hasText(e), attributeText(e, "action") == u"open"});
        } else if (isTag(e, "property")) {
            const QString name = attributeText(e, "name");
            if (name.isEmpty())
                continue;
            QString value = attributeText(e, "value");
            // A value is set at once, so that the settings page shows it.
            if (!value.isEmpty() && projectSystem && depth == 0) {
                if (attributeText(e, "expand").compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
                    value = ProjectTemplateSet::expandInCommon(parent, value);
                QString configuration = attributeText(e, "configuration");
                projectSystem->setProperty(parent, name, configuration.isEmpty() ? common : configuration, value,
                                           false);
            }
            if ((value.isEmpty() || e->hasAttribute("choose")) && !m_properties.contains(name))
                m_properties.append(name);
        } else if (isTag(e, "configuration")) {
            m_configurations.append({nullptr, e});
        }
    }
}

void NewDomProjectTemplate::addWizardPages(OmbrelWizard *wizard)
{
    if (!wizard || !m_project)
        return;
    m_settings = new PropertyValueList(false);
    for (const QString &name : std::as_const(m_properties))
        if (PropertyClass *pc = BuildSystem::findPropertyClass(name))
            m_settings->append(new ProjectPropertyValue(pc, common, m_project));
    if (!m_settings->isEmpty()) {
        auto *page = new PropertiesChooserDialog(wizard, m_settings);
        page->setMinimumSize(500, 300);
        m_settingsPage = page;
        wizard->addPage(page, QStringLiteral("Choose common project settings"));
        wizard->setFinishEnabled(page, true);
    }
    if (!m_files.isEmpty()) {
        QWidget *page = nullptr;
        m_filesList = checkListPage(wizard, QStringLiteral("&Files:"), {QStringLiteral("File name"), QStringLiteral("Path")},
                                    page);
        QTreeWidgetItem *projectFiles = nullptr;
        QTreeWidgetItem *links = nullptr;
        for (const TemplateInfo &info : std::as_const(m_files)) {
            QTreeWidgetItem *&group = info.link ? links : projectFiles;
            if (!group) {
                group = new QTreeWidgetItem(m_filesList, {info.link ? QStringLiteral("Links to system files")
                                                                    : QStringLiteral("Project files")});
                group->setExpanded(true);
            }
            auto *row = new QTreeWidgetItem(group, {QFileInfo(info.path).fileName(),
                                                    QStringLiteral(" ") + QDir::toNativeSeparators(info.path)});
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Checked);
            m_fileRows.append(row);
        }
        m_filesList->resizeColumnToContents(0);
        wizard->addPage(page, QStringLiteral("Select files to add to project"));
        wizard->setFinishEnabled(page, true);
    }
    if (!m_configurations.isEmpty()) {
        QWidget *page = nullptr;
        m_configurationsList = checkListPage(wizard, QStringLiteral("&Configurations:"),
                                             {QStringLiteral("Configuration Name")}, page);
        for (auto &entry : m_configurations) {
            auto *row = new QTreeWidgetItem(m_configurationsList, {attributeText(entry.second, "name")});
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Checked);
            entry.first = row;
        }
        wizard->addPage(page, QStringLiteral("Select configurations to add to project"));
        wizard->setFinishEnabled(page, true);
    }
}

void NewDomProjectTemplate::finishProject(ProjectElement *solution, ProjectElement *project)
{
    if (!projectSystem || !project || !m_wizard)
        return;
    QStringList chosen;
    for (const auto &entry : std::as_const(m_configurations))
        if (!entry.first || entry.first->checkState(0) == Qt::Checked)
            chosen.append(attributeText(entry.second, "name"));
    m_firstConfiguration.clear();
    for (const QString &name : std::as_const(chosen))
        if (name != common) {
            m_firstConfiguration = name;
            break;
        }
    QSet<const XMLElement *> skipped;
    QList<const TemplateInfo *> opened;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        const bool on = i >= m_fileRows.size() || m_fileRows[i]->checkState(0) == Qt::Checked;
        if (!on)
            skipped.insert(m_files[i].element);
        else if (m_files[i].open)
            opened.append(&m_files[i]);
    }
    // The values edited on the settings page win over the template's own.
    QList<QPair<PropertyClass *, QString>> edited;
    if (m_settings)
        for (PropertyValue *v : std::as_const(*m_settings)) {
            const QString own = projectSystem->specificSettingFor(project, v->propertyClass(), common);
            if (!own.isNull())
                edited.append({v->propertyClass(), own});
        }
    ProjectTemplateSet &set = m_wizard->templateSet();
    set.setSkippedFiles(skipped);
    // A file of the template's that exists already (another project's in the same folder) is
    // taken into the new project as it is only when the user says so.
    QWidget *asker = m_wizard;
    set.setReplaceQuestion([asker](const QString &path) { return wizardServices()->confirmReplace(asker, path); });
    set.finishProject(*projectSystem, solution, project, m_element, chosen);
    set.setReplaceQuestion({});
    set.setSkippedFiles({});
    for (const auto &e : std::as_const(edited))
        projectSystem->setProperty(project, e.first, common, e.second, false);
    if (solution)
        solution->updateInheritenceMap();
    for (const TemplateInfo *info : std::as_const(opened)) {
        ProjectElement *file = projectSystem->findByName(project->firstChild(), QFileInfo(info->path).fileName());
        if (file) {
            file->checkDoFileStuff();
            wizardServices()->openFile(file->path().osPathQString());
        }
    }
}
