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

// A picture a viewer was asked for and does not show yet: background work begins nothing new
// while one waits, the decode it waits for may be queued behind others.
class Asked
{
public:
    Asked() = default;
    ~Asked();
    Asked(const Asked &) = delete;
    Asked &operator=(const Asked &) = delete;
    void set(bool waiting);

private:
    bool on = false;
};

// How many viewers wait for a picture now.
int asked();

} // namespace viewerdecodes
