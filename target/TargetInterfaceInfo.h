// A row of the table of target kinds (plain C data: the programs' usage texts read it too).
#pragma once

// One kind of target; the texts are string constants.
struct TargetInterfaceInfo
{
    // The target's class name, also the tag name of its element in target definitions.
    const char *classname;
    // The short name used on command lines ("serial", "sim", "usb").
    const char *shortname;
    // The text shown in menus ("Serial Loader").
    const char *description;
    // Carried for the concrete factory's users; the base gives it no meaning.
    bool flag;
};
