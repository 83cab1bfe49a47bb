#include "ide/mainwindow/OmbrelWindow.h"

#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "expr/FileMappings.h"
#include "expr/gui/LoadFileDisassembly.h"

#include <QInputDialog>
#include <QTabWidget>

OmbrelWindow *ombrelWindow = nullptr;

OmbrelWindow::OmbrelWindow(QWidget *parent)
    : QMainWindow(parent), m_documents(new QTabWidget(this)), m_fileTypes(this)
{
    m_documents->setDocumentMode(true);
    setCentralWidget(m_documents);
    registerLoadFileTypes(m_fileTypes);
    installServices();
    if (!ombrelWindow)
        ombrelWindow = this;
}

OmbrelWindow::~OmbrelWindow()
{
    if (ombrelWindow == this)
        ombrelWindow = nullptr;
}

CodeEdit *OmbrelWindow::findOpenFile(const Path &path, CodeEdit::Kind kind)
{
    for (const QPointer<QWidget> &w : std::as_const(m_windows)) {
        auto *edit = qobject_cast<CodeEdit *>(w.data());
        if (edit && edit->editorKind() == kind && edit->filePath() == path)
            return edit;
    }
    return nullptr;
}

void OmbrelWindow::focusWindow(QWidget *window)
{
    const int index = m_documents->indexOf(window);
    if (index >= 0)
        m_documents->setCurrentIndex(index);
    window->setFocus();
}

void OmbrelWindow::addWindow(QWidget *window)
{
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    m_documents->addTab(window, window->windowTitle());
    m_documents->setCurrentWidget(window);
    window->show();
}

QList<QWidget *> OmbrelWindow::documentWindows() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &w : m_windows)
        if (w)
            result.append(w.data());
    return result;
}

DravoOmbrelWindow::DravoOmbrelWindow(QWidget *parent) : OmbrelWindow(parent) {}

bool DravoOmbrelWindow::getLoadAddress(uint32_t &address)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Specify Load Address"),
                                               QStringLiteral("Enter program load address:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return false;
    // Base 0: the C literal rules (0x hexadecimal, leading 0 octal, else decimal).
    const uint value = text.trimmed().toUInt(&ok, 0);
    if (!ok)
        return false;
    address = value;
    return true;
}

ARMDravoOmbrelWindow::ARMDravoOmbrelWindow(QWidget *parent) : DravoOmbrelWindow(parent) {}

void ARMDravoOmbrelWindow::disassemble(uint32_t address, uint32_t length, const uint8_t *bytes,
                                       QStringList &lines, FileMappings *mappings)
{
    // Every architecture's encodings are accepted: the window does not know the core.
    ARMDisassembler disassembler(ARM::unknownArchitecture, ARM::unknownCoreType);
    char text[ARMInstructionSetDisassembler::kLineSize];
    for (uint32_t offset = 0; offset < length;) {
        const uint32_t here = address + offset;
        const uint32_t n = std::min<uint32_t>(4, length - offset);
        QString line = QStringLiteral("%1  ").arg(here, 8, 16, QLatin1Char('0')).toUpper();
        if (n == 4) {
            const uint32_t word = uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8
                                  | uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
            bool secondHalfwordNeeded = false;
            disassembler.disassemble(true, here, word, text, secondHalfwordNeeded);
            line += QStringLiteral("%1  ").arg(word, 8, 16, QLatin1Char('0')).toUpper() + QString::fromLatin1(text);
        } else {
            // A tail shorter than an instruction.
            for (uint32_t i = 0; i < n; ++i)
                line += QStringLiteral("%1 ").arg(bytes[offset + i], 2, 16, QLatin1Char('0')).toUpper();
            line = line.trimmed();
        }
        lines.append(line);
        if (mappings)
            mappings->add(int(lines.size()), here, n);
        offset += n;
    }
}
