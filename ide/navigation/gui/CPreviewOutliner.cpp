/*
 * Turns parser events into a tree of outline rows, with two cursors as its working state:
 * parentItem, the row whose children are being added (null at the top level), and lastItem, the
 * newest row on that level (null right after down()). Rows are made by createItem(), which
 * advances lastItem; down() enters the last row and up() leaves the current parent, so events have
 * to arrive in source order. doGrouping() and cancelGrouping() enter and leave group rows by
 * moving the same cursors.
 */
#include "ide/navigation/gui/CPreviewOutliner.h"

#include "foundation/images/ImageGetters.h"
#include "ide/navigation/gui/OutlineListViewItem.h"
#include "properties/EnvironmentSettings.h"

#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// The outline settings, read at the moment of each event; none without environment settings.
PropertyValue *setting(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    return environment ? environment->*member : nullptr;
}

bool isOn(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    PropertyValue *value = setting(member);
    return value && value->toBool();
}

// Phyla without a picture give null, and createItem() then leaves the row without an icon.
QPixmap *iconFor(SourceBrowserObject::Phylum phylum)
{
    switch (phylum) {
    case SourceBrowserObject::NoPhylum:
        return getSourceBrowserDotIconPixmap();
    case SourceBrowserObject::ClassPhylum:
    case SourceBrowserObject::TypedefPhylum:
    case SourceBrowserObject::StructPhylum:
    case SourceBrowserObject::EnumPhylum:
        return getSourceBrowserPublicClassIconPixmap();
    case SourceBrowserObject::MethodPhylum:
        return getSourceBrowserPublicFunctionPixmap();
    case SourceBrowserObject::VariablePhylum:
        return getSourceBrowserPublicVariablePixmap();
    case SourceBrowserObject::MacroPhylum:
    case SourceBrowserObject::DefinePhylum:
    case SourceBrowserObject::IncludePhylum:
        return getSourceBrowserMacroIconPixmap();
    case SourceBrowserObject::FixmePhylum:
        return getFixmeCommentIconPixmap();
    default:
        return nullptr;
    }
}

// The first capture of the expression in the text, when it matches.
void nameFromCapture(CodeOutlineListViewItem *row, const QString &text, const char *pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(pattern)).match(text);
    if (match.hasMatch())
        row->name = match.captured(1);
}

// Null for a top-level row, which is how up() learns that it has reached the top level.
CodeOutlineListViewItem *outlineParent(QTreeWidgetItem *row)
{
    return row ? dynamic_cast<CodeOutlineListViewItem *>(row->parent()) : nullptr;
}

} // namespace

CPreviewOutliner::CPreviewOutliner(QTreeWidget *view, HelpView *preview) : listView(view), helpView(preview)
{
}

CodeOutlineListViewItem *CPreviewOutliner::createItem(SourceBrowserObject::Phylum phylum, const QString &name,
                                                      const QString &scope, int line)
{
    // The row is placed relative to lastItem, so both cursors must describe the same level before
    // the call.
    CodeOutlineListViewItem *row = parentItem ? new CodeOutlineListViewItem(parentItem, lastItem, line)
                                              : new CodeOutlineListViewItem(listView, lastItem, line);
    row->phylum = phylum;
    row->scope = scope;
    row->name = name;
    row->setText(0, scope.isEmpty() ? name : scope + QStringLiteral("::") + name);
    if (QPixmap *icon = iconFor(phylum))
        row->setPixmap(0, *icon);
    row->setOpen(false);
    lastItem = row;
    return row;
}

void CPreviewOutliner::down()
{
    // Called right after createItem(), so that lastItem is the row to enter; a null lastItem would
    // reset the parent to the top level.
    parentItem = lastItem;
    lastItem = nullptr;
}

void CPreviewOutliner::up()
{
    // At the top level nothing changes, so an #endif without its #if leaves the cursors alone.
    if (!parentItem)
        return;
    parentItem = outlineParent(parentItem);
    // down() keeps no record of the outer level's last row, so it is looked up in the tree;
    // normally it is the row just left, and new rows then follow it.
    QTreeWidgetItem *last = nullptr;
    if (parentItem) {
        if (parentItem->childCount() > 0)
            last = parentItem->child(parentItem->childCount() - 1);
    } else if (listView->topLevelItemCount() > 0) {
        last = listView->topLevelItem(listView->topLevelItemCount() - 1);
    }
    lastItem = dynamic_cast<CodeOutlineListViewItem *>(last);
}

void CPreviewOutliner::cancelGrouping()
{
    if (lastItem && parentItem && lastItem->phylum != SourceBrowserObject::MacroPhylum &&
        lastItem->phylum == parentItem->phylum)
        up();
}

CodeOutlineListViewItem *CPreviewOutliner::doGrouping(const QString &name, SourceBrowserObject::Phylum phylum,
                                                      const QString &scope, const QString &title, int line,
                                                      bool open)
{
    if (parentItem && parentItem->phylum == phylum && parentItem->scope == scope)
        return createItem(phylum, name, scope, line);
    if (lastItem && lastItem->phylum == phylum) {
        // A second alike row: a group row takes the first one's place and line, and both go in.
        CodeOutlineListViewItem *first = lastItem;
        // Made while the first row is still in the tree, because createItem() inserts after
        // lastItem, which is that row.
        CodeOutlineListViewItem *group = createItem(phylum, title, scope, first->line());
        // A top-level row has no parent item and must be taken from the view itself. Taking a row
        // out does not delete it, and it has to be out before addChild() gives it a new parent.
        if (QTreeWidgetItem *holder = first->parent())
            holder->takeChild(holder->indexOfChild(first));
        else
            listView->takeTopLevelItem(listView->indexOfTopLevelItem(first));
        group->addChild(first);
        group->setOpen(open);
        // createItem() left lastItem on the group; both cursors now move inside it so that the new
        // row follows the first one.
        parentItem = group;
        lastItem = first;
        return createItem(phylum, name, scope, line);
    }
    // A group of another kind is open: a #define after grouped #includes goes beside the
    // "#includes" row, not into it.
    if (lastItem && parentItem && lastItem->phylum != SourceBrowserObject::MacroPhylum &&
        lastItem->phylum == parentItem->phylum) {
        up();
        return createItem(phylum, name, scope, line);
    }
    return createItem(phylum, name, scope, line);
}

CodeOutlineListViewItem *CPreviewOutliner::doGrouping(PropertyValue *groupSetting, const QString &name,
                                                      SourceBrowserObject::Phylum phylum, const QString &scope,
                                                      const QString &title, int line, bool open)
{
    if (groupSetting && groupSetting->toBool())
        return doGrouping(name, phylum, scope, title, line, open);
    // A group of another kind may be open because its own setting is on, so it is left before the
    // plain row is added.
    cancelGrouping();
    return createItem(phylum, name, scope, line);
}

void CPreviewOutliner::preprocessorLine(const QString &text, int line)
{
    // Collapsing whitespace lets the single space in the include patterns match a directive
    // written with several.
    const QString simple = text.simplified();
    if (simple.startsWith(QLatin1String("#include"))) {
        CodeOutlineListViewItem *row = doGrouping(setting(&EnvironmentSettings::windowsOutlineGroupIncludes), simple,
                                                  SourceBrowserObject::IncludePhylum, QString(),
                                                  QStringLiteral("#includes"), line, false);
        // A pattern that fails leaves the name alone, so both can be tried in turn. The capture
        // keeps its delimiters: "#include <vector>" gives "<vector>".
        nameFromCapture(row, simple, "#include (<.*>)");
        nameFromCapture(row, simple, "#include (\".*\")");
        return;
    }
    if (simple.startsWith(QLatin1String("#define")) || simple.startsWith(QLatin1String("#undef"))) {
        CodeOutlineListViewItem *row = doGrouping(setting(&EnvironmentSettings::windowsOutlineGroupDefines), simple,
                                                  SourceBrowserObject::DefinePhylum, QString(),
                                                  QStringLiteral("#defines"), line, false);
        // The row shows the whole directive while its name is the identifier alone: "#define LIMIT
        // 10" gives "LIMIT".
        nameFromCapture(row, simple, simple.startsWith(QLatin1String("#define")) ? "#define\\s+(\\w+)"
                                                                                  : "#undef\\s+(\\w+)");
        return;
    }
    // Any open group must be left before nesting changes. With two grouped #includes inside an
    // #if, the up() for the #endif would otherwise leave just the group and stay inside the #if.
    cancelGrouping();
    // The "#if" prefix also covers #ifdef and #ifndef.
    if (simple.startsWith(QLatin1String("#if")) || simple.startsWith(QLatin1String("#region"))) {
        CodeOutlineListViewItem *row;
        if (simple.startsWith(QLatin1String("#region"))) {
            // Eight characters are "#region" and the space after it, so "#region Helpers" is shown
            // as "Helpers".
            row = createItem(SourceBrowserObject::MacroPhylum,
                             isOn(&EnvironmentSettings::windowsOutlineHideRegionPrefix) ? simple.mid(8).simplified() : simple,
                             QString(), line);
            row->setOpen(true);
        } else {
            row = createItem(SourceBrowserObject::MacroPhylum, simple, QString(), line);
            // Conditions at the top level start open, nested ones closed. This is decided before
            // down(), which makes the row itself the parent.
            row->setOpen(!parentItem);
        }
        down();
        nameFromCapture(row, simple, "#ifdef\\s+(\\w+)");
        nameFromCapture(row, simple, "#ifndef\\s+(\\w+)");
    } else if (simple.startsWith(QLatin1String("#elif")) || simple.startsWith(QLatin1String("#else"))) {
        // Leaves the previous branch first, so "#if A" and "#else" become siblings, each holding
        // its own rows.
        up();
        CodeOutlineListViewItem *row = createItem(SourceBrowserObject::MacroPhylum, simple, QString(), line);
        row->setOpen(!parentItem);
        down();
    } else if (simple.startsWith(QLatin1String("#endif")) || simple.startsWith(QLatin1String("#endregion"))) {
        // Added before up(), so the closing directive is the last row inside the branch it ends.
        createItem(SourceBrowserObject::MacroPhylum, simple, QString(), line);
        up();
    } else {
        createItem(SourceBrowserObject::MacroPhylum, simple, QString(), line);
    }
}

void CPreviewOutliner::fixmeComment(const QString &tag, int line)
{
    createItem(SourceBrowserObject::FixmePhylum, tag, QString(), line);
}

void CPreviewOutliner::declareContainer(SourceBrowserObject::Phylum phylum, const QString &name,
                                        const QString &text, const QString &scope, int line)
{
    CodeOutlineListViewItem *row;
    // Methods of one scope that follow each other are gathered without asking a setting. When the
    // second one ends, up() returns into the group, so a third is appended there.
    if (phylum == SourceBrowserObject::MethodPhylum && !scope.isEmpty() && lastItem && lastItem->scope == scope) {
        row = doGrouping(text, SourceBrowserObject::MethodPhylum, scope, scope + QStringLiteral(" methods"), line,
                         true);
    } else {
        cancelGrouping();
        row = createItem(phylum, text, scope, line);
    }
    // createItem() stored the displayed text as the name; the plain name replaces it.
    row->name = name;
    row->setOpen(true);
    // The level entered here is left by endContainer(), so the two calls have to be paired.
    down();
}

void CPreviewOutliner::endContainer()
{
    up();
    // In a class with access labels the first up() leaves only the label, so lastItem is that
    // "public:" row and a second step leaves the class. Without labels lastItem is the class row
    // itself and one step is enough.
    if (lastItem && lastItem->phylum == SourceBrowserObject::NoPhylum && parentItem)
        up();
}

void CPreviewOutliner::declareObject(SourceBrowserObject::Phylum phylum, const QString &name, const QString &,
                                     int line)
{
    switch (phylum) {
    case SourceBrowserObject::ClassPhylum:
    case SourceBrowserObject::StructPhylum:
        createItem(phylum, name, QString(), line);
        return;
    case SourceBrowserObject::VariablePhylum:
    case SourceBrowserObject::TypedefPhylum:
        // Members stay plain rows in source order; the NoPhylum parent is an access label inside a
        // class. Elsewhere, variables and typedefs are gathered when the setting is on.
        if (parentItem && (parentItem->phylum == SourceBrowserObject::StructPhylum ||
                           parentItem->phylum == SourceBrowserObject::ClassPhylum ||
                           parentItem->phylum == SourceBrowserObject::NoPhylum)) {
            createItem(phylum, name, QString(), line);
        } else {
            doGrouping(setting(&EnvironmentSettings::windowsOutlineGroupTopLevelItems), name, phylum, QString(),
                       phylum == SourceBrowserObject::VariablePhylum ? QStringLiteral("File scope variables")
                                                                     : QStringLiteral("File scope typedefs"),
                       line, false);
        }
        return;
    default:
        cancelGrouping();
        createItem(phylum, name, QString(), line);
        return;
    }
}

void CPreviewOutliner::visibilityChange(SourceBrowserObject::Access access, int line)
{
    if (!isOn(&EnvironmentSettings::windowsOutlineGroupVisibility))
        return;
    auto isClass = [](const CodeOutlineListViewItem *row) {
        return row->phylum == SourceBrowserObject::ClassPhylum || row->phylum == SourceBrowserObject::StructPhylum;
    };
    // Right after the class opens there is no last row yet, so the search starts at the parent.
    CodeOutlineListViewItem *row = lastItem ? lastItem : parentItem;
    while (row && !isClass(row))
        row = outlineParent(row);
    // Climbs out of the previous label: at "private:" the cursor is still inside "public:", and
    // one up() makes the class the parent, so the labels become siblings. Without a class among
    // the ancestors the cursors stay put.
    if (row) {
        while (parentItem && !isClass(parentItem))
            up();
    }
    QString section;
    switch (access) {
    case SourceBrowserObject::PublicAccess:
        section = QStringLiteral("public:");
        break;
    case SourceBrowserObject::ProtectedAccess:
        section = QStringLiteral("protected:");
        break;
    case SourceBrowserObject::PrivateAccess:
        section = QStringLiteral("private:");
        break;
    default:
        return;
    }
    // NoPhylum marks the row as a label for endContainer() and declareObject(); entering it puts
    // the following members below it.
    createItem(SourceBrowserObject::NoPhylum, section, QString(), line)->setOpen(true);
    down();
}
