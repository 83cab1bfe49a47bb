// The wait of the IDE while a source-control client runs: the windows keep painting, and after a
// moment a dialog names the command with a Cancel button that stops the client.
#pragma once

// Installs the waiter into the source-control host (SourceCodeControlSystem::setCommandWaiter).
void installSourceControlProgress();
