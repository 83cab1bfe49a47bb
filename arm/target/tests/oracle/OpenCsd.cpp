/*
 * Runs an ETMv3 trace through the OpenCSD library and collects its packets as text lines and the
 * executed instruction addresses as numbers. decodeWithOpenCsd() builds a decode tree, hooks two
 * callbacks to it and feeds it the trace; the callbacks write into the result through a shared
 * Context. The callbacks must be attached before the first data goes in, and the tree is destroyed
 * before the result is returned. Built without the library, the same function only reports that it
 * is missing.
 */
#include "arm/target/tests/oracle/OpenCsd.h"

#ifdef DRAVO_HAVE_OPENCSD

#include <opencsd/c_api/opencsd_c_api.h>
#include <opencsd/etmv3/trc_pkt_types_etmv3.h>

namespace {

// Handed to both callbacks as their untyped context. It only points at the caller's input and
// result, which outlive the decode tree.
struct Context
{
    const OpenCsdInput *input;
    OpenCsdResult *result;
};

QString hex(unsigned long long value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

// Reads a little-endian halfword of the image. The signed offset turns an address below the base
// negative, and both bytes must lie inside the image, or ok becomes false.
unsigned halfwordAt(const OpenCsdInput &in, unsigned long long address, bool &ok)
{
    const long long offset = (long long)address - (long long)in.imageBase;
    ok = offset >= 0 && offset + 2 <= in.image.size();
    if (!ok)
        return 0;
    return (unsigned char)in.image[int(offset)] | ((unsigned char)in.image[int(offset) + 1] << 8);
}

void packetIn(const void *context, const ocsd_datapath_op_t op, const ocsd_trc_index_t, const void *packetIn,
              const uint32_t, const uint8_t *)
{
    // Other operations, such as the end of the trace, carry no packet to list.
    if (op != OCSD_OP_DATA || !packetIn)
        return;
    auto *c = static_cast<const Context *>(context);
    const auto *p = static_cast<const ocsd_etmv3_pkt *>(packetIn);
    switch (p->type) {
    case ETM3_PKT_A_SYNC:
        c->result->packets << QStringLiteral("A-sync");
        break;
    case ETM3_PKT_I_SYNC:
        // Bit 0 is cleared, so the list shows the plain address without a Thumb mark.
        c->result->packets << QStringLiteral("I-sync ") + hex(p->addr.val & ~1ull);
        break;
    case ETM3_PKT_P_HDR: {
        QString atoms;
        // Atoms are listed from bit 0 up: num 3 with En_bits 110 in binary gives NEE.
        for (unsigned k = 0; k < p->atom.num; ++k)
            atoms += (p->atom.En_bits >> k) & 1 ? QLatin1Char('E') : QLatin1Char('N');
        c->result->packets << QStringLiteral("P-header ") + atoms;
        break;
    }
    case ETM3_PKT_BRANCH_ADDRESS: {
        QString line = QStringLiteral("branch ") + hex(p->addr.val & ~1ull);
        if (p->exception.bits.present)
            line += QStringLiteral(" exception %1").arg(p->exception.number);
        c->result->packets << line;
        break;
    }
    case ETM3_PKT_NOTSYNC:
    case ETM3_PKT_INCOMPLETE_EOT:
        break;
    default:
        c->result->packets << QStringLiteral("other %1").arg(int(p->type));
        break;
    }
}

ocsd_datapath_resp_t elementIn(const void *context, const ocsd_trc_index_t, const uint8_t,
                               const ocsd_generic_trace_elem *e)
{
    auto *c = static_cast<const Context *>(context);
    std::vector<unsigned> &out = c->result->addresses;
    switch (e->elem_type) {
    case OCSD_GEN_TRC_ELEM_INSTR_RANGE: {
        // Each instruction of the range, stepping by its length as the image gives it.
        // The library leaves the field unset on some ranges: read its bytes, not the enum.
        std::underlying_type_t<ocsd_isa> isa;
        std::memcpy(&isa, &e->isa, sizeof isa);
        const bool thumb = isa == std::underlying_type_t<ocsd_isa>(ocsd_isa_thumb2);
        unsigned long long a = e->st_addr;
        // en_addr is exclusive. It also bounds the walk should the steps taken from the image
        // disagree with the instruction count.
        for (unsigned n = 0; n < e->num_instr_range && a < e->en_addr; ++n) {
            out.push_back(unsigned(a) | (thumb ? 1u : 0u));
            if (!thumb) {
                a += 4;
                continue;
            }
            bool ok = false;
            const unsigned hw = halfwordAt(*c->input, a, ok);
            // A first halfword whose top five bits are 0x1D or more begins a 32-bit Thumb
            // instruction: 0xF000 gives 0x1E and steps 4, 0xBF00 gives 0x17 and steps 2. Outside
            // the image 2 is assumed.
            a += ok && (hw >> 11) >= 0x1D ? 4 : 2;
        }
        break;
    }
    case OCSD_GEN_TRC_ELEM_ADDR_NACC:
    case OCSD_GEN_TRC_ELEM_ADDR_UNKNOWN:
        // A run of losses leaves a single marker, however many elements report it.
        if (out.empty() || out.back() != 0xFFFFFFFFu)
            out.push_back(0xFFFFFFFFu);
        break;
    default:
        break;
    }
    return OCSD_RESP_CONT;
}

} // namespace

OpenCsdResult decodeWithOpenCsd(const OpenCsdInput &input)
{
    OpenCsdResult result;
    // Set before anything can fail, so a decode error differs from a missing library.
    result.available = true;
    Context context{&input, &result};
    // Raw packets go in as a single source without frame flags; the two framed forms differ only
    // in whether synchronisations are expected.
    const bool raw = input.framing == OpenCsdInput::Raw;
    const uint32_t flags = input.framing == OpenCsdInput::ETBFrames ? OCSD_DFRMTR_FRAME_MEM_ALIGN
                                                                    : OCSD_DFRMTR_HAS_FSYNCS;
    dcd_tree_handle_t tree = ocsd_create_dcd_tree(raw ? OCSD_TRC_SRC_SINGLE : OCSD_TRC_SRC_FRAME_FORMATTED,
                                                  raw ? 0 : flags);
    if (!tree) {
        result.error = QStringLiteral("cannot create a decode tree");
        return result;
    }
    ocsd_etmv3_cfg config{};
    config.reg_idr = input.etmidr;
    config.reg_ctrl = input.etmcr;
    config.reg_ccer = input.ccer;
    config.reg_trc_id = input.traceId;
    config.arch_ver = ARCH_V7;
    config.core_prof = profile_CortexM;
    // Filled in by the decoder's creation and then used to attach the packet callback to that
    // decoder.
    unsigned char id = 0;
    ocsd_err_t err = ocsd_dt_create_decoder(tree, OCSD_BUILTIN_DCD_ETMV3, OCSD_CREATE_FLG_FULL_DECODER, &config, &id);
    // Each step runs only while err is still OK, so the first failure is the one reported below.
    if (err == OCSD_OK && input.listPackets)
        err = ocsd_dt_attach_packet_callback(tree, id, OCSD_C_API_CB_PKT_MON, (void *)&packetIn, &context);
    if (err == OCSD_OK)
        err = ocsd_dt_set_gen_elem_outfn(tree, &elementIn, &context);
    if (err == OCSD_OK && !input.image.isEmpty())
        err = ocsd_dt_add_buffer_mem_acc(tree, input.imageBase, OCSD_MEM_SPACE_ANY,
                                         reinterpret_cast<const uint8_t *>(input.image.constData()),
                                         uint32_t(input.image.size()));
    if (err != OCSD_OK) {
        char text[256];
        ocsd_err_str(err, text, sizeof text);
        result.error = QString::fromLatin1(text);
        ocsd_destroy_dcd_tree(tree);
        return result;
    }
    uint32_t done = 0;
    const auto *bytes = reinterpret_cast<const uint8_t *>(input.trace.constData());
    const uint32_t size = uint32_t(input.trace.size());
    // The library may take only part of what it is offered, so done is both the offset into the
    // buffer and the trace index of the next call.
    while (done < size) {
        uint32_t used = 0;
        const ocsd_datapath_resp_t r = ocsd_dt_process_data(tree, OCSD_OP_DATA, done, size - done, bytes + done, &used);
        done += used;
        if (OCSD_DATA_RESP_IS_FATAL(r)) {
            result.error = QStringLiteral("decode error at byte %1").arg(done);
            break;
        }
        // No progress without a fatal response would otherwise repeat the same call for ever.
        if (used == 0)
            break;
    }
    // Lets the decoder flush what it still holds. The callbacks may run here too, so it comes
    // before the tree is destroyed.
    ocsd_dt_process_data(tree, OCSD_OP_EOT, 0, 0, nullptr, nullptr);
    ocsd_destroy_dcd_tree(tree);
    return result;
}

#else

OpenCsdResult decodeWithOpenCsd(const OpenCsdInput &)
{
    OpenCsdResult result;
    result.error = QStringLiteral("the CoreSight trace decode library (libopencsd-dev) is not installed");
    return result;
}

#endif
