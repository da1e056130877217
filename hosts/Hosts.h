#pragma once
// Entry of the program: picks the window or the headless driver.
int quizzaroMain(int argc, char** argv);
