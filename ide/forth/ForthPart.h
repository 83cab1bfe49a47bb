// The script consoles' part of the IDE, installed by the start-up through its scope: what the
// scripts the IDE runs print (WScript.Echo) goes to the ECMAScript console.
#pragma once

class ServiceScope;

namespace ide::forth {

void install(ServiceScope &scope);

} // namespace ide::forth
