#include "debugger/DwarfNames.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

unsigned int decodeLEB128Word(const unsigned char *&p)
{
    unsigned int result = 0;
    unsigned shift = 0;
    unsigned char byte;
    do {
        byte = *p++;
        if (shift < 32)
            result |= unsigned(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    return result;
}

int decodeLEB128Sword(const unsigned char *&p)
{
    unsigned int result = 0;
    unsigned shift = 0;
    unsigned char byte;
    do {
        byte = *p++;
        if (shift < 32)
            result |= unsigned(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    if (shift < 32 && (byte & 0x40))
        result |= ~0u << shift;
    return int(result);
}

namespace {

struct Name {
    int code;
    const char *name;
};

// The longest text: "unexpected unexpected DW_VIRTUALITY 0xffffffff" (47 characters).
char unknownText[64];

template <size_t N>
const char *find(const Name (&table)[N], int code, const char *family)
{
    const Name *end = table + N;
    const Name *p = std::lower_bound(table, end, code, [](const Name &n, int c) { return n.code < c; });
    if (p != end && p->code == code)
        return p->name;
    std::snprintf(unknownText, sizeof unknownText, "unexpected %s 0x%x", family, unsigned(code));
    return unknownText;
}

// Each table is sorted by code.
const Name tagNames[] = {
    {0x1, "DW_TAG_array_type"},
    {0x2, "DW_TAG_class_type"},
    {0x3, "DW_TAG_entry_point"},
    {0x4, "DW_TAG_enumeration_type"},
    {0x5, "DW_TAG_formal_parameter"},
    {0x8, "DW_TAG_imported_declaration"},
    {0xa, "DW_TAG_label"},
    {0xb, "DW_TAG_lexical_block"},
    {0xd, "DW_TAG_member"},
    {0xf, "DW_TAG_pointer_type"},
    {0x10, "DW_TAG_reference_type"},
    {0x11, "DW_TAG_compile_unit"},
    {0x12, "DW_TAG_string_type"},
    {0x13, "DW_TAG_structure_type"},
    {0x15, "DW_TAG_subroutine_type"},
    {0x16, "DW_TAG_typedef"},
    {0x17, "DW_TAG_union_type"},
    {0x18, "DW_TAG_unspecified_parameters"},
    {0x19, "DW_TAG_variant"},
    {0x1a, "DW_TAG_common_block"},
    {0x1b, "DW_TAG_common_inclusion"},
    {0x1c, "DW_TAG_inheritance"},
    {0x1d, "DW_TAG_inlined_subroutine"},
    {0x1e, "DW_TAG_module"},
    {0x1f, "DW_TAG_ptr_to_member_type"},
    {0x20, "DW_TAG_set_type"},
    {0x21, "DW_TAG_subrange_type"},
    {0x22, "DW_TAG_with_stmt"},
    {0x23, "DW_TAG_access_declaration"},
    {0x24, "DW_TAG_base_type"},
    {0x25, "DW_TAG_catch_block"},
    {0x26, "DW_TAG_const_type"},
    {0x27, "DW_TAG_constant"},
    {0x28, "DW_TAG_enumerator"},
    {0x29, "DW_TAG_file_type"},
    {0x2a, "DW_TAG_friend"},
    {0x2b, "DW_TAG_namelist"},
    {0x2c, "DW_TAG_namelist_item"},
    {0x2d, "DW_TAG_packed_type"},
    {0x2e, "DW_TAG_subprogram"},
    {0x2f, "DW_TAG_template_type_parameter"},
    {0x30, "DW_TAG_template_value_parameter"},
    {0x31, "DW_TAG_thrown_type"},
    {0x32, "DW_TAG_try_block"},
    {0x33, "DW_TAG_variant_part"},
    {0x34, "DW_TAG_variable"},
    {0x35, "DW_TAG_volatile_type"},
    {0x36, "DW_TAG_dwarf_procedure"},
    {0x37, "DW_TAG_restrict_type"},
    {0x38, "DW_TAG_interface_type"},
    {0x39, "DW_TAG_namespace"},
    {0x3a, "DW_TAG_imported_module"},
    {0x3b, "DW_TAG_unspecified_type"},
    {0x3c, "DW_TAG_partial_unit"},
    {0x3d, "DW_TAG_imported_unit"},
    {0x3f, "DW_TAG_condition"},
    {0x40, "DW_TAG_shared_type"},
    {0x41, "DW_TAG_type_unit"},
    {0x42, "DW_TAG_rvalue_reference_type"},
    {0x43, "DW_TAG_template_alias"},
    {0x44, "DW_TAG_coarray_type"},
    {0x45, "DW_TAG_generic_subrange"},
    {0x46, "DW_TAG_dynamic_type"},
    {0x47, "DW_TAG_atomic_type"},
    {0x48, "DW_TAG_call_site"},
    {0x49, "DW_TAG_call_site_parameter"},
    {0x4a, "DW_TAG_skeleton_unit"},
    {0x4b, "DW_TAG_immutable_type"},
    {0x4080, "DW_TAG_lo_user"},
    {0x4081, "DW_TAG_MIPS_loop"},
    {0xffff, "DW_TAG_hi_user"},
};
}

const char *DW_TAG_toString(int code)
{
    return find(tagNames, code, "unexpected DW_TAG");
}

namespace {
const Name childrenNames[] = {
    {0x0, "DW_CHILDREN_no"},
    {0x1, "DW_CHILDREN_yes"},
};
}

const char *DW_CHILDREN_toString(int code)
{
    return find(childrenNames, code, "unexpected DW_CHILDREN");
}

namespace {
const Name atNames[] = {
    {0x1, "DW_AT_sibling"},
    {0x2, "DW_AT_location"},
    {0x3, "DW_AT_name"},
    {0x9, "DW_AT_ordering"},
    {0xa, "DW_AT_subscr_data"},
    {0xb, "DW_AT_byte_size"},
    {0xc, "DW_AT_bit_offset"},
    {0xd, "DW_AT_bit_size"},
    {0xf, "DW_AT_element_list"},
    {0x10, "DW_AT_stmt_list"},
    {0x11, "DW_AT_low_pc"},
    {0x12, "DW_AT_high_pc"},
    {0x13, "DW_AT_language"},
    {0x14, "DW_AT_member"},
    {0x15, "DW_AT_discr"},
    {0x16, "DW_AT_discr_value"},
    {0x17, "DW_AT_visibility"},
    {0x18, "DW_AT_import"},
    {0x19, "DW_AT_string_length"},
    {0x1a, "DW_AT_common_reference"},
    {0x1b, "DW_AT_comp_dir"},
    {0x1c, "DW_AT_const_value"},
    {0x1d, "DW_AT_containing_type"},
    {0x1e, "DW_AT_default_value"},
    {0x20, "DW_AT_inline"},
    {0x21, "DW_AT_is_optional"},
    {0x22, "DW_AT_lower_bound"},
    {0x25, "DW_AT_producer"},
    {0x27, "DW_AT_prototyped"},
    {0x2a, "DW_AT_return_addr"},
    {0x2c, "DW_AT_start_scope"},
    {0x2e, "DW_AT_stride_size"},
    {0x2f, "DW_AT_upper_bound"},
    {0x31, "DW_AT_abstract_origin"},
    {0x32, "DW_AT_accessibility"},
    {0x33, "DW_AT_address_class"},
    {0x34, "DW_AT_artificial"},
    {0x35, "DW_AT_base_types"},
    {0x36, "DW_AT_calling_convention"},
    {0x37, "DW_AT_count"},
    {0x38, "DW_AT_data_member_location"},
    {0x39, "DW_AT_decl_column"},
    {0x3a, "DW_AT_decl_file"},
    {0x3b, "DW_AT_decl_line"},
    {0x3c, "DW_AT_declaration"},
    {0x3d, "DW_AT_discr_list"},
    {0x3e, "DW_AT_encoding"},
    {0x3f, "DW_AT_external"},
    {0x40, "DW_AT_frame_base"},
    {0x41, "DW_AT_friend"},
    {0x42, "DW_AT_identifier_case"},
    {0x43, "DW_AT_macro_info"},
    {0x44, "DW_AT_namelist_items"},
    {0x45, "DW_AT_priority"},
    {0x46, "DW_AT_segment"},
    {0x47, "DW_AT_specification"},
    {0x48, "DW_AT_static_link"},
    {0x49, "DW_AT_type"},
    {0x4a, "DW_AT_use_location"},
    {0x4b, "DW_AT_variable_parameter"},
    {0x4c, "DW_AT_virtuality"},
    {0x4d, "DW_AT_vtable_elem_location"},
    {0x4e, "DW_AT_allocated"},
    {0x4f, "DW_AT_associated"},
    {0x50, "DW_AT_data_location"},
    {0x51, "DW_AT_stride"},
    {0x52, "DW_AT_entry_pc"},
    {0x53, "DW_AT_use_UTF8"},
    {0x54, "DW_AT_extension"},
    {0x55, "DW_AT_ranges"},
    {0x56, "DW_AT_trampoline"},
    {0x57, "DW_AT_call_column"},
    {0x58, "DW_AT_call_file"},
    {0x59, "DW_AT_call_line"},
    {0x5a, "DW_AT_description"},
    {0x5b, "DW_AT_binary_scale"},
    {0x5c, "DW_AT_decimal_scale"},
    {0x5d, "DW_AT_small"},
    {0x5e, "DW_AT_decimal_sign"},
    {0x5f, "DW_AT_digit_count"},
    {0x60, "DW_AT_picture_string"},
    {0x61, "DW_AT_mutable"},
    {0x62, "DW_AT_threads_scaled"},
    {0x63, "DW_AT_explicit"},
    {0x64, "DW_AT_object_pointer"},
    {0x65, "DW_AT_endianity"},
    {0x66, "DW_AT_elemental"},
    {0x67, "DW_AT_pure"},
    {0x68, "DW_AT_recursive"},
    {0x69, "DW_AT_signature"},
    {0x6a, "DW_AT_main_subprogram"},
    {0x6b, "DW_AT_main_data_bit_offset"},
    {0x6c, "DW_AT_const_expr"},
    {0x6d, "DW_AT_enum_class"},
    {0x6e, "DW_AT_linkage_name"},
    {0x6f, "DW_AT_string_length_bit_size"},
    {0x70, "DW_AT_string_length_byte_size"},
    {0x71, "DW_AT_rank"},
    {0x72, "DW_AT_str_offsets_base"},
    {0x73, "DW_AT_addr_base"},
    {0x74, "DW_AT_rnglists_base"},
    {0x76, "DW_AT_dwo_name"},
    {0x77, "DW_AT_reference"},
    {0x78, "DW_AT_rvalue_reference"},
    {0x79, "DW_AT_macros"},
    {0x7a, "DW_AT_call_all_calls"},
    {0x7b, "DW_AT_call_all_source_calls"},
    {0x7c, "DW_AT_call_all_tail_calls"},
    {0x7d, "DW_AT_call_return_pc"},
    {0x7e, "DW_AT_call_value"},
    {0x7f, "DW_AT_call_origin"},
    {0x80, "DW_AT_call_parameter"},
    {0x81, "DW_AT_call_pc"},
    {0x82, "DW_AT_call_tail_call"},
    {0x83, "DW_AT_call_target"},
    {0x84, "DW_AT_call_target_clobbered"},
    {0x85, "DW_AT_call_data_location"},
    {0x86, "DW_AT_call_data_value"},
    {0x87, "DW_AT_noreturn"},
    {0x88, "DW_AT_alignment"},
    {0x89, "DW_AT_export_symbols"},
    {0x8a, "DW_AT_deleted"},
    {0x8b, "DW_AT_defaulted"},
    {0x8c, "DW_AT_loclists_base"},
    {0x2000, "DW_AT_lo_user"},
    {0x2001, "DW_AT_MIPS_fde"},
    {0x2002, "DW_AT_MIPS_loop_begin"},
    {0x2003, "DW_AT_MIPS_tail_loop_begin"},
    {0x2004, "DW_AT_MIPS_epilog_begin"},
    {0x2005, "DW_AT_MIPS_loop_unroll_factor"},
    {0x2006, "DW_AT_MIPS_software_pipeline_depth"},
    {0x2007, "DW_AT_MIPS_linkage_name"},
    {0x2008, "DW_AT_MIPS_stride"},
    {0x2009, "DW_AT_MIPS_abstract_name"},
    {0x200a, "DW_AT_MIPS_clone_origin"},
    {0x200b, "DW_AT_MIPS_has_inlines"},
    {0x200c, "DW_AT_MIPS_stride_byte"},
    {0x200d, "DW_AT_MIPS_stride_elem"},
    {0x200e, "DW_AT_MIPS_ptr_dopetype"},
    {0x200f, "DW_AT_MIPS_allocatable_dopetype"},
    {0x2010, "DW_AT_MIPS_assumed_shape_dopetype"},
    {0x2011, "DW_AT_MIPS_assumed_size"},
    {0x2101, "DW_AT_sf_names"},
    {0x2102, "DW_AT_src_info"},
    {0x2103, "DW_AT_mac_info"},
    {0x2104, "DW_AT_src_coords"},
    {0x2105, "DW_AT_body_begin"},
    {0x2106, "DW_AT_body_end"},
    {0x3fff, "DW_AT_hi_user"},
};
}

const char *DW_AT_toString(int code)
{
    return find(atNames, code, "unexpected DW_AT");
}

namespace {
const Name formNames[] = {
    {0x1, "DW_FORM_addr"},
    {0x3, "DW_FORM_block2"},
    {0x4, "DW_FORM_block4"},
    {0x5, "DW_FORM_data2"},
    {0x6, "DW_FORM_data4"},
    {0x7, "DW_FORM_data8"},
    {0x8, "DW_FORM_string"},
    {0x9, "DW_FORM_block"},
    {0xa, "DW_FORM_block1"},
    {0xb, "DW_FORM_data1"},
    {0xc, "DW_FORM_flag"},
    {0xd, "DW_FORM_sdata"},
    {0xe, "DW_FORM_strp"},
    {0xf, "DW_FORM_udata"},
    {0x10, "DW_FORM_ref_addr"},
    {0x11, "DW_FORM_ref1"},
    {0x12, "DW_FORM_ref2"},
    {0x13, "DW_FORM_ref4"},
    {0x14, "DW_FORM_ref8"},
    {0x15, "DW_FORM_ref_udata"},
    {0x16, "DW_FORM_indirect"},
    {0x17, "DW_FORM_sec_offset"},
    {0x18, "DW_FORM_exprloc"},
    {0x19, "DW_FORM_flag_present"},
    {0x1a, "DW_FORM_strx"},
    {0x1b, "DW_FORM_addrx"},
    {0x1c, "DW_FORM_ref_sup4"},
    {0x1d, "DW_FORM_strp_sup"},
    {0x1e, "DW_FORM_data16"},
    {0x1f, "DW_FORM_line_strp"},
    {0x20, "DW_FORM_ref_sig8"},
    {0x21, "DW_FORM_implicit_const"},
    {0x22, "DW_FORM_loclistx"},
    {0x23, "DW_FORM_rnglistx"},
    {0x24, "DW_FORM_ref_sup8"},
    {0x25, "DW_FORM_strx1"},
    {0x26, "DW_FORM_strx2"},
    {0x27, "DW_FORM_strx3"},
    {0x28, "DW_FORM_strx4"},
    {0x29, "DW_FORM_addrx1"},
    {0x2a, "DW_FORM_addrx2"},
    {0x2b, "DW_FORM_addrx3"},
    {0x2c, "DW_FORM_addrx4"},
};
}

const char *DW_FORM_toString(int code)
{
    return find(formNames, code, "unexpected DW_FORM");
}

namespace {
const Name opNames[] = {
    {0x3, "DW_OP_addr"},
    {0x6, "DW_OP_deref"},
    {0x8, "DW_OP_const1u"},
    {0x9, "DW_OP_const1s"},
    {0xa, "DW_OP_const2u"},
    {0xb, "DW_OP_const2s"},
    {0xc, "DW_OP_const4u"},
    {0xd, "DW_OP_const4s"},
    {0xe, "DW_OP_const8u"},
    {0xf, "DW_OP_const8s"},
    {0x10, "DW_OP_constu"},
    {0x11, "DW_OP_consts"},
    {0x12, "DW_OP_dup"},
    {0x13, "DW_OP_drop"},
    {0x14, "DW_OP_over"},
    {0x15, "DW_OP_pick"},
    {0x16, "DW_OP_swap"},
    {0x17, "DW_OP_rot"},
    {0x18, "DW_OP_xderef"},
    {0x19, "DW_OP_abs"},
    {0x1a, "DW_OP_and"},
    {0x1b, "DW_OP_div"},
    {0x1c, "DW_OP_minus"},
    {0x1d, "DW_OP_mod"},
    {0x1e, "DW_OP_mul"},
    {0x1f, "DW_OP_neg"},
    {0x20, "DW_OP_not"},
    {0x21, "DW_OP_or"},
    {0x22, "DW_OP_plus"},
    {0x23, "DW_OP_plus_uconst"},
    {0x24, "DW_OP_shl"},
    {0x25, "DW_OP_shr"},
    {0x26, "DW_OP_shra"},
    {0x27, "DW_OP_xor"},
    {0x28, "DW_OP_bra"},
    {0x29, "DW_OP_eq"},
    {0x2a, "DW_OP_ge"},
    {0x2b, "DW_OP_gt"},
    {0x2c, "DW_OP_le"},
    {0x2d, "DW_OP_lt"},
    {0x2e, "DW_OP_ne"},
    {0x2f, "DW_OP_skip"},
    {0x30, "DW_OP_lit0"},
    {0x31, "DW_OP_lit1"},
    {0x32, "DW_OP_lit2"},
    {0x33, "DW_OP_lit3"},
    {0x34, "DW_OP_lit4"},
    {0x35, "DW_OP_lit5"},
    {0x36, "DW_OP_lit6"},
    {0x37, "DW_OP_lit7"},
    {0x38, "DW_OP_lit8"},
    {0x39, "DW_OP_lit9"},
    {0x3a, "DW_OP_lit10"},
    {0x3b, "DW_OP_lit11"},
    {0x3c, "DW_OP_lit12"},
    {0x3d, "DW_OP_lit13"},
    {0x3e, "DW_OP_lit14"},
    {0x3f, "DW_OP_lit15"},
    {0x40, "DW_OP_lit16"},
    {0x41, "DW_OP_lit17"},
    {0x42, "DW_OP_lit18"},
    {0x43, "DW_OP_lit19"},
    {0x44, "DW_OP_lit20"},
    {0x45, "DW_OP_lit21"},
    {0x46, "DW_OP_lit22"},
    {0x47, "DW_OP_lit23"},
    {0x48, "DW_OP_lit24"},
    {0x49, "DW_OP_lit25"},
    {0x4a, "DW_OP_lit26"},
    {0x4b, "DW_OP_lit27"},
    {0x4c, "DW_OP_lit28"},
    {0x4d, "DW_OP_lit29"},
    {0x4e, "DW_OP_lit30"},
    {0x4f, "DW_OP_lit31"},
    {0x50, "DW_OP_reg0"},
    {0x51, "DW_OP_reg1"},
    {0x52, "DW_OP_reg2"},
    {0x53, "DW_OP_reg3"},
    {0x54, "DW_OP_reg4"},
    {0x55, "DW_OP_reg5"},
    {0x56, "DW_OP_reg6"},
    {0x57, "DW_OP_reg7"},
    {0x58, "DW_OP_reg8"},
    {0x59, "DW_OP_reg9"},
    {0x5a, "DW_OP_reg10"},
    {0x5b, "DW_OP_reg11"},
    {0x5c, "DW_OP_reg12"},
    {0x5d, "DW_OP_reg13"},
    {0x5e, "DW_OP_reg14"},
    {0x5f, "DW_OP_reg15"},
    {0x60, "DW_OP_reg16"},
    {0x61, "DW_OP_reg17"},
    {0x62, "DW_OP_reg18"},
    {0x63, "DW_OP_reg19"},
    {0x64, "DW_OP_reg20"},
    {0x65, "DW_OP_reg21"},
    {0x66, "DW_OP_reg22"},
    {0x67, "DW_OP_reg23"},
    {0x68, "DW_OP_reg24"},
    {0x69, "DW_OP_reg25"},
    {0x6a, "DW_OP_reg26"},
    {0x6b, "DW_OP_reg27"},
    {0x6c, "DW_OP_reg28"},
    {0x6d, "DW_OP_reg29"},
    {0x6e, "DW_OP_reg30"},
    {0x6f, "DW_OP_reg31"},
    {0x70, "DW_OP_breg0"},
    {0x71, "DW_OP_breg1"},
    {0x72, "DW_OP_breg2"},
    {0x73, "DW_OP_breg3"},
    {0x74, "DW_OP_breg4"},
    {0x75, "DW_OP_breg5"},
    {0x76, "DW_OP_breg6"},
    {0x77, "DW_OP_breg7"},
    {0x78, "DW_OP_breg8"},
    {0x79, "DW_OP_breg9"},
    {0x7a, "DW_OP_breg10"},
    {0x7b, "DW_OP_breg11"},
    {0x7c, "DW_OP_breg12"},
    {0x7d, "DW_OP_breg13"},
    {0x7e, "DW_OP_breg14"},
    {0x7f, "DW_OP_breg15"},
    {0x80, "DW_OP_breg16"},
    {0x81, "DW_OP_breg17"},
    {0x82, "DW_OP_breg18"},
    {0x83, "DW_OP_breg19"},
    {0x84, "DW_OP_breg20"},
    {0x85, "DW_OP_breg21"},
    {0x86, "DW_OP_breg22"},
    {0x87, "DW_OP_breg23"},
    {0x88, "DW_OP_breg24"},
    {0x89, "DW_OP_breg25"},
    {0x8a, "DW_OP_breg26"},
    {0x8b, "DW_OP_breg27"},
    {0x8c, "DW_OP_breg28"},
    {0x8d, "DW_OP_breg29"},
    {0x8e, "DW_OP_breg30"},
    {0x8f, "DW_OP_breg31"},
    {0x90, "DW_OP_regx"},
    {0x91, "DW_OP_fbreg"},
    {0x92, "DW_OP_bregx"},
    {0x93, "DW_OP_piece"},
    {0x94, "DW_OP_deref_size"},
    {0x95, "DW_OP_xderef_size"},
    {0x96, "DW_OP_nop"},
    {0x97, "DW_OP_push_object_address"},
    {0x98, "DW_OP_call2"},
    {0x99, "DW_OP_call4"},
    {0x9a, "DW_OP_call_ref"},
    {0x9b, "DW_OP_form_tls_address"},
    {0x9c, "DW_OP_call_frame_cfa"},
    {0x9d, "DW_OP_bit_piece"},
    {0x9e, "DW_OP_implicit_value"},
    {0x9f, "DW_OP_stack_value"},
    {0xe0, "DW_OP_lo_user"},
    {0xff, "DW_OP_hi_user"},
};
}

const char *DW_OP_toString(int code)
{
    return find(opNames, code, "unexpected DW_OP");
}

namespace {
const Name ateNames[] = {
    {0x1, "DW_ATE_address"},
    {0x2, "DW_ATE_boolean"},
    {0x3, "DW_ATE_complex_float"},
    {0x4, "DW_ATE_float"},
    {0x5, "DW_ATE_signed"},
    {0x6, "DW_ATE_signed_char"},
    {0x7, "DW_ATE_unsigned"},
    {0x8, "DW_ATE_unsigned_char"},
    {0x9, "DW_ATE_imaginary_float"},
    {0xa, "DW_ATE_packed_decimal"},
    {0xb, "DW_ATE_numeric_string"},
    {0xc, "DW_ATE_edited"},
    {0xd, "DW_ATE_signed_fixed"},
    {0xe, "DW_ATE_unsigned_fixed"},
    {0xf, "DW_ATE_decimal_float"},
    {0x10, "DW_ATE_UTF"},
    {0x80, "DW_ATE_lo_user"},
    {0xff, "DW_ATE_hi_user"},
};
}

const char *DW_ATE_toString(int code)
{
    return find(ateNames, code, "unexpected DW_ATE");
}

namespace {
const Name dsNames[] = {
    {0x1, "DW_DS_unsigned"},
    {0x2, "DW_DS_leading_overpunch"},
    {0x3, "DW_DS_trailing_overpunch"},
    {0x4, "DW_DS_leading_seperate"},
    {0x5, "DW_DS_trailing_seperate"},
};
}

const char *DW_DS_toString(int code)
{
    return find(dsNames, code, "unexpected DW_DS");
}

namespace {
const Name endNames[] = {
    {0x0, "DW_END_default"},
    {0x1, "DW_END_big"},
    {0x2, "DW_END_little"},
    {0x40, "DW_END_lo_user"},
    {0xff, "DW_END_hi_user"},
};
}

const char *DW_END_toString(int code)
{
    return find(endNames, code, "unexpected DW_END");
}

namespace {
const Name accessNames[] = {
    {0x1, "DW_ACCESS_public"},
    {0x2, "DW_ACCESS_protected"},
    {0x3, "DW_ACCESS_private"},
};
}

const char *DW_ACCESS_toString(int code)
{
    return find(accessNames, code, "unexpected DW_ACCESS");
}

namespace {
const Name virtualityNames[] = {
    {0x0, "DW_VIRTUALITY_none"},
    {0x1, "DW_VIRTUALITY_virtual"},
    {0x2, "DW_VIRTUALITY_pure_virtual"},
};
}

const char *DW_VIRTUALITY_toString(int code)
{
    return find(virtualityNames, code, "unexpected DW_VIRTUALITY");
}

namespace {
const Name visNames[] = {
    {0x1, "DW_VIS_local"},
    {0x2, "DW_VIS_exported"},
    {0x3, "DW_VIS_qualified"},
};
}

const char *DW_VIS_toString(int code)
{
    return find(visNames, code, "unexpected DW_VIS");
}

namespace {
const Name langNames[] = {
    {0x1, "DW_LANG_C89"},
    {0x2, "DW_LANG_C"},
    {0x3, "DW_LANG_Ada83"},
    {0x4, "DW_LANG_C_plus_plus"},
    {0x5, "DW_LANG_Cobol74"},
    {0x6, "DW_LANG_Cobol85"},
    {0x7, "DW_LANG_Fortran77"},
    {0x8, "DW_LANG_Fortran90"},
    {0x9, "DW_LANG_Pascal83"},
    {0xa, "DW_LANG_Modula2"},
    {0xb, "DW_LANG_Java"},
    {0xc, "DW_LANG_C99"},
    {0xd, "DW_LANG_Ada95"},
    {0xe, "DW_LANG_Fortran95"},
    {0xf, "DW_LANG_PLI"},
    {0x10, "DW_LANG_ObjC"},
    {0x11, "DW_LANG_ObjC_plus_plus"},
    {0x12, "DW_LANG_UPC"},
    {0x13, "DW_LANG_D"},
    {0x8000, "DW_LANG_lo_user"},
    {0x8001, "DW_LANG_Mips_Assembler"},
    {0xffff, "DW_LANG_hi_user"},
};
}

const char *DW_LANG_toString(int code)
{
    return find(langNames, code, "unexpected DW_LANG");
}

namespace {
const Name idNames[] = {
    {0x0, "DW_ID_case_sensitive"},
    {0x1, "DW_ID_up_case"},
    {0x2, "DW_ID_down_case"},
    {0x3, "DW_ID_case_insensitive"},
};
}

const char *DW_ID_toString(int code)
{
    return find(idNames, code, "unexpected DW_ID");
}

namespace {
const Name ccNames[] = {
    {0x1, "DW_CC_normal"},
    {0x2, "DW_CC_program"},
    {0x3, "DW_CC_nocall"},
    {0x40, "DW_CC_lo_user"},
    {0xff, "DW_CC_hi_user"},
};
}

const char *DW_CC_toString(int code)
{
    return find(ccNames, code, "unexpected DW_CC");
}

namespace {
const Name inlNames[] = {
    {0x0, "DW_INL_not_inlined"},
    {0x1, "DW_INL_inlined"},
    {0x2, "DW_INL_declared_not_inlined"},
    {0x3, "DW_INL_declared_inlined"},
};
}

const char *DW_INL_toString(int code)
{
    return find(inlNames, code, "unexpected DW_INL");
}

namespace {
const Name ordNames[] = {
    {0x0, "DW_ORD_row_major"},
    {0x1, "DW_ORD_col_major"},
};
}

const char *DW_ORD_toString(int code)
{
    return find(ordNames, code, "unexpected DW_ORD");
}

namespace {
const Name dscNames[] = {
    {0x0, "DW_DSC_label"},
    {0x1, "DW_DSC_range"},
};
}

const char *DW_DSC_toString(int code)
{
    return find(dscNames, code, "unexpected DW_DSC");
}

namespace {
const Name lnsNames[] = {
    {0x1, "DW_LNS_copy"},
    {0x2, "DW_LNS_advance_pc"},
    {0x3, "DW_LNS_advance_line"},
    {0x4, "DW_LNS_set_file"},
    {0x5, "DW_LNS_set_column"},
    {0x6, "DW_LNS_negate_stmt"},
    {0x7, "DW_LNS_set_basic_block"},
    {0x8, "DW_LNS_const_add_pc"},
    {0x9, "DW_LNS_fixed_advance_pc"},
    {0xa, "DW_LNS_set_prologue_end"},
    {0xb, "DW_LNS_set_epilogue_begin"},
    {0xc, "DW_LNS_set_isa"},
};
}

const char *DW_LNS_toString(int code)
{
    return find(lnsNames, code, "unexpected DW_LNS");
}

namespace {
const Name lneNames[] = {
    {0x1, "DW_LNE_end_sequence"},
    {0x2, "DW_LNE_set_address"},
    {0x3, "DW_LNE_define_file"},
    {0x80, "DW_LNE_lo_user"},
    {0xff, "DW_LNE_hi_user"},
};
}

const char *DW_LNE_toString(int code)
{
    return find(lneNames, code, "unexpected DW_LNE");
}

namespace {
const Name macinfoNames[] = {
    {0x1, "DW_MACINFO_define"},
    {0x2, "DW_MACINFO_undef"},
    {0x3, "DW_MACINFO_start_file"},
    {0x4, "DW_MACINFO_end_file"},
    {0xff, "DW_MACINFO_vendor_ext"},
};
}

const char *DW_MACINFO_toString(int code)
{
    return find(macinfoNames, code, "unexpected DW_MACINFO");
}

namespace {
const Name cfaNames[] = {
    {0x0, "DW_CFA_nop"},
    {0x1, "DW_CFA_set_loc"},
    {0x2, "DW_CFA_advance_loc1"},
    {0x3, "DW_CFA_advance_loc2"},
    {0x4, "DW_CFA_advance_loc4"},
    {0x5, "DW_CFA_offset_extended"},
    {0x6, "DW_CFA_restore_extended"},
    {0x7, "DW_CFA_undefined"},
    {0x8, "DW_CFA_same_value"},
    {0x9, "DW_CFA_register"},
    {0xa, "DW_CFA_remember_state"},
    {0xb, "DW_CFA_restore_state"},
    {0xc, "DW_CFA_def_cfa"},
    {0xd, "DW_CFA_def_cfa_register"},
    {0xe, "DW_CFA_def_cfa_offset"},
    {0xf, "DW_CFA_def_cfa_expression"},
    {0x10, "DW_CFA_expression"},
    {0x11, "DW_CFA_offset_extended_sf"},
    {0x12, "DW_CFA_def_cfa_sf"},
    {0x13, "DW_CFA_def_cfa_offset_sf"},
    {0x14, "DW_CFA_val_offset"},
    {0x15, "DW_CFA_val_offset_sf"},
    {0x16, "DW_CFA_val_expression"},
    {0x1c, "DW_CFA_def_lo_user"},
    {0x3f, "DW_CFA_def_hi_user"},
    {0x40, "DW_CFA_advance_loc"},
    {0x80, "DW_CFA_offset"},
    {0xc0, "DW_CFA_restore"},
};
}

const char *DW_CFA_toString(int code)
{
    return find(cfaNames, code, "unexpected DW_CFA");
}

namespace {

} // namespace

void db(unsigned char *bytes, int count)
{
    for (int i = 0; i < count; ++i)
        std::printf("%02X ", bytes[i]);
    std::printf("\n");
}

void df(QFile &file, int offset, int length)
{
    std::printf("offset: 0x%X, length: %d\n", unsigned(offset), length);
    const qint64 saved = file.pos();
    file.seek(offset);
    int at = offset;
    while (length > 0) {
        char chunk[8];
        const qint64 n = file.read(chunk, std::min(length, 8));
        if (n <= 0)
            break; // the file ends before the stretch: nothing more to show
        std::printf("0x%08X: ", unsigned(at));
        for (qint64 i = 0; i < n; ++i)
            std::printf("0x%02X ", static_cast<unsigned char>(chunk[i]));
        std::printf("\n");
        at += int(n);
        length -= int(n);
    }
    file.seek(saved);
}
