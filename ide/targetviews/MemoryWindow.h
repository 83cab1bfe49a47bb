// The memory window: a range of target memory as a table of values in one of five radixes and
// three widths, edited in place, moved through, saved to and loaded from files and exported
// to the binary editor. Four of them exist in the IDE ("Memory 1" to "Memory 4").
#pragma once

#include "debugger/MemoryDump.h"
#include "ide/debugviews/gui/DisplayWindow.h"
#include "ide/targetviews/core/MemoryDumpTable.h"
#include "ide/targetviews/core/MemoryFileCommands.h"
#include "project/SessionObject.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <QList>
#include <QPointer>

#include <functional>

class Frame;
class OmbrelAction;
class OmbrelComboBox;
class OmbrelLineEdit;
class OmbrelPopupMenu;
class QAction;
class QActionGroup;
class QToolButton;
class QTreeWidgetItem;

// The table: a list view without sorting whose rows are the dump's rows.
class MemoryWindowListView : public OmbrelListView
{
    Q_OBJECT
public:
    explicit MemoryWindowListView(QWidget *parent) : OmbrelListView(parent, nullptr, {}, 0) {}
};

class MemoryWindow : public DisplayWindow, public MemoryDump, public SessionObject
{
    Q_OBJECT
    Q_PROPERTY(QString addressText READ getAddressText WRITE setAddressText)
    Q_PROPERTY(QString sizeText READ getSizeText WRITE setSizeText)
    Q_PROPERTY(QString addressSpace READ getAddressSpace WRITE setAddressSpace)
    Q_PROPERTY(int radix READ getRadix WRITE setRadix)
    Q_PROPERTY(int dataSize READ getDataSize WRITE setDataSize)
    Q_PROPERTY(int autoEvaluate READ getAutoEvaluate WRITE setAutoEvaluate)
    Q_PROPERTY(int numColumns READ getNumColumns WRITE setNumColumns)

public:
    MemoryWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                 const QString &objectName, Qt::WindowFlags flags = {});
    ~MemoryWindow() override;

    QString dockSite(const QString &perspective) const override;
    void update() override;
    void reset() override;

    // Runs the range check; when it passes shows the range (the edits show it as text).
    void update(unsigned address, unsigned size);
    // Sets both edits and evaluates them.
    void update(const QString &address, const QString &size);

    QString getAddressText() const;
    void setAddressText(const QString &text);
    void setAddressText(unsigned address);
    QString getSizeText() const;
    void setSizeText(const QString &text);
    void setSizeText(unsigned size);
    QString getAddressSpace() const;
    void setAddressSpace(const QString &space);
    int getRadix() const { return int(m_table.radix()); }
    void setRadix(int radix) { m_table.setRadix(unsigned(radix)); }
    int getDataSize() const { return m_table.dataSize(); }
    void setDataSize(int size) { m_table.setDataSize(size); }
    int getNumColumns() const { return m_table.numColumns(); }
    void setNumColumns(int columns) { m_table.setNumColumns(columns); }
    int getAutoEvaluate() const;
    void setAutoEvaluate(int on);
    int getAccessByDisplaySize() const;
    void setAccessByDisplaySize(int on);

    unsigned startAddress() const { return unsigned(m_startAddress); }
    unsigned displaySize() const { return unsigned(m_displaySize); }
    const MemoryDumpTable &table() const { return m_table; }
    MemoryWindowListView *listView() const { return m_listView; }
    OmbrelLineEdit *addressEdit() const { return m_addressEdit; }
    OmbrelLineEdit *sizeEdit() const { return m_sizeEdit; }
    OmbrelPopupMenu *contextMenu() const { return m_contextMenu; }
    QAction *moveAction(int index) const { return m_moveActions[index]; }

    // MemoryDump.
    void update(unsigned start, unsigned digits, unsigned width, unsigned count) override;
    void addEntry(unsigned address, unsigned value) override;

    // SessionObject.
    void saveSession(QDomDocument &document, QDomElement &element) override;
    void loadSession(QDomDocument &document, QDomElement &element) override;

    // The file dialogs (tests replace them): save true asks for a new file; the result is the
    // chosen name, empty when cancelled.
    using FileChooser = std::function<QString(QWidget *parent, bool save, const QString &filter)>;
    static void setFileChooser(FileChooser chooser);
    // The column-count question (tests replace it): the answer, or the current count on Cancel.
    using ColumnsChooser = std::function<int(QWidget *parent, int current)>;
    static void setColumnsChooser(ColumnsChooser chooser);
    // The binary editor the export opens (the main window installs it); the bytes go to it.
    using BinaryEditorOpener = std::function<void(const QByteArray &bytes)>;
    static void setBinaryEditorOpener(BinaryEditorOpener opener);

    // The window that last refreshed with a target; the first window made at first.
    static MemoryWindow *activeMemoryWindow();
    // Every memory window, in the order they were made.
    static const QList<MemoryWindow *> &memoryWindows();

public Q_SLOTS:
    void saveToBinary();
    void saveToSRecord();
    void saveToHex();
    void saveToIntelHex();
    void saveToTIHex();
    void exportToBinary();
    void loadFromBinary();
    void loadFromSRecord();
    void loadFromHex();
    void loadFromIntelHex();
    void loadFromTIHex();
    void setNumColumnsClicked();

    // Slots named by connections made elsewhere, in the order of the window's interface.
private Q_SLOTS:
    void buttonBigJumpUpPressed();
    void buttonBigJumpDownPressed();
    void buttonSmallJumpUpPressed();
    void buttonSmallJumpDownPressed();
    void spaceSelected(int);
    void sizeInBytesSelected(int);
    void radixSelected(int);
    void onItemRenamed(QTreeWidgetItem *item, int col, const QString &text);
    void evaluate();
    void viewBase2Toggled(bool enable);
    void viewBase8Toggled(bool enable);
    void viewBase10Toggled(bool enable);
    void viewSignedBase10Toggled(bool enable);
    void viewBase16Toggled(bool enable);
    void viewWidth8Toggled(bool enable);
    void viewWidth16Toggled(bool enable);
    void viewWidth32Toggled(bool enable);
    void displayBaseMenu();
    void displayWidthMenu();
    void addressSpaceChanged(int index);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void saveTo(const char *extension);
    void loadFrom(const char *extension);
    // Runs work (a save, a load or a read of the displayed range), then then. Over a probe the
    // work is the target worker's: the window stays live, a progress dialog that is not modal
    // follows its advance, and its Cancel ends it at its next piece; its failure is told in a
    // box. On the simulator it runs here, the event loop served between pieces.
    void runTransfer(const QString &title, std::function<void(const MemoryFileCommands::Progress &)> work,
                     std::function<void()> then = {});
    // The value of an address or size text; 0 for an empty one. An expression without a value
    // gives 0 and, with `error`, the debugger's reason there.
    unsigned expressionValue(Frame *frame, const QString &text, QString *error = nullptr);
    // evaluate(), saying why where the address or size has no value: in a message box when
    // `report` (the user asked), else in the empty list (a refresh at a stop).
    void evaluateAndReport(bool report);
    bool checkAddressSize(unsigned address, unsigned size);
    void formatDisplay();
    void redisplay();
    void fillRows();
    void move(MemoryDumpTable::Move move);
    void onItemChanged(QTreeWidgetItem *item, int column);
    void updateRadixButton();
    void updateWidthButton();
    QString space() const;

    OmbrelLineEdit *m_addressEdit = nullptr;
    OmbrelLineEdit *m_sizeEdit = nullptr;
    MemoryWindowListView *m_listView = nullptr;
    OmbrelPopupMenu *m_contextMenu = nullptr;
    QAction *m_moveActions[4] = {};
    QToolButton *m_evaluateButton = nullptr;
    QAction *m_autoEvaluate = nullptr;
    QAction *m_accessByWidth = nullptr;
    OmbrelComboBox *m_spaceBox = nullptr;
    MemoryDumpTable m_table;
    quint64 m_startAddress = 0;
    quint64 m_displaySize = 0;
    QToolButton *m_radixButton = nullptr;
    QToolButton *m_widthButton = nullptr;
    QAction *m_radixActions[5] = {};
    QAction *m_widthActions[3] = {};
    QAction *m_fileActions[11] = {};
    bool m_filling = false;
};
