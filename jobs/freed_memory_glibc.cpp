/*
 * Makes glibc trim its heap, with no spare room kept on top.
 */
#include "jobs/freed_memory.h"

#include <malloc.h>

void returnFreedMemory()
{
    malloc_trim(0);
}
