/*
 * A row joins a list-view item with the project node it stands for. The constructors fill the node
 * part first (element, property value or tag) and choose the icon last, because updatePixmap()
 * decides by the tag. The view calls the overrides for painting, sorting and column widths; those
 * that depend on the explorer settings read them at the time of the call, so a repaint shows a
 * change. Element and row point at each other: the window sets the element's side, and the
 * destructor here clears it.
 */
#include "ide/explorer/gui/ProjectItem.h"

#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/ProjectWindowCommands.h"

#include "foundation/images/ImageGetters.h"
#include "project/FileType.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "project/ProjectSystem.h"
#include "buildsystem/BuildSystem.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QIcon>
#include <QPainter>
#include <QTreeWidget>

namespace {

QPixmap disabled(const QPixmap &pixmap)
{
    return QIcon(pixmap).pixmap(pixmap.size(), QIcon::Disabled, QIcon::Off);
}

// The overlay at the bottom left of the base image.
QPixmap overlaid(const QPixmap &base, const QPixmap &overlay)
{
    QPixmap result = base.copy();
    QPainter p(&result);
    // Painter coordinates are logical, so each height is divided by its own pixel ratio: a base of
    // 32 pixels and an overlay of 16, both at ratio 2, give y = 16 - 8 = 8.
    p.drawPixmap(0, base.height() / base.devicePixelRatio() - overlay.height() / overlay.devicePixelRatio(), overlay);
    return result;
}

QString configuration()
{
    const QString c = projectExplorerHost()->buildConfiguration();
    // Only a null configuration becomes Common; an empty but non-null one is passed on as it is.
    return c.isNull() ? QStringLiteral("Common") : c;
}

void alignColumns(QTreeWidgetItem *item)
{
    for (int column = 1; column <= 3; ++column)
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

ProjectItem::ProjectItem(QTreeWidget *view, QTreeWidgetItem *after, ProjectElement *element)
    : OmbrelListViewItem(view, after, {}, Type)
{
    alignColumns(this);
    init(element);
}

ProjectItem::ProjectItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, ProjectElement *element)
    : OmbrelListViewItem(parent, after, {}, Type)
{
    alignColumns(this);
    init(element);
}

ProjectItem::ProjectItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, ProjectElement *owner,
                         ProjectPropertyValue *value)
    : OmbrelListViewItem(parent, after, {}, Type)
{
    alignColumns(this);
    setNodeProperty(owner, value);
    updatePixmap();
}

ProjectItem::ProjectItem(QTreeWidgetItem *parent, const QString &text, ItemTag tag)
    : OmbrelListViewItem(parent, {}, Type)
{
    alignColumns(this);
    setNodeTag(text, tag);
    if (tag == FilePathTag || isSpecialFolder())
        setText(0, m_name);
    if (tag == OutputFilesFolderTag)
        setOrder(OutputFilesFolderOrder);
    if (tag == PropertiesFolderTag)
        setOrder(PropertiesFolderOrder);
    updatePixmap();
}

ProjectItem::~ProjectItem()
{
    // The element may by now be shown by a newer row, so only the row it still points to clears
    // the link. Without this the element would keep a pointer to a deleted row, which the window's
    // findNode() would hand out.
    if (m_element && m_element->item() == this)
        m_element->setItem(nullptr);
}

void ProjectItem::init(ProjectElement *element)
{
    if (element)
        setElement(element);
}

ProjectItem *ProjectItem::fromItem(QTreeWidgetItem *item)
{
    // The type number is tested before the cast, so null and rows of other kinds give null.
    // Callers use this to filter the rows of the tree.
    return item && item->type() == Type ? static_cast<ProjectItem *>(item) : nullptr;
}

void ProjectItem::setElement(ProjectElement *element)
{
    setNodeElement(element);
    setOrder(m_sortOrder);
    Qt::ItemFlags f = flags();
    // Qt opens an editor only on a row flagged editable, so the node's rename permission has to be
    // carried over to the item flags.
    setFlags(m_renameEnabled ? f | Qt::ItemIsEditable : f & ~Qt::ItemIsEditable);
    updatePixmap();
}

void ProjectItem::setName()
{
    setNodeName();
}

void ProjectItem::labelChanged()
{
    setText(0, label());
}

void ProjectItem::startRename(int column)
{
    // The column shows label(), while the editor takes its text from the column, so the bare name
    // is put in before the editor opens. The window's itemRenamed() or cancelRename() brings the
    // label back.
    if (column == 0 && (isSolution() || isProject()))
        setText(0, m_name);
    if (QTreeWidget *view = treeWidget())
        view->editItem(this, column);
}

void ProjectItem::cancelRename(int)
{
    if (QTreeWidget *view = treeWidget()) {
        if (view->isPersistentEditorOpen(this, 0))
            view->closePersistentEditor(this, 0);
    }
    setName();
}

void ProjectItem::updatePixmap()
{
    QPixmap pm;
    switch (m_tag) {
    case SolutionTag:
        pm = m_element && m_element->imported() ? *getProjectShortcutIconPixmap() : *getSolutionIconPixmap();
        break;
    case ProjectTag:
        pm = *getProjectIconPixmap();
        if (m_element && projectSystem) {
            const QString platform = projectExplorerHost()->platform();
            // A project whose platform differs from the host's current one is greyed; when the
            // host names no platform, none is.
            if (!platform.isEmpty() && projectSystem->platform(m_element) != platform)
                pm = disabled(pm);
        }
        break;
    case FileTag:
    case FilePathTag: {
        const QPixmap *typePixmap = m_fileType ? m_fileType->pixmap() : nullptr;
        pm = typePixmap && !typePixmap->isNull() ? *typePixmap : *getGenericTextDocumentPixmap();
        if (m_element && projectSystem && m_tag == FileTag) {
            // The flag is read under Common whatever the build configuration, so a file has the
            // same flag in all of them. Its pixmap replaces the type icon before the overlays are
            // laid on.
            const QString flagText = projectSystem->specificSettingFor(m_element, projectSystem->fileFlagClass(),
                                                                       QStringLiteral("Common"));
            const int fill = OmbrelLinearGradient::decodeGradient(flagText);
            if (fill != OmbrelLinearGradient::FillNone) {
                if (const QPixmap *flagPixmap = OmbrelLinearGradient::toolbuttonPixmap(fill))
                    pm = *flagPixmap;
            }
        }
        if (m_element) {
            // The order of the steps matters. Both overlays are painted at the bottom left of the
            // icon chosen so far, so the tick lies over the shortcut mark where they meet, and the
            // greying of an excluded file comes last to take in the overlays too.
            // checkDoFileStuff() precedes the question about the directory, as it does in the
            // window's menuFacts().
            m_element->checkDoFileStuff();
            if (!m_element->underProjectDirectory())
                pm = overlaid(pm, *getSmallShortcutIconPixmap());
            if (ExplorerSettings::current().showSourceControlStatus && sccState == 2 && sccCheckedOut)
                pm = overlaid(pm, *getGenericGreenTickPixmap());
            if (buildSystem && buildSystem->build_exclude_from_build && projectSystem
                && projectSystem->settingFor(m_element, buildSystem->build_exclude_from_build, configuration())
                       == QLatin1String("Yes"))
                pm = disabled(pm);
        }
        break;
    }
    case FolderTag: pm = isExpanded() ? *getGenericOpenFolderPixmap() : *getGenericClosedFolderPixmap(); break;
    case ConfigurationFolderTag:
        pm = isExpanded() ? *getConfigurationsFolderOpenPixmap() : *getConfigurationsFolderClosedPixmap();
        break;
    case PropertiesFolderTag:
    case DependenciesFolderTag:
    case OutputFilesFolderTag:
        pm = isExpanded() ? *getPropertiesFolderOpenPixmap() : *getPropertiesFolderClosedPixmap();
        break;
    case ConfigurationTag:
        pm = m_element && m_element->hasAttribute(QStringLiteral("hidden")) ? *getProjectConfigurationsPrivatePixmap()
                                                                            : *getProjectConfigurationsPixmap();
        break;
    case PropertyTag: pm = *getPushPinDownPixmap(); break;
    }
    setPixmap(0, pm);
}

PropertyValueList *ProjectItem::properties(const QString &configuration)
{
    PropertyValueList *list = nullptr;
    if (!projectSystem)
        return nullptr;
    if (isSpecialFile())
        list = projectSystem->settingsFor(m_path);
    else if (isSpecialFolder())
        return nullptr;
    else if (m_element)
        list = projectSystem->settingsFor(m_element, configuration);
    // The source-control values are added in state 2 only; in other states the settings go back
    // alone, and a null list stays null.
    if (!list || sccState != 2)
        return list;
    const auto *tree = qobject_cast<const ProjectListView *>(treeWidget());
    const ProjectWindow::SourceControlClasses &c = ProjectWindow::sourceControlClasses();
    auto add = [&](PropertyClass *propertyClass, const QString &text) {
        // A value the list already holds for the class is kept, and no second one is created for
        // it.
        if (!list->find(propertyClass))
            list->appendUnique(new SimplePropertyValue(propertyClass, text));
    };
    auto yesNo = [](bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); };
    // Whether a file is checked out is shown only when the window's commands support checking out,
    // which can be asked only for a row inside a ProjectListView.
    if (tree && tree->projectWindow()->commands()->sourceControlCheckOutSupported())
        add(c.checkedOut, yesNo(sccCheckedOut));
    add(c.different, yesNo(sccDifferent));
    add(c.oldVersion, yesNo(sccOldVersion));
    add(c.status, sccStatus);
    add(c.providerStatus, sccProviderStatus);
    add(c.filePath, sccRemotePath);
    add(c.localRevision, sccLocalRevision);
    add(c.remoteRevision, sccRemoteRevision);
    return list;
}

QString ProjectItem::displayText(int column) const
{
    // The statistics are formed by the node at the time of the call and are not stored as column
    // text.
    if (column == 1 || column == 2)
        return const_cast<ProjectItem *>(this)->statisticsText(column, ExplorerSettings::current());
    return text(column);
}

QColor ProjectItem::textColor(int column)
{
    const ExplorerSettings settings = ExplorerSettings::current();
    if (column == 1 || column == 2)
        return statisticsColor(column, settings);
    if (column == 0) {
        const QColor c = nodeColor(settings);
        if (c.isValid())
            return c;
    }
    // Reached for the columns without statistics, and for column 0 when the node has no valid
    // colour of its own.
    return OmbrelListViewItem::textColor(column);
}

QPixmap ProjectItem::badge(int column, int index) const
{
    if (!m_element || column != 0 || index > 0 || !m_element->isFolder() || !ExplorerSettings::current().countFiles)
        return QPixmap();
    // The window keeps the counts, so that a paint never walks the element's children.
    const auto *tree = qobject_cast<const ProjectListView *>(treeWidget());
    const int files = tree ? tree->projectWindow()->fileCount(m_element)
                           : projectSystem ? projectSystem->numFiles(m_element) : 0;
    const QString text = badgeText(files);
    if (text.isEmpty())
        return QPixmap();
    const QTreeWidget *view = treeWidget();
    QFont font = view ? view->font() : QFont();
    // Nine tenths in whole numbers, rounded down: 10 points give 9, and 9 give 8.
    font.setPointSize(font.pointSize() * 9 / 10);
    const OmbrelLinearGradient gradient =
        OmbrelLinearGradient::badgeGradient(view && view->hasFocus(), isSelected(), isHovering());
    return gradient.statusPixmap(text, font, 5, 0);
}

int ProjectItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    if (other && other->type() == Type) {
        auto *self = const_cast<ProjectItem *>(this);
        auto *that = const_cast<ProjectItem *>(static_cast<const ProjectItem *>(other));
        // A result of 0 counts as an answer too; only an empty optional leaves the comparison to
        // the base class.
        if (const std::optional<int> c = self->compareStatistics(*that, column, ExplorerSettings::current()))
            return *c;
    }
    return OmbrelListViewItem::compare(other, column, ascending);
}

int ProjectItem::width(const QFontMetrics &metrics, const QTreeWidget *view, int column) const
{
    if (column == 1 || column == 2) {
        const auto *list = qobject_cast<const OmbrelListView *>(view);
        const QFontMetrics fm = list ? QFontMetrics(list->itemFont(column, bold(), underline(), monospace())) : metrics;
        // Measured on a fixed sample, not on the row's own figure, so the width does not change as
        // the figures do. The sample leaves room for eight digits with their separators.
        return fm.horizontalAdvance(QStringLiteral("10,000,000")) + 10;
    }
    return OmbrelListViewItem::width(metrics, view, column);
}

void ProjectItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    // Only column 0 of a property row with a value is painted here, since it needs two fonts and
    // two colours in one cell.
    if (!isProperty() || column != 0 || !m_value) {
        OmbrelListViewItem::paintCell(painter, palette, column, width, alignment);
        return;
    }
    const int h = height();
    painter->fillRect(QRect(0, 0, width - 1, h), palette.color(QPalette::Base));
    PropertyClass *propertyClass = m_value->propertyClass();
    const QString label = (propertyClass ? propertyClass->shortDescription() : QString()) + QStringLiteral(": ");
    OmbrelListView *view = listView();
    if (view)
        painter->setFont(view->itemFont(0, bold(), underline(), monospace()));
    QColor text = palette.color(QPalette::Text);
    if (!view || view->currentItem() != this)
        text = Qt::black;
    if (isSelected())
        paintSelected(painter, palette, QRect(0, 0, width - 1, h - 1));
    else if (isHovering())
        OmbrelLinearGradient(27).drawGradientDown(painter, QRect(0, 0, width, h));
    else
        painter->fillRect(QRect(0, 0, width, h), backgroundColor());
    const QPixmap pm = pixmap(0);
    int x = 4;
    // Without an icon the text starts at 4; with one it starts 6 beyond the icon's width. A
    // 16-pixel icon in a 20-pixel row is drawn at y = (20 - 16) / 2 = 2, with the text at 22.
    if (!pm.isNull()) {
        const int pw = qRound(pm.width() / pm.devicePixelRatio());
        const int ph = qRound(pm.height() / pm.devicePixelRatio());
        painter->drawPixmap(2, (h - ph) / 2, pm);
        x = 6 + pw;
    }
    painter->setPen(text);
    const QFontMetrics fm = painter->fontMetrics();
    painter->drawText(QRect(x, 0, width - x, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    // The label is measured in its own font, before the value font, which may be italic, is set on
    // the painter.
    x += fm.horizontalAdvance(label) + 3;
    QFont valueFont = painter->font();
    QString valueText;
    if (m_value->configuration().isEmpty()) {
        valueText = QStringLiteral("None");
        valueFont.setItalic(true);
    } else if (propertyClass && (propertyClass->type() == PropertyClass::Font
                                 || propertyClass->type() == PropertyClass::FixedPitchFont)) {
        // No value text is formed for fonts: the row repeats its label.
        valueText = propertyClass->shortDescription();
    } else {
        valueText = m_value->toString();
    }
    painter->setFont(valueFont);
    painter->setPen(palette.color(QPalette::Mid));
    // A long label can end beyond the column's edge, so the remaining width is kept from going
    // negative.
    painter->drawText(QRect(x, 0, qMax(0, width - x), h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      valueText);
}
