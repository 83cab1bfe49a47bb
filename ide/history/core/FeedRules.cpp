/*
 * Tells feeds from other addresses by pin and ending alone.
 */
#include "ide/history/core/FeedRules.h"

namespace ide::history {

bool isFeed(const QString &url, bool pinned)
{
    if (!pinned)
        return false;
    // The whole address is tested, so "a.rss?x=1" is no feed.
    for (const char *suffix : {".xml", ".atom", ".rss"})
        if (url.endsWith(QLatin1String(suffix), Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace ide::history
