char big[4096] = {1};
int start(void) { return big[0]; }
