// The one message-box call of the system.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class EnvironmentPropertyValue;

class OmbrelMessageBox
{
public:
    // Icon levels; 3 shows the red error sign.
    enum Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4 };

    struct Request {
        Icon icon;
        QWidget *parent;
        QString caption;
        QString text;
        QString informativeText;
        int buttons[3];
        EnvironmentPropertyValue *setting;
    };

    // Shows a modal message box with up to three buttons (code 0: no button) and returns the
    // code of the button chosen. `setting` (may be null) remembers an answer the user asked
    // not to be asked again.
    static int popup(Icon icon, QWidget *parent, const QString &caption, const QString &text,
                     const QString &informativeText, int button0, int button1 = 0, int button2 = 0,
                     EnvironmentPropertyValue *setting = nullptr);

    // Replaces the dialog by a function (automated runs and tests); an empty function restores
    // the dialog.
    static void setHandler(std::function<int(const Request &)> handler);
};
