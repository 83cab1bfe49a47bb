// A file that asks before it replaces an existing file or creates a missing directory.
#pragma once

#include <QFile>
#include <QString>

class QWidget;

namespace QTx {

class QCheckedFile : public QFile
{
public:
    // Button codes of the questions: Qt's message-box codes, with DefaultButton or EscapeButton
    // added to mark the default and the escape button; 0 means no button.
    enum Button { NoButton = 0, Ok = 1, Yes = 3, No = 4, DefaultButton = 0x100, EscapeButton = 0x200 };

    // Shows one question: parent (may be null), caption, heading, text and three button codes;
    // returns the code of the button chosen (without the default and escape marks).
    using MessageHook = int (*)(QWidget *parent, const QString &caption, const QString &heading,
                                const QString &text, int button0, int button1, int button2);

    // Both start null and are set to the defaults at the first check. The defaults write the
    // question to the standard error stream and answer with the default button; the IDE's
    // start-up installs its own message boxes instead.
    static MessageHook warning;
    static MessageHook critical;

    explicit QCheckedFile(const QString &name);

    // Asks before an existing file is opened for writing, and offers to create a missing
    // directory. True when the file may be opened; false when the user declined or the
    // directory could not be created (reported through `critical`).
    static bool openCheck(const QString &name, QIODevice::OpenMode mode);

    // openCheck, then QFile::open; false when declined or when the file cannot be opened.
    bool open(QIODevice::OpenMode mode) override;

    static int standardHeadlessWarning(QWidget *parent, const QString &caption, const QString &heading,
                                       const QString &text, int button0, int button1, int button2);
    static int standardHeadlessCritical(QWidget *parent, const QString &caption, const QString &heading,
                                        const QString &text, int button0, int button1, int button2);
};

} // namespace QTx
