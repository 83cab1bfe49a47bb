"""Oracle checks of the disassembler against arm-none-eabi-objdump and Capstone.

  disasm_oracle.py corpus LIB.a OUT.bin {arm|thumb} [MAXBYTES]
      Writes the code of every member's .text whose mapping symbols ($a / $t) mark it as the
      given instruction set, concatenated, to OUT.bin (data, $d, is left out).
  disasm_oracle.py compare CORPUS {arm|thumb} OURS ORACLE KNOWN
      OURS: armdis output; ORACLE: "objdump" output file or "capstone:MODE:BIN:ADDR" to run
      Capstone in this process on BIN. Lines of KNOWN are "CORPUS<TAB>OPCODE<TAB>reason",
      OPCODE a regular expression over the upper-case hexadecimal opcode (often just the
      opcode); every line must still explain at least one difference.
      Prints every difference not listed and every listed difference of CORPUS that did not
      occur; exits 1 when there is any.
  disasm_oracle.py agree CORPUS {arm|thumb} OURS OBJDUMP CAPSTONE KNOWN
      The same, comparing only the instructions where objdump (not flagging them) and
      Capstone agree with each other.
  disasm_oracle.py roundtrip CORPUS {arm|thumb} ARCH OURS BIN KNOWN WORKDIR
      Assembles OURS (the armdis lines of BIN) with arm-none-eabi-as -march ARCH and compares
      the bytes with BIN.
  disasm_oracle.py roundtrip-preual CORPUS {arm|thumb} ARCH OURS BIN KNOWN WORKDIR
      The same for pre-UAL lines, assembled in the older (divided) syntax.
  disasm_oracle.py roundtrip ... WORKDIR OBJDUMP CAPSTONE
      The same for the instructions where objdump and Capstone agree (generated opcodes).
"""
import os
import re
import struct
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from disasm_normalise import normalise  # noqa: E402


def ar_members(path):
    data = open(path, 'rb').read()
    if not data.startswith(b'!<arch>\n'):
        raise SystemExit('%s: not an archive' % path)
    at = 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        size = int(header[48:58].decode().strip())
        name = header[:16].decode().strip()
        body = data[at + 60:at + 60 + size]
        if name not in ('/', '//') and body[:4] == b'\x7fELF':
            yield body
        at += 60 + size + (size & 1)


def code_ranges(elf, want):
    """Byte strings of .text covered by the wanted mapping symbol ('$a' or '$t')."""
    if elf[4] != 1 or elf[5] != 1:
        return []
    shoff, = struct.unpack_from('<I', elf, 0x20)
    shentsize, shnum, shstrndx = struct.unpack_from('<HHH', elf, 0x2E)
    sections = [struct.unpack_from('<IIIIIIIIII', elf, shoff + i * shentsize)
                for i in range(shnum)]
    strtab_off = sections[shstrndx][4]

    def name(off, base):
        end = elf.index(b'\0', base + off)
        return elf[base + off:end].decode('latin-1')

    text_index = None
    for i, s in enumerate(sections):
        if name(s[0], strtab_off) == '.text' and s[1] == 1:
            text_index = i
    if text_index is None:
        return []
    text = sections[text_index]
    body = elf[text[4]:text[4] + text[5]]
    marks = []
    for s in sections:
        if s[1] != 2:  # SHT_SYMTAB
            continue
        strings = sections[s[6]][4]
        for k in range(s[5] // 16):
            st_name, st_value, _, _, _, st_shndx = struct.unpack_from('<IIIBBH', elf,
                                                                       s[4] + k * 16)
            n = name(st_name, strings)
            if st_shndx == text_index and n[:2] in ('$a', '$t', '$d'):
                marks.append((st_value, n[:2]))
    marks.sort()
    out = []
    for i, (start, kind) in enumerate(marks):
        end = marks[i + 1][0] if i + 1 < len(marks) else len(body)
        if kind == want and end > start:
            chunk = body[start:end]
            align = 4 if want == '$a' else 2
            out.append(chunk[:len(chunk) - len(chunk) % align])
    return out


def corpus(lib, out, state, maxbytes):
    want = '$a' if state == 'arm' else '$t'
    blob = bytearray()
    for member in ar_members(lib):
        for chunk in code_ranges(member, want):
            blob += chunk
            if maxbytes and len(blob) >= maxbytes:
                break
        if maxbytes and len(blob) >= maxbytes:
            break
    open(out, 'wb').write(bytes(blob[:maxbytes] if maxbytes else blob))


def read_ours(path):
    ours = {}
    for line in open(path):
        address, opcode, text = line.rstrip('\n').split('\t', 2)
        ours[int(address, 16)] = (opcode, text)
    return ours


def read_objdump(path, arm, flagged=None):
    """objdump's texts by address; addresses objdump marks unpredictable, undefined or illegal
    go into the set flagged."""
    theirs = {}
    for line in open(path):
        m = re.match(r'\s*([0-9a-f]+):\t([0-9a-f ]+)\t(.*)$', line.rstrip('\n'))
        if not m:
            continue
        text, comment = m.group(3), None
        if '@' in text:
            text, comment = text.split('@', 1)
        address = int(m.group(1), 16)
        if flagged is not None and re.search(r'UNPREDICTABLE|<und>|illegal|undefined',
                                             m.group(3)):
            flagged.add(address)
        theirs[address] = normalise(text.replace('\t', ' '), comment, address, arm)
    return theirs


_DATA_PROCESSING = re.compile(r'(mov|mvn|and|orr|orn|eor|bic|add|sub|rsb|rsc|adc|sbc|cmp|cmn|tst|'
                              r'teq)s?(eq|ne|cs|cc|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|hs|lo)?(\.w)?$')


def _vfp_immediates():
    """The 256 encodable VFP immediates by value (both precisions give the same numbers)."""
    table = {}
    for imm8 in range(256):
        sign = -1.0 if imm8 & 0x80 else 1.0
        b, cd = (imm8 >> 6) & 1, (imm8 >> 4) & 3
        exponent = cd - 3 if b else cd + 1
        table[sign * (16 + (imm8 & 15)) / 16.0 * 2.0 ** exponent] = imm8
    return table


_VFP_IMMEDIATES = _vfp_immediates()


def capstone_text(address, mnemonic, ops, thumb):
    """Capstone's spellings that differ from objdump's only in form: "#" before branch
    targets, hs/lo condition names, signed data-processing immediates, adr offsets, the
    three-operand 16-bit muls, floating-point immediates."""
    mnemonic = re.sub(r'(?<=[a-z])hs(?=(\.[a-z0-9]+)*$)', 'cs', mnemonic)
    mnemonic = re.sub(r'(?<=[a-z])lo(?=(\.[a-z0-9]+)*$)', 'cc', mnemonic)
    if mnemonic.startswith('it'):
        ops = {'hs': 'cs', 'lo': 'cc'}.get(ops, ops)
    if re.match(r'(b|bl|blx|cbz|cbnz)(eq|ne|cs|cc|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)?(\.w|\.n)?$',
                mnemonic):
        ops = re.sub(r'#(-?0x[0-9a-f]+|-?\d+)$', r'\1', ops)
    if _DATA_PROCESSING.match(mnemonic):
        ops = re.sub(r'#-(0x[0-9a-f]+|\d+)$',
                     lambda m: '#%d' % ((1 << 32) - int(m.group(1), 0)), ops)
    if mnemonic.startswith('adr'):
        m = re.match(r'(\w+), #(-?0x[0-9a-f]+|-?\d+)$', ops)
        if m:
            pc = ((address + 4) & ~3) if thumb else address + 8
            ops = '%s, %d' % (m.group(1), (pc + int(m.group(2), 0)) & 0xFFFFFFFF)
    if thumb and re.match(r'mul(s|eq|ne|cs|cc|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)?$', mnemonic):
        m = re.match(r'(\w+), (\w+), (\w+)$', ops)
        if m and m.group(1) == m.group(3):
            ops = '%s, %s' % (m.group(1), m.group(2))
    if re.match(r'vmov\S*\.f(32|64)$', mnemonic):
        m = re.search(r'#(-?[0-9.]+e[+-]?\d+)$', ops)
        if m and float(m.group(1)) in _VFP_IMMEDIATES:
            ops = ops[:m.start()] + '#%d' % _VFP_IMMEDIATES[float(m.group(1))]
    return mnemonic + ' ' + ops, None


def read_capstone(mode, path, base):
    import capstone
    modes = {'arm': capstone.CS_MODE_ARM, 'thumb': capstone.CS_MODE_THUMB,
             'mclass': capstone.CS_MODE_THUMB | capstone.CS_MODE_MCLASS}
    md = capstone.Cs(capstone.CS_ARCH_ARM, modes[mode])
    md.skipdata = True
    data = open(path, 'rb').read()
    theirs = {}
    thumb = mode != 'arm'
    for insn in md.disasm(data, base):
        ops = insn.op_str
        # Literal operands: Capstone prints "[pc, #n]"; make them the absolute address.
        m = re.search(r'\[pc(?:, #(-?0x[0-9a-f]+|-?\d+))?\]', ops)
        if m and insn.mnemonic.startswith(('ldr', 'vldr', 'pld', 'pli')) and '!' not in ops:
            pc = (insn.address + (4 if thumb else 8)) & ~3
            target = (pc + int(m.group(1) or '0', 0)) & 0xFFFFFFFF
            ops = ops[:m.start()] + hex(target) + ops[m.end():]
        theirs[insn.address] = normalise(*capstone_text(insn.address, insn.mnemonic, ops,
                                                        thumb), insn.address, not thumb)
    return theirs


def _thumb_two_operand(text):
    """Thumb "mul rd, rm, rd" and "add rd, sp, rd" in their two-operand spelling."""
    m = re.match(r'(mul\S*|add\S*) (\w+), (\w+), (\w+)$', text)
    if m and m.group(2) == m.group(4) and (m.group(1).startswith('mul') or m.group(3) == 'sp'):
        return '%s %s, %s' % (m.group(1), m.group(2), m.group(3))
    return text


def read_known(known_path, name):
    known = {}
    for line in open(known_path):
        line = line.rstrip('\n')
        if not line or line.startswith('#'):
            continue
        fields = line.split('\t')
        if len(fields) < 3 or not fields[2].strip():
            raise SystemExit('%s: listed difference without a reason: %r' % (known_path, line))
        if fields[0] == name:
            known[fields[1].upper()] = (re.compile(fields[1].upper() + '$'), fields[2])
    return known


def report(name, state, ours, theirs, known):
    seen = set()
    new = []
    compared = 0
    for address, (opcode, text) in sorted(ours.items()):
        if address not in theirs:
            continue
        compared += 1
        a, b = normalise(text), theirs[address]
        if state == 'thumb':
            a, b = _thumb_two_operand(a), _thumb_two_operand(b)
        if a == b:
            continue
        hit = next((k for k, (rx, _) in known.items() if rx.match(opcode.upper())), None)
        if hit:
            seen.add(hit)
            continue
        new.append('%s\t%s\t  |  ours: %s  |  oracle: %s' % (name, opcode, a, b))
    gone = sorted(set(known) - seen)
    print('%s: %d instructions compared, %d new differences, %d listed ones gone'
          % (name, compared, len(new), len(gone)))
    for line in new[:400]:
        print('NEW ' + line)
    for opcode in gone:
        print('GONE %s\t%s\t%s' % (name, opcode, known[opcode][1]))
    if compared == 0:
        print('%s: nothing compared' % name)
        return 1
    return 1 if new or gone else 0


def oracle_texts(oracle, state, flagged=None):
    if oracle.startswith('capstone:'):
        _, mode, path, base = oracle.split(':')
        return read_capstone(mode, path, int(base, 0))
    return read_objdump(oracle, state == 'arm', flagged)


def compare(name, state, ours_path, oracle, known_path):
    return report(name, state, read_ours(ours_path), oracle_texts(oracle, state),
                  read_known(known_path, name))


def agree(name, state, ours_path, objdump, capstone, known_path):
    """Only where objdump and Capstone agree (and objdump raises no flag): for generated
    opcodes, whose unpredictable forms the two tools print in their own ways."""
    flagged = set()
    a = oracle_texts(objdump, state, flagged)
    b = oracle_texts(capstone, state)
    theirs = {}
    for address, text in a.items():
        other = b.get(address)
        if address in flagged or not text or other is None:
            continue
        if state == 'thumb':
            text, other = _thumb_two_operand(text), _thumb_two_operand(other)
        if text == other:
            theirs[address] = text
    return report(name, state, read_ours(ours_path), theirs, read_known(known_path, name))


_SKIP = re.compile(r'undefined opcode|\?\?\?|vtbl/vtbx|invalid register list|^$')
_LABEL = re.compile(r'(?<![#\w-])0x[0-9A-F]{8}\b')


def agreed_addresses(state, objdump, capstone):
    flagged = set()
    a = oracle_texts(objdump, state, flagged)
    b = oracle_texts(capstone, state)
    return {address for address, text in a.items()
            if text and address not in flagged and b.get(address) == text}


def roundtrip(name, state, arch, ours_path, bin_path, known_path, workdir, only=None,
              syntax='unified'):
    """Assembles our UAL lines with arm-none-eabi-as (each at its own offset, address operands
    written relative to the instruction) and compares the bytes with the original ones. A line
    the assembler rejects is replaced by its bytes and reported. only: the addresses to check
    (the others are assembled from their bytes)."""
    import subprocess
    ours = read_ours(ours_path)
    original = open(bin_path, 'rb').read()
    base = min(ours)
    lines = sorted(ours.items())

    def source(raw):
        out = ['.syntax ' + syntax, '.arch ' + arch, '.thumb' if state == 'thumb' else '.arm',
               '.fpu fpv5-d16' if arch.endswith('-m') else '.fpu neon-vfpv4',
               '.text']
        where = {}
        for address, (opcode, text) in lines:
            out.append('.org 0x%x' % (address - base))
            if address in raw or _SKIP.search(text) or (only is not None and address not in only):
                if len(opcode) == 4:
                    out.append('.inst.n 0x%s' % opcode)
                elif state == 'thumb':
                    out.append('.inst.w 0x%s' % opcode)
                else:
                    out.append('.inst 0x%s' % opcode)
            else:
                out.append(_LABEL.sub(lambda m: '.%+d' % (int(m.group(0), 16) - address), text))
            where[len(out)] = address
        return '\n'.join(out) + '\n', where

    raw = set()
    errors = {}
    for _ in range(4):
        text, where = source(raw)
        asm = os.path.join(workdir, name + '.s')
        obj = os.path.join(workdir, name + '.o')
        open(asm, 'w').write(text)
        r = subprocess.run(['arm-none-eabi-as', '-o', obj, asm], capture_output=True, text=True)
        failed = set()
        for line in r.stderr.splitlines():
            m = re.match(r'.*?:(\d+): Error: (.*)', line)
            if m:
                n = int(m.group(1))
                # An .org that moves backwards blames the instruction before it.
                address = where.get(n) or where.get(n - 1) or where.get(n + 1)
                if address is not None and address not in raw:
                    failed.add(address)
                    errors.setdefault(address, m.group(2))
        if r.returncode == 0:
            break
        if not failed:
            print(r.stderr[:4000])
            return 1
        raw |= failed
    else:
        print('%s: the assembler still fails' % name)
        return 1
    binary = os.path.join(workdir, name + '.out')
    subprocess.run(['arm-none-eabi-objcopy', '-O', 'binary', '-j', '.text', obj, binary],
                   check=True)
    produced = open(binary, 'rb').read()
    known = read_known(known_path, name)
    seen, new, compared = set(), [], 0
    for address, (opcode, text) in lines:
        if _SKIP.search(text) or (only is not None and address not in only):
            continue
        size = len(opcode) // 2
        offset = address - base
        compared += 1
        if address in errors:
            problem = 'rejected: ' + errors[address]
        elif produced[offset:offset + size] != original[offset:offset + size]:
            problem = 'assembles to %s' % produced[offset:offset + size].hex()
        else:
            continue
        hit = next((k for k, (rx, _) in known.items() if rx.match(opcode.upper())), None)
        if hit:
            seen.add(hit)
            continue
        new.append('%s\t%s\t  |  %s  |  %s' % (name, opcode, text, problem))
    gone = sorted(set(known) - seen)
    print('%s: %d lines assembled, %d new differences, %d listed ones gone'
          % (name, compared, len(new), len(gone)))
    for line in new[:400]:
        print('NEW ' + line)
    for opcode in gone:
        print('GONE %s\t%s\t%s' % (name, opcode, known[opcode][1]))
    return 1 if new or gone or compared == 0 else 0


def main(argv):
    if len(argv) >= 5 and argv[1] == 'corpus':
        corpus(argv[2], argv[3], argv[4], int(argv[5]) if len(argv) > 5 else 0)
        return 0
    if len(argv) == 7 and argv[1] == 'compare':
        return compare(argv[2], argv[3], argv[4], argv[5], argv[6])
    if len(argv) == 9 and argv[1] == 'roundtrip':
        return roundtrip(*argv[2:9])
    if len(argv) == 9 and argv[1] == 'roundtrip-preual':
        return roundtrip(*argv[2:9], syntax='divided')
    if len(argv) == 11 and argv[1] == 'roundtrip':
        return roundtrip(*argv[2:9], only=agreed_addresses(argv[3], argv[9], argv[10]))
    if len(argv) == 8 and argv[1] == 'agree':
        return agree(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7])
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
