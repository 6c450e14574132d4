#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace torvel {

// The random numbers of one strategy: exponential firing times, uniform
// times within windows and uniform indices of candidates. A generator is
// used by one thread at a time.
class RandomGenerator {
public:
    virtual ~RandomGenerator() = default;
    RandomGenerator(const RandomGenerator&) = delete;
    RandomGenerator& operator=(const RandomGenerator&) = delete;

    // In [a, b); a when a equals b.
    virtual double uniform(double a, double b) = 0;
    // Exponentially distributed with the (positive) rate; never negative.
    virtual double exponential(double rate) = 0;
    // In [lo, hi], both ends included; lo must not exceed hi.
    virtual unsigned long uniform(unsigned long lo, unsigned long hi) = 0;
    // A new generator, owned by the caller, that draws exactly the numbers
    // this one would draw next, until either is reseeded.
    virtual RandomGenerator* clone() const = 0;
    // Restarts the stream of `seed`, or of a seed from the device for 0;
    // `seed` keeps the value the generator was made with.
    virtual void reseed(unsigned long seed) = 0;

    std::random_device device;
    unsigned long seed;  // as made

protected:
    // Seeded from the device.
    RandomGenerator();
    // `seed`, or a seed from the device for 0.
    explicit RandomGenerator(unsigned long seed);

    // A value of the width of unsigned long from the device.
    unsigned long deviceSeed();
};

// The 64-bit Mersenne Twister (MT19937-64).
class MTRandomGenerator : public RandomGenerator {
public:
    MTRandomGenerator();
    explicit MTRandomGenerator(unsigned long seed);

    double uniform(double a, double b) override;
    double exponential(double rate) override;
    unsigned long uniform(unsigned long lo, unsigned long hi) override;
    RandomGenerator* clone() const override;
    void reseed(unsigned long seed) override;

    // The top 53 bits of an engine output as a real in [0, 1): every value
    // is exact, and the largest output stays below 1.
    static double toUnit(std::uint64_t output) {
        return static_cast<double>(output >> 11) * (1.0 / 9007199254740992.0);
    }
    // The exponential time of the rate at a uniform draw in [0, 1): 0 at 0,
    // finite below 1, and precise for small draws.
    static double exponentialOf(double unit, double rate) { return -std::log1p(-unit) / rate; }

    std::mt19937_64 engine;
};

}  // namespace torvel
