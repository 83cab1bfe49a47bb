#include "arm/target/LoaderProgramFiles.h"

#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"

namespace {

class NoLoaderProgramFiles final : public LoaderProgramFiles
{
public:
    LoadFileInterface *get(const QString &path) override
    {
        throw HException(QStringLiteral("cannot load loader %1: no ELF reader is installed").arg(path));
    }
    void release(LoadFileInterface *) override {}
    std::optional<unsigned> findSymbol(LoadFileInterface *, const QByteArray &) override { return std::nullopt; }
};

NoLoaderProgramFiles noFiles;
LoaderProgramFiles *installed = nullptr;

} // namespace

LoaderProgramFiles &loaderProgramFiles()
{
    return installed ? *installed : noFiles;
}

void setLoaderProgramFiles(LoaderProgramFiles *files)
{
    installed = files;
}

std::vector<LoaderProgramSection> LoaderProgramFiles::sections(LoadFileInterface *file)
{
    std::vector<LoaderProgramSection> list;
    if (!file)
        return list;
    for (LoadFileSectionInterface *section : file->loadFileSections().sections()) {
        LoaderProgramSection s;
        s.address = section->address();
        s.size = section->length();
        if (const uint8_t *bytes = section->data(false))
            s.bytes = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(s.size));
        list.push_back(s);
    }
    return list;
}
