// The rows of the outline window's structure view: a line of the document, and for C and C++
// outlines the row's kind, scope and the name the window navigates by.
#pragma once

#include "ide/navigation/SourceBrowserObject.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

class OutlineListViewItem : public OmbrelListViewItem
{
public:
    // Every outline row is drawn as a link; `line` is the 0-based line it stands for.
    OutlineListViewItem(QTreeWidget *view, QTreeWidgetItem *after, int line);
    OutlineListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, int line);

    int line() const { return m_line; }
    // The name by which the window finds the row again: column 0's text unless a kind says
    // otherwise.
    virtual QString context() const;

private:
    int m_line;
};

class CodeOutlineListViewItem : public OutlineListViewItem
{
public:
    using OutlineListViewItem::OutlineListViewItem;

    QString context() const override { return name; }

    SourceBrowserObject::Phylum phylum = SourceBrowserObject::NoPhylum;
    QString scope;
    QString name;
};
