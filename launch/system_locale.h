#pragma once
// The system's number conventions, for the window and the command line alike.

#include <string>

// The decimal separator of the system's locale, as the result box and the drawing write it.
std::string SystemDecimalSeparator();
