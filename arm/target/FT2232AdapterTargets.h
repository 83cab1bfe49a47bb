// The FT2232 adapters: each fixes its display name, device description, USB ids, the wiring
// of its sixteen lines and which optional properties exist; three of them rewire the reset
// lines from the open-drain or push-pull choice just before connecting.
#pragma once

#include "arm/target/FTD2xxARMTargetInterface.h"

// Any FT2232-based adapter: every USB and line property is listed and editable.
class GenericFT2232TargetInterface final : public FTD2xxARMTargetInterface
{
public:
    explicit GenericFT2232TargetInterface(TargetInterfaceHelperFunctions *callbacks);
    void getProperties(PropertyValueList &list) override;
};

class XverveSignalyzerHTargetInterface final : public FTD2xxARMTargetInterface
{
public:
    explicit XverveSignalyzerHTargetInterface(TargetInterfaceHelperFunctions *callbacks);
    void preConnect() override;
};

class AmontecJTAGkeyTargetInterface final : public FTD2xxARMTargetInterface
{
public:
    explicit AmontecJTAGkeyTargetInterface(TargetInterfaceHelperFunctions *callbacks);
    void preConnect() override;
};

class OlimexARMUSBTargetInterface : public FTD2xxARMTargetInterface
{
public:
    OlimexARMUSBTargetInterface(const char *productIds, const char *name, TargetInterfaceHelperFunctions *callbacks);
    void preConnect() override;
};

class OlimexARMUSBOCDTargetInterface final : public OlimexARMUSBTargetInterface
{
public:
    explicit OlimexARMUSBOCDTargetInterface(TargetInterfaceHelperFunctions *callbacks)
        : OlimexARMUSBTargetInterface("0x0003;0x002B", "Olimex ARM-USB-OCD", callbacks)
    {
    }
};

class OlimexARMUSBTinyTargetInterface final : public OlimexARMUSBTargetInterface
{
public:
    explicit OlimexARMUSBTinyTargetInterface(TargetInterfaceHelperFunctions *callbacks)
        : OlimexARMUSBTargetInterface("0x0004;0x002A", "Olimex ARM-USB-TINY", callbacks)
    {
    }
};

class BrevaneFT2232TargetInterface final : public FTD2xxARMTargetInterface
{
public:
    explicit BrevaneFT2232TargetInterface(TargetInterfaceHelperFunctions *callbacks);
};

class PhaseOneASTargetInterface final : public FTD2xxARMTargetInterface
{
public:
    explicit PhaseOneASTargetInterface(TargetInterfaceHelperFunctions *callbacks);
};

// The target of a factory class name among the FT2232 adapters the factories offer; null for
// any other name.
FTD2xxARMTargetInterface *createFT2232Target(const char *classname, TargetInterfaceHelperFunctions *callbacks);
