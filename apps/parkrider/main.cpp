// Placeholder entry point until the runner lands.
#include <cstdio>

int main() {
    std::fprintf(stderr, "parkrider: the runner is not built yet\n");
    return 2;
}
