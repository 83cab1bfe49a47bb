// Package version numbers of up to three parts, and ranges of them.
#pragma once

#include <QString>

// A version of up to three numbers; a missing part is -1 and matches anything in comparisons
// (2.5 equals 2.5.7), except the major number, which is never a wildcard.
class PackageSystemVersion
{
public:
    PackageSystemVersion() = default;
    PackageSystemVersion(int major, int minor, int revision) { setVersion(major, minor, revision); }
    explicit PackageSystemVersion(const QString &text) { setVersion(text); }

    void setVersion(int major, int minor, int revision);
    void setVersion(const QString &text);
    // Splits at "." dropping empty pieces; a piece that is no number reads as 0; pieces after
    // the third are ignored. Missing parts are -1.
    static void getVersionNumbers(const QString &text, int *major, int *minor, int *revision);

    int majorVersionNumber() const { return m_major; }
    int minorVersionNumber() const { return m_minor; }
    int revisionNumber() const { return m_revision; }
    bool isUndefined() const { return m_major == -1 && m_minor == -1 && m_revision == -1; }
    QString toString() const;

    // The difference of the first parts that differ; 0 when equal under the wildcard rule.
    int compare(const PackageSystemVersion &other) const;

    bool operator<(const PackageSystemVersion &o) const { return compare(o) < 0; }
    bool operator>(const PackageSystemVersion &o) const { return compare(o) > 0; }
    bool operator<=(const PackageSystemVersion &o) const { return compare(o) <= 0; }
    bool operator>=(const PackageSystemVersion &o) const { return compare(o) >= 0; }
    bool operator==(const PackageSystemVersion &o) const { return compare(o) == 0; }

private:
    int m_major = -1;
    int m_minor = -1;
    int m_revision = -1;
};

// A range "from-to" with either bound optional; a text without "-" is a single version.
class PackageSystemVersionRange
{
public:
    PackageSystemVersionRange() = default;
    explicit PackageSystemVersionRange(const QString &text) { setVersionRange(text); }

    void setVersionRange(const QString &text);
    bool versionWithinRange(const PackageSystemVersion &version) const;
    bool isUndefined() const { return m_from.isUndefined() && m_to.isUndefined(); }
    QString toString() const;

    const PackageSystemVersion &from() const { return m_from; }
    const PackageSystemVersion &to() const { return m_to; }

private:
    PackageSystemVersion m_from;
    PackageSystemVersion m_to;
};
