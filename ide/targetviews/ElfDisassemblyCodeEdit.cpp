/*
 * Builds the listing and its line mappings together and lends the mappings to the base editor by
 * raw pointer. The unique_ptr here owns them, so the base's pointer is cleared before they are
 * replaced or the editor goes. The section disassembler is one function shared by every editor of
 * this kind.
 */
#include "ide/targetviews/ElfDisassemblyCodeEdit.h"

#include "expr/FileMappings.h"
#include "foundation/HException.h"
#include "foundation/Release.h"
#include "foundation/Seams.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

namespace {
ElfListing::SectionDisassembler g_disassembler;
} // namespace

void ElfDisassemblyCodeEdit::setSectionDisassembler(ElfListing::SectionDisassembler disassembler)
{
    g_disassembler = std::move(disassembler);
}

bool ElfDisassemblyCodeEdit::hasSectionDisassembler()
{
    return bool(g_disassembler);
}

ElfDisassemblyCodeEdit::ElfDisassemblyCodeEdit(QWidget *parent, const Path &path, unsigned flags)
    : DisassemblyCodeEdit2(parent, path, nullptr, flags)
{
}

ElfDisassemblyCodeEdit::~ElfDisassemblyCodeEdit()
{
    // The mappings member dies before the base class's destructor runs, which would otherwise
    // still hold a pointer to them.
    setLineMappings(nullptr);
}

void ElfDisassemblyCodeEdit::generate(bool reportErrors)
{
    setLineMappings(nullptr);
    m_listingMappings = std::make_unique<FileMappings>();
    try {
        QStringList lines;
        ElfListing::generate(filePath(), lines, *m_listingMappings, g_disassembler);
        // In place before the text, so a line looked up while the text is set finds the new
        // mappings.
        setLineMappings(m_listingMappings.get());
        setText(lines);
    } catch (const HException &e) {
        m_listingMappings.reset();
        if (reportErrors)
            OmbrelMessageBox::popup(OmbrelMessageBox::Warning, nullptr, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                    QStringLiteral("Error disassembling"), e.message(), 1);
        clear();
    }
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("ElfDisassemblyCodeEdit::setSectionDisassembler", "ELF views", "an ELF listing shows no instructions",
           [] { return ElfDisassemblyCodeEdit::hasSectionDisassembler(); });
