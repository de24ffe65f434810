/*
 * Hands the arguments and standard streams to UnitSimMain and exits with its code.
 */
#include <iostream>

#include "sim/UnitSimProgram.h"

int main(int argc, char** argv)
{
    return UnitSimMain(argc, argv, std::cout, std::cerr);
}
