/*
 * Manages the one heap block behind a CompactString. Copies and new texts go through assign, which
 * fills a fresh block before it frees the old one, while a move just hands the pointer over. Empty
 * text has no block at all.
 */
#include "platform/CompactString.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

namespace platform {

CompactString::~CompactString() { std::free(block_); }

CompactString& CompactString::operator=(const CompactString& other) {
    if (this != &other) assign(other.view());
    return *this;
}

CompactString& CompactString::operator=(CompactString&& other) noexcept {
    // Without this test, moving a string onto itself would free its block and lose the text.
    if (this != &other) {
        std::free(block_);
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
    // Longer than four gigabytes is no path; keep what fits.
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX - kHeader - 1));
    char* block = static_cast<char*>(std::malloc(kHeader + n + 1));
    // block_ is still untouched here, so the old text survives the exception.
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &n, kHeader);
    std::memcpy(block + kHeader, text.data(), n);
    block[kHeader + n] = '\0';
    std::free(block_);  // after the copy: text may lie in the old block
    block_ = block;
}

std::size_t CompactString::allocatedBytes() const {
    return block_ ? ::malloc_usable_size(block_) + sizeof(std::size_t) : 0;
}

void CompactString::clear() {
    std::free(block_);
    block_ = nullptr;
}

}  // namespace platform
