#include "ide/explorer/ProjectNode.h"

#include "foundation/Seams.h"
#include "foundation/TextUtils.h"
#include "project/FileType.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "properties/EnvironmentSettings.h"

#include <QFileInfo>

namespace {

ProjectExplorerHost defaultHost;
ProjectExplorerHost *installedHost = nullptr;

bool flag(EnvironmentPropertyValue *value, bool fallback)
{
    return value ? value->toBool() : fallback;
}

int number(EnvironmentPropertyValue *value, int fallback)
{
    return value ? value->toInt() : fallback;
}

} // namespace

ExplorerSettings ExplorerSettings::current()
{
    ExplorerSettings s;
    if (!environment)
        return s;
    s.statisticsDisplay = flag(environment->projectExplorerStatisticsDisplay, s.statisticsDisplay);
    s.statisticsFormat = number(environment->projectExplorerStatisticsFormat, s.statisticsFormat);
    s.readOnlyDataInCode = flag(environment->projectExplorerStatisticsReadOnlyDataHandling, s.readOnlyDataInCode);
    s.colorNodes = flag(environment->projectExplorerColorNodes, s.colorNodes);
    s.countFiles = flag(environment->projectExplorerCountFiles, s.countFiles);
    s.syncEditor = flag(environment->projectExplorerSyncEditor, s.syncEditor);
    s.dependenciesDisplay = number(environment->projectExplorerDependenciesDisplay, s.dependenciesDisplay);
    s.propertiesDisplay = number(environment->projectExplorerPropertiesDisplay, s.propertiesDisplay);
    s.showOutputFiles = flag(environment->projectExplorerShowOutputFiles, s.showOutputFiles);
    s.showSourceControlStatus = flag(environment->projectExplorerShowSourceCodeControlStatus, s.showSourceControlStatus);
    s.sizeUnitFormat = number(environment->sizeDisplayUnit, s.sizeUnitFormat);
    return s;
}

bool ProjectExplorerHost::objectFileSizes(const QString &, std::uint32_t &, std::uint32_t &, std::uint32_t &)
{
    return false;
}

ProjectExplorerHost *projectExplorerHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setProjectExplorerHost(ProjectExplorerHost *host)
{
    installedHost = host;
}

ProjectNode::~ProjectNode()
{
    delete m_value;
}

ProjectNode::ItemTag ProjectNode::tagForKind(int kind)
{
    switch (kind) {
    case ProjectElement::Solution: return SolutionTag;
    case ProjectElement::Configuration: return ConfigurationTag;
    case ProjectElement::Project: return ProjectTag;
    case ProjectElement::Folder: return FolderTag;
    default: return FileTag;
    }
}

QString ProjectNode::labelFor(ItemTag tag, const QString &name)
{
    if (tag == SolutionTag)
        return QStringLiteral("Solution '%1'").arg(name);
    if (tag == ProjectTag)
        return QStringLiteral("Project '%1'").arg(name);
    return name;
}

QString ProjectNode::label() const
{
    return m_element ? labelFor(m_tag, m_name) : m_name;
}

void ProjectNode::setNodeElement(ProjectElement *element)
{
    m_element = element;
    m_tag = tagForKind(element->kind());
    m_sortOrder = 0;
    m_fileType = nullptr;
    if (element->isFolder())
        m_sortOrder = FolderOrder;
    if (element->isFile()) {
        m_sortOrder = FileOrder;
        element->checkDoFileStuff();
        if (FileTypes *types = projectExplorerHost()->fileTypes())
            m_fileType = types->getFileType(element->path());
    }
    setNodeName();
    m_renameEnabled = element->isSolution() || element->isProject() || element->isFolder();
    sccState = (element->isSolution() || element->isFile()) ? 1 : 0;
}

void ProjectNode::setNodeProperty(ProjectElement *owner, ProjectPropertyValue *value)
{
    m_tag = PropertyTag;
    m_owner = owner;
    m_value = value;
}

void ProjectNode::setNodeTag(const QString &text, ItemTag tag)
{
    m_tag = tag;
    if (tag == FilePathTag) {
        m_path = Path(text);
        m_name = QFileInfo(text).fileName();
        if (FileTypes *types = projectExplorerHost()->fileTypes())
            m_fileType = types->getFileType(Path(m_name));
    } else if (tag >= PropertiesFolderTag && tag <= OutputFilesFolderTag) {
        m_name = text;
    }
}

void ProjectNode::setNodeName()
{
    if (!m_element)
        return;
    m_name = m_element->getName();
    labelChanged();
}

QString ProjectNode::getFile() const
{
    if (m_element && (isSolution() || isFile())) {
        m_element->checkDoFileStuff();
        return m_element->path().osPathQString();
    }
    if (isSpecialFile())
        return m_path.osPathQString();
    return QString();
}

const Path *ProjectNode::getPath() const
{
    if (m_element && (isSolution() || isFile())) {
        m_element->checkDoFileStuff();
        return &m_element->path();
    }
    return &m_path;
}

bool ProjectNode::isWritable() const
{
    if (!m_element)
        return false;
    m_element->checkDoFileStuff();
    return m_element->path().writable();
}

void ProjectNode::archiveStatistics()
{
    if (m_current.state == 2)
        m_previous = m_current;
}

void ProjectNode::setSizes(std::uint32_t code, std::uint32_t data, std::uint32_t constData)
{
    m_current = {code, data, constData, 2};
    statisticsChanged();
}

void ProjectNode::loadSizes()
{
    if (m_current.state != 0)
        return;
    const ExplorerSettings settings = ExplorerSettings::current();
    if (settings.statisticsDisplay && !m_targetFile.isEmpty()) {
        std::uint32_t code = 0, data = 0, constData = 0;
        if (projectExplorerHost()->objectFileSizes(m_targetFile, code, data, constData)) {
            setSizes(code, data, constData);
            return;
        }
    }
    m_current = {0, 0, 0, 2};
    if (!settings.statisticsDisplay)
        m_previous = {0, 0, 0, m_previous.state};
    statisticsChanged();
}

void ProjectNode::setTargetFile(const QString &path, const QDateTime &modified)
{
    if (path == m_targetFile && modified == m_targetFileTime)
        return;
    m_targetFile = path;
    m_targetFileTime = modified;
    m_current = {0, 0, 0, 2};
    statisticsChanged();
    m_current.state = 0;
}

void ProjectNode::setTargetFile(const QString &path)
{
    setTargetFile(path, path.isEmpty() ? QDateTime() : QFileInfo(path).lastModified());
}

std::uint32_t ProjectNode::codeColumn(const Statistics &s, const ExplorerSettings &settings)
{
    return settings.readOnlyDataInCode ? s.code + s.constData : s.code;
}

std::uint32_t ProjectNode::dataColumn(const Statistics &s, const ExplorerSettings &settings)
{
    return settings.readOnlyDataInCode ? s.data : s.data + s.constData;
}

QString ProjectNode::statisticsText(int column, const ExplorerSettings &settings)
{
    if (!settings.statisticsDisplay || (column != 1 && column != 2))
        return QString();
    loadSizes();
    auto value = [&](const Statistics &s) { return column == 1 ? codeColumn(s, settings) : dataColumn(s, settings); };
    const std::uint32_t v = value(m_current);
    // The difference is taken in 64 bits: two unsigned 32-bit sizes always fit.
    std::int64_t shown = v;
    QString sign;
    if (m_current.state == 2 && m_previous.state == 2) {
        const std::int64_t d = std::int64_t(v) - std::int64_t(value(m_previous));
        shown = d < 0 ? -d : d;
        sign = d < 0 ? QStringLiteral("-") : d > 0 ? QStringLiteral("+") : QString();
    }
    if (shown == 0) {
        shown = v;
        sign.clear();
        if (shown == 0)
            return QStringLiteral("   ");
    }
    const QString formatted = settings.statisticsFormat != 0
        ? kbSize(unsigned(shown), SizeUnitFormat(settings.sizeUnitFormat), QString(), false, false)
        : qCommaize(long(shown), false);
    return QStringLiteral(" %1%2 ").arg(sign, formatted);
}

QColor ProjectNode::statisticsColor(int column, const ExplorerSettings &settings) const
{
    if (m_current.state != 2 || m_previous.state != 2)
        return equalColor();
    auto value = [&](const Statistics &s) { return column == 1 ? codeColumn(s, settings) : dataColumn(s, settings); };
    const std::uint32_t now = value(m_current), before = value(m_previous);
    return now < before ? smallerColor() : now == before ? equalColor() : largerColor();
}

QColor ProjectNode::nodeColor(const ExplorerSettings &settings) const
{
    if (!settings.colorNodes)
        return QColor();
    if (m_element && (m_element->isSolution() || m_element->isFolder()))
        return solutionColor();
    if (m_element && m_element->isProject())
        return projectColor();
    if (m_tag == ConfigurationTag || m_tag == PropertyTag || isSpecialFolder())
        return groupColor();
    return QColor();
}

std::optional<int> ProjectNode::compareStatistics(ProjectNode &other, int column, const ExplorerSettings &settings)
{
    if (!isFile() || !other.isFile() || (column != 1 && column != 2))
        return std::nullopt;
    loadSizes();
    other.loadSizes();
    auto value = [&](const Statistics &s) { return column == 1 ? codeColumn(s, settings) : dataColumn(s, settings); };
    // Compared as numbers: a 32-bit difference would turn sizes more than 2 GB apart round.
    const std::uint32_t a = value(m_current), b = value(other.m_current);
    return a < b ? -1 : a > b ? 1 : 0;
}

QString ProjectNode::badgeText(int files)
{
    if (files <= 0)
        return QString();
    return files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("setProjectExplorerHost", "main window services", "the explorer opens nothing",
           [] { return seams::derived(projectExplorerHost()); });
