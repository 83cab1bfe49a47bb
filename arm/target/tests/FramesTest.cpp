// The call-stack frame list: order, bounds and ownership of the frames it holds.
#include "arm/target/Frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A frame that records its destruction, as the debugger's derived frames would release theirs.
class CountingFrame : public Frame
{
public:
    CountingFrame(int id, std::vector<int> &destroyed) : id(id), destroyed(destroyed) {}
    ~CountingFrame() override { destroyed.push_back(id); }
    void setRegisterValue(unsigned, unsigned value) override { pc = value; }
    unsigned getRegisterValue(unsigned) override { return pc; }
    int id;
    unsigned pc = 0;
    std::vector<int> &destroyed;
};

} // namespace

TEST(Frames, OrderBoundsAndOwnership)
{
    std::vector<int> destroyed;
    {
        Frames frames;
        EXPECT_EQ(frames.size(), 0);
        EXPECT_EQ(frames.getFrame(0), nullptr);
        std::vector<Frame *> added;
        for (int i = 0; i < 3; ++i) {
            added.push_back(new CountingFrame(i, destroyed));
            frames.add(added.back());
        }
        ASSERT_EQ(frames.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(frames.getFrame(i), added[std::size_t(i)]) << "frames come back in the order added";
        for (int outside : {-1, 3, 1000})
            EXPECT_EQ(frames.getFrame(outside), nullptr) << outside;

        frames.clear();
        EXPECT_EQ(frames.size(), 0);
        EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2})) << "clear destroys each frame once";

        frames.add(new CountingFrame(7, destroyed));
        frames.getFrame(0)->setRegisterValue(15, 0x100);
        EXPECT_EQ(frames.getFrame(0)->getRegisterValue(15), 0x100u);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2, 7})) << "the list's destructor destroys what it still holds";
}
