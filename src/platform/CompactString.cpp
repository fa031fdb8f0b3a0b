/*
 * Stores a four-byte length, the bytes and a NUL behind one pointer, whose lowest bit marks
 * storage lent by an owner. assign() builds a heap block and place() fills lent storage and sets
 * the bit; release() frees only the untagged kind.
 */
#include "platform/CompactString.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

namespace platform {

CompactString::~CompactString() { release(); }

std::uint32_t CompactString::fitted(std::string_view text) {
    // Longer than four gigabytes is no path; keep what fits.
    return static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX - kHeader - 1));
}

void CompactString::release() {
    if (!placed()) std::free(block_);
    block_ = nullptr;
}

CompactString& CompactString::operator=(const CompactString& other) {
    if (this != &other) assign(other.view());
    return *this;
}

CompactString& CompactString::operator=(CompactString&& other) {
    if (this == &other) return *this;
    // A placed source keeps its text after the move; a heap source ends up empty.
    if (other.placed()) {
        // Its storage goes with its owner: this one gets a block of its own.
        assign(other.view());
    } else {
        release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

CompactString& CompactString::operator=(std::string_view text) {
    assign(text);
    return *this;
}

void CompactString::assign(std::string_view text) {
    if (text.empty()) {
        clear();
        return;
    }
    const std::uint32_t n = fitted(text);
    char* block = static_cast<char*>(std::malloc(kHeader + n + 1));
    if (!block) throw std::bad_alloc();
    // Copied bytewise because placed storage is only promised an even address, too little for a
    // direct 32-bit access.
    std::memcpy(block, &n, kHeader);
    std::memcpy(block + kHeader, text.data(), n);
    block[kHeader + n] = '\0';
    release();  // after the copy: text may lie in the old block
    block_ = block;
}

std::size_t CompactString::placedBytes(std::string_view text) {
    if (text.empty()) return 0;
    const std::size_t n = fitted(text);
    // "ab" needs 4 + 2 + 1 = 7 bytes and takes 8; "abc" needs 8 and stays at 8. Even sizes keep
    // texts laid end to end at even addresses.
    return (kHeader + n + 1 + 1) & ~std::size_t{1};
}

void CompactString::place(char* storage, std::string_view text) {
    // Unlike in assign(), the old block goes before the copy, so text must not point into it.
    release();
    if (text.empty()) return;
    const std::uint32_t n = fitted(text);
    std::memcpy(storage, &n, kHeader);
    std::memcpy(storage + kHeader, text.data(), n);
    storage[kHeader + n] = '\0';
    // An even address has its lowest bit free for the tag; base() masks it off again before any
    // read.
    block_ = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(storage) | kPlaced);
}

std::size_t CompactString::allocatedBytes() const {
    if (!block_) return 0;
    if (placed()) return placedBytes(view());
    return ::malloc_usable_size(block_) + sizeof(std::size_t);
}

void CompactString::clear() { release(); }

}  // namespace platform
