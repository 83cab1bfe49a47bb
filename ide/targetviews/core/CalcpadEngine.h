// The calculator pad's reverse-Polish engine: a stack of 64-bit words read, by the mode and
// width in force, as unsigned integers (hexadecimal, decimal or binary) or as IEEE singles (in
// the low 32 bits) and doubles; command lines run all or nothing.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

struct CalcpadState
{
    int width = 32; // 8, 16, 32 or 64 bits
    int mode = 16;  // 1 floating; otherwise the integer radix 2, 10 or 16
    QList<uint64_t> stack; // top first
    double taxRate = 0.175;

    bool operator==(const CalcpadState &) const = default;
    // The text the display shows for an entry.
    QString entryText(uint64_t entry) const;
};

// A token's failure: the message the console shows.
struct CalcpadError
{
    QString message;
};

class CalcpadEngine
{
public:
    // What tokens ask of the window: show or hide the display, clear the console's text.
    struct Hooks
    {
        std::function<void(bool shown)> showDisplay;
        std::function<void()> clearConsole;
    };

    CalcpadState state;
    Hooks hooks;

    // Runs one token; throws CalcpadError. The state may be partly changed on failure: a line
    // (runLine) restores it.
    void process(const QString &token);
    // Runs the line's tokens (split at single spaces); on a failure restores the state from
    // before the line and returns the message, else an empty text.
    QString runLine(const QString &line);

    uint64_t popInt();
    double popDouble();
    float popFloat();
    void pushInt(uint64_t v) { state.stack.prepend(v); }
    void pushDouble(double v);
    void pushFloat(float v);

private:
    void binary(double (*fd)(double, double), uint64_t (*fi)(uint64_t, uint64_t));
    void unary(double (*fd)(double), uint64_t (*fi)(uint64_t));
    void floatingUnary(double (*fd)(double));
    void pushFloatingConstant(double value);
    void number(const QString &token);
    void needFloatingMode() const;
};
