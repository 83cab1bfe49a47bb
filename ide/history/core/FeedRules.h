// Which favourites are news feeds.
#pragma once

#include <QString>

namespace ide::history {

// A pinned address whose name ends ".xml", ".atom" or ".rss" (in that case) is a feed.
bool isFeed(const QString &url, bool pinned);

} // namespace ide::history
