/* A tentative definition in C: an int with static storage, zero at start. */
int b;
