#include "buildsystem/DryRun.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/Builder.h"
#include "foundation/HException.h"

namespace {

// The dry run's builder: it runs nothing and only lets the engine say whether any step is out
// of date.
class DryRunBuilder : public Builder
{
public:
    void beginGroup(ProjectElement *, const QString &, int) override {}
    void endGroup(ProjectElement *) override {}
    void init() override {}
    void setDirectory(const QString &) override {}
    void setCommand(const QStringList &) override {}
    void setEnvironment(const QStringList &) override {}
    void setOutputFiles(const QStringList &) override {}
    void setTemporaryFiles(const QStringList &) override {}
    void doit() override {}
    void error(const QString &) override {}
    bool showsOnly() const override { return true; }
};

} // namespace

bool needsBuilding(BuildSystem &system, ProjectElement *element, const QString &configuration)
{
    try {
        DryRunBuilder builder;
        return system.build(element, configuration, &builder, 0x44, true, false) != 0;
    } catch (const HException &) {
        return true;
    }
}
