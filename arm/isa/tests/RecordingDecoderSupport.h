// A decoder consumer that records every callback as text, "Name(arg, arg, ...)", with booleans
// as 0/1, for checking the decoder's classification and field cutting.
#pragma once

#include "arm/isa/ARMInstructionSetDecoder.h"

#include <string>
#include <vector>

class RecordingDecoder : public ARMInstructionSetDecoder
{
public:
    explicit RecordingDecoder(ARM::ARMInstructionSetArchitecture architecture,
                              ARM::ARMCoreType coreType = ARM::unknownCoreType)
        : ARMInstructionSetDecoder(architecture, coreType)
    {
    }

    // Every callback and question, in call order.
    std::vector<std::string> calls;
    // Answers to the questions.
    bool passCondition = true;
    unsigned itCondition = 14;

    // The calls of one decode, then cleared.
    std::vector<std::string> takeCalls();
    // The only encoding callback of the last decode (questions left out), or "" when none.
    std::string decodeARM(unsigned opcode);
    std::string decodeThumb(unsigned halfword);
    std::string decodeThumb(unsigned hw1, unsigned hw2);

    bool conditionPassed(unsigned condition) override;
    unsigned getConditionFromIT() override;

#define DRAVO_DECODER_CALLBACK(name, parameters, arguments) \
    void name parameters override { record(#name DRAVO_DECODER_THEN arguments); }
#include "arm/isa/ARMDecoderCallbacks.def"

private:
    template <typename... Args>
    void record(const char *name, Args... args)
    {
        std::string s = name;
        s += '(';
        bool first = true;
        ((s += (first ? "" : ", "), s += std::to_string(static_cast<long long>(args)),
          first = false),
         ...);
        s += ')';
        calls.push_back(std::move(s));
    }
    std::string onlyEncodingCall();
};
