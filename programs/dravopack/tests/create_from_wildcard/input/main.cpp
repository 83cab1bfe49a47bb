// A whole program with an empty main, which ends with status 0.
int main() {}
