// The drop-down lists of the multiple-undo and multiple-redo buttons: the current source
// editor's transactions, selected from the first down to the one under the pointer; a left
// release undoes (or redoes) that many steps.
#pragma once

#include <QFrame>
#include <QListWidget>

class QLabel;

// The transaction list: selection follows the pointer only.
class UndoHistoryList : public QListWidget
{
    Q_OBJECT
public:
    explicit UndoHistoryList(QWidget *parent = nullptr);

signals:
    // The index of the entry the left button was released on.
    void selected(int index);
    // The number of steps shown in the count line changed.
    void countChanged(int steps);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

class UndoHistoryWidget : public QFrame
{
    Q_OBJECT
public:
    // verb: "Undo" or "Redo".
    UndoHistoryWidget(const QString &verb, const QStringList &descriptions, QWidget *parent = nullptr);

    UndoHistoryList *list() const { return m_list; }
    QLabel *label() const { return m_label; }
    // "Undo 1 Action", "Undo 3 Actions".
    static QString countText(const QString &verb, int steps);

private:
    UndoHistoryList *m_list;
    QLabel *m_label;
    QString m_verb;
};
