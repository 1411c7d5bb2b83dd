// The kelvane program: the driver's run (driver/flow.h), whose status the process ends with.
#include "driver/flow.h"

int main(int argc, char** argv) {
    return Words::Host::code(Words::Driver::run(argc, argv));
}
