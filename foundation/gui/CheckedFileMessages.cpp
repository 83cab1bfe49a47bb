/*
 * Answers a checked file's questions with modal message boxes. installStandardCheckedFileHooks
 * stores standardWarning and standardCritical in QCheckedFile's static hooks; the two differ only
 * in the icon they pass to showBox. That function turns the codes into Qt buttons, runs the box
 * and maps the clicked button back to its code without the flag bits.
 */
#include "foundation/gui/CheckedFileMessages.h"

#include "foundation/CheckedFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace QTx {

namespace {

QMessageBox::StandardButton standardButton(int code)
{
    // The low byte alone selects the button, so 0x101 is Ok with the default flag; 0 and unlisted
    // numbers give NoButton, which showBox skips.
    switch (code & 0xff) {
    case 1: return QMessageBox::Ok;
    case 2: return QMessageBox::Cancel;
    case 3: return QMessageBox::Yes;
    case 4: return QMessageBox::No;
    case 5: return QMessageBox::Abort;
    case 6: return QMessageBox::Retry;
    case 7: return QMessageBox::Ignore;
    default: return QMessageBox::NoButton;
    }
}

int showBox(QMessageBox::Icon icon, QWidget *parent, const QString &caption, const QString &text,
            std::initializer_list<int> codes)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent ? parent : QApplication::activeWindow());
    QList<QPair<QAbstractButton *, int>> buttons;
    int escapeCode = 0;
    for (int code : codes) {
        const QMessageBox::StandardButton b = standardButton(code);
        if (b == QMessageBox::NoButton)
            continue;
        QAbstractButton *button = box.addButton(b);
        buttons.append({button, code & 0xff});
        if (code & QCheckedFile::DefaultButton)
            box.setDefaultButton(b);
        if (code & QCheckedFile::EscapeButton) {
            box.setEscapeButton(button);
            escapeCode = code & 0xff;
        }
    }
    box.exec();
    for (const auto &[button, code] : std::as_const(buttons)) {
        if (box.clickedButton() == button)
            return code;
    }
    // Reached when the clicked button is not in the list. With three codes of 0, for instance, Qt
    // supplies an Ok button of its own and the result is 0.
    return escapeCode;
}

} // namespace

int standardWarning(QWidget *parent, const QString &caption, const QString &, const QString &text, int button0,
                    int button1, int button2)
{
    return showBox(QMessageBox::Warning, parent, caption, text, {button0, button1, button2});
}

int standardCritical(QWidget *parent, const QString &caption, const QString &, const QString &text, int button0,
                     int button1, int button2)
{
    return showBox(QMessageBox::Critical, parent, caption, text, {button0, button1, button2});
}

void installStandardCheckedFileHooks()
{
    QCheckedFile::warning = standardWarning;
    QCheckedFile::critical = standardCritical;
}

} // namespace QTx
