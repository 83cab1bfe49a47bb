// Document windows and the main window's answers for the window selector's tests.
#pragma once

#include "ui/docking/docking/WindowSelector.h"
#include "ui/docking/tests/DockingFixture.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace dravo::test {

// Stands in for the main window: the tests fill the order by hand, and focus requests are only
// recorded, so focusing a window does not reorder the list.
class FakeSelectorServices : public WindowSelectorServices
{
public:
    QList<QWidget *> editWindowOrder() override { return order; }
    void focusWindow(QWidget *window) override { focused.append(window); }
    QStringList fileKindFilters() override
    {
        // Each entry is a name, a bar and its extensions. The extension c is listed under two
        // kinds, and S only in upper case; the kind tests depend on both.
        return {QStringLiteral("C/C++ Source Files|c;cpp;cxx;cc"), QStringLiteral("C Source Files|c"),
                QStringLiteral("Header Files|h;hpp"), QStringLiteral("Assembly Files|S;asm")};
    }
    QList<QWidget *> order;
    QList<QWidget *> focused;
};

// The fixture with n editors named file0.c, file1.h, ... (in most-recently-used order).
class SelectorFixture : public DockingFixture
{
protected:
    void SetUp() override
    {
        DockingFixture::SetUp();
        windowSelectorServices = &selector;
    }
    void TearDown() override
    {
        // The editors are deleted while the base fixture is still up; if its teardown deleted them
        // first, the unique pointers would delete them twice.
        windowSelectorServices = nullptr;
        editors.clear();
        DockingFixture::TearDown();
    }
    void openEditors(const QStringList &names)
    {
        for (const QString &name : names) {
            QWidget *editor = makeEditor(dir.filePath(QStringLiteral("src/") + name));
            editor->setWindowTitle(name);
            // The vector owns the editor, the order list only points to it, so tests clear both
            // together.
            editors.emplace_back(editor);
            selector.order.append(editor);
        }
    }
    FakeSelectorServices selector;
    std::vector<std::unique_ptr<QWidget>> editors;
};

} // namespace dravo::test
