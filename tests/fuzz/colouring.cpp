// The colouring parsers: on any line from any state they leave, the stream holds the line's
// characters unchanged (the mark character U+FDD0 as U+FFFD), ends within 4 x length + 10
// units (the buffer is exactly that long, so the address sanitizer sees a unit written past
// it) and the state left is 0 or more. The first byte picks the parser, the second the start
// state among those the parsers use; the rest is the line, two bytes a UTF-16 unit (a 0 unit
// ends it). Bit 7 of the first byte turns the spelling marks on (the widest output).
#include "ide/editor/core/CodeEditParser.h"
#include "ide/langs/CodeEditAssemblyParser.h"
#include "ide/langs/CodeEditBatchParser.h"
#include "ide/langs/CodeEditCParser.h"
#include "ide/langs/CodeEditDocGenParser.h"
#include "ide/langs/CodeEditForthParser.h"
#include "ide/langs/CodeEditJavaParser.h"
#include "ide/langs/CodeEditSVFParser.h"
#include "ide/langs/CodeEditVHDLParser.h"
#include "ide/langs/CodeEditXMLParser.h"
#include "foundation/UserData.h"
#include "ide/langs/MySpell.h"
#include "properties/EnvironmentSettings.h"
#include "tests/fuzz/FuzzSupport.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    static CodeEditCParser c;
    static CodeEditXCParser xc;
    static CodeEditJavaScriptParser js;
    static CodeEditBatchParser bat;
    static CodeEditSTAPLParser stapl;
    static CodeEditSVFParser svf;
    static CodeEditDocGenParser docgen;
    static CodeEditAssemblyParser as;
    static CodeEditForthParser forth;
    static CodeEditVHDLParser vhdl;
    static CodeEditXMLParser xml;
    static CodeEditParser *const parsers[] = {&c, &xc, &js, &bat, &stapl, &svf, &docgen, &as, &forth, &vhdl, &xml};
    static const int states[] = {0, 1, 2, 3, 4, 34, 39};
    // The settings with spelling on, and the distribution's dictionary when it is there.
    static EnvironmentSettings *settings = [] {
        setRootUserDataDir(fuzz::scratchPath("settings"));
        auto *s = new EnvironmentSettings;
        environment = s;
        s->createEntries();
        s->textEditorSpellChecking->setValue(true);
        return s;
    }();
    static const std::unique_ptr<MySpell> spell = MySpell::createDefault(QString());
    (void)settings;
    if (size < 2)
        return 0;
    mySpell = (data[0] & 0x80) ? spell.get() : nullptr;
    CodeEditParser &parser = *parsers[(data[0] & 0x7F) % std::size(parsers)];
    const int start = states[data[1] % std::size(states)];
    std::vector<ushort> line;
    for (size_t i = 2; i + 1 < size; i += 2) {
        const ushort u = ushort(data[i] | (data[i + 1] << 8));
        if (!u)
            break;
        line.push_back(u);
    }
    line.push_back(0);
    const size_t length = line.size() - 1;
    const std::unique_ptr<ushort[]> out(new ushort[length * 4 + 10]);
    // A state that the parser does not use may still be handed to it after an edit of the
    // parser's settings; it must not break the stream either.
    parser.setState(start);
    int delta = 0;
    parser.parse(line.data(), out.get(), delta);
    fuzz::check(parser.state() >= 0, "a negative state");
    size_t n = 0, chars = 0;
    for (;; ++n) {
        fuzz::check(n < length * 4 + 10, "no terminator within the buffer");
        if (out[n] == 0)
            break;
        if (out[n] == CodeEditParser::SwitchMark) {
            // The unit after a mark is its code, 0 (Text) included.
            ++n;
            fuzz::check(n < length * 4 + 10, "a mark without its code");
            continue;
        }
        // The mark itself stands as U+FFFD.
        const ushort expected = line[chars] == CodeEditParser::SwitchMark ? ushort(0xFFFD) : line[chars];
        fuzz::check(chars < length && out[n] == expected, "the line's characters changed");
        ++chars;
    }
    fuzz::check(chars == length, "characters left out");
    return 0;
}
