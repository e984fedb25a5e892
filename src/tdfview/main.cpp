// tdfview: draws a trace as a sequence diagram.
#include "tdfview.h"

int main(int argc, char** argv) {
    return runTdfview(argc, argv);
}
