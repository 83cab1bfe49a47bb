/*
 * Checks that BatchedOutput writes the same bytes as direct stdio calls, but only when it is
 * destroyed. Each case sends the same pieces to a BatchedOutput and to a second temporary file,
 * and the two files are then read back and compared.
 */
#include "foundation/BatchedOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct FileCloser
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};

// Rewinds first, since the position is at the end after writing, and reads until fread returns 0.
std::string fileText(std::FILE *f)
{
    std::string text;
    std::rewind(f);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}

} // namespace

// The gathered text is what the same calls of fputs and fprintf write, including pieces longer
// than the formatting buffer, and nothing reaches the (unbuffered) stream before the end.
TEST(BatchedOutput, WritesWhatStdioWouldInOnePiece)
{
    const std::string longWord(700, 'w');
    struct Case
    {
        const char *name;
        // The long word comes in as a parameter because a lambda that captures cannot become a
        // function pointer.
        void (*write)(BatchedOutput &out, std::FILE *direct, const std::string &longWord);
    };
    const Case cases[] = {
        {"lines", [](BatchedOutput &out, std::FILE *direct, const std::string &) {
             for (const char *line : {"", "Usage: tool [option]", "  -a   all"}) {
                 out.print("%s\n", line);
                 std::fprintf(direct, "%s\n", line);
             }
         }},
        {"padded columns", [](BatchedOutput &out, std::FILE *direct, const std::string &) {
             out.print("  %-17s%s\n", "<inputfile>", "memory map file name");
             std::fprintf(direct, "  %-17s%s\n", "<inputfile>", "memory map file name");
             out.put("\nUsage:\n\n");
             std::fputs("\nUsage:\n\n", direct);
         }},
        {"longer than the formatting buffer", [](BatchedOutput &out, std::FILE *direct, const std::string &w) {
             out.print("[%s] %d\n", w.c_str(), 42);
             std::fprintf(direct, "[%s] %d\n", w.c_str(), 42);
             // The precision comes from the int argument, so 255 letters, the bar and the line
             // feed make 257 characters here, and 258 in the next pair.
             out.print("%.*s|\n", 255, w.c_str());
             std::fprintf(direct, "%.*s|\n", 255, w.c_str());
             out.print("%.*s|\n", 256, w.c_str());
             std::fprintf(direct, "%.*s|\n", 256, w.c_str());
         }},
        {"nothing", [](BatchedOutput &, std::FILE *, const std::string &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<std::FILE, FileCloser> batched(std::tmpfile());
        std::unique_ptr<std::FILE, FileCloser> direct(std::tmpfile());
        ASSERT_TRUE(batched && direct);
        std::setvbuf(batched.get(), nullptr, _IONBF, 0);
        {
            // The inner block ends this object's life, and so triggers its write, before the file
            // is read back. The position check has to come inside the block.
            BatchedOutput out(batched.get());
            c.write(out, direct.get(), longWord);
            EXPECT_EQ(std::ftell(batched.get()), 0L) << "written before the end";
        }
        std::fflush(direct.get());
        EXPECT_EQ(fileText(batched.get()), fileText(direct.get()));
    }
}
