// The GUI definition file and its message catalogue, colour scheme, named definitions and code
// templates, and the registry of named objects that the definition refers to.
#pragma once

#include "foundation/XmlPP.h"
#include "properties/StringProvider.h"
#include "ui/toolkit/guibuilder/CodeEditTemplate.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QAction>
#include <QColor>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class Bookmark;
class ProjectElement;
class Tool;
class PropertyValue;
class QMenu;

class GUIBuilder : public QObject
{
    Q_OBJECT

public:
    // Sets stringProvider to the provider over guiBuilder's catalogue (one for the run).
    GUIBuilder();
    ~GUIBuilder() override;

    // Loads the definition through the XML preprocessor (no extra macros) and reads the
    // "Office 2007" colour schemes, the first message scheme and then the first key scheme.
    // False when the preprocessor cannot load the file; errorText() then says why and nothing
    // is read. The flag has no effect.
    bool load(const QString &path, bool flag = true);
    // "'<file>': <what went wrong> at line L, column C" for the last failed load.
    QString errorText() const { return m_errorText; }

    // The start-up's load of <root>/bin/ombrel.xml: on failure the error goes to report (a
    // message box when none is given) and the result is the exit status the program must end
    // with (1); 0 when the definition loaded.
    int loadAtStartup(const QString &rootDirectory,
                      const std::function<void(const QString &)> &report = {});

    // The catalogue text: null for a missing key or an entry that begins with a child element,
    // empty (not null) for an entry that is present but empty, so that an empty "key" entry can
    // remove an accelerator.
    QString message(const QString &key) const;
    bool hasMessage(const QString &key) const { return m_messages.contains(key); }
    int messageCount() const { return int(m_messages.size()); }

    // The scheme's colour of that name, else what QColor makes of the text (maybe invalid).
    QColor lookupColor(const QString &name) const;
    // Parses "key=value/key=value...": a/t/b/l/r keys set edge colours, numeric keys add
    // stops with valid colours; results are kept per text.
    OmbrelLinearGradient lookupGradient(const QString &text);
    QDomElement widgetColorElement(const QString &name) const;
    QDomElement classColorElement(const QString &name) const;

    // The first definition (an element whose tag begins with "define") of that name, depth
    // first in document order from the node and its following siblings; null when none. From
    // the document node the answer comes from an index made at load.
    QDomElement findElement(const QDomNode &start, const QString &name) const;
    // Non-empty name attributes of every element with the tag, in document order.
    QStringList iterateAndCollect(const QString &tagName) const;
    QStringList toolBars() const { return iterateAndCollect(QStringLiteral("definetoolbar")); }
    const QDomDocument &document() const { return m_preprocessor.document; }

    // Registers under the name; the registration lasts while the object lives.
    static void registerObject(QObject *object, const QString &name);
    // Registers under the object name cut before its first colon.
    static void registerObject(QObject *object);
    // The live object registered last under the name, or null.
    static QObject *findObject(const QString &name);
    // The name before the first colon: the catalogue and registry name of a qualified object.
    static QString baseName(const QString &objectName);

    const QList<CodeEditTemplate> &codeTemplates() const { return m_codeTemplates; }
    void addCodeTemplate(const CodeEditTemplate &entry) { m_codeTemplates.append(entry); }
    // The menu items of the templates (Edit > Templates), in the order they were made; those of
    // menus since destroyed are null. Choosing one emits codeTemplateChosen.
    const QList<QPointer<QAction>> &codeTemplateItems() const { return m_codeTemplateItems; }

    // Population of menu bars, popup menus, tool bars, widget strips and ribbon panels from
    // the named definitions. Structural problems go to qWarning and skip the element only.
    // False when there is no definition of the name.
    bool populate(QWidget *widget, const QString &name);
    bool iterateAndPopulate(QWidget *widget, const QString &name);
    // The node and its following siblings.
    void iterateAndPopulate(QWidget *widget, const QDomNode &node);
    // A check item (Boolean, no title, popup menus only) or the setting's group of choices
    // after an optional title.
    void addPropertyToWidget(QWidget *widget, PropertyValue *value, const QString &title);
    // A MenuTitle at the end of a popup menu; nothing for an empty text or another widget.
    void addMenuTitle(QWidget *widget, const QString &text);
    // "<menu caption> > <menu text>" of an action placed while a menu bar was populated,
    // without "&" and "...".
    QString menuPath(QObject *object) const;
    // The definitions being populated now, outermost first.
    QStringList populationChain() const { return m_populating; }

    // Makes the tools declared in the "tools" elements (see Tool.h) and writes their
    // catalogue entries. Once, before the menu bar is populated.
    void populateTools();
    // Makes the tools the user's tools file declares ("tools" elements with "item" children,
    // as in the definition), after the definition's own, replacing those an earlier call made
    // from it. No file: no tools of the user's. A file that cannot be read or is not
    // well-formed makes none and gives the reason ("<file>:<line>:<column>: <what>"); empty
    // when all is well.
    QString populateUserTools(const QString &path);
    // The tools the last populateUserTools made, in the file's order.
    const QList<Tool *> &userFileTools() const { return m_fileTools; }
    // The built-in tools, a separator when the menu is not empty, then the declared tools,
    // each bound to the argument.
    void populateOpenWith(QMenu *menu, const Bookmark &bookmark);
    void populateOpenWith(QMenu *menu, ProjectElement *element, const QString &configuration);

signals:
    // A template's menu item was chosen: the template to insert at the caret of the editor the
    // user works in.
    void codeTemplateChosen(const CodeEditTemplate &entry);

public slots:
    void booleanPropertyToggled(int id);
    void environmentSettingChanged(const QString &key);
    void menuDestroyed(QObject *menu);

private:
    void readScheme(const QDomElement &scheme);
    void indexDefinitions();
    void populateMenu(QWidget *widget, const QDomElement &element);
    void populateItem(QWidget *widget, const QDomElement &element);
    void populateDropdown(QWidget *widget, const QDomElement &element);
    void populateTemplate(QWidget *widget, const QDomElement &element);
    // Reports a definition that is reached again while it is being populated.
    bool reentered(const QString &name) const;
    void addToolsTo(QMenu *menu, const std::function<void(class Tool *)> &bind);
    void makeTools(const QDomElement &tools, QList<Tool *> &made);

    struct PropertyItem
    {
        QPointer<QAction> item;
        PropertyValue *value = nullptr;
        QPointer<QObject> menu;
    };
    QList<PropertyItem> m_propertyItems; // identifier = index
    QHash<QString, QDomElement> m_definitions; // first definition of each name
    QStringList m_populating;
    bool m_populatingMenuBar = false;
    QHash<QObject *, QPointer<QObject>> m_containers;

    XmlPP m_preprocessor;
    QList<QDomElement> m_classElements;
    QList<QDomElement> m_widgetElements;
    QMap<QString, QColor> m_colors;
    QMap<QString, OmbrelLinearGradient> m_gradients;
    QHash<QString, QString> m_messages;
    QList<CodeEditTemplate> m_codeTemplates;
    QList<QPointer<QAction>> m_codeTemplateItems;
    QList<Tool *> m_fileTools;
    QString m_errorText;
};

// The one GUI definition of the run; null until the start-up creates it.
extern GUIBuilder *guiBuilder;

// The string provider over guiBuilder's catalogue (null texts while there is none).
class GUIStringProvider : public StringProvider
{
public:
    QString message(const QString &key) const override;
};
