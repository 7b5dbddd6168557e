#pragma once

// Hands memory that the process has freed back to the system. After a long export the C library
// keeps the freed heap of the threads that built it (hundreds of megabytes for a year of sales),
// which the pharmacy's PC would otherwise see as still in use until the application closes.
void releaseFreedMemory();
