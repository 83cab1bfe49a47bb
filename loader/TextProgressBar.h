// The console progress line of long target operations: one self-overwriting line on standard
// output, ended by a summary of the operation's time and rate.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class TextProgressBar : public QObject
{
    Q_OBJECT
public:
    explicit TextProgressBar(int width);

    // Blanks the current console line.
    void clearLine();
    // Draws "\r<title> [***...] nnn% " (nothing when no operation is active).
    void displayLine();

    // The elapsed time of the running operation in milliseconds, to the nanosecond; tests
    // replace it.
    virtual double elapsedMilliseconds() const { return double(timer.nsecsElapsed()) / 1e6; }

public slots:
    // A done count or total of -1 and a null title or unit keep the current value; a new title
    // starts a new operation. When the total equals done the summary line is printed.
    void progress(int done, int total, const char *title, const char *units);
    // Prints a line of text, then the progress line again below it.
    void message(const QString &text);

private:
    int width;
    int total = 0;
    int done = 0;
    QString title;
    QString units;
    int barWidth = 0;
    QElapsedTimer timer;
};
