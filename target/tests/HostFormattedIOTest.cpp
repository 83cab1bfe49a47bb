// The formatted I/O engine against the host C library: every row is formatted (or scanned) by
// glibc and by the engine; rows listed in data/formatted-io-known-differences.txt must differ,
// every other row must agree.
#include "target/debugio/HostFormattedIO.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

using namespace HostFormattedIO;
using namespace HostFormattedIO::crt;

namespace {

// ---- Output ---------------------------------------------------------------------------------

using Value = std::variant<int, long, long long, double, const char *, unsigned>;

// The argument list the engine reads from in place of a va_list. take() hands out the values in
// order and gives int 0 once they run out, so a format with too many conversions reads zeros and
// not past the end.
struct Arguments {
    std::vector<Value> values;
    size_t next = 0;
    std::vector<std::pair<unsigned, int>> counts; // %n stores: (pointer, count)
    Value take() { return next < values.size() ? values[next++] : Value(0); }
};

// Widens by the stored type: an int -1 stays -1, while an unsigned 0xFFFFFFFF becomes 4294967295.
// A double or a string gives 0.
long long asInteger(const Value &v)
{
    if (auto p = std::get_if<int>(&v)) return *p;
    if (auto p = std::get_if<long>(&v)) return *p;
    if (auto p = std::get_if<long long>(&v)) return *p;
    if (auto p = std::get_if<unsigned>(&v)) return *p;
    return 0;
}

// Builds the callbacks through which the engine fetches its arguments. The lambdas capture nothing
// and reach the list through context, so args must outlive the table. Setting args.next back to 0
// makes the same table usable for another run.
ArgumentAccess hostTable(Arguments &args)
{
    ArgumentAccess t;
    t.context = &args;
    auto A = [](void *c) -> Arguments & { return *static_cast<Arguments *>(c); };
    t.getIntArg = [](void *c) { return int(asInteger(static_cast<Arguments *>(c)->take())); };
    // A long is fetched as 32 bits although the host's may have 64; the long values in the rows
    // all fit.
    t.getLongArg = [](void *c) { return int(asInteger(static_cast<Arguments *>(c)->take())); };
    t.getLongLongArg = [](void *c) { return asInteger(static_cast<Arguments *>(c)->take()); };
    t.getDoubleArg = [](void *c) {
        // An argument of the wrong type is still consumed, so the ones after it keep their places.
        const Value v = static_cast<Arguments *>(c)->take();
        return std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0;
    };
    t.getPtrArg = [](void *c) { return unsigned(asInteger(static_cast<Arguments *>(c)->take())); };
    t.getStringArg = [](void *c) -> const char * {
        const Value v = static_cast<Arguments *>(c)->take();
        return std::holds_alternative<const char *>(v) ? std::get<const char *>(v) : nullptr;
    };
    // The %n pointer is an argument like any other. Nothing is written through it; the pair is
    // recorded for the test to inspect.
    t.setIntPtrArg = [](void *c, int count) {
        Arguments &a = *static_cast<Arguments *>(c);
        a.counts.push_back({unsigned(asInteger(a.take())), count});
    };
    t.setLongPtrArg = t.setIntPtrArg;
    (void)A;
    return t;
}

// Renders an argument for the row's key, which has to match the known-differences file character
// for character; changing the form here orphans the entries there. Seventeen significant digits
// tell any two doubles apart, so 0.1 appears as 0.10000000000000001.
std::string describe(const Value &v)
{
    char text[64];
    if (auto p = std::get_if<double>(&v)) {
        std::snprintf(text, sizeof text, "%.17g", *p);
        return text;
    }
    if (auto p = std::get_if<const char *>(&v)) {
        if (!*p)
            return "null";
        const std::string s(*p);
        // Long strings are cut to eight characters and their length: kLong appears as
        // "xxxxxxxx..."(1500).
        return s.size() > 20 ? "\"" + s.substr(0, 8) + "...\"(" + std::to_string(s.size()) + ")" : "\"" + s + "\"";
    }
    return std::to_string(asInteger(v));
}

struct OutputRow {
    std::string key;      // format and arguments, as the known-differences file names the row
    std::string host;     // glibc's text
    int hostCount;
    std::string engine;
    int engineCount;
};

// Null %s arguments are rows of their own: glibc prints "(null)".
#pragma GCC diagnostic ignored "-Wformat-truncation"
template <typename... T>
OutputRow formatBoth(const char *format, T... values)
{
    OutputRow row;
    // The key joins the format and each argument with bars, such as "%5d | 42" for the value 42.
    row.key = format;
    Arguments args;
    (args.values.push_back(Value(values)), ...);
    // Read without take(), so next is still 0 when the engine starts.
    for (const Value &v : args.values)
        row.key += " | " + describe(v);

    // Neither buffer cuts a row off: the longest text is kLong2, a bar and kLong, 1400 + 1 + 1500
    // = 2901 characters.
    std::vector<char> text(70000);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    row.hostCount = std::snprintf(text.data(), text.size(), format, values...);
#pragma GCC diagnostic pop
    row.host = text.data();

    const ArgumentAccess table = hostTable(args);
    std::vector<char> buffer(70000);
    __printf_tag record;
    record.buffer = buffer.data();
    record.limit = unsigned(buffer.size());
    row.engineCount = __vfprintf(&record, format, &table);
    row.engine = buffer.data();
    return row;
}

const std::string kLong(1500, 'x');
// The change of letter after 700 characters makes a lost or repeated stretch visible even where
// the length is right.
const std::string kLong2 = std::string(700, 'a') + std::string(700, 'b');

// Builds the rows, mostly as every format crossed with every value of a group. The bar behind
// left-aligned formats marks where the trailing padding ends.
std::vector<OutputRow> outputRows()
{
    std::vector<OutputRow> r;
    auto add = [&](OutputRow row) { r.push_back(std::move(row)); };
    // Integers: flags, widths and precisions over a spread of values.
    const char *intFormats[] = {"%d", "%5d", "%-5d|", "%05d", "%+d", "% d", "%+5d", "%-+6d|", "%.3d", "%8.3d",
                                "%-8.3d|", "%08.3d", "%.0d", "%i", "% 05d", "%+.2d", "%1d", "%x", "%X", "%#x",
                                "%#X", "%08x", "%#010x", "%o", "%#o", "%u", "%10u", "%-10u|", "%.5u", "%#.5o"};
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and its
    // negation would have a wider type.
    const int intValues[] = {0, 1, -1, 42, -42, 255, 65535, 2147483647, -2147483647 - 1, 8};
    for (const char *f : intFormats)
        for (int v : intValues)
            add(formatBoth(f, v));
    // Lengths.
    const char *hFormats[] = {"%hd", "%hu", "%hhd", "%hhu", "%hx", "%hhx"};
    // Values beyond the short and char ranges show the narrowing: %hd turns 70000 into 70000 -
    // 65536 = 4464, and %hhd turns 200 into 200 - 256 = -56.
    const int hValues[] = {70000, -70000, 200, -1, 65535};
    for (const char *f : hFormats)
        for (int v : hValues)
            add(formatBoth(f, v));
    const char *llFormats[] = {"%lld", "%llu", "%llx", "%20lld", "%-20lld|", "%+lld", "%.15lld", "%#llo"};
    const long long llValues[] = {0, 1234567890123LL, -1234567890123LL, std::numeric_limits<long long>::max(),
                                  std::numeric_limits<long long>::min()};
    for (const char *f : llFormats)
        for (long long v : llValues)
            add(formatBoth(f, v));
    for (long v : {0L, 123456L, -123456L, 2147483647L})
        for (const char *f : {"%ld", "%lu", "%lx", "%8ld"})
            add(formatBoth(f, v));
    add(formatBoth("%'d", 1234567));
    add(formatBoth("%*d", 6, 42));
    add(formatBoth("%-*d|", 6, 42));
    // A negative width from an argument means left alignment in a width of 6, so C gives "42" and
    // four spaces before the bar. A negative precision, two rows below, counts as not given.
    add(formatBoth("%*d|", -6, 42));
    add(formatBoth("%.*d", 4, 7));
    add(formatBoth("%.*d", -4, 7));
    // Width, precision and value are taken in that order: three digits make "-005", padded with
    // four spaces to a width of 8.
    add(formatBoth("%*.*d", 8, 3, -5));
    // Characters and strings.
    add(formatBoth("%c", 'A'));
    add(formatBoth("%5c", 'A'));
    add(formatBoth("%-5c|", 'A'));
    add(formatBoth("%05c", 'A'));
    for (const char *f : {"%s", "%10s", "%-10s|", "%.3s", "%10.3s", "%-10.3s|", "%.0s", "%.10s", "%010s"})
        for (const char *s : {"", "hello", "a longer string"})
            add(formatBoth(f, s));
    add(formatBoth("%s", kLong.c_str()));
    add(formatBoth("%s|%s", kLong2.c_str(), kLong.c_str()));
    add(formatBoth("%2000s", "right"));
    add(formatBoth("%-1500d|", 5));
    add(formatBoth("%.1200d", 5));
    add(formatBoth("%s", static_cast<const char *>(nullptr)));
    // With a precision too small for the whole "(null)" glibc prints nothing at all, not the first
    // three characters.
    add(formatBoth("%.3s|", static_cast<const char *>(nullptr)));
    add(formatBoth("%s %d", static_cast<const char *>(nullptr), 7));
    // Pointers and the rest.
    add(formatBoth("%p", 0x1234u));
    add(formatBoth("%%"));
    add(formatBoth("100%% sure"));
    add(formatBoth("%5%|"));
    add(formatBoth("plain text"));
    add(formatBoth("%d %s %c %x", 12, "ab", 'z', 255));
    // Doubles in fixed, exponent and general forms.
    const char *doubleFormats[] = {"%f", "%.2f", "%10.3f", "%-10.1f|", "%+f", "% f", "%010.2f", "%.0f", "%#.0f",
                                   "%e", "%.2e", "%E", "%12.4e", "%-12.1e|", "%+e", "%.0e", "%#.0e",
                                   "%g", "%G", "%.3g", "%10g", "%-10g|", "%+g", "%#g", "%.10g", "%g|%g"};
    const double doubleValues[] = {0.0, 1.0, -1.0, 3.14159, 0.5, 1.5, 123.456, -987.654321, 1e10, 2.5e-5,
                                   1e-10, 12345.678, 0.1, 100.0, 1e100, 65536.0, 999.5, 0.001};
    // The one format with two conversions needs two arguments and gets the value and its negation.
    for (const char *f : doubleFormats)
        for (double v : doubleValues)
            add(std::strcmp(f, "%g|%g") == 0 ? formatBoth(f, v, -v) : formatBoth(f, v));
    add(formatBoth("%5.2f", 3.14159));
    // The next four rows surround the points where %g changes form. At the default precision of 6
    // the exponent form starts below 0.0001 and from 1000000, so 0.0001 stays fixed while 0.00001
    // becomes 1e-05.
    add(formatBoth("%g", 0.0001));
    add(formatBoth("%g", 0.00001));
    add(formatBoth("%g", 999999.0));
    add(formatBoth("%g", 99999.0));
    add(formatBoth("%e", 1e100));
    add(formatBoth("%.2e", 12345.0));
    add(formatBoth("%.20f", 0.1));
    add(formatBoth("%f", 1e20));
    add(formatBoth("%f", -INFINITY));
    add(formatBoth("%f", INFINITY));
    add(formatBoth("%F", INFINITY));
    add(formatBoth("%e", NAN));
    add(formatBoth("%E", NAN));
    add(formatBoth("%8f|", INFINITY));
    add(formatBoth("%-8f|", -INFINITY));
    // glibc pads an infinity with spaces even when the zero flag is given.
    add(formatBoth("%08f|", INFINITY));
    add(formatBoth("%+ f", 1.5));
    add(formatBoth("%.*f", 3, 2.0));
    add(formatBoth("%.15f", 1.0 / 3));
    // 0.125 is exactly representable and so a true tie, which glibc rounds to the even digit,
    // 0.12. The double nearest to 2.675 lies just below it and gives 2.67.
    add(formatBoth("%.2f", 0.125));
    add(formatBoth("%.2f", 2.675));
    add(formatBoth("%g", 99.9999));
    add(formatBoth("%+g", 0.0));
    add(formatBoth("%.1500f", 1.0));
    add(formatBoth("%.60e", 1.5));
    add(formatBoth("%#.50g", 0.25));
    add(formatBoth("%-70.45f|", 2.0));
    add(formatBoth("%f", 1e300));
    // The smallest subnormal double, which prints as 4.940656e-324.
    add(formatBoth("%e", 5e-324));
    add(formatBoth("%g", 1e-300));
    add(formatBoth("%d %f %lld %g", 1, 2.5, 3LL, 4.25));
    // Unknown conversions and a lone '%'.
    add(formatBoth("a%qb"));
    // The %d behind the unknown conversion shows whether that conversion used up an argument.
    add(formatBoth("%y %d", 5));
    add(formatBoth("end %"));
    return r;
}

struct KnownDifferences {
    QMap<QString, QString> rows; // key -> reason
};

KnownDifferences readKnownDifferences(const QString &name)
{
    // Format: one row per line, "<key>\t<reason>"; '#' lines and empty lines are comments.
    KnownDifferences known;
    QFile file(dravo::test::dataPath(name));
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. If the
    // file does not open, the map stays empty and every difference counts as a failure.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The first tab ends the key; a reason may hold further tabs.
        const int tab = line.indexOf('\t');
        EXPECT_GT(tab, 0) << "no reason on the line: " << line.toStdString();
        known.rows.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    }
    return known;
}

// Shortens text for failure messages only; the comparison itself uses the full strings.
std::string shortText(const std::string &s)
{
    return s.size() > 80 ? s.substr(0, 40) + "..." + s.substr(s.size() - 30) + " (" + std::to_string(s.size()) + ")" : s;
}

TEST(HostFormattedIO, OutputAgreesWithGlibcExceptTheKnownDifferences)
{
    const KnownDifferences known = readKnownDifferences("formatted-io-known-differences.txt");
    QMap<QString, bool> seen;
    for (const OutputRow &row : outputRows()) {
        const QString key = QString::fromStdString("printf " + row.key);
        // The returned count matters as much as the text: a row with equal text and another count
        // differs.
        const bool differs = row.host != row.engine || row.hostCount != row.engineCount;
        seen[key] = true;
        // A listed row must still differ, so an entry has to be removed once the two sides agree.
        // With the environment variable set, an unlisted difference is printed as a line in the
        // file's own format, to be given a reason, and does not fail the test.
        if (known.rows.contains(key))
            EXPECT_TRUE(differs) << "listed as a known difference but now agrees: " << row.key;
        else if (differs && qEnvironmentVariableIsSet("DRAVO_PRINT_DIFFERENCES"))
            std::printf("%s\tTODO\n", key.toStdString().c_str());
        else
            EXPECT_FALSE(differs) << row.key << "\n  glibc:  [" << shortText(row.host) << "] " << row.hostCount
                                  << "\n  engine: [" << shortText(row.engine) << "] " << row.engineCount;
    }
    // The opposite check: an entry whose format or argument no longer occurs in the rows is an
    // error. Entries for scanf share the file and are checked by the input test.
    for (auto it = known.rows.begin(); it != known.rows.end(); ++it) {
        if (it.key().startsWith("printf ")) {
            EXPECT_TRUE(seen.contains(it.key())) << "known difference names no row: " << it.key().toStdString();
        }
    }
}

// ---- Input ----------------------------------------------------------------------------------

// A little-endian byte store in place of target memory: destination k lives at 0x100 * k.
struct Store {
    unsigned char bytes[0x1000];
    // Starts at 1, so the first destination is 0x100 and address 0 is never handed out. The store
    // has room for destinations 1 to 15, of 256 bytes each.
    unsigned nextPointer = 1;
    // Stores the lowest byte first whatever the host's byte order: -300 as a short is 0xFED4 and
    // becomes D4 FE. Bytes that would fall beyond the store are dropped.
    void put(unsigned address, unsigned size, unsigned long long value)
    {
        for (unsigned i = 0; i < size && address + i < sizeof bytes; ++i)
            bytes[address + i] = (unsigned char)(value >> (8 * i));
    }
};

ArgumentAccess storeTable(Store &store)
{
    ArgumentAccess t;
    t.context = &store;
    // Each request for a pointer gives the next destination, so the addresses follow the order in
    // which the conversions ask for them.
    t.getPtrArg = [](void *c) { return 0x100 * static_cast<Store *>(c)->nextPointer++; };
    auto S = [](void *c) -> Store & { return *static_cast<Store *>(c); };
    (void)S;
    t.writePtrArgChar = [](void *c, unsigned a, long long v) { static_cast<Store *>(c)->put(a, 1, v); };
    t.writePtrArgShort = [](void *c, unsigned a, long long v) { static_cast<Store *>(c)->put(a, 2, v); };
    t.writePtrArgInt = [](void *c, unsigned a, long long v) { static_cast<Store *>(c)->put(a, 4, v); };
    // A target long has 4 bytes. The unsigned slots below share the signed functions, since put()
    // stores the low bytes and the sign makes no difference to them.
    t.writePtrArgLong = t.writePtrArgInt;
    t.writePtrArgLongLong = [](void *c, unsigned a, long long v) { static_cast<Store *>(c)->put(a, 8, v); };
    t.writePtrArgUnsignedChar = t.writePtrArgChar;
    t.writePtrArgUnsignedShort = t.writePtrArgShort;
    t.writePtrArgUnsignedInt = t.writePtrArgInt;
    t.writePtrArgUnsignedLong = t.writePtrArgInt;
    t.writePtrArgUnsignedLongLong = t.writePtrArgLongLong;
    t.writePtrArgFloat = [](void *c, unsigned a, float v) {
        // The float's bit pattern is copied to an integer, because converting the value would
        // store 3 for 3.25.
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        static_cast<Store *>(c)->put(a, 4, b);
    };
    t.writePtrArgDouble = [](void *c, unsigned a, double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        static_cast<Store *>(c)->put(a, 8, b);
    };
    // No row scans a long double, so nothing is stored.
    t.writePtrArgLongDouble = [](void *, unsigned, long double) {};
    return t;
}

using Chars = std::array<char, 32>;

// Renders a destination so that host and engine can be compared as text, including the bytes a
// conversion left alone.
template <typename T>
std::string show(const T &v)
{
    if constexpr (std::is_same_v<T, Chars>) {
        std::string s;
        // All 32 bytes are shown, those outside printable ASCII as a backslash and their decimal
        // value. The filler 0x5A is the letter Z, so a scanned "abc" reads abc\0 followed by 28 Z,
        // and a missing terminator or a byte too many stands out.
        for (char c : v)
            s += (c >= 32 && c < 127) ? std::string(1, c) : "\\" + std::to_string((unsigned char)c);
        return s;
    } else if constexpr (std::is_floating_point_v<T>) {
        char text[40];
        // Nine significant digits identify any float exactly; doubles are compared to nine digits
        // only.
        std::snprintf(text, sizeof text, "%.9g", double(v));
        return text;
    } else {
        // The largest unsigned long long appears as -1, on both sides alike.
        return std::to_string((long long)v);
    }
}

struct InputRow {
    std::string key;
    std::string host;
    std::string engine;
};

// Scans the same input with sscanf and with the engine. The types T name the destinations in the
// order in which the conversions store, not the order of the conversions in the format.
template <typename... T>
InputRow scanBoth(const char *format, const char *input)
{
    InputRow row;
    row.key = std::string(format) + " | \"" + input + "\"";
    std::tuple<T...> hostValues;
    // Both sides start with the same filler, so a destination that is not stored to compares
    // equal. "%d %d" on "12 x" gives "1 12 1515870810", the last number being the four filler
    // bytes.
    std::apply([](auto &...v) { ((std::memset(&v, 0x5A, sizeof v)), ...); }, hostValues);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat"
    const int hostCount = std::apply([&](auto &...v) { return std::sscanf(input, format, &v...); }, hostValues);
#pragma GCC diagnostic pop
    row.host = std::to_string(hostCount);
    std::apply([&](auto &...v) { ((row.host += " " + show(v)), ...); }, hostValues);

    Store store;
    std::memset(store.bytes, 0x5A, sizeof store.bytes);
    const ArgumentAccess table = storeTable(store);
    InputState in;
    in.kind = 1;
    in.next = input;
    const int engineCount = __vfscanf(&in, format, &table);
    std::tuple<T...> engineValues;
    unsigned k = 1;
    // The comma fold runs from left to right, so the first value is read from 0x100, the second
    // from 0x200 and so on, matching the addresses getPtrArg gave out.
    std::apply([&](auto &...v) { ((std::memcpy(&v, store.bytes + 0x100 * k++, sizeof v)), ...); }, engineValues);
    row.engine = std::to_string(engineCount);
    std::apply([&](auto &...v) { ((row.engine += " " + show(v)), ...); }, engineValues);
    return row;
}

std::vector<InputRow> inputRows()
{
    std::vector<InputRow> r;
    // The inputs cover a failed match ("abc", count 0), the end of input ("", count -1) and
    // numbers that stop early. The sign counts towards a width, so %2d reads -1 from "-17", while
    // leading blanks do not.
    for (const char *in : {"42", "-17", "+5", "  12 ", "abc", "", "007", "2147483647", "12abc", "0x1f"}) {
        r.push_back(scanBoth<int>("%d", in));
        r.push_back(scanBoth<unsigned>("%u", in));
        r.push_back(scanBoth<int>("%i", in));
        r.push_back(scanBoth<unsigned>("%x", in));
        r.push_back(scanBoth<unsigned>("%o", in));
        r.push_back(scanBoth<int>("%2d", in));
    }
    r.push_back(scanBoth<int, int>("%d %d", "12 x"));
    r.push_back(scanBoth<int, int>("%d %d", "1 2"));
    r.push_back(scanBoth<int, int>("%d,%d", "3,4"));
    r.push_back(scanBoth<int, int>("%d,%d", "3;4"));
    r.push_back(scanBoth<unsigned>("%x", "ff"));
    r.push_back(scanBoth<unsigned>("%X", "0XAB"));
    // %i takes the base from the prefix: "017" is octal 15 and "-0x10" is -16.
    r.push_back(scanBoth<int>("%i", "017"));
    r.push_back(scanBoth<int>("%i", "-0x10"));
    r.push_back(scanBoth<short>("%hd", "-300"));
    r.push_back(scanBoth<signed char>("%hhd", "-5"));
    r.push_back(scanBoth<unsigned char>("%hhu", "250"));
    r.push_back(scanBoth<long long>("%lld", "-1234567890123"));
    r.push_back(scanBoth<unsigned long long>("%llu", "18446744073709551615"));
    r.push_back(scanBoth<unsigned long long>("%llx", "deadbeefcafe"));
    r.push_back(scanBoth<Chars>("%s", "hello world"));
    r.push_back(scanBoth<Chars, Chars>("%s %s", "hello world"));
    r.push_back(scanBoth<Chars>("%3s", "abcdef"));
    // %3c stores three characters and no terminator, so the fourth byte must still be filler.
    r.push_back(scanBoth<Chars>("%3c", "abcd"));
    // Unlike the numeric conversions and %s, %c does not skip blanks, so it reads the space.
    r.push_back(scanBoth<Chars>("%c", " x"));
    r.push_back(scanBoth<Chars, int>("%s%d", "ab 12"));
    // In C a suppressed conversion takes no pointer, so the string goes to the first destination,
    // the int. "six" and its terminator fill exactly its four bytes, and the Chars value stays
    // filler.
    r.push_back(scanBoth<int, Chars>("%*d %s", "5 six"));
    r.push_back(scanBoth<int, int>("%d%n", "123 "));
    // %n gives the characters read so far and does not add to the returned count: the 1 and three
    // blanks make 4, and the result is 2.
    r.push_back(scanBoth<int, int, int>("%d %n%d", "1   2"));
    for (const char *in : {"3.25", "-0.5", "1e3", "2.5E-2", "+7", ".5", "abc", "1.5x", "  6.0"}) {
        r.push_back(scanBoth<float>("%f", in));
        r.push_back(scanBoth<double>("%lf", in));
        r.push_back(scanBoth<double>("%le", in));
        r.push_back(scanBoth<double>("%lg", in));
    }
    r.push_back(scanBoth<int>("%%%d", "%9"));
    r.push_back(scanBoth<Chars>("%[a-z]", "abc"));
    r.push_back(scanBoth<int>("x%d", "x5"));
    r.push_back(scanBoth<int>("x%d", "y5"));
    r.push_back(scanBoth<int, double>("%d %lf", "7 2.5"));
    return r;
}

TEST(HostFormattedIO, InputAgreesWithGlibcExceptTheKnownDifferences)
{
    const KnownDifferences known = readKnownDifferences("formatted-io-known-differences.txt");
    QMap<QString, bool> seen;
    // The row's texts hold the returned count and every destination, so one comparison covers them
    // all. The rules for listed rows are those of the output test.
    for (const InputRow &row : inputRows()) {
        const QString key = QString::fromStdString("scanf " + row.key);
        seen[key] = true;
        if (known.rows.contains(key))
            EXPECT_NE(row.host, row.engine) << "listed as a known difference but now agrees: " << row.key;
        else if (row.host != row.engine && qEnvironmentVariableIsSet("DRAVO_PRINT_DIFFERENCES"))
            std::printf("%s\tTODO\n", key.toStdString().c_str());
        else
            EXPECT_EQ(row.host, row.engine) << row.key;
    }
    for (auto it = known.rows.begin(); it != known.rows.end(); ++it) {
        if (it.key().startsWith("scanf ")) {
            EXPECT_TRUE(seen.contains(it.key())) << "known difference names no row: " << it.key().toStdString();
        }
    }
}

// ---- Records --------------------------------------------------------------------------------

TEST(HostFormattedIO, BoundedRecordStoresLimitMinusOneAndCountsEverything)
{
    Arguments args;
    args.values = {Value(kLong.c_str()), Value(kLong.c_str())};
    const ArgumentAccess table = hostTable(args);
    // The eight bytes behind the stated limit are a guard: filled with '#', they reveal a write
    // past the capacity.
    char buffer[1024 + 8];
    std::memset(buffer, '#', sizeof buffer);
    __printf_tag record;
    record.buffer = buffer;
    record.limit = 1024;
    // The result is the full length, 1500 + 1500, as with snprintf, though only 1023 characters
    // and the terminator fit.
    EXPECT_EQ(__vfprintf(&record, "%s%s", &table), 3000);
    EXPECT_EQ(std::strlen(buffer), 1023u);
    EXPECT_EQ(buffer[1024], '#') << "wrote past the capacity";

    // A growing buffer beside it keeps the whole text.
    args.next = 0;
    QByteArray all;
    record.growing = &all;
    EXPECT_EQ(__vfprintf(&record, "%s%s", &table), 3000);
    EXPECT_EQ(all.size(), 3000);
    EXPECT_EQ(all, QByteArray((kLong + kLong).c_str()));

    // A precision of a hundred million digits is counted, not held in memory.
    Arguments huge;
    huge.values = {Value(1.0), Value(2.0)};
    const ArgumentAccess hugeTable = hostTable(huge);
    // Detached again, so that only the small buffer receives this text.
    record.growing = nullptr;
    // "1." and the digits make 100000002 characters; "2.", the digits and "e+00" make 100000006.
    EXPECT_EQ(__vfprintf(&record, "%.100000000f%.100000000e", &hugeTable), 100000002 + 100000006);
    EXPECT_EQ(QByteArray(buffer, 6), "1.0000");
}

TEST(HostFormattedIO, CountStoresAndArgumentOrder)
{
    Arguments args;
    // Values and %n pointers are mixed in the order of the format. The pointers are only recorded,
    // so they need not be real addresses.
    args.values = {Value(5), Value(0x40u), Value(6), Value(0x44u), Value(0x48u), Value(7)};
    const ArgumentAccess table = hostTable(args);
    char buffer[64];
    __printf_tag record;
    record.buffer = buffer;
    record.limit = sizeof buffer;
    // %n hands the count to the store; %hhn stores nothing but still takes its pointer, so the
    // arguments after it stay in step.
    EXPECT_EQ(__vfprintf(&record, "%d%n|%d%ln%hhn%d", &table), 4);
    EXPECT_STREQ(buffer, "5|67");
    ASSERT_EQ(args.counts.size(), 2u);
    // One character, "5", precedes the first store and three, "5|6", precede the second.
    EXPECT_EQ(args.counts[0], std::make_pair(0x40u, 1));
    EXPECT_EQ(args.counts[1], std::make_pair(0x44u, 3));
    EXPECT_EQ(args.next, args.values.size());
}

TEST(HostFormattedIO, ScannedPointersAreTargetWords)
{
    // A target pointer is 4 bytes, so %p stores through the unsigned int slot (the host's
    // sscanf would store 8 bytes: no glibc row for it).
    Store store;
    // The filler makes a store of more than four bytes visible: 0x204 is the first byte behind the
    // second word.
    std::memset(store.bytes, 0x5A, sizeof store.bytes);
    const ArgumentAccess table = storeTable(store);
    InputState in;
    in.next = "0x1234 ff";
    EXPECT_EQ(__vfscanf(&in, "%p %lp", &table), 2);
    std::uint32_t first, second;
    std::memcpy(&first, store.bytes + 0x100, 4);
    std::memcpy(&second, store.bytes + 0x200, 4);
    EXPECT_EQ(first, 0x1234u);
    EXPECT_EQ(second, 0xFFu);
    EXPECT_EQ(store.bytes[0x204], 0x5A) << "stored more than a word";
}

TEST(HostFormattedIO, DigitValues)
{
    // Letters of either case continue after 9, so 'a' is 10 and 'z' is 35. A character whose value
    // is not below the base gives -1, as '8' does in base 8 and 'g', worth 16, in base 16.
    struct Case { int c, base, value; };
    for (const Case &k : {Case{'0', 10, 0}, Case{'9', 10, 9}, Case{'a', 16, 10}, Case{'F', 16, 15}, Case{'z', 36, 35},
                          Case{'8', 8, -1}, Case{'g', 16, -1}, Case{' ', 10, -1}, Case{'Z', 36, 35}})
        EXPECT_EQ(__digit(k.c, k.base), k.value) << char(k.c) << " base " << k.base;
}

} // namespace
