// A scripted prompter and small helpers shared by the installer's tests.
#pragma once

#include "setup/core/InstallPrompts.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ScriptedPrompter : InstallPrompter {
    struct Question {
        QString caption, text;
        int buttons, defaultButton;
    };
    QList<int> answers; // taken in order; 0 (Escape) once they run out
    QList<Question> asked;
    QStringList located; // answers to locateFile, a null text gives up
    int ask(const QString &caption, const QString &text, int buttons, int defaultButton) override
    {
        asked.append({caption, text, buttons, defaultButton});
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
    QString locateFile(const QString &) override { return located.isEmpty() ? QString() : located.takeFirst(); }
    QString chooseDirectory(const QString &, const QString &) override { return QString(); }
};

// Runs a program with arguments; its exit code (-1 when it could not start) and output.
int runTool(const QString &program, const QStringList &arguments, QString *output = nullptr);
// Writes bytes to a file, making its folders.
void writeFile(const QString &path, const QByteArray &bytes);
