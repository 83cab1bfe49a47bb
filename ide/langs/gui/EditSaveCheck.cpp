/*
 * Settles what happens to an editor's unsaved text by asking the user, and does the saving itself
 * on Yes.
 */
#include "ide/langs/gui/EditSaveCheck.h"

#include "ide/editor/CodeEdit.h"
#include "foundation/Release.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int checkSaved(CodeEdit *edit)
{
    // An unmodified editor returns before the popup, so callers need not test for changes first.
    if (!edit->modified())
        return 1;
    using B = OmbrelMessageBox;
    const QString os = edit->filePath().osPathQString();
    const int answer = B::popup(B::Critical, QApplication::activeWindow(), QString::fromUtf8(Get_OMBREL_BRANDING()),
                                QStringLiteral("File %1 is modified").arg(QFileInfo(os).fileName()),
                                QStringLiteral("Do you want to save the changes made to %1?").arg(QDir::toNativeSeparators(os)),
                                OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No,
                                OmbrelDialog::Cancel | OmbrelDialog::Escape);
    if (answer == OmbrelDialog::Yes)
        return edit->save() ? 1 : -1;
    if (answer == OmbrelDialog::No)
        return 0;
    // Cancel ends here, as would an answer that is neither Yes nor No, so the doubtful case keeps
    // the text.
    return -1;
}
