// XHTML pages read through the DOM preprocessor (so a page can hold sections conditional on
// the kind of output), merged into template pages, and written back as HTML with typographic
// characters as character references.
#pragma once

#include <QDomDocument>
#include <QMap>
#include <QString>

#include <vector>

class XHTMLFile
{
public:
    // Decides the preprocessor definition "output" while a page is read.
    enum OutputType { Unspecified = 0, Print = 1, Html = 2 };

    // The macros Day, Month (full English name) and Year of today; both documents null.
    XHTMLFile();

    // Every operation that fails throws HException and leaves both documents as they were.
    void loadFile(const QString &fileName, OutputType type);
    void loadTemplateFile(const QString &fileName);
    bool templateFileLoaded() const { return !m_templateDocument.isNull(); }
    void clear();

    // Shared handles: changes through them change this object's documents.
    QDomDocument fileDocument() const { return m_fileDocument; }
    QDomDocument templateFileDocument() const { return m_templateDocument; }

    void addMacro(const QString &name, const QString &value);

    // The text of the first "title" element of the page, or an empty text.
    QString title() const;

    // The first node (depth first, document order) named tag whose attribute attributeName is
    // attributeValue (any, when attributeValue is empty); a null node when none matches.
    QDomNode findNode(const QString &tag, const QString &attributeName, const QString &attributeValue) const;
    static bool findNode(const QDomNode &start, const QString &tag, const QString &attributeName,
                         const QString &attributeValue, QDomNode &found);

    // Pours the page into a copy of the template: each <import> is replaced by the page's (or
    // else the template's) matching element or its children, each <macro> by a macro text.
    void merge();
    void generateFile(QDomNode node, const QDomDocument &content);

    static QDomDocument xhtmlLoad(const QString &fileName, OutputType type);
    // Writes the page as Latin-1 HTML (an HTML 4.01 Strict declaration first when the document
    // has no named type); the file is replaced only once completely written.
    static void xhtmlSave(const QString &fileName, const QDomDocument &document, int indent);
    void saveFile(const QString &fileName, int indent);

private:
    QMap<QString, QString> macros;
    QDomDocument m_templateDocument;
    QDomDocument m_fileDocument;
    // The next node of each merge walk in progress, outermost first: template content that an
    // import moves away may be one of them.
    std::vector<QDomNode *> m_pendingNext;
};
