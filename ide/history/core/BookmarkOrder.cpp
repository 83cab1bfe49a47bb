/*
 * Orders bookmark records for sorting. bookmarkLess walks the sorter's keys from primary to
 * tertiary and lets the first unequal one decide; moments are compared as plain numbers, other
 * fields go through compareFieldValues. Both paths yield -1, 0 or 1, and the direction of the
 * field is applied last.
 */
#include "ide/history/core/BookmarkOrder.h"

#include <QDateTime>

namespace {

template <typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compareFieldValues(const QVariant &a, const QVariant &b)
{
    // Values of different kinds are ranked by type id, not converted, so a mixed column still gets
    // a fixed order.
    const int type = a.typeId();
    if (type != b.typeId())
        return threeWay(type, b.typeId());
    switch (type) {
    case QMetaType::QString: {
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case QMetaType::Int: return threeWay(a.toInt(), b.toInt());
    case QMetaType::UInt: return threeWay(a.toUInt(), b.toUInt());
    case QMetaType::LongLong: return threeWay(a.toLongLong(), b.toLongLong());
    case QMetaType::Bool: return threeWay(int(a.toBool()), int(b.toBool()));
    case QMetaType::QDate: return threeWay(a.toDate().toJulianDay(), b.toDate().toJulianDay());
    case QMetaType::QTime: return threeWay(a.toTime().msecsSinceStartOfDay(), b.toTime().msecsSinceStartOfDay());
    case QMetaType::QDateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (x.isValid() != y.isValid())
            return x.isValid() ? 1 : -1;
        return x.isValid() ? threeWay(x.toMSecsSinceEpoch(), y.toMSecsSinceEpoch()) : 0;
    }
    // Kinds without a case count as equal, which leaves the decision to the next key.
    default: return 0;
    }
}

bool bookmarkLess(const Bookmark &a, const Bookmark &b, const BookmarkSorter &sorter)
{
    for (int order = BookmarkSorter::Primary; order <= BookmarkSorter::Tertiary; ++order) {
        const Bookmark::Field f = sorter.key(order);
        if (f == Bookmark::NoField)
            continue;
        // Moments are compared as they are kept: making local times of them for every
        // comparison would ask for the time zone each time.
        qint64 x = 0, y = 0;
        bool xSet = false, ySet = false;
        int c;
        if (a.momentOf(f, x, xSet) && b.momentOf(f, y, ySet))
            c = xSet != ySet ? (xSet ? 1 : -1) : (xSet ? threeWay(x, y) : 0);
        else
            c = compareFieldValues(a.field(f), b.field(f));
        // A field that sorts in reverse puts the larger value first: with c = 1, a precedes b
        // there, and a set moment precedes an unset one.
        if (c != 0)
            return Bookmark::reverseSort(f) ? c > 0 : c < 0;
    }
    // Equal records must give false, as the standard sort algorithms require a strict ordering.
    return false;
}

bool normalizeSorting(Bookmark::Field field, bool ascending)
{
    return Bookmark::reverseSort(field) ? ascending : !ascending;
}
