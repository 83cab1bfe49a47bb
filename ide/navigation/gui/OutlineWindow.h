// The dock window "Code Outline": follows the code editor the main window makes current and
// shows its document's structure (C and C++ declarations, XML nodes, or the documentation
// generator's own rows) with the caret's row marked, or the document's documentation preview.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QPointer>

class CodeEdit;
class Edit;
class OmbrelListView;
class OutlineListViewItem;
class Path;
class QStackedWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// What the outline asks of the documentation generator, which lives above this library; it
// installs its own. The default makes no rows and an empty preview.
class OutlineDocumentation
{
public:
    virtual ~OutlineDocumentation() = default;
    // The HTML preview of the file; for a DocGen source it also fills `structure` with its own
    // rows. `caretLine` is 0-based.
    virtual QString previewDocumentation(int flags, const Path &file, QTreeWidget *structure, int caretLine);
};

// The installed generator; never null.
OutlineDocumentation *outlineDocumentation();
// Installs a generator (null restores the default); the caller keeps ownership.
void setOutlineDocumentation(OutlineDocumentation *generator);

class OutlineWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    // What a document's file name makes of its outline.
    enum DocumentKind { DocGenDocument, CDocument, XMLDocument, OtherDocument };

    OutlineWindow(const QString &title, const QPixmap &icon, const QString &windowName, QWidget *parent,
                  const QString &name, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OutlineWindow() override;

    // "DockLeftMiddle" in every perspective.
    QString dockSite(const QString &perspective) const override;

    // Makes the editor the outlined one and builds its outline; none, or a hidden window,
    // empties the outline. The same editor again does nothing.
    void setActive(CodeEdit *e);
    CodeEdit *editor() const;

    QStackedWidget *stack() const { return m_stack; }
    OmbrelListView *structureView() const { return m_listView; }
    QTextBrowser *previewView() const { return m_helpView; }

    // By the lower-cased file name's ending: ".dg"; ".cpp", ".c", ".h", ".hpp"; ".htm", ".html",
    // ".fo", ".xsl", ".xml", ".wzp"; anything else.
    static DocumentKind documentKind(const QString &fileName);

public slots:
    // The editor's update or caret change ended: marks the caret's row.
    void editingFinished();
    // With the preview refresh mode at 1, a save of the outlined document rebuilds the outline.
    void editorSaved(Edit *e);
    // Refresh Preview: the outline and the documentation preview of the document made again,
    // and the preview shown.
    void refreshPreview();

private slots:
    void viewStructureToggled(bool on);
    void viewPreviewToggled(bool on);
    // Rebuilds the outline and the preview from the document's current text.
    void refresh();
    // Marks, bold and selected, the last row in tree order that starts at or before the caret
    // line, or the first row when the caret lies before every row.
    void syncStructure();
    // Moves the editor to the row's line (an outline row; nothing for any other).
    void doubleClicked(QTreeWidgetItem *item);
    // A press in column 0 moves the editor as a double click does.
    void itemPressed(QTreeWidgetItem *item, int column);

private:
    void build();

    QStackedWidget *m_stack = nullptr;
    OmbrelListView *m_listView = nullptr;
    QTextBrowser *m_helpView = nullptr;
    // Not owned; cleared by the editor's destruction.
    QPointer<CodeEdit> m_editor;
    // The caret line the rows were last synced for and the row made bold then (-1, null: none);
    // forgotten whenever rows are added, removed or reordered.
    int m_syncedLine = -1;
    OutlineListViewItem *m_boldRow = nullptr;
};

// The window the roster made (its row "OutlineWindow"), null before it is made and once it
// is gone.
OutlineWindow *outlineWindow();
