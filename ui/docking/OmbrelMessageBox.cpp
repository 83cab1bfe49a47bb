/*
 * Packs a message-box call into a Request and gives it to the function set by setHandler() or,
 * when that is empty, to a modal QMessageBox; either way the result is a button code.
 */
#include "ui/docking/OmbrelMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

std::function<int(const OmbrelMessageBox::Request &)> &handler()
{
    static std::function<int(const OmbrelMessageBox::Request &)> h;
    return h;
}

QString buttonText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("OK");
    case 2: return QStringLiteral("Cancel");
    case 3: return QStringLiteral("Yes");
    case 4: return QStringLiteral("No");
    default: return QStringLiteral("Button %1").arg(code);
    }
}

} // namespace

int OmbrelMessageBox::popup(Icon icon, QWidget *parent, const QString &caption, const QString &text,
                            const QString &informativeText, int button0, int button1, int button2,
                            EnvironmentPropertyValue *setting)
{
    const Request request{icon, parent, caption, text, informativeText, {button0, button1, button2}, setting};
    if (handler())
        return handler()(request);

    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setInformativeText(informativeText);
    switch (icon) {
    case Information: box.setIcon(QMessageBox::Information); break;
    case Warning: box.setIcon(QMessageBox::Warning); break;
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QList<QPair<QAbstractButton *, int>> buttons;
    // A code of 0 adds no button: 1, 2, 0 gives OK and Cancel. The buttons all get the same role,
    // so the pointer kept beside each code is what tells them apart after exec().
    for (int code : request.buttons)
        if (code != 0)
            buttons.append({box.addButton(buttonText(code), QMessageBox::AcceptRole), code});
    box.exec();
    for (const auto &b : std::as_const(buttons))
        if (box.clickedButton() == b.first)
            return b.second;
    // Reached when none of the listed buttons was clicked, for example with three codes of 0,
    // where Qt supplies an OK button of its own.
    return 0;
}

void OmbrelMessageBox::setHandler(std::function<int(const Request &)> h)
{
    handler() = std::move(h);
}
