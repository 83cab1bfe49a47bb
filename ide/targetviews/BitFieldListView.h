// The editable tree of registers and their bit fields that register windows are built on:
// groups, registers with their values, fields (hexadecimal, or named values with a badge and a
// drop-down list), change marks since the previous reading, pins and access badges. A derived
// view makes the register rows, whose class supplies the target access.
#pragma once

#include "ide/targetviews/core/BitFieldMath.h"
#include "ui/toolkit/listview/AdornedListViewItem.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QList>
#include <QString>

#include <cstdint>

struct BitFieldValues
{
    const char *text;
    int32_t value;
};

struct BitFields
{
    const char *name;
    const char *description; // may be null
    unsigned offset;
    unsigned width;
    unsigned offset2; // a split field's second part; 0 when there is none
    unsigned width2;
    unsigned valueCount;
    const BitFieldValues *values;
};

// What every register and field row has.
class BitFieldListViewItemBase
{
public:
    virtual ~BitFieldListViewItemBase() = default;
    virtual void updateValue(unsigned long long) {}
    virtual void itemRenamed(unsigned long long) {}
    virtual unsigned size2() const { return 0; }
    virtual unsigned address2() const { return 0; }
    virtual QString getName() const { return QString(); }
    virtual bool isRegisterNotMemory() const { return false; }
    virtual bool isfp() const { return false; }
    QString getAccess() const { return BitFieldMath::accessText(access); }

    unsigned address = 0; // register address, or a field's offset
    unsigned size = 0;    // register bytes, or a field's width
    unsigned long long value = 0;
    bool hasValue = false;
    BitFieldRegisterAccess access = ReadWrite;
    QString description;

protected:
    // Marks a change against the stored value (never for the first one) and stores v.
    void markValue(OmbrelListViewItem *row, unsigned long long v);
};

class RegisterGroupListItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 40;
    RegisterGroupListItem(QTreeWidget *view, QTreeWidgetItem *after, const QString &name);
    void update();
};

class BitFieldListViewItem : public OmbrelListViewItem, public BitFieldListViewItemBase
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 41;
    BitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after, unsigned address, unsigned size,
                         const char *name, BitFieldRegisterAccess access);

    virtual void writeRegister(unsigned address, unsigned size, unsigned long long value) = 0;
    virtual bool readRegister(unsigned address, unsigned size, unsigned long long &value) = 0;
    void updateValue(unsigned long long v) override;
    virtual QString formatValue() const { return BitFieldMath::registerText(value); }
    virtual unsigned long long fromStr(const QString &text) const;
    void itemRenamed(unsigned long long v) override;
    virtual void togglePin();
    virtual void setPinDown(bool down);
    QString getName() const override { return text(0); }
    QPixmap badge(int column, int index) const override;

    void update(bool force);
    void updateChildren();
    void setBitField(unsigned offset, unsigned width, unsigned value, unsigned offset2, unsigned width2);
    void clearValue() { setText(1, QString()); }
    bool pinned() const { return m_pinned; }

private:
    bool m_pinned = false;
};

class BitFieldListItem : public OmbrelListViewItem, public BitFieldListViewItemBase
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 42;
    BitFieldListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after, unsigned offset, unsigned width,
                     const char *name, BitFieldRegisterAccess access);
    void updateValue(unsigned long long v) override;
    QString getName() const override { return text(0); }
    virtual QString formatValue() const { return BitFieldMath::fieldText(value, size); }
    void itemRenamed(unsigned long long v) override;
};

class BitFieldControllerListItem : public AdornedListViewItem, public BitFieldListViewItemBase
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 43;
    BitFieldControllerListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after, unsigned offset, unsigned width,
                               const char *name, BitFieldRegisterAccess access, unsigned valueCount,
                               const BitFieldValues *values, unsigned offset2, unsigned width2);
    void updateValue(unsigned long long v) override;
    void itemRenamed(unsigned long long v) override;
    unsigned size2() const override { return m_size2; }
    unsigned address2() const override { return m_address2; }
    QString getName() const override { return text(0); }
    QPixmap badge(int column, int index) const override;
    // The name of the stored value, empty when it matches none.
    QString valueName() const;
    void showAdornments() override;
    void choose(int index); // the user picked the entry at index

    QList<int32_t> values;
    QStringList texts;

protected:
    void setValue() override;
    void editProperty() override;

private:
    unsigned m_address2;
    unsigned m_size2;
};

class BitFieldListView : public OmbrelListView
{
    Q_OBJECT
public:
    explicit BitFieldListView(QWidget *parent = nullptr);

    void addRegisterGroup(const char *name);
    void addRegister(unsigned address, const char *name, const char *description, BitFieldRegisterAccess access,
                     unsigned size, unsigned fieldCount, const BitFields *fields);
    void addRegister(unsigned address, const char *name, BitFieldRegisterAccess access, unsigned size,
                     unsigned fieldCount, const BitFields *fields)
    {
        addRegister(address, name, nullptr, access, size, fieldCount, fields);
    }
    void removeRegisterGroup(const char *name);
    void update();
    // Removes every row and forgets the current group and the last register row, so that the
    // next addRegisterGroup starts a fresh list.
    void clear();
    RegisterGroupListItem *currentGroup() const { return m_currentGroup; }
    // The register row the last addRegister made (null after clear or a removal of its group).
    BitFieldListViewItem *lastRegister() const { return m_lastRegister; }
    // As if the user had typed the text into the row's value.
    void setValue(BitFieldListViewItemBase *row, const QString &text);
    static BitFieldListViewItemBase *base(QTreeWidgetItem *item);
    // Sets a row's text as the rows do themselves: not taken for a user's edit.
    static void setRowText(QTreeWidgetItem *item, int column, const QString &text);
    // The tool tip of a row (HTML): name and location, the value in the tip's radixes, the
    // description; empty when there is nothing to show or extended tips are off.
    QString tipText(QTreeWidgetItem *item) const;

Q_SIGNALS:
    void pinToggled(BitFieldListViewItem *row);

protected Q_SLOTS:
    // An edit of column 1 ended with the text typed (derived views may take it differently).
    virtual void onItemRenamed(QTreeWidgetItem *item, int col, const QString &text);
    // A press at pnt (global) in column c: the pin column toggles a register's pin, the value
    // column starts its edit.
    void itemPressed(QTreeWidgetItem *item, const QPoint &pnt, int c);

protected:
    bool viewportEvent(QEvent *event) override;
    virtual BitFieldListViewItem *mkBitFieldListViewItem(RegisterGroupListItem *group, QTreeWidgetItem *after,
                                                         unsigned address, unsigned size, const char *name,
                                                         BitFieldRegisterAccess access) = 0;
    virtual QTreeWidgetItem *mkBitFieldControllerListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after,
                                                          unsigned offset, unsigned width, const char *name,
                                                          BitFieldRegisterAccess access, unsigned valueCount,
                                                          const BitFieldValues *values, unsigned offset2,
                                                          unsigned width2);
    virtual QTreeWidgetItem *mkBitFieldListItem(BitFieldListViewItem *reg, QTreeWidgetItem *after, unsigned offset,
                                                unsigned width, const char *name, BitFieldRegisterAccess access);

private:
    RegisterGroupListItem *m_currentGroup = nullptr;
    BitFieldListViewItem *m_lastRegister = nullptr;
    bool m_filling = false;
    friend class BitFieldListViewItemBase;
};
