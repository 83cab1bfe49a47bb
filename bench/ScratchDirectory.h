// A benchmark's scratch folder for the programs it builds: made once per process under the
// system's temporary folder and removed with everything in it when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench
{
inline const std::string &scratchDirectory(const char *prefix)
{
    struct Folder {
        std::string path;
        explicit Folder(const char *prefix)
        {
            std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
            if (::mkdtemp(pattern.data()))
                path = pattern;
        }
        ~Folder()
        {
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder(prefix);
    return folder.path;
}
} // namespace bench
