// The hex editor's file store: the whole file in memory, written back through a temporary file
// in the same directory, with numbered backups (name.bak, name.bak.2, ...).
#pragma once

#include "ide/toolwindows/core/BinaryEditInterface.h"

#include <QString>

class FileBinaryEdit : public BinaryEditInterface
{
public:
    FileBinaryEdit();
    // Opens the store for a path: an empty path gives an empty, writable, growable store; a
    // file that may not be written opens read-only (and of fixed length); an existing file is
    // read whole.
    explicit FileBinaryEdit(const Path &path);
    virtual ~FileBinaryEdit() = default;

    bool canInsert() override { return true; }
    bool canAppend() override { return true; }
    bool canWrite() override { return true; }
    unsigned length() override { return unsigned(m_bytes.size()); }
    using BinaryEditInterface::readByte;
    void readByte(unsigned position, unsigned char &byte, bool &ok) override;
    bool writeByte(unsigned position, unsigned char byte) override;
    bool insertByte(unsigned position, unsigned char byte) override;
    bool deleteByte(unsigned position) override;
    // Writes the bytes to the store's file. The file is replaced only by a complete copy: the
    // bytes go to a temporary file beside it first, and only then are the backups rotated and
    // the copy renamed over the file. False (modified kept) on any failure; a failure to
    // write warns "Can't open <file> for writing" through qWarning.
    bool save() override;
    bool saveAs(const Path &path) override;
    Path filename() override { return m_path; }
    void setFilename(const Path &path, bool) override { m_path = path; }
    void toggleReadOnly() override { setReadOnly(!m_readOnly); }
    void setReadOnly(bool readOnly) override;
    bool isReadOnly() override { return m_readOnly; }
    void setFixedLength(bool fixed) override { m_fixedLength = fixed || m_readOnly; }
    bool isFixedLength() override { return m_fixedLength; }
    bool reSize(unsigned length) override;
    int findByte(unsigned char value, unsigned start) override;
    unsigned findByte(unsigned char value) override;
    void setData(QByteArray *data) override;
    bool modified() override { return m_modified; }
    void resetModified() override { m_modified = false; }

    const QByteArray &bytes() const { return m_bytes; }
    // Whether the last open found the file and read it whole.
    bool loaded() const { return m_loaded; }

    // The number of numbered backups kept on save (0: none).
    static void setBackupFileDepth(int depth);
    static int backupFileDepth();
    // Backup k of a file: name.bak for 1, name.bak.k above.
    static QString backupName(const QString &file, int k);

    // The last failure of save or saveAs, for the caller's message (empty after success).
    QString errorText() const { return m_error; }

private:
    bool writeTo(const QString &file);

    QByteArray m_bytes;
    Path m_path;
    bool m_readOnly = false;
    bool m_fixedLength = false;
    bool m_modified = false;
    bool m_loaded = false;
    QString m_error;
};
