/*
 * Turns small assembler texts into ESCode objects and renders engine values as text, so that tests
 * can state both as strings. assemble reads the text once, emitting as it goes, and leaves a gap
 * for each label operand, which a second loop fills when the label positions are known.
 * assembleFunction runs it for a body and then adds the variable entries, counts and flags a
 * function needs. On the way out, show walks a value recursively, and showError builds on it for
 * thrown values that are not objects.
 */
#include "ESAssemblerSupport.h"

#include "script/ESNativeError.h"
#include "script/ESString.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace estest {

namespace {

// Searches the opcode table in order and matches the name exactly, case included. Entries not
// marked defined are passed over, and NIDENTITY is matched by hand after the loop. The result is
// -1 when nothing matches, which assemble reports as a test failure.
int opcodeByName(const QString &name)
{
    for (int op = 0; op <= ES_LAST_OPCODE; ++op) {
        const ESOpcodeInfo &info = esOpcodeInfo(op);
        if (info.defined && name == QLatin1String(info.name))
            return op;
    }
    if (name == QLatin1String("NIDENTITY"))
        return OP_NIDENTITY;
    return -1;
}

} // namespace

// The caller gets a newly allocated ESCode on failure too. An unknown mnemonic ends the work at
// once, so that code holds the instructions before it, with label operands still 0.
ESCode *assemble(const QString &text, const std::vector<ESCode *> &functions)
{
    auto *code = new ESCode;
    for (ESCode *f : functions) {
        f->ref();
        code->addFunction(f);
    }
    QHash<QString, int> labels;
    struct Fixup
    {
        int position;
        QString label;
    };
    std::vector<Fixup> fixups;
    unsigned line = 1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString l : lines) {
        l = l.trimmed();
        if (l.isEmpty())
            continue;
        if (l.startsWith(QLatin1Char('@'))) {
            line = l.mid(1).toUInt();
            continue;
        }
        if (l.endsWith(QLatin1Char(':'))) {
            // A label stands for the code length reached so far, which is where the next
            // instruction will start. Defining a name twice keeps the later position. This test
            // comes before the mnemonic is read, so an instruction whose text operand ends in a
            // colon would be taken for a label.
            labels.insert(l.chopped(1), code->length);
            continue;
        }
        const int space = int(l.indexOf(QLatin1Char(' ')));
        const QString mnemonic = space < 0 ? l : l.left(space);
        const QString rest = space < 0 ? QString() : l.mid(space + 1).trimmed();
        if (mnemonic == QLatin1String("BYTE")) {
            code->addbyte(rest.toUInt(), line);
            continue;
        }
        const int op = opcodeByName(mnemonic);
        if (op < 0) {
            ADD_FAILURE() << "assembler: unknown mnemonic " << mnemonic.toStdString();
            return code;
        }
        const ESOperandFormat format = esOpcodeInfo(op).format;
        const int operands = esOperandCount(format);
        QString first = rest;
        QString second;
        QString third;
        if (operands == 3) {
            // value() gives an empty string for a missing part, so a short operand list does not
            // index past the end.
            const QStringList parts = rest.split(QLatin1Char(','));
            first = parts.value(0).trimmed();
            second = parts.value(1).trimmed();
            third = parts.value(2).trimmed();
        } else if (operands == 2) {
            // Splitting at the last comma lets a text operand contain commas: "a,b,2" gives the
            // text "a,b" and the count 2.
            const int comma = int(rest.lastIndexOf(QLatin1Char(',')));
            first = rest.left(comma).trimmed();
            second = rest.mid(comma + 1).trimmed();
        }
        unsigned a = 0;
        switch (format) {
        case ESOperandFormat::None:
            break;
        case ESOperandFormat::Num:
        case ESOperandFormat::NumTarget:
            // The operand is the index that addNumber returns, not the number itself.
            a = code->addNumber(first.toDouble());
            break;
        case ESOperandFormat::Str:
        case ESOperandFormat::StrCount: {
            QString s = first;
            if (s == QLatin1String("\"\""))
                s.clear();
            a = code->addString(ESStringPool::intern(s));
            break;
        }
        case ESOperandFormat::Target: {
            bool ok = false;
            a = first.toUInt(&ok);
            if (!ok) {
                // The position is taken before addInsn extends the code. The opcode fills one byte
                // and operands two bytes each, so for an instruction at 10 the operands lie at 11,
                // 13 and 15, hence the offsets 1, 3 and 5 used in this function.
                fixups.push_back({code->length + 1, first});
                a = 0;
            }
            break;
        }
        default:
            a = first.toUInt();
            break;
        }
        // LocNumTarget is the one format whose middle operand is a number literal and goes through
        // the number table.
        unsigned b = format == ESOperandFormat::LocNumTarget ? code->addNumber(second.toDouble()) : second.toUInt();
        unsigned c = 0;
        // With three operands the last one is a jump target, given as a label or a number.
        if (operands == 3) {
            bool ok = false;
            c = third.toUInt(&ok);
            if (!ok) {
                fixups.push_back({code->length + 5, third});
                c = 0;
            }
        }
        // In these formats the second operand is the target. It is parsed again because toUInt
        // above gives 0 for a label as well as for a real 0, and only ok tells them apart.
        if (format == ESOperandFormat::LocTarget || format == ESOperandFormat::ArgTarget
            || format == ESOperandFormat::NumTarget) {
            bool ok = false;
            b = second.toUInt(&ok);
            if (!ok) {
                fixups.push_back({code->length + 3, second});
                b = 0;
            }
        }
        if (operands == 0)
            code->addInsn(ESVmOpcode(op), line);
        else if (operands == 1)
            code->addInsn(ESVmOpcode(op), a, line);
        else if (operands == 2)
            code->addInsn(ESVmOpcode(op), a, b, line);
        else
            code->addInsn(ESVmOpcode(op), a, b, c, line);
    }
    // Running after the last line makes forward jumps work. An unknown label leaves its operand at
    // 0 and the loop goes on, so one run reports the other bad labels too.
    for (const Fixup &f : fixups) {
        if (!labels.contains(f.label)) {
            ADD_FAILURE() << "assembler: unknown label " << f.label.toStdString();
            continue;
        }
        code->setOperand(f.position, unsigned(labels.value(f.label)));
    }
    return code;
}

// Parameters are entered before locals: parameters a, b and local x give the entries a, b, x with
// counts 2 and 1. Only the parameters carry ParameterBit.
ESCode *assembleFunction(const QStringList &parameters, const QStringList &locals, const QString &text,
                         bool needsActivation, bool needsArguments, const std::vector<ESCode *> &functions)
{
    ESCode *code = assemble(text, functions);
    for (const QString &p : parameters)
        code->addVariable(ESProperty{ESStringPool::intern(p), DontDelete | ParameterBit, ESValue()});
    for (const QString &l : locals)
        code->addVariable(ESProperty{ESStringPool::intern(l), DontDelete, ESValue()});
    code->parameterCount = int(parameters.size());
    code->localCount = int(locals.size());
    code->needsActivation = needsActivation;
    code->needsArguments = needsArguments;
    return code;
}

// Calls itself for array items and property values, so the value must not contain itself. The
// global object is cut short to a word before its properties are reached.
QString show(ESContext *context, const ESValue &v)
{
    switch (v.kind) {
    case ESValue::Undefined:
        return QStringLiteral("undefined");
    case ESValue::Null:
        return QStringLiteral("null");
    case ESValue::Boolean:
        return v.number != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case ESValue::Number:
        // -0 == 0 holds, so only the sign bit tells them apart, and the usual script conversion
        // writes both as 0.
        if (v.number == 0 && std::signbit(v.number))
            return QStringLiteral("-0");
        return context->toString(v);
    case ESValue::Text:
        return QLatin1Char('"') + *v.text + QLatin1Char('"');
    case ESValue::String:
        return QLatin1Char('\'') + v.string->text + QLatin1Char('\'');
    case ESValue::Object: {
        ESObject *o = v.object;
        if (o == context->global)
            return QStringLiteral("global");
        if (o->callClosure)
            return QStringLiteral("function");
        if (context->isarray(o)) {
            QStringList items;
            // At most 50 items are shown, which keeps an array with a huge length printable. An
            // index the array does not own becomes an empty item: length 3 without index 1 gives
            // [1,,3].
            const std::uint32_t n = context->toUint32(ESContext::getProperty(o, g_lengthString));
            for (std::uint32_t i = 0; i < n && i < 50; ++i) {
                if (!context->hasOwnProperty(o, ESStringPool::number(i)))
                    items << QString();
                else
                    items << show(context, ESContext::getProperty(o, ESStringPool::number(i)));
            }
            return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        QStringList items;
        // Indexed elements come first, then sparse ones, then named properties. Holes are left out
        // here, since the index is printed with the value.
        for (std::size_t i = 0; i < o->elements.size(); ++i) {
            if (o->elements[i].kind != ESValue::Hole)
                items << QString::number(i) + QLatin1Char(':') + show(context, o->elements[i]);
        }
        if (o->sparse) {
            for (const ESObject::Element *e : o->sparse->sorted())
                items << QString::number(e->index) + QLatin1Char(':') + show(context, e->value);
        }
        for (const ESProperty &p : o->properties) {
            // Entries without a name are skipped, as there is no text to print for them.
            if (p.name)
                items << p.name->text + QLatin1Char(':') + show(context, p.value);
        }
        return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    default:
        return QStringLiteral("<kind %1>").arg(v.kind);
    }
}

QString showError(ESContext *context, const ESValue &v)
{
    // A script may throw any value: throw 3 gives "thrown 3".
    if (v.kind != ESValue::Object)
        return QStringLiteral("thrown ") + show(context, v);
    const ESValue name = context->get(v.object, ESStringPool::intern(QStringLiteral("name")));
    const ESValue message = context->get(v.object, ESStringPool::intern(QStringLiteral("message")));
    return context->toString(name) + QStringLiteral(": ") + context->toString(message);
}

ContextHolder::ContextHolder() : context(mkexec()) {}

ContextHolder::~ContextHolder()
{
    // The holder owns the context that mkexec returned, so pass the context pointer around and not
    // a copy of the holder.
    delete context;
}

int defineGlobal(ESContext *context, const QString &name, const ESValue &value, int attributes)
{
    // The same interned string defines the property and then finds its slot, so the lookup must
    // follow valinstant.
    ESString *s = ESStringPool::intern(name);
    context->valinstant(context->global, attributes, s, value);
    return context->global->findOwn(s);
}

} // namespace estest
