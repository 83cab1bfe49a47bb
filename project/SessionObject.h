// What a window that keeps state in the session file implements: it is registered with the
// session manager under a fixed name, which names its element in the file.
#pragma once

class QDomDocument;
class QDomElement;

class SessionObject
{
public:
    virtual ~SessionObject() = default;
    // Forgets what a session would restore; called on every registered object at the start of
    // each load. Default: nothing.
    virtual void resetSession() {}
    // Writes the state into element (already made and placed, named after the registration).
    virtual void saveSession(QDomDocument &document, QDomElement &element) = 0;
    // Restores it; element is null when the file has none of that name (the object then
    // stays in its reset state).
    virtual void loadSession(QDomDocument &document, QDomElement &element) = 0;
};
