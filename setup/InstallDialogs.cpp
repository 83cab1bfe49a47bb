/*
 * Asks the user the setup program's questions in modal dialogs: a message box with a chosen set of
 * buttons, and a dialog for locating a file or folder that was not found. InstallDialogPrompter
 * passes its requests on to these or to Qt's own folder picker. The message box returns the value
 * of the clicked button. The locating dialog works partly through shared state: for a reference
 * under $(SrcDir) or $(DestDir) it changes that macro, so later expansions use the new folder.
 */
#include "setup/InstallDialogs.h"

#include "foundation/Path.h"
#include "setup/InstallImages.h"
#include "setup/InstallWizard.h"
#include "setup/core/InstallMacros.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pairs a button's flag with its label; the ampersand marks the keyboard shortcut. The table's
// order is the order of the buttons from left to right, whatever order the caller combined the
// flags in.
struct ButtonText {
    int value;
    const char *text;
};
constexpr ButtonText kButtons[] = {
    {InstallYes, "&Yes"},     {InstallYesToAll, "Yes to &All"}, {InstallOk, "&OK"},
    {InstallRetry, "&Retry"}, {InstallNo, "&No"},               {InstallNoToAll, "No to A&ll"},
    {InstallIgnore, "&Ignore"}, {InstallIgnoreAll, "I&gnore All"}, {InstallCancel, "&Cancel"},
};

// Needs the widget's final size, because move sets the top left corner. On a 1920 by 1080 screen
// at the origin the centre is 959, 539, so a box of 600 by 200 goes to 659, 439. Without a primary
// screen the position is left alone.
void centreOnScreen(QWidget *widget)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        widget->move(g.center().x() - widget->width() / 2, g.center().y() - widget->height() / 2);
    }
}

// Finds the wizard by its object name, so that name must stay the same here and where the wizard
// sets it. The result is null while no wizard exists, and dialogs then open without a parent.
QWidget *mainWindow()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        if (w->objectName() == QLatin1String("install-wizard"))
            return w->window();
    return nullptr;
}

} // namespace

// Lays out a row with icon and title, the message, and one button for each flag set in buttons.
// Title and text may contain macros, which are expanded here.
InstallCheckMessageBox::InstallCheckMessageBox(const QString &title, const QString &text, int buttons,
                                               int defaultButton, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("install-check-message-box"));
    setModal(true);
    setWindowTitle(InstallMacros::expand(QStringLiteral("$(Product) $(Version) Setup")));
    setMinimumWidth(600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    column->addLayout(titleRow);
    auto *icon = new QLabel(this);
    icon->setPixmap(getSetupIconPixmap());
    titleRow->addWidget(icon);
    titleRow->addSpacerItem(new QSpacerItem(10, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *titleLabel = new QLabel(InstallMacros::expand(title), this);
    titleLabel->setObjectName(QStringLiteral("title"));
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::Bold);
    titleLabel->setFont(bold);
    titleRow->addWidget(titleLabel);
    titleRow->addSpacerItem(new QSpacerItem(10, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // An empty space as wide as the icon balances it on the other side, so the title sits in the
    // middle of the row.
    titleRow->addSpacing(getSetupIconPixmap().width());
    column->addSpacing(10);
    auto *message = new QLabel(InstallMacros::expand(text), this);
    message->setObjectName(QStringLiteral("text"));
    // The message is always read as HTML, without Qt guessing from its content, so line breaks
    // have to come as markup.
    message->setTextFormat(Qt::RichText);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    column->addSpacerItem(new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Expanding));
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    row->addStretch(1);
    for (const ButtonText &b : kButtons) {
        // The flags act as a bit mask: InstallYes | InstallNo shows just these two buttons.
        if (!(buttons & b.value))
            continue;
        auto *button = new InstallPushButton(QString::fromLatin1(b.text), this);
        // Buttons in a dialog become the default when they get the focus. Turning that off keeps
        // Enter tied to the one button chosen below.
        button->setAutoDefault(false);
        row->addWidget(button);
        const int value = b.value;
        // The value is captured by copy because the click comes long after this loop has ended.
        connect(button, &QPushButton::clicked, this, [this, value] { buttonClicked(value); });
        // If defaultButton is not among the buttons shown, this never matches and no button is
        // made the default.
        if (value == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
    }
    row->addStretch(1);
    // The size has to be settled before centring, which computes the position from width and
    // height.
    adjustSize();
    centreOnScreen(this);
    QApplication::beep();
}

void InstallCheckMessageBox::buttonClicked(int value)
{
    // Closes the box with the button's value as the dialog result, so a click on No makes exec
    // return InstallNo.
    done(value);
}

int InstallCheckMessageBox::exec(const QString &title, const QString &text, int buttons, int defaultButton)
{
    // The wizard, as parent, could delete the box while its event loop runs. The QPointer then
    // turns null, and the delete below does nothing instead of freeing it twice.
    QPointer<InstallCheckMessageBox> box = new InstallCheckMessageBox(title, text, buttons, defaultButton, mainWindow());
    // The qualified name is needed because the static exec overloads of this class hide the one
    // from QDialog.
    const int result = box->QDialog::exec();
    delete box;
    return result;
}

// Shorthand for questions asked in a series: Yes and No, each also for all the remaining items,
// and Cancel.
int InstallCheckMessageBox::exec(const QString &title, const QString &text, int defaultButton)
{
    return exec(title, text, InstallYes | InstallYesToAll | InstallNo | InstallNoToAll | InstallCancel, defaultButton);
}

// The macro found in the reference decides what the user is asked for: the source folder, the
// destination folder or the single file. m_file starts out as the reference with its macros
// unexpanded.
InstallFindFileDialog::InstallFindFileDialog(QWidget *parent, const QString &file)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_file(file)
{
    setObjectName(QStringLiteral("install-get-source-directory-dialog"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    auto *icon = new QLabel(this);
    icon->setPixmap(getSetupIconPixmap());
    column->addWidget(icon);
    const QString path = Path::toOsPath(InstallMacros::expand(file));
    column->addWidget(new QLabel((QFileInfo(path).isDir() ? QStringLiteral("<p>Cannot find the directory named:<p>")
                                                           : QStringLiteral("<p>Cannot find the file named:<p>")) +
                                     path,
                                 this));
    column->addSpacing(10);
    m_edit = new QLineEdit(this);
    QString prompt, start, caption;
    // The source folder is tested first, so a reference that contains both macros asks for that
    // one.
    if (file.contains(QLatin1String("$(SrcDir)"))) {
        m_kind = 1;
        prompt = QStringLiteral("Please locate the '$(Product) $(Version)' installation folder\nand then click OK to "
                                "continue. Click Cancel to terminate installation.");
        start = InstallMacros::expand(QStringLiteral("$(SrcDir)"));
        caption = QStringLiteral("Locate Installation Folder");
    } else if (file.contains(QLatin1String("$(DestDir)"))) {
        m_kind = 2;
        prompt = QStringLiteral("Please locate the '$(Product) $(Version)' folder\nand then click OK to continue. Click "
                                "Cancel to terminate installation.");
        start = InstallMacros::expand(QStringLiteral("$(DestDir)"));
        caption = InstallMacros::expand(QStringLiteral("Locate $(Product) Folder"));
    } else {
        prompt = QStringLiteral("<p>Please locate the ") + QFileInfo(path).fileName() +
                 QStringLiteral(" file and then click OK to continue. Click Cancel to terminate installation.");
        // For a single file the edit field starts with the full expanded path, while the prompt
        // shows only the file name.
        start = path;
        caption = QStringLiteral("Locate File");
    }
    column->addWidget(new QLabel(InstallMacros::expand(prompt), this));
    setWindowTitle(caption);
    column->addSpacing(10);
    auto *editRow = new QHBoxLayout;
    editRow->setSpacing(4);
    editRow->addWidget(m_edit);
    auto *browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    editRow->addWidget(browse);
    column->addLayout(editRow);
    column->addSpacing(10);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch(1);
    auto *ok = new InstallPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto *cancel = new InstallPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    // Filled before textChanged is connected, so the initial text is not written back: the macros
    // and m_file stay as they are until the user changes something.
    m_edit->setText(start);
    connect(m_edit, &QLineEdit::textChanged, this, &InstallFindFileDialog::textChanged);
    connect(browse, &QToolButton::clicked, this, &InstallFindFileDialog::onBrowse);
    connect(ok, &QPushButton::clicked, this, &InstallFindFileDialog::onOk);
    connect(cancel, &QPushButton::clicked, this, &InstallFindFileDialog::onCancel);
    QApplication::beep();
}

// Stores every edit at once, without waiting for OK. For a folder the macro takes the new text and
// m_file keeps its reference: with $(SrcDir)/a.txt, typing /mnt makes the reference expand to
// /mnt/a.txt. For a single file the text replaces m_file itself.
void InstallFindFileDialog::textChanged(const QString &text)
{
    if (m_kind == 1)
        InstallMacros::set(QStringLiteral("SrcDir"), text);
    else if (m_kind == 2)
        InstallMacros::set(QStringLiteral("DestDir"), text);
    else
        m_file = text;
}

void InstallFindFileDialog::onBrowse()
{
    QString answer;
    if (m_kind == 1)
        answer = QFileDialog::getExistingDirectory(this, QStringLiteral("Please locate installation folder."), m_edit->text());
    else if (m_kind == 2)
        answer = QFileDialog::getExistingDirectory(this, InstallMacros::expand(QStringLiteral("Please locate $(Product) folder.")),
                                                   m_edit->text());
    else
        answer = QFileDialog::getOpenFileName(this, InstallMacros::expand(QStringLiteral("Please locate $(Product) folder.")),
                                              m_edit->text());
    // The picker returns an empty string when it is cancelled; the present text and macros are
    // then kept.
    if (answer.isEmpty())
        return;
    if (m_kind == 1)
        InstallMacros::set(QStringLiteral("SrcDir"), answer);
    else if (m_kind == 2)
        InstallMacros::set(QStringLiteral("DestDir"), answer);
    // For a single file this is the step that stores the choice, because changing the text
    // triggers textChanged, which sets m_file.
    m_edit->setText(answer);
}

// Returns the flag of the clicked button, for the caller to compare with the ones it passed in.
int InstallDialogPrompter::ask(const QString &caption, const QString &text, int buttons, int defaultButton)
{
    return InstallCheckMessageBox::exec(caption, text, buttons, defaultButton);
}

QString InstallDialogPrompter::locateFile(const QString &reference)
{
    InstallFindFileDialog dialog(nullptr, reference);
    // 1 is QDialog's accepted result. Any other result gives a null string, which tells the caller
    // that no file was located.
    if (dialog.exec() != 1)
        return QString();
    return dialog.file();
}

QString InstallDialogPrompter::chooseDirectory(const QString &start, const QString &caption)
{
    // Returns an empty string if the user cancels the picker.
    return QFileDialog::getExistingDirectory(mainWindow(), caption, start);
}
