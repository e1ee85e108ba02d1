// The host program.
#include "host/Module1.h"

int main(int argc, char** argv) {
    return host::Main(argc, argv);
}
