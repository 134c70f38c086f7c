// Program entry. Start-up is not built yet: say what this is and leave.
#include <cstdio>

int main() {
    std::printf("Tavik %s: spectrum analyser, RF power meter and Wi-Fi survey tool (start-up not built yet)\n",
                TAVIK_VERSION);
    return 0;
}
