// The debug terminal as the debug I/O server sees it: the server runs where the target's
// operation runs, on the target worker too; the terminal is a widget of the window's thread,
// asked there while the worker's operation waits (at once on the window's own thread, or when
// there is no worker).
#pragma once

#include "target/debugio/TargetIOServer.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>

class TargetIOServerTerminal;
class TargetWorker;

class WindowThreadTerminal final : public TargetIOServerTerminalInterface
{
public:
    // worker: the owner's worker, which it may make and drop while the terminal lives.
    WindowThreadTerminal(TargetIOServerTerminal *terminal, const std::unique_ptr<TargetWorker> &worker);

    void addOutput(const QString &text) override;
    QString getInputLine() override;
    int inputLines() const override;
    QChar getInputChar() override;
    bool inputCharAvailable() const override;
    bool inputEnded() const override;

private:
    template <class T>
    T ask(std::function<T()> fn, T fallback) const;

    TargetIOServerTerminal *m_terminal;
    const std::unique_ptr<TargetWorker> &m_worker;
};
