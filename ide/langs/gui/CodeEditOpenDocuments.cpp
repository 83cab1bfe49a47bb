#include "ide/langs/gui/CodeEditOpenDocuments.h"

#include "ide/editor/CodeEdit.h"
#include "ide/langs/CodeEditLineIterator.h"

#include <QPointer>

namespace {

// The buffer of an open editor; an editor closed while a tool reads it gives no more lines.
class EditorLines : public CodeEditLineSource
{
public:
    explicit EditorLines(CodeEdit *edit) : m_edit(edit) {}
    int lineCount() const override { return m_edit ? m_edit->buffer().count() : 0; }
    QString line(int index) const override { return m_edit ? m_edit->buffer().text(index) : QString(); }

private:
    QPointer<CodeEdit> m_edit;
};

} // namespace

void installOpenDocumentLines(CodeEditFinder finder)
{
    if (!finder) {
        CodeEditLineIterator::setOpenDocumentLookup({});
        return;
    }
    CodeEditLineIterator::setOpenDocumentLookup([finder = std::move(finder)](const Path &path) -> std::unique_ptr<CodeEditLineSource> {
        if (CodeEdit *edit = finder(path))
            return std::make_unique<EditorLines>(edit);
        return nullptr;
    });
}
