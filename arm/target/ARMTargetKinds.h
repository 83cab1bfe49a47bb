// The ARM target kinds a program makes by class name: the simulator, the serial loader, the
// maker's USB adapters, the FT2232 adapters and any adapter through a plug-in. The command-line loader's factory and the IDE's
// both make their targets here.
#pragma once

class TargetInterface;
class TargetInterfaceHelperFunctions;

// A new target of the named class with these call-backs (the caller owns it); null for a class
// this build does not make.
TargetInterface *createARMTargetInterface(const char *classname, TargetInterfaceHelperFunctions *callbacks);
