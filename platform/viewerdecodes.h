#pragma once

// The decodes a viewer runs for a picture the user waits for or pages to next. Background work
// (thumbnails) looks at the count and gives way while it is above 0.
namespace viewerdecodes {

// Counts one viewer decode while it lives.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

// How many viewer decodes run now, on any thread.
int running();

} // namespace viewerdecodes
