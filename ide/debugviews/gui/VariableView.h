// The tree list of debugger values shared by the locals, globals, autos and watch windows: a
// two-column list ("Name", "Value") over a VariableTree, with the display-mode,
// interpretation and sort actions, the row menu, in-place editing, the data commands, the
// value tips and the selected row's properties.
#pragma once

#include "ide/debugviews/VariableTree.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <memory>

class OmbrelAction;
class OmbrelPopupMenu;
class QActionGroup;
class VariableView;

class VariableViewItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 21;

    // A row not yet in a list; the view inserts it.
    explicit VariableViewItem(VariableNode *node);

    VariableNode *node() const { return m_node; }
    QString getName() const { return text(0); }
    QString getValue() const { return text(1); }
    QString getExpression() const { return m_node->expression; }
    QString getRadix() const { return QString::number(m_node->radix); }
    // Texts, flags and highlight from the node.
    void apply();
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;

private:
    VariableNode *m_node;
};

class VariableView : public OmbrelListView, protected VariableTreeObserver
{
    Q_OBJECT

public:
    // The "changed" highlight of the value column.
    static constexpr int changedBackgroundStyle = 0xf10;

    VariableView(QWidget *parent, std::unique_ptr<VariableTree> tree);
    ~VariableView() override;

    VariableTree &tree() const { return *m_tree; }
    // Evaluates the rows for the frame (the derived tree's rules).
    void update(Frame *frame);
    VariableViewItem *itemOf(const VariableNode *node) const;
    VariableNode *selectedNode() const;
    void selectNode(VariableNode *node);

    // The twelve actions: Binary, Octal, Decimal, Hexadecimal, Unsigned, Character; String,
    // Array, Value, Dereference; Sort By Name, Sort By Address.
    OmbrelAction *action(int index) const { return m_actions[size_t(index)]; }
    enum ActionIndex { Binary, Octal, Decimal, Hexadecimal, Unsigned, Character, String, ArrayAction, Value,
                       DereferenceAction, SortByName, SortByAddress, ActionCount };
    OmbrelPopupMenu *rowMenu() const { return m_rowMenu; }
    bool sortByName() const;
    // A view that keeps its rows in the order they were made (the watch window's: the user's
    // order) while neither Sort By Name nor Sort By Address is checked; either sorts, and
    // unchecking it returns to that order. Off: one of the two is always checked.
    void setKeepsOrder(bool keep);
    bool inOrder() const;
    // The element count asked before an expansion of more than the prompt size; tests set a
    // fixed answer (-1 cancels).
    std::function<bool(int &)> askCount;

    // The tip text over a row (empty: no tip).
    QString tipText(VariableViewItem *item) const;

public Q_SLOTS:
    void dataIncrement();
    void dataDecrement();
    void dataSetToZero();
    void dataSetToOne();
    void dataInvert();
    void dataNegate();
    void locateMemory();
    void properties();

protected Q_SLOTS:
    void selectionChanged();
    void itemExpanded(QTreeWidgetItem *item);
    void itemCollapsed(QTreeWidgetItem *item);
    void showAsBinary(bool on) { showAs(on, valueformat::Binary); }
    void showAsOctal(bool on) { showAs(on, valueformat::Octal); }
    void showAsDecimal(bool on) { showAs(on, valueformat::Decimal); }
    void showAsUnsigned(bool on) { showAs(on, valueformat::UnsignedDecimal); }
    void showAsHexadecimal(bool on) { showAs(on, valueformat::Hexadecimal); }
    void showAsAscii(bool on) { showAs(on, valueformat::Ascii); }
    void showAsString();
    void showAsArray();
    void showValue();
    void dereference();
    void sortAlphabetic(bool on);
    void sortNumeric(bool on);
    void displayModeChanged();
    void clickedItem(QTreeWidgetItem *item, int column);
    void renamedItem(QTreeWidgetItem *item, int column);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

    // The observer.
    void nodeAdded(VariableNode *node) override;
    void nodeChanged(VariableNode *node) override;
    void nodeRemoved(VariableNode *node) override;
    void cancelEdits(VariableNode *node) override;
    void evaluating(bool begin) override;

    // Column 0 edits go to the derived window; the base takes column 1.
    virtual void nameEdited(VariableNode *, const QString &, const QString &) {}
    void dataCommand(valueformat::DataCommand command);
    void fitNameColumn();

private:
    void showAs(bool on, int radix);
    void interpret(int mode);
    void sortRows();

    std::unique_ptr<VariableTree> m_tree;
    std::array<OmbrelAction *, ActionCount> m_actions{};
    QActionGroup *m_radixGroup = nullptr;
    QActionGroup *m_sortGroup = nullptr;
    bool m_keepsOrder = false;
    OmbrelPopupMenu *m_rowMenu = nullptr;
    bool m_applying = false;
    QString m_textBeforeEdit;
    VariableNode *m_editing = nullptr;
};
