// The outline rows of XML, HTML and XSL documents and project files: one row per element,
// comment and non-blank text node of the document, nested as the document nests them.
#pragma once

#include "ide/navigation/gui/OutlineListViewItem.h"

class QTreeWidget;
class XMLNode;

class XMLOutlineListViewItem : public OutlineListViewItem
{
public:
    enum Kind { Comment = 0, Text = 1, Element = 2 };

    XMLOutlineListViewItem(QTreeWidget *view, QTreeWidgetItem *after, int line, int kind, const QString &name);
    XMLOutlineListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, int line, int kind,
                           const QString &name);

    // The shown text: `name` while the row is open, else `name` + " " + `summary`; the same in
    // every column.
    QVariant data(int column, int role) const override;
    // Comments in grey, the rest in the view's text colour.
    QColor textColor(int column) override;
    QString context() const override { return name; }

    // Appends " " + the text of each character-data node of the chain from `node` and of the
    // elements below it (lines joined with blanks, simplified) until `out` holds `limit`
    // characters or more; the length is tested before each node only.
    static void gatherData(QString &out, int limit, XMLNode *node);

    int kind;
    QString name;
    QString summary;

private:
    void init();
};

// Adds the rows for `node` and its following siblings under `parent`, or at the top level of
// `view` when `parent` is null, each after the row made before it at that level; rows are
// closed. CDATA sections and their subtrees get no rows. The outline window's XML outline.
void loadXMLStructure(QTreeWidget *view, OutlineListViewItem *parent, XMLNode *node);

// Parses the text (kept as UTF-8, so names and texts keep every character) with the own XML
// reader and adds its rows at the top level of `view`. A text that can be read only in part
// gives the rows of what was read; returns whether the reader reported no error.
bool loadXMLStructure(QTreeWidget *view, const QString &text);
