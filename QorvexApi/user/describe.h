#pragma once

#include <QString>

#include <sstream>
#include <string>
#include <type_traits>

namespace vorn::ruvo::user {

// Builds the one-line debugging text of a message: numbers in decimal (8-bit
// values as numbers, booleans as 1 or 0), floating point in the stream's
// default format, texts as they are.
class Describe
{
public:
    template <class T>
    Describe &operator<<(const T &v)
    {
        if constexpr (std::is_same_v<T, bool>)
            mOut << (v ? 1 : 0);
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
            mOut << int(v);
        else if constexpr (std::is_same_v<T, QString>)
            mOut << v.toStdString();
        else
            mOut << v;
        return *this;
    }

    // Items of an array separated by ",", for the "{...}" parts.
    template <class Container>
    Describe &items(const Container &c)
    {
        bool first = true;
        for (const auto &item : c) {
            if (!first)
                mOut << ",";
            first = false;
            *this << item;
        }
        return *this;
    }

    std::string str() const { return mOut.str(); }

private:
    std::ostringstream mOut;
};

} // namespace vorn::ruvo::user
