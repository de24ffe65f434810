/*
 * Lists the exit codes with their help text and maps a run's outcome to one of them.
 */
#include "cli/ExitCodes.h"

#include <iterator>

const CExitCodeEntry g_aExitCodes[] = {
    {EXIT_COMPLETED, "the installation completed (also when Abort came too late to stop it)"},
    {EXIT_FAILED, "the installation failed"},
    {EXIT_USAGE, "usage error: an unknown option or a bad value; nothing was run"},
    {EXIT_ABORTED, "aborted before completing, or the licence was not accepted"},
};
const int g_nExitCodeCount = int(std::size(g_aExitCodes));

EExitCode ExitCodeOfRun(int bAborted, int nResult)
{
    // Any nonzero result wins over the abort flag. With result 0, an abort gives 3 and anything
    // else gives 1.
    if (nResult)
        return EXIT_COMPLETED;
    return bAborted ? EXIT_ABORTED : EXIT_FAILED;
}
