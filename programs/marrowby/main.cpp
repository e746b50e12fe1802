/*
 * Hands the command line to QvMain and returns its result.
 */
#include "common/MainEntry.h"

int main(int argc, char** argv)
{
    return QvMain(argc, argv);
}
