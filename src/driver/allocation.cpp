// The kelvane program's allocator: mimalloc, taking memory from the system in large pages and
// keeping what is freed, with the global operator new and delete on it.
//
// Linking mimalloc makes it the program's malloc. Its own operator new aborts when memory runs
// out (it is C code and cannot throw), which would end a run under -V with an abort instead of
// "Ran out of memory". These replacements allocate from mimalloc and, as the standard asks,
// call the new handler or throw std::bad_alloc when it has nothing left.
#include <cstddef>
#include <mimalloc.h>
#include <new>

namespace {

// Large scripts touch hundreds of megabytes: on pages of 2 MiB the kernel faults a few hundred
// times where it would fault tens of thousands of times on pages of 4 KiB. Memory freed stays
// with the process for the next allocation: given back, each page would be faulted and cleared
// again when it is used anew.
const bool configured = [] {
    mi_option_set(mi_option_large_os_pages, 1);
    mi_option_set(mi_option_allow_decommit, 0);
    return true;
}();

void* allocate(std::size_t size, std::size_t alignment) {
    for (;;) {
        void* p = alignment > alignof(std::max_align_t) ? mi_malloc_aligned(size, alignment)
                                                        : mi_malloc(size);
        if (p)
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept {
    try {
        return allocate(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size, 0);
}
void* operator new[](std::size_t size) {
    return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept {
    mi_free(p);
}
void operator delete[](void* p) noexcept {
    mi_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    mi_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    mi_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    mi_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    mi_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    mi_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    mi_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    mi_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    mi_free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    mi_free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    mi_free(p);
}
