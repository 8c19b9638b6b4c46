// How the C library's heap serves the few long texts a run holds.
#pragma once

namespace makro {

// Makes buffers of any size come from the heap and stay there when freed,
// so the next long text reuses the pages of the last instead of faulting in
// fresh ones (by default each one is mapped anew and unmapped when freed).
// A run holds a long text in a few buffers of about its size, one after the
// other, so this costs no memory and saves tens of thousands of page faults
// on a text of 64 MiB. Threads share the one heap. Call it first thing in
// main; a no-op where the C library has no such settings.
void KeepLongTextsInHeap();

// Gives the free memory of the heap back to the system: what a run is done
// with before it writes its output, so that the output file's pages in the
// system's cache take up memory just left instead of fresh memory, which
// costs far more to hand out on a busy machine (it must be found, cleared,
// and on a virtual machine often backed anew). The heap keeps its blocks; a
// no-op where the C library cannot.
void GiveFreedHeapBack();

}  // namespace makro
