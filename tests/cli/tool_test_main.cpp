// The main of the test programs that start the built pendulum-plot: its path
// is the first argument.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>

#include "tests/cli/tool_runner.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-pendulum-plot\n", argv[0]);
        return 2;
    }
    pendulum::toolPath = QString::fromLocal8Bit(argv[1]);
    return RUN_ALL_TESTS();
}
