// What the script system needs of the main window: the parent of its message boxes and the
// host objects of a run. The main window installs scriptSystemHost; with none, boxes have no
// parent and runs get the standard objects.
#pragma once

#include <memory>
#include <vector>

class ESClass;
class ESContext;
class QWidget;

// Host classes made for one run; they must outlive the run's context.
using ScriptHostClasses = std::vector<std::unique_ptr<ESClass>>;

class ScriptSystemHost
{
public:
    virtual ~ScriptSystemHost() = default;
    virtual QWidget *messageParent() = 0;
    // Installs the host objects into a fresh context, keeping the classes it makes in classes.
    virtual void installScriptObjects(ESContext *context, ScriptHostClasses &classes) = 0;
};

extern ScriptSystemHost *scriptSystemHost;

// The IDE's host objects in their order: "Ombrel", "Script"/"WScript" (no arguments), "Debug"
// and "DWSys".
void installStandardScriptObjects(ESContext *context, ScriptHostClasses &classes);

// The objects every script context of the IDE gets: the installed host's, or the standard
// ones without a host. The script runs, the consoles and the threads script all use it.
void installHostScriptObjects(ESContext *context, ScriptHostClasses &classes);
