// Shared pieces of the call-frame, lookup and location tests: the test names of fixture
// parameters, and hand-made .debug_frame contents (little-endian bytes, CIEs of a given
// version, FDEs).
#pragma once

#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cctype>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace fixtures {

// A fixture's name as a test name (letters and digits).
inline std::string testName(const ::testing::TestParamInfo<Fixture> &info)
{
    std::string s = info.param.name.toStdString();
    for (char &c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// A built fixture with its DWARF information loaded at load offset 0; the load must print
// nothing.
struct LoadedDwarf {
    ElfFile elf{true, true};
    std::unique_ptr<DwarfFile> dwarf;
};

inline std::unique_ptr<LoadedDwarf> loadDwarf(const QString &file)
{
    auto l = std::make_unique<LoadedDwarf>();
    l->elf.load(Path(file));
    l->dwarf = std::make_unique<DwarfFile>(l->elf.endian());
    testing::internal::CaptureStderr();
    l->dwarf->loadDebugInformation(&l->elf, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    return l;
}

// The instruction addresses that objdump -d lists.
inline std::vector<unsigned> instructionAddresses(const QString &file)
{
    std::vector<unsigned> addresses;
    static const QRegularExpression instruction(R"re(^\s+([0-9a-f]+):\s+[0-9a-f]{4})re");
    for (const QByteArray &line : output("arm-none-eabi-objdump", {"-d", file}).split('\n')) {
        const auto m = instruction.match(QString::fromLatin1(line));
        if (m.hasMatch())
            addresses.push_back(m.captured(1).toUInt(nullptr, 16));
    }
    return addresses;
}

} // namespace fixtures

namespace sections {

struct Bytes {
    std::vector<unsigned char> b;
    Bytes &u8(unsigned v) { b.push_back((unsigned char)(v)); return *this; }
    Bytes &u32(unsigned v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back((unsigned char)(v >> (8 * i)));
        return *this;
    }
    Bytes &raw(std::initializer_list<unsigned> bytes)
    {
        for (unsigned v : bytes)
            b.push_back((unsigned char)(v));
        return *this;
    }
    Bytes &add(const Bytes &o)
    {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
};

// A CIE of the version: code alignment 2, data alignment -4, return address r14, CFA r13+0.
inline Bytes cie(unsigned version, std::initializer_list<unsigned> extra = {})
{
    Bytes body;
    body.u32(0xFFFFFFFFu).u8(version).u8(0);
    if (version == 4)
        body.raw({4, 0});
    body.raw({2, 0x7c, 14, 0x0c, 13, 0}).raw(extra);
    while (body.b.size() % 4)
        body.u8(0);
    return Bytes().u32(unsigned(body.b.size())).add(body);
}

inline Bytes fde(unsigned ciePointer, unsigned low, unsigned range, std::initializer_list<unsigned> instructions)
{
    Bytes body;
    body.u32(ciePointer).u32(low).u32(range).raw(instructions);
    while (body.b.size() % 4)
        body.u8(0);
    return Bytes().u32(unsigned(body.b.size())).add(body);
}

} // namespace sections
