/*
 * Turns dotted texts into versions and ranges, compares them and writes them back as text. The
 * range code asks everything of compare, so a part missing from a bound acts as a wildcard there
 * too. An undefined bound stands for an open end, which is why parsing resets both bounds first.
 */
#include "ide/packages/PackageSystemVersion.h"

#include <QStringList>

namespace {

// Differences of parts as 32-bit signed subtractions, wrapping like the stored format expects
// without undefined behaviour.
int difference(int a, int b)
{
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

} // namespace

void PackageSystemVersion::setVersion(int major, int minor, int revision)
{
    m_major = major;
    m_minor = minor;
    m_revision = revision;
}

void PackageSystemVersion::setVersion(const QString &text)
{
    getVersionNumbers(text, &m_major, &m_minor, &m_revision);
}

// "1..4" gives 1, 4, -1 because the empty piece is dropped, "2.x.7" gives 2, 0, 7, and an empty
// text leaves all three at -1, an undefined version.
void PackageSystemVersion::getVersionNumbers(const QString &text, int *major, int *minor, int *revision)
{
    *major = *minor = *revision = -1;
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    auto number = [](const QString &piece) {
        bool ok = false;
        const int value = piece.toInt(&ok, 10);
        // A number too large for int also fails the conversion and becomes 0, so the part counts
        // as present and not as a wildcard.
        return ok ? value : 0;
    };
    if (pieces.size() >= 3)
        *revision = number(pieces.at(2));
    if (pieces.size() >= 2)
        *minor = number(pieces.at(1));
    if (pieces.size() >= 1)
        *major = number(pieces.at(0));
}

QString PackageSystemVersion::toString() const
{
    // Writing stops at the first missing part, so 3, -1, 5 gives "3".
    if (m_major < 0)
        return QString();
    QString text = QString::number(m_major);
    if (m_minor >= 0) {
        text += QLatin1Char('.') + QString::number(m_minor);
        if (m_revision >= 0)
            text += QLatin1Char('.') + QString::number(m_revision);
    }
    return text;
}

int PackageSystemVersion::compare(const PackageSystemVersion &o) const
{
    // An undefined version has major -1 and so sorts below 0 and up.
    if (m_major != o.m_major)
        return difference(m_major, o.m_major);
    if (m_minor == -1 || o.m_minor == -1)
        return 0;
    if (m_minor != o.m_minor)
        return difference(m_minor, o.m_minor);
    // Equality is not transitive: 2.5 equals both 2.5.1 and 2.5.7, yet those two differ by -6.
    if (m_revision == -1 || o.m_revision == -1)
        return 0;
    return difference(m_revision, o.m_revision);
}

void PackageSystemVersionRange::setVersionRange(const QString &text)
{
    m_from = PackageSystemVersion();
    m_to = PackageSystemVersion();
    if (text.contains(QLatin1Char('-'))) {
        // "2.0-" sets only the lower bound and "-3.1" only the upper one; in "2-3-4" the 4 is
        // ignored.
        const QStringList pieces = text.split(QLatin1Char('-'));
        if (!pieces.at(0).isEmpty())
            m_from.setVersion(pieces.at(0));
        if (pieces.size() > 1 && !pieces.at(1).isEmpty())
            m_to.setVersion(pieces.at(1));
    } else {
        m_from.setVersion(text);
        m_to = m_from;
    }
}

bool PackageSystemVersionRange::versionWithinRange(const PackageSystemVersion &v) const
{
    // An upper bound of 3.1 admits 3.1.9, since its missing revision matches. A range with neither
    // bound also lands here and compares against major -1.
    if (m_from.isUndefined())
        return v.compare(m_to) <= 0;
    if (m_to.isUndefined())
        return v.compare(m_from) >= 0;
    if (m_from.compare(m_to) == 0)
        return v.compare(m_from) == 0;
    return v.compare(m_from) >= 0 && v.compare(m_to) <= 0;
}

QString PackageSystemVersionRange::toString() const
{
    if (m_from.isUndefined() && m_to.isUndefined())
        return QString();
    if (m_from.isUndefined())
        return m_to.toString() + QStringLiteral(" or earlier");
    if (m_to.isUndefined())
        return m_from.toString() + QStringLiteral(" or later");
    if (m_from.compare(m_to) == 0)
        return m_from.toString() + QStringLiteral(" only");
    return m_from.toString() + QStringLiteral(" to ") + m_to.toString();
}
