// The help's table of contents without widgets: entries for pages, places inside pages (anchor
// entries), books and package documents, their URL rules, the walk order of next and previous
// topic, and the look-ups by id and by absolute URL that the views and the word index use.
#pragma once

#include "foundation/Bookmark.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class HelpContents;

class HelpEntry
{
public:
    // Append only: the kind picks the row's rendition in the contents view.
    enum Kind { Plain = 0, FromBookmark = 1 };

    HelpEntry(const HelpEntry &) = delete;
    HelpEntry &operator=(const HelpEntry &) = delete;
    ~HelpEntry();

    // A number no other entry of this tree has had: holders of entries keep it in place of a
    // pointer that may have been deleted (HelpContents::entry).
    quint64 serial() const { return m_serial; }

    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    // The URL as stored, or (absolute) its absolute form, computed on first request.
    QString url(bool absolute = false) const;
    void setUrl(const QString &url);
    const QString &extra() const { return m_extra; }
    const QString &ctags() const { return m_ctags; }
    void setCtags(const QString &ctags) { m_ctags = ctags; }
    const QString &keyword() const { return m_keyword; }
    bool keywordIsPlainText() const { return m_keywordIsPlainText; }
    void setKeyword(const QString &keyword, bool plainText)
    {
        m_keyword = keyword;
        m_keywordIsPlainText = plainText;
    }
    // Entries whose id was never set take part in no id look-up.
    bool hasId() const { return m_hasId; }
    qint32 id() const { return m_id; }
    void setId(qint32 id);
    bool isExternal() const { return m_external; }
    void setExternal(bool external) { m_external = external; }
    Kind kind() const { return m_kind; }
    // The bookmark an entry was made from; an empty one for other entries.
    const Bookmark &bookmark() const;
    bool isOpen() const { return m_open; }
    void setOpen(bool open) { m_open = open; }
    bool dragEnabled() const { return m_dragEnabled; }
    void setDragEnabled(bool on) { m_dragEnabled = on; }

    HelpEntry *parent() const { return m_parent; }
    HelpContents *contents() const { return m_contents; }
    int childCount() const { return int(m_children.size()); }
    HelpEntry *child(int index) const { return m_children[std::size_t(index)].get(); }
    int indexOf(const HelpEntry *child) const;
    HelpEntry *nextSibling() const;
    // The number of ancestors: 0 for a top-level entry.
    int depth() const;

    // True when the absolute URL holds "#".
    bool isAnchor() const;
    // The entry of the page itself: an anchor entry's parent's page root, else this entry.
    HelpEntry *pageRootItem();
    // The links kept for ordered insertion (appendItem).
    HelpEntry *lastChild() const { return m_lastChild; }
    HelpEntry *prevSibling() const { return m_prevSibling; }
    // The entries before and after this one in display order (none at the ends).
    HelpEntry *getPrev() const;
    HelpEntry *getNext() const;

    // A plain child placed after the last appended child, or directly before `before` (a child
    // of this entry) behind the children already inserted before it.
    HelpEntry *appendItem(const QString &title, const QString &url, const QString &extra,
                          HelpEntry *before = nullptr);
    // Deletes every child and resets the last-child link.
    void clear();

private:
    friend class HelpContents;
    HelpEntry(HelpContents *contents, HelpEntry *parent);

    HelpContents *m_contents;
    HelpEntry *m_parent;
    quint64 m_serial;
    std::vector<std::unique_ptr<HelpEntry>> m_children;
    QString m_title;
    QString m_url;
    QString m_extra;
    QString m_ctags;
    QString m_keyword;
    bool m_keywordIsPlainText = false;
    bool m_hasId = false;
    qint32 m_id = 0;
    bool m_external = false;
    bool m_open = false;
    bool m_dragEnabled = false;
    Kind m_kind = Plain;
    // Only entries made from a bookmark have one: a bookmark takes a fresh identity and time,
    // which the builder's heading entries have no use for.
    std::unique_ptr<Bookmark> m_bookmark;
    HelpEntry *m_lastChild = nullptr;
    HelpEntry *m_prevSibling = nullptr;
    mutable QString m_absoluteUrl;
    mutable bool m_absoluteKnown = false;
};

// The tree. Every change that deletes entries moves the generation on, so that holders of entry
// pointers (the word index's resolved page references) know to look them up again.
class HelpContents
{
public:
    HelpContents();
    ~HelpContents();
    HelpContents(const HelpContents &) = delete;
    HelpContents &operator=(const HelpContents &) = delete;

    // The help directory that relative URLs are taken against: the installation root + "/html/"
    // unless a test sets another.
    QString helpDirectory() const;
    void setRootDirectory(const QString &root) { m_root = root; }
    // The absolute form of a URL: a relative local path joins the help directory; every local
    // path is cleaned of "." and ".." steps and repeated separators; other URLs stay.
    QString absoluteURL(const QString &url) const;
    // The protocol of a URL ("http", "file", "dynamic"), empty for a plain path.
    static QString protocol(const QString &url);

    int topLevelCount() const { return int(m_top.size()); }
    HelpEntry *topLevel(int index) const { return m_top[std::size_t(index)].get(); }
    int indexOfTop(const HelpEntry *entry) const;

    // A plain entry (opened) under parent (top level when none), first among its siblings
    // when after is none, else directly after it.
    HelpEntry *create(HelpEntry *parent, HelpEntry *after, const QString &title,
                      const QString &url, const QString &extra);
    // An entry made from a bookmark: its title and URL, not opened, in no id look-up.
    HelpEntry *create(HelpEntry *parent, HelpEntry *after, const Bookmark &bookmark,
                      const QString &extra);
    // Deletes the entry and its subtree.
    void remove(HelpEntry *entry);
    // Deletes every entry.
    void clear();

    // First entry in pre-order over the whole tree with that id; none when there is none.
    HelpEntry *findId(qint32 id) const;
    // First entry in pre-order from `first` over it, its subtree and its following siblings.
    static HelpEntry *findId(HelpEntry *first, qint32 id);
    // The entry whose absolute URL equals the text exactly, through the sorted URL index.
    HelpEntry *findUrl(const QString &absoluteUrl) const;
    static HelpEntry *findUrl(HelpEntry *first, const QString &absoluteUrl);
    // Entries of the subtree of `entry` (itself included); of the first top-level entry with
    // none; 0 when the tree is empty.
    int count(const HelpEntry *entry = nullptr) const;
    // Every entry in pre-order.
    QList<HelpEntry *> preorder() const;
    // Empties the URL index (rebuilt on the next look-up).
    void clearUrlIndex() const { m_urlIndex.clear(); }
    // Moves on whenever entries are deleted.
    quint64 generation() const { return m_generation; }
    // The live entry of a serial number, or none once it is deleted.
    HelpEntry *entry(quint64 serial) const { return m_live.value(serial, nullptr); }
    // Title and absolute URL pairs from the top-level ancestor down to the entry.
    QStringList path(const HelpEntry *entry) const;

private:
    friend class HelpEntry;
    std::vector<std::unique_ptr<HelpEntry>> &siblingsOf(HelpEntry *parent);
    void added() { m_idIndexValid = false; }
    void deleted() { ++m_generation; m_idIndexValid = false; }
    void insert(HelpEntry *parent, HelpEntry *after, std::unique_ptr<HelpEntry> entry);

    std::vector<std::unique_ptr<HelpEntry>> m_top;
    QString m_root;
    quint64 m_generation = 0;
    mutable QList<HelpEntry *> m_urlIndex;
    mutable QHash<qint32, HelpEntry *> m_idIndex;
    mutable bool m_idIndexValid = false;
    QHash<quint64, HelpEntry *> m_live;
    bool m_dropping = false; // every entry is being deleted: m_live is emptied at once
    quint64 m_nextSerial = 1;
};
