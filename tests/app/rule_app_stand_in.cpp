// A program that only runs until it is ended: tests copy it under the name of a program they
// need running (a listed program of the rules, a Lumivo.exe that the installer script waits
// for), so that a real process of that name comes and goes.
#include <windows.h>

int main() {
    Sleep(INFINITE);
    return 0;
}
