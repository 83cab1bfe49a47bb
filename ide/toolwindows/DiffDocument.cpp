/*
 * Turns two texts into line lists and hands them to a DiffDisplayWidget, which does the comparing,
 * colouring and stepping. DiffDocument reads its texts from the two files named in its selectors
 * and compares again on request, while DiffDialog and MergeDialog get their lists from the caller
 * and compare once, on construction. MergeDialog also carries a result back: the display collects
 * the merged lines, and accept() copies them into the caller's list.
 */
#include "ide/toolwindows/DiffDocument.h"

#include "ide/toolwindows/DiffDisplayWidget.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

DiffDocument::DiffDocument(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(5, 5, 5, 5);
    box->setSpacing(5);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    m_first = new FileSelectorComboBox(FileSelectorComboBox::SelectFile, this, "diff-file1-line-edit:flat");
    m_second = new FileSelectorComboBox(FileSelectorComboBox::SelectFile, this, "diff-file2-line-edit:flat");
    m_first->lineEdit()->setDescription(tr("First file"));
    m_second->lineEdit()->setDescription(tr("Second file"));
    row->addWidget(m_first, 10);
    row->addSpacing(15);
    row->addWidget(m_second, 10);
    box->addLayout(row);
    m_display = new DiffDisplayWidget(this, "diff-display");
    box->addWidget(m_display, 100);
    setTabOrder(m_first, m_second);
    setFocusProxy(m_first);
    // Return in one field moves the focus to the other, so two names can be typed in turn. Both
    // slots also recompare, which does nothing until both names are filled in.
    connect(m_first->lineEdit(), &QLineEdit::returnPressed, this, &DiffDocument::focusRightEdit);
    connect(m_second->lineEdit(), &QLineEdit::returnPressed, this, &DiffDocument::focusLeftEdit);
    connect(m_display, &DiffDisplayWidget::note, this, &DiffDocument::note);
    connect(m_display, &DiffDisplayWidget::message, this, &DiffDocument::message);
}

// Only the name changes here; the caller follows up with refresh() to see the new comparison.
void DiffDocument::setLeftFileName(const QString &name)
{
    m_first->setCurrentText(name);
}

void DiffDocument::setRightFileName(const QString &name)
{
    m_second->setCurrentText(name);
}

// Text mode turns CR LF into a plain line feed, so files that differ only in their line ends
// compare as equal. "a\nb\n" gives "a", "b" and an empty line. When the file does not open, the
// list is left as it was.
bool DiffDocument::readLines(const QString &name, QStringList &lines)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    lines = stream.readAll().split(QLatin1Char('\n'));
    return true;
}

void DiffDocument::recompare()
{
    const QString a = m_first->currentText();
    const QString b = m_second->currentText();
    if (a.isEmpty() || b.isEmpty())
        return;
    QStringList left;
    QStringList right;
    // Both files are read into local lists before the display is touched, so a failure on the
    // second cannot leave half a comparison.
    if (!readLines(a, left) || !readLines(b, right))
        return;
    m_display->setup(left, right);
}

void DiffDocument::focusRightEdit()
{
    m_second->setFocus();
    recompare();
}

void DiffDocument::focusLeftEdit()
{
    m_first->setFocus();
    recompare();
}

// The first name is saved before it is overwritten. Setting the text does not emit returnPressed,
// hence the explicit recompare.
void DiffDocument::swapFiles()
{
    const QString a = m_first->currentText();
    m_first->setCurrentText(m_second->currentText());
    m_second->setCurrentText(a);
    recompare();
}

void DiffDocument::nextDifference() { m_display->nextDifference(); }
void DiffDocument::prevDifference() { m_display->prevDifference(); }
void DiffDocument::viewSideBySide() { m_display->viewSideBySide(); }
void DiffDocument::viewAboveAndBelow() { m_display->viewAboveAndBelow(); }

DiffDialog::DiffDialog(QWidget *parent, const QString &leftTitle, const QString &rightTitle, const QStringList &left,
                       const QStringList &right, const QString &header)
    : OmbrelDialog(parent, "diff-dialog", true, "Diff Dialog", QSize(450, 300))
{
    setWindowTitle(tr("File Difference"));
    setMinimumSize(300, 200);
    if (!header.isEmpty())
        createHeaderLabel(header);
    auto *box = new QVBoxLayout(mainPart());
    box->setContentsMargins(10, 10, 10, 10);
    auto *titles = new QHBoxLayout;
    auto title = [&](const QString &text) {
        auto *label = new QLabel(text, mainPart());
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return label;
    };
    titles->addWidget(title(leftTitle), 10);
    titles->addSpacing(15);
    titles->addWidget(title(rightTitle), 10);
    box->addLayout(titles);
    m_display = new DiffDisplayWidget(mainPart(), "diff-dialog-display");
    box->addWidget(m_display, 100);
    m_display->setup(left, right);
    // The buttons must exist before the connects below, which look them up by id.
    createButtonBar(Prev | NoResultOnClick, Next | NoResultOnClick, Ok | Default | AcceptOnClick);
    connect(pushButton(Prev), &QPushButton::clicked, m_display, &DiffDisplayWidget::prevDifference);
    connect(pushButton(Next), &QPushButton::clicked, m_display, &DiffDisplayWidget::nextDifference);
}

// The dialog keeps a reference to the merged list, not a copy. It is not modal, so the caller's
// list has to live at least as long as the dialog.
MergeDialog::MergeDialog(QWidget *parent, const QString &leftTitle, const QString &rightTitle,
                         const QStringList &left, const QStringList &right, QStringList &merged)
    : QDialog(parent)
    , m_result(merged)
{
    setModal(false);
    setWindowTitle(tr("File Merge"));
    setMinimumSize(300, 200);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // Keeps the layout from imposing size limits of its own, so the minimum size set above
    // applies.
    box->setSizeConstraint(QLayout::SetNoConstraint);
    auto *titles = new QHBoxLayout;
    for (const QString &text : {leftTitle, tr("[merged]"), rightTitle}) {
        auto *label = new QLabel(text, this);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        titles->addWidget(label, 10);
    }
    box->addLayout(titles);
    m_display = new DiffDisplayWidget(this, "merge-dialog-display", {}, true);
    box->addWidget(m_display, 100);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &MergeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MergeDialog::reject);
    box->addWidget(buttons);
    m_display->setup(left, right);
}

// The result is written before the base class closes the dialog, so the list is complete when the
// accepted signal arrives. finishedMerge() supplies the lines after the last difference too.
void MergeDialog::accept()
{
    m_result = m_display->finishedMerge();
    QDialog::accept();
}
