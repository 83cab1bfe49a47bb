// An emulated loader board on the far end of a pseudo-terminal pair: a thread that answers the
// loader protocol from a simulated flash. Requests are assembled byte by byte as they arrive.
#pragma once

#include "target/SimulatedFlashMemory.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class PtyPair
{
public:
    // Fails the current test when no pair can be made.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    int master() const { return m_master; }
    const QByteArray &slaveName() const { return m_name; }

private:
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_name;
};

class LoaderBoard
{
public:
    // Serves requests on fd from the flash until destroyed.
    LoaderBoard(int fd, SimulatedFlashMemory &flash);
    ~LoaderBoard();

    // The command byte of every request served, in order.
    std::vector<unsigned char> commands();
    // The (address, length) of each request of that command.
    std::vector<std::pair<unsigned, unsigned>> ranges(unsigned char command);
    // Runs f on the flash while the board is not serving a request.
    template <typename F>
    void withFlash(F f)
    {
        std::lock_guard lock(m_mutex);
        f(m_flash);
    }

private:
    void run();
    void feed(unsigned char byte);
    QByteArray handle(const QByteArray &request);

    int m_fd;
    SimulatedFlashMemory &m_flash;
    std::mutex m_mutex;
    QByteArray m_pending;
    std::vector<QByteArray> m_requests;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
