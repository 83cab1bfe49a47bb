// The call stack of a stopped target as the ARM symbolic debugger keeps it: frame 0 the
// innermost, each further frame the caller of the one before. Frame is declared here, below the
// debugger, so that the list can own the debugger's frames.
#pragma once

#include <vector>

// An abstract call-stack frame; the debugger's frames derive from it and are destroyed through
// Frame pointers (the destructor is virtual).
class Frame
{
public:
    virtual ~Frame() = default;
    virtual void setRegisterValue(unsigned reg, unsigned value) = 0;
    virtual unsigned getRegisterValue(unsigned reg) = 0;
};

class Frames
{
public:
    Frames() = default;
    // Destroys every frame held.
    virtual ~Frames();
    Frames(const Frames &) = delete;
    Frames &operator=(const Frames &) = delete;

    int size() const { return int(frames.size()); }
    // Frame i, or null outside 0 .. size() - 1; the list keeps it.
    Frame *getFrame(int i) const;
    // Appends the frame; the list owns it from now on.
    void add(Frame *frame);
    // Destroys every frame held and empties the list.
    void clear();

private:
    std::vector<Frame *> frames;
};
