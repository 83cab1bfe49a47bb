// The binary contract between the generic debug-adapter target and a debug-adapter plug-in
// library: the abstract probe class the library implements, the host's call-back class, and
// the two plain exports. Both sides are built separately, so the slot order, the argument
// order and the argument types of every virtual operation are fixed: append nothing, reorder
// nothing.
#pragma once

#include <cstdint>

// An opaque property handle that the host hands out; a plug-in only keeps and returns it.
struct ARMGenericDebugInterfaceProperty;

// The host's call-backs, passed to init. Texts are zero-terminated 8-bit strings; integers are
// 32-bit signed. No destructor: the host owns the object.
class ARMGenericDebugInterfaceHelpers
{
public:
    virtual ARMGenericDebugInterfaceProperty *addEnumerationProperty(const char *name, const char *choices,
                                                                     const char *group, const char *shortDescription,
                                                                     const char *longDescription,
                                                                     const char *defaultValue) = 0;
    virtual ARMGenericDebugInterfaceProperty *addFilenameProperty(const char *name, const char *group,
                                                                  const char *shortDescription,
                                                                  const char *longDescription,
                                                                  const char *defaultValue) = 0;
    virtual ARMGenericDebugInterfaceProperty *addIntegerRangeProperty(const char *name, std::int32_t minimum,
                                                                      std::int32_t maximum, const char *suffix,
                                                                      const char *specialValueText,
                                                                      const char *group, const char *shortDescription,
                                                                      const char *longDescription,
                                                                      std::int32_t defaultValue) = 0;
    virtual ARMGenericDebugInterfaceProperty *addStatusProperty(const char *group, const char *shortDescription,
                                                                const char *longDescription) = 0;
    virtual ARMGenericDebugInterfaceProperty *addIntegerStatusProperty(const char *suffix,
                                                                       const char *specialValueText,
                                                                       const char *group,
                                                                       const char *shortDescription,
                                                                       const char *longDescription) = 0;
    virtual const char *getPropertyValue(ARMGenericDebugInterfaceProperty *property) = 0;
    virtual std::int32_t getIntegerPropertyValue(ARMGenericDebugInterfaceProperty *property) = 0;
    virtual void setPropertyValue(ARMGenericDebugInterfaceProperty *property, const char *value) = 0;
    virtual void setIntegerPropertyValue(ARMGenericDebugInterfaceProperty *property, std::int32_t value) = 0;
    virtual void outputMessage(const char *text) = 0;

protected:
    ~ARMGenericDebugInterfaceHelpers() = default;
};

// One probe, as the host drives it. A false result means failure, described by getLastError.
// No virtual destructor: the library's release export frees the object, and disconnect (not
// destruction) gives back every resource the object holds.
class ARMGenericDebugInterface
{
public:
    // Append only: the host passes these numbers across the library boundary.
    enum TargetInterfaceType { JTAG = 0, SWD = 1 };
    enum CoreType {
        ARM7TDMI = 0, ARM7TDMIS = 1, ARM720T = 2, ARM920T = 3, ARM946ES = 4, ARM966ES = 5, ARM968ES = 6,
        ARM926EJS = 7, CortexR4 = 8, CortexA8 = 9, CortexA9 = 10,
        CortexM0 = 100, CortexM1 = 101, CortexM3 = 102, CortexM4 = 103
    };
    // The register block of enterDebugState and exitDebugState: R0-R15, xPSR, MSP, PSP and the
    // CONTROL/FAULTMASK/BASEPRI/PRIMASK word (bits 31-24, 23-16, 15-8, 7-0).
    enum { RegisterBlockWords = 20, XPSR = 16, MSP = 17, PSP = 18, SpecialRegisters = 19 };

    virtual bool showUSBPixmap() = 0;
    virtual const char *implementation() = 0;
    virtual void init(ARMGenericDebugInterfaceHelpers *helpers) = 0;
    virtual const char *getLastError() = 0;
    virtual bool canListConnections() = 0;
    virtual const char *connectionHelpDescription() = 0;
    virtual const char *getConnection(int index) = 0;
    virtual bool canSpecifyTargetInterfaceType() = 0;
    virtual bool connect(const char *connectionName, TargetInterfaceType type) = 0;
    virtual void disconnect() = 0;
    virtual bool canResetTarget() = 0;
    virtual bool resetTarget(int delay) = 0;
    // The level of the system reset line: false asserts reset (line low), true releases it.
    virtual bool setNSRST(bool level) = 0;
    virtual bool canSetMaximumJTAGFrequency() = 0;
    virtual bool setMaximumJTAGFrequency(unsigned frequency) = 0;
    virtual bool canJTAG() = 0;
    // Bit i of each array (least significant bit of the first byte first) is clock i.
    virtual bool cycleJTAG(const unsigned char *tdi, const unsigned char *tms, unsigned char *tdo,
                           unsigned count) = 0;
    virtual bool scanJTAG(bool instructionRegister, unsigned bitsBefore, unsigned bitsAfter, unsigned bitCount,
                          const unsigned char *in, unsigned char *out) = 0;
    // The device's identification code (the host's IDCODE); 0 when it cannot be read.
    virtual unsigned selectDevice(CoreType core, bool littleEndian, unsigned irBitsAfter, unsigned irBitsBefore,
                                  unsigned drBitsAfter, unsigned drBitsBefore) = 0;
    virtual bool writeDebugRegister(unsigned address, unsigned count, const std::uint32_t *values,
                                    unsigned timeout, unsigned *status) = 0;
    virtual bool readDebugRegister(unsigned address, unsigned count, std::uint32_t *values, unsigned timeout,
                                   unsigned *status) = 0;
    virtual bool enterDebugState(std::uint32_t *registers) = 0;
    virtual bool exitDebugState(const std::uint32_t *registers, bool step) = 0;
    virtual bool writeBytes(std::uint32_t address, unsigned count, const unsigned char *data, bool byteAccess) = 0;
    virtual bool readBytes(std::uint32_t address, unsigned count, unsigned char *data, bool byteAccess) = 0;
    virtual bool writeHalfWords(std::uint32_t address, unsigned count, const std::uint16_t *data) = 0;
    virtual bool readHalfWords(std::uint32_t address, unsigned count, std::uint16_t *data) = 0;
    virtual bool writeWords(std::uint32_t address, unsigned count, const std::uint32_t *data) = 0;
    virtual bool readWords(std::uint32_t address, unsigned count, std::uint32_t *data) = 0;
    virtual bool readCPRegister(unsigned coprocessor, unsigned crn, unsigned crm, unsigned opc1, unsigned opc2,
                                std::uint32_t *value) = 0;
    virtual bool writeCPRegister(unsigned coprocessor, unsigned crn, unsigned crm, unsigned opc1, unsigned opc2,
                                 std::uint32_t value) = 0;
    virtual bool canTrace() = 0;
    virtual bool startTraceCapture() = 0;
    virtual bool stopTraceCapture() = 0;
    virtual bool getTraceData(unsigned char **data, unsigned *length) = 0;
    virtual bool releaseTraceData(unsigned char *data) = 0;

protected:
    ~ARMGenericDebugInterface() = default;
};

// The two exports every plug-in library defines under these plain names.
extern "C" {
typedef ARMGenericDebugInterface *(*AllocateARMGenericDebugInterfaceFunction)();
typedef void (*ReleaseARMGenericDebugInterfaceFunction)(ARMGenericDebugInterface *);
}
#define DRAVO_ADAPTER_ALLOCATE_EXPORT "AllocateARMGenericDebugInterface"
#define DRAVO_ADAPTER_RELEASE_EXPORT "ReleaseARMGenericDebugInterface"
