/*
 * Builds the controls for finding or replacing and turns a button press into a fixed sequence:
 * store the strings in their histories, fill the editor's shared find record, refresh the buttons,
 * then emit the signal. The record must be complete before the signal, because the receiver acts
 * on it. The option boxes mirror the environment's settings, which are the source of the options;
 * without an environment the boxes themselves are. Controls that belong to one mode stay null in
 * the other, so the methods test them before use.
 */
#include "ide/langs/gui/CodeEditFindDialog.h"

#include "ide/editor/core/SearchText.h"

#include "ide/editor/CodeEdit.h"
#include "ide/langs/gui/FindHistoryComboBox.h"
#include "foundation/FindParameters.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A check box bound live to a Boolean setting: it writes the setting at once and follows it.
QCheckBox *boundCheckBox(const QString &text, EnvironmentPropertyValue *setting, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    // Without a setting the box still works, but its state lives in the box alone.
    if (!setting)
        return box;
    // The starting state is set before the connections exist, so opening the dialog writes nothing
    // back to the setting.
    box->setChecked(setting->toBool());
    // The two connections do not chase each other: a click writes the setting, its change signal
    // sets the box to the state it already has, and Qt emits no toggled for that. The comparison
    // does the same for changes that begin at the setting.
    QObject::connect(box, &QCheckBox::toggled, setting, [setting](bool on) {
        if (setting->toBool() != on)
            setting->setValue(on);
    });
    // The box is the context object, so the connection ends with the dialog although the setting
    // may live on.
    QObject::connect(setting, &EnvironmentPropertyValue::changed, box, [box, setting] {
        box->setChecked(setting->toBool());
    });
    return box;
}

// Taking a pointer to member lets callers name a setting without touching the environment, which
// may be null; they then get null, and boundCheckBox accepts that.
EnvironmentPropertyValue *setting(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    return environment ? environment->*member : nullptr;
}

} // namespace

CodeEditFindDialog::CodeEditFindDialog(CodeEdit *edit, bool replaceMode, QWidget *parent, const char *name,
                                       bool modal, Qt::WindowFlags flags)
    : OmbrelDialog(parent, name, modal, nullptr, QSize(200, 0), flags), m_edit(edit)
{
    bool spansLines = false;
    if (m_edit && m_edit->selecting()) {
        const CodeEditSelection s = m_edit->selection();
        spansLines = s.start().line != s.end().line;
    }
    setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(mainPart());
    layout->setContentsMargins(10, 10, 10, 10);
    auto *findLabel = new QLabel(QStringLiteral("&Find:"), mainPart());
    findLabel->setObjectName(QStringLiteral("code-edit-find-dialog-find-label"));
    layout->addWidget(findLabel);
    m_findCombo = new FindHistoryComboBox(setting(&EnvironmentSettings::textEditorFindHistory), mainPart(),
                                          "code-edit-find-dialog-find-combo:flat");
    m_findCombo->setFixedWidth(360);
    findLabel->setBuddy(m_findCombo);
    layout->addWidget(m_findCombo);
    if (replaceMode) {
        layout->addSpacing(5);
        auto *replaceLabel = new QLabel(QStringLiteral("R&eplace with:"), mainPart());
        replaceLabel->setObjectName(QStringLiteral("code-Edit-find-dialog-replace-label"));
        layout->addWidget(replaceLabel);
        m_replaceCombo = new FindHistoryComboBox(setting(&EnvironmentSettings::textEditorReplaceHistory), mainPart(),
                                                 "code-edit-find-dialog-replace-combo:flat");
        m_replaceCombo->setFixedWidth(360);
        replaceLabel->setBuddy(m_replaceCombo);
        layout->addWidget(m_replaceCombo);
    }
    layout->addSpacing(10);
    DisclosurePanel *panel = extension();
    // The options' title opens and closes them: its arrow always shows, pointing the way the
    // options go, so the title reads as a control and not as a bare label.
    panel->titleWidget()->setShowAlways(true);
    panel->titleWidget()->setRevealTooltip(QStringLiteral("Show Options"));
    panel->titleWidget()->setConcealTooltip(QStringLiteral("Hide Options"));
    layout->addWidget(panel);
    auto *panelLayout = new QVBoxLayout(panel->body());
    panelLayout->setSpacing(0);
    panelLayout->setContentsMargins(2, 2, 2, 2);

    setWindowTitle(!replaceMode ? QStringLiteral("Find")
                                : spansLines ? QStringLiteral("Replace in Selection") : QStringLiteral("Replace"));

    // The positions are fixed: matchWholeWord reads 0, matchCase reads 1 and useRegExp reads 2, so
    // a reordering here must be made there too.
    m_options[0] = boundCheckBox(QStringLiteral("Match &whole word only"),
                                 setting(&EnvironmentSettings::textEditorFindMatchWholeWord), panel->body());
    m_options[1] = boundCheckBox(QStringLiteral("Match &case"), setting(&EnvironmentSettings::textEditorFindMatchCase),
                                 panel->body());
    m_options[2] = boundCheckBox(QStringLiteral("Re&gular expression"),
                                 setting(&EnvironmentSettings::textEditorFindUseRegExp), panel->body());
    // Qt runs slots in the order they were connected. The box's link to its setting was made
    // first, so updateTitle reads the setting after the click has been written to it.
    for (QCheckBox *box : m_options) {
        panelLayout->addWidget(box);
        // The concealed title describes the options, so it follows them.
        connect(box, &QCheckBox::toggled, this, &CodeEditFindDialog::updateTitle);
    }
    // The box exists just for a replacement over a selection of several lines, and starts ticked.
    // Toggling it changes which buttons make sense, hence the connection to updateButtons.
    if (replaceMode && spansLines) {
        m_inSelection = new QCheckBox(QStringLiteral("Replace in &selection"), panel->body());
        m_inSelection->setChecked(true);
        connect(m_inSelection, &QCheckBox::toggled, this, &CodeEditFindDialog::updateButtons);
        panelLayout->addWidget(m_inSelection);
    }

    auto *buttons = new QHBoxLayout(buttonPart());
    buttons->setContentsMargins(11, 11, 11, 11);
    buttons->setSpacing(8);
    auto makeButton = [&](const QString &text, const char *objectName) {
        auto *b = new QPushButton(text, buttonPart());
        b->setObjectName(QString::fromLatin1(objectName));
        return b;
    };
    if (replaceMode) {
        m_replaceAllButton = makeButton(QStringLiteral("Replace &All"), "find-dialog-replace-all");
        connect(m_replaceAllButton, &QPushButton::clicked, this, &CodeEditFindDialog::replaceAllClicked);
        buttons->addWidget(m_replaceAllButton);
    } else {
        m_markAllButton = makeButton(QStringLiteral("&Mark All"), "Mark All");
        connect(m_markAllButton, &QPushButton::clicked, this, &CodeEditFindDialog::markAllClicked);
        connect(m_markAllButton, &QPushButton::clicked, this, &CodeEditFindDialog::appendHistory);
        buttons->addWidget(m_markAllButton);
    }
    buttons->addStretch(100);
    m_findPrevButton = makeButton(QStringLiteral("< &Prev"), "find-dialog-prev");
    connect(m_findPrevButton, &QPushButton::clicked, this, &CodeEditFindDialog::findPrevClicked);
    buttons->addWidget(m_findPrevButton);
    m_findNextButton = makeButton(QStringLiteral("&Next >"), "find-dialog-find");
    // Enter in the dialog presses Next, unless the selection case below hands that role to Replace
    // All.
    m_findNextButton->setDefault(true);
    connect(m_findNextButton, &QPushButton::clicked, this, &CodeEditFindDialog::findNextClicked);
    buttons->addWidget(m_findNextButton);
    if (replaceMode) {
        m_replaceButton = makeButton(QStringLiteral("&Replace"), "find-dialog-replace");
        connect(m_replaceButton, &QPushButton::clicked, this, &CodeEditFindDialog::replaceClicked);
        buttons->addWidget(m_replaceButton);
    }

    connect(m_findCombo, &QComboBox::editTextChanged, this, &CodeEditFindDialog::searchStringChanged);

    // While the selection is the target, updateButtons disables Next, so Enter needs a default
    // button that can act.
    if (m_inSelection && m_inSelection->isChecked() && m_replaceAllButton) {
        m_findNextButton->setDefault(false);
        m_replaceAllButton->setDefault(true);
    }
    // This waits until the buttons exist, because updateButtons uses Next and Prev without testing
    // them for null.
    updateButtons();
    updateTitle();

    // A selection over several lines marks where to replace, so it is not offered as the text to
    // find. Otherwise the prefilled text, when it differs from what the field held, fires
    // editTextChanged, which enables the buttons through refresh.
    if (!spansLines && m_edit) {
        const QString current = editorsearch::searchText(*m_edit);
        if (!current.isEmpty())
            m_findCombo->setEditText(current);
    }
}

// Selecting the whole text lets the first typed character replace the prefilled one.
void CodeEditFindDialog::focusFindCombo()
{
    m_findCombo->setFocus(Qt::OtherFocusReason);
    if (QLineEdit *e = m_findCombo->lineEdit())
        e->selectAll();
}

bool CodeEditFindDialog::useSelection() const
{
    return m_inSelection && m_inSelection->isChecked();
}

QString CodeEditFindDialog::findString() const
{
    return m_findCombo->currentText();
}

QString CodeEditFindDialog::replaceString() const
{
    // Empty in Find mode, where there is no replacement field, and also for an empty replacement,
    // which deletes the matches.
    return m_replaceCombo ? m_replaceCombo->currentText() : QString();
}

bool CodeEditFindDialog::matchWholeWord() const
{
    return m_options[0]->isChecked();
}

bool CodeEditFindDialog::matchCase() const
{
    return m_options[1]->isChecked();
}

bool CodeEditFindDialog::useRegExp() const
{
    return m_options[2]->isChecked();
}

// Searching needs a text; replacing also needs an editor that can be edited. For "foo" in a
// read-only editor, Next, Prev and Mark All are enabled while Replace and Replace All are not.
void CodeEditFindDialog::updateButtons()
{
    const bool editable = m_edit && m_edit->canEdit();
    const bool hasText = !m_findCombo->currentText().isEmpty();
    // Replacing in a selection is done in one go, so stepping from match to match is switched off
    // and Replace All remains.
    if (useSelection()) {
        m_findNextButton->setEnabled(false);
        m_findPrevButton->setEnabled(false);
        if (m_replaceButton)
            m_replaceButton->setEnabled(false);
    } else {
        m_findNextButton->setEnabled(hasText);
        m_findPrevButton->setEnabled(hasText);
        if (m_replaceButton)
            m_replaceButton->setEnabled(editable && hasText);
    }
    if (m_replaceAllButton)
        m_replaceAllButton->setEnabled(editable && hasText);
    if (m_markAllButton)
        m_markAllButton->setEnabled(hasText);
}

void CodeEditFindDialog::refresh()
{
    if (!m_edit)
        return;
    // Repeats the constructor's choice of default button, since the selection box may have been
    // ticked again since then.
    if (useSelection() && m_replaceAllButton) {
        m_findNextButton->setDefault(false);
        m_replaceAllButton->setDefault(true);
    }
    updateButtons();
}

// Hides QWidget::update: called on this class it re-evaluates the buttons and does not ask for a
// repaint.
void CodeEditFindDialog::update()
{
    refresh();
}

void CodeEditFindDialog::searchStringChanged(const QString &)
{
    // The passed text is not needed, because updateButtons reads the field itself.
    refresh();
}

void CodeEditFindDialog::modeChanged()
{
    refresh();
}

void CodeEditFindDialog::appendHistory()
{
    // The histories are updated before the record is filled, so the environment's settings are
    // current when publishFindSettings asks for them.
    m_findCombo->addCurrentToHistory();
    if (m_replaceCombo)
        m_replaceCombo->addCurrentToHistory();
    publishFindSettings();
}

void CodeEditFindDialog::publishFindSettings()
{
    // A reference to the record the editors share, not a copy: what is written here is what the
    // next search uses.
    FindParameters &p = CodeEditCore::findSettings();
    if (environment) {
        environment->getFindSettings(p);
    } else {
        // Without an environment the flags come from the boxes: case and whole word ticked give
        // MatchCase | WholeWord, none ticked gives 0.
        p.flags = (matchCase() ? FindParameters::MatchCase : 0) | (matchWholeWord() ? FindParameters::WholeWord : 0)
                  | (useRegExp() ? FindParameters::RegularExpression : 0);
    }
    // The strings typed here are the ones to act on, also when nothing keeps a history.
    p.findText = findString();
    // In Find mode there is no replacement string to give, so the dialog does not overwrite the
    // record's.
    if (m_replaceCombo)
        p.replaceText = replaceString();
}

void CodeEditFindDialog::findNextClicked()
{
    // The emit comes last in this and the other click handlers, so nothing of the dialog is read
    // after the receiver has run.
    appendHistory();
    refresh();
    emit findNext();
}

void CodeEditFindDialog::findPrevClicked()
{
    appendHistory();
    refresh();
    emit findPrev();
}

void CodeEditFindDialog::replaceClicked()
{
    appendHistory();
    refresh();
    emit replace();
}

void CodeEditFindDialog::replaceAllClicked()
{
    appendHistory();
    refresh();
    emit replaceAll();
}

void CodeEditFindDialog::markAllClicked()
{
    appendHistory();
    refresh();
    emit markAll();
}

void CodeEditFindDialog::updateTitle()
{
    QString title = QStringLiteral("Fin&d options:");
    DisclosurePanel *panel = extension();
    if (panel->titleWidget()->isConcealed()) {
        // A local record, so that describing the options does not disturb the shared one. While
        // the boxes are visible they speak for themselves and the title stays plain.
        FindParameters p;
        if (environment)
            environment->getFindSettings(p);
        else
            p.flags = (matchCase() ? FindParameters::MatchCase : 0) | (matchWholeWord() ? FindParameters::WholeWord : 0)
                      | (useRegExp() ? FindParameters::RegularExpression : 0);
        title += QLatin1Char(' ') + p.compactDescription();
    }
    panel->titleWidget()->setText(title);
}

void CodeEditFindDialog::toggleExtension()
{
    // The base class switches the panel first; updateTitle then sees the new state and adds or
    // drops the description.
    OmbrelDialog::toggleExtension();
    updateTitle();
}
