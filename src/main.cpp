#include "lib/startup.h"

int main(int argc, char** argv) { return nerith::run(argc, argv); }
