#pragma once

// Kept for later use; holds nothing yet.
class Template
{
public:
    Template();
};
