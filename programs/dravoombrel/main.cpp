// dravoombrel: the IDE.
#include "ide/startup/IdeStartup.h"

int main(int argc, char **argv)
{
    return IdeStartup::run(argc, argv);
}
