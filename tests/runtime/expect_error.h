// Death-test helper: `body` must end the program with run-time error n
// (the runtime prints on standard output, so it is sent to the checked
// standard error first).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#define EXPECT_RUNTIME_ERROR(n, body)                          \
    EXPECT_EXIT(                                               \
        {                                                      \
            dup2(2, 1);                                        \
            body;                                              \
            std::exit(0);                                      \
        },                                                     \
        ::testing::ExitedWithCode(26), "Error " #n " ")
