/* Defines one global int with static storage, so its initial value is 0. */
int a;
