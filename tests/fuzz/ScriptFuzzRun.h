// The script harnesses' common part: a script text compiled and run in a fresh context with a
// bound on its work. Whatever the text, the engine answers with a completion, a script exception
// or ESFatalError (an engine limit), never a crash, a sanitizer report or a hang.
#pragma once

#include "script/ESContext.h"
#include "script/ESErrors.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sanitizer/allocator_interface.h>

#include <QString>

#include <memory>
#include <new>

namespace fuzz {

// Stops the run at the poll after about 50,000 instructions or built-in loop steps, or once
// the process holds more than 512 MB more than when the run began.
class BoundedContext : public ESContext
{
public:
    BoundedContext() : m_baseBytes(__sanitizer_get_current_allocated_bytes()) {}
    bool carryOnExecuting() override
    {
        return ++m_polls < 200 && __sanitizer_get_current_allocated_bytes() < m_baseBytes + (512u << 20);
    }

private:
    int m_polls = 0;
    std::size_t m_baseBytes;
};

inline void runScript(const QString &text)
{
    std::unique_ptr<BoundedContext> context = std::make_unique<BoundedContext>();
    mkexec(nullptr, context.get());
    try {
        const ESCompletion completion = context->eval(text);
        // The text form of the value may run script code again (toString, valueOf).
        if (completion.type == ESCompletion::Normal)
            context->toString(completion.value);
    } catch (const ESException &) {
    } catch (const ESFatalError &) {
    } catch (const std::bad_alloc &) {
    }
}

} // namespace fuzz
