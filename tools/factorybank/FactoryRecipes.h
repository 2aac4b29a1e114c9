#pragma once
// The factory bank's sound recipes, in program order, grouped in families.
#include "FactoryPatch.h"

#include <vector>

namespace factory
{
struct Recipe
{
    const char* family;
    const char* name;
    void (*build) (Patch&);
};

/** The 128 recipes in program order. */
const std::vector<Recipe>& recipes();
} // namespace factory
