#pragma once
// The error of using an object that is not there: a missing database connection, a terrain that
// has not been made yet. Callers that can go on without the object catch it.

#include <stdexcept>
#include <string>

class NilObjectError : public std::runtime_error {
public:
    explicit NilObjectError(const std::string& what) : std::runtime_error(what) {}
};
