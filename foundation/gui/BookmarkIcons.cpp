// Icons of Bookmark records: group images, the per-record icon rules and the decorated choices.
#include "foundation/gui/BookmarkIcons.h"

#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"

// Tested for null before both uses in pixmapPtr. An icon worked out while it is null stays in the
// record's cache until that cache is cleared.
BookmarkIconServices *bookmarkIconServices = nullptr;

namespace {

// The pixmap is created at the first call and never deleted, so callers may keep the pointer and
// no QPixmap destructor runs for it at program exit.
const QPixmap *emptyPixmap()
{
    static const QPixmap *empty = new QPixmap;
    return empty;
}

bool endsWith(const QString &text, const char *suffix)
{
    return text.endsWith(QLatin1String(suffix));
}

// An empty host is turned away first because QString::contains finds an empty string in every
// text, so an unset rule would otherwise match every record.
bool urlHas(const QString &url, const QString &host)
{
    return !host.isEmpty() && url.contains(host);
}

} // namespace

// The lists are function-local statics, filled at the first call, because Qt needs its GUI
// application object before any QPixmap is made. Fields without a fixed set of values give an
// empty list.
QList<DecoratedEnumerate> Bookmark::decoratedEnumerates(int field)
{
    if (field == Importance) {
        static const QList<DecoratedEnumerate> importance = {
            {QPixmap(), QStringLiteral("Unrated")}, {QPixmap(), QStringLiteral("Lowest")},
            {QPixmap(), QStringLiteral("Low")},     {QPixmap(), QStringLiteral("Normal")},
            {QPixmap(), QStringLiteral("High")},    {QPixmap(), QStringLiteral("Highest")},
        };
        return importance;
    }
    if (field == Rating) {
        static const QList<DecoratedEnumerate> rating = {
            {*getRatingUnratedPixmap(), QStringLiteral("Unrated")},
            {*getRating1StarPixmap(), QStringLiteral("1 Star")},
            {*getRating2StarsPixmap(), QStringLiteral("2 Stars")},
            {*getRating3StarsPixmap(), QStringLiteral("3 Stars")},
            {*getRating4StarsPixmap(), QStringLiteral("4 Stars")},
            {*getRating5StarsPixmap(), QStringLiteral("5 Stars")},
        };
        return rating;
    }
    return {};
}

const QPixmap *Bookmark::groupPixmap(int field) const
{
    switch (field) {
    case Importance: return getTaskHighImportancePixmap();
    case Rating: return getFavoritesPixmap();
    case File:
    // These two groups show the record's own icon, so the call goes through the rule chain and its
    // cache.
    case Severity: {
        const QPixmap *icon = pixmapPtr(field);
        return icon ? icon : emptyPixmap();
    }
    case LastVisited:
    case LastClosed:
    case Published: return getCalendarIconPixmap();
    case Project: return getProjectIconPixmap();
    default: return getGenericClosedFolderPixmap();
    }
}

QPixmap Bookmark::pixmap(int field) const
{
    const QPixmap *icon = pixmapPtr(field);
    return icon ? *icon : QPixmap();
}

// The rules below run in order and the first match wins, since each later one is tried only while
// icon is still null. A record of level Warning whose URL ends in ".rss" therefore gets the
// warning image, not the feed image. Moving a block changes which icon wins.
const QPixmap *Bookmark::pixmapPtr(int field) const
{
    // History snap points show their own pair of images, outside the cache.
    if (field == SnapPoint && m_level == NoLevel)
        return m_pinned ? getSnapBackPixmap() : getBuildBlankIconPixmap();

    // The cache serves one field at a time, although the rules below do not depend on the field:
    // asking for File and then for Severity clears it and runs them again.
    if (field != m_cachedField)
        clearIconCache();
    if (m_cachedPixmap)
        return m_cachedPixmap;

    const QPixmap *icon = nullptr;
    const BookmarkIconRules &r = iconRules();
    switch (m_level) {
    case Find: icon = getEditFindPixmap(); break;
    case Note: icon = getSmallInfoIconPixmap(); break;
    case Warning: icon = getSmallWarningIconPixmap(); break;
    case Error:
    case Fatal: icon = getSmallErrorIconPixmap(); break;
    default: break;
    }
    if (!icon && m_highlight != GradientFill::NoFill && bookmarkIconServices)
        icon = bookmarkIconServices->fillPixmap(m_highlight);
    if (!icon) {
        for (const QString &name : r.staffNames) {
            if (!name.isEmpty() && isSpecialUser(name)) {
                icon = getUserSuitPixmap();
                break;
            }
        }
    }
    if (!icon && (m_title.contains(QLatin1String(" - comment added by")) || urlHas(m_url, r.helpDeskHost)))
        icon = getStatusOfflinePixmap();
    // Each suffix must close the title, in this exact case and with its leading space: "Crash on
    // save [is now declined]" gets the cross, while the same title with more text behind it falls
    // through to the URL rules.
    if (!icon) {
        if (endsWith(m_title, " [updated]") || endsWith(m_title, " [is now under review]"))
            icon = getLightbulbPixmap();
        else if (endsWith(m_title, " [is now completed]"))
            icon = getTickPixmap();
        else if (endsWith(m_title, " [is now declined]"))
            icon = getCrossPixmap();
        else if (endsWith(m_title, " [is now planned]") || endsWith(m_title, " [is now started]"))
            icon = getLightbulbPixmap();
    }
    if (!icon && urlHas(m_url, r.feedbackHost))
        icon = getLightbulbPixmap();
    if (!icon && (m_title.contains(QLatin1String("Board Support Package"))
                  || m_title.contains(QLatin1String("CPU Support Package"))))
        icon = getPackageGreenPixmap();
    // Both title phrases are required, in either order, but one matching domain in the URL is
    // enough by itself.
    if (!icon && ((m_title.contains(QLatin1String("DravoWorks for ")) && m_title.contains(QLatin1String("Released")))
                  || urlHas(m_url, r.webDomain) || urlHas(m_url, r.downloadDomain)))
        icon = getFavoritesPixmap();
    if (!icon && (m_url.endsWith(QLatin1String(".rss")) || m_url.endsWith(QLatin1String(".xml"))
                  || m_url.endsWith(QLatin1String(".atom"))))
        icon = getRSSPixmap();
    // fileTypePixmap may return null for an extension that is not registered, so the generic image
    // below has to stay the last step.
    if (!icon && bookmarkIconServices) {
        const Path p = path();
        if (!p.extension(true).isEmpty())
            icon = bookmarkIconServices->fileTypePixmap(p);
    }
    if (!icon)
        icon = getGenericWebDocumentPixmap();

    // Only the pointer is kept, so the image must outlive the cache entry. Title, URL, level and
    // highlight are not looked at again while the entry stands, so a change to them shows only
    // after the cache is cleared.
    m_cachedPixmap = icon;
    m_cachedField = Field(field);
    return icon;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("bookmarkIconServices", "main window hosts", "records have no icons",
           [] { return bookmarkIconServices != nullptr; });
