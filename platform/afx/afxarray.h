#pragma once
// The index rules the class library's arrays share: growth past the end fills
// with empty elements, and out-of-range access is defined (a read gives the
// empty element, a write does nothing, a reference is a scratch slot that is
// not part of the array and is emptied on each such use).
//
// An index the class library asserts on asserts here too in builds without
// NDEBUG, so that a caller's indexing fault stops the program there instead of
// reading an empty element: access outside [0, size), a negative size, a
// negative index to grow or insert at, an insertion of no elements, and a
// removal reaching outside the array. Release builds keep the outcomes above.

#include "platform/win32/windef.h"

#include <cstddef>
#include <vector>

namespace afx {

// The common body of the arrays: the class library's index rules over a
// vector. Header-only so each array keeps its own element type.
template <class T>
class ArrayBody {
 public:
  INT_PTR size() const { return static_cast<INT_PTR>(v_.size()); }
  void set_size(INT_PTR n) {
    ASSERT(n >= 0);
    v_.resize(n < 0 ? 0 : static_cast<size_t>(n), T());
  }
  bool in_range(INT_PTR i) const { return i >= 0 && i < size(); }
  T get(INT_PTR i) const {
    ASSERT(in_range(i));
    return in_range(i) ? v_[static_cast<size_t>(i)] : T();
  }
  const T& cref(INT_PTR i) const {
    ASSERT(in_range(i));
    if (in_range(i)) return v_[static_cast<size_t>(i)];
    scratch_ = T();
    return scratch_;
  }
  T& at(INT_PTR i) {
    ASSERT(in_range(i));
    if (in_range(i)) return v_[static_cast<size_t>(i)];
    scratch_ = T();
    return scratch_;
  }
  void set(INT_PTR i, const T& e) {
    ASSERT(in_range(i));
    if (in_range(i)) v_[static_cast<size_t>(i)] = e;
  }
  void set_grow(INT_PTR i, const T& e) {
    ASSERT(i >= 0);
    if (i < 0) return;
    if (i >= size()) set_size(i + 1);
    v_[static_cast<size_t>(i)] = e;
  }
  INT_PTR add(const T& e) {
    v_.push_back(e);
    return size() - 1;
  }
  INT_PTR append(const ArrayBody& src) {
    INT_PTR first = size();
    std::vector<T> copy = src.v_;  // src may be this array
    v_.insert(v_.end(), copy.begin(), copy.end());
    return first;
  }
  void copy(const ArrayBody& src) { v_ = src.v_; }
  void insert(INT_PTR i, const T& e, INT_PTR count) {
    ASSERT(i >= 0 && count >= 1);
    if (i < 0 || count < 1) return;
    if (i > size()) set_size(i);
    v_.insert(v_.begin() + i, static_cast<size_t>(count), e);
  }
  void insert(INT_PTR i, const ArrayBody& src) {
    ASSERT(i >= 0);
    if (i < 0 || src.v_.empty()) return;
    if (i > size()) set_size(i);
    std::vector<T> copy = src.v_;
    v_.insert(v_.begin() + i, copy.begin(), copy.end());
  }
  void remove(INT_PTR i, INT_PTR count) {
    ASSERT(i >= 0 && count >= 0 && count <= size() - i);
    if (!in_range(i) || count < 1) return;
    INT_PTR end = count > size() - i ? size() : i + count;
    v_.erase(v_.begin() + i, v_.begin() + end);
  }
  void clear() { v_.clear(); }
  void shrink() { v_.shrink_to_fit(); }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }

 private:
  std::vector<T> v_;
  mutable T scratch_ = T();
};

}  // namespace afx
