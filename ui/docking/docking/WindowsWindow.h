// The dock window "&Windows": every open document, grouped in folders by file kind or as one
// alphabetical list, with its name (" *" when modified) and optionally its line count and size;
// the selected documents can be saved, closed or brought to front.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QList>

class OmbrelAction;
class OmbrelListView;
class QActionGroup;
class QTreeWidgetItem;

// What the list needs of the main window, the editors and the file-kind groups, which live
// above this library; the main window installs it.
class WindowsWindowServices
{
public:
    virtual ~WindowsWindowServices() = default;
    // The open documents in window order, and the one in front (or null).
    virtual QList<QWidget *> editorList() = 0;
    virtual QWidget *currentEditor() = 0;
    virtual void focusEdit(QWidget *editor) = 0;
    virtual QString filePath(QWidget *editor) = 0;
    virtual bool modified(QWidget *editor) = 0;
    // Negative when the document has none.
    virtual int lineCount(QWidget *editor) = 0;
    virtual qint64 sizeInBytes(QWidget *editor) = 0;
    // False when the document was not saved, or refused to close.
    virtual bool save(QWidget *editor) = 0;
    virtual bool close(QWidget *editor) = 0;
    // The name of the file-kind group of an extension, or "(Other Files)".
    virtual QString fileKindOf(const QString &extension) = 0;
};

// Null until installed: no documents.
extern WindowsWindowServices *windowsWindowServices;

class WindowListViewItem : public OmbrelListViewItem
{
public:
    static constexpr int ItemType = OmbrelListViewItem::Type + 61;
    WindowListViewItem(QTreeWidget *view, QWidget *edit);
    WindowListViewItem(QTreeWidgetItem *parent, QWidget *edit);
    QWidget *edit() const { return m_edit; }
    // Lines and sizes compare as numbers against another document row.
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;

private:
    QWidget *m_edit;
};

class SimpleFolderItem : public OmbrelListViewItem
{
public:
    static constexpr int ItemType = OmbrelListViewItem::Type + 62;
    SimpleFolderItem(QTreeWidget *view, const QString &kind);
    // The open or closed folder picture follows the state.
    void setOpen(bool open);
};

class WindowsWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    WindowsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                  const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    ~WindowsWindow() override;

    QString dockSite(const QString &perspective) const override;
    OmbrelListView *list() const { return m_list; }
    bool groupedByType() const { return m_groupByType; }
    OmbrelAction *activateAction() const { return m_activate; }
    OmbrelAction *saveAction() const { return m_save; }
    OmbrelAction *closeAction() const { return m_close; }
    OmbrelAction *groupAction() const { return m_group; }
    OmbrelAction *alphabeticalAction() const { return m_alphabetical; }

    static void populateEditors(OmbrelListView *list, bool groupByType, bool unused);
    QList<QWidget *> selectedEditors() const;
    static WindowListViewItem *findEdit(QTreeWidgetItem *item, QWidget *edit);
    static WindowListViewItem *findEdit(OmbrelListView *list, QWidget *edit);

public slots:
    void refresh();
    void sortAlphabetically(bool on);
    void groupByType(bool on);

protected slots:
    void close();
    void save();
    void print();
    void activate();
    void selectionChanged();
    void settingChanged(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_groupByType = false;
    OmbrelListView *m_list = nullptr;
    OmbrelAction *m_activate = nullptr;
    OmbrelAction *m_save = nullptr;
    OmbrelAction *m_close = nullptr;
    OmbrelAction *m_group = nullptr;
    OmbrelAction *m_alphabetical = nullptr;
    QActionGroup *m_modes = nullptr;
};

// The window the roster made (its row "WindowsWindow"), null before it is made and once it
// is gone.
WindowsWindow *windowsWindow();
