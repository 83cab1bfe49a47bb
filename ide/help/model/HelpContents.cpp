/*
 * Holds the help's table of contents as a tree and finds entries by id, by URL or by position. The
 * container owns the top-level entries and each entry owns its children, so erasing an entry frees
 * its whole subtree. New entries pass through create() and insert(), which place them among their
 * siblings. Lookups by id and URL build indexes of raw pointers on first use, so changes to ids,
 * URLs or the tree have to invalidate them.
 */
#include "ide/help/model/HelpContents.h"

#include "foundation/QTxHost.h"

#include <QDir>

#include <algorithm>

// The entry registers itself under a serial number that clear() does not reset, so a serial from
// before a clear() does not come to name a newer entry.
HelpEntry::HelpEntry(HelpContents *contents, HelpEntry *parent)
    : m_contents(contents), m_parent(parent), m_serial(contents->m_nextSerial++)
{
    contents->m_live.insert(m_serial, this);
}

HelpEntry::~HelpEntry()
{
    // Children go first, while this entry is still registered. In a bulk drop the removal is
    // skipped, since the whole of m_live is discarded anyway.
    m_children.clear();
    if (!m_contents->m_dropping)
        m_contents->m_live.remove(m_serial);
}

const Bookmark &HelpEntry::bookmark() const
{
    static const Bookmark none{QString()};
    return m_bookmark ? *m_bookmark : none;
}

void HelpEntry::setTitle(const QString &title)
{
    m_title = title;
}

// The absolute form is resolved on the first request and kept until setUrl() changes the address.
QString HelpEntry::url(bool absolute) const
{
    if (!absolute)
        return m_url;
    if (!m_absoluteKnown) {
        m_absoluteUrl = m_contents->absoluteURL(m_url);
        m_absoluteKnown = true;
    }
    return m_absoluteUrl;
}

void HelpEntry::setUrl(const QString &url)
{
    m_url = url;
    m_absoluteKnown = false;
    // The index is sorted by absolute URL; with a changed key in it, the binary search could miss
    // entries.
    m_contents->clearUrlIndex();
}

void HelpEntry::setId(qint32 id)
{
    m_id = id;
    m_hasId = true;
    m_contents->m_idIndexValid = false;
}

int HelpEntry::indexOf(const HelpEntry *child) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return int(i);
    return -1;
}

HelpEntry *HelpEntry::nextSibling() const
{
    if (m_parent) {
        const int i = m_parent->indexOf(this);
        return i + 1 < m_parent->childCount() ? m_parent->child(i + 1) : nullptr;
    }
    const int i = m_contents->indexOfTop(this);
    return i + 1 < m_contents->topLevelCount() ? m_contents->topLevel(i + 1) : nullptr;
}

int HelpEntry::depth() const
{
    int d = 0;
    for (const HelpEntry *p = m_parent; p; p = p->m_parent)
        ++d;
    return d;
}

bool HelpEntry::isAnchor() const
{
    return url(true).contains(QLatin1Char('#'));
}

// Climbs from anchors to the page that holds them: "a.htm#x" below "a.htm" gives the latter. An
// anchor at the top level has no parent and returns itself.
HelpEntry *HelpEntry::pageRootItem()
{
    if (m_parent && isAnchor())
        return m_parent->pageRootItem();
    return this;
}

// The predecessor in pre-order: the deepest last descendant of the previous sibling, or else the
// parent. It follows the links that appendItem() maintains rather than m_children; create() itself
// does not set them.
HelpEntry *HelpEntry::getPrev() const
{
    if (m_prevSibling) {
        HelpEntry *e = m_prevSibling;
        while (e->m_lastChild)
            e = e->m_lastChild;
        return e;
    }
    return m_parent;
}

// The successor in pre-order: the first child, or else the next sibling of the nearest entry on
// the way up that has one. Null after the last entry.
HelpEntry *HelpEntry::getNext() const
{
    if (!m_children.empty())
        return m_children.front().get();
    for (const HelpEntry *e = this; e; e = e->m_parent)
        if (HelpEntry *n = e->nextSibling())
            return n;
    return nullptr;
}

HelpEntry *HelpEntry::appendItem(const QString &title, const QString &url, const QString &extra,
                                 HelpEntry *before)
{
    // A `before` from another parent is ignored and the entry goes to the end. Here the links
    // become after, e, before; m_lastChild stays, because `before` still follows the new entry. If
    // `before` was first, `after` is null and create() inserts at the front.
    if (before && before->m_parent == this) {
        HelpEntry *after = before->m_prevSibling;
        HelpEntry *e = m_contents->create(this, after, title, url, extra);
        e->m_prevSibling = after;
        before->m_prevSibling = e;
        return e;
    }
    HelpEntry *e = m_contents->create(this, m_lastChild, title, url, extra);
    e->m_prevSibling = m_lastChild;
    m_lastChild = e;
    return e;
}

void HelpEntry::clear()
{
    m_children.clear();
    // It would otherwise point at a child just destroyed.
    m_lastChild = nullptr;
    m_contents->clearUrlIndex();
    m_contents->deleted();
}

HelpContents::HelpContents() = default;
HelpContents::~HelpContents()
{
    // The entries are destroyed here, while the other members still exist, because their
    // destructors read the container.
    m_dropping = true;
    m_top.clear();
}

QString HelpContents::helpDirectory() const
{
    // Only a null root falls back to the program's directory; an empty but non-null one yields
    // "/html/".
    const QString root = m_root.isNull() ? QTx::rootDirectory() : m_root;
    return root + QStringLiteral("/html/");
}

QString HelpContents::protocol(const QString &url)
{
    // A scheme is letters, digits, '+', '-' and '.' before the first ':'; a one-letter scheme
    // is not taken as one so that drive-like paths stay paths.
    const int colon = url.indexOf(QLatin1Char(':'));
    // This also covers a missing colon (-1) and a leading one (0).
    if (colon < 2)
        return QString();
    for (int i = 0; i < colon; ++i) {
        const QChar c = url.at(i);
        if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return QString();
    }
    return url.left(colon).toLower();
}

QString HelpContents::absoluteURL(const QString &url) const
{
    const QString scheme = protocol(url);
    if (!scheme.isEmpty() && scheme != QLatin1String("file"))
        return url;
    QString path = url;
    if (scheme == QLatin1String("file")) {
        path = url.mid(5);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);
    }
    if (path.isEmpty())
        return url;
    if (QDir::isRelativePath(path))
        path = QDir(helpDirectory()).absoluteFilePath(path);
    return QDir::cleanPath(path);
}

int HelpContents::indexOfTop(const HelpEntry *entry) const
{
    for (std::size_t i = 0; i < m_top.size(); ++i)
        if (m_top[i].get() == entry)
            return int(i);
    return -1;
}

std::vector<std::unique_ptr<HelpEntry>> &HelpContents::siblingsOf(HelpEntry *parent)
{
    return parent ? parent->m_children : m_top;
}

void HelpContents::insert(HelpEntry *parent, HelpEntry *after, std::unique_ptr<HelpEntry> entry)
{
    auto &list = siblingsOf(parent);
    auto at = list.begin();
    if (after) {
        at = std::find_if(list.begin(), list.end(), [after](const auto &p) { return p.get() == after; });
        // A null `after`, or one that is not in this list, puts the entry at the front.
        at = at == list.end() ? list.begin() : at + 1;
    }
    list.insert(at, std::move(entry));
    added();
}

HelpEntry *HelpContents::create(HelpEntry *parent, HelpEntry *after, const QString &title,
                                const QString &url, const QString &extra)
{
    std::unique_ptr<HelpEntry> e(new HelpEntry(this, parent));
    e->m_title = title;
    e->m_url = url;
    e->m_extra = extra;
    e->m_open = true;
    HelpEntry *raw = e.get();
    insert(parent, after, std::move(e));
    return raw;
}

HelpEntry *HelpContents::create(HelpEntry *parent, HelpEntry *after, const Bookmark &bookmark,
                                const QString &extra)
{
    std::unique_ptr<HelpEntry> e(new HelpEntry(this, parent));
    e->m_title = bookmark.title();
    e->m_url = bookmark.url();
    e->m_extra = extra;
    e->m_bookmark = std::make_unique<Bookmark>(bookmark);
    // Lookups by id accept only Plain entries, so this kind keeps bookmarks out of them.
    e->m_kind = HelpEntry::FromBookmark;
    HelpEntry *raw = e.get();
    insert(parent, after, std::move(e));
    return raw;
}

void HelpContents::remove(HelpEntry *entry)
{
    if (!entry)
        return;
    m_urlIndex.clear();
    HelpEntry *parent = entry->m_parent;
    auto &list = siblingsOf(parent);
    if (parent) {
        // Links of the ordered insertion must not keep pointing at the deleted entry.
        if (parent->m_lastChild == entry)
            parent->m_lastChild = entry->m_prevSibling;
        // Of A, B, C with B removed, C must now point back to A. This has to precede the erase,
        // which destroys the entry whose link is read here.
        for (auto &sibling : list)
            if (sibling->m_prevSibling == entry)
                sibling->m_prevSibling = entry->m_prevSibling;
    }
    // Destroys the entry and its subtree; the caller's pointer is invalid from here on.
    list.erase(std::remove_if(list.begin(), list.end(), [entry](const auto &p) { return p.get() == entry; }),
               list.end());
    deleted();
}

void HelpContents::clear()
{
    m_urlIndex.clear();
    // Every entry goes: the live entries are dropped at once rather than one by one.
    m_dropping = true;
    m_top.clear();
    // Reset before new entries can come, or their destructors would leave dangling pointers in
    // m_live. The entries just destroyed did not unregister, hence the clear that follows.
    m_dropping = false;
    m_live.clear();
    deleted();
}

static void collect(HelpEntry *e, QList<HelpEntry *> &out)
{
    out.append(e);
    for (int i = 0; i < e->childCount(); ++i)
        collect(e->child(i), out);
}

QList<HelpEntry *> HelpContents::preorder() const
{
    QList<HelpEntry *> out;
    for (const auto &e : m_top)
        collect(e.get(), out);
    return out;
}

// Of several plain entries with the same id the first in pre-order wins; an unknown id gives null.
HelpEntry *HelpContents::findId(qint32 id) const
{
    if (!m_idIndexValid) {
        m_idIndex.clear();
        const QList<HelpEntry *> all = preorder();
        for (HelpEntry *e : all)
            if (e->m_hasId && e->m_kind == HelpEntry::Plain && !m_idIndex.contains(e->m_id))
                m_idIndex.insert(e->m_id, e);
        m_idIndexValid = true;
    }
    return m_idIndex.value(id, nullptr);
}

static HelpEntry *findIdIn(HelpEntry *e, qint32 id)
{
    if (e->hasId() && e->kind() == HelpEntry::Plain && e->id() == id)
        return e;
    for (int i = 0; i < e->childCount(); ++i)
        if (HelpEntry *f = findIdIn(e->child(i), id))
            return f;
    return nullptr;
}

// Searches `first`, its later siblings and their subtrees without the index; earlier siblings are
// not looked at.
HelpEntry *HelpContents::findId(HelpEntry *first, qint32 id)
{
    for (HelpEntry *e = first; e; e = e->nextSibling())
        if (HelpEntry *f = findIdIn(e, id))
            return f;
    return nullptr;
}

static HelpEntry *findUrlIn(HelpEntry *e, const QString &url)
{
    if (e->url(true) == url)
        return e;
    for (int i = 0; i < e->childCount(); ++i)
        if (HelpEntry *f = findUrlIn(e->child(i), url))
            return f;
    return nullptr;
}

HelpEntry *HelpContents::findUrl(HelpEntry *first, const QString &absoluteUrl)
{
    for (HelpEntry *e = first; e; e = e->nextSibling())
        if (HelpEntry *f = findUrlIn(e, absoluteUrl))
            return f;
    return nullptr;
}

HelpEntry *HelpContents::findUrl(const QString &absoluteUrl) const
{
    // An empty index means it is not built, so clearing it is enough to force a rebuild here.
    if (m_urlIndex.isEmpty()) {
        m_urlIndex = preorder();
        // Stable, so that of equal URLs the first in pre-order is the one found.
        std::stable_sort(m_urlIndex.begin(), m_urlIndex.end(),
                         [](const HelpEntry *a, const HelpEntry *b) { return a->url(true) < b->url(true); });
    }
    // Finds the first entry not less than the URL, which may be a greater one, hence the equality
    // test below.
    auto it = std::lower_bound(m_urlIndex.cbegin(), m_urlIndex.cend(), absoluteUrl,
                               [](const HelpEntry *e, const QString &u) { return e->url(true) < u; });
    if (it != m_urlIndex.cend() && (*it)->url(true) == absoluteUrl)
        return *it;
    return nullptr;
}

static int subtreeSize(const HelpEntry *e)
{
    int n = 1;
    for (int i = 0; i < e->childCount(); ++i)
        n += subtreeSize(e->child(i));
    return n;
}

// The number includes the entry itself. Null stands for the first top-level entry, not for the
// whole contents; with no entries the result is 0.
int HelpContents::count(const HelpEntry *entry) const
{
    if (!entry)
        entry = m_top.empty() ? nullptr : m_top.front().get();
    return entry ? subtreeSize(entry) : 0;
}

QStringList HelpContents::path(const HelpEntry *entry) const
{
    QStringList out;
    for (const HelpEntry *e = entry; e; e = e->parent())
        out.prepend(e->url(true)), out.prepend(e->title());
    return out;
}
