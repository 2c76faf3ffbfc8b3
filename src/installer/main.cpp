// zoobrixinstaller: installs one theme package (".zpk") into the browser's themes folder.
// The package installation itself is not built yet; for now the program says so and ends.

#include <iostream>

int main()
{
    std::cout << "Het installeren van themapakketten is nog niet beschikbaar.\n";
    return 0;
}
