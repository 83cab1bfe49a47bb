// The docking layer's part of the IDE, installed by the start-up through its scope before the
// tool windows are made: the rows of the Windows window and the Output window, which other
// subsystems reach through windowsWindow() and outputWindow().
#pragma once

class ServiceScope;

namespace docking {

void install(ServiceScope &scope);

} // namespace docking
