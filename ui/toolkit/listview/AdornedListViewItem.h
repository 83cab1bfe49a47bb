// The base of rows edited in place (property editors, register bit fields): while the row is the
// current one, its value column carries editing widgets (an inline line edit, a drop-down or
// ellipsis button, or both) and the drop-down opens a popup list below the row. The view moves
// the adornments from row to row (OmbrelListView::updateAdornments); derived rows decide in
// showAdornments which ones they create and override the setValue and editProperty slots.
#pragma once

#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

class AdornedListViewItem : public QObject, public OmbrelListViewItem
{
    Q_OBJECT

public:
    AdornedListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const QStringList &texts = {}, int type = Type);
    AdornedListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QStringList &texts = {},
                        int type = Type);
    explicit AdornedListViewItem(QTreeWidgetItem *parent, const QStringList &texts = {}, int type = Type);
    // Hides the adornments and closes an open drop-down list, so that no orphan popup stays
    // on the screen after its row is gone.
    ~AdornedListViewItem() override;

    // The row as an adorned one, else null.
    static AdornedListViewItem *fromItem(QTreeWidgetItem *item);

    // Derived rows create and place their adornments here; nothing in this class.
    virtual void showAdornments();
    // Schedules the button and the line edit for deletion (the list box is left alone); a line
    // edit that had the focus hands it to the view.
    virtual void hideAdornments();
    virtual void focusLineEdit();
    // Opens the drop-down list with the items, item `current` current.
    virtual void createListBox(const QStringList &items, int current);
    // A flat 14 x 14 drop-down arrow button whose press calls editProperty().
    virtual void createComboDropdown();
    // A frameless line edit with click focus.
    virtual void createInlineEdit();
    // Only the ellipsis button, whose click calls editProperty().
    virtual void createExtendedEdit();
    // When the line edit's text goes to the derived row's setValue(const QString &): at each
    // key, or once the edit is finished (Return, Tab or focus lost; Escape gives back the text
    // last set by setLineEditText and keeps the focus).
    enum class LineEditCommit { EachKey, WhenFinished };
    // The line edit (its text goes to the derived row's setValue(const QString &) as `commit`
    // says) and the ellipsis button.
    virtual void createExtendedLineEdit(LineEditCommit commit = LineEditCommit::EachKey);
    // Shows the text in the line edit without storing it; with LineEditCommit::WhenFinished it
    // is the text Escape gives back and the one a finished edit that changed nothing leaves.
    void setLineEditText(const QString &text);
    // Places the line edit and the button over the value column of the row.
    virtual void positionAdornments();
    void closeListBox();

    QToolButton *button() const { return m_button; }
    OmbrelLineEdit *lineEdit() const { return m_lineEdit; }
    OmbrelListBox *listBox() const { return m_listBox; }
    bool listBoxEntered() const { return m_listBoxEntered; }
    bool swallowButtonPress() const { return m_swallowButtonPress; }

    // The button images: the drop-down arrow (10 x 3) and the ellipsis (10 x 2).
    static QPixmap dropDownPixmap();
    static QPixmap ellipsisPixmap();

    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    // While the inline editor shows the value, the value cell paints no text of its own: the
    // editor is a pixel lower than the row, and the text would show below it.
    QString displayText(int column) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    // Hooks of derived rows; nothing here.
    virtual void setValue();
    virtual void editProperty();

private:
    QToolButton *makeButton(const QPixmap &image);
    void finishLineEdit();
    QRect visibleRowRect();

    bool m_listBoxEntered = false;
    bool m_swallowButtonPress = false;
    LineEditCommit m_lineEditCommit = LineEditCommit::EachKey;
    QString m_lineEditStored;
    QPointer<QToolButton> m_button;
    QPointer<OmbrelLineEdit> m_lineEdit;
    QPointer<OmbrelListBox> m_listBox;
};
