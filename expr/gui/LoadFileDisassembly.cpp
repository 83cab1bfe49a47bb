#include "expr/gui/LoadFileDisassembly.h"

#include "expr/FileMappings.h"
#include "expr/gui/LoadFileViewHost.h"
#include "expr/loadfile/LoadFile.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "foundation/HException.h"
#include "foundation/Release.h"
#include "foundation/Seams.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <vector>

namespace {

// The option of DisassemblyCodeEdit2 that load-file views use.
constexpr unsigned loadFileViewFlags = 0x10000;

// Gives a load file back to the factory that made it, on every path out.
struct LoadFileHolder {
    LoadFileFactory *factory;
    LoadFileInterface *file;
    ~LoadFileHolder() { factory->destroy(file); }
};

} // namespace

LoadFileViewHost *loadFileViewHost = nullptr;

LoadFileFileType::LoadFileFileType(const QString &description, const char *loadFileType)
    : FileType(description, true, FileType::Disassemble), m_loadFileType(loadFileType)
{
}

LoadFileFileType::LoadFileFileType(const QString &description, bool binary, int operations, int defaultOperation,
                                   bool history, FileTypeHandler *handler, const char *loadFileType)
    : FileType(description, binary, operations, defaultOperation, history, handler), m_loadFileType(loadFileType)
{
}

bool LoadFileFileType::disassemble(const Path &path, ProjectElement *)
{
    LoadFileViewHost *host = loadFileViewHost;
    if (!host || !host->window())
        return true;
    if (CodeEdit *open = host->findOpenFile(path, CodeEdit::DisassemblyKind)) {
        host->focusWindow(open);
        return true;
    }
    auto *view = new LoadFileDisassemblyCodeEdit(host->window(), path, nullptr, loadFileViewFlags);
    view->setLoadFileType(m_loadFileType);
    view->generate(true);
    view->setWindowTitle(path.fileName());
    host->addWindow(view);
    return true;
}

void registerLoadFileTypes(FileTypes &fileTypes, FileTypeHandler *handler)
{
    struct Row {
        const char *extension;
        const char *description;
        bool binary;
        const char *type;
    };
    static const Row rows[] = {
        {"bin", "Binary load file", true, "bin"},
        {"rom", "Binary load file", true, "bin"},
        {"hex", "Intel Hex load file", false, "ihex"},
        {"lst", "Hex load file", false, "hex"},
        {"txt", "TI Hex load file", false, "tihex"},
        {"s19", "Motorola S-Record load file", false, "srec"},
        {"srec", "Motorola S-Record load file", false, "srec"},
    };
    const int operations = handler ? FileType::Disassemble | FileType::Edit | FileType::Load : FileType::Disassemble;
    const int defaultOperation = handler ? FileType::Edit : 0;
    for (const Row &r : rows)
        fileTypes.add(QString::fromLatin1(r.extension),
                      new LoadFileFileType(QString::fromLatin1(r.description), r.binary, operations, defaultOperation,
                                           false, handler, r.type));
}

LoadFileDisassemblyCodeEdit::LoadFileDisassemblyCodeEdit(QWidget *parent, const Path &path,
                                                         FileMappings *mappings, unsigned flags)
    : DisassemblyCodeEdit2(parent, path, mappings, flags)
{
}

LoadFileDisassemblyCodeEdit::~LoadFileDisassemblyCodeEdit() = default;

void LoadFileDisassemblyCodeEdit::generate(bool reportErrors)
{
    try {
        LoadFileFactory *factory = LoadFileFactory::instance();
        LoadFileHolder holder{factory, factory->create(filePath().osPathQString(), m_loadFileType)};
        if (!holder.file)
            throw HException(QStringLiteral("unknown load file type"));
        const LoadFileSections &sections = holder.file->loadFileSections();

        // The view must not point at the old mappings while the new ones are filled.
        setLineMappings(nullptr);
        m_mappings = std::make_unique<FileMappings>();
        QStringList lines;
        const bool thumb = loadFileViewHost && loadFileViewHost->thumbCode(sections);
        for (const LoadFileSectionInterface *section : sections.sections()) {
            if (loadFileViewHost)
                loadFileViewHost->disassemble(section->address(), section->length(), section->data(false), thumb,
                                              lines, m_mappings.get());
        }
        m_mappings->create();
        setLineMappings(m_mappings.get());
        setText(lines);
    } catch (const HException &e) {
        if (reportErrors)
            OmbrelMessageBox::popup(OmbrelMessageBox::Critical, nullptr, QString::fromUtf8(Get_OMBREL_BRANDING()),
                                    QStringLiteral("Disassembly failure"),
                                    QStringLiteral("Disassembler returned status: ") + e.message(), 1);
        setLineMappings(nullptr);
        m_mappings.reset();
        clear();
    }
}

void LoadFileDisassemblyCodeEdit::updateAfterBuild()
{
    generate(false);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("loadFileViewHost", "main window hosts", "load files do not open as disassembly",
           [] { return loadFileViewHost != nullptr; });
