/*
 * Collects a search string and options in two dialogs and passes them on: FindDialog calls find()
 * on the view it was given, while FindFilesDialog fills a FindParameters and gives it to
 * findInFilesService. The options are read from the settings and not from the check boxes, so a
 * box takes effect through the setting it is bound to. Without an environment the boxes are plain
 * ones and the options count as off. Both dialogs add a short account of the options to the panel
 * title while the panel is closed, so updateTitle() has to run after an option or the panel
 * changes.
 */
#include "ide/dialogs/FindDialog.h"

#include "foundation/FindParameters.h"
#include "foundation/Release.h"
#include "foundation/Seams.h"
#include "ide/explorer/gui/PropertyAcceptors.h"
#include "ide/langs/gui/FindHistoryComboBox.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/docking/dialogs/FindInterface.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

// A borrowed pointer: nothing here deletes it, and accept() tests it for null before the call.
FindInFilesService *findInFilesService = nullptr;

namespace {

// Null when there is no environment and also when the chosen setting is itself null, so callers
// need one test for both cases.
EnvironmentPropertyValue *setting(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    return environment ? environment->*member : nullptr;
}

// A missing setting reads as false, which lets a search run without an environment.
bool flag(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    EnvironmentPropertyValue *s = setting(member);
    return s && s->toBool();
}

// A check box bound to a Boolean setting; a plain box when there are no settings.
QCheckBox *makeOptionBox(EnvironmentPropertyValue *EnvironmentSettings::*member, const QString &text, QWidget *parent)
{
    if (EnvironmentPropertyValue *s = setting(member))
        return new PropertyCheckBox(s, text, parent);
    return new QCheckBox(text, parent);
}

// The extension panel's layout: title always shown, no indent.
QVBoxLayout *preparePanel(DisclosurePanel *panel)
{
    panel->titleWidget()->setShowAlways(true);
    auto *layout = new QVBoxLayout(panel->body());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    return layout;
}

// The description is added while the panel is closed, because the boxes cannot be seen then. With
// an open panel, or an empty description, the title stays the bare "Fin&d options:", without a
// trailing space.
QString optionsTitle(DisclosurePanel *panel, const FindParameters &options)
{
    QString title = QStringLiteral("Fin&d options:");
    if (panel->titleWidget()->isConcealed()) {
        const QString description = options.compactDescription();
        if (!description.isEmpty())
            title += QLatin1Char(' ') + description;
    }
    return title;
}

} // namespace

// ---- FindDialog ----

FindDialog::FindDialog(FindInterface *target, QWidget *parent, const char *name)
    : OmbrelDialog(parent, name ? name : "Find Dialog", true, nullptr, QSize(-1, -1),
                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint),
      m_target(target)
{
    setWindowTitle(QStringLiteral("Find"));
    auto *layout = new QVBoxLayout(mainPart());
    layout->setContentsMargins(10, 10, 10, 10);
    auto *label = new QLabel(QStringLiteral("Fi&nd what:"), mainPart());
    layout->addWidget(label);
    // The history setting is null when there is no environment, so the combo box has to accept
    // that.
    m_findBox = new FindHistoryComboBox(setting(&EnvironmentSettings::textEditorFindHistory), mainPart(),
                                        "find-string:flat");
    m_findBox->setFixedWidth(360);
    label->setBuddy(m_findBox);
    layout->addWidget(m_findBox);
    layout->addSpacing(10);

    DisclosurePanel *panel = extension();
    layout->addWidget(panel);
    QVBoxLayout *options = preparePanel(panel);
    m_options[0] = makeOptionBox(&EnvironmentSettings::textEditorFindMatchCase, QStringLiteral("Match &case"), panel->body());
    m_options[1] = makeOptionBox(&EnvironmentSettings::textEditorFindMatchWholeWord, QStringLiteral("Match &whole word only"),
                             panel->body());
    m_options[2] = makeOptionBox(&EnvironmentSettings::textEditorFindUseRegExp, QStringLiteral("Regular &expression"),
                             panel->body());
    // The signal's Boolean is not used: updateTitle() reads the settings again, so the title shows
    // what the next search will use.
    for (QCheckBox *box : m_options) {
        options->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &FindDialog::updateTitle);
    }

    // The buttons have to exist before the lines below: pushButton() looks them up, and
    // findStringChanged() dereferences both m_next and m_prev without a test.
    createButtonBar(Prev | NoResultOnClick, Next | Default | NoResultOnClick);
    m_prev = pushButton(Prev);
    m_next = pushButton(Next);
    connect(m_prev, &QPushButton::clicked, this, &FindDialog::findPrev);
    connect(m_next, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(m_findBox, &QComboBox::editTextChanged, this, &FindDialog::findStringChanged);
    // The connection above reports later edits only, so the state for the initial text is set by
    // hand. An empty box starts with both buttons disabled.
    findStringChanged(m_findBox->currentText());
    updateTitle();
    m_findBox->setFocus(Qt::OtherFocusReason);
}

// The expression is built anew on each call from the current text and settings, so an option
// changed between two clicks counts at once. Returns whether the view found a match.
bool FindDialog::find(bool forward)
{
    const QString text = m_findBox->currentText();
    QRegularExpression expression = QTx::constructSearchRegularExpression(
        text, flag(&EnvironmentSettings::textEditorFindUseRegExp), flag(&EnvironmentSettings::textEditorFindMatchCase));
    // The view's second argument means backwards, hence the negation: findNext() calls find(true),
    // which passes false. Whole-word matching travels as a separate argument and is not built into
    // the expression. A null target gives the same result as a string that is not found.
    const bool found =
        m_target && m_target->find(expression, !forward, flag(&EnvironmentSettings::textEditorFindMatchWholeWord));
    if (found) {
        // Strings enter the history after a match, so a mistyped one that finds nothing is not
        // remembered.
        m_findBox->addCurrentToHistory();
        return true;
    }
    OmbrelMessageBox::popup(OmbrelMessageBox::Information, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                            QStringLiteral("String not found"),
                            QStringLiteral("Cannot find the string \"%1\"").arg(text), Ok | Default);
    return false;
}

void FindDialog::findStringChanged(const QString &text)
{
    // An empty string would leave nothing to look for, so both directions are disabled together.
    m_next->setEnabled(!text.isEmpty());
    m_prev->setEnabled(!text.isEmpty());
}

void FindDialog::updateTitle()
{
    // Without an environment p keeps its default values, and the title describes those.
    FindParameters p;
    if (environment)
        environment->getFindSettings(p);
    extension()->titleWidget()->setText(optionsTitle(extension(), p));
}

void FindDialog::toggleExtension()
{
    // The base call comes first because optionsTitle() asks whether the panel is concealed. In the
    // other order the title would describe the state before the toggle.
    OmbrelDialog::toggleExtension();
    updateTitle();
}

void FindDialog::run(FindInterface *target, QWidget *parent)
{
    // The dialog stores the bare target pointer, so the view has to live until exec() returns.
    // exec() blocks until the dialog is closed, which is why it can be deleted right after.
    auto *dialog = new FindDialog(target, parent);
    dialog->exec();
    delete dialog;
}

void installFindDialogRunner()
{
    // Stores a plain function pointer. Installing it a second time changes nothing.
    findDialogRunner = &FindDialog::run;
}

// ---- FindFilesDialog ----

FindFilesDialog::FindFilesDialog(QWidget *parent)
    : OmbrelDialog(parent, "Find Files Dialog", false, nullptr, QSize(-1, -1),
                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(QStringLiteral("Find in Files"));
    auto *layout = new QVBoxLayout(mainPart());
    layout->setContentsMargins(10, 10, 10, 10);
    auto *findLabel = new QLabel(QStringLiteral("Fi&nd what:"), mainPart());
    findLabel->setObjectName(QStringLiteral("find-in-files-dialog-find-label"));
    layout->addWidget(findLabel);
    m_findBox = new FindHistoryComboBox(setting(&EnvironmentSettings::findInFilesFindHistory), mainPart(),
                                        "find-in-files-dialog-find-string:flat");
    m_findBox->setFixedWidth(360);
    findLabel->setBuddy(m_findBox);
    layout->addWidget(m_findBox);
    layout->addSpacing(5);
    auto *scopeLabel = new QLabel(QStringLiteral("&Search In:"), mainPart());
    layout->addWidget(scopeLabel);
    m_scopeBox = new OmbrelComboBox(false, mainPart(), "find-in-files-dialog-find-context:flat");
    EnvironmentPropertyValue *context = setting(&EnvironmentSettings::findInFilesContext);
    // The position in this list is the scope itself: parameters() passes on the index, and it is
    // compared with the Scope values. Texts from the setting and the built-in ones must therefore
    // both follow the order of the enum, for example "Single Folder Only" at index 4 for
    // SingleFolder.
    const QStringList scopes = context && context->propertyClass() ? context->propertyClass()->enumerates()
                                                                    : QStringList{
                                                                          QStringLiteral("Current Document"),
                                                                          QStringLiteral("All Open Documents"),
                                                                          QStringLiteral("Current Project"),
                                                                          QStringLiteral("Entire Solution"),
                                                                          QStringLiteral("Single Folder Only"),
                                                                          QStringLiteral("Folder And Sub-folders")};
    m_scopeBox->addItems(scopes);
    m_scopeBox->setCurrentIndex(EntireSolution);
    scopeLabel->setBuddy(m_scopeBox);
    layout->addWidget(m_scopeBox);
    layout->addSpacing(10);

    DisclosurePanel *panel = extension();
    layout->addWidget(panel);
    QVBoxLayout *options = preparePanel(panel);
    QWidget *body = panel->body();
    auto *folderLabel = new QLabel(QStringLiteral("In f&older:"), body);
    folderLabel->setObjectName(QStringLiteral("find-in-files-dialog-folder-label"));
    options->addWidget(folderLabel);
    m_folderBox = new FileSelectorComboBox(FileSelectorComboBox::SelectDirectory, body, "find-in-files-dialog-folder:flat");
    // The same text that parameters() puts in when the folder box is left empty.
    m_folderBox->lineEdit()->setDescription(QStringLiteral("$(SolutionDir)"));
    folderLabel->setBuddy(m_folderBox->lineEdit());
    options->addWidget(m_folderBox);
    auto *filesLabel = new QLabel(QStringLiteral("Look in files matching:"), body);
    filesLabel->setObjectName(QStringLiteral("find-in-files-dialog-files-label"));
    options->addWidget(filesLabel);
    m_fileTypesBox = new PropertyHistoryComboBox(setting(&EnvironmentSettings::findInFilesFileType), body, false,
                                                 "find-in-files-dialog-file-types:flat");
    filesLabel->setBuddy(m_fileTypesBox);
    options->addWidget(m_fileTypesBox);
    options->addSpacing(5);
    options->addWidget(new QLabel(QStringLiteral("Using options:"), body));
    m_options[0] = makeOptionBox(&EnvironmentSettings::findInFilesMatchCase, QStringLiteral("Match &case"), body);
    m_options[1] = makeOptionBox(&EnvironmentSettings::findInFilesMatchWholeWord, QStringLiteral("Match &whole word only"), body);
    m_options[2] = makeOptionBox(&EnvironmentSettings::findInFilesUseRegExp, QStringLiteral("Regular &expression"), body);
    m_options[3] = makeOptionBox(&EnvironmentSettings::findInFilesSearchDependencies, QStringLiteral("Search &dependencies"),
                             body);
    for (QCheckBox *box : m_options)
        options->addWidget(box);
    // The title follows the four settings, whoever changes them.
    const std::array members{&EnvironmentSettings::findInFilesMatchCase, &EnvironmentSettings::findInFilesMatchWholeWord,
                             &EnvironmentSettings::findInFilesUseRegExp,
                             &EnvironmentSettings::findInFilesSearchDependencies};
    // members[i] is the setting behind m_options[i], so a new option has to be added to both
    // arrays at the same position. Listening to the setting catches changes made outside this
    // dialog too; the box itself is the source when there is no setting.
    for (size_t i = 0; i < members.size(); ++i) {
        if (EnvironmentPropertyValue *s = setting(members[i]))
            connect(s, &EnvironmentPropertyValue::changed, this, &FindFilesDialog::updateTitle);
        else
            connect(m_options[i], &QCheckBox::toggled, this, &FindFilesDialog::updateTitle);
    }

    createButtonBar(Ok | Default | AcceptOnClick);
    pushButton(Ok)->setText(QStringLiteral("&Find"));
    connect(m_scopeBox, &QComboBox::activated, this, &FindFilesDialog::contextChanged);

    // QComboBox::activated is sent for a choice by the user and not for setCurrentIndex(), so the
    // panel's first state is set here and not through contextChanged().
    const int scope = m_scopeBox->currentIndex();
    if (scope == SingleFolder || scope == FolderAndSubfolders)
        panel->reveal();
    else
        panel->conceal();
    updateTitle();
    m_findBox->setFocus(Qt::OtherFocusReason);
}

void FindFilesDialog::setFindString(const QString &text)
{
    // Changes the edit text alone; the string joins the history when the search is accepted.
    m_findBox->setEditText(text);
}

void FindFilesDialog::focusFindString()
{
    m_findBox->setFocus(Qt::OtherFocusReason);
    // With the old string selected, typing replaces it. A combo box that is not editable has no
    // line edit, hence the test.
    if (QLineEdit *e = m_findBox->lineEdit())
        e->selectAll();
}

// Options come from the settings, texts and scope from the widgets. With regular expressions and
// match case switched on, the scope at index 3 and an empty folder box, the result has those two
// flags added, choice 3 and lookIn "$(SolutionDir)".
FindParameters FindFilesDialog::parameters() const
{
    FindParameters p;
    if (flag(&EnvironmentSettings::findInFilesUseRegExp))
        p.flags |= FindParameters::RegularExpression;
    if (flag(&EnvironmentSettings::findInFilesMatchWholeWord))
        p.flags |= FindParameters::WholeWord;
    if (flag(&EnvironmentSettings::findInFilesMatchCase))
        p.flags |= FindParameters::MatchCase;
    if (flag(&EnvironmentSettings::findInFilesSearchDependencies))
        p.flags |= FindParameters::Dependencies;
    p.choice = m_scopeBox->currentIndex();
    p.findText = m_findBox->currentText();
    p.fileTypes = m_fileTypesBox->currentText();
    p.lookIn = m_folderBox->currentText();
    // The default is filled in for all scopes, so lookIn is never empty, even when no folder is
    // searched.
    if (p.lookIn.isEmpty())
        p.lookIn = QStringLiteral("$(SolutionDir)");
    return p;
}

void FindFilesDialog::accept()
{
    // The base call ends the dialog, but the widgets are read after it, so they must still exist
    // when it returns.
    OmbrelDialog::accept();
    // Taken before the histories are updated, so the search uses the texts as they stood on
    // acceptance.
    const FindParameters p = parameters();
    m_findBox->addCurrentToHistory();
    m_fileTypesBox->addCurrentToHistory();
    // Without a service the search is dropped, although both histories have already taken the
    // strings.
    if (findInFilesService)
        findInFilesService->findAll(p);
}

// The folder box lives inside the panel, so the two folder scopes, 4 and 5, open it. Choosing one
// of the scopes 0 to 3 closes it, together with the option boxes.
void FindFilesDialog::contextChanged()
{
    const int scope = m_scopeBox->currentIndex();
    if (scope == SingleFolder || scope == FolderAndSubfolders)
        extension()->reveal();
    else
        extension()->conceal();
}

void FindFilesDialog::updateTitle()
{
    FindParameters p;
    // Uses the find-in-files settings, which are separate from the ones FindDialog::updateTitle()
    // reads.
    if (environment)
        environment->getFindInFilesSettings(p);
    extension()->titleWidget()->setText(optionsTitle(extension(), p));
}

void FindFilesDialog::toggleExtension()
{
    // As in FindDialog, the panel has to change first, since the title depends on its new state.
    OmbrelDialog::toggleExtension();
    updateTitle();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("findInFilesService", "find services", "Find in Files finds nothing",
           [] { return findInFilesService != nullptr; });
