// What the load-file disassembly views ask of the IDE main window, which installs it.
#pragma once

#include "ide/editor/CodeEdit.h"

#include <QStringList>

#include <cstdint>

class FileMappings;
class LoadFileSections;
class Path;
class QWidget;

class LoadFileViewHost
{
public:
    virtual ~LoadFileViewHost() = default;

    // The main window, the parent of new views; null when the program has none.
    virtual QWidget *window() = 0;
    // The open document window of that path and kind, or null.
    virtual CodeEdit *findOpenFile(const Path &path, CodeEdit::Kind kind) = 0;
    // Brings the document window to the front and gives it the focus.
    virtual void focusWindow(QWidget *window) = 0;
    // Takes a new document window into the main window and shows it.
    virtual void addWindow(QWidget *window) = 0;
    // Whether the load file's code is Thumb code rather than ARM code (the active project's
    // core, else what the file itself tells); asked once per listing.
    virtual bool thumbCode(const LoadFileSections &sections) = 0;
    // Disassembles the bytes as code placed at the address, Thumb or ARM code: appends the
    // listing lines and records each line's address in the mappings (when given). A window
    // without a disassembler appends nothing.
    virtual void disassemble(uint32_t address, uint32_t length, const uint8_t *bytes, bool thumb, QStringList &lines,
                             FileMappings *mappings) = 0;
};

// Null until the main window installs it; the views then open nowhere.
extern LoadFileViewHost *loadFileViewHost;
