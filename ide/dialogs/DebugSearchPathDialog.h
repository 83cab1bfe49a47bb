// Where the debugger looks for sources: the editors of the global and session search paths
// and of the session's source path map, and the dialog in which the user gives the register
// values from which the debugger locates a lost program.
#pragma once

#include "ide/debugviews/PathMap.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTreeWidgetItem;
class SymbolicDebuggerInterface;

// The mappings of a PathMap: exact ones ("source -> target", "[File does not exist]" for an
// empty target), then the roots; Delete and the context menu remove them.
class PathMapEdit : public OmbrelListView
{
    Q_OBJECT

public:
    PathMapEdit(const PathMap &map, QWidget *parent = nullptr, const char *name = nullptr);

    PathMap &map() { return m_map; }
    const PathMap &map() const { return m_map; }

    // The context menu for a row (null: over no row): the texts and what each does.
    void fillContextMenu(QMenu &menu, QTreeWidgetItem *item);

public slots:
    void update();
    void deleteCurrentMapping();
    void deleteAllMappings();

protected slots:
    void contextMenuRequested(QTreeWidgetItem *item, const QPoint &pos, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PathMap m_map;
};

// A list of directories, one a line, under an optional title.
class QPathListEdit : public QWidget
{
public:
    explicit QPathListEdit(QWidget *parent = nullptr);

    void setTitle(const QString &text);
    QString title() const;
    void setPathList(const QStringList &paths);
    // The lines as typed, empty ones dropped.
    QStringList pathList() const;
    QPlainTextEdit *editor() const { return m_editor; }
    QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title;
    QPlainTextEdit *m_editor;
};

class DebugSearchPathDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    DebugSearchPathDialog(const QStringList &globalPath, const QStringList &sessionPath, const PathMap &sessionMap,
                          bool useLikely, QWidget *parent = nullptr, const char *name = nullptr);

    QStringList globalPath() const { return m_global->pathList(); }
    QStringList sessionPath() const { return m_session->pathList(); }
    PathMap sessionMap() const { return m_mapEdit->map(); }
    bool useLikely() const;

    QPathListEdit *globalEdit() const { return m_global; }
    QPathListEdit *sessionEdit() const { return m_session; }
    PathMapEdit *mapEdit() const { return m_mapEdit; }
    QCheckBox *likelyBox() const { return m_likely; }

private:
    QPathListEdit *m_global;
    QPathListEdit *m_session;
    PathMapEdit *m_mapEdit;
    QCheckBox *m_likely;
};

class DebugLocateDialog : public QDialog
{
    Q_OBJECT

public:
    // What the dialog asks of the debugger.
    class Registers
    {
    public:
        virtual ~Registers() = default;
        // The names of the registers whose values locate the program.
        virtual QStringList names() = 0;
        // The register's value in base 16; empty when it cannot be read.
        virtual QString value(const QString &name) = 0;
        // Locates the program from the values, in the order of names().
        virtual void locate(unsigned *values) = 0;
    };

    // Lists the debugger's locating registers with their values; the debugger may be null.
    DebugLocateDialog(SymbolicDebuggerInterface *debugger, QWidget *parent = nullptr);
    // The same over any source of registers (not owned; may be null).
    DebugLocateDialog(Registers *registers, QWidget *parent = nullptr);
    ~DebugLocateDialog() override;

    OmbrelListView *list() const { return m_list; }

    // A register value as typed: "0x" for hexadecimal, a leading 0 for octal, else decimal.
    static bool parseValue(const QString &text, unsigned &value);

public slots:
    // Hands the values, in row order, to the debugger and closes; a value that does not read
    // as a number keeps the dialog open with its row selected.
    void accept() override;

private:
    void build();

    std::unique_ptr<Registers> m_own;
    Registers *m_registers;
    OmbrelListView *m_list = nullptr;
};
