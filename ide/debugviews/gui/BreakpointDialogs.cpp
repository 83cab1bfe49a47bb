/*
 * Builds the dialogs for source line, function and data breakpoints on one shared base. Each
 * derived constructor creates the edit field and the list, then calls addActionRows, which
 * connects them, and then filter for the first fill. Typing narrows the list, and picking a row
 * writes its name back into the field. OK passes through accept, where inputError decides between
 * closing and a message. Without a debugger the dialogs still open, with empty name lists.
 */
#include "ide/debugviews/gui/BreakpointDialogs.h"

#include "debugger/symdbgif.h"
#include "foundation/Release.h"
#include "ide/debugviews/BreakpointStore.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

BreakpointDialogBase::BreakpointDialogBase(QWidget *parent, const char *settingsName, const QString &title,
                                           SymbolicDebuggerInterface *d)
    : OmbrelDialog(parent, settingsName, true, settingsName), m_debugger(d)
{
    setWindowTitle(tr("Debugger"));
    createHeaderLabel(title);
    // The main part before the button bar, which then sits below it.
    mainPart()->setAutoFillBackground(true);
    mainPart()->setBackgroundRole(QPalette::Base);
    createButtonBar(0x2101, 0x4202);
}

QStringList BreakpointDialogBase::listedNames() const
{
    QStringList out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        out << m_list->topLevelItem(i)->text(0);
    return out;
}

void BreakpointDialogBase::buttonClicked(int index)
{
    // The range is tested before the flags are read. A button that accepts is left to accept(),
    // and the others take the base class's path.
    if (index >= 0 && index < buttonCount() && (buttonFlags(index) & AcceptOnClick))
        return;
    OmbrelDialog::buttonClicked(index);
}

void BreakpointDialogBase::accept()
{
    // Only an empty reason reaches the base accept. Otherwise the dialog's result is not set and
    // its exec() goes on, with everything typed still in place.
    const QString error = inputError();
    if (error.isEmpty()) {
        OmbrelDialog::accept();
        return;
    }
    OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, QString::fromUtf8(Get_OMBREL_BRANDING()),
                            tr("No breakpoint made"), error, OmbrelDialog::Ok | OmbrelDialog::Default | OmbrelDialog::Escape);
    fieldInError()->setFocus();
}

QWidget *BreakpointDialogBase::fieldInError() const
{
    return m_edit;
}

// Needs m_edit and m_list to exist already, since it connects their signals. Without withTrigger,
// m_trigger stays null, so only the expression dialog has a trigger combo to read.
void BreakpointDialogBase::addActionRows(QVBoxLayout *layout, bool withTrigger)
{
    QWidget *main = mainPart();
    if (withTrigger) {
        auto *row = new QHBoxLayout;
        row->setSpacing(15);
        auto *label = new QLabel(tr("&Breakpoint trigger type:"), main);
        m_trigger = new QComboBox(main);
        // This text is left untranslated because the breakpoint window compares the chosen trigger
        // with it and stores an empty trigger for it.
        m_trigger->addItem(QStringLiteral("Default"));
        if (m_debugger)
            m_trigger->addItems(m_debugger->getBreakTriggers());
        label->setBuddy(m_trigger);
        row->addWidget(label);
        row->addWidget(m_trigger);
        row->addStretch();
        layout->addLayout(row);
    }
    auto *actionRow = new QHBoxLayout;
    actionRow->setSpacing(15);
    auto *actionLabel = new QLabel(tr("&When breakpoint is hit:"), main);
    m_actionCombo = new QComboBox(main);
    if (m_debugger)
        m_actionCombo->addItems(m_debugger->getBreakActions());
    // The action and the hardware unit can be chosen only while the hardware box is ticked;
    // toggled() switches both.
    m_actionCombo->setEnabled(false);
    actionLabel->setBuddy(m_actionCombo);
    actionRow->addWidget(actionLabel);
    actionRow->addWidget(m_actionCombo);
    actionRow->addStretch();
    layout->addLayout(actionRow);

    auto *hwRow = new QHBoxLayout;
    hwRow->setSpacing(15);
    m_hardware = new QCheckBox(tr("&Use hardware breakpoint:"), main);
    m_hardwareCombo = new QComboBox(main);
    m_hardwareCombo->setEnabled(false);
    // The actions are filled in before this, because the units offered depend on the action
    // currently shown.
    if (m_debugger)
        m_hardwareCombo->addItems(m_debugger->getHardwareBreakPoints(m_actionCombo->currentText()));
    hwRow->addWidget(m_hardware);
    hwRow->addWidget(m_hardwareCombo, 100);
    layout->addLayout(hwRow);

    // textChanged also fires for text set by code, so a dialog prefilled for editing shows a list
    // already narrowed to that text.
    connect(m_edit, &QLineEdit::textChanged, this, &BreakpointDialogBase::filter);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { selectionChanged(item); });
    connect(m_hardware, &QCheckBox::toggled, this, &BreakpointDialogBase::toggled);
    // textActivated fires only for the user's choice. Code that sets the action has to call
    // actionChanged itself to get the matching units.
    connect(m_actionCombo, &QComboBox::textActivated, this, &BreakpointDialogBase::actionChanged);
}

void BreakpointDialogBase::filter()
{
    m_list->clear();
    for (const QString &name : filterBreakpointNames(names(), m_edit->text()))
        new QTreeWidgetItem(m_list, {name});
}

void BreakpointDialogBase::selectionChanged(QTreeWidgetItem *item)
{
    // Refilling the list can leave it with no current item; the text being typed must stay as it
    // is then.
    if (!item)
        return;
    // Without the block, setText would run filter, which clears the list and deletes the item
    // being handled.
    const QSignalBlocker block(m_edit);
    m_edit->setText(item->text(0));
}

void BreakpointDialogBase::toggled(bool on)
{
    m_hardwareCombo->setEnabled(on);
    m_actionCombo->setEnabled(on);
}

// The units of the former action are dropped first. Without a debugger the combo stays empty.
void BreakpointDialogBase::actionChanged(const QString &action)
{
    m_hardwareCombo->clear();
    if (m_debugger)
        m_hardwareCombo->addItems(m_debugger->getHardwareBreakPoints(action));
}

SourceCodeBreakpointDialog::SourceCodeBreakpointDialog(QWidget *parent, SymbolicDebuggerInterface *d)
    : BreakpointDialogBase(parent, "Source Code Breakpoint Dialog", tr("Break at source line"), d)
{
    QWidget *main = mainPart();
    auto *layout = new QVBoxLayout(main);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);
    auto *top = new QHBoxLayout;
    top->setSpacing(5);
    auto *fileLabel = new QLabel(tr("&Filename"), main);
    m_edit = new QLineEdit(main);
    auto *lineLabel = new QLabel(tr("&Line number"), main);
    m_line = new QComboBox(main);
    // Editable, so a line can be typed even when the debugger offers none for the file.
    m_line->setEditable(true);
    fileLabel->setBuddy(m_edit);
    lineLabel->setBuddy(m_line);
    top->addWidget(fileLabel);
    top->addWidget(m_edit, 1);
    top->addWidget(lineLabel);
    top->addWidget(m_line);
    layout->addLayout(top);
    auto *conditionRow = new QHBoxLayout;
    conditionRow->setSpacing(5);
    auto *conditionLabel = new QLabel(tr("&Condition"), main);
    m_condition = new QLineEdit(main);
    m_condition->setPlaceholderText(tr("optional: stop only where this expression is true, as n == 13"));
    conditionLabel->setBuddy(m_condition);
    conditionRow->addWidget(conditionLabel);
    conditionRow->addWidget(m_condition, 1);
    layout->addLayout(conditionRow);
    m_list = new QTreeWidget(main);
    m_list->setHeaderLabels({QStringLiteral("filename")});
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(m_list, 100);
    addActionRows(layout, false);
    // The first fill is done here and not in the base constructor, where the virtual names() could
    // not yet reach this class.
    filter();
}

// The file is checked before the line. For the line, " 12 " passes, while "0", "-3" and "12a" are
// refused.
QString SourceCodeBreakpointDialog::placeError() const
{
    if (m_edit->text().trimmed().isEmpty())
        return tr("Enter the source file to break in.");
    bool number = false;
    const int line = m_line->currentText().trimmed().toInt(&number);
    if (!number || line < 1)
        return tr("'%1' is not a line number: enter a line from 1 up.").arg(m_line->currentText().trimmed());
    return QString();
}

QString SourceCodeBreakpointDialog::inputError() const
{
    // A wrong file or line is reported before the condition is looked at, so the debugger is asked
    // only about a usable place. An empty condition, or no debugger, skips the question.
    const QString place = placeError();
    if (!place.isEmpty() || !m_debugger || m_condition->text().trimmed().isEmpty())
        return place;
    // Checked as the breakpoint's Condition property is: by the debugger, in the line's scope
    // where it has the program's symbols.
    return m_debugger->breakpointConditionError(QString(), Path(m_edit->text().trimmed()),
                                                m_line->currentText().trimmed().toInt(), m_condition->text().trimmed());
}

QWidget *SourceCodeBreakpointDialog::fieldInError() const
{
    // If the place has no error, the refusal came from the condition. The cast gives both branches
    // one pointer type.
    return placeError().isEmpty() ? static_cast<QWidget *>(m_condition) : m_edit;
}

QStringList SourceCodeBreakpointDialog::names() const
{
    return m_debugger ? m_debugger->sourceFileNames(QString()) : QStringList();
}

void SourceCodeBreakpointDialog::selectionChanged(QTreeWidgetItem *item)
{
    if (!item)
        return;
    BreakpointDialogBase::selectionChanged(item);
    // The lines of the file picked before must not be offered for this one, so they go even when
    // there is no debugger to supply others.
    m_line->clear();
    if (!m_debugger)
        return;
    QList<unsigned> lines;
    m_debugger->lineNumbers(QString(), item->text(0), lines);
    for (unsigned l : std::as_const(lines))
        m_line->addItem(QString::number(l));
}

// One class serves both kinds: the flag picks the title, the settings name, the symbols listed and
// the message for empty input.
ExpressionBreakpointDialog::ExpressionBreakpointDialog(QWidget *parent, SymbolicDebuggerInterface *d, bool isFunction)
    : BreakpointDialogBase(parent, isFunction ? "Function Breakpoint Dialog" : "Expression Breakpoint Dialog",
                           isFunction ? tr("Break at function") : tr("Break on data breakpoint"), d),
      m_isFunction(isFunction)
{
    QWidget *main = mainPart();
    auto *layout = new QVBoxLayout(main);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);
    auto *top = new QHBoxLayout;
    top->setSpacing(5);
    auto *label = new QLabel(tr("&Expression"), main);
    m_edit = new QLineEdit(main);
    label->setBuddy(m_edit);
    top->addWidget(label);
    top->addWidget(m_edit, 1);
    layout->addLayout(top);
    m_list = new QTreeWidget(main);
    m_list->setHeaderLabels({QStringLiteral("symbol")});
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    layout->addWidget(m_list, 100);
    addActionRows(layout, true);
    filter();
}

QString ExpressionBreakpointDialog::inputError() const
{
    // Only empty input is refused here; the debugger is not asked whether the expression makes
    // sense.
    if (!m_edit->text().trimmed().isEmpty())
        return QString();
    return m_isFunction ? tr("Enter the function to break at.") : tr("Enter the expression to break on.");
}

QStringList ExpressionBreakpointDialog::names() const
{
    return m_debugger ? m_debugger->symbolNames(QString(), m_isFunction) : QStringList();
}
