/* Stands in for a library another account plants in the engine's plugin
 * list: loaded into a process, it leaves a file where VARMET_PLANTED_MARKER
 * says, and does nothing else. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void leaveMarker(void)
{
    const char *path = getenv("VARMET_PLANTED_MARKER");
    FILE *marker = path != NULL ? fopen(path, "w") : NULL;
    if (marker != NULL) {
        fputs("loaded\n", marker);
        fclose(marker);
    }
}
