// Text helpers both source-control providers share: the tokenizer, splitting a relative path,
// the settings' boolean rule and the guard for path arguments that look like options.
#pragma once

#include <string>
#include <vector>

namespace scc {

// Appends the tokens of `text` cut at any character of `separators`; runs of separators count
// as one and separators at either end give no empty token.
inline void splitString(const std::string &text, const char *separators, std::vector<std::string> &tokens)
{
    std::string::size_type pos = 0;
    for (;;) {
        pos = text.find_first_not_of(separators, pos);
        if (pos == std::string::npos)
            return;
        const auto end = text.find_first_of(separators, pos);
        tokens.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            return;
        pos = end;
    }
}

// The directory of a relative path under the local root, and its last component in `name`.
inline std::string getLocalDirectory(const std::string &localRoot, const std::string &path, std::string &name)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        name = path;
        return localRoot;
    }
    name = path.substr(slash + 1);
    return localRoot + "/" + path.substr(0, slash);
}

// A boolean setting is true exactly for the text "Yes".
inline bool yes(const char *value)
{
    return value && std::string(value) == "Yes";
}

inline std::string text(const char *value)
{
    return value ? std::string(value) : std::string();
}

// The root as the provider keeps it: absolute paths stay as given, others are taken from "/".
inline std::string absoluteRoot(const char *root)
{
    const std::string r = text(root);
    return !r.empty() && r.front() == '/' ? r : "/" + r;
}

inline bool looksLikeOption(const std::string &path)
{
    return !path.empty() && path.front() == '-';
}

// Lines joined by line feeds, a line feed put before a line only when the text is not empty.
inline std::string joinErrorLines(const std::vector<const char *> &lines)
{
    std::string joined;
    for (const char *line : lines) {
        if (!joined.empty())
            joined += '\n';
        joined += line ? line : "";
    }
    return joined;
}

} // namespace scc
