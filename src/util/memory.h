#pragma once

// Hands memory that the process has freed back to the system. After a long export the C library
// keeps the freed heap of the threads that built it (hundreds of megabytes for a year of sales),
// which the pharmacy's PC would otherwise see as still in use until the application closes.
void releaseFreedMemory();

// The same, once the user-interface thread has handled the events queued so far (say, the slices of
// a long list a worker has just sent, which are freed only as that thread takes them in), on a pool
// thread: trimming the heap takes a few milliseconds that the window need not wait for.
void releaseFreedMemoryLater();
