/*
 * Hands the arguments to start-up and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv)
{
    return ZStartup::run(argc, argv);
}
