#include "buildsystem/DependencyFile.h"

#include "buildsystem/DirectoryHandles.h"
#include "foundation/ConsultedFiles.h"
#include "foundation/Path.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DependencyFile {

QString pathFor(const QString &object)
{
    // A file name that does not start with a dot ends its complete base name at its last dot;
    // QFileInfo answers for the others.
    const qsizetype slash = object.lastIndexOf(QLatin1Char('/'));
    const QStringView name = QStringView(object).mid(slash + 1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        const QFileInfo info(object);
        return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".d");
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QStringView base = name.left(dot < 0 ? name.size() : dot);
    QString path;
    // A clean absolute name is its own directory's: only the others need working out.
    if (slash > 0 && Path::isCleanAbsolute(object)) {
        path.reserve(slash + 1 + base.size() + 2);
        path.append(QStringView(object).left(slash + 1));
    } else {
        const QString directory = Path::absoluteDirectoryOf(object);
        path.reserve(directory.size() + 1 + base.size() + 2);
        path.append(directory).append(QLatin1Char('/'));
    }
    return path.append(base).append(QLatin1String(".d"));
}

namespace {

// A quick hash of a word's bytes, eight at a time.
quint64 wordHash(QByteArrayView word)
{
    const char *p = word.data();
    qsizetype n = word.size();
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(n);
    const auto mix = [&h](quint64 w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        mix(w);
    }
    if (n > 0) {
        quint64 w = 0;
        std::memcpy(&w, p, size_t(n));
        mix(w);
    }
    return h ^ (h >> 29);
}

} // namespace

void Names::reserve(qsizetype names)
{
    if (names <= 0)
        return;
    m_byName.reserve(names);
    // The hash takes between names and twice as many before it grows; the list is given room
    // for twice as many (what it does not fill stays untouched).
    m_entries.reserve(2 * size_t(names));
    // The slots stay at most half used, as addWord() grows them.
    size_t slotCount = 256;
    while (slotCount < 2 * (size_t(names) + 1))
        slotCount *= 2;
    if (m_wordCount == 0 && m_slots.size() < slotCount)
        m_slots.assign(slotCount, Slot{});
}

void Names::know(const QString &name)
{
    // A text that entry() makes for a word (or none) finds this entry: the same text, the same
    // file, whatever the spelling in the files was.
    const qsizetype before = m_byName.size();
    quint32 &entry = m_byName[name];
    if (m_byName.size() == before)
        return;
    entry = quint32(m_entries.size());
    m_entries.push_back({name, 0});
}

void Names::addWord(QByteArrayView word, quint64 hash, quint32 entry)
{
    // Offsets and lengths are kept in 32 bits: beyond that a word is found by its name alone.
    if (m_words.size() + size_t(word.size()) > std::numeric_limits<quint32>::max())
        return;
    if (2 * (size_t(m_wordCount) + 1) > m_slots.size()) {
        std::vector<Slot> grown(std::max<size_t>(256, 2 * m_slots.size()));
        const size_t mask = grown.size() - 1;
        for (const Slot &old : m_slots) {
            if (!old.entry)
                continue;
            size_t i = old.hash & mask;
            while (grown[i].entry)
                i = (i + 1) & mask;
            grown[i] = old;
        }
        m_slots.swap(grown);
    }
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].entry)
        i = (i + 1) & mask;
    m_slots[i] = Slot{quint32(hash), quint32(m_words.size()), quint32(word.size()), entry + 1};
    m_words.append(word.data(), size_t(word.size()));
    ++m_wordCount;
}

quint32 Names::entry(QByteArrayView word)
{
    // The lookup reads the scanner's bytes; only a word met for the first time is copied.
    const quint64 hash = wordHash(word);
    if (!m_slots.empty()) {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask; m_slots[i].entry; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.hash == quint32(hash) && slot.length == quint64(word.size())
                && std::memcmp(m_words.data() + slot.offset, word.data(), size_t(word.size())) == 0)
                return slot.entry - 1;
        }
    }
    QString name = Path::decodedName(word);
    // A host path: QFileInfo would take a leading ':' for a Qt resource.
    if (!name.startsWith(QLatin1Char('/')))
        name = m_directory + QLatin1Char('/') + name;
    auto same = m_byName.constFind(name);
    if (same == m_byName.cend()) {
        same = m_byName.insert(name, quint32(m_entries.size()));
        m_entries.push_back({name, 0});
    }
    addWord(word, hash, *same);
    return *same;
}

QStringList parse(const QByteArray &text, const QString &directory)
{
    Names names(directory);
    return parse(QByteArrayView(text), names);
}

QStringList parse(QByteArrayView text, Names &names)
{
    if (++names.m_file == 0) {
        // After 2^32 files every entry counts as listed by none again.
        for (Names::Entry &e : names.m_entries)
            e.listed = 0;
        names.m_file = 1;
    }
    QStringList out;
    out.reserve(names.m_expected);
    std::string &word = names.m_word;
    word.clear();
    bool afterColon = false; // in the prerequisites of the current rule
    const auto take = [&](QByteArrayView name) {
        Names::Entry &e = names.m_entries[names.entry(name)];
        if (e.listed != names.m_file) {
            e.listed = names.m_file;
            out.append(e.name);
        }
    };
    const auto flush = [&] {
        if (word.empty())
            return;
        if (afterColon)
            take(QByteArrayView(word.data(), qsizetype(word.size())));
        word.clear();
    };
    // The bytes that end a plain run of a name's characters, looked up by value.
    static constexpr auto specials = [] {
        std::array<bool, 256> table{};
        for (const unsigned char c : {'\\', '$', '\n', ' ', '\t', '\r', ':', '#'})
            table[c] = true;
        return table;
    }();
    const auto special = [](char c) { return specials[static_cast<unsigned char>(c)]; };
    const char *const s = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        if (!special(c)) {
            qsizetype end = i + 1;
#if defined(__SSE2__)
            // Sixteen bytes at a time while a whole block lies ahead, against the bytes of the
            // table above.
            while (end + 16 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + end));
                const auto is = [&v](char k) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(k)); };
                const __m128i hit = _mm_or_si128(
                    _mm_or_si128(_mm_or_si128(is('\\'), is('$')), _mm_or_si128(is('\n'), is(' '))),
                    _mm_or_si128(_mm_or_si128(is('\t'), is('\r')), _mm_or_si128(is(':'), is('#'))));
                if (const int mask = _mm_movemask_epi8(hit)) {
                    end += __builtin_ctz(unsigned(mask));
                    break;
                }
                end += 16;
            }
#endif
            while (end < n && !special(s[end]))
                ++end;
            // A whole name before a blank or a line end is taken from the text as it stands.
            if (word.empty() && (end == n || s[end] == ' ' || s[end] == '\n' || s[end] == '\t' || s[end] == '\r')) {
                if (afterColon)
                    take(QByteArrayView(s + i, end - i));
                i = end - 1;
                continue;
            }
            word.append(s + i, size_t(end - i));
            i = end - 1;
            continue;
        }
        if (c == '\\') {
            // A run of backslashes, read as make reads it: before a blank, 2N+1 of them are N
            // backslashes and the blank within the name, 2N are N backslashes that end it (the
            // compiler writes a tab in a name as "\\<TAB>"); the last one before a line end
            // joins the lines; before "#" it keeps the "#" from opening a comment; anywhere
            // else every backslash is part of the name.
            qsizetype run = 1;
            while (i + run < n && s[i + run] == '\\')
                ++run;
            const char next = i + run < n ? s[i + run] : '\0';
            if (next == ' ' || next == '\t') {
                word.append(size_t(run / 2), '\\');
                i += run;
                if (run % 2)
                    word.push_back(next);
                else
                    flush();
                continue;
            }
            const bool lineEnd = next == '\n' || (next == '\r' && i + run + 1 < n && s[i + run + 1] == '\n');
            if (lineEnd || next == '#') {
                word.append(size_t(run - 1), '\\');
                i += run;
                if (next == '#') {
                    word.push_back('#');
                } else {
                    // A continuation joins the lines with a blank.
                    flush();
                    if (next == '\r')
                        ++i;
                }
                continue;
            }
            word.append(size_t(run), '\\');
            i += run - 1;
            continue;
        }
        if (c == '$' && i + 1 < n && s[i + 1] == '$') {
            word.push_back('$');
            ++i;
            continue;
        }
        if (c == '\n') {
            flush();
            afterColon = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            flush();
            continue;
        }
        // The colon after the targets; "C:" style drive letters do not occur on this host.
        if (c == ':' && !afterColon) {
            flush();
            word.clear();
            afterColon = true;
            continue;
        }
        if (c == '#' && word.empty()) {
            while (i < n && s[i] != '\n')
                ++i;
            flush();
            afterColon = false;
            continue;
        }
        word.push_back(c);
    }
    flush();
    names.m_expected = std::max<qsizetype>(out.size(), 1);
    if (out.size() == out.capacity())
        return out;
    return QStringList(std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
}

QStringList read(const QString &path, const QString &directory)
{
    Names names(directory);
    return read(path, names);
}

QStringList read(const QString &path, Names &names, DirectoryHandles *directories)
{
    // A no-op build reads one of these per compiled file: plain reads into one buffer that
    // stays from file to file, without the file engine's extra calls.
    if (!directories)
        ConsultedFiles::note(path);
    const int fd = directories ? directories->openForReading(path)
                               : ::open(Path::encodedName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray &text = names.m_buffer;
    if (text.size() < 16384)
        text.resize(16384);
    qsizetype used = 0;
    for (;;) {
        if (text.size() - used < 4096)
            text.resize(text.size() + std::max<qsizetype>(8192, text.size()));
        const ssize_t got = ::read(fd, text.data() + used, size_t(text.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0)
                used = -1;
            break;
        }
        used += got;
    }
    ::close(fd);
    if (used < 0)
        return {};
    return parse(QByteArrayView(text.constData(), used), names);
}

namespace {

bool escapedInKept(unsigned char c)
{
    return c <= ' ' || c >= 0x7f || c == '%' || c == ',';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The decimal number keptList wrote (QByteArray::number: digits, a minus sign before a
// negative one): whether text is exactly that of value. Anything else is no match, and the
// dependency file is then read again.
bool isNumberOf(QByteArrayView text, qint64 value)
{
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative)
        at = 1;
    if (at == text.size() || text.size() - at > 19)
        return false;
    quint64 magnitude = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + quint64(c - '0');
    }
    // Nineteen digits never overflow 64 bits unsigned; the value's magnitude, likewise.
    const quint64 expected = value < 0 ? 0 - quint64(value) : quint64(value);
    return negative == (value < 0) && magnitude == expected;
}

} // namespace

QByteArray keptList(const QStringList &list, qint64 size, qint64 modified)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray word = QByteArray::number(size) + '.' + QByteArray::number(modified);
    for (const QString &name : list) {
        const QByteArray encoded = Path::encodedName(name);
        if (!encoded.startsWith('/') || Path::decodedName(encoded) != name)
            return QByteArray();
        word += ',';
        for (const char c : encoded) {
            if (escapedInKept(static_cast<unsigned char>(c))) {
                word += '%';
                word += hex[static_cast<unsigned char>(c) >> 4];
                word += hex[static_cast<unsigned char>(c) & 15];
            } else {
                word += c;
            }
        }
    }
    return word;
}

bool listFromKept(QByteArrayView word, qint64 size, qint64 modified, Names &names, QStringList &out)
{
    const qsizetype comma = word.indexOf(',');
    const QByteArrayView key = comma < 0 ? word : word.first(comma);
    const qsizetype dot = key.indexOf('.');
    if (dot < 0 || !isNumberOf(key.first(dot), size) || !isNumberOf(key.sliced(dot + 1), modified))
        return false;
    out.clear();
    if (comma < 0)
        return true;
    qsizetype count = 0;
    for (const char *at = word.data(), *end = at + word.size();
         (at = static_cast<const char *>(std::memchr(at, ',', size_t(end - at)))); ++at)
        ++count;
    out.reserve(count);
    std::string decoded;
    // Each name runs from after a comma to the next comma or the end.
    const char *const wordEnd = word.data() + word.size();
    for (const char *at = word.data() + comma + 1; at <= wordEnd;) {
        const char *end = static_cast<const char *>(std::memchr(at, ',', size_t(wordEnd - at)));
        if (!end)
            end = wordEnd;
        QByteArrayView name(at, end - at);
        if (std::memchr(at, '%', size_t(end - at))) {
            decoded.clear();
            for (qsizetype i = 0; i < name.size(); ++i) {
                if (name[i] != '%') {
                    decoded.push_back(name[i]);
                    continue;
                }
                const int high = i + 2 < name.size() ? hexValue(name[i + 1]) : -1;
                const int low = high < 0 ? -1 : hexValue(name[i + 2]);
                if (low < 0)
                    return false;
                decoded.push_back(char(high << 4 | low));
                i += 2;
            }
            name = QByteArrayView(decoded.data(), qsizetype(decoded.size()));
        }
        if (name.isEmpty() || name.front() != '/')
            return false;
        out.append(names.name(name));
        at = end + 1;
    }
    return true;
}

} // namespace DependencyFile
