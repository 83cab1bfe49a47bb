// Target scripts and the extra menu entries: the project's target script file followed by the
// event's one-line snippet (a project property), run through the host's script engine.
#include "target/TargetInterface.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/CachedFile.h"
#include "foundation/HException.h"
#include "project/ProjectElement.h"

#include <memory>

namespace {

// One cache for all targets, made on first use and kept to the end of the program.
CachedTextFile &scriptCache()
{
    static CachedTextFile cache;
    return cache;
}

QString joined(const QString &script, const QString &snippet)
{
    return script + QLatin1Char('\n') + snippet;
}

} // namespace

const PropertyClass *TargetInterface::scriptProperty(const char *saveName)
{
    return BuildSystem::findPropertyClass(QLatin1String(saveName));
}

QString TargetInterface::targetScript()
{
    if (!projectElement || configuration.isEmpty() || !buildSystem)
        return QString();
    ProjectElement *file = buildSystem->findFileOfType(projectElement, configuration,
                                                               QStringLiteral("Target Script"));
    if (!file)
        file = buildSystem->findFileOfType(projectElement, configuration, QStringLiteral("Reset Script"));
    if (!file)
        return QString();
    file->checkDoFileStuff();
    const Path path(file->path().osPathQString());
    hostCallbacks->message(QStringLiteral("Loading target script file ") + path.fileName());
    return scriptCache().read(path, QString());
}

bool TargetInterface::runTargetScript(const PropertyClass *property, const char *startMessage,
                                      const char *groupTitle)
{
    const QString value = propertyValue(property, false);
    if (value.isEmpty())
        return true;
    const QString script = targetScript();
    if (groupTitle)
        return runGroupedScript(QString::fromUtf8(groupTitle), QString::fromUtf8(startMessage) + value,
                                joined(script, value));
    if (startMessage)
        hostCallbacks->message(QString::fromUtf8(startMessage) + value);
    return hostCallbacks->executeJavaScript(joined(script, value));
}

bool TargetInterface::runGroupedScript(const QString &title, const QString &startMessage, const QString &source)
{
    hostCallbacks->beginGroup(title, TargetInterfaceHelperFunctions::Timed);
    hostCallbacks->message(startMessage);
    // The group is closed whatever the script does, so the log stays balanced for whatever the
    // host shows next; a script that fails closes it as failed, with its message, and the
    // failure goes on to the operation.
    bool ran = false;
    try {
        ran = hostCallbacks->executeJavaScript(source);
    } catch (const HException &e) {
        hostCallbacks->failGroup(e.message());
        throw;
    } catch (...) {
        hostCallbacks->failGroup(QStringLiteral("The script failed"));
        throw;
    }
    if (ran)
        hostCallbacks->endGroup(QString());
    else
        hostCallbacks->failGroup(QStringLiteral("The script failed"));
    return ran;
}

bool TargetInterface::executeResetScript(bool forDownload)
{
    return runTargetScript(scriptProperty("target_reset_script"), "Executing reset script ",
                           forDownload ? "Preparing target for download" : "Preparing target for user application");
}

bool TargetInterface::executeDebugInterfaceResetScript()
{
    return runTargetScript(scriptProperty("target_debug_interface_reset_script"),
                           "Executing debug interface reset script ", nullptr);
}

bool TargetInterface::executeAttachScript()
{
    return runTargetScript(scriptProperty("target_attach_script"), "Executing attach script ", nullptr);
}

bool TargetInterface::executeRunScript()
{
    return runTargetScript(scriptProperty("target_go_script"), "Executing run script ", nullptr);
}

bool TargetInterface::executeStopScript()
{
    return runTargetScript(scriptProperty("target_stop_script"), "Executing stop script ", nullptr);
}

bool TargetInterface::executeDebugBeginScript()
{
    return runTargetScript(scriptProperty("target_debug_begin_script"), "Executing debug begin script ", nullptr);
}

bool TargetInterface::executeDebugEndScript()
{
    return runTargetScript(scriptProperty("target_debug_end_script"), nullptr, nullptr);
}

bool TargetInterface::executeConnectScript()
{
    return runTargetScript(scriptProperty("target_connect_script"), "Executing connect script ", nullptr);
}

bool TargetInterface::executeDisconnectScript()
{
    return runTargetScript(scriptProperty("target_disconnect_script"), "Executing disconnect script ", nullptr);
}

QStringList TargetInterface::getMenuEntries()
{
    QStringList labels;
    if (!isConnected())
        return labels;
    const QString value = propertyValue(scriptProperty("target_extras_script"), false);
    if (value.isEmpty())
        return labels;
    const QString script = targetScript();
    hostCallbacks->message(QStringLiteral("Executing target extras script ") + value);
    menuEntries = hostCallbacks->executeJavaScriptWithResult(joined(script, value));
    for (qsizetype i = 0; i < menuEntries.size(); i += 2)
        labels.append(menuEntries.at(i));
    return labels;
}

void TargetInterface::executeMenuEntry(const QString &label)
{
    for (qsizetype i = 0; i + 1 < menuEntries.size(); i += 2) {
        if (menuEntries.at(i) != label)
            continue;
        // The entries are copied first: the script may change the menu while it runs.
        const QString command = menuEntries.at(i + 1);
        const QString script = targetScript();
        hostCallbacks->message(QStringLiteral("Executing target extra ") + label);
        hostCallbacks->executeJavaScript(joined(script, command));
        return;
    }
}
