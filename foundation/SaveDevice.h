// A write-only device over QTx::SafeSaveFile, for writers that stream through Qt's text, XML or
// data streams: the file is replaced only by commit() once every byte is out, and a failure
// leaves it as it was, with errorString() naming the file and the reason.
#pragma once

#include "foundation/QTxFiles.h"

#include <QIODevice>

namespace QTx {

class SaveDevice : public QIODevice
{
public:
    explicit SaveDevice(const QString &path);
    ~SaveDevice() override;

    // Only writing: any other mode, or a file that cannot be written, fails.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Writes the rest out, syncs and replaces the file; false (the file as it was) on failure.
    bool commit();
    void cancelWriting();
    void close() override;

    SafeSaveFile &file() { return m_file; }
    // After a failure: the system's reason alone ("No space left on device").
    QString reason() const;
    QString fileName() const { return m_path; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    QString m_path;
    SafeSaveFile m_file;
};

} // namespace QTx
