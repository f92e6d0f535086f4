#pragma once
// Thrown by the answer decoder when a frame does not hold what its slots
// must hold (a number where one is expected, a slot of the wrong length).
// The receive handler catches it and drops the rest of that arrival.

#include <stdexcept>
#include <string>

struct DecodeError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
