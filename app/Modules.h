#pragma once
// Gives the frame the tabs and module managers of every subsystem.
void registerModules();
