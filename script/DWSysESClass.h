// The system script object "DWSys": files and directories, child programs, CRC-32 and the
// packing of 32-bit numbers into byte arrays, for scripts run by the IDE and the tools.
#pragma once

#include "script/ESClass.h"

#include <QStringList>

class DWSysESClass : public ESClass
{
public:
    // Dispatch ids of the methods (their order is the install order).
    enum Id {
        RenameFile = 0, CopyFile, RemoveFile, FileExists, FileSize, MakeDirectory, RemoveDirectory,
        WriteStringToFile, ReadStringFromFile, WriteByteArrayToFile, ReadByteArrayFromFile, Crc32,
        Run, GetRunStdout, GetRunStderr, PackU32, UnpackU32
    };

    DWSysESClass() : ESClass("DWSys") {}

    // Installs the global object "DWSys" with its methods and returns it.
    ESObject *installScriptObject(ESContext *context) override;
    // Every method reports failure by its result (false, undefined or 0); the byte-array
    // methods raise "array argument expected" for an argument that is not an Array.
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

    // The output lines of the last run that waited.
    const QStringList &runStdout() const { return m_stdout; }
    const QStringList &runStderr() const { return m_stderr; }

private:
    QStringList m_stdout;
    QStringList m_stderr;
};
