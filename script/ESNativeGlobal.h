// The class of the global object: the global functions and constants, and the load path.
#pragma once

#include "script/ESClass.h"

#include <QStringList>

class ESContext;
struct ESCompletion;

class ESNativeGlobal : public ESClass
{
public:
    ESNativeGlobal() : ESClass("global") {}
    // Defines the global constants and functions on the context's global object.
    void install(ESContext *context);
    // Appends a directory to the load path (repeats are appended again).
    void addToLoadPath(const QString &directory) { m_loadPath.append(directory); }
    const QStringList &loadPath() const { return m_loadPath; }

private:
    QStringList m_loadPath;
};
