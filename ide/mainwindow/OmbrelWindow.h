// The IDE main window and its product and ARM specialisations.
#pragma once

#include "foundation/Path.h"
#include "ide/editor/CodeEdit.h"
#include "project/FileType.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class ESClass;
class ESContext;
class FileMappings;
class LoadFileSections;
class ProjectElement;
class QTabWidget;

class OmbrelWindow : public QMainWindow, public FileTypeHandler
{
    Q_OBJECT
public:
    // The first main window made becomes ombrelWindow until it is destroyed.
    explicit OmbrelWindow(QWidget *parent = nullptr);
    ~OmbrelWindow() override;

    // The open document window of that path and kind, or null.
    virtual CodeEdit *findOpenFile(const Path &path, CodeEdit::Kind kind);
    // Brings the document window to the front and gives it the focus.
    virtual void focusWindow(QWidget *window);
    // Takes a new document window (the main window becomes its parent) and shows it.
    virtual void addWindow(QWidget *window);

    QList<QWidget *> documentWindows() const;
    // The registry of file types; its handler is this window.
    FileTypes &fileTypes() { return m_fileTypes; }

    // Makes the load-file views, the record icons and the script system of the lower layers
    // ask ombrelWindow; every main window does this when it is made.
    static void installServices();
    // The IDE's host objects of a script run ("Ombrel", "Script"/"WScript", "Debug", "DWSys");
    // the classes made go into classes, which the run keeps until its context is gone.
    static void installScriptObjects(ESContext *context, std::vector<std::unique_ptr<ESClass>> &classes);

private:
    QTabWidget *m_documents;
    QList<QPointer<QWidget>> m_windows;
    FileTypes m_fileTypes;
};

// The global pointer to the IDE main window; null in programs without one.
extern OmbrelWindow *ombrelWindow;

class DravoOmbrelWindow : public OmbrelWindow
{
    Q_OBJECT
public:
    explicit DravoOmbrelWindow(QWidget *parent = nullptr);

    // Asks the user for a load address ("Specify Load Address"); false when the user cancels
    // or the text is not an unsigned C integer literal (0x hexadecimal, leading 0 octal, else
    // decimal).
    virtual bool getLoadAddress(uint32_t &address);
};

class ARMDravoOmbrelWindow : public DravoOmbrelWindow
{
    Q_OBJECT
public:
    explicit ARMDravoOmbrelWindow(QWidget *parent = nullptr);

    // The project whose settings say what the load files it makes hold, with its build
    // configuration; none at first.
    void setActiveProject(ProjectElement *project, const QString &configuration);
    ProjectElement *activeProjectElement() const { return m_activeProject; }

    // Whether a load file's code is Thumb code: the active project's processor is a Cortex-M
    // one (architecture v6M, v7M or v7EM, from its core or its architecture setting); without
    // an active project that tells, the file begins with a Cortex-M vector table (an initial
    // stack pointer, then a reset vector with bit 0 set pointing into the file). ARM otherwise.
    virtual bool thumbCode(const LoadFileSections &sections) const;

    // Disassembles the bytes as code placed at the address, appends the listing lines to lines
    // and records each line (1-based number in the list) with its address in the mappings
    // (when given). ARM code: each line shows the address, the little-endian word and the
    // instruction's text ("00008000  E0810002  add r0, r1, r2"). Thumb code: the halfword, or
    // both halfwords of a 32-bit instruction ("00000100  4802  ldr r0, [pc, #8]",
    // "00000102  F000F80A  bl 0x11a"). Trailing bytes short of an instruction are shown in
    // hexadecimal.
    virtual void disassemble(uint32_t address, uint32_t length, const uint8_t *bytes, bool thumb, QStringList &lines,
                             FileMappings *mappings);

private:
    ProjectElement *m_activeProject = nullptr; // not owned: the solution's
    QString m_activeConfiguration;
};
