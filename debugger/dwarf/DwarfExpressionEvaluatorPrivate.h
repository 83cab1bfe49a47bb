// The DWARF numbers the expression evaluator's files use, and the small helpers they share.
#pragma once

#include "debugger/dwarf/DwarfExpressionEvaluator.h"

#include <algorithm>
#include <vector>

namespace dwexpr {

enum : int {
    TAG_array_type = 0x01, TAG_class_type = 0x02, TAG_enumeration_type = 0x04, TAG_formal_parameter = 0x05,
    TAG_member = 0x0d, TAG_pointer_type = 0x0f, TAG_reference_type = 0x10, TAG_compile_unit = 0x11,
    TAG_structure_type = 0x13, TAG_subroutine_type = 0x15, TAG_typedef = 0x16, TAG_union_type = 0x17,
    TAG_inheritance = 0x1c, TAG_subrange_type = 0x21, TAG_base_type = 0x24, TAG_const_type = 0x26,
    TAG_enumerator = 0x28, TAG_subprogram = 0x2e, TAG_variable = 0x34, TAG_volatile_type = 0x35,
    TAG_rvalue_reference_type = 0x42,

    AT_location = 0x02, AT_name = 0x03, AT_byte_size = 0x0b, AT_bit_offset = 0x0c, AT_bit_size = 0x0d,
    AT_low_pc = 0x11, AT_high_pc = 0x12, AT_const_value = 0x1c, AT_upper_bound = 0x2f, AT_count = 0x37,
    AT_data_member_location = 0x38, AT_declaration = 0x3c, AT_encoding = 0x3e, AT_external = 0x3f,
    AT_type = 0x49, AT_data_bit_offset = 0x6b,

    ATE_address = 1, ATE_boolean = 2, ATE_float = 4, ATE_signed = 5, ATE_signed_char = 6, ATE_unsigned = 7,
    ATE_unsigned_char = 8, ATE_UTF = 0x10,

    FORM_data1 = 0x0b, FORM_data4 = 0x06, FORM_string = 0x08, FORM_ref4 = 0x13,

    OP_addr = 0x03,
};

inline bool isPointer(int tag)
{
    return tag == TAG_pointer_type || tag == TAG_reference_type || tag == TAG_rvalue_reference_type;
}

inline bool isAggregate(int tag)
{
    return tag == TAG_structure_type || tag == TAG_class_type || tag == TAG_union_type;
}

inline bool isQualifier(int tag)
{
    return tag == TAG_typedef || tag == TAG_const_type || tag == TAG_volatile_type;
}

// The entry's unsigned constant attribute, or `otherwise`.
inline unsigned constant(DwarfDebuggingInformationEntry *e, int attribute, unsigned otherwise)
{
    DwarfAttributeValue v;
    return e && e->getAttribute(attribute, v, false) ? v.value : otherwise;
}

inline bool has(DwarfDebuggingInformationEntry *e, int attribute)
{
    DwarfAttributeValue v;
    return e && e->getAttribute(attribute, v, false);
}

inline const char *nameOf(DwarfDebuggingInformationEntry *e)
{
    const char *n = e ? e->getName() : nullptr;
    return n ? n : "";
}

// Leaves the block stack as deep as it was when the guard was made, also when an access to the
// target throws.
class BlockGuard
{
public:
    explicit BlockGuard(DebugExpressionParser *parser) : m_parser(parser), m_depth(parser->blockDepth()) {}
    ~BlockGuard()
    {
        while (m_parser->blockDepth() > m_depth)
            m_parser->discardMemoryBuffer();
    }
    BlockGuard(const BlockGuard &) = delete;
    BlockGuard &operator=(const BlockGuard &) = delete;

private:
    DebugExpressionParser *m_parser;
    int m_depth;
};

// Counts the nesting of a type walk; deeper() is false once the limit is reached.
class DepthGuard
{
public:
    explicit DepthGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    bool tooDeep() const { return m_depth > DwarfExpressionEvaluator::maxTypeDepth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

// Marks a type as being walked by value (its members or elements) for the guard's lifetime.
// A type met again inside itself without a pointer in between is malformed information (no C
// type contains itself): recursive() tells the walk to stop there, which also keeps a walk with
// two such members from growing exponentially.
class OpenType
{
public:
    OpenType(std::vector<DwarfDebuggingInformationEntry *> &open, DwarfDebuggingInformationEntry *type)
        : m_open(open), m_recursive(std::find(open.begin(), open.end(), type) != open.end())
    {
        if (!m_recursive)
            m_open.push_back(type);
    }
    ~OpenType()
    {
        if (!m_recursive)
            m_open.pop_back();
    }
    bool recursive() const { return m_recursive; }
    OpenType(const OpenType &) = delete;
    OpenType &operator=(const OpenType &) = delete;

private:
    std::vector<DwarfDebuggingInformationEntry *> &m_open;
    bool m_recursive;
};

} // namespace dwexpr
