#include "ide/dialogs/MacroDialog.h"

#include "foundation/MacroSystem.h"
#include "properties/EnvironmentSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

MacroDialog::MacroDialog(QWidget *parent)
    : OmbrelDialog(parent, "Macros Dialog", true, "Macros Dialog", QSize(400, 200))
{
    setWindowTitle(QStringLiteral("Macros"));
    auto *header = new QHBoxLayout(headerPart());
    header->setContentsMargins(10, 10, 10, 10);
    header->addWidget(new QLabel(QStringLiteral("System and Global macros"), headerPart()));

    auto *layout = new QVBoxLayout(mainPart());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    auto editor = [this](bool readOnly) {
        auto *e = new QTextEdit(mainPart());
        e->setFrameStyle(QFrame::Box | QFrame::Plain);
        e->setLineWidth(1);
        e->setAcceptRichText(false);
        e->setLineWrapMode(QTextEdit::NoWrap);
        e->setReadOnly(readOnly);
        return e;
    };
    auto *globalLabel = new QLabel(QStringLiteral("Global macros:"), mainPart());
    layout->addWidget(globalLabel);
    layout->addSpacing(3);
    m_global = editor(false);
    globalLabel->setBuddy(m_global);
    layout->addWidget(m_global, 50);
    layout->addSpacing(20);
    layout->addWidget(new QLabel(QStringLiteral("System macros:"), mainPart()));
    layout->addSpacing(3);
    m_system = editor(true);
    layout->addWidget(m_system, 50);

    if (environment && environment->globalMacros)
        m_global->setPlainText(environment->globalMacros->toStringList(false).join(QLatin1Char('\n')));
    if (macroSystem) {
        // The date and time macros hold no value of their own: each expansion reads the clock.
        // They show what they expand to now.
        MacroSystem::MacroMap shown = macroSystem->systemMacros();
        for (auto it = shown.begin(); it != shown.end(); ++it)
            if (it.value().isEmpty())
                MacroSystem::dynamicMacro(it.key(), it.value());
        m_system->setPlainText(macroSystem->stringListFromMacros(shown).join(QLatin1Char('\n')));
    }

    createButtonBar(0x2101, 0x202, 0x4000);
}

void MacroDialog::accept()
{
    QStringList lines = m_global->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines = MacroSystem::stringListFromString(MacroSystem::stringFromStringList(lines), true);
    if (environment && environment->globalMacros) {
        environment->globalMacros->setValue(lines);
        if (macroSystem)
            macroSystem->setGlobalMacros(
                macroSystem->macrosFromStringList(environment->globalMacros->toStringList(false)));
    } else if (macroSystem) {
        macroSystem->setGlobalMacros(macroSystem->macrosFromStringList(lines));
    }
    OmbrelDialog::accept();
}
