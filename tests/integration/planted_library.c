/* Named libkzqtools.so and put in a folder that LD_LIBRARY_PATH names by kzqdump's command line
 * test: a library of the real one's name without its four exports, so that a host which took it
 * for the one beside itself would report that the library lacks them. */
int kzq_planted_library(void)
{
    return 1;
}
