// A complete program that does nothing; main without a return yields 0.
int main() {}
