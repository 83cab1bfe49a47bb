/*
 * Lists the option spellings that keep a start replayable and whether each takes a value; the null
 * name ends the table.
 */
#include "programs/dravobuild/PlainBuild.h"

const UpToDateOption plainBuildOptions[] = {
    {"-batch", false},      {"-config", true},      {"-D", true},         {"-echo", false},
    {"-keepgoing", false},  {"-nostderr", false},   {"-OmbrelDir", true}, {"-ombreldir", true},
    {"-packagesdir", true}, {"-project", true},     {"-rootuserdir", true}, {"-solution", true},
    {"-verbose", false},
    {nullptr, false},
};
