// The document interface shared by all editors: modification state and command availability.
#pragma once

#include <QDateTime>
#include <QFileInfo>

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
    // The file's size when it was read or last written (-1: not known).
    qint64 fileSize() const { return m_fileSize; }
    // Records the modification time and size the file has now, as read or written here.
    void recordFileStamp(const QString &osPath)
    {
        const QFileInfo info(osPath);
        m_fileTime = info.exists() ? info.lastModified() : QDateTime();
        m_fileSize = info.exists() ? info.size() : -1;
    }
    // Whether another program has changed the file since it was read or written here: it
    // exists, a time was recorded, and its time or size differs. A file that is gone is no
    // change to overwrite.
    bool changedOnDisk(const QString &osPath) const
    {
        const QFileInfo info(osPath);
        if (!info.exists() || !m_fileTime.isValid())
            return false;
        return info.lastModified() != m_fileTime || (m_fileSize >= 0 && info.size() != m_fileSize);
    }

    // The file as it is now was the subject of a question already answered (a save asked about
    // it): the window's activation check does not ask again about the same change.
    void noteOutsideChangeAnswered(const QString &osPath)
    {
        const QFileInfo info(osPath);
        m_answeredTime = info.exists() ? info.lastModified() : QDateTime();
        m_answeredSize = info.exists() ? info.size() : -1;
    }
    bool outsideChangeAnswered(const QString &osPath) const
    {
        const QFileInfo info(osPath);
        return info.exists() && m_answeredTime.isValid() && info.lastModified() == m_answeredTime
            && info.size() == m_answeredSize;
    }

protected:
    ModState m_modState = Writable;
    QDateTime m_fileTime;
    qint64 m_fileSize = -1;
    QDateTime m_answeredTime;
    qint64 m_answeredSize = -1;
};
