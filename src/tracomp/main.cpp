// tracomp: folds the repetitions of an execution trace into loops.
#include "tracomp.h"

int main(int argc, char** argv) {
    return runTracomp(argc, argv);
}
