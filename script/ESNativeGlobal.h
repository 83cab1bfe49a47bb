// The class of the global object: the global functions and constants, and the load path.
#pragma once

#include "script/ESClass.h"

#include <QStringList>

class ESContext;
struct ESCompletion;

class ESNativeGlobal : public ESClass
{
public:
    // Dispatch ids of the global functions.
    enum Id { Eval = 1, ParseInt = 2, ParseFloat = 3, IsNaN = 4, IsFinite = 5, Load = 6 };

    ESNativeGlobal() : ESClass("global") {}
    // Defines the global constants and functions on the context's global object.
    void install(ESContext *context);
    // Appends a directory to the load path (repeats are appended again).
    void addToLoadPath(const QString &directory) { m_loadPath.append(directory); }
    const QStringList &loadPath() const { return m_loadPath; }

    // Runs the first file that opens: the name as given (relative to the working directory),
    // then each load-path directory, "/" and the name. False when none opens; the completion is
    // then untouched.
    bool load(ESContext *context, const QString &file, ESCompletion &completion);
    // Runs the file's bytes, taken as Latin-1 up to the first NUL byte. False when it does not
    // open.
    bool evalFromFile(ESContext *context, const QString &path, ESCompletion &completion);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

    // The global parseInt and parseFloat of ECMA-262 5th edition.
    static double parseInt(const QString &text, std::int32_t radix);
    static double parseFloat(const QString &text);

private:
    QStringList m_loadPath;
};
