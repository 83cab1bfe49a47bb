/* A file-scope int without initializer, which C treats as a zero-valued definition. */
int a;
