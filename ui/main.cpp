#include <cstdio>
#include <cstring>

#include "pendulum_version.h"
#include "ui/application.h"
#include "ui/tform1.h"

int main(int argc, char** argv)
{
    // The window takes no arguments; --version alone answers without one.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("pendulum " PENDULUM_VERSION_TEXT "\n", stdout);
        return 0;
    }
    pendulum::Application application(argc, argv);
    pendulum::TForm1 form;
    form.show();
    return application.exec();
}
