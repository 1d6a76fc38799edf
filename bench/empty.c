/* The baseline: a process that does nothing, the floor for any program's start. */
int main(void) { return 0; }
