// AddressSanitizer's defaults for the fuzz targets (ASAN_OPTIONS still overrides them).
//
// The quarantine holds freed memory back from reuse so that a use after free is caught; by default
// it holds 256 MB, and a fuzzer that frees a few megabytes per input spends most of its time
// faulting in fresh pages and recycling that pool. 16 MB still holds many inputs' worth of freed
// memory, more than a use after free within one input needs, and the targets run several times
// faster.
//
// Every allocation records the stack that made it (and every free the stack that freed it), 30
// frames deep by default: hashing and storing them was a tenth of the INI target's time. Five
// frames still name the function that allocated or freed and its callers in our code; a finding
// is replayed with ASAN_OPTIONS=malloc_context_size=30 for the whole stack.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=5";
}
