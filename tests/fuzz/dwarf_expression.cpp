// The debug expression evaluator over any DWARF information. Input: as the dwarf harness (the
// byte order, then the section contents, each as a 4-byte little-endian length and its bytes).
// Every global variable's tree is walked with a view that follows pointers, arrays and
// structures, every entry's type is named and sized, and a few expressions are evaluated on
// each global's name, over a memory whose bytes are a function of their address; every call
// site is looked up by its return address and its parameters' values evaluated, and values at
// entry come from the call sites.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/dwarf/DwarfExpressionEvaluator.h"
#include "debugger/VariableListBuilder.h"
#include "expr/Lexer.h"
#include "tests/fuzz/DwarfFuzzInput.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class Evaluator : public DwarfExpressionEvaluator
{
public:
    explicit Evaluator(Endian::EndianType order) : DwarfExpressionEvaluator(order, 4, &m_lexer) {}
    unsigned deref(unsigned int address) override { return address ^ 0x5a5a5a5au; }
    unsigned getfb() override { return 0x20001000; }
    unsigned getpc() override { return 0x100; }
    unsigned getreg(unsigned int reg) override { return 0x20000000u + reg * 4; }
    unsigned deref(unsigned int address, unsigned int) override { return address; }
    unsigned gettls() override { return 0x1000; }
    void readMemory(unsigned address, unsigned length, unsigned char *bytes) override
    {
        for (unsigned i = 0; i < length; ++i)
            bytes[i] = uint8_t((address + i) * 37u >> 3);
    }
    void writeMemory(unsigned, unsigned, const unsigned char *) override {}
    void readCodeMemory(unsigned a, unsigned n, unsigned char *b) override { readMemory(a, n, b); }
    void writeCodeMemory(unsigned, unsigned, const unsigned char *) override {}
    void readEepromMemory(unsigned a, unsigned n, unsigned char *b) override { readMemory(a, n, b); }
    void writeEepromMemory(unsigned, unsigned, const unsigned char *) override {}
    void readPeripheralMemory(unsigned a, unsigned n, unsigned char *b) override { readMemory(a, n, b); }
    void writePeripheralMemory(unsigned, unsigned, const unsigned char *) override {}
    void getRegister(unsigned, unsigned length, unsigned char *bytes) override { std::memset(bytes, 0x11, length); }
    void setRegister(unsigned, unsigned, const unsigned char *) override {}
    using DwarfExpressionEvaluator::getRegister;
    int getRegNumber(const char *name) override { return std::strcmp(name, "r0") == 0 ? 0 : -1; }
    QString getRegName(unsigned) override { return QStringLiteral("r0"); }
    bool canLocate() override { return true; }
    unsigned getLocationAddress() override { return 0x100; }
    Path getFileposition(unsigned int &line) override
    {
        line = 1;
        return Path();
    }
    ExpressionType callFunction(MarkerType *, QList<ExpressionType> &) override
    {
        throw ParserException("function calling not implemented");
    }

    // A value at entry from a call site of the program's functions at the address, as the
    // debugger takes it from the caller's frame.
    bool entryValue(const unsigned char *block, unsigned length, unsigned &value) override
    {
        unsigned reg = 0;
        if (depth > 2 || !m_dwarf || !DwarfLocator::registerOnly(block, length, reg))
            return false;
        DwarfLocator locator(m_dwarf);
        locator.locate(0x100);
        DwarfDebuggingInformationEntry *site = DwarfLocator::callSite(locator.function, 0x104);
        unsigned n = 0;
        const unsigned char *expression = DwarfLocator::callSiteValue(site, reg, n);
        if (!expression || !DwarfLocator::callsFunction(site, locator.function))
            return false;
        ++depth;
        const bool known = evaluateValue(expression, n, site, value);
        --depth;
        return known;
    }
    int depth = 0;

private:
    CStyleLexer m_lexer;
};

// Follows everything, a few elements at a time, until it has seen enough rows (a view that
// opens every pointer of a tree of them asks for exponentially many).
class Greedy : public VariableListBuilder
{
public:
    static constexpr unsigned enough = 2000;
    int getPointerEvalMode(const QString &, const QString &, unsigned pointer, unsigned &count) override
    {
        count = 3;
        return rows < enough ? int(pointer % 4) : 0;
    }
    int getArrayEvalMode(const QString &, const QString &, unsigned &count) override
    {
        if (count > 8)
            count = 8;
        return rows >= enough ? 0 : (++calls % 3) == 0 ? 3 : 2;
    }
    int getStructEvalMode(const QString &, const QString &) override { return rows < enough ? 1 : 0; }
    void addPrimitive(const QString &, const QString &, const ExpressionType &value, const QString &, MarkerType *marker) override
    {
        (void)value.toStr(16, false, false, "%g");
        if (marker)
            (void)marker->getValueAsString();
        delete marker;
        ++rows;
    }
    void *beginObject(const QString &, const QString &, const ExpressionType &, const QString &, MarkerType *marker,
                      unsigned) override
    {
        delete marker;
        ++rows;
        return nullptr;
    }
    void endObject(void *) override {}
    void *beginArray(const QString &n, const QString &e, const ExpressionType &v, const QString &t, MarkerType *m,
                     unsigned s) override
    {
        return beginObject(n, e, v, t, m, s);
    }
    void endArray(void *) override {}
    unsigned calls = 0;
    unsigned rows = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 1 || size > (1u << 20))
        return 0;
    const Endian::EndianType order = (data[0] & 1) ? Endian::Big : Endian::Little;
    DwarfFile dwarf(order);
    fuzz::DwarfInput input;
    fuzz::readDwarfInput(data, size, dwarf, input);
    const fuzz::QuietStdout quiet;
    dwarf.frame = DwarfFrame(order, nullptr, 0, -1);
    dwarf.readUnits(dwarf.arangesSection.data != nullptr);
    {
        Evaluator ev(order);
        ev.setDebuggingInformation(nullptr, &dwarf);
        for (DwarfCompilationUnit *unit : dwarf.units) {
            for (DwarfDebuggingInformationEntry *e : unit->entries) {
                (void)ev.getTypeName(e);
                (void)ev.getTypeSize(e);
            }
            std::list<DwarfDebuggingInformationEntry *> globals;
            ev.getVariables(unit->getfirst(), globals);
            for (DwarfDebuggingInformationEntry *g : globals) {
                const QString name = QString::fromLatin1(g->getName());
                for (const char *form : {"%1", "&%1", "sizeof(%1)", "%1[1]", "*%1", "%1.x", "%1 = 5", "(char*)%1"}) {
                    try {
                        ExpressionType v = ev.parseAndEvaluate(QString::fromLatin1(form).arg(name));
                        v.evaluate();
                    } catch (const ParserException &) {
                    }
                }
                DwarfAttributeValue location;
                if (!g->getAttribute(0x02, location, false))
                    continue;
                try {
                    Greedy view;
                    std::unique_ptr<VarInfo> marker(ev.getVarInfo(g, location));
                    if (marker)
                        ev.formatVariable(name, name, marker.get(), &view);
                } catch (const ParserException &) {
                }
                fuzz::check(ev.blockDepth() == 0, "a walk left a memory block behind");
            }
        }
        // Every call site of every function, by its return address, and its register values.
        for (DwarfCompilationUnit *unit : dwarf.units) {
            for (DwarfDebuggingInformationEntry *e : unit->entries) {
                if (e->tag != 0x48 && e->tag != 0x4109)
                    continue;
                DwarfAttributeValue at;
                if (!e->getAttribute(0x7d, at, false) && !e->getAttribute(0x11, at, false))
                    continue;
                DwarfDebuggingInformationEntry *function = e->parent;
                while (function && function->tag != 0x2e)
                    function = function->parent;
                DwarfDebuggingInformationEntry *site = DwarfLocator::callSite(function, at.value);
                (void)DwarfLocator::callsFunction(site, function);
                for (unsigned reg = 0; reg < 4; ++reg) {
                    unsigned n = 0;
                    if (const unsigned char *expression = DwarfLocator::callSiteValue(site, reg, n)) {
                        bool inRegister = false, isValue = false;
                        unsigned result = 0;
                        ev.call(expression, n, site, inRegister, isValue, result);
                    }
                }
            }
        }
        for (DwarfExpressionEvaluator::buildType which : {DwarfExpressionEvaluator::Parameters, DwarfExpressionEvaluator::Locals}) {
            try {
                Greedy view;
                ev.build(which, &view);
            } catch (const ParserException &) {
            }
        }
    }
    return 0;
}
