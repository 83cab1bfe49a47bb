#include "ide/dialogs/NewFileDialog.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/SaveDevice.h"
#include "foundation/images/ImageGetters.h"
#include "ide/dialogs/TreeDialogListView.h"
#include "ide/dialogs/WizardFileNameValidator.h"
#include "ide/dialogs/WizardServices.h"
#include "ide/dialogs/core/ProjectSetupOracle.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/navigation/VirtualStore.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QButtonGroup>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// The longest name a file may have on the systems the IDE runs on (NAME_MAX), in bytes.
constexpr int maxFileNameBytes = 255;

} // namespace

// ---- templates ---------------------------------------------------------------------------

NewFileTemplate::NewFileTemplate(QObject *parent, const QString &group, const QString &shortDescription,
                                 const QString &longDescription, const QString &extension, const QPixmap &pixmap)
    : QObject(parent)
    , m_group(group)
    , m_shortDescription(shortDescription)
    , m_longDescription(longDescription)
    , m_extension(extension)
    , m_pixmap(pixmap)
{
}

bool NewFileTemplate::write(const QString &path, const QByteArray &bytes)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        m_error = QStringLiteral("'%1': cannot create the directory").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    QTx::SaveDevice out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        m_error = out.errorString();
        return false;
    }
    return true;
}

ProjectElement *NewFileTemplate::createFile(ProjectItem *item, const QString &path, const QMap<QString, QString> &)
{
    m_error.clear();
    if (!item) {
        // A file that could not be written is not opened as if it had been made.
        if (write(path, QByteArray()))
            wizardServices()->openFile(path);
        return nullptr;
    }
    // A folder that cannot be made fails before the project gets a row for the file.
    if (const QString dir = QFileInfo(path).absolutePath(); !QDir().mkpath(dir)) {
        m_error = QStringLiteral("'%1': cannot create the directory").arg(QDir::toNativeSeparators(dir));
        return nullptr;
    }
    // The modified marks of the elements the new row may join (the row's own element or one of
    // its folders): a row taken back leaves them as they were.
    std::vector<std::pair<ProjectElement *, bool>> marks;
    if (ProjectElement *holder = item->element()) {
        marks.emplace_back(holder, holder->modified());
        for (ProjectElement *folder : holder->folderChildren())
            marks.emplace_back(folder, folder->modified());
    }
    ProjectElement *element = wizardServices()->addFile(item, path);
    if (!element) {
        m_error = QStringLiteral("'%1' was not added to the project: nothing was created.")
                      .arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    QString text = ProjectSetupOracle::fileTemplateText(reference());
    if (buildSystem)
        text = buildSystem->replaceMacros(element, text, wizardServices()->buildConfiguration());
    element->checkDoFileStuff();
    QString file = element->path().osPathQString();
    if (file.isEmpty())
        file = path;
    // A file that could not be written (the old one, if any, is left as it was) is not opened
    // as if it had been made, and its row is taken back out: the project is as it was before
    // the command, and `error` names the file and the reason.
    if (!write(file, text.toUtf8())) {
        wizardServices()->withdrawFile(element);
        for (const auto &[holder, modified] : marks)
            holder->setModified(modified);
        return nullptr;
    }
    wizardServices()->openFile(file);
    return element;
}

// ---- icon view -----------------------------------------------------------------------------

OmbrelIconView::OmbrelIconView(QWidget *parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setGridSize(QSize(75, 64));
    setIconSize(QSize(32, 32));
    setWordWrap(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

// The view's own paint events (not the viewport's) paint only its frame.
bool OmbrelIconView::event(QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return QListWidget::event(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(0, 0, width() - 1, height() - 1);
    return true;
}

// ---- the dialog ----------------------------------------------------------------------------

namespace {

// The explorer row a new file goes under: a project or a folder. A file's row (or any row
// below a folder) stands for the folder or project that holds it.
ProjectItem *containerOf(ProjectItem *item)
{
    // A tree of the explorer nests a few levels; the bound only guards against a broken one.
    for (int depth = 0; item && depth < 1000; ++depth) {
        if (item->isProject() || item->isFolder() || item->isSolution())
            return item;
        item = ProjectItem::fromItem(item->parent());
    }
    return nullptr;
}

} // namespace

NewFileDialog::NewFileDialog(QWidget *parent, ProjectItem *item)
    : OmbrelDialog(parent, "NewFileDialog", true, "New File Dialog", QSize(600, 400),
                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_item(containerOf(item))
{
    item = m_item;
    setWindowTitle(QStringLiteral("New File"));
    QWidget *main = mainPart();
    auto *box = new QVBoxLayout(main);
    box->setContentsMargins(20, 20, 20, 20);
    auto *grid = new QGridLayout;
    grid->setSpacing(5);
    auto *categoriesLabel = new QLabel(QStringLiteral("&Categories:"), main);
    auto *templatesLabel = new QLabel(QStringLiteral("&Templates:"), main);
    m_tree = new TreeDialogListView(main, "new-file-categories");
    m_tree->setMinimumSize(150, 150);
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->header()->setStretchLastSection(true);
    m_tree->setOnlyFolders(true);
    m_tree->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_tree->setLineWidth(1);
    m_icons = new OmbrelIconView(main);
    m_icons->setMinimumSize(150, 150);
    categoriesLabel->setBuddy(m_tree);
    templatesLabel->setBuddy(m_icons);
    grid->addWidget(categoriesLabel, 0, 0);
    grid->addWidget(m_tree, 1, 0);
    grid->addWidget(templatesLabel, 0, 1);
    grid->addWidget(m_icons, 1, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(0, 1);
    box->addLayout(grid, 100);
    box->addSpacing(5);
    m_description = new QLabel(main);
    m_description->setIndent(5);
    box->addWidget(m_description);
    box->addSpacing(15);

    auto *choice = new QGroupBox(main);
    choice->setFlat(true);
    auto *choiceBox = new QHBoxLayout(choice);
    choiceBox->setContentsMargins(5, 5, 5, 5);
    choiceBox->addSpacing(4);
    m_standalone = new QRadioButton(QStringLiteral("C&reate a new file not linked to a project"), choice);
    m_addToProject = new QRadioButton(QStringLiteral("&Add a new file to the current project"), choice);
    choiceBox->addWidget(m_standalone);
    choiceBox->addWidget(m_addToProject);
    choiceBox->addStretch(1);
    (item ? m_addToProject : m_standalone)->setChecked(true);
    box->addWidget(choice);
    box->addSpacing(15);

    auto *fields = new QGridLayout;
    fields->setSpacing(4);
    auto *nameLabel = new QLabel(QStringLiteral("&Name:  "), main);
    m_name = new OmbrelLineEdit(main, "new-file-name-edit:flat");
    m_name->setDescription(QStringLiteral("Enter File Name"));
    m_name->setShowDescriptionWithFocus(true);
    m_name->setValidator(new WizardFileNameValidator(m_name));
    m_name->setMaxLength(maxFileNameBytes);
    nameLabel->setBuddy(m_name);
    auto *locationLabel = new QLabel(QStringLiteral("&Location:  "), main);
    m_location = new FileSelectorComboBox(FileSelectorComboBox::SelectDirectory, main, "new-project-location:flat");
    m_location->lineEdit()->setDescription(QStringLiteral("Enter File Location"));
    locationLabel->setBuddy(m_location->lineEdit());
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1, 1, 2);
    fields->addWidget(locationLabel, 1, 0);
    fields->addWidget(m_location, 1, 1, 1, 2);
    fields->setColumnStretch(1, 1);
    box->addLayout(fields);
    m_problem = new QLabel(main);
    m_problem->setObjectName(QStringLiteral("new-file-problem"));
    m_problem->setIndent(5);
    m_problem->setWordWrap(true);
    {
        QPalette warning = m_problem->palette();
        warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
        m_problem->setPalette(warning);
    }
    box->addWidget(m_problem);
    box->addSpacing(6);

    m_project = (item && projectSystem && item->element()) ? projectSystem->projectContaining(item->element()) : nullptr;
    if (!m_project) {
        m_standalone->setEnabled(false);
        m_addToProject->setEnabled(false);
        m_standalone->setChecked(true);
    }
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { onGroupChanged(m_tree->currentItem()); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) { onGroupChanged(current); });
    connect(m_icons, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) { onItemChanged(current); });
    m_tree->setRootIsDecorated(false);
    if (m_tree->topLevelItemCount())
        m_tree->setCurrentItem(m_tree->topLevelItem(0));

    // OK goes through accept() alone: it checks the name and the file on disk, creates the file
    // and only then closes (a button that ended the dialog with its code would close it having
    // created nothing).
    createButtonBar(OmbrelDialog::Ok | OmbrelDialog::Default | OmbrelDialog::NoResultOnClick | OmbrelDialog::AcceptOnClick,
                    OmbrelDialog::Cancel | OmbrelDialog::Escape | OmbrelDialog::RejectOnClick);
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        m_refused = false;
        textChanged();
    });
    // The validator drops a key that cannot be part of a file name: say why nothing appeared.
    // The field tells while it still holds the refused text, before it puts the old one back:
    // the dialog looks once it has.
    connect(m_name, &QLineEdit::inputRejected, this, [this] {
        m_refused = true;
        QMetaObject::invokeMethod(this, &NewFileDialog::textChanged, Qt::QueuedConnection);
    });
    connect(m_location->lineEdit(), &QLineEdit::textChanged, this, &NewFileDialog::textChanged);
    m_location->setCurrentText(m_project && projectSystem ? projectSystem->defaultFileLocation(m_project)
                                                          : Where::solutionDirectorySetting());
    textChanged();
    m_name->setFocus();
}

int NewFileDialog::run(QWidget *parent, ProjectItem *item)
{
    NewFileDialog dialog(parent, item);
    dialog.addStandardTemplates();
    dialog.setCurrentGroup(QStringLiteral("C C++"));
    return dialog.exec();
}

void NewFileDialog::addStandardTemplates()
{
    const QString c = QStringLiteral("C C++");
    add(new NewFileTemplate(this, c, QStringLiteral("C File"), QStringLiteral("Creates a C source file."),
                            QStringLiteral("c"), *getFileTypeBigCIconPixmap()));
    add(new NewFileTemplate(this, c, QStringLiteral("C++ File"), QStringLiteral("Creates a C++ source file."),
                            QStringLiteral("cpp"), *getFileTypeBigCppIconPixmap()));
    add(new NewFileTemplate(this, c, QStringLiteral("Header File"), QStringLiteral("Creates a C or C++ header file."),
                            QStringLiteral("h"), *getFileTypeBigHIconPixmap()));
    add(new NewFileTemplate(this, QStringLiteral("Assembler"), QStringLiteral("Assembly File"),
                            QStringLiteral("Creates an assembly source file."), QStringLiteral("s"),
                            *getFileTypeBigAsmIconPixmap()));
}

QPushButton *NewFileDialog::okButton()
{
    return pushButton(OmbrelDialog::Ok);
}

void NewFileDialog::add(NewFileTemplate *t)
{
    if (!t)
        return;
    m_tree->addPage(t->group());
    m_templates.append(t);
    if (!m_tree->currentItem() && m_tree->topLevelItemCount())
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    else
        onGroupChanged(m_tree->currentItem());
}

void NewFileDialog::setCurrentGroup(const QString &group)
{
    m_tree->setCurrentPage(group);
}

void NewFileDialog::onGroupChanged(QTreeWidgetItem *item)
{
    m_itemMap.clear();
    m_icons->clear();
    const QString path = item ? m_tree->path(item) : QString();
    for (NewFileTemplate *t : std::as_const(m_templates)) {
        if (!item || t->group() != path)
            continue;
        QString text = t->shortDescription();
        if (!t->extension().isEmpty())
            text += QStringLiteral(" (.") + t->extension() + QLatin1Char(')');
        auto *icon = new QListWidgetItem(QIcon(t->pixmap()), text, m_icons);
        m_itemMap.insert(icon, t);
    }
    if (m_icons->count())
        m_icons->setCurrentRow(0);
    else
        onItemChanged(nullptr);
}

NewFileTemplate *NewFileDialog::currentTemplate() const
{
    return m_itemMap.value(m_icons->currentItem());
}

bool NewFileDialog::okAllowed() const
{
    QString text = m_name->text();
    int cursor = 0;
    const bool valid = m_name->validator() && m_name->validator()->validate(text, cursor) == QValidator::Acceptable;
    // Without a current template there is nothing to create the file from.
    return valid && currentTemplate() != nullptr;
}

void NewFileDialog::onItemChanged(QListWidgetItem *item)
{
    if (NewFileTemplate *t = m_itemMap.value(item))
        m_description->setText(t->longDescription());
    textChanged();
}

QString NewFileDialog::problem() const
{
    const QString name = m_name->text().trimmed();
    if (name == u"." || name == u"..")
        return QStringLiteral("\"%1\" names a folder, not a file.").arg(name);
    const QString location = m_location->currentText().trimmed();
    if (!name.isEmpty() && location.isEmpty())
        return QStringLiteral("Enter the folder the file goes into as its location.");
    if (!location.isEmpty() && QDir::isRelativePath(location))
        return QStringLiteral("The location \"%1\" is not a full path.").arg(location);
    const QFileInfo folder(location);
    if (!location.isEmpty() && folder.exists() && !folder.isDir())
        return QStringLiteral("The location \"%1\" is a file, not a folder.").arg(QDir::toNativeSeparators(location));
    const QString path = targetPath();
    if (!path.isEmpty() && !name.isEmpty()) {
        const QFileInfo target(path);
        if (target.fileName().toUtf8().size() > maxFileNameBytes)
            return QStringLiteral("The file name \"%1\" is longer than %2 bytes.").arg(target.fileName()).arg(maxFileNameBytes);
        if (target.isDir())
            return QStringLiteral("\"%1\" is a folder.").arg(QDir::toNativeSeparators(path));
    }
    return QString();
}

void NewFileDialog::textChanged()
{
    const QString wrong = problem();
    // A refused key is only told: the name as it stands may be good.
    m_problem->setText(!wrong.isEmpty() || !m_refused
                           ? wrong
                           : QStringLiteral("A file name holds letters, digits, blanks, \"_\", \"-\" and \".\" only."));
    if (QPushButton *ok = okButton())
        ok->setEnabled(okAllowed() && wrong.isEmpty());
}

QString NewFileDialog::targetPath() const
{
    NewFileTemplate *t = currentTemplate();
    if (!t)
        return QString();
    QString name = m_name->text().trimmed();
    if (!t->extension().isEmpty() && !name.endsWith(QLatin1Char('.') + t->extension()))
        name += QLatin1Char('.') + t->extension();
    return m_location->currentText() + QLatin1Char('/') + name;
}

void NewFileDialog::accept()
{
    NewFileTemplate *t = currentTemplate();
    if (!t || !okAllowed() || !problem().isEmpty())
        return;
    const QString path = targetPath();
    // An existing file is never emptied without asking; No keeps the dialog open.
    if (QFileInfo::exists(path) && !wizardServices()->confirmReplace(this, path))
        return;
    OmbrelDialog::accept();
    const bool toProject = m_addToProject->isChecked() && m_addToProject->isEnabled();
    m_createdPath = path;
    m_created = t->createFile(toProject ? m_item : nullptr, path, {});
    if (!t->error().isEmpty())
        wizardServices()->reportError(parentWidget(), windowTitle(), t->error());
}
