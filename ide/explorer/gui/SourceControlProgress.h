// What the IDE shows while a source-control command runs: after a moment a dialog names the
// client with a Cancel button that stops it; the windows go on meanwhile.
#pragma once

// Installs the view into the source-control host (SourceCodeControlSystem::setCommandView).
void installSourceControlProgress();
