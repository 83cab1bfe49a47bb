// The datasheet of a memory map: a list of segments, register groups and registers with their
// addresses, sizes and access, and a pane that draws the registers of the selected group one
// under the other, each as a title badge, an access badge and a row of bit cells naming its
// bit fields.
#pragma once

#include "foundation/Path.h"
#include "ide/editor/core/Edit.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>
#include <QWidget>

#include <vector>

class MemoryMap;
class MemoryMapElement;
class OmbrelListView;
class QSplitter;

class DatasheetItem : public OmbrelListViewItem
{
public:
    DatasheetItem(QTreeWidget *view, MemoryMapElement *element);
    DatasheetItem(QTreeWidgetItem *parent, MemoryMapElement *element);
    static constexpr int ItemType = QTreeWidgetItem::UserType + 0x128;

    void init();
    // Column 1 orders by the numeric address (lowest first); the others as the list does.
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;
    MemoryMapElement *element() const { return m_element; }
    int y() const { return m_y; }
    void setY(int y) { m_y = y; }

private:
    MemoryMapElement *m_element;
    int m_y = 0;
};

class DatasheetPane : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // The layout of one register. The per-bit tables have one slot per bit of the register.
    struct Element
    {
        int cellWidth = 0;
        int labelHeight = 0;
        int y = 0;
        int bits = 0;
        QString name;
        QString address;
        QString access;
        std::vector<QString> fieldName;
        std::vector<int> span;
        std::vector<int> textWidth;
    };

    explicit DatasheetPane(QWidget *parent = nullptr);

    // Lays out the registers of a group; always true.
    bool load(DatasheetItem *group);
    void focus(DatasheetItem *item);
    DatasheetItem *currentGroup() const { return m_group; }
    const QList<Element> &elements() const { return m_elements; }
    QSize contentsSize() const { return m_contentsSize; }
    // Paints the exposed rectangle given in contents coordinates.
    void drawContents(QPainter *painter, int cx, int cy, int cw, int ch);
    // How many registers the last paint drew.
    int lastPaintedCount() const { return m_painted; }

    // Registers wider than this are drawn at this width (their upper bits are not shown).
    static constexpr int maximumBits = 64;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollBars();

    DatasheetItem *m_group = nullptr;
    QList<Element> m_elements;
    QFont m_bitFont;
    QFont m_fieldFont;
    QFont m_titleFont;
    QSize m_contentsSize;
    int m_painted = 0;
};

class DatasheetView : public QWidget, public Edit
{
    Q_OBJECT

public:
    DatasheetView(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    bool load(const Path &file, MemoryMap *map);
    void load(QTreeWidgetItem *parent, MemoryMapElement *element);
    DatasheetPane *pane() const { return m_pane; }
    OmbrelListView *list() const { return m_list; }

    Path fileName() const { return m_file; }
    bool isReadOnly() const { return true; }
    bool modified() const override { return false; }
    void resetModified() override {}
    void setModState(ModState, bool) {}
    bool save() { return false; }
    bool load(const Path &) { return false; }
    bool isAvailable(Command) const override { return false; }
    void setCaption(const QString &text) { setWindowTitle(text); }
    bool close(bool deleteIt);

    static QString numAsHexString(unsigned value);

public slots:
    void itemSelected(QTreeWidgetItem *item);

private:
    Path m_file;
    DatasheetPane *m_pane = nullptr;
    OmbrelListView *m_list = nullptr;
    QSplitter *m_splitter = nullptr;
};
