#pragma once

// Kept for later use; holds nothing yet.
class ZAdvertiseLabel
{
public:
    ZAdvertiseLabel();
};
