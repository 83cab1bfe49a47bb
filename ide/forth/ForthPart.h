// The script consoles' part of the IDE, installed by the start-up through its scope before the
// tool windows are made: what the scripts the IDE runs print (WScript.Echo) goes to the
// ECMAScript console, and the script console's row, whose window gets the Forth console as a
// page.
#pragma once

class ServiceScope;

namespace ide::forth {

void install(ServiceScope &scope);

} // namespace ide::forth
