#include "target/gui/WindowThreadTerminal.h"

#include "target/TargetWorker.h"
#include "target/gui/TargetIOServerTerminal.h"

WindowThreadTerminal::WindowThreadTerminal(TargetIOServerTerminal *terminal, const std::unique_ptr<TargetWorker> &worker)
    : m_terminal(terminal), m_worker(worker)
{
}

template <class T>
T WindowThreadTerminal::ask(std::function<T()> fn, T fallback) const
{
    return m_worker ? m_worker->onPostingThread<T>(std::move(fn), fallback) : fn();
}

void WindowThreadTerminal::addOutput(const QString &text)
{
    ask<bool>([&] { return m_terminal->addOutput(text), true; }, false);
}

QString WindowThreadTerminal::getInputLine()
{
    return ask<QString>([&] { return m_terminal->getInputLine(); }, QString());
}

int WindowThreadTerminal::inputLines() const
{
    return ask<int>([&] { return m_terminal->inputLines(); }, 0);
}

QChar WindowThreadTerminal::getInputChar()
{
    return ask<QChar>([&] { return m_terminal->getInputChar(); }, QChar());
}

bool WindowThreadTerminal::inputCharAvailable() const
{
    return ask<bool>([&] { return m_terminal->inputCharAvailable(); }, false);
}

bool WindowThreadTerminal::inputEnded() const
{
    return ask<bool>([&] { return m_terminal->inputEnded(); }, true);
}
