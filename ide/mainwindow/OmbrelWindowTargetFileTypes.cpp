// The target side's file types, registered in the order memory map, load files, STAPL programs.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/TargetFileTypes.h"

#include "expr/gui/LoadFileDisassembly.h"

MemoryMapFileType::MemoryMapFileType(FileTypeHandler *handler)
    : FileType(QString(), false, Edit, Edit, true, handler)
{
}

// False when there is no main window: the && stops before openDatasheetFile() is called. With a
// window, a null result from that call also gives false. The project file plays no part.
bool MemoryMapFileType::edit(const Path &path, ProjectFile *)
{
    return ombrelWindow && ombrelWindow->openDatasheetFile(path, QString(), true, true, ::Edit::ReadOnlyFile) != nullptr;
}

STAPLScriptFileType::STAPLScriptFileType(FileTypeHandler *handler)
    : FileType(QStringLiteral("JavaScript File"), false, Edit | Run, Edit, true, handler)
{
}

void DravoOmbrelWindow::registerTargetFileTypes()
{
    FileTypes &types = fileTypes();
    types.add(QStringLiteral("Board_Memory_Definition_File"), new MemoryMapFileType(this));
    registerLoadFileTypes(types, this);
    // One loop pass per extension, each with its own STAPLScriptFileType, so the three
    // registrations share no object.
    for (const char *extension : {"stp", "stapl", "jam"})
        types.add(QString::fromLatin1(extension), new STAPLScriptFileType(this));
}
