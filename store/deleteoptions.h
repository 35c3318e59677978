#pragma once

// The preferences' delete options as code below the preferences dialog reads them, at the moment
// of each deletion, without depending on the dialog.
class DeleteOptions
{
public:
    // "Move to Trash Bin": false means removed for good.
    virtual bool trashPreferred() const = 0;

protected:
    ~DeleteOptions() = default;
};
