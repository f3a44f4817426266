#pragma once

// Kept for later use; holds nothing yet.
class ZImageLabel
{
public:
    ZImageLabel();
};
