#include "arm/target/LoaderProgramFiles.h"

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
