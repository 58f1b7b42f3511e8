/*
 * Hands the command line to qor_main and exits with its status.
 */
#include "runtime/loader.h"

int main(int argc, char** argv) { return qor::qor_main(argc, argv); }
