// Seeded mutation of valid inputs for the robustness tests: each input is a real, valid file
// with a few bytes flipped, overwritten, inserted, deleted, duplicated or cut off. The same
// seed gives the same inputs on every platform (std::mt19937 is fully specified; no standard
// distributions are used).
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <random>

namespace dravo::test {

class Mutator
{
public:
    // `special` holds bytes that mean something to the format under test (delimiters, digits,
    // markup); they are inserted and written more often than other bytes.
    explicit Mutator(uint32_t seed, QByteArray special = QByteArray()) : m_rng(seed), m_special(special) {}

    uint32_t below(uint32_t n) { return n ? uint32_t(m_rng() % n) : 0; }

    // One to four edits of input.
    QByteArray mutate(const QByteArray &input)
    {
        QByteArray out = input;
        const uint32_t edits = 1 + below(4);
        for (uint32_t i = 0; i < edits; ++i)
            edit(out);
        return out;
    }

    // The seeds taken in turn, each mutated.
    QByteArray next(const QList<QByteArray> &seeds)
    {
        return mutate(seeds.at(qsizetype(below(uint32_t(seeds.size())))));
    }

private:
    char byte()
    {
        if (!m_special.isEmpty() && below(2) == 0)
            return m_special.at(qsizetype(below(uint32_t(m_special.size()))));
        static const char interesting[] = {'\0', '\x7f', '\x80', '\xff', '\n', '\r', ' ', '0', '9', 'f', 'F'};
        if (below(3) == 0)
            return interesting[below(sizeof interesting)];
        return char(below(256));
    }

    qsizetype position(const QByteArray &b, bool end = false)
    {
        return qsizetype(below(uint32_t(b.size() + (end ? 1 : 0))));
    }

    void edit(QByteArray &b)
    {
        switch (below(b.isEmpty() ? 1 : 7)) {
        case 0: { // insert a few bytes
            const qsizetype at = position(b, true);
            QByteArray bytes;
            for (uint32_t n = 1 + below(4); n; --n)
                bytes += byte();
            b.insert(at, bytes);
            break;
        }
        case 1: // flip one bit
            b[position(b)] = char(b[position(b)] ^ char(1u << below(8)));
            break;
        case 2: // overwrite a byte
            b[position(b)] = byte();
            break;
        case 3: { // delete a run
            const qsizetype at = position(b);
            b.remove(at, qsizetype(1 + below(uint32_t(qMin<qsizetype>(16, b.size() - at)))));
            break;
        }
        case 4: // truncate
            b.truncate(position(b));
            break;
        case 5: { // duplicate a run somewhere else
            const qsizetype at = position(b);
            const QByteArray run = b.mid(at, qsizetype(1 + below(32)));
            b.insert(position(b, true), run);
            break;
        }
        case 6: { // a 32-bit little- or big-endian field set to an extreme
            if (b.size() < 4)
                break;
            static const uint32_t values[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000, 1040};
            const uint32_t v = values[below(sizeof values / sizeof values[0])];
            const qsizetype at = qsizetype(below(uint32_t(b.size() - 3)));
            const bool little = below(2);
            for (int i = 0; i < 4; ++i)
                b[at + i] = char(little ? v >> (8 * i) : v >> (8 * (3 - i)));
            break;
        }
        }
    }

    std::mt19937 m_rng;
    QByteArray m_special;
};

} // namespace dravo::test
