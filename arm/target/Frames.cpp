#include "arm/target/Frames.h"

Frames::~Frames()
{
    clear();
}

Frame *Frames::getFrame(int i) const
{
    if (i < 0 || i >= size())
        return nullptr;
    return frames[std::size_t(i)];
}

void Frames::add(Frame *frame)
{
    frames.push_back(frame);
}

void Frames::clear()
{
    // Emptied first: a frame whose destructor looks at the list sees it without itself.
    std::vector<Frame *> held;
    held.swap(frames);
    for (Frame *frame : held)
        delete frame;
}
