// The XML preprocessor over Qt's DOM: loads a file and rewrites the tree by its directive
// elements (if, ifnot, ifdef, ifndef, switch, include, define, define_macro,
// expand_definition) and $(Name) expansion of attributes. Used for the GUI definition, help
// and documentation definitions, package lists and XHTML pages.
#pragma once

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QString>

class QXmlStreamReader;

class XmlPP
{
public:
    using MacroMap = QMap<QString, QString>;

    // Includes nested deeper than this are refused with a warning (a file that includes itself
    // would otherwise recurse until the stack overflows).
    static constexpr int maxIncludeDepth = 32;
    // One load reads at most this many include files; a file that includes itself twice would
    // otherwise read 2^32 files within the nesting bound.
    static constexpr int maxIncludes = 4096;

    // An empty document and the predefined definitions ide, platform, release, host_os, build
    // and host.
    XmlPP();
    virtual ~XmlPP();
    XmlPP(const XmlPP &) = delete;
    XmlPP &operator=(const XmlPP &) = delete;

    // Parses text into document; every file read by load(path, ...) and every included file
    // goes through here. The base uses QDomDocument::setContent without namespace processing.
    virtual bool setContent(QDomDocument &document, const QString &text, QString *errorText,
                            int *errorLine, int *errorColumn);

    // Reads the file as UTF-8 and processes it with the macros given in list text form
    // ("name=value" items). False when the file cannot be opened (errorText untouched) or does
    // not parse (errorText, line and column from the parser). Problems inside directives are
    // warnings (qWarning) and never fail the load.
    bool load(const QString &path, const QString &macros, bool expandAll, QString &errorText,
              int *errorLine = nullptr, int *errorColumn = nullptr);
    // Parses what the reader delivers keeping whitespace-only text (pages), then processes it
    // with no path and no macros.
    bool load(QXmlStreamReader &reader, bool expandAll, QString &errorText, int *errorLine = nullptr,
              int *errorColumn = nullptr);
    bool loadFromString(const QString &text, bool expandAll, QString &errorText,
                        int *errorLine = nullptr, int *errorColumn = nullptr);

    void define(const QString &name, const QString &value);
    // An absent name is entered with an empty value.
    QString getdefine(const QString &name);

    // Processes node and all its following siblings; path is the file that holds them (the base
    // of relative include names); define_macro changes macros.
    void processConditionals(QDomNode node, const QString &path, MacroMap &macros, bool expandAll);

    // The loaded and processed tree.
    QDomDocument document;

private:
    enum Outcome { Keep, Drop, Replace, Done };

    QString lookupEntering(const QString &name, MacroMap &macros);
    void expandAllAttributes(QDomElement &element, const MacroMap &macros) const;
    struct Walk;
    // Handles one include element, leaving the walk of what it brings to walk; returns the node
    // the walk goes on with.
    QDomNode include(QDomElement &element, const QString &path, MacroMap &macros, bool expandAll,
                     Walk &walk);

    QList<QDomDocument> includeDocuments;
    MacroMap defines;
    int m_includeDepth = 0;
    int m_includeCount = 0;
};
