#include "ui/application.h"
#include "ui/tform1.h"

int main(int argc, char** argv)
{
    pendulum::Application application(argc, argv);
    pendulum::TForm1 form;
    form.show();
    return application.exec();
}
