#include "ide/editor/EditorPart.h"

#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/ClipboardRingWindow.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ui/docking/docking/DockWindowRoster.h"

namespace ide::editor {

namespace {

constexpr RosterRow kRows[] = {
    {"ClipboardRingWindow", "Clipboard &Ring", getViewClipboardRingPixmap, "ClipboardRingWindow", "$ide_clipboard_ring",
     nullptr, roster::standard<ClipboardRingWindow>, nullptr},
};

} // namespace

// The settings are the environment's entries for the run; nothing of them is undone at the end.
void install(ServiceScope &scope)
{
    OmbrelCodeEdit::init();
    roster::install(scope, kRows);
}

} // namespace ide::editor
