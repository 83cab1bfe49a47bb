/*
 * Describes FT2232-based adapters by their USB identification, default line masks and option
 * flags, which the constructors pass to the common base class. Where a reset line can be
 * open-drain or push-pull, preConnect calls rewire, which turns the user's choice into a new
 * outputValue and line mask. createFT2232Target builds an adapter from its class name.
 */
#include "arm/target/FT2232AdapterTargets.h"

#include <cstring>

namespace {

using Lines = FTD2xxARMTargetInterface::LineDefaults;
using O = FTD2xxARMTargetInterface::Option;

// outputValue, outputDirection, trst, trstXOR, srst, srstXOR, swdEnable, swdEnableXOR,
// swdDirection, swdDirectionXOR, connectedLed, connectedLedXOR, runningLed, runningLedXOR.
constexpr Lines kGeneric{0x0C08, 0x0F1B, 0x0400, 0, 0x0200, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The trst and srst masks are 0 here because preConnect fills in trstMask and srstMask from the
// open-drain choices.
constexpr Lines kSignalyzerH{0x0008, 0x1F0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Lines kJTAGkey{0x0C08, 0x0F1B, 0, 0, 0, 0, 0, 0, 0, 0, 0x1000, 0, 0x2000, 0};
// Only the test reset is rewired for this layout; its 0x0400 is the open-drain mask, and push-pull
// replaces it with 0x0100.
constexpr Lines kOlimex{0x0408, 0x0F1B, 0x0400, 0, 0x0200, 0x0200, 0, 0, 0, 0, 0, 0, 0x0800, 0x0800};
constexpr Lines kBrevane{0x0308, 0x031B, 0x0100, 0, 0x0200, 0, 0, 0, 0, 0, 0x0010, 0x0010, 0, 0};
// The reset bits are swapped against kBrevane: trst is 0x0200 and srst 0x0100.
constexpr Lines kPhaseOne{0x0708, 0x0FFB, 0x0200, 0, 0x0100, 0, 0, 0, 0, 0, 0x0800, 0x0800, 0x0400, 0x0400};

// One reset line's rewiring: by the open-drain choice, bits set and cleared in outputValue
// and the line mask.
struct Rewire {
    const char *choice, *mask;
    unsigned short openSet, openClear, pushSet, pushClear;
};

// Both names in r must be properties the target has. In the entries used here the push pair is the
// open pair swapped, so changing the choice undoes the earlier one and repeating it changes
// nothing.
void rewire(FTD2xxARMTargetInterface &t, const Rewire &r)
{
    PropertyValue *value = t.property("outputValue");
    unsigned v = unsigned(value->toInt()) & 0xFFFF;
    const bool openDrain = t.property(r.choice)->toBool();
    const unsigned set = openDrain ? r.openSet : r.pushSet, clear = openDrain ? r.openClear : r.pushClear;
    // For kJTAGkey, outputValue 0x0C08 with a push-pull test reset becomes (0x0C08 | 0x0100) &
    // ~0x0400 = 0x0908, and trstMask becomes 0x0100. With open drain it stays 0x0C08 and the mask
    // is 0x0400.
    v = (v | set) & ~clear;
    value->setValue(int(v));
    t.property(r.mask)->setValue(int(set));
}

} // namespace

GenericFT2232TargetInterface::GenericFT2232TargetInterface(TargetInterfaceHelperFunctions *callbacks)
    : FTD2xxARMTargetInterface("0x0403", "0x6001;0x6010;0x6011;0x6014", "", kGeneric, O::ChannelOption, callbacks,
                               "Generic FT2232 Device")
{
}

void GenericFT2232TargetInterface::getProperties(PropertyValueList &list)
{
    // The USB and line properties go in first, so they come ahead of what the base class adds.
    for (PropertyValue *v : usbAndLineProperties())
        list.appendUnique(v);
    FTD2xxARMTargetInterface::getProperties(list);
}

XverveSignalyzerHTargetInterface::XverveSignalyzerHTargetInterface(TargetInterfaceHelperFunctions *callbacks)
    : FTD2xxARMTargetInterface("0x0403", "0xBCA2", "Xverve Signalyzer H", kSignalyzerH,
                               O::SrstOpenDrainOption | O::TrstOpenDrainOption | O::ChannelOption, callbacks,
                               "Xverve Signalyzer H")
{
}

void XverveSignalyzerHTargetInterface::preConnect()
{
    rewire(*this, {"trstOpenDrain", "trstMask", 0x0400, 0x0200, 0x0200, 0x0400});
    // Builds on the outputValue the call before has stored. The two calls touch different bits:
    // with both lines open-drain, 0x0008 becomes 0x0408 and then 0x1408.
    rewire(*this, {"srstOpenDrain", "srstMask", 0x1000, 0x0800, 0x0800, 0x1000});
}

AmontecJTAGkeyTargetInterface::AmontecJTAGkeyTargetInterface(TargetInterfaceHelperFunctions *callbacks)
    : FTD2xxARMTargetInterface("0x0403", "0xCFF8", "Amontec JTAGkey", kJTAGkey,
                               O::SrstOpenDrainOption | O::TrstOpenDrainOption, callbacks, "Amontec JTAGkey")
{
}

void AmontecJTAGkeyTargetInterface::preConnect()
{
    rewire(*this, {"trstOpenDrain", "trstMask", 0x0400, 0x0100, 0x0100, 0x0400});
    // With both lines push-pull, the 0x0908 left by the test reset becomes 0x0308 here.
    rewire(*this, {"srstOpenDrain", "srstMask", 0x0800, 0x0200, 0x0200, 0x0800});
}

OlimexARMUSBTargetInterface::OlimexARMUSBTargetInterface(const char *productIds, const char *name,
                                                         TargetInterfaceHelperFunctions *callbacks)
    : FTD2xxARMTargetInterface("0x15BA", productIds, name, kOlimex, O::TrstOpenDrainOption, callbacks, name)
{
}

void OlimexARMUSBTargetInterface::preConnect()
{
    rewire(*this, {"trstOpenDrain", "trstMask", 0x0400, 0x0100, 0x0100, 0x0400});
}

BrevaneFT2232TargetInterface::BrevaneFT2232TargetInterface(TargetInterfaceHelperFunctions *callbacks)
    : FTD2xxARMTargetInterface("0x0403", "0x6010", "Brevane FT2232", kBrevane, 0, callbacks, "Brevane FT2232")
{
}

// Shares vendor and product number with BrevaneFT2232TargetInterface, so the product text is what
// tells the two apart.
PhaseOneASTargetInterface::PhaseOneASTargetInterface(TargetInterfaceHelperFunctions *callbacks)
    : FTD2xxARMTargetInterface("0x0403", "0x6010", "Phase One A/S", kPhaseOne, 0, callbacks, "Phase One A/S")
{
}

FTD2xxARMTargetInterface *createFT2232Target(const char *classname, TargetInterfaceHelperFunctions *callbacks)
{
    // std::strcmp must not be given a null pointer, so a null name returns early, with the same
    // result as an unknown one.
    if (!classname)
        return nullptr;
    // Names are compared exactly, case included. The object is newly allocated and passes to the
    // caller as a plain pointer.
    if (std::strcmp(classname, "GenericFT2232TargetInterface") == 0)
        return new GenericFT2232TargetInterface(callbacks);
    if (std::strcmp(classname, "XverveSignalyzerHTargetInterface") == 0)
        return new XverveSignalyzerHTargetInterface(callbacks);
    if (std::strcmp(classname, "AmontecJTAGkeyTargetInterface") == 0)
        return new AmontecJTAGkeyTargetInterface(callbacks);
    if (std::strcmp(classname, "OlimexARMUSBOCDTargetInterface") == 0)
        return new OlimexARMUSBOCDTargetInterface(callbacks);
    if (std::strcmp(classname, "OlimexARMUSBTinyTargetInterface") == 0)
        return new OlimexARMUSBTinyTargetInterface(callbacks);
    return nullptr;
}
