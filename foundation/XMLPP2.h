// The XML preprocessor over the own XML model: after loading a file it rewrites the tree by
// its directive elements (if, ifnot, ifex, ifdef, ifndef, switch, include, define, for,
// xmldef, xmlput, foreach). Readers of data files (memory maps, project templates, property
// groups) derive from it and report problems through warning().
#pragma once

#include "foundation/XMLDocument.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class XMLPP2 : public QXMLDocument
{
public:
    using MacroMap = QMap<QString, QString>;

    // Includes nested deeper than this are refused with a warning (a file that includes itself
    // would otherwise recurse until the stack overflows).
    static constexpr int maxIncludeDepth = 32;
    // One load reads at most this many include files; a file that includes itself twice would
    // otherwise read 2^32 files within the nesting bound.
    static constexpr int maxIncludes = 4096;
    // The include files of one load hold at most this many bytes in all.
    static constexpr quint64 maxIncludedBytes = quint64(128) << 20;
    // A for or foreach element stamps out its children at most this many times; more (or a for
    // that never ends) is cut short with a warning.
    static constexpr unsigned maxLoopIterations = 65536;
    // Fragments placed inside placed fragments deeper than this are refused with a warning (a
    // fragment that places itself would otherwise recurse until the stack overflows), and one
    // load places at most this many (one that places itself twice would double at each level).
    static constexpr int maxFragmentDepth = 32;
    static constexpr int maxFragmentPlacements = 65536;
    // All for and foreach elements of one load make at most this many elements (loops inside
    // loops would otherwise multiply their counts); the rest make none, with one warning.
    static constexpr quint64 maxLoopElements = quint64(1) << 20;

    XMLPP2();
    // keepText true keeps the text nodes and comments of the files (documents that are copied
    // rather than read as data).
    explicit XMLPP2(bool keepText);
    ~XMLPP2() override;

    using QXMLDocument::load;
    // Reads and parses the file, then processes it with the macros of the text ("name=value"
    // items separated by ';'). False with errorText()/errorLine() when the file cannot be read
    // or parsed; problems inside directives go to warning() and never fail the load.
    bool load(const QString &path, const QString &macros, bool expandAll);

    // Processes node and its following siblings; path is the file that holds them.
    void processConditionals(XMLNode *node, const QString &path, MacroMap macros, bool expandAll);

    // Expands $(Name) references of every attribute value that holds a '$'; a changed value is
    // stored as a pool copy.
    void expandAttributeMacros(XMLElement *element, const MacroMap &macros);
    // A copy of the element and its element descendants (other children are not copied) with
    // expanded attribute values, all strings in the current pool.
    XMLElement *copyElementAndExpandAttributeMacros(const XMLElement *element, const MacroMap &macros);

    // Every combination taking one value from each list, the first list varying slowest. An
    // empty list of lists gives one empty combination; an empty value list gives none.
    static QList<QStringList> doit(const QList<QStringList> &lists);

    virtual void warning(const QString &message) = 0;

protected:
    // Fragments recorded by xmldef, by name; kept for the object's life.
    QMap<QString, XMLNode *> xmldefs;

private:
    struct Walk;
    // QXMLDocument::load, then (when text is kept) without the text nodes that are only white
    // space.
    bool loadFile(const QString &path);
    void moveChildrenAfter(XMLNode *from, XMLNode *after);
    // Has the directive's children processed and then put in its place.
    void replaceByContent(XMLElement *directive, const QString &path, const MacroMap &macros,
                          bool expandAll, Walk &walk);
    void remove(XMLElement *element);
    // Puts replacement (may be null) in old's place in the chain of top-level nodes.
    void replaceTopLevel(XMLNode *old, XMLNode *replacement);
    // Inserts the copies of the loop element's children for one set of loop macros after
    // *last, advancing *last; false (and nothing inserted) once the load's loops made
    // maxLoopElements elements.
    bool stampChildren(const XMLElement *loop, const MacroMap &loopMacros, XMLNode **last);
    XMLNode *include(XMLElement *element, const QString &path, const MacroMap &macros, bool expandAll,
                     Walk &walk);
    XMLNode *forLoop(XMLElement *element, const MacroMap &macros);
    XMLNode *foreachLoop(XMLElement *element);
    // Removes the directive and returns the node after it; inserted nodes follow it first.
    XMLNode *finishGenerate(XMLElement *directive);

    int m_includeDepth = 0;
    int m_includeCount = 0;
    quint64 m_includedBytes = 0;
    int m_fragmentDepth = 0;
    int m_fragmentPlacements = 0;
    quint64 m_loopElements = 0;
    bool m_loopBudgetWarned = false;
};
