// The documentation generator inside the IDE: the outline window's rows for documentation
// sections, its preview, and the settings catalogue that the markup's property references read.
#pragma once

#include "ide/help/docgen/DocGen.h"
#include "ide/navigation/gui/OutlineListViewItem.h"
#include "ide/navigation/gui/OutlineWindow.h"

// A row of a documentation section in the outline: its kind chooses the picture.
class DocGenOutlineListViewItem : public OutlineListViewItem
{
public:
    DocGenOutlineListViewItem(QTreeWidget *view, QTreeWidgetItem *after, int line, int kind);
    DocGenOutlineListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, int line, int kind);
    ~DocGenOutlineListViewItem() override;

    int kind() const { return m_kind; }
    // The picture of the row's kind (the column does not matter); null for unknown kinds.
    static QPixmap pixmapOf(int kind);

    QString extra; // stays empty

private:
    int m_kind;
};

// The outline rows of one preview, made in a QTreeWidget.
class DocGenTreeOutline : public DocGenOutline
{
public:
    explicit DocGenTreeOutline(QTreeWidget *view) : m_view(view) {}
    Row *createRow(Row *parent, Row *after, int kind, const QString &text, int line) override;
    void setOpen(Row *row) override;

    static QTreeWidgetItem *item(Row *row) { return reinterpret_cast<QTreeWidgetItem *>(row); }

private:
    QTreeWidget *m_view;
};

// What the outline window asks of the generator: a fresh generator per preview.
class DocGenOutlineDocumentation : public OutlineDocumentation
{
public:
    QString previewDocumentation(int flags, const Path &file, QTreeWidget *structure, int caretLine) override;
};

// The settings catalogue for the markup's property and settings-page references.
class DocGenEnvironmentSettings : public DocGenSettings
{
public:
    bool findProperty(const QString &name, QString &shortDescription) const override;
    QList<Property> pageProperties(const QString &page) const override;
};

// Installs both into the outline window and the markup (the help system does this when the IDE
// makes it); uninstall restores the defaults.
void installDocGenPreview();
void uninstallDocGenPreview();
