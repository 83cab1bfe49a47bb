// The two dialogs that make and edit breakpoints: a source line (file and line picked from the
// debugger's lists) and an expression (a function or a data breakpoint, picked from its
// symbols), both with the break action and the hardware breakpoint unit.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class SymbolicDebuggerInterface;

class BreakpointDialogBase : public OmbrelDialog
{
    Q_OBJECT

public:
    QLineEdit *lineEdit() const { return m_edit; }
    QTreeWidget *list() const { return m_list; }
    QCheckBox *hardwareCheck() const { return m_hardware; }
    QComboBox *hardwareCombo() const { return m_hardwareCombo; }
    QComboBox *actionCombo() const { return m_actionCombo; }
    // The names in the list, in order.
    QStringList listedNames() const;
    // Why the dialog's input makes no breakpoint (empty when it makes one). OK with such input
    // shows the reason and leaves the dialog open.
    virtual QString inputError() const = 0;
    // The field whose input inputError refuses, which takes the keyboard after the message.
    virtual QWidget *fieldInError() const;

    void accept() override;

public Q_SLOTS:
    void filter();
    virtual void selectionChanged(QTreeWidgetItem *item);
    void toggled(bool on);
    void actionChanged(const QString &action);

protected:
    BreakpointDialogBase(QWidget *parent, const char *settingsName, const QString &title, SymbolicDebuggerInterface *d);
    // The names the list is filled from.
    virtual QStringList names() const = 0;
    void addActionRows(QVBoxLayout *layout, bool withTrigger);
    // OK's click ends the dialog through accept() alone, so refused input keeps it open.
    void buttonClicked(int index) override;

    SymbolicDebuggerInterface *m_debugger;
    QLineEdit *m_edit = nullptr;
    QTreeWidget *m_list = nullptr;
    QComboBox *m_trigger = nullptr;
    QCheckBox *m_hardware = nullptr;
    QComboBox *m_hardwareCombo = nullptr;
    QComboBox *m_actionCombo = nullptr;
};

class SourceCodeBreakpointDialog : public BreakpointDialogBase
{
    Q_OBJECT

public:
    SourceCodeBreakpointDialog(QWidget *parent, SymbolicDebuggerInterface *d);
    QComboBox *lineCombo() const { return m_line; }
    // The breakpoint's condition, optional: it stops only where the expression is true. While
    // debugging, one the debugger refuses (it does not parse, or names what the line's scope
    // does not know) keeps the dialog open with the debugger's reason.
    QLineEdit *conditionEdit() const { return m_condition; }
    void selectionChanged(QTreeWidgetItem *item) override;
    QString inputError() const override;
    QWidget *fieldInError() const override;

protected:
    QStringList names() const override;

private:
    QString placeError() const;

    QComboBox *m_line = nullptr;
    QLineEdit *m_condition = nullptr;
};

class ExpressionBreakpointDialog : public BreakpointDialogBase
{
    Q_OBJECT

public:
    ExpressionBreakpointDialog(QWidget *parent, SymbolicDebuggerInterface *d, bool isFunction);
    QComboBox *triggerCombo() const { return m_trigger; }
    bool isFunction() const { return m_isFunction; }
    QString inputError() const override;

protected:
    QStringList names() const override;

private:
    bool m_isFunction;
};
