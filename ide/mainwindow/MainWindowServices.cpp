// The main window's answers to the lower layers' service interfaces: the load-file views and
// the record icons ask through these whichever window ombrelWindow holds at the time.
#include "ide/mainwindow/OmbrelWindow.h"

#include "expr/gui/LoadFileViewHost.h"
#include "foundation/gui/BookmarkIcons.h"
#include "script/gui/ScriptSystemHost.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

namespace {

struct MainWindowViewHost : LoadFileViewHost
{
    QWidget *window() override { return ombrelWindow; }
    CodeEdit *findOpenFile(const Path &path, CodeEdit::Kind kind) override
    {
        return ombrelWindow ? ombrelWindow->findOpenFile(path, kind) : nullptr;
    }
    void focusWindow(QWidget *window) override
    {
        if (ombrelWindow)
            ombrelWindow->focusWindow(window);
    }
    void addWindow(QWidget *window) override
    {
        if (ombrelWindow)
            ombrelWindow->addWindow(window);
    }
    // Only the ARM main window has a disassembler.
    void disassemble(uint32_t address, uint32_t length, const uint8_t *bytes, QStringList &lines,
                     FileMappings *mappings) override
    {
        if (auto *arm = qobject_cast<ARMDravoOmbrelWindow *>(ombrelWindow))
            arm->disassemble(address, length, bytes, lines, mappings);
    }
} mainWindowViewHost;

struct MainWindowIcons : BookmarkIconServices
{
    const QPixmap *fillPixmap(GradientFill::Fill fill) override
    {
        return OmbrelLinearGradient::toolbuttonPixmap(fill);
    }
    const QPixmap *fileTypePixmap(const Path &path) override
    {
        if (!ombrelWindow)
            return nullptr;
        const FileType *type = ombrelWindow->fileTypes().getFileType(path);
        return type ? type->pixmap() : nullptr;
    }
} mainWindowIcons;

// Script runs: the main window parents their message boxes and installs their host objects.
struct MainWindowScriptHost : ScriptSystemHost
{
    QWidget *messageParent() override { return ombrelWindow; }
    void installScriptObjects(ESContext *context, ScriptHostClasses &classes) override
    {
        OmbrelWindow::installScriptObjects(context, classes);
    }
} mainWindowScriptHost;

} // namespace

void OmbrelWindow::installScriptObjects(ESContext *context, ScriptHostClasses &classes)
{
    installStandardScriptObjects(context, classes);
}

void OmbrelWindow::installServices()
{
    loadFileViewHost = &mainWindowViewHost;
    bookmarkIconServices = &mainWindowIcons;
    scriptSystemHost = &mainWindowScriptHost;
}
