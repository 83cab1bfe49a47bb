// Targets programmed through a small loader program that already runs on the board and answers
// the loader protocol over a byte link: memory can be read, written, erased and verified and
// load files downloaded; run control does nothing and there is no debugging. The target is its
// own code and data memory.
#pragma once

#include "target/TargetInterface.h"
#include "target/TargetMemoryInterface.h"

class HDataLink;
struct _loader_info_t;

class LoaderTargetInterface : public TargetInterface, public TargetMemoryInterface
{
public:
    // Capabilities 0x14F; little-endian memory, word length 0, erasable.
    LoaderTargetInterface(const char *name, TargetInterfaceHelperFunctions *callbacks);
    // Sends no close request (hosts disconnect a target before destroying it) but frees a link
    // still open.
    ~LoaderTargetInterface() override;

    // A new link that the caller owns; throws the link's HException when it cannot be opened.
    virtual HDataLink *createLink() = 0;

    // Opens a new link and greets the loader. When the greeting fails the link stays set, so
    // the target reports connected until disconnect is called.
    bool connect(const QString &connection, bool flag) override;
    // Ends the loader session and deletes the link; when that fails the link is kept.
    void disconnect() override;
    bool isConnected() const override { return link != nullptr; }
    bool isStopped() override { return false; }
    TargetMemoryInterface *codeMemory() override { return this; }
    TargetMemoryInterface *dataMemory() override { return this; }
    void reset(bool, bool) override {}
    void go() override {}
    void start(bool, unsigned) override {}
    void step() override {}
    void stop() override {}
    void clear() override {}

    // Both the target's and the memory's erase-all: the loader's erase of all flash.
    void eraseAll() override;
    using TargetInterface::eraseAll;
    using TargetInterface::blankCheckAll;
    using TargetInterface::lockAll;
    using TargetInterface::unlockAll;
    using TargetInterface::eraseBytes;
    using TargetInterface::lockBytes;
    using TargetInterface::unlockBytes;

    // The loader requests; link and protocol failures are the protocol's HExceptions.
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override;
    // The loader's CRC-32 of the range against the CRC-32 of the host bytes.
    bool verifyBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void eraseBytes(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength) override;

    unsigned optimumDownloadBytesFragment() const override { return 1024; }
    unsigned optimumPeekBytesFragment() const override { return 1024; }
    unsigned optimumUploadBytesFragment() const override { return 1024; }
    unsigned optimumMemsetBytesFragment() const override { return 1024; }
    unsigned optimumEraseBytesFragment() const override { return 10240; }
    unsigned optimumVerifyBytesFragment() const override { return 65536; }

    void getLoaderInfo(_loader_info_t *info) const;

protected:
    // Every request needs the open link: hosts check isConnected() first.
    HDataLink *openLink() const;

    HDataLink *link = nullptr;
    unsigned linkTimeout = 5000;
};

// The loader on a serial port ("SerialLoaderTargetInterface", short name "serial").
class SerialLoaderTargetInterface : public LoaderTargetInterface
{
public:
    explicit SerialLoaderTargetInterface(TargetInterfaceHelperFunctions *callbacks);
    ~SerialLoaderTargetInterface() override;

    // port, baudrate, bits and timeout, then the base's.
    void getProperties(PropertyValueList &list) override;
    // An HSerialLink on the port with the baud rate and byte size, no parity, one stop bit,
    // no flow control.
    HDataLink *createLink() override;

protected:
    PropertyClass *portClass;
    PropertyValue *portValue;
    PropertyClass *baudrateClass;
    PropertyValue *baudrateValue;
    PropertyClass *bitsClass;
    PropertyValue *bitsValue;
    PropertyClass *timeoutClass;
    PropertyValue *timeoutValue;
};
