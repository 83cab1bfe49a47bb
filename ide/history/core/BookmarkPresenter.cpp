/*
 * Turns a bookmark into the texts of a history menu. The field given to the constructor selects
 * the group title and the presentation selects the entry and tool tip; these depend on nothing
 * else but the record and the maker label. That label is one value shared by every presenter, so
 * changing it alters the site groups of them all.
 */
#include "ide/history/core/BookmarkPresenter.h"

#include "foundation/QAzDate.h"
#include "foundation/TextUtils.h"

#include <QUrl>

namespace {

// The static local is built on first use, so the label is ready even for a caller that runs during
// static initialisation.
QString &makerLabelSetting()
{
    static QString label = QStringLiteral("dravoworks");
    return label;
}

QString dropLastLabel(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

} // namespace

void BookmarkPresenter::setMakerLabel(const QString &label)
{
    makerLabelSetting() = label;
}

QString BookmarkPresenter::makerLabel()
{
    return makerLabelSetting();
}

QString BookmarkPresenter::siteName(const QString &url)
{
    const QString host = QUrl(url).host();
    if (host.isEmpty())
        return QStringLiteral("<Computer>");
    QString name = host;
    if (name.startsWith(QLatin1String("www.")))
        name = name.mid(4);
    name = dropLastLabel(name);
    static const char *const secondLevel[] = {".co", ".ac", ".org", ".com", ".edu", ".biz", ".mil", ".info", ".int"};
    // The dot test keeps a name that is down to one label from losing it; at most one second-level
    // label is dropped.
    if (name.contains(QLatin1Char('.'))) {
        for (const char *suffix : secondLevel) {
            if (name.endsWith(QLatin1String(suffix))) {
                name = dropLastLabel(name);
                break;
            }
        }
    }
    const QString maker = makerLabelSetting();
    // The maker label goes only when another label follows: "dravoworks.forum" becomes "forum",
    // while a bare "dravoworks" stays.
    if (!maker.isEmpty() && name.contains(QLatin1Char('.')) && name.startsWith(maker + QLatin1Char('.')))
        name = name.mid(maker.size() + 1);
    return QStringLiteral("%1 (%2)").arg(name, host);
}

QString BookmarkPresenter::group(const Bookmark &b) const
{
    switch (m_field) {
    case Bookmark::Rating:
        return b.rating() > 0 ? QStringLiteral("%1 Star").arg(b.rating()) : QStringLiteral("Unrated");
    case Bookmark::VisitCount: return QString::number(b.visitCount());
    case Bookmark::LastVisited: return QTx::coarseDate(b.lastVisited().date());
    case Bookmark::Category: return b.category();
    case Bookmark::Pin: return b.pinned() ? QStringLiteral("Pinned") : QStringLiteral("Unpinned");
    case Bookmark::Site: return siteName(b.url());
    // Every field without a case of its own groups by title, so each distinct title makes its own
    // group.
    default: return b.title();
    }
}

QString BookmarkPresenter::entry(const Bookmark &b) const
{
    switch (m_presentation) {
    case FullUrl: return b.url();
    case ShortPathAndTitle: {
        QString text = abbreviateFileName(b.url(), AbbrevNameFirst, 40);
        // The tab parts path and title; a record without a title gets no trailing tab.
        if (!b.title().isEmpty())
            text += QLatin1Char('\t') + b.title();
        return text;
    }
    case ShortPath: return abbreviateFileName(b.url(), AbbrevNameFirst, 40);
    case SiteHost: {
        const QString host = QUrl(b.url()).host();
        return host.isEmpty() ? QStringLiteral("<Computer>") : host;
    }
    case TitleWithUrlTip:
    case TitleOnly:
    default: return b.title();
    }
}

QString BookmarkPresenter::tip(const Bookmark &b) const
{
    return m_presentation == TitleWithUrlTip ? b.url() : QString();
}
