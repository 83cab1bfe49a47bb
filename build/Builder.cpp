#include "build/Builder.h"

#include "foundation/Path.h"

Builder::~Builder() = default;

void Builder::setTotalSteps(ProjectElement *, int steps)
{
    m_totalSteps = steps;
}

void Builder::nextStep()
{
}

void Builder::note(const QString &)
{
}

void Builder::success(const QString &)
{
}

void Builder::message(const QString &)
{
}

void Builder::idle()
{
}

QString Builder::commandLine(const QStringList &arguments)
{
    auto quoted = [](const QString &word) {
        return word.contains(QLatin1Char(' ')) ? QLatin1Char('"') + word + QLatin1Char('"') : word;
    };
    if (arguments.isEmpty())
        return QString();
    QString line = quoted(Path::toOsPath(arguments.first()));
    for (qsizetype i = 1; i < arguments.size(); ++i)
        line += QLatin1Char(' ') + quoted(arguments[i]);
    return line;
}
