// The targets window's dialogs: the address range of an erase, lock or unlock; the program
// dialog (memory region, file, file type, address, size, action); the upload dialog; and the
// JTAG chain explorer with its device rows.
#pragma once

#include "target/TargetJTAGInterface.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QList>

#include <functional>

class OmbrelComboBox;
class OmbrelLineEdit;
class OmbrelListView;
class QLabel;
class QPushButton;
class TargetInterface;

// The file dialogs of the targets window and its dialogs, replaceable (tests, automated runs).
namespace TargetFileDialogs {
using Function = std::function<QString(QWidget *parent, const QString &caption, const QString &start,
                                       const QString &filter)>;
// Qt's file-open and file-save dialogs unless replaced; an empty text when none was chosen.
QString open(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
QString save(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
// An empty function puts Qt's dialog back.
void setOpen(Function function);
void setSave(Function function);
} // namespace TargetFileDialogs

class RangeDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // title: "Erase", "Lock" or "UnLock"; the header reads title + " Target Memory".
    RangeDialog(QWidget *parent, const char *title);

    OmbrelLineEdit *startAddressField() const { return m_start; }
    OmbrelLineEdit *lengthField() const { return m_length; }

private:
    OmbrelLineEdit *m_start;
    OmbrelLineEdit *m_length;
};

class ProgramTargetDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // The target is not owned; its memory interfaces fill the region box.
    ProgramTargetDialog(QWidget *parent, TargetInterface *target);

    OmbrelComboBox *memoryRegion() const { return m_memory; }
    OmbrelLineEdit *fileName() const { return m_file; }
    OmbrelComboBox *fileType() const { return m_type; }
    OmbrelLineEdit *address() const { return m_address; }
    OmbrelLineEdit *size() const { return m_size; }
    OmbrelComboBox *action() const { return m_action; }
    QPushButton *browseButton() const { return m_browse; }

    // The load-file types as the type box lists them: type name, patterns, description.
    struct FileType
    {
        QString type, patterns, description;
    };
    static QList<FileType> fileTypes();

public slots:
    void browse();
    // Selects the memory interface on the target and offers the actions it supports, keeping
    // the current action when it is among them.
    void memoryInterfaceActivated(const QString &name);

private:
    OmbrelComboBox *m_memory;
    OmbrelLineEdit *m_file;
    OmbrelComboBox *m_type;
    OmbrelLineEdit *m_address;
    OmbrelLineEdit *m_size;
    OmbrelComboBox *m_action;
    QPushButton *m_browse;
    TargetInterface *m_target;
};

class UploadTargetDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    UploadTargetDialog(QWidget *parent, TargetInterface *target);

    OmbrelComboBox *memoryRegion() const { return m_memory; }
    OmbrelLineEdit *fileName() const { return m_file; }
    OmbrelComboBox *fileType() const { return m_type; }
    OmbrelLineEdit *address() const { return m_address; }
    OmbrelLineEdit *size() const { return m_size; }

public slots:
    void browse();
    // OK is enabled exactly while the file name, address and size are all filled in.
    void textChanged(const QString &text);

private:
    OmbrelComboBox *m_memory;
    OmbrelLineEdit *m_file;
    OmbrelComboBox *m_type;
    OmbrelLineEdit *m_address;
    OmbrelLineEdit *m_size;
};

// A device row: a copy of the device record and whether the explored target supports its type.
class ExploreTargetListViewItem : public OmbrelListViewItem
{
public:
    ExploreTargetListViewItem(OmbrelListView *view, QTreeWidgetItem *after, int n,
                              const TargetJTAGInterface::DeviceData &device, bool supported);

    const TargetJTAGInterface::DeviceData &device() const { return m_device; }
    bool supported() const { return m_supported; }
    // Every cell of a device the target can debug in the text colour; the others in grey.
    QColor textColor(int column) override;

private:
    TargetJTAGInterface::DeviceData m_device;
    bool m_supported;
};

class ExploreTargetDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // Probes the chain at once (selectDevice 0, 0, 0, 0 first); probe errors are HException.
    // hasProject: whether there is an active project to record the chosen device in.
    ExploreTargetDialog(QWidget *parent, TargetJTAGInterface *jtag, bool hasProject);

    OmbrelListView *deviceList() const { return m_list; }
    unsigned totalIRLength() const { return m_totalIRLength; }
    unsigned deviceCount() const { return m_devices; }
    QPushButton *connectButton() const;
    // The current device row, or null.
    ExploreTargetListViewItem *currentDevice() const;

public slots:
    void selectionChanged();

private:
    OmbrelListView *m_list;
    unsigned m_totalIRLength = 0;
    unsigned m_devices = 0;
    bool m_hasProject;
};
