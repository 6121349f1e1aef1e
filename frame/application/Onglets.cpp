/*
 * Keeps one shared set of factories, created on first use.
 */
#include "Onglets.h"

ModuleFactories& moduleFactories()
{
    static ModuleFactories factories;
    return factories;
}
