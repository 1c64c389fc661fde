// A program that only runs until it is ended: the test copies it under the name of a listed
// program, so that a real process of that name comes and goes.
#include <windows.h>

int main() {
    Sleep(INFINITE);
    return 0;
}
