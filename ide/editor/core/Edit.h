// The document interface shared by all editors: modification state and command availability.
#pragma once

#include <QDateTime>

class Edit
{
public:
    // Stored in sessions by number: append only.
    enum ModState : int { Writable = 0, ReadOnlyFile = 1, Locked = 2 };
    // The editing-command values that keyboard macros record and replay and that the main
    // window asks isAvailable about (the editor tables them); recorded in macros: append only.
    using Command = int;
    enum : int {
        DeleteBack = 7, DeleteForward = 8, Cut = 11, Copy = 17, Paste = 30, Undo = 39, Redo = 40,
        UndoAll = 41, RedoAll = 42, Enter = 43, BreakLine = 44, CharLeft = 46, CharLeftExtend = 47,
        CharRight = 48, CharRightExtend = 49, WordLeft = 50, WordLeftExtend = 51, WordRight = 52,
        WordRightExtend = 53, LineUp = 54, LineUpExtend = 55, LineUpChunk = 56, LineDown = 57,
        LineDownExtend = 58, LineDownChunk = 59, LineStartToggle = 60, LineStartToggleExtend = 61,
        LineEnd = 62, LineEndExtend = 63, LineNextEnd = 66, PageUp = 71, PageUpExtend = 72,
        PageDown = 73, PageDownExtend = 74, DocumentStart = 75, DocumentStartExtend = 76,
        DocumentEndExtend = 77, DocumentEnd = 78, SelectAll = 79, SelectLine = 80, SelectWord = 81,
        Tab = 82, Backtab = 83, TopOfWindow = 35, TopOfWindowExtend = 36, BottomOfWindow = 37,
        BottomOfWindowExtend = 38, DownLine = 45, TypedText = 120,
    };

    virtual ~Edit() = default;

    virtual bool modified() const = 0;
    virtual void resetModified() = 0;
    virtual bool isAvailable(Command command) const = 0;

    ModState modState() const { return m_modState; }
    const QDateTime &fileTime() const { return m_fileTime; }
    void setFileTime(const QDateTime &time) { m_fileTime = time; }

protected:
    ModState m_modState = Writable;
    QDateTime m_fileTime;
};
