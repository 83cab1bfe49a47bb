// Population of menus, tool bars, strips and ribbon panels from the GUI definition, the
// setting-bound check items and the declared tools.
#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include "foundation/Seams.h"
#include "foundation/XmlDomFile.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/gui/PropertyValueGui.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/MultiAction.h"
#include "ui/toolkit/guibuilder/MenuTitle.h"
#include "ui/toolkit/guibuilder/Tool.h"
#include "ui/toolkit/guibuilder/ToolkitServices.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelToolBar.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>

// Turns named XML definitions into live menus, bars, strips and ribbon panels: populate notes
// whether a menu bar is being filled, finds the definition and walks its elements, which are
// dispatched by tag and recurse into the containers they create. Items are looked up in the object
// registry, so their objects must be registered before the walk reaches them, and the chain of
// definitions in progress stops one from nesting in itself. The walk leaves records that tie check
// items to settings and actions to menus, for the slots and menuPath to use later. Tools go
// another way: their XML texts enter the message catalogue, externalToolMaker builds them from
// there, and two shared lists feed the Open With menus.
ExternalToolMaker externalToolMaker;
// addToolsTo puts these first in a menu; nothing here fills the list or deletes its tools.
QList<Tool *> internalToolActions;
// Holds the definition's tools and then those of the user's file. The latter are also in
// m_fileTools, so deleting one means taking it out of both lists.
QList<Tool *> userToolActions;

namespace {

const QString kName = QStringLiteral("name");

// Tests by class name along the inheritance chain, so an OmbrelPopupMenu counts as well; null
// gives false.
bool isPopupMenu(const QObject *o) { return o && o->inherits("QMenu"); }
bool isMenuBar(const QObject *o) { return o && o->inherits("QMenuBar"); }

// A menu's caption is kept as its window title too: the title Qt shows is that of the item that
// opens it (padded in a menu bar).
QString caption(const QWidget *widget)
{
    const auto *menu = qobject_cast<const QMenu *>(widget);
    // A menu that never went through setCaption, such as a registered one, may have no window
    // title; its own title then serves.
    if (menu && menu->windowTitle().isEmpty())
        return menu->title();
    return widget->windowTitle();
}

void setCaption(QWidget *widget, const QString &text)
{
    if (auto *menu = qobject_cast<QMenu *>(widget))
        menu->setTitle(text);
    // Done for menus too: once an item with other text opens the menu, title() returns that item's
    // text, and only the window title still holds the plain caption.
    widget->setWindowTitle(text);
}

// A widget as an item at the end of a popup menu or menu bar.
void insertWidgetItem(QWidget *container, QWidget *widget)
{
    auto *item = new QWidgetAction(container);
    // The action belongs to the container and takes ownership of the widget, so both go when the
    // container is destroyed.
    item->setDefaultWidget(widget);
    container->addAction(item);
}

// Text of the element's first child by the catalogue's rule (the first child's text, empty for
// an empty element, null when it begins with an element).
QString elementText(const QDomElement &element)
{
    const QDomNode first = element.firstChild();
    if (first.isNull())
        return QStringLiteral("");
    // Only the first child counts: "<key>Ctrl+K<b/></key>" gives "Ctrl+K", while
    // "<key><b/>Ctrl+K</key>" gives a null string.
    return first.isText() ? first.toText().data() : QString();
}

void warn(const QString &text)
{
    // The text goes in as an argument, not as the format, because names from the XML may contain
    // percent signs.
    qWarning("%s", qPrintable(text));
}

} // namespace

// Strips only spaces and newlines, so a tab at either end stays: " \nrun\t " becomes "run\t". A
// text of nothing but spaces and newlines comes out empty, as begin then reaches end and the
// second loop does not run.
QString stripEndSpaces(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\n'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\n'))
        --end;
    return text.mid(begin, end - begin);
}

bool GUIBuilder::populate(QWidget *widget, const QString &name)
{
    // Set once for the whole walk. Nested menus are filled through iterateAndPopulate, which
    // leaves the flag alone, so populateItem can tell that a popup menu belongs to a menu bar.
    // Going straight to iterateAndPopulate keeps the value of the last populate call.
    m_populatingMenuBar = isMenuBar(widget);
    return iterateAndPopulate(widget, name);
}

// Looks only at definitions entered by name, which iterateAndPopulate pushes and pops. With A and
// then B in progress, reaching A again reports "A > B > A". Callers that create a menu for a name
// ask first, so that no menu is made for a skipped element.
bool GUIBuilder::reentered(const QString &name) const
{
    if (!m_populating.contains(name))
        return false;
    warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): definition %1 refers to itself (%2 > %1); element skipped.")
             .arg(name, m_populating.join(QStringLiteral(" > "))));
    return true;
}

namespace {

void fitIconSize(QToolBar *bar)
{
    // One icon size per tool bar, that of its smallest pictures: a command whose icon also has
    // large pictures (the debug commands) would otherwise draw larger than its neighbours at the
    // style's tool-bar size, which the small pictures do not grow to.
    QSize size;
    for (const QAction *action : bar->actions()) {
        const QList<QSize> sizes = action->icon().availableSizes();
        // An action without an icon, a separator for instance, offers no sizes and must not
        // influence the result.
        if (sizes.isEmpty())
            continue;
        const QSize smallest = *std::min_element(sizes.cbegin(), sizes.cend(), [](const QSize &a, const QSize &b) {
            return a.width() * a.height() < b.width() * b.height();
        });
        // Sizes compare by area. With one icon at 16x16 and 32x32 and another at 24x24 only, the
        // first contributes 16x16, the second 24x24, and the bar gets 16x16.
        if (!size.isValid() || smallest.width() * smallest.height() < size.width() * size.height())
            size = smallest;
    }
    // With no picture on the bar the size was never set, and the style's own size stays in force.
    if (size.isValid())
        bar->setIconSize(size);
}

} // namespace

bool GUIBuilder::iterateAndPopulate(QWidget *widget, const QString &name)
{
    // Leaves before anything is touched: without this test a definition that contains itself would
    // recurse without end.
    if (reentered(name))
        return false;
    const QDomElement definition = findElement(document(), name);
    auto *toolBar = qobject_cast<OmbrelToolBar *>(widget);
    if (!definition.isNull()) {
        // The caption is set before the children are walked, so populateMenu finds it on the menu
        // when its own element gives none.
        if (definition.hasAttribute(QStringLiteral("caption")))
            setCaption(widget, definition.attribute(QStringLiteral("caption")));
        if (toolBar && definition.hasAttribute(QStringLiteral("perspectives")))
            toolBar->setPerspectiveVisibility(definition.attribute(QStringLiteral("perspectives")));
        // The name stays on the chain exactly as long as its children are being walked; the push
        // and the pop must remain paired, or later uses of the definition would be refused as
        // re-entry.
        m_populating.append(name);
        iterateAndPopulate(widget, definition.firstChild());
        m_populating.removeLast();
        // Has to follow the walk, since the size is worked out from the actions now on the bar.
        if (auto *bar = qobject_cast<QToolBar *>(widget))
            fitIconSize(bar);
    }
    // Runs even when no definition has the name, so a tool bar without one is decorated all the
    // same.
    if (toolBar)
        toolBar->decorateToolBar();
    return !definition.isNull();
}

// Each element acts on the widget it is given; containers made on the way become the widget of the
// nested call. Nodes that are not elements, such as comments and white space, are passed over. A
// tag that does not suit the widget affects that element alone and the walk goes on with its
// sibling.
void GUIBuilder::iterateAndPopulate(QWidget *widget, const QDomNode &first)
{
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QDomElement e = node.toElement();
        const QString tag = e.tagName();
        if (tag == u"menu") {
            populateMenu(widget, e);
        } else if (tag == u"item") {
            populateItem(widget, e);
        } else if (tag == u"dropdown") {
            populateDropdown(widget, e);
        } else if (tag == u"option") {
            auto *menu = new OmbrelPopupMenu(widget);
            // Parented to the populated widget, which holds it for as long as it is shown.
            auto *option = new DropdownAction(widget, menu, "", false, true, 1);
            option->setActionText(QStringLiteral("Options"));
            option->setIconSet(QIcon(*getOptionDropdownPixmap()));
            option->addTo(widget);
            iterateAndPopulate(menu, e.firstChild());
        } else if (tag == u"property") {
            // An unknown key is skipped without a warning. The null title makes a Boolean setting
            // a check item, not a group of choices.
            if (PropertyValue *value = EnvironmentSettings::findProperty(e.attribute(QStringLiteral("key"))))
                addPropertyToWidget(widget, value, QString());
        } else if (tag == u"separator") {
            // On a ribbon panel a separator means a new strip. OmbrelPopupMenu must be tested
            // before QMenu, its base class, or its own addSeparator would not be the one called.
            if (auto *panel = qobject_cast<FluentPanel *>(widget))
                panel->startStrip();
            else if (auto *ombrelMenu = qobject_cast<OmbrelPopupMenu *>(widget))
                ombrelMenu->addSeparator();
            else if (auto *menu = qobject_cast<QMenu *>(widget))
                menu->addSeparator();
            else if (auto *bar = qobject_cast<QToolBar *>(widget))
                bar->addSeparator();
            else if (auto *strip = qobject_cast<WidgetStrip *>(widget))
                strip->addSeparator();
            else
                warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): bad widget for separator"));
        } else if (tag == u"stretch") {
            if (auto *strip = qobject_cast<WidgetStrip *>(widget))
                strip->addStretch(100);
            else
                warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): bad widget for stretch"));
        } else if (tag == u"space") {
            bool ok = false;
            const int width = e.attribute(QStringLiteral("width")).toInt(&ok);
            // Widths from 1 to 100 are accepted. "0", "101" or "wide" add no gap and raise no
            // warning, whereas an unsuitable widget does.
            const bool fits = ok && width >= 1 && width <= 100;
            if (auto *strip = qobject_cast<WidgetStrip *>(widget)) {
                if (fits)
                    strip->addSpacing(width);
            } else if (isMenuBar(widget)) {
                if (fits) {
                    auto *gap = new QLabel(widget);
                    gap->setIndent(0);
                    gap->setMargin(0);
                    gap->setFixedWidth(width);
                    insertWidgetItem(widget, gap);
                    gap->show();
                }
            } else {
                warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): bad widget for space"));
            }
        } else if (tag == u"split") {
            if (auto *strip = qobject_cast<WidgetStrip *>(widget))
                strip->newStrip();
        } else if (tag == u"strip") {
            if (isPopupMenu(widget)) {
                auto *strip = new WidgetStrip(widget);
                insertWidgetItem(widget, strip);
                // The children are populated into the strip and not the menu, so their items take
                // the WidgetStrip branch of populateItem.
                iterateAndPopulate(strip, e.firstChild());
            }
        } else if (tag == u"stack" || tag == u"group") {
            if (auto *panel = qobject_cast<FluentPanel *>(widget)) {
                if (tag == u"stack")
                    panel->startTopAlignedStack();
                else
                    panel->startStrip();
                // The panel itself stays the target: the call above only opened a new stack or
                // strip in it for the children to land in.
                iterateAndPopulate(panel, e.firstChild());
            }
        } else if (tag == u"title") {
            if (auto *menu = qobject_cast<OmbrelPopupMenu *>(widget)) {
                auto *title = new MenuTitle(e.attribute(QStringLiteral("text")), menu);
                title->setBackgroundRole(QPalette::Base);
                title->setAutoFillBackground(true);
                insertWidgetItem(menu, title);
            }
        } else if (tag == u"placeholder") {
            if (auto *menu = qobject_cast<OmbrelPopupMenu *>(widget))
                menu->insertItem(e.attribute(QStringLiteral("caption")));
        } else if (tag == u"template") {
            populateTemplate(widget, e);
        } else if (tag == u"panel") {
            // Panels go to the global ribbon whatever widget is being populated; while there is no
            // ribbon, the element and all its children are skipped.
            if (ribbon) {
                auto *panel = new FluentPanel(e.attribute(QStringLiteral("caption")), ribbon);
                ribbon->addPanel(panel);
                iterateAndPopulate(panel, e.firstChild());
            }
        } else {
            warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): bad tag name <%1>").arg(tag));
        }
    }
}

// The menu comes from one of three places: the element's own children when it has no name, the
// definition of that name when no object is registered under it, or a registered menu, to which
// the element's children are added. Only a menu made here may be deleted or have its caption
// changed, which is what own records.
void GUIBuilder::populateMenu(QWidget *widget, const QDomElement &e)
{
    QMenu *menu = nullptr;
    bool own = false;
    if (!e.hasAttribute(kName)) {
        menu = new OmbrelPopupMenu(widget);
        own = true;
        iterateAndPopulate(menu, e.firstChild());
    } else {
        const QString name = e.attribute(kName);
        QObject *object = findObject(name);
        if (!object) {
            if (reentered(name))
                return;
            menu = new OmbrelPopupMenu(widget, name.toUtf8().constData());
            own = true;
            iterateAndPopulate(menu, name);
        } else if (auto *registered = qobject_cast<QMenu *>(object)) {
            menu = registered;
            iterateAndPopulate(menu, e.firstChild());
        } else {
            warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): %1 used in <menu>, but isn't a menu.").arg(name));
            return;
        }
    }
    // A menu made here that ended up without items, for example because its definition is missing,
    // is dropped before anything refers to it. A registered menu is kept even when empty, since it
    // may be filled later.
    if (own && menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    // The element's caption wins over that of the definition, so one definition can appear under
    // different captions.
    const QString text = e.hasAttribute(QStringLiteral("caption")) ? e.attribute(QStringLiteral("caption")) : caption(menu);
    if (own)
        setCaption(menu, text);
    if (text.isEmpty()) {
        warn(QStringLiteral("Empty menu caption"));
        return;
    }
    // An item of its own carries the text, so that the menu's title stays its caption.
    if (isPopupMenu(widget) || isMenuBar(widget)) {
        // On a menu bar the text is padded, so "File" becomes " File "; the menu's window title
        // stays "File", which is what menuPath reads.
        auto *item = new QAction(isMenuBar(widget) ? QLatin1Char(' ') + text + QLatin1Char(' ') : text, widget);
        item->setMenu(menu);
        widget->addAction(item);
    } else {
        warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): adding a menu to a widget which isn't a popup menu nor menu bar "));
    }
}

// Places a registered object by kind: an OmbrelAction adds itself, a plain QAction is added to the
// widget, and a widget is wrapped or inserted as the container requires. A name listing several
// actions, such as "build,*run", first becomes one MultiAction, here with run as its default.
void GUIBuilder::populateItem(QWidget *widget, const QDomElement &e)
{
    if (!e.hasAttribute(kName))
        warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): object without attribute name."));
    const QString name = e.attribute(kName);
    const QStringList parts = name.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QObject *object = nullptr;
    if (parts.size() < 2) {
        object = findObject(name);
    } else {
        QObject *parent = toolkit::mainWindow();
        // The main window is the preferred parent, so the combined action can outlive the widget
        // populated here.
        auto *multi = new MultiAction(parent ? parent : widget);
        for (const QString &written : parts) {
            const bool isDefault = written.startsWith(QLatin1Char('*'));
            auto *action = qobject_cast<OmbrelAction *>(findObject(isDefault ? written.mid(1) : written));
            if (action)
                multi->addAction(action);
            else
                warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): ombrel action %1 isn't in the dictionary.").arg(written));
            if (isDefault)
                multi->setDefaultAction(action);
        }
        object = multi;
    }
    if (!object) {
        warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): object %1 isn't in the dictionary.").arg(name));
        return;
    }
    if (auto *action = qobject_cast<QAction *>(object)) {
        auto *ombrel = qobject_cast<OmbrelAction *>(action);
        if (ombrel && e.attribute(QStringLiteral("label")).toLower() == u"yes") {
            QToolButton *made = ombrel->addWithLabelTo(widget, e.attribute(QStringLiteral("big")).toLower() == u"yes");
            auto *button = qobject_cast<OmbrelToolButton *>(made);
            if (button && e.hasChildNodes()) {
                // Child elements of a labelled item fill the drop-down menu of its button. A menu
                // the button already has is extended; otherwise one is made and the button is
                // split, so that its main part still triggers the action.
                QMenu *menu = button->menu();
                if (!menu) {
                    menu = new OmbrelPopupMenu(button);
                    button->setMenu(menu);
                    button->setPopupMode(QToolButton::MenuButtonPopup);
                }
                iterateAndPopulate(menu, e.firstChild());
                if (auto *ombrelMenu = qobject_cast<OmbrelPopupMenu *>(menu))
                    ombrelMenu->setShowAccelerators(false);
            }
        } else if (ombrel) {
            ombrel->addTo(widget);
        } else {
            widget->addAction(action);
        }
        // Only places inside a menu bar's tree are recorded, so adding the same action to a tool
        // bar or a context menu does not change its menuPath. An action that occurs twice in the
        // menu bar keeps the later place.
        if (m_populatingMenuBar && (isPopupMenu(widget) || isMenuBar(widget))) {
            // One connection per action is enough. It removes the entry with the action, because a
            // new object could otherwise get the same address and inherit the old path.
            if (!m_containers.contains(action))
                connect(action, &QObject::destroyed, this, [this](QObject *gone) { m_containers.remove(gone); });
            m_containers.insert(action, widget);
        }
        return;
    }
    auto *child = qobject_cast<QWidget *>(object);
    if (!child)
        return;
    if (isPopupMenu(widget)) {
        insertWidgetItem(widget, child);
    } else if (isMenuBar(widget)) {
        insertWidgetItem(widget, child);
        child->show();
    } else if (auto *bar = qobject_cast<QToolBar *>(widget)) {
        const QString stretchable = e.attribute(QStringLiteral("stretchable"));
        // Only the horizontal policy changes; the widget keeps its vertical one.
        if (stretchable == u"true" || stretchable == u"yes")
            child->setSizePolicy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
        bar->addWidget(child);
        child->show();
    } else if (auto *strip = qobject_cast<WidgetStrip *>(widget)) {
        bool ok = false;
        const uint stretch = e.attribute(QStringLiteral("stretch")).toUInt(&ok);
        child->setParent(strip);
        // Changing a widget's parent hides it, so it has to be shown again.
        child->show();
        // A missing or non-numeric stretch counts as 0.
        strip->addWidget(child, ok ? int(stretch) : 0, 0);
    } else {
        warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): adding a widget to an object which isn't a popup menu, menu bar, nor toolbar."));
    }
}

// Everything that can be refused is checked before the menu is created, so a bad element leaves
// nothing behind. A registered menu is shared as it is; otherwise a new one is filled from the
// definition of that name.
void GUIBuilder::populateDropdown(QWidget *widget, const QDomElement &e)
{
    if (!e.hasAttribute(QStringLiteral("action"))) {
        warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): dropdown without action name."));
        return;
    }
    if (!e.hasAttribute(QStringLiteral("menu"))) {
        warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): dropdown without menu name."));
        return;
    }
    auto *bar = qobject_cast<QToolBar *>(widget);
    if (!bar) {
        warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): dropdown not on toolbar."));
        return;
    }
    const QString actionName = e.attribute(QStringLiteral("action"));
    if (!qobject_cast<QAction *>(findObject(actionName))) {
        warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): dropdown action %1 isn't an action or doesn't exist.")
                 .arg(actionName));
        return;
    }
    const QString menuName = e.attribute(QStringLiteral("menu"));
    QMenu *menu = nullptr;
    if (QObject *registered = findObject(menuName)) {
        menu = qobject_cast<QMenu *>(registered);
        if (!menu) {
            warn(QStringLiteral("GUIBuilder::iterateAndPopulate(): dropdown menu %1 isn't a menu.").arg(menuName));
            return;
        }
    } else {
        if (reentered(menuName))
            return;
        menu = new OmbrelPopupMenu(bar);
        iterateAndPopulate(menu, menuName);
    }
    auto *dropdown = new DropdownAction(e.attribute(QStringLiteral("text")), QIcon(), e.attribute(QStringLiteral("menutext")),
                                        QKeySequence(), bar, menu, e.attribute(kName).toUtf8().constData(), false, 0);
    if (e.hasAttribute(QStringLiteral("statustip")))
        dropdown->setStatusTip(e.attribute(QStringLiteral("statustip")));
    if (e.hasAttribute(QStringLiteral("whatsthis")))
        dropdown->setWhatsThis(e.attribute(QStringLiteral("whatsthis")));
    dropdown->addTo(bar);
}

// Makes one menu item and one stored template from the element. The expansion writes line breaks
// as a backslash followed by n; they become real ones in the stored text and spaces in a derived
// name.
void GUIBuilder::populateTemplate(QWidget *widget, const QDomElement &e)
{
    auto *menu = qobject_cast<OmbrelPopupMenu *>(widget);
    if (!menu)
        return;
    QString name = e.attribute(kName);
    QString key, expansion;
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == u"key")
            key = elementText(child).simplified();
        else if (child.tagName() == u"expansion")
            expansion = elementText(child);
    }
    // Without a name the expansion serves as one: "for (|) {\n}" turns into "for (…) { }", with
    // the bar replaced by an ellipsis and runs of spaces reduced to one.
    if (name.isEmpty()) {
        name = expansion;
        name.replace(QStringLiteral("\\n"), QStringLiteral(" "));
        name.replace(QLatin1Char('|'), QChar(0x2026));
        name = name.simplified();
    }
    QString text = name;
    // A single ampersand would mark a mnemonic and vanish from the item, so it is doubled; the
    // stored name keeps the single one.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (!key.isEmpty())
        text += QLatin1Char('\t') + key + QChar(0x21E5);
    QAction *item = menu->insertItem(text);
    QString lines = expansion;
    lines.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    const CodeEditTemplate entry{key, name, lines};
    m_codeTemplates.append(entry);
    if (item) {
        m_codeTemplateItems.append(item);
        // The lambda holds its own copy of the entry, so it does not depend on the position or
        // lifetime of the one in the list.
        connect(item, &QAction::triggered, this, [this, entry] { emit codeTemplateChosen(entry); });
    }
}

// A Boolean without a title becomes one check item tied to the value by its index in
// m_propertyItems. A Boolean with a title, or an enumeration, shows the shared action group of the
// value. Other types add nothing.
void GUIBuilder::addPropertyToWidget(QWidget *widget, PropertyValue *value, const QString &title)
{
    if (!value || !value->propertyClass())
        return;
    const PropertyClass::Type type = value->propertyClass()->type();
    if (type == PropertyClass::Boolean && title.isEmpty()) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (!menu)
            return;
        const QString text = value->propertyClass()->shortDescription();
        auto *ombrelMenu = qobject_cast<OmbrelPopupMenu *>(menu);
        QAction *item = ombrelMenu ? ombrelMenu->insertItem(text) : menu->addAction(text);
        // The index is captured by the click handler below, so entries of m_propertyItems must
        // never be removed or reordered, even after their menu is gone.
        const int id = int(m_propertyItems.size());
        m_propertyItems.append(PropertyItem{item, value, menu});
        // A menu with several check items would otherwise be connected once for each; the unique
        // connection needs a member function and would not work with a lambda.
        connect(menu, &QObject::destroyed, this, &GUIBuilder::menuDestroyed, Qt::UniqueConnection);
        item->setCheckable(true);
        item->setChecked(value->toBool());
        // triggered comes from a user's choice and not from setChecked, so updating the check mark
        // in environmentSettingChanged cannot switch the setting back.
        connect(item, &QAction::triggered, this, [this, id] { booleanPropertyToggled(id); });
        return;
    }
    if (type == PropertyClass::Boolean || type == PropertyClass::Enumeration) {
        QActionGroup *group = propertyActionGroup(*value);
        // Tested before the title is added, so that no heading is left standing without choices.
        if (!group)
            return;
        addMenuTitle(widget, title);
        widget->addActions(group->actions());
    }
}

void GUIBuilder::addMenuTitle(QWidget *widget, const QString &text)
{
    if (text.isEmpty() || !isPopupMenu(widget))
        return;
    auto *title = new MenuTitle(widget);
    title->setText(text);
    title->setBackgroundRole(QPalette::Base);
    title->setAutoFillBackground(true);
    insertWidgetItem(widget, title);
}

void GUIBuilder::booleanPropertyToggled(int id)
{
    if (id < 0 || id >= m_propertyItems.size())
        return;
    PropertyValue *value = m_propertyItems[id].value;
    // Flips the stored value and does not read the item's check mark, so the setting decides even
    // if the two had drifted apart.
    value->setValue(!value->toBool());
}

void GUIBuilder::environmentSettingChanged(const QString &key)
{
    for (const PropertyItem &entry : std::as_const(m_propertyItems)) {
        // Entries whose menu or item has been destroyed are still in the list and must be ruled
        // out before use. The loop does not stop at a match, because one setting may have items in
        // several menus.
        if (!entry.menu || !entry.item || entry.value->propertyClass()->saveName() != key)
            continue;
        entry.item->setChecked(entry.value->toBool());
    }
}

void GUIBuilder::menuDestroyed(QObject *menu)
{
    // Entries are only cleared, not erased, because their indexes serve as identifiers.
    for (PropertyItem &entry : m_propertyItems)
        if (entry.menu == menu || entry.menu.isNull())
            entry.menu = nullptr;
}

// Looks up the recorded container and puts its name in front. An action "&Open..." in the menu
// "&File" gives "File > Open". A menu bar has no name here, so an action directly on it yields
// just its own text, and so does an object that was never recorded.
QString GUIBuilder::menuPath(QObject *object) const
{
    QString path;
    const auto container = m_containers.constFind(object);
    if (container != m_containers.constEnd() && *container)
        path = menuPath(container->data());
    if (!path.isEmpty())
        path += QStringLiteral(" > ");
    QString name;
    if (auto *menu = qobject_cast<QMenu *>(object))
        name = caption(menu);
    else if (auto *action = qobject_cast<QAction *>(object))
        name = action->text();
    name.remove(QLatin1Char('&'));
    name.remove(QStringLiteral("..."));
    return path + name;
}

void GUIBuilder::populateTools()
{
    const QDomNodeList tools = document().elementsByTagName(QStringLiteral("tools"));
    for (int i = 0; i < tools.size(); ++i)
        makeTools(tools.item(i).toElement(), userToolActions);
}

// Copies the texts of each item into the catalogue and then builds the declaration from there. An
// item "lint" with a child "commands" yields the key "lint.commands", and a child "x" of that
// yields "lint.commands.x"; deeper levels are not read. Items without a name are skipped.
void GUIBuilder::makeTools(const QDomElement &tools, QList<Tool *> &made)
{
    for (QDomElement item = tools.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        const QString name = item.attribute(kName);
        if (name.isEmpty())
            continue;
        for (QDomElement child = item.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString key = name + QLatin1Char('.') + child.tagName();
            // Must come before the declaration is filled, since message() reads these very
            // entries.
            m_messages.insert(key, elementText(child));
            for (QDomElement grand = child.firstChildElement(); !grand.isNull(); grand = grand.nextSiblingElement())
                m_messages.insert(key + QLatin1Char('.') + grand.tagName(), elementText(grand));
        }
        ExternalToolDeclaration declaration;
        declaration.message = stripEndSpaces(message(name + QStringLiteral(".message")));
        declaration.commands = stripEndSpaces(message(name + QStringLiteral(".commands")));
        declaration.match = stripEndSpaces(message(name + QStringLiteral(".match")));
        const QString wait = item.attribute(QStringLiteral("wait")).toLower();
        // Waiting is the default: a missing or empty attribute and "yes" in any case turn it on,
        // while any other value, "true" included, turns it off.
        declaration.wait = wait.isEmpty() || wait == u"yes";
        declaration.parent = toolkit::mainWindow();
        declaration.name = name;
        // Without a maker the texts above are still in the catalogue; only the tool is not made.
        if (!externalToolMaker)
            continue;
        if (Tool *tool = externalToolMaker(declaration))
            made.append(tool);
    }
}

QString GUIBuilder::populateUserTools(const QString &path)
{
    // The tools made from the file before are replaced by those it declares now.
    for (Tool *tool : std::as_const(m_fileTools)) {
        // The pointer leaves the shared list before the tool is deleted, so addToolsTo never meets
        // a dangling one.
        userToolActions.removeAll(tool);
        delete tool;
    }
    m_fileTools.clear();
    // A missing file is a normal state and not an error; the earlier tools are gone by now, which
    // leaves the user with none.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    QDomDocument tools;
    QString error;
    if (!XmlDom::readFile(path, tools, &error))
        return error;
    const QDomNodeList lists = tools.elementsByTagName(QStringLiteral("tools"));
    // Collected apart from userToolActions so that m_fileTools names exactly the tools the next
    // call has to delete.
    for (int i = 0; i < lists.size(); ++i)
        makeTools(lists.item(i).toElement(), m_fileTools);
    userToolActions.append(m_fileTools);
    return QString();
}

// Each tool is bound to its argument before it is added to the menu. The tools are shared by all
// such menus, so the binding of the latest call is the one that holds.
void GUIBuilder::addToolsTo(QMenu *menu, const std::function<void(Tool *)> &bind)
{
    for (Tool *tool : std::as_const(internalToolActions)) {
        bind(tool);
        tool->addTo(menu);
    }
    // Counts whatever the menu held before the call as well as the built-in tools, so the
    // separator can appear even when there are none of the latter.
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    for (Tool *tool : std::as_const(userToolActions)) {
        bind(tool);
        tool->addTo(menu);
    }
}

void GUIBuilder::populateOpenWith(QMenu *menu, const Bookmark &bookmark)
{
    // Capturing by reference is enough, as bind is called only while addToolsTo runs and is not
    // kept.
    addToolsTo(menu, [&](Tool *tool) { tool->setToolArgument(bookmark); });
}

void GUIBuilder::populateOpenWith(QMenu *menu, ProjectElement *element, const QString &configuration)
{
    addToolsTo(menu, [&](Tool *tool) { tool->setToolArgument(element, configuration); });
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("externalToolMaker", "window providers", "external tools of the Tools menu are not made",
           [] { return bool(externalToolMaker); });
