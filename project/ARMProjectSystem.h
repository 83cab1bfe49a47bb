// The GNU tool-chain project system and the ARM project system the IDE creates.
#pragma once

#include "project/StandardProjectSystem.h"

// Object files ".o", libraries ".a", executables the extension given; adds the GCC classes to
// the C compiler and linker groups.
class GCCProjectSystem : public StandardProjectSystem
{
    Q_OBJECT

public:
    explicit GCCProjectSystem(const QString &executableExtension);

    QString objectFileExtension() const override { return QStringLiteral(".o"); }
    QString libraryFileExtension() const override { return QStringLiteral(".a"); }
    QString executableFileExtension() const override { return m_executableExtension; }

    void appendCCompilerProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list) override;
    void appendLinkerProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list) override;

private:
    QString m_executableExtension;
};

// The ARM classes by the element's processor architecture, and the upgrade of projects of
// older releases. Executables are ".elf".
class ARMProjectSystem : public GCCProjectSystem
{
    Q_OBJECT

public:
    ARMProjectSystem();

    // Rewrites old installation paths to $(TargetsDir) and $(PackagesDir) in the element and
    // all below it, and clears their change times; nothing while the command lines are
    // generated as by release "1.5".
    void munge(ProjectElement *element) override;
    void appendCCompilerProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list) override;
    void appendAssemblerProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list) override;
    void appendLinkerProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list) override;
    void appendTargetProperties(ProjectElement *element, const QString &configuration, PropertyClassList &list) override;

    // The old chip-support library paths that munge moves to $(PackagesDir), in the order tried.
    static QStringList oldLibraryPrefixes();
};
