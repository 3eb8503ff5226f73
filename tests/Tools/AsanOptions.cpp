// The out-of-memory tests ask for impossible sizes and expect std::bad_alloc, not the sanitizer's own report.
// The sanitizer runtime looks this hook up dynamically, so it must be exported despite -fvisibility=hidden.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
