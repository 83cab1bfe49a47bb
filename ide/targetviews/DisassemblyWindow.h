// The disassembly window: the disassembly editor with a locate box in its tool strip, whose
// description names the symbol and offset of the instruction at the caret.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"

class DisassemblyCodeEdit;
class SearchBox;

class DisassemblyWindow : public OmbrelDockWindow
{
    Q_OBJECT
public:
    DisassemblyWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                      const QString &objectName, Qt::WindowFlags flags = {});

    DisassemblyCodeEdit *codeEdit() const { return m_editor; }
    SearchBox *locateBox() const { return m_locateBox; }
    QString dockSite(const QString &perspective) const override;
    // Room for an instruction line with its operands ("F8552F04    ldr r1, 0x0000013C <") beside
    // the address margin.
    int defaultLayoutWidth() const override;
    void clear();

public Q_SLOTS:
    void updateLocation();
    void locate();

private:
    DisassemblyCodeEdit *m_editor;
    SearchBox *m_locateBox;
};
