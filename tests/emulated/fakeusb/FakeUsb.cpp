/*
 * Implements the libusb 0.1 calls on top of a process-wide registry of virtual devices. Each
 * enumeration builds a fresh tree of `<usb.h>` structures from the attached devices and records
 * which device every listed structure stands for; usb_open uses that record to turn a listed
 * pointer into a handle. Apart from close and release, calls on a handle first check that it still
 * reaches its device, then count or log the request and pass transfers to the device's
 * UsbFunction. A handle stops reaching its device once the generation it copied at open differs
 * from the device's.
 */
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <usb.h>

#include <algorithm>
#include <cstring>
#include <map>

struct usb_dev_handle {
    FakeUsbDevice *device;
    unsigned generation;
};

namespace {

// The bus structures of one enumeration, kept alive until clear (callers may hold pointers).
struct Snapshot {
    // Every structure is a heap allocation of its own, so the raw pointers that link the tree stay
    // valid while these vectors grow and when the snapshot moves into the registry.
    std::vector<std::unique_ptr<usb_bus>> busses;
    std::vector<std::unique_ptr<struct usb_device>> devices;
    std::vector<std::unique_ptr<usb_config_descriptor>> configs;
    std::vector<std::unique_ptr<usb_interface[]>> interfaceLists;
    std::vector<std::unique_ptr<usb_interface_descriptor>> alternates;
    std::vector<std::unique_ptr<usb_endpoint_descriptor[]>> endpoints;
};

struct Registry {
    // A deque, because push_back leaves existing elements in place: handles, the owner map and
    // attach's callers all keep pointers or references to them.
    std::deque<FakeUsbDevice> devices;
    std::vector<std::unique_ptr<Snapshot>> snapshots;
    // Entries of earlier enumerations stay until clear, so a usb_device pointer from an older list
    // can still be opened.
    std::map<const struct usb_device *, FakeUsbDevice *> owner;
    usb_bus *busses = nullptr;
    int openHandles = 0;
    int enumerations = 0;
};

Registry &registry()
{
    // Built on first use, so a library constructor may attach devices before main without
    // depending on initialisation order.
    static Registry r;
    return r;
}

// Whether the device is on the bus now; leaving it ends the handles opened before.
bool onBus(FakeUsbDevice &d)
{
    // offBus is polled, so an absence begins at the first call that sees it. wasOffBus makes the
    // generation rise once per absence, however many calls fall within it.
    if (d.offBus && d.offBus()) {
        if (!d.wasOffBus) {
            d.wasOffBus = true;
            ++d.generation;
        }
        return false;
    }
    d.wasOffBus = false;
    return true;
}

// A handle whose device re-enumerated (or left the bus) since it was opened no longer reaches it.
FakeUsbDevice *live(usb_dev_handle *h)
{
    // For example, a handle opened at generation 0 fails while the device is unplugged, which
    // raises the generation to 1, and still fails after the return because 0 differs from 1.
    if (!h || !onBus(*h->device) || h->device->generation != h->generation)
        return nullptr;
    return h->device;
}

} // namespace

namespace FakeUsb {

FakeUsbDevice &attach(const FakeUsbDevice &device)
{
    registry().devices.push_back(device);
    return registry().devices.back();
}

void clear()
{
    // Handles must be closed before this: they point at the devices destroyed here, and usb_close
    // still writes to its device.
    Registry &r = registry();
    r.devices.clear();
    r.snapshots.clear();
    r.owner.clear();
    r.busses = nullptr;
    r.openHandles = 0;
    r.enumerations = 0;
}

int openHandles() { return registry().openHandles; }
int enumerations() { return registry().enumerations; }

} // namespace FakeUsb

extern "C" {

void usb_init(void) {}

// The bus list is rebuilt by usb_find_devices alone; this call changes nothing.
int usb_find_busses(void) { return 0; }

int usb_find_devices(void)
{
    Registry &r = registry();
    ++r.enumerations;
    auto snap = std::make_unique<Snapshot>();
    std::vector<int> busNumbers;
    // Buses come from all attached devices, present or not, so a bus whose devices are all absent
    // is still listed, with a null device list.
    for (const FakeUsbDevice &d : r.devices)
        if (std::find(busNumbers.begin(), busNumbers.end(), d.bus) == busNumbers.end())
            busNumbers.push_back(d.bus);
    std::sort(busNumbers.begin(), busNumbers.end());
    usb_bus *previousBus = nullptr;
    r.busses = nullptr;
    for (int number : busNumbers) {
        auto bus = std::make_unique<usb_bus>();
        std::memset(bus.get(), 0, sizeof(usb_bus));
        std::snprintf(bus->dirname, sizeof bus->dirname, "%03d", number);
        bus->location = std::uint32_t(number);
        struct usb_device *previous = nullptr;
        int devnum = 0;
        for (FakeUsbDevice &d : r.devices) {
            // An off-bus device is skipped before its hiddenFor is touched, so only enumerations
            // made while it is plugged in count down. With hiddenFor 1, the next such enumeration
            // omits it and the one after lists it.
            if (d.bus != number || !onBus(d))
                continue;
            if (d.hiddenFor > 0) {
                --d.hiddenFor;
                continue;
            }
            auto dev = std::make_unique<struct usb_device>();
            std::memset(dev.get(), 0, sizeof(struct usb_device));
            dev->bus = bus.get();
            // Numbers follow the position among the devices listed on this bus: if the first of
            // two is hidden, the second becomes 1 instead of 2.
            dev->devnum = std::uint8_t(++devnum);
            std::snprintf(dev->filename, sizeof dev->filename, "%03d", devnum);
            usb_device_descriptor &desc = dev->descriptor;
            desc.bLength = USB_DT_DEVICE_SIZE;
            desc.bDescriptorType = USB_DT_DEVICE;
            desc.bcdUSB = 0x0200;
            desc.bMaxPacketSize0 = 64;
            desc.idVendor = d.vendorId;
            desc.idProduct = d.productId;
            desc.bcdDevice = d.bcdDevice;
            desc.iManufacturer = 1;
            desc.iProduct = 2;
            desc.iSerialNumber = d.serialIndex;
            desc.bNumConfigurations = d.noConfig ? 0 : 1;
            if (!d.noConfig) {
                auto config = std::make_unique<usb_config_descriptor>();
                std::memset(config.get(), 0, sizeof(usb_config_descriptor));
                config->bLength = USB_DT_CONFIG_SIZE;
                config->bDescriptorType = USB_DT_CONFIG;
                config->bConfigurationValue = 1;
                if (!d.noInterfaces && !d.interfaces.empty()) {
                    const size_t n = d.interfaces.size();
                    auto list = std::make_unique<usb_interface[]>(n);
                    for (size_t i = 0; i < n; ++i) {
                        auto alt = std::make_unique<usb_interface_descriptor>();
                        std::memset(alt.get(), 0, sizeof(usb_interface_descriptor));
                        alt->bInterfaceNumber = std::uint8_t(i);
                        alt->bNumEndpoints = std::uint8_t(d.interfaces[i].size());
                        // The extra element keeps the array non-empty for an interface without
                        // endpoints; bNumEndpoints leaves it out.
                        auto eps = std::make_unique<usb_endpoint_descriptor[]>(d.interfaces[i].size() + 1);
                        for (size_t e = 0; e < d.interfaces[i].size(); ++e) {
                            std::memset(&eps[e], 0, sizeof(usb_endpoint_descriptor));
                            eps[e].bLength = USB_DT_ENDPOINT_SIZE;
                            eps[e].bDescriptorType = USB_DT_ENDPOINT;
                            eps[e].bEndpointAddress = d.interfaces[i][e].address;
                            eps[e].bmAttributes = USB_ENDPOINT_TYPE_BULK;
                            eps[e].wMaxPacketSize = d.interfaces[i][e].maxPacket;
                        }
                        // The raw pointers are taken before the moves below; moving a unique_ptr
                        // leaves the object at its address.
                        alt->endpoint = eps.get();
                        list[i].altsetting = alt.get();
                        list[i].num_altsetting = 1;
                        snap->endpoints.push_back(std::move(eps));
                        snap->alternates.push_back(std::move(alt));
                    }
                    config->bNumInterfaces = std::uint8_t(n);
                    config->interface = list.get();
                    snap->interfaceLists.push_back(std::move(list));
                }
                dev->config = config.get();
                snap->configs.push_back(std::move(config));
            }
            dev->prev = previous;
            if (previous)
                previous->next = dev.get();
            else
                bus->devices = dev.get();
            previous = dev.get();
            r.owner[dev.get()] = &d;
            snap->devices.push_back(std::move(dev));
        }
        bus->prev = previousBus;
        if (previousBus)
            previousBus->next = bus.get();
        else
            r.busses = bus.get();
        previousBus = bus.get();
        snap->busses.push_back(std::move(bus));
    }
    r.snapshots.push_back(std::move(snap));
    // The result is 0 even when the list changed, so callers have to walk the buses to find out.
    return 0;
}

struct usb_bus *usb_get_busses(void) { return registry().busses; }

usb_dev_handle *usb_open(struct usb_device *dev)
{
    Registry &r = registry();
    auto it = r.owner.find(dev);
    if (it == r.owner.end())
        return nullptr;
    FakeUsbDevice *d = it->second;
    // Counts attempts, including those openFails refuses; openHandles counts only the successful
    // ones.
    ++d->opens;
    if (d->openFails)
        return nullptr;
    ++r.openHandles;
    return new usb_dev_handle{d, d->generation};
}

int usb_close(usb_dev_handle *h)
{
    if (!h)
        return -22;
    // Goes to the device directly, not through live, so a handle made stale by a reset or
    // unplugging can still be closed and counted.
    ++h->device->closes;
    --registry().openHandles;
    delete h;
    return 0;
}

int usb_get_string_simple(usb_dev_handle *h, int index, char *buffer, size_t length)
{
    FakeUsbDevice *d = live(h);
    if (!d || d->stringFails || length == 0)
        return -5;
    // Indexes 1 and 2 win over serialIndex if they coincide.
    const std::string *text = index == 1 ? &d->manufacturer
        : index == 2                     ? &d->product
        : index == d->serialIndex        ? &d->serial
                                         : nullptr;
    if (!text)
        return -32;
    // Leaves room for the terminator: "Adapter" into 5 bytes gives "Adap" and returns 4.
    const size_t n = std::min(text->size(), length - 1);
    std::memcpy(buffer, text->data(), n);
    buffer[n] = 0;
    return int(n);
}

int usb_set_configuration(usb_dev_handle *h, int configuration)
{
    FakeUsbDevice *d = live(h);
    if (!d)
        return -19;
    if (d->setConfigurationFails)
        return -1;
    d->configuration = configuration;
    return 0;
}

int usb_claim_interface(usb_dev_handle *h, int interface)
{
    FakeUsbDevice *d = live(h);
    if (!d)
        return -19;
    if (d->claimBusy)
        return -16;
    d->claimed.push_back(interface);
    return 0;
}

int usb_release_interface(usb_dev_handle *h, int interface)
{
    if (!h)
        return -22;
    // Recorded for stale handles too, since live is not asked.
    h->device->released.push_back(interface);
    return 0;
}

int usb_bulk_write(usb_dev_handle *h, int endpoint, const char *bytes, int size, int)
{
    FakeUsbDevice *d = live(h);
    if (!d)
        return -19;
    ++d->bulkWrites;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes);
    // The whole buffer is logged before the function runs, even if it then takes less or fails. A
    // negative size is logged as an empty transfer.
    d->writes.emplace_back(data, data + std::max(size, 0));
    return d->function ? d->function->bulkOut(endpoint, data, size) : size;
}

int usb_bulk_read(usb_dev_handle *h, int endpoint, char *bytes, int size, int timeout)
{
    FakeUsbDevice *d = live(h);
    if (!d)
        return -19;
    ++d->bulkReads;
    // Without a function the time-out is reported at once, with no waiting.
    return d->function
        ? d->function->bulkIn(endpoint, reinterpret_cast<unsigned char *>(bytes), size, timeout)
        : -110;
}

int usb_control_msg(usb_dev_handle *h, int type, int request, int value, int index, char *bytes,
                    int size, int)
{
    FakeUsbDevice *d = live(h);
    if (!d)
        return -19;
    ++d->controls;
    d->controlLog.push_back({type, request, value, index});
    return d->function ? d->function->control(type, request, value, index, bytes, size) : 0;
}

int usb_reset(usb_dev_handle *h)
{
    FakeUsbDevice *d = live(h);
    if (!d)
        return -19;
    ++d->resets;
    // The function's own reset may call reenumerate, perhaps with a new product ID. Comparing
    // generations keeps that result: if it went from 4 to 5 there, the default re-enumeration is
    // skipped, as it would overwrite hiddenFor and raise the generation again.
    const unsigned generation = d->generation;
    if (d->function)
        d->function->reset();
    // The device leaves the bus and comes back: handles from before no longer reach it.
    if (d->generation == generation)
        d->reenumerate(d->productId, 1);
    return 0;
}

} // extern "C"
