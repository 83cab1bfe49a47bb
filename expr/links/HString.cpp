/*
 * Keeps one permanent record for each distinct byte string, so equal texts yield the same pointer.
 * A request prepares its bytes, hashes them into a bucket and walks that bucket's chain; only when
 * no record matches are the bytes copied into the pool and a new record linked in at the head. The
 * other ways to intern all end in that one routine.
 */
#include "expr/links/HString.h"

#include "expr/NumberText.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kBuckets = 1024;
constexpr int kPoolBlock = 4096;

// Fixed values that only spread the hash: a xorshift sequence.
constexpr std::array<uint32_t, 256> makeScatter()
{
    std::array<uint32_t, 256> table{};
    uint32_t x = 0x9E3779B9u;
    for (uint32_t &v : table) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = x;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kScatter = makeScatter();

HString *buckets[kBuckets];
char *poolCurrent = nullptr;
char *poolEnd = nullptr;

const char *store(const char *bytes, int length)
{
    // The extra byte is for the closing zero. A new block is larger than the text that asked for
    // it: 10000 bytes get a block of 14096.
    if (poolEnd - poolCurrent <= length + 1) {
        // The old block stays where it is: records point into it.
        poolCurrent = new char[size_t(length) + kPoolBlock];
        poolEnd = poolCurrent + length + kPoolBlock;
    }
    char *text = poolCurrent;
    std::memcpy(text, bytes, size_t(length));
    text[length] = '\0';
    poolCurrent += length + 1;
    return text;
}

} // namespace

HString *HString::intern(const char *text, int length, int modifier)
{
    std::vector<char> copy;
    if (modifier != Verbatim) {
        // The given length counts only for Verbatim; otherwise the text must end in a zero byte
        // and is measured here.
        length = int(std::strlen(text));
        copy.assign(text, text + length);
        for (char &c : copy) {
            const auto u = static_cast<unsigned char>(c);
            if ((modifier & 0x0F) == Upper)
                c = char(std::toupper(u));
            else if ((modifier & 0x0F) == Lower)
                c = char(std::tolower(u));
            if ((modifier & ForwardSlashes) && c == '\\')
                c = '/';
            // Runs after the forward rewrite, so with both bits set every separator ends up as a
            // backslash.
            if ((modifier & BackSlashes) && c == '/')
                c = '\\';
        }
        text = copy.data();
    }
    if (length < 0)
        length = 0;

    uint32_t h = 0;
    for (int i = 0; i < length; ++i)
        h = kScatter[static_cast<unsigned char>(text[i])] + 2 * h;
    HString *&bucket = buckets[h % kBuckets];
    for (HString *s = bucket; s; s = s->m_next)
        if (s->m_length == length && std::memcmp(s->m_text, text, size_t(length)) == 0)
            return s;
    bucket = new HString(int(h), store(text, length), length, bucket);
    return bucket;
}

HString *HString::intern(const char *text, int modifier)
{
    return intern(text, int(std::strlen(text)), modifier);
}

HString *HString::intern(const std::string &text, int modifier)
{
    // The text ends at the string's first zero byte, even for Verbatim.
    return intern(text.c_str(), int(std::strlen(text.c_str())), modifier);
}

HString *HString::intern(long value)
{
    const char *digits = toStringFromint64(value, 10);
    return intern(digits, int(std::strlen(digits)), Verbatim);
}

HString *HString::dehex(const HString *hexText, const char *)
{
    std::vector<unsigned char> bytes(size_t(hexText->m_length) / 2 + 1);
    const int n = parsehex(hexText->m_text, bytes.data());
    return intern(reinterpret_cast<const char *>(bytes.data()), n, Verbatim);
}

std::ostream &operator<<(std::ostream &out, const HString *string)
{
    return out.write(string->text(), string->length());
}
