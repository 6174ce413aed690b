#include <cstdio>
#include <cstring>

#include "pendulum/ui/application.h"
#include "pendulum/ui/tform1.h"
#include "pendulum_version.h"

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
