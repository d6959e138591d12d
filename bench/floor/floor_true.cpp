// The floor of a whole process: it starts and ends, linked statically so that
// nothing is loaded or relocated.

int main() {
    return 0;
}
