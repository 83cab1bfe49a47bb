// The go-to-method and go-to-include chooser of one code editor: a narrowing popup over the
// functions, file-scope declarations and fixme comments, or the include lines, of the edited
// file. Tab previews entry after entry in the editor; Return or a click goes there (or opens
// the included file).
#pragma once

#include "ide/langs/gui/ChoiceNarrowingWidget.h"

#include "foundation/Bookmark.h"

#include <functional>

class CodeEdit;

class CodeEditFindMethodDialog : public ChoiceNarrowingWidget
{
    Q_OBJECT

public:
    CodeEditFindMethodDialog(bool methods, CodeEdit *edit, QWidget *parent = nullptr, const char *name = nullptr,
                             Qt::WindowFlags flags = Qt::WindowFlags());

    // Where chosen entries are opened: the main window's go-to with the navigation history
    // (the place, and the text to mark on its line). Without one the editor itself goes to
    // lines of its own file and included files are not opened.
    using Navigator = std::function<void(const Bookmark &place, const QString &mark)>;
    static void setNavigator(Navigator navigator);
    static bool hasNavigator();
    // The build rules' answer for an include file (system flag, name, the including file);
    // empty when they know none or no solution is loaded.
    using IncludeResolver = std::function<QString(bool system, const QString &name, const Path &from)>;
    static void setIncludeResolver(IncludeResolver resolver);
    static bool hasIncludeResolver();
    // Where an include file is found: the build rules, then the name itself, beside the
    // including file, and the installation's include directory; empty when nowhere.
    static QString locateInclude(const QString &includeLine, const Path &from, QString *fileName);

protected slots:
    void itemClicked(QListWidgetItem *item) override;
    void syncItem(int index) override;

private:
    CodeEdit *m_edit;
    bool m_methods;
};
