// Builds the C and C++ outline of the outline window from the declaration parser's events:
// one row per directive, FIXME comment, class, structure, function, variable, typedef and
// access label, nested as the source nests them, with optional groups of like rows.
#pragma once

#include "ide/navigation/SourceBrowserCParser.h"

class CodeOutlineListViewItem;
class HelpView;
class OmbrelListView;
class PropertyValue;
class QTreeWidget;

class CPreviewOutliner : public SourceBrowserEventInterface
{
public:
    CPreviewOutliner(QTreeWidget *listView, HelpView *helpView);

    void preprocessorLine(const QString &text, int line) override;
    void fixmeComment(const QString &tag, int line) override;
    void declareContainer(SourceBrowserObject::Phylum phylum, const QString &name, const QString &text,
                          const QString &scope, int line) override;
    void endContainer() override;
    void declareObject(SourceBrowserObject::Phylum phylum, const QString &name, const QString &text,
                       int line) override;
    void visibilityChange(SourceBrowserObject::Access access, int line) override;

    // Makes a row after the last one at the current level: its text is the name, or
    // scope + "::" + name; closed.
    CodeOutlineListViewItem *createItem(SourceBrowserObject::Phylum phylum, const QString &name,
                                        const QString &scope, int line);
    void up();
    void down();
    // Closes an open group row before an unrelated row is added.
    void cancelGrouping();
    // Adds a row and gathers it with the row before it under a group row titled `title` when
    // the two are alike.
    CodeOutlineListViewItem *doGrouping(const QString &name, SourceBrowserObject::Phylum phylum,
                                        const QString &scope, const QString &title, int line, bool open);
    // The same when the setting exists and is on; otherwise a plain row.
    CodeOutlineListViewItem *doGrouping(PropertyValue *setting, const QString &name,
                                        SourceBrowserObject::Phylum phylum, const QString &scope,
                                        const QString &title, int line, bool open);

private:
    CodeOutlineListViewItem *lastItem = nullptr;
    CodeOutlineListViewItem *parentItem = nullptr;
    QTreeWidget *listView;
    HelpView *helpView;
};
