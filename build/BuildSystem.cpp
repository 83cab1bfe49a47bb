#include "build/BuildSystem.h"

#include "foundation/MacroSystem.h"
#include "project/ProjectSystem.h"

BuildSystem *buildSystem = nullptr;

BuildSystem::BuildSystem()
{
    installLoadFileSettings();
}

BuildSystem::~BuildSystem() = default;

QString BuildSystem::settingForExpanded(ProjectElement *element, const PropertyClass *property,
                                        const QString &configuration)
{
    const QString text = projectSystem ? projectSystem->settingFor(element, property, configuration) : QString();
    // The element's own build macros come with the standard rules; until then the global and
    // system macros apply.
    return macroSystem ? macroSystem->replaceMacros({}, text, true, true) : text;
}

QString BuildSystem::output(ProjectElement *, const QString &, bool)
{
    return QString();
}

PropertyClass *BuildSystem::findProperty(const QString &saveName) const
{
    for (PropertyClass *p : m_properties)
        if (p->saveName() == saveName)
            return p;
    return nullptr;
}

PropertyClass *BuildSystem::addProperty(std::unique_ptr<PropertyClass> property)
{
    m_properties.append(property.get());
    m_owned.push_back(std::move(property));
    return m_properties.last();
}

void BuildSystem::createLoadFileProperties(const QStringList &loadFileTypeNames)
{
    const QStringList choices = QStringList{QStringLiteral("Detect")} + loadFileTypeNames;
    const QString types = choices.join(QStringLiteral(", "));
    const QString external = QStringLiteral("External Build");
    const QString externalGroup = QStringLiteral("External Build Options");
    const QString debugger = QStringLiteral("Debugger");
    const QString debuggerGroup = QStringLiteral("Debugger Options");
    auto add = [this](const char *name, PropertyClass::Type type, const QString &page, const QString &group,
                      const char *title, const QString &help, const QString &defaultValue = QString()) {
        addProperty(std::make_unique<PropertyClass>(QString::fromLatin1(name), type, page, group,
                                                    QString::fromLatin1(title), help, defaultValue));
    };
    // The two type properties offer "Detect" first, then the type names of the rules.
    auto addType = [&](const char *name, const QString &page, const QString &group, const char *title,
                       const QString &help) {
        addProperty(std::make_unique<PropertyClass>(QString::fromLatin1(name), PropertyClass::Enumeration, choices,
                                                    page, group, QString::fromLatin1(title), help,
                                                    QStringLiteral("Detect")));
    };
    addType("external_load_file_type", external, externalGroup, "Load File Type",
            QStringLiteral("The file type of the externally built executable. The options are <b>") + types
                + QStringLiteral("</b>."));
    add("external_load_address", PropertyClass::String, external, externalGroup, "Load Address",
        QStringLiteral("The address to load the externally built executable."));
    add("external_start_address", PropertyClass::String, external, externalGroup, "Start Address",
        QStringLiteral("The address to start the externally built executable running from."));
    add("debug_additional_load_file", PropertyClass::ProjFileName, debugger, debuggerGroup, "Additional Load File",
        QStringLiteral("Additional file to load on debug load. This property will have macro expansion applied to it."));
    add("debug_additional_load_file_address", PropertyClass::String, debugger, debuggerGroup,
        "Additional Load File Address", QStringLiteral("The address to load the additional load file."));
    addType("debug_additional_load_file_type", debugger, debuggerGroup, "Additional Load File Type",
            QStringLiteral("The file type of the additional load file. The options are <b>") + types
                + QStringLiteral("</b>."));
}
