#pragma once

// Hands memory the station has freed back to the system. A big import
// allocates and frees hundreds of megabytes in small pieces; the C library
// would otherwise keep them for the rest of the shift.
void returnFreedMemory();
