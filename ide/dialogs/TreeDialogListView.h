// A tree of pages addressed by "/"-separated paths (folder icons on inner rows, radio-button
// icons on leaves), and the IDE's widget stack, which paints only its frame.
#pragma once

#include "ui/toolkit/listview/OmbrelListView.h"

#include <QStackedWidget>

class OmbrelListViewItem;

class OmbrelWidgetStack : public QStackedWidget
{
    Q_OBJECT

public:
    explicit OmbrelWidgetStack(QWidget *parent = nullptr, const char *name = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());
    ~OmbrelWidgetStack() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TreeDialogListView : public OmbrelListView
{
    Q_OBJECT

public:
    explicit TreeDialogListView(QWidget *parent = nullptr, const char *name = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());

    void setOnlyFolders(bool on) { m_onlyFolders = on; }
    bool onlyFolders() const { return m_onlyFolders; }
    void setBoldFolders(bool on) { m_boldFolders = on; }
    bool boldFolders() const { return m_boldFolders; }

    // The first child of parent (the top level when null) whose column-0 text is the name,
    // else a new row appended after its last child.
    QTreeWidgetItem *find(QTreeWidgetItem *parent, const QString &name);
    // Creates the rows of the path that are missing; the last row, null for an empty path.
    QTreeWidgetItem *addPage(const QString &path);
    // Creates the path when missing and makes its last row the selected, current row.
    void setCurrentPage(const QString &path);
    // The current row's path, components as they stand; empty without a current row.
    QString currentPage() const;
    // The row's path with each component stripped of white space at both ends.
    QString path(QTreeWidgetItem *row) const;

public slots:
    void setIcons();

private:
    bool m_onlyFolders = false;
    bool m_boldFolders = false;
};
