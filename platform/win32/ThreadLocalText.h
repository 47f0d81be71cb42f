// Text kept per thread in a fixed buffer.
//
// A thread_local object with a destructor registers that destructor with the
// C++ runtime, which then keeps the module defining it loaded until the thread
// ends. For a plug-in used on a host's thread that is for ever: dlclose would
// never unmap it. This type has no constructor or destructor, so a thread_local
// of it registers nothing (it starts empty, zero-initialised).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

template <typename Char, std::size_t Capacity>
struct ThreadLocalText
{
    Char mText[Capacity];
    std::size_t mSize;

    // Keeps the first Capacity characters of the text.
    void Assign(std::basic_string_view<Char> inText)
    {
        mSize = std::min(inText.size(), Capacity);
        std::copy_n(inText.data(), mSize, mText);
    }
    void Clear() { mSize = 0; }
    std::basic_string_view<Char> View() const { return {mText, mSize}; }
    std::basic_string<Char> Str() const { return std::basic_string<Char>(View()); }
};

static_assert(std::is_trivially_destructible_v<ThreadLocalText<char, 16>>);
