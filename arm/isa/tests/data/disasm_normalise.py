"""Text normalisation shared by the disassembler oracle checks.

Brings a line of our disassembler, of arm-none-eabi-objdump or of Capstone to one canonical
form: lower case, comments and width qualifiers dropped, numbers in decimal, register lists
expanded, PC-relative literal operands turned into their absolute address, redundant zero
offsets dropped. Two lines that mean the same instruction then compare equal.
"""
import re

_NUM = re.compile(r'(?<![\w.])(-?)(0x[0-9a-f]+|\d+)\b')
_REG_ALIAS = {'r13': 'sp', 'r14': 'lr', 'r15': 'pc', 'ip': 'r12', 'fp': 'r11', 'sl': 'r10',
              'sb': 'r9'}
_REG_ORDER = ['r0', 'r1', 'r2', 'r3', 'r4', 'r5', 'r6', 'r7', 'r8', 'r9', 'r10', 'r11',
              'r12', 'sp', 'lr', 'pc']


def _num(m):
    sign, text = m.group(1), m.group(2)
    value = int(text, 16) if text.startswith('0x') else int(text)
    return sign + str(value)


def _reg(name):
    return _REG_ALIAS.get(name, name)


def _expand_list(body):
    out = []
    for item in [x.strip() for x in body.split(',') if x.strip()]:
        if '-' in item:
            a, b = [_reg(x.strip()) for x in item.split('-', 1)]
            if a in _REG_ORDER and b in _REG_ORDER:
                out.extend(_REG_ORDER[_REG_ORDER.index(a):_REG_ORDER.index(b) + 1])
                continue
            m1, m2 = re.match(r'([sdq])(\d+)$', a), re.match(r'([sdq])(\d+)$', b)
            if m1 and m2 and m1.group(1) == m2.group(1):
                out.extend('%s%d' % (m1.group(1), i)
                           for i in range(int(m1.group(2)), int(m2.group(2)) + 1))
                continue
        out.append(_reg(item))
    return '{' + ', '.join(out) + '}'


def normalise(text, comment=None, address=None, arm=False):
    """text: the instruction text (mnemonic and operands); comment: objdump's comment, used to
    resolve "[pc, #n]" literal operands; address and arm: where an ARM "add rd, pc, #n" is, to
    write it as the "adr" it is."""
    t = text.strip().lower()
    if comment:
        m = re.search(r'\((adr[\w.]* [^)]*)\)', comment.lower())
        if m:
            t, comment = m.group(1), None
    for sep in ('@', ';'):
        if sep in t:
            t = t.split(sep, 1)[0].strip()
    t = re.sub(r'\s+', ' ', t)
    if ' ' in t:
        mnemonic, ops = t.split(' ', 1)
    else:
        mnemonic, ops = t, ''
    mnemonic = re.sub(r'\.(w|n)$', '', mnemonic)
    mnemonic = mnemonic.replace('.w.', '.')
    ops = ops.strip()
    # Literal operands: objdump writes "[pc, #n]" and the address in its comment.
    if comment:
        m = re.search(r'\((0x[0-9a-f]+)\)', comment.lower()) or \
            re.search(r'^\s*(0x[0-9a-f]+)\s*$', comment.lower())
        if m and re.search(r'\[pc(, #-?(0x)?[0-9a-f]+)?\]$', ops):
            ops = re.sub(r'\[pc(, #-?(0x)?[0-9a-f]+)?\]$', m.group(1), ops)
    ops = re.sub(r'\{([^}]*)\}', lambda m: _expand_list(m.group(1)), ops)
    ops = re.sub(r'\b(r13|r14|r15|ip|fp|sl|sb)\b', lambda m: _reg(m.group(1)), ops)
    ops = ops.replace('#+', '#').replace('#0.0', '#0')
    if re.match(r'(svc|swi|bkpt|smc)', mnemonic) and re.match(r'(0x)?[0-9a-f]+$', ops):
        ops = '#' + ops
    # Coprocessor operands: "p1, c8" and "1, cr8" are one operand pair.
    if re.match(r'(ldc|stc|mcr|mrc|cdp)', mnemonic):
        ops = re.sub(r'^(\d+), ', r'p\1, ', ops)
        ops = re.sub(r'\bcr(\d+)\b', r'c\1', ops)
    # The older doubleword syntax names only the first register of the pair.
    m = re.match(r'(ldrd|strd)', mnemonic)
    rm = re.match(r'r(\d+), \[', ops)
    if m and rm:
        ops = 'r%s, r%d, %s' % (rm.group(1), int(rm.group(1)) + 1, ops[len(rm.group(0)) - 1:])
    ops = re.sub(r'(, |\], )\+(?=[a-z])', r'\1', ops)
    ops = _NUM.sub(_num, ops)
    # Immediates with bit 31 set are one value, whichever sign a tool prints.
    ops = re.sub(r'#-(\d{6,})', lambda m: '#%d' % ((1 << 32) - int(m.group(1))), ops)
    # Field letters of a status register are a set.
    ops = re.sub(r'\b(cpsr|spsr)_([cxsf]+)\b',
                 lambda m: m.group(1) + '_' + ''.join(c for c in 'cxsf' if c in m.group(2)), ops)
    if not arm and address is not None:
        m = re.match(r'(addw|subw)' + _CONDS + r'$', mnemonic)
        am = re.match(r'(\w+), pc, #(\d+)$', ops)
        if m and am and not (m.group(1) == 'subw' and am.group(2) == '0'):
            value = int(am.group(2))
            pc = (address + 4) & ~3
            target = pc + (value if m.group(1) == 'addw' else -value)
            mnemonic = 'adr' + (m.group(2) or '')
            ops = '%s, %d' % (am.group(1), target & 0xFFFFFFFF)
    if arm and address is not None:
        m = re.match(r'(add|sub)' + _CONDS + r'$', mnemonic)
        am = re.match(r'(\w+), pc, #(\d+)$', ops)
        if m and am and not (m.group(1) == 'sub' and am.group(2) == '0'):
            value = int(am.group(2))
            target = address + 8 + (value if m.group(1) == 'add' else -value)
            mnemonic = 'adr' + (m.group(2) or '')
            ops = '%s, %d' % (am.group(1), target & 0xFFFFFFFF)
    ops = re.sub(r'\[([a-z0-9]+), #0\]', r'[\1]', ops)
    ops = re.sub(r'\[((?!pc\b)[a-z0-9]+), #-0\]', r'[\1]', ops)
    ops = re.sub(r'\[([a-z0-9]+)\], #0$', r'[\1]', ops)
    ops = re.sub(r'\s*,\s*', ', ', ops)
    ops = ops.replace('[ ', '[').replace(' ]', ']')
    return _aliases(mnemonic, ops)


_SHIFTS = ('lsl', 'lsr', 'asr', 'ror')
_CONDS = r'(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?'


def _aliases(mnemonic, ops):
    """One spelling for the alias pairs of the same encoding."""
    m = re.match(r'(mov)(s?)' + _CONDS + r'$', mnemonic)
    if m:
        sm = re.match(r'(\w+), (\w+), (lsl|lsr|asr|ror) (#\d+|\w+)$', ops)
        if sm:
            mnemonic = sm.group(3) + m.group(2) + (m.group(3) or '')
            ops = '%s, %s, %s' % (sm.group(1), sm.group(2), sm.group(4))
        sm = re.match(r'(\w+), (\w+), rrx$', ops)
        if sm:
            mnemonic = 'rrx' + m.group(2) + (m.group(3) or '')
            ops = '%s, %s' % (sm.group(1), sm.group(2))
    m = re.match(r'neg(s?)' + _CONDS + r'$', mnemonic)
    if m:
        mnemonic = 'rsb' + m.group(1) + (m.group(2) or '')
        ops += ', #0'
    m = re.match(r'(add|sub)' + _CONDS + r'$', mnemonic)
    if m and re.match(r'sp, #', ops):
        ops = 'sp, ' + ops
    m = re.match(r'(ldm|stm)(ia)?' + _CONDS + r'$', mnemonic)
    if m:
        mnemonic = m.group(1) + (m.group(3) or '')
    m = re.match(r'(ldm|stmdb|stmfd|ldmfd)' + _CONDS + r'$', mnemonic)
    if m and ops.startswith('sp!, {') and ops.endswith('}'):
        mnemonic = ('pop' if m.group(1) in ('ldm', 'ldmfd') else 'push') + (m.group(2) or '')
        ops = ops[len('sp!, '):]
    m = re.match(r'ldr' + _CONDS + r'$', mnemonic)
    if m:
        sm = re.match(r'(\w+), \[sp\], #4$', ops)
        if sm:
            mnemonic, ops = 'pop' + (m.group(1) or ''), '{%s}' % sm.group(1)
    m = re.match(r'str' + _CONDS + r'$', mnemonic)
    if m:
        sm = re.match(r'(\w+), \[sp, #-4\]!$', ops)
        if sm:
            mnemonic, ops = 'push' + (m.group(1) or ''), '{%s}' % sm.group(1)
    m = re.match(r'vorr' + _CONDS + r'$', mnemonic)
    if m:
        sm = re.match(r'([dq]\d+), ([dq]\d+), ([dq]\d+)$', ops)
        if sm and sm.group(2) == sm.group(3):
            mnemonic, ops = 'vmov' + (m.group(1) or ''), '%s, %s' % (sm.group(1), sm.group(2))
    return (mnemonic + ' ' + ops).strip()
