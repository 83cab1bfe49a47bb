// Commands that run on a file, a project element or a bookmark, shown in Open With menus. The
// command table (above the widget kit) makes the built-in tools and the external ones declared
// in the GUI definition; the kit only binds them and places them in menus.
#pragma once

#include "ui/toolkit/actions/OmbrelAction.h"

#include <QList>
#include <QPixmap>

#include <functional>

class Bookmark;
class ProjectElement;

class Tool : public OmbrelAction
{
    Q_OBJECT

public:
    using OmbrelAction::OmbrelAction;

    // Bind the tool to what it will run on (the text is a build configuration name) until
    // the next call.
    virtual void setToolArgument(const Bookmark &bookmark) = 0;
    virtual void setToolArgument(ProjectElement *element, const QString &configuration) = 0;
};

// A tool declared in the GUI definition, as GUIBuilder::populateTools reads it.
struct ExternalToolDeclaration
{
    QPixmap pixmap;
    QString message;  // heading of the tool's run in the output log
    QString commands; // the command lines it runs
    QString match;    // wildcard of the file names it applies to
    bool wait = true; // whether it waits for its command to finish
    QObject *parent = nullptr;
    QString name;     // object name, and the catalogue stem of its texts
};

// Makes the external tool of a declaration (an ExternalTool of the command table); installed
// by the command table. While none is installed declared tools are read but not made.
using ExternalToolMaker = std::function<Tool *(const ExternalToolDeclaration &)>;
extern ExternalToolMaker externalToolMaker;

// The built-in tools, filled by the tool code, and the declared ones, in order.
extern QList<Tool *> internalToolActions;
extern QList<Tool *> userToolActions;

// The text without leading and trailing blanks and line feeds (tabs and carriage returns stay).
QString stripEndSpaces(const QString &text);
