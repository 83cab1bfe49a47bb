// The cvs client's password file: one line per pserver root, "/1 <root> A<scrambled>", the
// root in its canonical form with the port. The scrambling is the client's fixed byte
// substitution (an involution over the printable characters), which keeps a password from
// being read at a glance; the file is kept readable by its owner only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "plugins/scc/SafeWrite.h"

namespace cvspass {

inline unsigned char scrambleByte(unsigned char c)
{
    // Printable ASCII 32..126 in order; other bytes stay as they are.
    static const unsigned char printable[95] = {
        114, 120, 53,  79,  96,  109, 72,  108, 70,  64,  76,  67,  116, 74,  68,  87,  111, 52,  75,  119,
        49,  34,  82,  81,  95,  65,  112, 86,  118, 110, 122, 105, 41,  57,  83,  43,  46,  102, 40,  89,
        38,  103, 45,  50,  42,  123, 91,  35,  125, 55,  54,  66,  124, 126, 59,  47,  92,  71,  115, 78,
        88,  107, 106, 56,  36,  121, 117, 104, 101, 100, 69,  73,  99,  63,  94,  93,  39,  37,  61,  48,
        58,  113, 32,  90,  44,  98,  60,  51,  33,  97,  62,  77,  84,  80,  85};
    return c >= 32 && c <= 126 ? printable[c - 32] : c;
}

inline std::string scramble(const std::string &password)
{
    std::string s = "A";
    for (unsigned char c : password)
        s += char(scrambleByte(c));
    return s;
}

inline std::string passFilePath()
{
    if (const char *file = std::getenv("CVS_PASSFILE"); file && *file)
        return file;
    const char *home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.cvspass";
}

// ":pserver:[user[:password]@]host[:[port]]path" in the client's canonical form
// ":pserver:user@host:port/path"; empty for a root of another method or one that cannot be read.
// `user` stands in when the root names none.
inline std::string canonicalRoot(const std::string &root, const std::string &user)
{
    const std::string method = ":pserver:";
    if (root.rfind(method, 0) != 0)
        return {};
    std::string rest = root.substr(method.size());
    std::string who = user;
    const auto at = rest.rfind('@', rest.find('/'));
    if (at != std::string::npos && at < rest.find('/')) {
        who = rest.substr(0, at);
        if (const auto colon = who.find(':'); colon != std::string::npos)
            who.resize(colon);
        rest = rest.substr(at + 1);
    }
    const auto slash = rest.find('/');
    if (slash == std::string::npos || who.empty())
        return {};
    std::string host = rest.substr(0, slash);
    const std::string path = rest.substr(slash);
    std::string port = "2401";
    if (const auto colon = host.find(':'); colon != std::string::npos) {
        if (colon + 1 < host.size())
            port = host.substr(colon + 1);
        host.resize(colon);
    }
    if (host.empty())
        return {};
    return method + who + "@" + host + ":" + port + path;
}

// The lines of the file other than those for `canonical`.
inline std::vector<std::string> otherLines(const std::string &file, const std::string &canonical)
{
    std::vector<std::string> kept;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::string rootField;
        if (line.rfind("/1 ", 0) == 0)
            rootField = line.substr(3, line.find(' ', 3) - 3);
        else
            rootField = line.substr(0, line.find(' '));
        if (rootField != canonical)
            kept.push_back(line);
    }
    return kept;
}

// The line of the file for `canonical`, when there is one (the last, as the client reads it).
inline bool entryLine(const std::string &file, const std::string &canonical, std::string &entry)
{
    bool found = false;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::string rootField;
        if (line.rfind("/1 ", 0) == 0)
            rootField = line.substr(3, line.find(' ', 3) - 3);
        else
            rootField = line.substr(0, line.find(' '));
        if (rootField == canonical) {
            entry = line;
            found = true;
        }
    }
    return found;
}

// Writes the lines to a private temporary file beside the password file and renames it over it.
inline bool writeLines(const std::string &file, const std::vector<std::string> &lines, std::string &error)
{
    // Through the providers' safe save: the old file stays whole until the new one is, and the
    // file is readable by its owner only whatever it was.
    std::string text;
    for (const std::string &l : lines)
        text += l + '\n';
    return scc::saveFile(file, text, error, 0600, true);
}

// Stores the password for a pserver root; a root of another method needs no entry (true).
inline bool store(const std::string &file, const std::string &root, const std::string &user,
                  const std::string &password, std::string &error)
{
    const std::string canonical = canonicalRoot(root, user);
    if (canonical.empty())
        return true;
    std::vector<std::string> lines = otherLines(file, canonical);
    lines.push_back("/1 " + canonical + " " + scramble(password));
    return writeLines(file, lines, error);
}

// Puts back what the file held for a pserver root before a store: the earlier line, or none.
inline bool restore(const std::string &file, const std::string &root, const std::string &user, bool hadEntry,
                    const std::string &earlier, std::string &error)
{
    const std::string canonical = canonicalRoot(root, user);
    if (canonical.empty())
        return true;
    std::vector<std::string> lines = otherLines(file, canonical);
    if (hadEntry)
        lines.push_back(earlier);
    return writeLines(file, lines, error);
}

inline bool remove(const std::string &file, const std::string &root, const std::string &user, std::string &error)
{
    const std::string canonical = canonicalRoot(root, user);
    if (canonical.empty() || !std::filesystem::exists(file))
        return true;
    return writeLines(file, otherLines(file, canonical), error);
}

} // namespace cvspass
