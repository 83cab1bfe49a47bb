// The byte store behind the hex editor: every read and change of bytes goes through it.
#pragma once

#include "foundation/Path.h"

#include <QByteArray>

class BinaryEditInterface
{
public:
    virtual bool canInsert() = 0;
    virtual bool canAppend() = 0;
    virtual bool canWrite() = 0;
    virtual unsigned length() = 0;
    // ok is false (and byte 0) when there is no byte at the position.
    virtual void readByte(unsigned position, unsigned char &byte, bool &ok) = 0;
    // Overwrites one existing byte; false when the store refuses.
    virtual bool writeByte(unsigned position, unsigned char byte) = 0;
    // Inserts one byte before the position; false when the store refuses.
    virtual bool insertByte(unsigned position, unsigned char byte) = 0;
    virtual bool deleteByte(unsigned position) = 0;
    virtual bool save() = 0;
    virtual bool saveAs(const Path &path) = 0;
    virtual Path filename() = 0;
    virtual void setFilename(const Path &path, bool flag) = 0;
    virtual void toggleReadOnly() = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool isReadOnly() = 0;
    virtual void setFixedLength(bool fixed) = 0;
    virtual bool isFixedLength() = 0;
    virtual bool reSize(unsigned length) = 0;
    // The first index of the value at or after the start, or -1.
    virtual int findByte(unsigned char value, unsigned start) = 0;
    // How many bytes equal the value.
    virtual unsigned findByte(unsigned char value) = 0;
    virtual void setData(QByteArray *data) = 0;
    virtual bool modified() = 0;
    virtual void resetModified() = 0;

    // The byte at the position, 0 when there is none.
    unsigned char readByte(unsigned position)
    {
        unsigned char byte = 0;
        bool ok = false;
        readByte(position, byte, ok);
        return ok ? byte : 0;
    }

protected:
    ~BinaryEditInterface() = default;
};
