// The documentation generator: turns documentation markup (".dg" sources and the "!" comments
// of C headers) into XHTML pages and an XML table of contents, or into one preview text with
// the document's sections as outline rows.
//
// Output is assembled in memory: a finished page becomes a GeneratedFile record in the list
// the caller gives; writing the records out is the caller's business (DocGenOutput.h).
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class Path;
class SourceBrowserDatabase;
class SourceBrowserObject;
class XmlPP;
class QDomNode;

// One output file: where to write it, its title (empty for a table of contents) and its text.
struct GeneratedFile
{
    QString fileName;
    QString title;
    QString content;
};

// One documented object of the summary table.
struct Obj
{
    QString name;
    QString group;
    QString description;
    friend bool operator<(const Obj &a, const Obj &b) { return a.name < b.name; }
};

// Where the preview puts its outline rows: the outline window's list, or a recorder in tests.
// Rows are opaque handles owned by the outline; null stands for "none" (top level as a parent,
// first place as the preceding sibling).
class DocGenOutline
{
public:
    struct Row;
    // Row kinds, as the outline draws them.
    enum Kind : int { Task = 0, SideNote = 1, Section = 3, Title = 4, Placeholder = 5 };

    virtual ~DocGenOutline() = default;
    virtual Row *createRow(Row *parent, Row *after, int kind, const QString &text, int line) = 0;
    virtual void setOpen(Row *row) = 0;
};

// What the markup reads of the settings catalogue; the IDE installs the catalogue's own
// (ide/help), the command-line tool runs without one, so every property is unknown there.
class DocGenSettings
{
public:
    struct Property
    {
        QString shortDescription;
        QString saveName;
        int type = 0;
        QString longDescription;
    };
    virtual ~DocGenSettings() = default;
    // The short description of the named property's class; false when no setting has the name.
    virtual bool findProperty(const QString &name, QString &shortDescription) const;
    // The properties of a settings page in catalogue order (none for an unknown page).
    virtual QList<Property> pageProperties(const QString &page) const;
};

// The installed catalogue; never null (the default knows no property).
DocGenSettings *docGenSettings();
// Installs a catalogue (null restores the default); the caller keeps ownership.
void setDocGenSettings(DocGenSettings *settings);

// The groups and documented objects collected for the summary table (one generation at a time).
extern QStringList docGroups;
extern QMap<QString, Obj> docObjects;
// The element name of paragraphs; empty counts as "p".
extern QString paraStyle;

class DocGen
{
public:
    enum BlockKind : unsigned {
        NoBlock = 0,
        Paragraph = 1,
        BulletList = 2,
        DefinitionList = 3,
        NumberedList = 4,
        CodeBlock = 5,
        Table = 6,
    };

    // The outline keeps rows for levels 0 to 9; deeper markup makes no rows.
    static constexpr int outlineLevels = 10;
    // A documentation source may include others this deep; an include of a file already being
    // read is refused.
    static constexpr int maxIncludeDepth = 32;

    DocGen();
    virtual ~DocGen();
    DocGen(const DocGen &) = delete;
    DocGen &operator=(const DocGen &) = delete;

    // The page model.
    void start(unsigned kind, const QString &cols = QString(), const QString &widths = QString());
    void flush();
    void split(const QString &name, bool noContents);
    void syncContentsLevel();
    void setTitle(const QString &text);
    void createPhantom(int level);
    QString htmlWrap(const QString &title, const QString &body, QString style);

    // Interprets one markup text for the object (may be null); see the source for the result.
    QString documentationSource(const QString &text, SourceBrowserObject *object);
    // Prepares the object's documentation comment and interprets it.
    QString documentationSource(SourceBrowserObject *object);

    // The drivers. generatedFiles must not be null.
    void generateDocs(int mode, const Path &input, const QString &outputDirectory,
                      QList<GeneratedFile> *generatedFiles);
    void generateDocGenDocs(const Path &input);
    void generateHeaderDocs(const Path &input);
    QString generateObjectTable();

    // The preview of the outline window: a documentation source as one document with its
    // sections as outline rows, any other file as the renderings of its documented
    // declarations. currentLine counts from 0.
    QString previewDocumentation(int mode, const Path &file, DocGenOutline *outline, int currentLine);

    // The GUI definition that menu and key references read (process-wide).
    static void loadOmbrelXML(QString fileName);
    static QDomNode findItem(const QDomNode &node, const QString &name);
    static QString menuPath(QString name);
    static QMap<QString, QString> m_messageMap;
    static XmlPP &xpp();
    // Empties the message map and the loaded document (tests).
    static void clearOmbrelXML();

    QString outputDirectory;
    QList<GeneratedFile> *generatedFiles = nullptr;
    int pageMode = 1;
    unsigned blockKind = NoBlock;
    int sourceLine = -1;
    int level = 0;
    int contentsLevel = 0;
    QMap<QString, QString> pageTitles;
    QString body;
    QString pageName;
    QString title;
    DocGenOutline *outline = nullptr;
    QStringList contents;
    std::array<DocGenOutline::Row *, outlineLevels> outlineItems{};
    // The kinds of the rows in outlineItems (the task and side-note searches read them).
    std::array<int, outlineLevels> outlineKinds{};
    SourceBrowserDatabase *sourceContainer = nullptr;

private:
    friend class DocGenMarkup;
    DocGenOutline::Row *outlineAt(int level) const;
    void storeOutline(int level, DocGenOutline::Row *row, int kind);
    void clearOutline(int from, int to);
    // Creates a row under the row at parentLevel (top level at -1), after the row stored at
    // parentLevel + 1, and stores it there; nothing when that level is out of the table.
    void addOutlineRow(int parentLevel, int kind, const QString &text);
    void resetRun(int mode);
    void walkDeclarations(const std::function<void(SourceBrowserObject *)> &visit) const;
};

// The heading element of a section depth (depth 0 gives h1), the text escaped.
QString heading(int depth, const QString &text);
// "&#160;" for the middle dot, else the character itself.
QString special(unsigned code);
// The argument readers of the markup: advance *position over a zero-terminated UTF-16 text.
QString getLineArg(const ushort **position);
QString getWordArg(const ushort **position);
// The complete HTML document of the preview (entity declarations in its head).
QString genHTMLDocument(const QString &title, const QString &body);
