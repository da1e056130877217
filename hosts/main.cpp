// quizzaro: the desktop window by default, the headless driver with --headless.
#include "hosts/Hosts.h"

int main(int argc, char** argv) { return quizzaroMain(argc, argv); }
