/*
 * Lets an outside debugger drive an emulated target's pins over a loopback connection. The
 * server's thread accepts one client, passes received bytes to the session and returns the
 * characters the session produces. The session turns level changes into clock edges and keeps the
 * TCK level between calls, so commands may be split over chunks at will.
 */
#include "tests/emulated/RemoteBitbang.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

std::string RemoteBitbangSession::feed(const char *data, std::size_t size)
{
    std::string out;
    for (std::size_t i = 0; i < size && !m_quit; ++i) {
        const char c = data[i];
        if (c >= '0' && c <= '7') {
            const int v = c - '0';
            const int tck = (v >> 2) & 1;
            // TMS and TDI are set before the edge, since the rising edge samples them. '6' is
            // binary 110: TCK 1, TMS 1, TDI 0.
            m_peer->setTMS((v >> 1) & 1);
            m_peer->setTDI(v & 1);
            // Only a change of TCK is an edge: "0446" from a low TCK gives one rising edge and one
            // clock.
            if (tck != m_tck) {
                if (tck) {
                    m_peer->risingEdge();
                    ++m_clocks;
                } else {
                    m_peer->fallingEdge();
                }
                m_tck = tck;
            }
        } else if (c == 'R') {
            out += m_peer->tdo() ? '1' : '0';
        } else if (c >= 'r' && c <= 'u') {
            const int v = c - 'r';
            // The command bits mean asserted while the pins are active low, hence the inversion:
            // 't' gives v = 2, so NTRST goes to 0 and NSRST to 1.
            m_peer->setNTRST((v & 2) ? 0 : 1);
            m_peer->setNSRST((v & 1) ? 0 : 1);
        } else if (c == 'B' || c == 'b') {
        } else if (c == 'Q') {
            m_quit = true;
        } else {
            ++m_unknown;
        }
    }
    return out;
}

RemoteBitbangServer::RemoteBitbangServer(PinPeer *peer, int seconds, unsigned long long maxBytes)
    : m_session(peer), m_seconds(seconds), m_maxBytes(maxBytes)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname() then tells which one.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listen, 1) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        m_error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        return;
    }
    m_port = ntohs(address.sin_port);
    // The thread starts last, when the listening socket and port are set. After a failure above
    // there is no thread, and port() stays 0.
    m_thread = std::thread([this] { serve(); });
}

RemoteBitbangServer::~RemoteBitbangServer()
{
    stop();
    if (m_listen >= 0)
        ::close(m_listen);
}

void RemoteBitbangServer::stop()
{
    // serve() polls for at most 100 ms at a time, so it notices the flag soon. The destructor
    // joins the thread this way before it closes the listening socket.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void RemoteBitbangServer::serve()
{
    // One deadline covers both the wait for a client and the session.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_seconds);
    auto remaining = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(
                       deadline - std::chrono::steady_clock::now())
                       .count());
    };
    int connection = -1;
    while (!m_stop && connection < 0 && remaining() > 0) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0)
            connection = ::accept(m_listen, nullptr, nullptr);
    }
    if (connection < 0)
        return;
    char buffer[4096];
    // The byte limit is checked between chunks, so the last chunk can pass it: with a limit of
    // 1000, a first chunk of 4096 bytes is still processed whole.
    while (!m_stop && !m_session.quit() && remaining() > 0 && m_bytes < m_maxBytes) {
        pollfd p{connection, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        m_bytes += std::size_t(n);
        const std::string reply = m_session.feed(buffer, std::size_t(n));
        std::size_t sent = 0;
        while (sent < reply.size()) {
            const ssize_t k = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (k <= 0)
                break;
            sent += std::size_t(k);
        }
    }
    if (m_bytes >= m_maxBytes)
        m_error = "byte limit reached";
    ::close(connection);
}
