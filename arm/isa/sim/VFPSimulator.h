// The floating-point unit of the simulated cores: 32 single registers overlaid on 32 doubles,
// FPSID/FPSCR/FPEXC, the register side of VFP loads and stores, and VFP data processing on the
// host FPU in IEEE single and double precision. The simulated rounding mode and exception flags
// are installed on the host only for the duration of one simulated operation; the host's own
// mode and flags are restored afterwards, so the rest of the program never sees them.
#pragma once

#include <cstdint>

class VFPSimulator
{
public:
    explicit VFPSimulator(bool bigEndian);

    // Registers 0, FPSID 0x42811000, FPSCR 0, FPEXC 0.
    void clear();

    // The transfer of MRC/MCR (VMOV core<->single or half of a double, VMRS, VMSR). index is
    // CRn x 2 + bit 2 of opc2. Coprocessor 10: opc1 0 a single, opc1 7 the system register
    // index / 2 (0 FPSID, 1 FPSCR, 8 FPEXC). Coprocessor 11: opc1 0/1 the low/high word of
    // D(CRn + 16 x N). False when the transfer is refused.
    bool getSingle(unsigned opc1, unsigned coprocessor, unsigned index, unsigned long *value);
    bool setSingle(unsigned opc1, unsigned coprocessor, unsigned index, unsigned value);
    // Two consecutive singles (index and index + 1).
    void getSingle(unsigned index, unsigned *first, unsigned *second);
    void setSingle(unsigned index, unsigned first, unsigned second);
    // The two words of D(index).
    void getDouble(unsigned index, unsigned *low, unsigned *high);
    void setDouble(unsigned index, unsigned low, unsigned high);
    // Operand reads and result writes with the flush-to-zero rules.
    float getSingle(unsigned index);
    double getDouble(unsigned index);
    void setSingle(unsigned index, float value);
    void setDouble(unsigned index, double value);

    // The register transfers of the core simulators (MRC, MCR, MCRR, MRRC with coprocessor 10
    // or 11); false when refused (the core raises its undefined-instruction exception).
    bool transferFromVFP(unsigned opc1, unsigned CRn, unsigned *value, unsigned coprocessor,
                         unsigned opc2);
    bool transferToVFP(unsigned opc1, unsigned CRn, unsigned value, unsigned coprocessor,
                       unsigned opc2);
    bool transferPairToVFP(unsigned first, unsigned second, unsigned coprocessor, unsigned opc,
                           unsigned CRm);
    bool transferPairFromVFP(unsigned *first, unsigned *second, unsigned coprocessor,
                             unsigned opc, unsigned CRm);
    // CDP with coprocessor 10 or 11 in terms of executeVFPInstruction.
    bool executeCoprocessorDataProcessing(unsigned opc1, unsigned CRn, unsigned CRd,
                                          unsigned coprocessor, unsigned opc2, unsigned CRm);

    // The register side of VLDR/VSTR/VLDM/VSTM/VPUSH/VPOP (offset in words).
    bool startLoadStore(bool P, bool U, bool D, bool W, bool L, unsigned Vd,
                        unsigned coprocessor, unsigned offset);
    // Once per memory word; true while another word follows.
    bool executeLoadStore(unsigned *word);

    // One data-processing instruction: opcode = (b23, b21, b20, b6); d, n, m are single numbers
    // (coprocessor 10) or double numbers (coprocessor 11). False: not a VFP instruction.
    bool executeVFPInstruction(unsigned opcode, unsigned coprocessor, unsigned d, unsigned n,
                               unsigned m);

    std::uint32_t m_vfpRegisters[64];
    std::uint32_t m_fpsid;
    std::uint32_t m_fpscr;
    std::uint32_t m_fpexc;
    bool m_transferPending;
    bool m_transferLoad;
    bool m_bigEndian;
    std::uint32_t m_transferCoprocessor;
    std::uint32_t m_transferIndex;
    std::uint32_t m_transferRemaining;
    std::uint32_t m_transferWord;

private:
    bool flushToZero() const { return (m_fpscr >> 24) & 1; }
    // Whether the operation under way has underflowed on the host.
    bool underflowed() const;
    template <class F> F flushedProduct(F a, F b);
    bool m_inOperation = false;
    bool dataProcessing(unsigned opcode, bool dbl, unsigned d, unsigned n, unsigned m);
    bool extension(unsigned selector, bool dbl, unsigned d, unsigned m);
    void compare(double a, double b, bool signalling, bool snan);
};

// Installs the host rounding mode of the RMode field (bits 23:22) of an FPSCR value:
// 0 nearest, 1 toward +infinity, 2 toward -infinity, 3 toward zero.
void setRoundingMode(unsigned fpscr);
// ORs the raised host exception flags into the cumulative bits of an FPSCR value.
void setExceptionBitsFromStatus(unsigned &fpscr);
