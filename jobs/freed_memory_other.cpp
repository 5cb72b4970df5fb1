#include "jobs/freed_memory.h"

// Other C libraries give freed memory back by themselves or offer no call for it.
void returnFreedMemory() {}
