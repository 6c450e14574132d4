#pragma once

#include <iterator>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace infix_detail {

template <class T, class Stream, class = void>
struct HasPrintZarn : std::false_type {};

template <class T, class Stream>
struct HasPrintZarn<T, Stream,
                    std::void_t<decltype(std::declval<const T&>().printZarn(std::declval<Stream&>()))>>
    : std::true_type {};

}  // namespace infix_detail

// Output iterator that writes a delimiter between elements only: nothing
// before the first element and nothing after the last. Meant for one
// std::copy per list; std::copy works on copies, so the caller's iterator
// does not learn that elements were written.
template <class T, class charT = char, class traits = std::char_traits<charT>>
class infix_ostream_iterator {
public:
    using iterator_category = std::output_iterator_tag;
    using value_type = void;
    using difference_type = void;
    using pointer = void;
    using reference = void;
    using char_type = charT;
    using traits_type = traits;
    using ostream_type = std::basic_ostream<charT, traits>;

    infix_ostream_iterator(ostream_type& stream, const charT* delimiter)
        : mStream(&stream), mDelimiter(delimiter) {}

    infix_ostream_iterator& operator=(const T& element) {
        *mStream << mPending;
        *mStream << element;
        mPending = mDelimiter;
        return *this;
    }

    // Elements given by pointer print themselves: syntax elements through
    // printZarn, realised elements and simulation steps through print.
    infix_ostream_iterator& operator=(const T* element) {
        *mStream << mPending;
        if constexpr (infix_detail::HasPrintZarn<T, ostream_type>::value) {
            element->printZarn(*mStream);
        } else {
            element->print(*mStream);
        }
        mPending = mDelimiter;
        return *this;
    }

    infix_ostream_iterator& operator*() { return *this; }
    infix_ostream_iterator& operator++() { return *this; }
    infix_ostream_iterator& operator++(int) { return *this; }

private:
    ostream_type* mStream;
    std::basic_string<charT, traits> mPending;
    std::basic_string<charT, traits> mDelimiter;
};
