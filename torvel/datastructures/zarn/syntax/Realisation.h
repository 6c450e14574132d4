#pragma once

#include <ostream>

namespace torvel {

// Root of every realised element; realised elements are deleted through it.
class Realisation {
public:
    virtual ~Realisation() = default;
    virtual std::ostream& print(std::ostream& stream) const = 0;

protected:
    Realisation() = default;
    Realisation(const Realisation&) = default;
    Realisation& operator=(const Realisation&) = default;
};

}  // namespace torvel
