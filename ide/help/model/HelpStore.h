// The help store without widgets: the definition files and their index caches, the quick links,
// the table of contents and the word index they fill, and the index builder that reads the
// pages of the table of contents.
#pragma once

#include "ide/help/model/HelpContents.h"
#include "ide/help/model/HelpIndex.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>
#include <optional>

class QDomDocument;
class QDomElement;
class QDomNode;

struct QuickLink
{
    QString title;
    QString url;
    bool operator==(const QuickLink &) const = default;
};

// What one index cache holds, read completely before anything of it is used.
struct HelpCacheRecord
{
    QString title;
    QString url;
    qint32 id = 0;
    std::vector<HelpCacheRecord> children;
};

struct HelpCacheData
{
    QList<QuickLink> quickLinks;
    HelpCacheRecord root;
    std::vector<HelpIndexWord> words;
};

// Reads an index cache (Qt 3 QDataStream layout: big-endian int32 and UTF-16 strings). Every
// count is checked against the bytes left; a negative count reads as 0; nesting deeper than
// maxCacheDepth is refused. Returns false with "'<file>': <what> at offset 0x<hex>: <detail>"
// in error for a damaged cache, and then `data` must not be used.
constexpr int maxCacheDepth = 200;
bool readHelpCache(const QByteArray &bytes, const QString &fileName, HelpCacheData &data, QString *error);
// The bytes of an index cache in the layout readHelpCache reads (Qt 3 QDataStream).
QByteArray writeHelpCache(const HelpCacheData &data);

// What reading a page finds for its entry: the title (when the entry has none) and the headings
// to add under it, with the anchor names to insert into the page's text.
struct HelpPageOutline
{
    std::optional<QString> title;
    bool titleMissing = false; // the title was looked for and the page has none
    struct Heading
    {
        int level = 0; // which of the entry's tag names
        QString title;
        QString anchor;
    };
    std::vector<Heading> headings;
    QList<std::pair<qsizetype, QString>> insertions;
    bool holdsGreater = false; // a tag name holds '>'
};

class HelpStore
{
public:
    HelpStore();
    ~HelpStore();

    HelpContents &contents() { return m_contents; }
    HelpIndex &index() { return m_index; }

    // The definition files, in the order added, without duplicates.
    void addDefinitionFile(const QString &path);
    const QStringList &definitionFiles() const { return m_definitionFiles; }
    // The cache of a definition file: its directory as written, "/", its name up to the first
    // ".", ".bin".
    static QString binFileName(const QString &definitionFile);

    // Reads one cache under the parent entry (top level when none); its root entry goes first
    // among its siblings. A cache that cannot be opened or is damaged adds nothing; the reason
    // is returned (empty on success or when the file is missing).
    // The words of the cache are marked with the origin, so that a caller that reads caches again
    // (the package documentation) can first drop the words of the earlier reading.
    QString load(const QString &cachePath, HelpEntry *parent = nullptr, int origin = 0);
    // Reads one definition file; false (adding nothing) when the preprocessor cannot read it.
    bool loadDefinitionFile(const QString &path);
    // The contents part of a definition file, for the window's reader.
    void loadDefinitionContents(const QDomElement &contents, const QString &directory);
    void loadQuickLinks(const QDomNode &node);
    const QList<QuickLink> &quickLinks() const { return m_quickLinks; }
    // Empties the table of contents and the index.
    void clear();
    // Empties the table of contents, then reads the cache of every definition file that has one.
    void initialize();

    bool indexCacheUpToDate(const QString &cachePath, HelpEntry *entry);

    // What a cache of the first top-level entry holds: the quick links, that entry's subtree and
    // the word index, with every local URL made relative to `directory` (the cache's own).
    // Entries without an id get fresh ones above the largest id of the tree, so that every word
    // still names its page. An empty tree gives a root record without title or URL.
    HelpCacheData cacheData(const QString &directory);

    // The index builder over the subtree of the entry (of the first top-level entry when none).
    // Progress: started(total) once, then progress(done) per page entry.
    void processHtmlFile(HelpEntry *entry = nullptr);
    void processHtmlFile(const QString &url, HelpEntry *entry);
    // Reads a page as Latin-1 bytes and preprocesses it, titles an untitled entry and adds the
    // heading sub-entries. Anchor names the page lacks are kept with annotatedPage; installed
    // page files are never rewritten. Returns the text the page's words are taken from (empty
    // when the page cannot be read).
    QByteArray readPage(const QString &url, HelpEntry *entry);
    // Its first half, which touches nothing of the store (any thread may call it): the page as
    // Latin-1 bytes, preprocessed; none when it cannot be read.
    static std::optional<QByteArray> loadPage(const QString &url);
    // What the page holds for an entry with or without a title and with those tag names (any
    // thread may call it); `opens`, when given, lists the place of every '<' of the text, in order.
    static HelpPageOutline outlinePage(const QByteArray &text, bool wantTitle, const QString &ctags,
                                       const std::vector<qsizetype> *opens = nullptr);
    // Adds the words of a page (Latin-1 bytes) to the index.
    void addWordList(const QByteArray &text, HelpEntry *entry);
    // The page text with the builder's anchor names, or a null string where it added none.
    QString annotatedPage(const QString &url) const;
    std::function<void(int)> started;
    std::function<void(int)> progress;

private:
    void fill(HelpEntry *entry, const HelpCacheRecord &record, const QString &directory);
    void fillFromElement(HelpEntry *entry, const QDomElement &element, const QString &directory);
    void appendChildren(HelpEntry *entry, const QDomElement &element, const QString &directory);
    // readPage's second half on the page as loaded; `asRead` tells whether the words are those
    // of the text given (else of the text returned).
    QByteArray annotatePage(const QByteArray &text, const QString &url, HelpEntry *entry, bool &asRead);
    QByteArray applyOutline(HelpPageOutline &&outline, const QByteArray &text, const QString &url, HelpEntry *entry,
                            bool &asRead);

    HelpContents m_contents;
    HelpIndex m_index;
    QStringList m_definitionFiles;
    QStringList m_indexedPages;
    QSet<QString> m_indexedSet;
    QList<QuickLink> m_quickLinks;
    // A page the builder added anchor names to: as read, and the names with where they go.
    struct AnnotatedPage
    {
        QByteArray text;
        QList<std::pair<qsizetype, QString>> insertions;
    };
    QHash<QString, AnnotatedPage> m_annotated;
    int m_processed = 0;
    static qint32 s_entryCounter;
};
