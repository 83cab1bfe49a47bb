// The message-catalogue lookup that property classes read their texts from.
#pragma once

#include <QString>

class StringProvider
{
public:
    virtual ~StringProvider() = default;

    // The catalogue text stored under exactly this key, or the null text when there is none.
    virtual QString message(const QString &key) const = 0;
};

// The process-wide catalogue: null until the GUI definition loader installs one. Programs
// without that loader have no catalogue. Not owned through this pointer.
extern StringProvider *stringProvider;
