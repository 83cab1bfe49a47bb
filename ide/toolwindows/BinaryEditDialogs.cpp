/*
 * Builds three small dialogs for a hex editor and turns what the user types or picks into calls on
 * that editor or into a returned string. The find and go-to dialogs work alike: a radio pair sets
 * the input mode, upDateSearchType resets the input field to suit it, and the action button reads
 * the field and calls the editor without closing the dialog. The mode is read back from the radio
 * buttons each time, so no separate flag has to be kept in step. The paste dialog can be run
 * through its static choose, which reports whether a format was taken.
 */
#include "ide/toolwindows/BinaryEditDialogs.h"

#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/Validators.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the dialog in hex mode. setChecked does not emit clicked, so upDateSearchType does not
// run here, and the label and validator set below must match the hex branch of that slot.
BinaryEditFindDialog::BinaryEditFindDialog(BinaryEdit *editor, const char *name)
    : QDialog(editor, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_editor(editor)
{
    setObjectName(QString::fromLatin1(name));
    setModal(true);
    setWindowTitle(tr("Find"));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(5);
    auto *group = new QGroupBox(tr("Search for"), this);
    group->setObjectName(QStringLiteral("SearchInWhat"));
    auto *groupBox = new QVBoxLayout(group);
    m_textSearch = new QRadioButton(tr("&Text String"), group);
    m_textSearch->setObjectName(QStringLiteral("radioTextSearch"));
    m_hexSearch = new QRadioButton(tr("&Hex Value"), group);
    m_hexSearch->setObjectName(QStringLiteral("radioHexSearch"));
    m_hexSearch->setChecked(true);
    groupBox->addWidget(m_textSearch);
    groupBox->addWidget(m_hexSearch);
    auto *exclusive = new QButtonGroup(this);
    exclusive->addButton(m_textSearch);
    exclusive->addButton(m_hexSearch);
    row->addWidget(group);
    m_label = new QLabel(tr("&Value : 0x"), this);
    m_label->setObjectName(QStringLiteral("m_lable1"));
    row->addWidget(m_label);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("text1"));
    m_text->setValidator(new BaseValidator(m_text, nullptr, 16));
    m_label->setBuddy(m_text);
    row->addWidget(m_text);
    auto *buttons = new QVBoxLayout;
    auto *find = new QPushButton(tr("Find next"), this);
    find->setObjectName(QStringLiteral("findNext"));
    find->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    row->addLayout(buttons);
    // Room for the group box's two buttons at any scale.
    setMinimumWidth(300);
    // The layout must be filled before this line, as sizeHint is worked out from the widgets in
    // it; 75 is only the floor.
    setFixedHeight(std::max(75, sizeHint().height()));
    connect(m_textSearch, &QRadioButton::clicked, this, &BinaryEditFindDialog::upDateSearchType);
    connect(m_hexSearch, &QRadioButton::clicked, this, &BinaryEditFindDialog::upDateSearchType);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(find, &QPushButton::clicked, this, &BinaryEditFindDialog::findNext);
    activateWindow();
    m_text->setFocus();
}

// Clears the field first, since text typed in one mode may not be valid in the other. A click on
// the mode already chosen clears it too, because clicked is emitted then as well.
void BinaryEditFindDialog::upDateSearchType()
{
    m_text->clear();
    if (m_hexSearch->isChecked()) {
        m_label->setText(tr("&Value : 0x"));
        // The line edit does not own its validator, so the old one is deleted by hand, and only
        // after the new one is in place, so that the field never points at a freed object. In text
        // mode the old pointer is null and the delete does nothing.
        const QValidator *old = m_text->validator();
        m_text->setValidator(new BaseValidator(m_text, nullptr, 16));
        delete old;
    } else {
        m_label->setText(tr("&Value :   "));
        const QValidator *old = m_text->validator();
        m_text->setValidator(nullptr);
        delete old;
    }
}

// Swallows Alt+T and Alt+H, the letters of the two radio buttons, when they reach the dialog as
// plain key presses, so they go no further. Other keys, Enter among them, get the usual QDialog
// handling.
void BinaryEditFindDialog::keyPressEvent(QKeyEvent *event)
{
    if ((event->modifiers() & Qt::AltModifier) && (event->key() == Qt::Key_T || event->key() == Qt::Key_H)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BinaryEditFindDialog::findNext()
{
    m_keepOpen = true;
    search();
}

void BinaryEditFindDialog::warn(const QString &text)
{
    OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, tr("Input Warning"), QString(), text,
                            OmbrelDialog::Ok | OmbrelDialog::Default);
}

// Text mode takes the input as typed, spaces included; hex mode drops spaces first. In both, a
// single unit goes to the editor as a number and longer input as a string, so the length decides
// which overload is called. Empty input returns without a message.
void BinaryEditFindDialog::search()
{
    QString text = m_text->text();
    if (m_textSearch->isChecked()) {
        if (text.isEmpty())
            return;
        if (text.size() == 1)
            m_editor->findNextValue(unsigned(text[0].unicode() > 255 ? 0 : text[0].unicode()));
        else
            m_editor->findNextValue(text);
        return;
    }
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return;
    // One or two digits make one byte: "a" and "0A" both search for the value 10.
    if (text.size() <= 2) {
        bool ok = false;
        const unsigned value = text.toUInt(&ok, 16);
        if (!ok) {
            m_text->clear();
            warn(tr("Invalid argument."));
            return;
        }
        m_editor->findNextValue(value);
        return;
    }
    // Longer input is cut into pairs, so an odd count would leave a digit without a partner. The
    // text stays in the field here, which lets the user add the missing digit.
    if (text.size() % 2 != 0) {
        warn(tr("Please enter an even length argument."));
        return;
    }
    // Each pair becomes one QChar that holds a byte value: "0A FF" is "0AFF" by now and gives the
    // two characters U+000A and U+00FF. No search starts until every pair has parsed.
    QString bytes;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        bool ok = false;
        const unsigned value = text.mid(i, 2).toUInt(&ok, 16);
        if (!ok) {
            m_text->clear();
            warn(tr("Invalid argument."));
            return;
        }
        bytes += QChar(ushort(value));
    }
    m_editor->findNextValue(bytes);
}

// Starts in address mode with the same range and base that upDateSearchType sets for it, because
// setChecked does not run that slot. A change to one has to be made in the other.
BinaryEditGotoDialog::BinaryEditGotoDialog(BinaryEdit *editor, const char *name, unsigned largestAddress,
                                           unsigned largestLine)
    : QDialog(editor, Qt::Dialog | Qt::WindowTitleHint)
    , m_editor(editor)
    , m_largestAddress(largestAddress)
    , m_largestLine(largestLine)
{
    setObjectName(QString::fromLatin1(name));
    setModal(true);
    setWindowTitle(tr("Go To"));
    // The range is given in int, so the unsigned limit is capped at INT_MAX before the cast:
    // 0xFFFFFFFF becomes 0x7FFFFFFF instead of -1.
    m_spin = new SpinBox(0, int(std::min<unsigned>(largestAddress, INT_MAX)), 1, this, "spin", 16);
    m_spin->setWrapping(true);
    m_spin->setMinimumWidth(90);
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("flowLayout1"));
    row->setSpacing(5);
    auto *group = new QGroupBox(tr("Go to"), this);
    group->setObjectName(QStringLiteral("Goto"));
    auto *groupBox = new QVBoxLayout(group);
    m_addresses = new QRadioButton(tr("&Address"), group);
    m_addresses->setObjectName(QStringLiteral("radioAddresses"));
    m_addresses->setChecked(true);
    m_lines = new QRadioButton(tr("&Line"), group);
    m_lines->setObjectName(QStringLiteral("radioLines"));
    groupBox->addWidget(m_addresses);
    groupBox->addWidget(m_lines);
    auto *exclusive = new QButtonGroup(this);
    exclusive->addButton(m_addresses);
    exclusive->addButton(m_lines);
    row->addWidget(group);
    auto *label = new QLabel(tr("&Go to:"), this);
    label->setObjectName(QStringLiteral("m_lable1"));
    label->setBuddy(m_spin);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label);
    row->addWidget(m_spin);
    auto *buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("fallLayout1"));
    buttons->setSpacing(1);
    auto *go = new QPushButton(tr("Go"), this);
    go->setObjectName(QStringLiteral("Go"));
    go->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    row->addLayout(buttons);
    setMinimumWidth(300);
    connect(m_addresses, &QRadioButton::clicked, this, &BinaryEditGotoDialog::upDateSearchType);
    connect(m_lines, &QRadioButton::clicked, this, &BinaryEditGotoDialog::upDateSearchType);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(go, &QPushButton::clicked, this, &BinaryEditGotoDialog::gotoValue);
    activateWindow();
    m_spin->setFocus();
}

// The range goes in before the value, so that the start value is judged against the new limits.
// Addresses start at 0 in hex, lines at 1 in decimal.
void BinaryEditGotoDialog::upDateSearchType()
{
    if (m_addresses->isChecked()) {
        m_spin->setRange(0, int(std::min<unsigned>(m_largestAddress, INT_MAX)));
        m_spin->setBase(16);
        m_spin->setValue(0);
    } else {
        m_spin->setRange(1, int(std::min<unsigned>(m_largestLine, INT_MAX)));
        m_spin->setBase(10);
        m_spin->setValue(1);
    }
}

void BinaryEditGotoDialog::keyPressEvent(QKeyEvent *event)
{
    if ((event->modifiers() & Qt::AltModifier) && (event->key() == Qt::Key_A || event->key() == Qt::Key_L)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BinaryEditGotoDialog::gotoValue()
{
    const int value = m_spin->value();
    if (m_addresses->isChecked()) {
        m_editor->findAddress(unsigned(value));
    } else {
        m_editor->setTopLine(std::max(value - 1, 0));
    }
}

BinaryEditPasteDialog::BinaryEditPasteDialog(QWidget *parent, const char *name, const QStringList &formats,
                                             QString *result)
    : QDialog(parent, Qt::Tool)
    , m_result(result)
{
    setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("flowLayout1"));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    m_combo = new OmbrelComboBox(false, this, "combo1");
    m_combo->addItems(formats);
    row->addWidget(m_combo);
    auto *ok = new QPushButton(tr("OK"), this);
    row->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &BinaryEditPasteDialog::selectedType);
}

// The string is written before accept, which ends exec in choose, so the caller finds it filled in
// when choose returns true.
void BinaryEditPasteDialog::selectedType()
{
    if (m_result)
        *m_result = m_combo->currentText();
    accept();
}

// The dialog lives on the stack and is gone before the caller's string can be. If the user closes
// the window without pressing OK, result keeps the value it had.
bool BinaryEditPasteDialog::choose(QWidget *parent, const QStringList &formats, QString &result)
{
    BinaryEditPasteDialog dialog(parent, "popup", formats, &result);
    return dialog.exec() == QDialog::Accepted;
}
