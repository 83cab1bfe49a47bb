/*
 * Creates the ARM environment settings on top of those of the base class. Each one is described by
 * a PropertyClass with its choices, texts and default, turned into a value by addSetting and
 * registered under its class's page. The class and value pointers stay null until createEntries
 * has run, so code such as ARMBuildSettings may use them only after that.
 */
#include "ide/startup/core/ARMDravoOmbrelEnvironmentSettings.h"

#include "properties/PropertyClass.h"

void ARMDravoOmbrelEnvironmentSettings::createEntries()
{
    // This override hides the base version, so without this call the settings of the lower levels
    // would not be created.
    DravoOmbrelEnvironmentSettings::createEntries();

    // Shared by the entries below: four settings use the building and compatibility pair, two the
    // debugging pair.
    const QString building = QStringLiteral("Building");
    const QString compatibility = QStringLiteral("Compatibility Options");
    const QString debugging = QStringLiteral("Debugging");
    const QString debuggingOptions = QStringLiteral("Debugging Options");
    // The two pointers are taken by reference so that the assignments reach the members named at
    // the end of each call. The value has to come from addSetting before registerProperty can be
    // given it.
    const auto add = [&](PropertyClass *cls, PropertyClass *&keptClass, EnvironmentPropertyValue *&value) {
        keptClass = cls;
        value = addSetting(cls, EnvironmentPropertyValue::ProductScope);
        registerProperty(cls->page(), value);
    };

    // The last text is the default and is one of the listed choices. ARMBuildSettings::apply hands
    // the chosen text itself to the build rules, so renaming a choice changes what they receive.
    add(new PropertyClass(QStringLiteral("ARM/Build/Command Line Generation Version"), PropertyClass::Enumeration,
                          QStringList{QStringLiteral("1.5"), QStringLiteral("1.6"), QStringLiteral("1.7"),
                                      QStringLiteral("2.0"), QStringLiteral("2.1")},
                          building, compatibility, QStringLiteral("Build command line generation"),
                          QStringLiteral("Generate build command lines for the specified DravoWorks for ARM version."),
                          QStringLiteral("2.1")),
        commandLineGenerationVersionClass, commandLineGenerationVersion);
    // ARMBuildSettings::apply compares the value with this exact default to recognise the running
    // installation; the two literals must change together.
    add(new PropertyClass(QStringLiteral("ARM/Build/OmbrelDir Directory"), PropertyClass::DirPath, building, compatibility, QStringLiteral("DravoWorks for ARM Installation Directory"),
                          QStringLiteral("The DravoWorks for ARM installation directory to be used for building - the "
                                         "value $(OmbrelDir) is set to."),
                          QStringLiteral("$(OmbrelDir)")),
        ombrelDirDirectoryClass, ombrelDirDirectory);
    add(new PropertyClass(QStringLiteral("ARM/Debug/Default debugIO Implementation"), PropertyClass::Enumeration,
                          QStringList{QStringLiteral("None"), QStringLiteral("Breakpoint"), QStringLiteral("DCC")},
                          debugging, debuggingOptions, QStringLiteral("Default debugIO implementation"),
                          QStringLiteral("The default debugIO implemenation."), QStringLiteral("None")),
        defaultDebugIOImplementationClass, defaultDebugIOImplementation);
    // No kind is passed here or for UAL disassembly: these two use the constructor that takes a
    // bool default, here true.
    add(new PropertyClass(QStringLiteral("ARM/Build/GCC Can Rename Sections"), building, compatibility,
                          QStringLiteral("GCC supports section renaming"),
                          QStringLiteral("GCC supports the -mtext=t, -mdata=d, -mbss=b, -mrodata=r section renaming "
                                         "options."),
                          true),
        gccCanRenameSectionsClass, gccCanRenameSections);
    add(new PropertyClass(QStringLiteral("ARM/Debug/UAL Disassemble"), debugging, debuggingOptions,
                          QStringLiteral("UAL Disassemble"), QStringLiteral("Generate UAL disassembly mnemonics"), true),
        ualDisassembleClass, ualDisassemble);
    // ARMBuildSettings::gccTargetDefaultChanged passes the chosen text on as the default of the
    // projects' GCC target property.
    add(new PropertyClass(QStringLiteral("ARM/Build/GCC Target Default"), PropertyClass::Enumeration,
                          QStringList{QStringLiteral("arm-unknown-elf"), QStringLiteral("arm-unknown-eabi")}, building,
                          compatibility, QStringLiteral("Default GCC Target"),
                          QStringLiteral("Specifies the default GCC compiler target to use."),
                          QStringLiteral("arm-unknown-elf")),
        gccTargetDefaultClass, gccTargetDefault);
}
