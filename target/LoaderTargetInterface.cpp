/*
 * Carries a target's memory operations over a data link to a loader. LoaderTargetInterface
 * forwards erase, poke, peek, verify and info requests to HDataLinkLoader and owns the link they
 * share, while a derived class supplies that link through createLink(). connect() must come first:
 * until then, and again after disconnect(), the operations throw through openLink().
 * SerialLoaderTargetInterface describes its port settings as properties and reads their values
 * when a link is created, so a changed setting takes effect at the next connect().
 */
#include "target/LoaderTargetInterface.h"

#include "expr/links/HDataLinkLoader.h"
#include "expr/links/HSerialLink.h"
#include "foundation/HException.h"

LoaderTargetInterface::LoaderTargetInterface(const char *name, TargetInterfaceHelperFunctions *callbacks)
    : TargetInterface(0x14F, name, callbacks), TargetMemoryInterface(Endian::Little, 0, true)
{
}

LoaderTargetInterface::~LoaderTargetInterface()
{
    // The session is not ended (no request is sent), but the link's port is released.
    delete link;
}

// The caller borrows the link; it stays owned by this object and is gone after disconnect() or
// another connect().
HDataLink *LoaderTargetInterface::openLink() const
{
    if (!link)
        throw HException("The loader target is not connected");
    return link;
}

bool LoaderTargetInterface::connect(const QString &, bool)
{
    // Created before the old link is deleted: if createLink() throws, the earlier link is still in
    // place.
    HDataLink *created = createLink();
    // A link left from an earlier connect is replaced, not leaked.
    delete link;
    link = created;
    link->setTimeout(linkTimeout);
    // The link stays set whatever open() returns, so callers have to look at this result.
    return HDataLinkLoader::open(link);
}

void LoaderTargetInterface::disconnect()
{
    // Throws when there is no link. If close() itself throws, the link is kept and is freed by the
    // next connect() or the destructor.
    HDataLinkLoader::close(openLink());
    delete link;
    // Makes openLink() throw again and keeps the destructor from deleting the link twice.
    link = nullptr;
}

void LoaderTargetInterface::eraseAll()
{
    HDataLinkLoader::eraseAll(openLink());
}

void LoaderTargetInterface::pokeBytes(unsigned address, unsigned length, const unsigned char *data)
{
    HDataLinkLoader::pokeBytes(openLink(), address, length, data);
}

void LoaderTargetInterface::peekBytes(unsigned address, unsigned length, unsigned char *data)
{
    HDataLinkLoader::peekBytes(openLink(), address, length, data);
}

bool LoaderTargetInterface::verifyBytes(unsigned address, unsigned length, const unsigned char *data)
{
    return HDataLinkLoader::verifyBytes(openLink(), address, length, data);
}

void LoaderTargetInterface::eraseBytes(unsigned address, unsigned length, unsigned *erasedStart,
                                       unsigned *erasedLength)
{
    HDataLinkLoader::eraseBytes(openLink(), address, length);
    // Reports the range as requested: address 0x100 and length 0x20 come back unchanged. Either
    // pointer may be null, and neither is written if the erase throws.
    if (erasedStart)
        *erasedStart = address;
    if (erasedLength)
        *erasedLength = length;
}

void LoaderTargetInterface::getLoaderInfo(_loader_info_t *info) const
{
    HDataLinkLoader::getLoaderInfo(openLink(), info);
}

SerialLoaderTargetInterface::SerialLoaderTargetInterface(TargetInterfaceHelperFunctions *callbacks)
    : LoaderTargetInterface("Serial Loader Target Interface", callbacks)
{
    // Each setting is a pair: a class with type, range and default, and a value that ties it to
    // this target.
    const QString group = QStringLiteral("Serial Port");
    portClass = new PropertyClass(QStringLiteral("port"), PropertyClass::String, QString(), group,
                                  QStringLiteral("Serial Port"), QStringLiteral("The serial port to use."),
                                  QStringLiteral("/dev/ttya"));
    portValue = new TargetInterfacePropertyValue(this, portClass);
    baudrateClass = new PropertyClass(QStringLiteral("baudrate"), PropertyClass::IntegerRange, 0, 115200, QString(),
                                      group, QStringLiteral("Baud Rate"), QStringLiteral("The baud rate to use."), 9600);
    baudrateValue = new TargetInterfacePropertyValue(this, baudrateClass);
    bitsClass = new PropertyClass(QStringLiteral("bits"), PropertyClass::IntegerRange, 5, 8, QString(), group,
                                  QStringLiteral("Byte Size"),
                                  QStringLiteral("The number of bits of a byte transmitted and received."), 8);
    bitsValue = new TargetInterfacePropertyValue(this, bitsClass);
    timeoutClass = new PropertyClass(QStringLiteral("timeout"), PropertyClass::IntegerRange, 0, 10000, QString(),
                                     group, QStringLiteral("Timeout"),
                                     QStringLiteral("The communication timeout value in milliseconds."), 5000);
    timeoutValue = new TargetInterfacePropertyValue(this, timeoutClass);
}

SerialLoaderTargetInterface::~SerialLoaderTargetInterface()
{
    // Each value goes before the class it was built on.
    delete timeoutValue;
    delete timeoutClass;
    delete bitsValue;
    delete bitsClass;
    delete baudrateValue;
    delete baudrateClass;
    delete portValue;
    delete portClass;
}

void SerialLoaderTargetInterface::getProperties(PropertyValueList &list)
{
    // The list receives pointers to objects that this target still owns and deletes.
    list.appendUnique(portValue);
    list.appendUnique(baudrateValue);
    list.appendUnique(bitsValue);
    list.appendUnique(timeoutValue);
    TargetInterface::getProperties(list);
}

HDataLink *SerialLoaderTargetInterface::createLink()
{
    // Read outside the try block, so that the handler can name the port in its message.
    const QString port = portValue->toString();
    try {
        // The converted port name is a temporary that lives until the constructor has returned.
        return new HSerialLink(port.toLocal8Bit().constData(), unsigned(baudrateValue->toInt()),
                               unsigned(bitsValue->toInt()), HSerialLink::NoParity, HSerialLink::OneStopBit,
                               HSerialLink::NoFlowControl);
    } catch (const HException &e) {
        // The link's own text names no device: say which port was tried and where it is set.
        throw HException(QStringLiteral("serial port %1: %2 (the target property \"%3\" names the port)")
                             .arg(port, e.message(), portClass->shortDescription()));
    }
}
