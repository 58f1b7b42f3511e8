#include "tests/e2e/run_util.h"
