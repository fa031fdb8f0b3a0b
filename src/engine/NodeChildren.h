/*
 * Holds a list of shared nodes behind a single owning pointer that stays null until something is
 * stored or the vector itself is asked for. Reads treat null as an empty list, while changes go
 * through the non-const vector(), which allocates on demand. Assigning an empty vector or clearing
 * returns the object to null, so a leaf costs one pointer again.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class FolderInfo;

// A node's children in one pointer: most nodes are leaves and carry no vector at all.
// Reads and changes like the std::vector it holds, and converts to one where a function
// wants a std::vector (a leaf then gets an empty one).
class NodeChildren {
public:
    using Vector = std::vector<std::shared_ptr<FolderInfo>>;
    using value_type = Vector::value_type;
    using size_type = Vector::size_type;
    using iterator = Vector::iterator;
    using const_iterator = Vector::const_iterator;
    using reference = Vector::reference;
    using const_reference = Vector::const_reference;

    NodeChildren() = default;
    explicit NodeChildren(Vector v) { *this = std::move(v); }
    // Copies the vector but not the nodes: both lists then point to the same FolderInfo objects,
    // and a change to a node shows through either.
    NodeChildren(const NodeChildren& other) : nodes_(other.nodes_ ? std::make_unique<Vector>(*other.nodes_) : nullptr) {}
    NodeChildren(NodeChildren&&) noexcept = default;
    NodeChildren& operator=(const NodeChildren& other) {
        // An empty source leaves this side null instead of allocating an empty vector.
        if (this != &other) nodes_ = other.nodes_ && !other.nodes_->empty() ? std::make_unique<Vector>(*other.nodes_) : nullptr;
        return *this;
    }
    NodeChildren& operator=(NodeChildren&&) noexcept = default;
    NodeChildren& operator=(Vector v) {
        if (v.empty()) {
            nodes_.reset();
        } else {
            // Asks for spare capacity to be dropped before the move, which would otherwise carry
            // it along for the list's whole life.
            v.shrink_to_fit();
            nodes_ = std::make_unique<Vector>(std::move(v));
        }
        return *this;
    }

    size_type size() const { return nodes_ ? nodes_->size() : 0; }
    bool empty() const { return !nodes_ || nodes_->empty(); }
    // Element access, front() and back() go straight through the pointer, so the caller must know
    // the list isn't empty.
    reference operator[](size_type i) { return (*nodes_)[i]; }
    const_reference operator[](size_type i) const { return (*nodes_)[i]; }
    reference front() { return nodes_->front(); }
    const_reference front() const { return nodes_->front(); }
    reference back() { return nodes_->back(); }
    const_reference back() const { return nodes_->back(); }
    // A leaf's range is empty: value-initialised iterators compare equal.
    iterator begin() { return nodes_ ? nodes_->begin() : iterator(); }
    iterator end() { return nodes_ ? nodes_->end() : iterator(); }
    const_iterator begin() const { return nodes_ ? nodes_->cbegin() : const_iterator(); }
    const_iterator end() const { return nodes_ ? nodes_->cend() : const_iterator(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void push_back(value_type node) { vector().push_back(std::move(node)); }
    template <class... Args>
    reference emplace_back(Args&&... args) {
        return vector().emplace_back(std::forward<Args>(args)...);
    }
    iterator erase(const_iterator pos) { return nodes_->erase(pos); }
    iterator erase(const_iterator first, const_iterator last) {
        // An empty range on a leaf has value-initialised iterators whose difference is 0, so this
        // returns begin() without touching the null pointer.
        return first == last ? begin() + (first - cbegin()) : nodes_->erase(first, last);
    }
    iterator insert(const_iterator pos, value_type node) {
        // A leaf's position belongs to no vector, so it can't be used with the one just made; the
        // end is the only place there.
        if (!nodes_) return vector().insert(vector().end(), std::move(node));
        return nodes_->insert(pos, std::move(node));
    }
    void reserve(size_type n) { vector().reserve(n); }
    void clear() { nodes_.reset(); }

    // The vector itself, made on first use.
    Vector& vector() {
        if (!nodes_) nodes_ = std::make_unique<Vector>();
        return *nodes_;
    }
    // Const access to a leaf hands out one shared empty vector and allocates nothing, unlike the
    // overload above.
    const Vector& vector() const { return nodes_ ? *nodes_ : empty_(); }
    operator Vector&() { return vector(); }
    operator const Vector&() const { return vector(); }

    // Compares through the vectors, so null equals an allocated empty list. Elements compare as
    // pointers: equal nodes at different addresses differ.
    bool operator==(const NodeChildren& other) const { return vector() == other.vector(); }
    bool operator==(const Vector& other) const { return vector() == other; }

private:
    static const Vector& empty_() {
        static const Vector none;
        return none;
    }
    // Null for a leaf, but it can also hold an empty vector, for example after the last erase, so
    // empty() tests both.
    std::unique_ptr<Vector> nodes_;
};

}  // namespace engine
