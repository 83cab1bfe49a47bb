/*
 * Drives the decoder for one instruction and returns the text of the encoding callback it made.
 * Each decode empties the shared call list, feeds in the opcode or halfwords while the overridden
 * callbacks append to the list, then drops the two condition questions from what was recorded.
 * Taking the calls empties the list again, so nothing carries over to the next decode.
 */
#include "arm/isa/tests/RecordingDecoderSupport.h"

#include <gtest/gtest.h>

std::vector<std::string> RecordingDecoder::takeCalls()
{
    std::vector<std::string> result;
    result.swap(calls);
    return result;
}

bool RecordingDecoder::conditionPassed(unsigned condition)
{
    calls.push_back("conditionPassed(" + std::to_string(condition) + ")");
    return passCondition;
}

unsigned RecordingDecoder::getConditionFromIT()
{
    calls.push_back("getConditionFromIT()");
    return itCondition;
}

std::string RecordingDecoder::onlyEncodingCall()
{
    std::string found;
    int count = 0;
    for (const std::string &c : takeCalls()) {
        if (c.rfind("conditionPassed(", 0) == 0 || c.rfind("getConditionFromIT(", 0) == 0)
            continue;
        found = c;
        ++count;
    }
    EXPECT_LE(count, 1) << "more than one encoding callback for one decode";
    return found;
}

std::string RecordingDecoder::decodeARM(unsigned opcode)
{
    calls.clear();
    decodeARMInstruction(opcode);
    return onlyEncodingCall();
}

std::string RecordingDecoder::decodeThumb(unsigned halfword)
{
    calls.clear();
    // A first halfword left waiting by an earlier decode would otherwise pair with this one.
    m_thumb32Pending = false;
    decodeThumbInstruction(halfword);
    return onlyEncodingCall();
}

std::string RecordingDecoder::decodeThumb(unsigned hw1, unsigned hw2)
{
    calls.clear();
    m_thumb32Pending = false;
    decodeThumbInstruction(hw1);
    decodeThumbInstruction(hw2);
    return onlyEncodingCall();
}
