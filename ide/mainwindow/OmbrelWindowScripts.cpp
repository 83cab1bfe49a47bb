// The main window as a script host: its "Ombrel" object (Delay waits without freezing the
// window and stops with the script), running script files and script text, and the generic
// file types.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "foundation/Release.h"
#include "ide/mainwindow/GenericFileTypes.h"
#include "script/BuiltinScript.h"
#include "script/DWSysESClass.h"
#include "script/DebugScriptObject.h"
#include "script/ESContext.h"
#include "script/gui/OmbrelScriptObject.h"
#include "script/gui/ScriptSystem.h"
#include "script/gui/ScriptSystemHost.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

// The script system the start-up hands to the window (its step "script system").
DRAVO_SEAM("OmbrelWindow::scriptSystem", "script system",
           "no script runs: the Script window, the targets' scripts and the debugger's script commands do "
           "nothing",
           [] { return ombrelWindow && ombrelWindow->scriptSystem(); });

namespace {

// Delay waits in the event loop, so the window repaints and the script's Stop command is seen;
// a stop ends the wait at once and the engine then ends the script at its next poll.
class MainWindowScriptObject : public OmbrelScriptObject
{
protected:
    bool delay(ESContext *, quint32 milliseconds) override { return !waitStoppably(milliseconds); }

    // False when the script was stopped during the wait.
    static bool waitStoppably(quint32 milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        const auto stopped = [] {
            ScriptSystem *const scripts = ombrelWindow ? ombrelWindow->scriptSystem() : nullptr;
            return scripts && scripts->stopRequested();
        };
        while (quint64(clock.elapsed()) < milliseconds) {
            if (stopped())
                return false;
            const qint64 left = qint64(milliseconds) - clock.elapsed();
            QTimer::singleShot(int(qBound(qint64(1), left, qint64(20))), &loop, &QEventLoop::quit);
            loop.exec();
        }
        return !stopped();
    }
};

} // namespace

ScriptSystem *OmbrelWindow::scriptSystem() const
{
    return m_scriptSystem;
}

void OmbrelWindow::setScriptSystem(ScriptSystem *system)
{
    m_scriptSystem = system;
}

void OmbrelWindow::installScriptObjects(ESContext *context, ScriptHostClasses &classes)
{
    auto ombrel = std::make_unique<MainWindowScriptObject>();
    ombrel->installScriptObject(context);
    classes.push_back(std::move(ombrel));

    auto script = std::make_unique<BuiltinScript>();
    script->install(context, 0, nullptr);
    classes.push_back(std::move(script));

    std::unique_ptr<DebugScriptObjectClass> debug;
    DebugScriptObject::install(context, debug);
    classes.push_back(std::move(debug));

    auto dwsys = std::make_unique<DWSysESClass>();
    dwsys->installScriptObject(context);
    classes.push_back(std::move(dwsys));
}

void OmbrelWindow::runFile(const Path &path)
{
    if (FileType *type = m_fileTypes.getFileType(path)) {
        // A script's own error (Ombrel.SetError) ends it here, at the command.
        try {
            type->run(path, nullptr);
        } catch (const HException &e) {
            showError(e.message());
        }
        return;
    }
    OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QStringLiteral("Script System"),
                            QStringLiteral("Can't run script"),
                            QStringLiteral("No script engine registered to run '%1'.").arg(path.osPathQString()),
                            OmbrelDialog::Ok);
}

void OmbrelWindow::runScript(const Path &path, const QString &text)
{
    const QFileInfo info(path.osPathQString());
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    if (canonical.endsWith(QLatin1String(".js")) || canonical.endsWith(QLatin1String(".fs"))) {
        try {
            if (m_scriptSystem)
                m_scriptSystem->execute(text, true);
        } catch (const HException &e) {
            showError(e.message());
        }
        return;
    }
    emit message(QStringLiteral("No script engine registered for this file"));
}

// ---- File types ----------------------------------------------------------------------------

bool JavaScriptFileType::run(const Path &path, ProjectFile *)
{
    QFile file(path.osPathQString());
    if (!file.open(QIODevice::ReadOnly)) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, ombrelWindow, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                QStringLiteral("Cannot open file"),
                                QStringLiteral("Can't open '%1' for reading.").arg(path.osPathQString()),
                                OmbrelDialog::Ok);
        return false;
    }
    const QString text = QString::fromLatin1(file.readAll());
    file.close();
    if (ScriptSystem *scripts = ombrelWindow ? ombrelWindow->scriptSystem() : nullptr)
        scripts->execute(text, true);
    return true;
}

bool HtmlFileType::view(const Path &path, ProjectFile *)
{
    if (!ombrelWindow)
        return false;
    ombrelWindow->focusURL(path.osPathQString());
    ombrelWindow->updateBrowserActions();
    return true;
}

bool HtmlFileType::edit(const Path &path, ProjectFile *)
{
    return ombrelWindow && ombrelWindow->openTextFile(path, Edit::Writable, QString(), QPixmap());
}

FileType *makeGenericFileType(const QString &description, bool binary, int operations, int defaultOperation,
                              bool history, FileTypeHandler *handler, std::shared_ptr<const QPixmap> icon)
{
    const auto make = [&]<class Type>() -> FileType * {
        return new Type(description, binary, operations, defaultOperation, history, handler, std::move(icon));
    };
    if (description.endsWith(QLatin1String(" Project File")))
        return make.operator()<ProjectFileType>();
    if (description == QLatin1String("Package file"))
        return make.operator()<PackageFileType>();
    if (description == QLatin1String("JavaScript File"))
        return make.operator()<JavaScriptFileType>();
    if (description == QLatin1String("HTML File"))
        return make.operator()<HtmlFileType>();
    if (description == QLatin1String("Binary File"))
        return make.operator()<BinaryFileType>();
    if (description == QLatin1String("C source file"))
        return make.operator()<CFileType>();
    if (description == QLatin1String("C++ source file"))
        return make.operator()<CppFileType>();
    if (description == QLatin1String("C include file"))
        return make.operator()<HFileType>();
    if (description == QLatin1String("Assembly source file"))
        return make.operator()<AsmFileType>();
    if (description == QLatin1String("Assembly include file"))
        return make.operator()<IncFileType>();
    return make.operator()<FileType>();
}
