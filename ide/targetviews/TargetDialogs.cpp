#include "ide/targetviews/TargetDialogs.h"

#include "expr/loadfile/LoadFileFactory.h"
#include "foundation/Path.h"
#include "ide/targetviews/core/JTAGExploreRows.h"
#include "ide/targetviews/core/TargetCommandRules.h"
#include "ide/targetviews/core/TargetMemoryCommands.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "target/TargetInterface.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// ---- file dialogs ------------------------------------------------------------------------------

namespace TargetFileDialogs {

namespace {
Function &openFunction()
{
    static Function function;
    return function;
}
Function &saveFunction()
{
    static Function function;
    return function;
}
} // namespace

QString open(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    if (openFunction())
        return openFunction()(parent, caption, start, filter);
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString save(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    if (saveFunction())
        return saveFunction()(parent, caption, start, filter);
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

void setOpen(Function function)
{
    openFunction() = std::move(function);
}

void setSave(Function function)
{
    saveFunction() = std::move(function);
}

} // namespace TargetFileDialogs

namespace {

// The header: one title label and a stretch, in a horizontal layout (margin 8, spacing 6).
void headerLabel(OmbrelDialog *dialog, const QString &text)
{
    dialog->createHeaderLabel(text);
    if (auto *layout = qobject_cast<QBoxLayout *>(dialog->headerPart()->layout()))
        layout->addStretch(1);
}

QLabel *buddyLabel(const QString &text, QWidget *field, QWidget *parent, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

// ---- range -------------------------------------------------------------------------------------

RangeDialog::RangeDialog(QWidget *parent, const char *title) : OmbrelDialog(parent, "range-dialog", true)
{
    setWindowTitle(QString::fromLatin1(title));
    headerLabel(this, QString::fromLatin1(title) + QStringLiteral(" Target Memory"));
    auto *outer = new QVBoxLayout(mainPart());
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(6);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    outer->addLayout(grid);
    m_start = new OmbrelLineEdit(mainPart(), "start-address:flat");
    m_length = new OmbrelLineEdit(mainPart(), "start-address:flat");
    grid->addWidget(buddyLabel(QStringLiteral("Start Address:"), m_start, mainPart(), Qt::AlignRight), 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Number of bytes:"), m_length, mainPart(), Qt::AlignRight), 1, 0);
    grid->addWidget(m_length, 1, 1);
    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick, 0, 200);
    m_start->setFocus();
}

// ---- program -----------------------------------------------------------------------------------

QList<ProgramTargetDialog::FileType> ProgramTargetDialog::fileTypes()
{
    QList<FileType> types;
    for (const LoadFileTypeInfo &info : LoadFileFactory::instance()->types()) {
        FileType type{QString::fromLatin1(info.type), QString::fromLatin1(info.patterns),
                      QString::fromLatin1(info.description)};
        if (type.type == QLatin1String("elf"))
            type.patterns = targetWindowHost()->debugSymbolsFileExtensionFilter();
        types.append(type);
    }
    return types;
}

ProgramTargetDialog::ProgramTargetDialog(QWidget *parent, TargetInterface *target)
    : OmbrelDialog(parent, "program-target-dialog", true), m_target(target)
{
    setWindowTitle(QStringLiteral("Program"));
    headerLabel(this, QStringLiteral("Program Target Memory"));
    auto *outer = new QVBoxLayout(mainPart());
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    outer->addLayout(grid);
    QWidget *p = mainPart();

    m_memory = new OmbrelComboBox(false, p, "program-memory-region");
    if (target)
        m_memory->addItems(target->allMemoryInterfaces());
    m_file = new OmbrelLineEdit(p, "program-file-name");
    m_file->setWhatsThis(QStringLiteral("The filename to program, verify."));
    m_browse = new QPushButton(QStringLiteral("Browse"), p);
    m_type = new OmbrelComboBox(false, p, "program-file-type");
    for (const FileType &type : fileTypes())
        m_type->addItem(type.description);
    m_address = new OmbrelLineEdit(p, "program-address");
    m_address->setWhatsThis(
        QStringLiteral("The optional load address of the file or the start address of the memory range to erase/lock/unlock."));
    m_size = new OmbrelLineEdit(p, "program-size");
    m_size->setWhatsThis(QStringLiteral("The number of bytes of the memory range to erase/lock/unlock."));
    m_action = new OmbrelComboBox(false, p, "program-action");
    m_action->setMinimumContentsLength(28);

    grid->addWidget(buddyLabel(QStringLiteral("Memory Region"), m_memory, p), 0, 0);
    grid->addWidget(m_memory, 0, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Program File Name"), m_file, p), 1, 0);
    grid->addWidget(m_file, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("Program File Type"), m_type, p), 2, 0);
    grid->addWidget(m_type, 2, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Address"), m_address, p), 3, 0);
    grid->addWidget(m_address, 3, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Size"), m_size, p), 4, 0);
    grid->addWidget(m_size, 4, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Action"), m_action, p), 5, 0);
    grid->addWidget(m_action, 5, 1);
    grid->setColumnStretch(1, 1);
    m_file->setMinimumWidth(320);
    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick);

    connect(m_browse, &QPushButton::clicked, this, &ProgramTargetDialog::browse);
    connect(m_memory, &QComboBox::textActivated, this, &ProgramTargetDialog::memoryInterfaceActivated);
}

void ProgramTargetDialog::browse()
{
    QString filter;
    for (const FileType &type : fileTypes())
        filter += type.type + QStringLiteral(" (") + type.patterns + QStringLiteral(");;");
    filter += QStringLiteral("All Files (*)");
    const QString chosen = TargetFileDialogs::open(this, QString(), m_file->text(), filter);
    if (!chosen.isEmpty())
        m_file->setText(Path::toOsPath(chosen));
}

void ProgramTargetDialog::memoryInterfaceActivated(const QString &name)
{
    const QString kept = m_action->currentText();
    m_action->clear();
    TargetMemoryInterface *memory = nullptr;
    if (m_target) {
        m_target->selectMemoryInterface(name);
        memory = m_target->getSelectedMemoryInterface();
    }
    m_action->addItems(TargetCommands::programActions(TargetCommands::MemoryCapabilities::of(memory)));
    if (!kept.isEmpty()) {
        const int index = m_action->findText(kept);
        if (index >= 0)
            m_action->setCurrentIndex(index);
    }
}

// ---- upload ------------------------------------------------------------------------------------

UploadTargetDialog::UploadTargetDialog(QWidget *parent, TargetInterface *target)
    : OmbrelDialog(parent, "upload-target-dialog", true)
{
    setWindowTitle(QStringLiteral("Upload"));
    headerLabel(this, QStringLiteral("Upload Target Memory"));
    auto *outer = new QVBoxLayout(mainPart());
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    outer->addLayout(grid);
    QWidget *p = mainPart();

    m_memory = new OmbrelComboBox(false, p, "upload-memory-region");
    if (target)
        m_memory->addItems(target->allMemoryInterfaces());
    m_file = new OmbrelLineEdit(p, "upload-file-name");
    m_file->setWhatsThis(QStringLiteral("The filename to upload memory to."));
    m_file->setMinimumWidth(320);
    auto *browseButton = new QPushButton(QStringLiteral("Browse"), p);
    m_type = new OmbrelComboBox(false, p, "upload-file-type");
    m_type->addItems(TargetMemoryCommands::uploadTypes());
    m_address = new OmbrelLineEdit(p, "upload-address");
    m_address->setWhatsThis(QStringLiteral("The start address of memory to upload."));
    m_size = new OmbrelLineEdit(p, "upload-size");
    m_size->setWhatsThis(QStringLiteral("The number of bytes of memory to upload."));

    grid->addWidget(buddyLabel(QStringLiteral("Memory Region"), m_memory, p), 0, 0);
    grid->addWidget(m_memory, 0, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Upload File Name"), m_file, p), 1, 0);
    grid->addWidget(m_file, 1, 1);
    grid->addWidget(browseButton, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("Upload File Type"), m_type, p), 2, 0);
    grid->addWidget(m_type, 2, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Address"), m_address, p), 3, 0);
    grid->addWidget(m_address, 3, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Size"), m_size, p), 4, 0);
    grid->addWidget(m_size, 4, 1);
    grid->setColumnStretch(1, 1);
    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick);

    for (OmbrelLineEdit *edit : {m_file, m_address, m_size})
        connect(edit, &QLineEdit::textChanged, this, &UploadTargetDialog::textChanged);
    connect(browseButton, &QPushButton::clicked, this, &UploadTargetDialog::browse);
    textChanged(QString());
}

void UploadTargetDialog::browse()
{
    const QString chosen = TargetFileDialogs::save(this, QString(), QString(), QString());
    if (!chosen.isEmpty())
        m_file->setText(Path::toOsPath(chosen));
}

void UploadTargetDialog::textChanged(const QString &)
{
    const bool filled = !m_file->text().isEmpty() && !m_address->text().isEmpty() && !m_size->text().isEmpty();
    if (QPushButton *ok = pushButton(Ok))
        ok->setEnabled(filled);
}

// ---- JTAG explorer -----------------------------------------------------------------------------

ExploreTargetListViewItem::ExploreTargetListViewItem(OmbrelListView *view, QTreeWidgetItem *after, int n,
                                                     const TargetJTAGInterface::DeviceData &device, bool supported)
    : OmbrelListViewItem(view, after, JTAGExploreRows::cells(n, device)), m_device(device), m_supported(supported)
{
}

QColor ExploreTargetListViewItem::textColor(int column)
{
    const QColor text = OmbrelListViewItem::textColor(0);
    return m_supported || isSelected() ? text : OmbrelListViewItem::textColor(column == 0 ? 1 : column);
}

ExploreTargetDialog::ExploreTargetDialog(QWidget *parent, TargetJTAGInterface *jtag, bool hasProject)
    : OmbrelDialog(parent, "explore-target-dialog", true), m_hasProject(hasProject)
{
    setWindowTitle(QStringLiteral("Devices"));
    QList<TargetJTAGInterface::DeviceData> devices;
    jtag->selectDevice(0, 0, 0, 0);
    m_devices = jtag->probeJTAGDevices(devices, m_totalIRLength);

    auto *header = new QVBoxLayout(headerPart());
    header->setContentsMargins(8, 8, 8, 8);
    header->setSpacing(6);
    header->addWidget(new QLabel(QStringLiteral("Number Of Devices Found: %1").arg(m_devices), headerPart()));
    header->addWidget(new QLabel(QStringLiteral("Total Instruction Register Length: %1").arg(m_totalIRLength),
                                 headerPart()));

    auto *main = new QVBoxLayout(mainPart());
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(6);
    m_list = new OmbrelListView(mainPart(), "explore-device-list");
    m_list->setColumnCount(9);
    m_list->setHeaderLabels(JTAGExploreRows::columnTitles());
    m_list->setSorting(-1);
    m_list->setAllColumnsShowFocus(true);
    m_list->setRootIsDecorated(false);
    main->addWidget(m_list);
    QTreeWidgetItem *after = nullptr;
    for (int n = 0; n < devices.size(); ++n)
        after = new ExploreTargetListViewItem(m_list, after, n, devices[n], jtag->supportsDeviceType(devices[n].type));
    for (int c = 0; c < 9; ++c)
        m_list->resizeColumnToContents(c);
    m_list->setMinimumWidth(640);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ExploreTargetDialog::selectionChanged);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &ExploreTargetDialog::selectionChanged);
    createButtonBar(Ok | AcceptOnClick | NoAutoDefault, Cancel | Escape | RejectOnClick | NoAutoDefault);
    if (QPushButton *connectButton = pushButton(Ok)) {
        connectButton->setText(QStringLiteral("Connect"));
        connectButton->setDefault(false);
        connectButton->setAutoDefault(false);
        connectButton->setEnabled(false);
    }
}

QPushButton *ExploreTargetDialog::connectButton() const
{
    return const_cast<ExploreTargetDialog *>(this)->pushButton(Ok);
}

ExploreTargetListViewItem *ExploreTargetDialog::currentDevice() const
{
    return dynamic_cast<ExploreTargetListViewItem *>(m_list->currentItem());
}

void ExploreTargetDialog::selectionChanged()
{
    const ExploreTargetListViewItem *device = currentDevice();
    if (QPushButton *button = connectButton())
        button->setEnabled(device && device->supported() && m_hasProject);
}
